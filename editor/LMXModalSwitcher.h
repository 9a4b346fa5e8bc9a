#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/presets/LMXPresetPanelHost.h"
#include "gui/toolkit/LMXModalViewer.h"

namespace juce
{
class LMXAudioProcessor;
class LMXControl;
class LMXToolbar;

/** The editor's modal layer: which of the controls, the preset browser or a preset dialog is in
    use, and the stack of levels a dialog or the browser returns to.

    The browser (the preset view, shown in place of the main controls) dims the main controls
    but leaves "Master On/Off", the advanced pane and the trims usable; a dialog, shown in the
    modal viewer over everything, dims every control. Asking for the level and settings already
    shown does nothing. Closing a level shows the one beneath it again, built afresh from its
    settings; closing the last level returns to the controls and puts the preset button of the
    main toolbar back to its released state.

    It is the preset panel's host: the browser's and the dialogs' requests arrive here, and a
    dialog is built with the current values and their settings link. A dialog that cannot be
    built (settings it cannot take) leaves everything as it was. Replaced dialogs are released
    by the viewer after the message loop has unwound, never inside their own callbacks.

    Threads: message thread. The viewer's shown flag and the current level are atomics the
    render thread reads.
*/
class LMXModalSwitcher : public LMXPresetPanelHost
{
public:
    /** The level in use: the editor's modal state. */
    enum class State : int32_t
    {
        none = 0,
        presetBrowser = 1,
        presetDialog = 2
    };

    using ModalSettings = LMXModalViewer::ModalSettings;

    /** One level remembered on the stack. */
    struct Entry
    {
        State state = State::none;
        ModalSettings settings;
    };

    /** What the switcher drives; all owned by the editor, which outlives the switcher. */
    struct Parts
    {
        LMXAudioProcessor* processor = nullptr;
        LMXModalViewer* viewer = nullptr;
        const std::vector<std::shared_ptr<LMXControl>>* controls = nullptr;
        /** The toolbar whose element 7 opens and closes the browser; may be null. */
        LMXToolbar* mainToolbar = nullptr;
        /** The preset browser; may be null (no browser level then shows anything). */
        Component* presetView = nullptr;
        std::shared_ptr<LMXPresetController> presetController;
        /** Whether the advanced pane is open: the viewer covers 622 or 502 units. */
        std::function<bool()> isAdvancedPaneOpen;
        /** A preset menu opened (true) or closed (false). */
        std::function<void (bool)> presetMenuOpenChanged;
    };

    /** The preset-browser button of the main toolbar. */
    static constexpr int32_t kPresetBrowserButtonId = 7;

    explicit LMXModalSwitcher (Parts parts);
    ~LMXModalSwitcher() override;

    LMXModalSwitcher (const LMXModalSwitcher&) = delete;
    LMXModalSwitcher& operator= (const LMXModalSwitcher&) = delete;

    //==============================================================================
    /** Shows a level; with `push` the level shown now is remembered first. Nothing happens when
        that level with equal settings is already shown, or when a dialog cannot be built. */
    void showModal (State state, bool push, const ModalSettings& settings);

    /** `showModal` with push: the level shown now stays beneath. */
    void openModal (State state, const ModalSettings& settings);

    /** Returns to the level on top of the stack, or to the controls when it is empty. */
    void popModal() override;

    /** `popModal` that many times. */
    void popModals (unsigned count);

    /** Puts a dialog into the viewer with the settings and shows it over the editor, every
        control dimmed. */
    void presentModal (std::shared_ptr<Component> content, const ModalSettings& settings);

    //==============================================================================
    // The preset panel's host

    PlainValues captureParameterValues() override;
    juce::String formatSettingsURL (const PlainValues& values) override;
    /** A dialog over the level shown now (`openModal` with a dialog). */
    void showPresetDialog (const ModalSettings& settings) override;
    void presetMenuOpenChanged (bool open) override;

    //==============================================================================
    State getState() const noexcept { return static_cast<State> (state.load()); }
    const ModalSettings& getSettings() const noexcept { return settings; }
    const std::deque<Entry>& getStack() const noexcept { return stack; }

private:
    void setAllControlsDimmed (bool dimmed);
    void dimMainControls();

    Parts parts;
    std::atomic<int32_t> state { 0 };
    ModalSettings settings;
    std::deque<Entry> stack;
};

/** Selects the current preset again: its values are applied and it is no longer modified.
    Nothing happens when the recorded preset is gone. Message thread. */
void reloadLastPreset (LMXPresetController& controller);

} // namespace juce
