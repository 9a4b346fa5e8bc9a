#include "plugin/lv2/LV2EditorWindow.h"

#include <cmath>

#include "editor/LMXAudioProcessorEditor.h"
#include "editor/LMXGLWindow.h"
#include "editor/LMXJuceDisplay.h"
#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXDrawWithSkia.h"
#include "gui/toolkit/LMXFontId.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTextStyle.h"

namespace
{
constexpr const char* kOpenElsewhere = "The editor is open in another window.";
/** The line's size in the editor's units, which the host's scale factor scales. */
constexpr float kOpenElsewhereTextSize = 15.0f;

/** The editor's own background colour (ARGB); black for an editor of another kind. */
uint32_t backgroundOf (juce::AudioProcessorEditor* editor)
{
    if (auto* e = dynamic_cast<juce::LMXAudioProcessorEditor*> (editor))
        if (const auto colour = e->getBackgroundColour(); colour != 0)
            return colour;
    return 0xFF000000u;
}

/** What JUCE's OpenGL context made and showed in the window as it attached waits, hidden,
    for a whole frame (see hideOpenGLWindowUntilWhole). */
void holdFirstFrame (juce::AudioProcessorEditor& editor)
{
    if (auto* e = dynamic_cast<juce::LMXAudioProcessorEditor*> (&editor))
        e->hideOpenGLWindowUntilWhole();
}
} // namespace

LV2EditorWindow::LV2EditorWindow (juce::AudioProcessorEditor& e, void* hostWindow, std::function<void (int, int)> resize)
    : editor (&e), resizeHost (std::move (resize)), hostScale (static_cast<float> (e.getTransform().getDeterminant() > 0.0f
                                                                                   ? std::sqrt (e.getTransform().getDeterminant())
                                                                                   : 1.0f))
{
    setOpaque (true);
    addAndMakeVisible (e);
    const auto area = sizeHoldingEditor();
    setSize (area.getWidth(), area.getHeight());
    addToDesktop (0, hostWindow);
    // The window shows the editor's colour from its first map: without a background of its own
    // it would show what the screen showed there until JUCE paints it.
    LMXGLWindow::setWindowBackground (LMXJuceDisplay::get(), reinterpret_cast<unsigned long> (getWindowHandle()), backgroundOf (&e));
    e.addComponentListener (this);
    setVisible (true);
    holdFirstFrame (e);
    if (resizeHost != nullptr)
        resizeHost (getWidth(), getHeight());
}

LV2EditorWindow::~LV2EditorWindow()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    // The editor is deleted before its window; should it still be here, it leaves first.
    if (auto* e = editor.getComponent())
    {
        e->removeComponentListener (this);
        removeChildComponent (e);
    }
}

juce::Rectangle<int> LV2EditorWindow::sizeHoldingEditor() const
{
    if (auto* e = editor.getComponent())
        return getLocalArea (e, e->getLocalBounds());
    return {};
}

void LV2EditorWindow::takeHostSize (int width, int height)
{
    const juce::ScopedValueSetter<bool> fromHost (hostResizing, true);
    setSize (width, height);
}

void LV2EditorWindow::setHostScale (float scale)
{
    hostScale = scale;
    if (auto* e = editor.getComponent())
        e->setScaleFactor (scale);
    followEditor();
    repaint();
}

void LV2EditorWindow::showEditorOpenElsewhere()
{
    // Taken while the editor holds it: the editor of the other view shares it, with its scheme.
    elsewhereLookAndFeel = LMXSharedInstance<juce::LMXLookAndFeelWrapper>::get();
    repaint();
}

void LV2EditorWindow::holdEditor (juce::AudioProcessorEditor& e)
{
    elsewhereLookAndFeel.reset();
    editor = &e;
    addAndMakeVisible (e);
    holdFirstFrame (e);
    e.addComponentListener (this);
    // The window takes the editor's size where the host takes sizes, else the editor its own.
    if (resizeHost != nullptr)
        followEditor();
    else
        resized();
    repaint();
}

void LV2EditorWindow::resized()
{
    auto* e = editor.getComponent();
    if (e == nullptr)
        return;
    const juce::ScopedValueSetter<bool> fromHost (hostResizing, true);
    const auto area = e->getLocalArea (this, getLocalBounds());
    e->setBounds (0, 0, area.getWidth(), area.getHeight());
}

