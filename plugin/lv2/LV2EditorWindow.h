#pragma once

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

namespace juce
{
class LMXLookAndFeelWrapper;
}

/** The window the editor lives in inside the host's window (ui:parent): a component on the
    desktop whose native parent is the host's window, holding the editor.

    The editor chooses its own size (its zoom steps and the advanced pane); the window takes
    every size the editor gives itself and asks the host for it (ui:resize), or keeps its first
    size where the host offers no resize. A size the host imposes (its resize call) reaches the
    editor, which fits its picture into it. The host's scale factor is the editor's transform,
    and the window's size is the editor's area in it.

    The editor's host-window code watches this arrangement, as it did JUCE's own LV2 wrapper,
    which had the same shape: a top-level component of the editor's process embedded in the
    host's window.

    From its first map the window shows the editor's background colour (light or dark, as the
    editor is), and so does the OpenGL window in it, which waits hidden for the editor's first
    whole frame (LMXAudioProcessorEditor::hideOpenGLWindowUntilWhole): the host's area never
    shows what the screen showed there before, nor a frame drawn before the editor had its size
    and scale.

    The editor may go before its window (another view of the instance takes it, or the host
    frees the instance first): the window then stays, empty, until it is deleted or holds the
    editor again; while another view holds it, the window says in a line that the editor is
    open in another window, in the editor's colours (its light or dark scheme, which the
    look-and-feel it shares with the editor has).

    A key that no component of the editor took comes up to the window; unless the editor keeps
    every key at the moment (a view of its own is open, a value is being typed), it goes to the
    window's handler of such keys, which hands it on to the host. Tab with the keyboard focus on
    the editor itself enters the editor's order; past the order's ends the controls leave it up
    here too.

    Threads: the message thread (the host's UI thread while it exists).
*/
class LV2EditorWindow final : public juce::Component, private juce::ComponentListener, private juce::FocusChangeListener
{
public:
    /** Embeds the editor (owned by the caller) in the host's window; `resizeHost` asks the host
        for a size, or is empty where the host offers no resize. */
    LV2EditorWindow (juce::AudioProcessorEditor& editor, void* hostWindow, std::function<void (int, int)> resizeHost);
    ~LV2EditorWindow() override;

    /** The host gives the window a size of its own. */
    void takeHostSize (int width, int height);

    /** The host's scale factor (ui:scaleFactor). */
    void setHostScale (float scale);

    /** The editor is about to go to another view's window: this one says so until it holds an
        editor again. Called while the editor still exists. */
    void showEditorOpenElsewhere();

    /** Holds the editor (owned by the caller) again, after another view had it. */
    void holdEditor (juce::AudioProcessorEditor& editor);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    /** Where the keys no component of the editor took go, and who hears that the window took
        the keyboard focus (a component in it has it now). */
    void setKeyHandlers (std::function<void (const juce::KeyPress&)> untaken, std::function<void()> focusTaken);

    bool keyPressed (const juce::KeyPress& key) override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void globalFocusChanged (juce::Component* focused) override;
    bool keyNoComponentTook (const juce::KeyPress& key);
    juce::Rectangle<int> sizeHoldingEditor() const;
    void followEditor();

    juce::Component::SafePointer<juce::AudioProcessorEditor> editor;
    const std::function<void (int, int)> resizeHost;
    bool hostResizing = false;
    float hostScale = 1.0f;
    /** The editor's look-and-feel, held while the window says the editor is elsewhere. */
    std::shared_ptr<juce::LMXLookAndFeelWrapper> elsewhereLookAndFeel;
    std::function<void (const juce::KeyPress&)> keyUntaken;
    std::function<void()> keyboardTaken;
    bool hadFocus = false;

    JUCE_DECLARE_NON_COPYABLE (LV2EditorWindow)
};
