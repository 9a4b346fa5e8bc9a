#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "plugin/lv2/LV2EditorKeys.h"
#include "plugin/lv2/LV2EditorWindow.h"
#include "plugin/lv2/LV2Plugin.h"

/** The plug-in's LV2 UI (ui:X11UI): the product's editor made on the running processor
    (instance-access), embedded in the host's window (ui:parent) and sized through ui:resize,
    at the host's ui:scaleFactor.

    The editor edits the processor itself; the host hears of every value the processor takes
    that is not the host's own through the UI's write function on the parameter's control port,
    in plain units: the editor's gestures (between ui:touch grab and release where the host
    offers ui:touch, so that it records Touch automation), a preset, A/B, undo, a state restore
    and MIDI-mapped controllers. A value the host sent (port_event, or a port it changed) is
    never written back, nor a value of the state or preset the host is loading (it sets those
    ports itself); the preset bar then follows the host's values. A port_event telling the
    value the port held already changes nothing. When the editor opens, every port whose value
    the host holds differs from the processor's is written, so that the host's controls show
    the plug-in's values.

    The processor has one editor, which the newest view of the instance holds (LV2InstanceViews):
    a view the host opens while another is open, or before it cleans up the one it replaces,
    takes the editor from it, and gives it back to the newest view still open when the host
    cleans it up. A view without the editor (one that gave it up, or whose instance the host has
    freed) keeps its window, which says the editor is open in another window while another view
    holds it, and every call of the host's on it stays safe and does nothing more: it writes
    nothing and takes no value from the host.

    Keys: a key the editor does not take goes on to the host, as the host's toolkit expects it
    from an X11 UI (LV2EditorKeys). The plug-in's GTK 3 UI shares the keyboard with this UI
    through an extension and a feature of their own (LV2EditorKeyboard.h), and makes the editor
    a stop of the host's focus order: there Tab and Shift-Tab leave the editor at the ends of its
    order, for the host's order to go on and come back. In any other host Tab goes on round the
    editor's order, as no other host's order brings the keyboard back into an X11 UI.

    Threads: every function on the host's UI thread, which is JUCE's message thread while the
    UI exists (LV2MessageThread). The write function is called there only: a value that changes
    on another thread (a restore on the host's worker, the audio thread) is written at the next
    idle call.
*/
class LV2EditorUI final : private juce::AudioProcessorListener, private LV2InstanceViews::View
{
public:
    /** Null without the plug-in's instance or the host's window. */
    static std::unique_ptr<LV2EditorUI> instantiate (LV2UI_Write_Function write, LV2UI_Controller controller,
                                                     LV2UI_Widget* widget, const LV2_Feature* const* features);
    ~LV2EditorUI() override;

    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    /** The host's idle call: writes what waits and runs JUCE's messages. 0 while the UI lives. */
    int idle();
    /** The host imposes a size (its resize call on the UI). */
    int resize (int width, int height);

    uint32_t getOptions (LV2_Options_Option* options);
    uint32_t setOptions (const LV2_Options_Option* options);

    /** The embedder's key (LV2EditorKeyboard::takeKey): whether the editor took it. */
    bool takeKey (int type, unsigned int keycode, unsigned int state, unsigned long time);
    /** The embedder's focus order moves into the editor (LV2EditorKeyboard::enterFocus). */
    bool enterFocus (bool forward);

    /** The editor's background colour now (LV2EditorBackground); 0 without the editor. */
    uint32_t getBackgroundColour() const;

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    LV2EditorWindow* getWindow() const noexcept { return window.get(); }

    LV2EditorUI (const LV2EditorUI&) = delete;
    LV2EditorUI& operator= (const LV2EditorUI&) = delete;

private:
    LV2EditorUI (LV2Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller, const LV2_URID_Map* map,
                 const LV2UI_Resize* resize, const LV2UI_Touch* touch, const LV2EditorKeyboardHost* keyboardHost, float scale);
    /** A key no component of the editor took. */
    void keyUntaken (const juce::KeyPress& key);
    /** Whether the editor this view holds ends its Tab order at its ends, for the host's order
        to go on, or goes on round it. */
    void setUpTabOrder();

    void open (void* parentWindow);
    /** The instance, while this view holds its editor; null otherwise. */
    LV2Plugin* instanceWithEditor() const noexcept;
    void giveUpEditor (bool instanceGoing) override;
    bool takeEditorBack() override;
    /** Lets the processor's editor and the gestures in it go; `tellHost`: the host hears of
        each gesture ended (ui:touch). */
    void releaseEditor (juce::AudioProcessor& processor, bool tellHost);
    /** Ends a press of the pointer's buttons that is under way in the editor. */
    void releasePointer();
    void writeChangedValues();
    void writeIfChanged (uint32_t parameter);
    bool onUIThread() const noexcept { return std::this_thread::get_id() == uiThread; }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    // Held for as long as the UI lives: the processor's message thread, and what tells whether
    // the instance still exists.
    std::shared_ptr<LV2MessageThread> messageThread;
    const std::shared_ptr<LV2InstanceViews> views;
    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    const LV2_URID_Map* const map;
    const LV2UI_Resize* const hostResize;
    const LV2UI_Touch* const touch;
    const LV2EditorKeyboardHost* const keyboardHost;
    float scaleFactor;
    const std::thread::id uiThread;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<LV2EditorWindow> window;
    std::unique_ptr<LV2EditorKeys> keys;

    /** A value changed off the UI thread: idle writes every port that differs. */
    std::atomic<bool> valuesWaiting { true };
    /** Idle calls after a restore without a run, after which its held writes go (hosts idle at
        about 30 Hz: half a second). */
    static constexpr int kIdlesHoldingWrites = 15;
    int idlesWithWritesHeld = 0;
    std::array<bool, kNumParameters> grabbed {};
};
