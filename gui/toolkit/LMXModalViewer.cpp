#include "gui/toolkit/LMXModalViewer.h"

#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXFontId.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXTextStyle.h"
#include "platform/skia/core/SkCanvas.h"

namespace juce
{

LMXModalViewer::Painter::Painter (LMXSkiaComponent::Scaffold* scaffold) : PainterBase (0, scaffold) {}

LMXModalViewer::Painter::~Painter() = default;

void LMXModalViewer::Painter::paint (SkCanvas* canvas)
{
    const auto alpha = backdropAlpha.load();
    const auto alphaByte = alpha <= 0.0f ? 0u : alpha >= 1.0f ? 255u : static_cast<uint32_t> (roundToInt (alpha * 255.0f));
    const auto colour = (scaffold->findColour (modalBackdropColourId) & 0x00FFFFFFu) | (alphaByte << 24);
    // Source mode: the backdrop replaces the surface rather than blending with it.
    canvas->drawColor (colour, SkBlendMode::kSrc);
}

//==============================================================================
LMXModalViewer::LMXModalViewer()
    : dismissButton (std::make_shared<LMXTextButton> (0, 1)),
      painter (std::make_shared<Painter> (scaffold.get()))
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);

    const LMXTextStyle glyphStyle (LMXFontIds::symbols, scaffold->findColour (modalGlyphColourId), 1, 0xFF111111, 0, 21.0f);
    dismissButton->setText ("\xEE\xA4\x86", glyphStyle, false); // U+E906
    dismissButton->setTooltipText ("Dismiss");
    dismissButton->clicked.connect (this, &LMXModalViewer::dismiss);

    setPainter (painter);
}

LMXModalViewer::~LMXModalViewer()
{
    cancelPendingUpdate();
    removeAllChildren();
}

void LMXModalViewer::dismiss()
{
    dismissed.emit();
}

bool LMXModalViewer::keyPressed (const KeyPress& key)
{
    if (settings.dismissable && key.getKeyCode() == KeyPress::escapeKey)
    {
        dismiss();
        return true;
    }
    return content != nullptr && content->keyPressed (key);
}

void LMXModalViewer::resized()
{
    // Only the content covers the viewer; without one, the first child is the dismiss button,
    // which keeps its corner.
    if (content != nullptr && content->getParentComponent() == this)
        content->setBounds (getLocalBounds());
}

void LMXModalViewer::handleAsyncUpdate()
{
    while (! retiredContent.empty())
        retiredContent.pop_back();
}

void LMXModalViewer::clear()
{
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);
    children.clear();
    settings = {};
    retiredContent.push_back (content);
    triggerAsyncUpdate();
    content = nullptr;
}

void LMXModalViewer::resetDismissButton()
{
    // The button was last seen under the pointer of the click that closed the previous modal.
    dismissButton->resetInteractionState();
    for (auto& animation : dismissButton->painter->animations)
    {
        animation.running.store (false);
        animation.restart.store (false);
        animation.stopRequested.store (false);
        animation.progress.store (1.0f);
    }
}

void LMXModalViewer::present (std::shared_ptr<Component> newContent, const ModalSettings& newSettings, bool advancedPaneOpen)
{
    clear();

    painter->backdropAlpha.store (0.925f);
    scaffold->markDirty();

    settings = newSettings;
    dismissButton->setVisible (settings.dismissable);
    repaint();

    content = std::move (newContent);
    if (content != nullptr)
    {
        if (auto asWidget = std::dynamic_pointer_cast<LMXComponent> (content))
            children.push_back (asWidget);
        // Made visible once: a content may do work each time it is shown (the preset browser
        // reads the preset files).
        addAndMakeVisible (*content);
    }

    if (settings.dismissable)
    {
        resetDismissButton();
        addChild (dismissButton);
    }

    const auto width = advancedPaneOpen ? paneOpenWidth : paneClosedWidth;
    setBounds (0, 0, width, editorHeight);
    dismissButton->setBounds (width - dismissButtonInset - dismissButtonSize, dismissButtonInset, dismissButtonSize,
                              dismissButtonSize);
    // JUCE calls resized only when the size changes; a new content must cover the viewer even
    // when the previous modal had the same size.
    resized();

    setVisible (true);
    open.store (true);

    if (isShowing())
    {
        if (content != nullptr)
            content->grabKeyboardFocus();
        else
            grabKeyboardFocus();
        makeWindowRestoreFocusHere();
    }
}

void LMXModalViewer::makeWindowRestoreFocusHere()
{
    // A popup menu takes the system's keyboard focus for the click that chooses an item; the
    // window records the component focused then and hands the focus back to it when the system
    // gives the window the focus again, which happens only after the item's action opened this
    // modal and focused it. Typing, Return and Escape would then go to the control under the
    // modal. Passing the window's focus out and in again here makes it record what holds the
    // focus now.
    auto* focused = Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || (focused != this && ! isParentOf (focused)))
        return;
    if (auto* peer = getPeer())
    {
        peer->handleFocusLoss();
        peer->handleFocusGain();
    }
}

void LMXModalViewer::close()
{
    setVisible (false);
    open.store (false);
    clear();
}

} // namespace juce