void LV2EditorWindow::paint (juce::Graphics& g)
{
    // Under the editor's OpenGL window, and where that window waits for its first whole frame.
    if (elsewhereLookAndFeel == nullptr || editor != nullptr)
    {
        g.fillAll (juce::Colour (backgroundOf (editor.getComponent())));
        return;
    }
    const auto& lookAndFeel = elsewhereLookAndFeel->lookAndFeel;
    const auto background = lookAndFeel.getPaletteColour (juce::panelColourId);
    const auto ink = lookAndFeel.getPaletteColour (juce::mainTextColourId);
    const auto area = getLocalBounds().toFloat();
    g.fillAll (juce::Colour (background));
    juce::LMXHelpers::drawWithSkia (
        g,
        [&] (SkCanvas* canvas)
        {
            juce::LMXParagraph line;
            line.reset (true);
            line.addText (kOpenElsewhere, juce::LMXTextStyle (juce::LMXFontIds::textRegular, ink, 1, 0, 0, kOpenElsewhereTextSize * hostScale));
            line.layout (area.getWidth());
            line.drawIfLaidOut (canvas, 1, 1, SkRect::MakeWH (area.getWidth(), area.getHeight()));
        },
        area);
}

void LV2EditorWindow::paintOverChildren (juce::Graphics& g)
{
    // JUCE paints nothing where an editor's picture is OpenGL's (its layers, opaque, keep the
    // window's own paint away), which leaves black in this window: it shows wherever the OpenGL
    // window does not cover it, as while that window waits for its first whole frame, and as
    // when the host shows the window again after the editor let its context go while hidden
    // (until it is attached again).
    if (auto* e = dynamic_cast<juce::LMXAudioProcessorEditor*> (editor.getComponent());
        e != nullptr && (e->getOpenGLContext().isAttached() || e->isSuspendedWhileHidden()))
        g.fillAll (juce::Colour (backgroundOf (e)));
}

void LV2EditorWindow::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && ! hostResizing)
        followEditor();
}

void LV2EditorWindow::followEditor()
{
    // Without the host's resize the window keeps the size it has, as the host's does; without
    // the editor (another view of the instance took it) there is nothing to follow.
    if (resizeHost == nullptr || editor == nullptr)
        return;
    const auto area = sizeHoldingEditor();
    {
        const juce::ScopedValueSetter<bool> fromEditor (hostResizing, true);
        setSize (area.getWidth(), area.getHeight());
    }
    resizeHost (area.getWidth(), area.getHeight());
}

void LV2EditorWindow::setKeyHandlers (std::function<void (const juce::KeyPress&)> untaken, std::function<void()> focusTaken)
{
    keyUntaken = std::move (untaken);
    keyboardTaken = std::move (focusTaken);
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeFocusChangeListener (this);
    if (keyboardTaken != nullptr)
        desktop.addFocusChangeListener (this);
}

bool LV2EditorWindow::keyPressed (const juce::KeyPress& key)
{
    // A JUCE callback: nothing may leave it.
    try
    {
        return keyNoComponentTook (key);
    }
    catch (...)
    {
        return true;
    }
}

bool LV2EditorWindow::keyNoComponentTook (const juce::KeyPress& key)
{
    // No component of the editor took the key.
    if (auto* e = dynamic_cast<juce::LMXAudioProcessorEditor*> (editor.getComponent()))
    {
        // A view of the editor's own keeps its keys; Tab is left to JUCE, which moves the focus
        // on in the view's own order (a preset dialog's fields and buttons).
        if (e->keepsEveryKey())
            return ! key.isKeyCode (juce::KeyPress::tabKey);
        // Tab from the editor itself enters its order; from nothing of it (the window has no
        // focus) or past the order's ends, it is the host's.
        if (key.isKeyCode (juce::KeyPress::tabKey) && e->hasKeyboardFocus (false)
            && e->enterFocusOrder (! key.getModifiers().isShiftDown()))
            return true;
    }
    if (keyUntaken != nullptr)
        keyUntaken (key);
    return true;
}

void LV2EditorWindow::globalFocusChanged (juce::Component* focused)
{
    // JUCE gives its components the focus only while the window has the X server's.
    const bool hasFocus = focused != nullptr && (focused == this || isParentOf (focused));
    const bool taken = hasFocus && ! hadFocus;
    hadFocus = hasFocus;
    if (taken && keyboardTaken != nullptr)
    {
        try { keyboardTaken(); }
        catch (...) {}
    }
}
