#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include "editor/LMXEditorFocusTraverser.h"
#include "editor/LMXFocusKeeper.h"
#include "editor/LMXHostWindow.h"
#include "editor/LMXMidiLearnMode.h"
#include "editor/LMXModalSwitcher.h"
#include "editor/LMXPopupMenuHandler.h"
#include "editor/LMXUserPrefs.h"
#include "editor/LMXWindowWatch.h"
#include "gui/controls/LMXControl.h"
#include "gui/sketches/LMXSketchPublic.h"
#include "gui/toolkit/LMXAsyncFunction.h"
#include "gui/toolkit/LMXClipboard.h"
#include "gui/toolkit/LMXClock.h"
#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXFocusRingParent.h"
#include "gui/toolkit/LMXGLCompositor.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXLayoutComponent.h"
#include "gui/toolkit/LMXModalViewer.h"
#include "gui/toolkit/LMXRenderNode.h"
#include "gui/toolkit/LMXTooltipWindow.h"
#include "platform/x11/QVRGLXConnection.h"
#include "processor/LMXAudioProcessor.h"
#include "processor/LMXTripleBuffer.h"
#include "util/LMXSignals.h"
#include "util/QVRChecked.h"

class LMXPresetController;
struct LMXParameterInfo;

namespace juce
{
class LMXLookAndFeelWrapper;
class LMXHUDControl;
class LMXMainToolbar;
class LMXBannerToolbar;
class LMXTaskButtons;
class LMXPresetView;

/** The plug-in's editor window.

    The processor's `createEditor` makes one; the host wrapper owns it and destroys it when it
    closes the window, possibly many times per processor. The editor owns the component tree
    (layers, controls, panels, modal viewer, focus ring), the OpenGL context through which the
    tree is drawn, and the frame timer that drives both.

    Everything lives in one unscaled space of 622 x 346 units: the main controls (0, 0, 440,
    294), the main toolbar (0, 294, 440, 30), the bottom strip (0, 324, 440, 22), the right strip
    (440, 0, 62, 346) and the advanced pane (502, 0, 120, 346); with the pane closed the window
    shows the first 502 units. The root layer carries the window scale as its transform.

    While its window is not shown (the host unmapped it or a window above it, as Ardour hides a
    VST3 editor's window and keeps the view; the Standalone minimised; a JUCE host made it
    invisible) the editor runs no timer and draws nothing: the frame timer stops, the tips and
    menus go, and after `kHiddenContextGraceMs` the OpenGL context is detached (its render
    thread ends with the last editor's). The server's notices of the windows above it
    (LMXWindowWatch) reach it through JUCE's event loop, and shown again it catches up at once in
    one tick: values, preset name and meters as they are now, without the animations that would
    have led there.

    One frame: the 16 ms timer on the message thread takes what the audio thread published
    (ring tasks, audio configuration, changed parameter values), brings every control and layer
    up to date, collects the render list of the component tree and hands it to the render
    thread, and asks for a repaint when the last frame began at least 4 ms ago. On the render
    thread `renderOpenGL` paints the background layers into an image when they changed, draws
    it, and paints and composites every changed component.

    The implementation is split by concern: construction and teardown
    (LMXAudioProcessorEditor.cpp), the controls and panels (...Layout.cpp), the frame timer and
    parameter display (...Frame.cpp), OpenGL rendering (...Render.cpp), window scale
    (...WindowScale.cpp) and the actions the components' signals reach (...Actions.cpp).

    Threads: construction, destruction, the timer and every JUCE callback but the three
    `OpenGLRenderer` ones on the message thread; those three on JUCE's OpenGL render thread.
    The threads share only atomics, the render-list hand-over (`frames`), the processor's
    rings and hand-overs, and what the toolkit's painters carry.
*/
class LMXAudioProcessorEditor : public AudioProcessorEditor,
                                public LMXPopupMenuHandler,
                                public LMXSignals::Trackable,
                                public FileDragAndDropTarget,
                                public LMXTimer,
                                public OpenGLRenderer,
                                public FocusChangeListener,
                                public DarkModeSettingListener
{
public:
    //==============================================================================
    // Types

    /** The host tempo as the frame timer hands it to tempo-aware controls. */
    struct TempoRecord
    {
        double bpm = 0.0;
        double previousBpm = 0.0;
        bool changed = true;
        bool first = true;
        bool rose = false;
        bool fell = false;

        /** Takes a tempo from the host: the first one sets both values; a different one
            remembers the old value and which way it moved. */
        void set (double newBpm) noexcept;
    };

    /** One frame as the timer hands it to the render thread. */
    struct FrameRecord
    {
        /** Handed to the sketch as its pane offset; always 0. */
        int32_t kind = 0;
        /** Top-level nodes in painting order. */
        std::vector<LMXRenderNode> renderList;
        /** The focus-ring record current when the list was made. */
        LMXFocusRingParent::Target focus;
        /** The window scale the list's positions were taken at: the frame draws everything at
            this scale, so that a frame drawn between a zoom and the next list (the resize
            itself asks for one) shows the old picture whole, not the old positions at the new
            scale. */
        float windowScale = 1.0f;
        /** The editor's size in its own units when the list was made. A frame draws the list
            only into a viewport that holds it at that size: a smaller one would crop it. */
        int32_t width = 0, height = 0;
        /** The unscaled width of the picture (502, or 622 with the advanced pane open): a
            window its host made larger than the picture at `windowScale` shows the editor's
            background colour beyond it, not the layers that lie there. */
        int32_t pictureWidth = kBaseWidthPaneClosed;
        /** Device pixels per pixel of the editor when the list was made: the display's scale
            times the transforms of the editor and of the components around it (a host's scale
            factor is the editor's own transform). The frame draws at this times `windowScale`. */
        float pixelScale = 1.0f;
        /** Where the picture's top-left corner lies in the editor, in its units: 0, 0 but where
            the picture is centred in a window of its host's of another shape. */
        Point<float> pictureOrigin;
    };

    /** The modal level shown: none, the preset browser, a preset dialog. */
    enum class LMXModalState : int32_t
    {
        none = 0,
        presetBrowser = 1,
        presetDialog = 2
    };

    /** Unscaled editor sizes. */
    static constexpr int kBaseWidthPaneOpen = 622;
    static constexpr int kBaseWidthPaneClosed = 502;
    static constexpr int kBaseHeight = 346;

    /** The frame timer's period and the shortest time between the starts of two frames. */
    static constexpr int kFrameIntervalMs = 16;
    static constexpr int64_t kMinFrameSpacingNs = 4'000'000;

    /** How long a hidden window keeps its OpenGL context: a host that hides and shows its window
        at once (a window manager reparenting it, a host opening its window after the editor)
        does not have the context made anew. */
    static constexpr int kHiddenContextGraceMs = 1000;

    //==============================================================================
    // Construction and teardown (LMXAudioProcessorEditor.cpp)

    /** Builds the whole editor, runs one frame tick and starts the frame timer on `clock`.
        Message thread. Throws what its parts throw (a bad parameter record, no preset name). */
    explicit LMXAudioProcessorEditor (LMXAudioProcessor& processor, LMXClock& clock = LMXClock::system());

    /** The processor's editor factory: a new editor, or null when building it failed (no
        exception reaches the host wrapper). Message thread. */
    static AudioProcessorEditor* create (LMXAudioProcessor& processor) noexcept;

    /** Stops the timer, detaches the OpenGL context (the render thread stops), then closes the
        processor's rings to the editor, dismisses open menus and takes the tree apart.
        Message thread. */
    ~LMXAudioProcessorEditor() override;

    /** The language the editor shows: the language preference, or for "None" the host's
        language; only the languages the editor offers, English for the others. */
    LMXLanguage::Language getEffectiveLanguage() const;

    /** The same rule for a preference value and a host language code. */
    static LMXLanguage::Language effectiveLanguage (LMXLanguage::Language preference, const String& hostCode);

    /** The theme the editor shows: the dark-mode preference, "Auto" replaced by the system's
        appearance at construction; 1 dark, 0 light. */
    int32_t getEffectiveTheme() const noexcept;

    /** Replaces the MIDI-map cache by the plug-in state's map; slot of `midiMapChanged`. */
    void refreshMidiMapCache();

    //==============================================================================
    // Controls and panels (LMXAudioProcessorEditorLayout.cpp)

    /** Builds one control per parameter record, places them on their layers in keyboard-focus
        order, applies the preferences and builds the panels around them. Called once by the
        constructor. */
    void createControls();

    /** Sets a parameter from the heads-up read-out (an index out of range is ignored). */
    void hudValueChanged (unsigned index, float normalised);

    /** What a record makes: the component placed in the tree and the parameter controls the
        editor keeps (one; two for a range over this parameter and the next). */
    struct ControlParts
    {
        std::shared_ptr<LMXComponent> component;
        std::vector<std::shared_ptr<LMXControl>> controls;
        /** The range control also covers the next record. */
        bool coversNext = false;
    };

    /** The control of a record's kind: a slider (or a range over the next parameter too),
        indexed choice, number, toggle, blank or sketch control; nothing for the kinds without
        one. `nextParameter` is the next parameter for a range, `sketchComponent` the sketch
        host for a sketch control. */
    static ControlParts makeControl (const LMXParameterInfo& record, LMXAudioParameter* parameter,
                                     LMXAudioParameter* nextParameter, Component* sketchComponent);

    /** The layer a control group belongs on; null for groups that are placed nowhere. Throws
        std::out_of_range for group 4 with an extra-layer index beyond `extraLayers`. */
    Component* layerForGroup (const LMXParameterInfo& record);

    //==============================================================================
    // Frame timer and parameter display (LMXAudioProcessorEditorFrame.cpp)

    /** One frame tick. Message thread. */
    void timerCallback() override;

    /** Follows whether the editor's window is shown (`isSuspendedWhileHidden`): hidden, the
        frame timer stops, tips and menus go and the context is detached after a grace period;
        shown again, everything comes back and one tick brings the editor up to date at once.
        Called by the frame tick, when the watch's notices arrive, and as the editor's place in
        its window's components changes. Message thread. */
    void followWindowShown();

    /** Asks for a frame at the next tick for a change the frame timer cannot see by itself
        (the component tree, its painters' dirty marks, the layout image, the sketch's state and
        meters, the processor's render tasks are seen). Any thread. */
    void requestFrame() noexcept;

    /** Shows a parameter's value (normalised; `previous` is the value at the last display
        update) in its control, the sketches and the read-out, updates dependent controls and
        the preset's modified state. */
    void updateParameterDisplay (unsigned index, float current, float previous);

    /** Opens or closes the advanced pane; `force` also sets the pane's task button and runs
        even when the state is unchanged. */
    void setAdvancedPaneOpen (bool open, bool force);

    /** Sets the controls' lock markers and records in the plug-in state the states they
        accepted; a lock refused is corrected there without a report to the host. Message
        thread. */
    void applyParameterLockStates (const std::array<bool, kNumParameters>& states);

    /** Writes "AdvancedPaneOpen" and "AdvancedPaneIsOpen" ("1" or "0") into the plug-in state. */
    static void writeAdvancedPaneState (LMXPluginState& state, bool open);

    //==============================================================================
    // OpenGL rendering (LMXAudioProcessorEditorRender.cpp), render thread

    /** The factor (1 or a little more) by which a picture of that many pixels is scaled to
        cover a window that holds it with less than a pixel and one of the editor's units (of
        `pixelsPerUnit` pixels) to spare in either direction. */
    static float coverScale (float pictureWidth, float pictureHeight, int windowWidth, int windowHeight, float pixelsPerUnit) noexcept;
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    /** Releases the layout image, the multisample objects, the sketch's GPU state and the
        compositor's GPU objects. */
    void releaseGLState();

    /** Whether a context of this version can draw the editor (3.2 or newer). */
    static bool isSupportedGLVersion (int major, int minor) noexcept;

    /** Paints the component and its children with JUCE graphics into the image, scaled, with
        its top-left corner at `origin` (the image's pixels). */
    static void paintComponentIntoImage (Component& component, Image& image, float scale, Point<float> origin = {});

    /** Draws nothing: everything goes through OpenGL. */
    void paint (Graphics&) override {}

    //==============================================================================
    // The first frame (LMXAudioProcessorEditorRender.cpp), message thread

    /** The colour the editor shows where its picture is not (beside a picture its host's window
        holds in the middle, and before its first frame): the main area's background in the
        theme shown, known before anything is painted. Message thread. */
    uint32_t getBackgroundColour() const;

    /** The OpenGL window that JUCE made and showed as it attached the context takes the
        editor's background colour and is hidden until the render thread has drawn a whole
        frame into it, which shows it: a frame at the window's size of a list made at that size
        (not one made before the host's scale factor reached the editor, which a scale of 2 shows
        at half size in the corner), with the meters and graphs (the first frame lacks them).
        The frame waits, too, for the editor's first look at its host's window to end (at
        once where the host has given the size asked for; at most `kHostWindowWatchLimitNs`):
        a host that scales every size it is asked for (suil's Qt wrapper at a Qt scale of 2) has
        the editor take another size from there. Until then the host's area shows the editor's
        window in that colour, not the OpenGL window, which has no background of its own and
        would show whatever the screen showed there before its first frame, or an unfinished
        frame. A window whose frames never come whole (a host's transform the editor did not
        foresee) is shown with the `kMostFramesHeld`th frame after that look. For a binding that
        embeds the editor in a host's window, once it shows the editor there; nothing without an
        attached context. */
    void hideOpenGLWindowUntilWhole();

    /** How many frames drawn to the end a hidden OpenGL window waits for a whole one. */
    static constexpr int32_t kMostFramesHeld = 30;

    /** The OpenGL window is hidden, waiting for a whole frame. Any thread. */
    bool isOpenGLWindowHeld() const noexcept { return openGLWindowHeld.load(); }

    //==============================================================================
    // Window scale (LMXAudioProcessorEditorWindowScale.cpp), message thread

    /** Asks the host for the window at that scale with the pane open or closed; true when the
        host gave that size, false when it kept another one (the editor then follows it). */
    bool applyWindowScale (bool paneOpen, float scale);

    /** The root layer takes the window scale, and the render thread a list taken at it. A
        size the editor did not ask for is its host's, and the editor follows it; in the
        Standalone, whose window has no host, it is a size the window system reported late, and
        the next frame tick asks for the editor's size again. */
    void resized() override;

    /** The bottom toolbar's zoom buttons for a window scale (their states and next steps). */
    void updateZoomButtons (float scale, int minWidth, int maxWidth, int base);

    /** The largest scale at which the whole picture (502 or 622 by 346 units) fits a size. */
    static float scaleToFit (int width, int height, bool paneOpen) noexcept;

    /** How long a host that embeds the editor's window has to take the editor's new size
        before the editor takes the size of the host's window instead. */
    static constexpr int64_t kHostResizeWaitNs = 1'000'000'000;
    /** How long the host's window must have kept one size to count as the host's answer. */
    static constexpr int64_t kHostWindowSettledNs = 300'000'000;
    /** The longest the editor watches the host's window after a resize of its own: a window
        that never keeps one size for long is not watched for ever. */
    static constexpr int64_t kHostWindowWatchLimitNs = 5'000'000'000;
    /** How often the editor looks for a change of the host's window that kept its size. */
    static constexpr int64_t kKeptSizeLookNs = 200'000'000;
    /** How many times the Standalone asks again for its window's size when the window system
        reports the size before the editor's last resize, before it takes that size. */
    static constexpr int kStaleSizeRestores = 3;

    /** Compares the editor's size with that of the host's window that holds it, when there is
        one (a plug-in's window; not the Standalone's): the same size, and the editor's last
        resize stands; after `kHostResizeWaitNs` another one, and the editor takes it, with
        the preference of a zoom the host did not follow put back. Called by the frame tick. */
    void checkHostWindowSize();

    /** Closes the menus while one of the editor's is open and its window has moved on the
        screen since the menu opened (the menu would stay where the window was). Frame tick. */
    void closeMenuOfMovedWindow();
    /** Where the editor's window lies on the screen now (one round trip); nothing before the
        render thread's first frame. */
    std::optional<LMXHostWindow::Position> windowScreenPosition() const;
    /** One of the editor's menus (its own, a control's choice list, the preset view's) opened
        or closed: the flag that refuses clicks meanwhile, and where the window was. */
    void noteMenuOpen (bool open);

    //==============================================================================
    // Actions reached through the components' signals and the menus
    // (LMXAudioProcessorEditorActions.cpp), message thread

    /** The keyboard-focus order of the parameter controls. */
    using LMXKeyboardFocusTraverser = LMXEditorFocusTraverser;
    /** The glow around the editor while MIDI learn is armed. */
    using MidiLearnOverlay = LMXMidiLearnOverlay;

    /** The task button that opens the pre-release page (not built in release versions). */
    static constexpr int32_t kPrereleaseTaskButton = 20;

    /** A toolbar element's plain click, with the state the button shows after it. */
    void handleToolbarElement (int32_t elementId, unsigned state);
    /** Its Alt click: the preset button reloads the preset, the window-size buttons go to 100 %. */
    void handleToolbarElementReset (int32_t elementId);
    /** Its Command click: the settings-link button copies the link, the window-size buttons go to
        200 % and 80 %. */
    void handleToolbarElementAlternate (int32_t elementId);
    void handleTaskButton (int32_t buttonId, unsigned state);
    /** A control's A/B request: the A/B toolbar's switch or copy. */
    void handleCompareButton (LMXControl::ABAction action);

    /** The modal layer (see `LMXModalSwitcher`). */
    void showModal (LMXModalState state, bool push, const LMXModalViewer::ModalSettings& settings);
    void openModal (LMXModalState state, const LMXModalViewer::ModalSettings& settings);
    void popModal();
    void popModals (unsigned count);
    void presentModal (std::shared_ptr<Component> content, const LMXModalViewer::ModalSettings& settings);
    LMXModalState getModalState() const noexcept;
    LMXModalSwitcher& getModalSwitcher();

    /** Applies a pasted settings link as one undo step; any other text changes nothing. */
    void pasteSettings (const String& text);

    /** Arms or disarms MIDI learn. */
    void toggleMidiLearn();
    bool isMidiLearnArmed() const noexcept { return midiLearn.isArmed(); }
    const LMXMidiLearnMode& getMidiLearnMode() const noexcept { return midiLearn; }
    /** Removes MIDI assignments; the audio thread receives the map that remains through the
        processor's map hand-over. */
    void midiClearMap (const std::vector<LMXMidiMap::key_type>& assignments);

    /** The window-width limits of the host wrapper (453 to 1511 in AAX, else 100 to 2000). */
    struct WidthClamp
    {
        uint32_t minWidth = 100;
        uint32_t maxWidth = 2000;
    };
    WidthClamp getWindowWidthClamp() const noexcept;

    /** The limits of the zoom steps offered: the wrapper's, with the widest editor (in units,
        pane open or closed as `base` says) whose window fits the work area of the screen it is
        on. Without a window on a screen, the wrapper's alone. Message thread. */
    WidthClamp getZoomWidthClamp (int base) const;

    /** The part of a display the window manager leaves to windows, in the desktop's units. */
    Rectangle<int> getWorkArea (const Displays::Display& display) const;

    /** The widest editor, in units, whose window fits the work area of the screen it is on;
        nothing without a window on a screen. Message thread. */
    std::optional<int> getWidestOnScreen (int base) const;

    /** The zoom `percent`, or where its window would not fit the screen's work area, the
        largest step below it whose window does (the smallest step when none does). Message
        thread. */
    int32_t zoomOnScreen (int32_t percent, int base) const;

    /** Where the editor copies to and pastes from (the desktop's clipboard unless a test sets
        another), and how it opens a web page (the default browser unless a test sets another). */
    void setClipboard (std::shared_ptr<LMXClipboard> newClipboard) { clipboard = std::move (newClipboard); }
    const std::shared_ptr<LMXClipboard>& getClipboard() const noexcept { return clipboard; }
    void setBrowserOpener (std::function<void (const String&)> opener) { openInBrowser = std::move (opener); }

    //==============================================================================
    // Pointer input and window scale (LMXAudioProcessorEditorPointer.cpp), message thread

    /** No hit while one of the editor's menus is open: clicks wait for the menu's result. */
    bool hitTest (int x, int y) override;

    /** A right click (without Shift, Alt or Ctrl) opens the context menu at the click; any
        other click on the background takes the keyboard focus from the controls. Controls pass
        their right clicks up to here. */
    void mouseDown (const MouseEvent& event) override;

    /** The parameter under a component for the host: the control's parameter, -1 for other
        components and for every component while Alt alone is held. */
    int getControlParameterIndex (Component& component) override;

    /** The host's display scale; JUCE applies it to the whole editor. */
    void setScaleFactor (float newScale) override;

    /** The display scale the host last set (1 until it sets one). Any thread. */
    float getHostScale() const noexcept { return hostScale.load(); }

    /** Applies a window scale in percent (rounded to a whole percent); when the wrapper takes
        the size, shows it as the "UIScale" preference and in the look-and-feel, and stores it
        once the host's window shows it (at once without a host's window). Returns whether the
        wrapper took it. */
    bool setWindowScale (float percent);

    //==============================================================================
    // The keyboard in a host's window (LMXAudioProcessorEditorActions.cpp), message thread

    /** A host whose own focus order goes on around the editor (an LV2 host's window): Tab and
        Shift-Tab leave the editor at the ends of its order instead of wrapping, for the host to
        move its focus on. Off until a host's binding turns it on. */
    void setTabLeavesAtEnds (bool leaves) noexcept { tabLeavesAtEnds = leaves; }

    /** Whether the editor keeps every key now, also those no control took: while a view of its
        own is open (the preset browser, a preset dialog) or a value is being typed into a
        control. A host's window gets the keys no control took at other times. */
    bool keepsEveryKey() const;

    /** The keyboard focus enters the editor from a host's focus order: the first control of the
        order that can take it (`forward`, Tab), or the last (Shift-Tab). False when none can. */
    bool enterFocusOrder (bool forward);

    //==============================================================================
    // Menus and preferences (LMXAudioProcessorEditorMenus.cpp), message thread

    /** What a menu's result handler knows of where the menu was opened. */
    struct PopupInfo
    {
        /** The component the menu was opened for; reset when the menu closes. */
        Component::SafePointer<Component> component;
        /** The parameter of the menu's parameter section. */
        QVRChecked<unsigned> parameterIndex;
    };

    /** The context menu for a click at `position` (unscaled units in the root layer) on
        `clicked` (the root layer, a control, or the task button that asks for it): a parameter
        section for the control under the position, or the general section. */
    void showContextMenu (Point<int> position, Component* clicked);

    /** The context menu `showContextMenu` shows, and what its result handler will be told. */
    PopupMenu makeContextMenu (Point<int> position, Component* clicked, PopupInfo& info);

    /** Shows a menu built elsewhere (the toolbar's menus) at `position` (unscaled units in the
        root layer), with the same result handler. */
    void showPopupMenuAt (Point<int> position, const PopupMenu& menu);

    /** Closes any menu shown and notes that one is about to open; the options every editor
        menu shares, with its top-left at `position` (unscaled units in the root layer). */
    PopupMenu::Options prepareMenuAt (Point<int> position);

    /** The result of every menu the editor shows: stops the load measurements, clears the
        menu-open state and runs the chosen item's action. `editor` is null when the editor
        went while the menu was open. */
    static void handleMenuResult (int id, LMXAudioProcessorEditor* editor, PopupInfo info);

    PopupMenu buildLanguageMenu();
    PopupMenu buildPreferencesMenu();
    PopupMenu buildMidiLearnMenu();
    /** The diagnostics item; building it switches the load measurements on. */
    PopupMenu buildDiagnosticsMenu();

    /** The clipboard form of the diagnostics report, on the clipboard. */
    void copyDiagnosticsToClipboard();

    /** The preference setters: store the preference and pass the value on to everything that
        shows it. */
    void setLanguage (LMXLanguage::Language language);
    void setDarkMode (int32_t mode);
    void setGranularity (int32_t granularity);
    void setDoubleClickKeyEntry (int32_t mode);

    /** Flips a parameter's lock (not for "Master On/Off" and momentary parameters). */
    void toggleParameterLock (unsigned index);

    /** The default preset's values, then every lock cleared. */
    void resetAllToDefault();

    /** Pulses "Reset Meters" (parameter 15) on and off. */
    static void resetMeters (LMXAudioProcessor& processor);

    /** The renderer the OpenGL context draws with (for the diagnostics); empty until the first
        frame. Any thread. */
    String getGLRenderer() const;

    //==============================================================================
    // JUCE listeners

    bool isInterestedInFileDrag (const StringArray& files) override;
    void filesDropped (const StringArray& files, int x, int y) override;
    void globalFocusChanged (Component* focusedComponent) override;
    void darkModeSettingChanged() override;
    std::unique_ptr<ComponentTraverser> createKeyboardFocusTraverser() override;

    //==============================================================================
    // Read access (diagnostics, tests)

    LMXAudioProcessor& getProcessor() const noexcept { return *processor; }
    const LMXUserPrefs& getPreferences() const noexcept { return userPrefs; }
    int32_t getGpuMode() const noexcept { return gpuMode; }
    const std::vector<std::shared_ptr<LMXControl>>& getControls() const noexcept { return controls; }
    LMXMetaComponent& getRootLayer() noexcept { return rootLayer; }
    LMXSketchPublic& getSketchHost() noexcept { return sketchHost; }
    const std::shared_ptr<LMXHUDControl>& getHUD() const noexcept { return hud; }
    const std::shared_ptr<LMXBannerToolbar>& getBannerToolbar() const noexcept { return bannerToolbar; }
    const std::shared_ptr<LMXMainToolbar>& getMainToolbar() const noexcept { return mainToolbar; }
    const std::shared_ptr<LMXTaskButtons>& getTaskButtons() const noexcept { return taskButtons; }
    const std::shared_ptr<LMXPresetView>& getPresetView() const noexcept { return presetView; }
    LMXMetaComponent& getMainLayer() noexcept { return mainLayer; }
    LMXMetaComponent& getSideLayer() noexcept { return sideLayer; }
    LMXMetaComponent& getAdvancedLayer() noexcept { return advancedLayer; }
    LMXMetaComponent& getBottomLayer() noexcept { return bottomLayer; }
    LMXLayoutComponent& getMainLayout() noexcept { return mainLayout; }
    LMXLayoutComponent& getAdvancedLayout() noexcept { return advancedLayout; }
    LMXModalViewer& getModalViewer() noexcept { return *modalViewer; }
    LMXFocusRingParent& getFocusRingParent() noexcept { return *focusRingParent; }
    /** The tip window, while the editor's window is shown. */
    LMXTooltipWindow& getTooltipWindow() noexcept { return *tooltipWindow; }
    OpenGLContext& getOpenGLContext() noexcept { return openGLContext; }
    const std::set<uint32_t>& getHiddenParameters() const noexcept { return hiddenParameters; }
    const TempoRecord& getTempo() const noexcept { return tempo; }
    const QVRChecked<LMXAudioProcessor::AudioParamsForUI>& getAudioParams() const noexcept { return audioParams; }
    const LMXMidiMap& getMidiMapCache() const noexcept { return midiMapCache; }
    bool isAdvancedPaneOpen() const noexcept { return advancedPaneOpen; }
    bool isSystemDarkMode() const noexcept { return systemDarkMode; }
    float getWindowScale() const noexcept { return windowScale.load(); }
    /** The host kept its window's size when the editor last asked it for another, and the
        window has not changed since: no zoom is asked of it. Message thread. */
    bool isSizeKeptByHost() const noexcept { return sizeKeptByHost.has_value(); }
    /** Where the picture's top-left corner lies in the editor, in its units. Message thread. */
    Point<float> getPictureOrigin() const noexcept { return pictureOrigin; }
    /** 0 not known yet, 1 OpenGL failed, 2 drawing. */
    int32_t getGLState() const noexcept { return glState.load(); }
    bool isLayoutDirty() const noexcept { return layoutDirty.load(); }
    /** Repaints the frame timer asked of the context. */
    int64_t getRepaintRequestCount() const noexcept { return repaintRequests; }
    /** The host's window is watched for the size the editor last asked for. */
    bool isWatchingHostWindow() const noexcept { return hostWindowWatch.watching; }
    /** Frames the render thread drew to the end. Any thread. */
    int64_t getRenderedFrameCount() const noexcept { return renderedFrames.load(); }
    /** The window the context draws into is gone (its host destroyed it with its own): no
        frame draws into it and none is asked for, until the editor has a new window. Known
        from the server's notice, which the frame tick takes, whether or not a frame runs.
        Any thread. */
    bool hasLostItsWindow() const noexcept { return windowLost.load(); }
    /** The editor's window is not shown, and the editor runs no timer and draws nothing. Message
        thread. */
    bool isSuspendedWhileHidden() const noexcept { return suspendedWhileHidden; }
    /** The editor's window is taken down while its host's stays hidden (see parkWindowWhileHidden).
        Message thread. */
    bool isWindowParked() const noexcept { return parkedWindow.has_value(); }
    /** Frame ticks run, by the timer or by a call. Message thread. */
    int64_t getFrameTickCount() const noexcept { return frameTicks; }
    /** The watch of the window the editor draws in (a test gives it a display it cannot
        connect to, to see the editor without a connection of the watch's own). */
    LMXWindowWatch& getWindowWatch() noexcept { return windowWatch; }
    /** JUCE's X connection (an Xlib Display*), as the render thread found it at its first frame;
        null before. Any thread. */
    void* getXDisplay() const noexcept { return xDisplay.load(); }
    /** Frames the render thread began, drawn to the end or not. Any thread. */
    int64_t getBegunFrameCount() const noexcept { return begunFrames.load(); }
    /** The number (counted from 1 by getBegunFrameCount) of the last frame the render thread
        finished, drawn or not. The context coalesces repaint requests, so a request made while a
        frame is under way is answered by a later frame: a frame begun after a count was read has
        finished once this exceeds that count. Any thread. */
    int64_t getLastFinishedFrame() const noexcept { return lastFinishedFrame.load(); }
    /** Times the layout image was painted. Any thread. */
    int64_t getLayoutPaintCount() const noexcept { return layoutPaints.load(); }
    int64_t getLastRenderStartNs() const noexcept { return lastRenderStart.load(); }
    /** How long the last frame drawn to the end took on the render thread. Any thread. */
    int64_t getLastFrameDurationNs() const noexcept { return lastFrameDuration.load(); }
    /** Frames in which the sketch was drawn. Any thread. */
    int64_t getSketchFrameCount() const noexcept { return sketchFrames.load(); }

    /** The OpenGL version the render thread found (0.0 until the first check). Any thread. */
    std::pair<int, int> getGLVersion() const noexcept { return { glMajor.load(), glMinor.load() }; }

private:
    //==============================================================================
    /** Whether two audio configurations differ in any field but the meter registry. */
    static bool audioConfigurationDiffers (const LMXAudioProcessor::AudioParamsForUI& a,
                                           const LMXAudioProcessor::AudioParamsForUI& b) noexcept;

    /** Recomputes every control's active state from its parameter's flags. */
    void updateControlsActiveState();

    /** Whether the next frame would show anything the last one did not: the tick's list
        changed, a frame was asked for, the last frame left something in motion, a component
        has something new to paint, the layout image must be painted, the processor queued
        render work or a configuration, or the sketch has state or motion to show. The one
        place that decides whether a frame is drawn. Message thread, once per tick. */
    bool isFrameNeeded (bool listChanged);

    /** Toolbar actions. */
    void selectNeighbourPreset (int direction);
    void switchAB (bool copy);
    void stepWindowScale (bool grow);
    bool applyWindowScaleStep (int32_t percent, float scale);

    /** Construction steps that touch the processor's state. */
    void openAdvancedPaneFromState();
    /** The "Advanced Controls" task button's state, without animation. */
    void setPaneButtonState (unsigned state);
    void installEditorCallbacks();

    /** Before a language other than English reaches the layout and the controls' painters:
        merges the translations into the drawing data they share (installing the overlay into
        the data folder, or putting this build's in the place of an earlier build's). The first
        translated lookup would otherwise do that on the render thread, a frame late by a disk
        write and tens of milliseconds of merging. Message thread; once per drawing data. */
    static void prepareTranslations (LMXLanguage::Language language);

    /** Render-thread pieces of a frame. */
    void runRenderTasks();
    /** Rebuilds the sketch for a new audio configuration (or the default one after six frames
        without a sketch) and delivers the queued meter data. */
    void updateSketchConfiguration();
    static LMSketchAudioParams sketchParamsOf (const LMXAudioProcessor::AudioParamsForUI& params) noexcept;
    static LMSketchAudioParams defaultSketchParams() noexcept;
    bool checkGLCapabilities();
    bool repaintLayoutImage (int width, int height, float renderScale, float scale, Point<float> origin);
    void drawLayoutImage();
    void measureGpuStart();
    void measureGpuEnd();

    /** Watches the window of the editor's peer for its destruction (a new peer's window anew)
        and sets `windowLost` when the server says it is gone. Message thread, once per tick. */
    void watchForLostWindow();

    /** What the loss of the editor's window ends: a tip shown over it, and the watch of the host's
        window; and the windows that went with it are kept from the host. Message thread, once a
        loss, whichever thread found it. */
    void windowWasLost();

    /** Whether the editor's window is shown: the editor is visible in its components on the
        desktop and the server has its window and every window above it mapped. An editor with
        no window yet, or whose window is gone, counts as shown (nothing is held back from it).
        Message thread. */
    bool isWindowShown();

    /** Hidden: the frame timer stops, the tips and menus go, the rings from the audio thread
        close, and the context's release is armed. Message thread. */
    void suspendWhileHidden();

    /** Shown again: the context comes back (where it went), the tips, the timer, and one tick
        with the values changed meanwhile shown without animating to them. Message thread. */
    void resumeShown();

    /** The context of a window still hidden after the grace period is detached, and a VST3
        editor's window is parked. Message thread. */
    void releaseContextWhileHidden();

    /** JUCE keeps a timer for every window it has on X11 (at the display's refresh rate) for as
        long as the window exists. A VST3 host that hides the editor's window keeps the view and
        knows nothing of the window the plug-in made in its own, so for as long as the host's
        window stays hidden the editor's window is taken down (the wrapper's component off the
        desktop), and the host's window is followed in its place; shown again, the window is made
        anew in it. An LV2 host holds the UI's window itself (the widget), and the Standalone's is
        the window manager's: theirs stay. Message thread. */
    void parkWindowWhileHidden();
    void unparkWindow();

    /** The watch's connection is listened to in JUCE's event loop, once it has one (again after
        it took another), so that the server's notices reach the editor while no tick runs.
        Message thread. */
    void listenToWindowWatch();
    void stopListeningToWindowWatch() noexcept;

    /** Notices arrived on the watch's connection: what they say is followed. Message thread,
        from JUCE's event loop; nothing escapes. */
    void windowNoticesArrived() noexcept;

    /** Events the render thread's requests read into the X connection's queues, where JUCE's
        message loop does not look for them, are handed to JUCE's handler of the connection's
        events. Message thread, once per tick. */
    void dispatchWaitingEvents();

    /** The last look at the host's window when the editor closes while it is watched: a zoom the
        host's window shows by then is the user's. Message thread. */
    void lookAtHostWindowOnClose();

    /** Hands the render thread a list of the editor at its present size and scale, between
        frame ticks. Message thread. */
    void handOverResizedFrame();

    /** The render list of the editor as it stands, with its size and scales. Message thread. */
    FrameRecord makeFrameRecord();

    /** Device pixels per pixel of the editor, as JUCE's OpenGL context sizes its viewport: the
        editor's area in its window's component (the host's scale factor, which JUCE applies as
        the editor's transform, included) times the scale of the display the window is on. The
        context's own rendering scale is the display's alone. Message thread. */
    float getDevicePixelScale() const;

    /** The editor's present size holds a size it asked for: that size itself, the size the
        wrapper around a plug-in's editor gives back for it at a host's fractional scale factor
        (each conversion rounds up to whole pixels or units), or that size times the factor of
        a host that scales what it is asked for. */
    bool holdsSizeAskedFor (int width, int height) const;

    /** The editor's present size is a size asked for times the factor of a host that scales
        every size it is asked for (nothing when there is no such factor). */
    bool isScaledByHost (int width, int height) const noexcept;

    /** The user's zoom a picture scale shows: the scale without the factor of a host that
        scales what it is asked for. */
    float zoomOf (float pictureScale) const noexcept;

    /** A host's window size in its pixels for a size asked of it. */
    LMXHostWindow::Size scaledByHost (LMXHostWindow::Size asked) const noexcept;

    /** The factor by which a host's window holds the size asked for, when it is one whole
        factor of 2 or more in both directions (but for a pixel of rounding); nothing otherwise. */
    static std::optional<float> factorOfHostWindow (LMXHostWindow::Size container, LMXHostWindow::Size asked) noexcept;

    /** Takes the editor's present size: the scale at which the picture fits it, the root
        layer's transform, the zoom buttons. `centred`: the picture lies in the middle of the
        size (a window its host kept at the shape of the other pane), else in its top-left
        corner. */
    void followSize (bool centred = false);

    /** The editor's size at a scale, with the pane open or closed, within the wrapper's
        width limits. */
    Point<int> sizeForScale (bool paneOpen, float scale) const noexcept;

    /** The root layer and the overlay over it take the window scale, with the picture's
        top-left corner at `origin` (the editor's units). */
    void applyScaleToRootLayer (float scale, Point<float> origin = {});

    /** Where the picture at that scale lies centred in the editor's present size. */
    Point<float> centredPictureOrigin (float scale, bool paneOpen) const noexcept;

    /** The host kept its window's size for a zoom the user asked for, `container` being that
        window as it stands: remembered until the window changes, the zoom buttons say so, and
        the user is told where the pointer was. */
    void noteSizeKeptByHost (std::optional<LMXHostWindow::Container> container);

    /** A kept size is forgotten once the host's window changed: another size of the host's
        window or of the editor, another window holding the editor's, or the editor's window
        made anew (the editor opened again). Frame tick. */
    void forgetKeptSizeWhenWindowChanged();

    /** A zoom the user asks for: where the host keeps its window's size and the zoom needs
        another size, it is not asked of the host and the user is told at the pointer; true
        then. Notes where the pointer is, for the host's answer. */
    bool refuseZoomInKeptWindow (float scale);


    /** The zoom buttons' tooltip, shown at once where the pointer was at the last zoom's click
        (the user is looking there), or at the pointer. */
    void tellSizeKeptByHost();

    /** The host keeps its window's size: the pane opened or closed fits its picture in that
        size, centred, without asking the host. */
    void fitPictureToKeptSize (bool paneOpen);

    /** The editor asked for its present size (or took its host's): the host's window, when
        there is one, is told the size and watched until it has it. `sizeBeforeAsking` is the host
        window's size before the editor asked (nothing when it asked nothing, or the window could
        not be seen): until it changes, the host has not answered. */
    void watchHostWindow (std::optional<LMXHostWindow::Size> sizeBeforeAsking = std::nullopt);

    /** The size of the host's window around a plug-in's editor, in its pixels; nothing in the
        Standalone, before the first frame, or once the window is gone. One round trip. */
    std::optional<LMXHostWindow::Size> getHostWindowSize() const;

    /** The editor's window in the X server's pixels: the connection, the window of the peer,
        the editor's size there, and the peer's units per pixel. Nothing before the first
        frame (which gives the display) or without a peer. */
    struct WindowPixels
    {
        void* display = nullptr;
        unsigned long window = 0;
        LMXHostWindow::Size editor;
        double unitsPerPixel = 1.0;
    };
    std::optional<WindowPixels> getWindowPixels() const;

    /** The editor's width and height, in its own units, that fill a host's window of that
        size; nothing when it has no window or the size is empty. */
    std::optional<Point<int>> editorSizeFor (LMXHostWindow::Size container, const WindowPixels& pixels) const;

    /** Shows a zoom the window now has, or that a host that embeds the window may still
        refuse: the zoom buttons, the Window Size menu and the look-and-feel take it; the stored
        preference stays. The zoom shown before is noted, to be shown again when the host keeps
        its size. */
    void showZoom (int32_t percent);

    /** A zoom the user picked: shown, and stored as the user's window size once the host's
        window shows it (at once where the window is the editor's own). */
    void takeUsersZoom (int32_t percent);

    /** The zoom buttons for the zoom shown and the steps this screen offers. */
    void showZoomInButtons();

    /** At the first frame in its window: a zoom whose window is larger than the screen's work
        area is shown at the largest step that fits (the stored zoom stays), and the
        Standalone's window lies on the work area, at its stored place where it fits there. */
    void fitWindowToScreen();

    /** The Standalone's window lies on the work area: from its stored place at the first frame,
        and from where it is after every size the editor gives it, it is moved only as far as
        the work area needs. Where the editor moved it, and the user's place it moved it from,
        go to the window's properties for the application (LMXStoredWindowPlace). */
    void keepWindowOnWorkArea();

    /** Whether the host's window has answered the size `wanted` (in its pixels) asked of it: it
        no longer has the size it had before, or it has the size asked. */
    bool hostWindowAnswered (LMXHostWindow::Size container, LMXHostWindow::Size wanted) const;

    /** Whether the host's window holds the size `wanted` (in its pixels) that the editor asked
        for, or the nearest to it whole units of the editor allow. */
    bool hostWindowHolds (LMXHostWindow::Size container, LMXHostWindow::Size wanted, const WindowPixels& pixels) const;

    /** The editor takes the size of the host's window around it, as the host would give it. */
    void takeHostWindowSize (LMXHostWindow::Size container, const WindowPixels& pixels);

    /** Ends the watch of the host's window: a zoom the user picked is stored when the host's
        window shows it (`zoomShown`), and otherwise the zoom shown before it is shown again. */
    void endHostWindowWatch (bool zoomShown);

    /** A factor taken for the host's scale at the first look was none; true when the editor
        asked the host for its size again (see applyHostScaleTransform). */
    bool dropHostWindowFactor();

    /** The editor's transform: the host's scale factor, but where the host scales every size
        it is asked for too (GTK at a scale of 2 around the editor's window, giving its 2 as the
        factor as well), the host's factor divided by that window factor, which the picture
        takes: the two are one scale, the size of the host's widgets, never multiplied. A host
        factor of 1 is none. Where the transform changes while the host's window scales the
        sizes asked, the editor asks the host for the zoom's size anew; true when it did. */
    bool applyHostScaleTransform();

    /** Asks the host for the size of the user's zoom, also where the editor has it already. */
    void askZoomOfHostAgain();

    /** Holds the render thread between frames while the editor resizes its window. */
    struct RenderThreadHeldForResize;

    //==============================================================================
    // Members, in the order they are built (and destroyed in reverse)

    LMXMidiMap midiMapCache;
    bool systemDarkMode = false;
    LMXAudioProcessor* const processor;
    LMXUserPrefs userPrefs;
    int32_t gpuMode = 0;
    std::shared_ptr<LMXLookAndFeelWrapper> lookAndFeel;
    TempoRecord tempo;
    std::shared_ptr<LMXAudioProcessor::CPUUsage> dspUsage;
    std::shared_ptr<LMXAudioProcessor::CPUUsage> gpuUsage;

    OpenGLContext openGLContext;
    /** Holds the connection the context is made on from before it is attached until after it is
        detached: Mesa's threads end with the last editor's. */
    std::optional<QVRGLXConnection::User> glConnection;

    // GL-side state, render thread only (but for the window-scale copy, which the sketch reads
    // beside the context)
    LMXGLExtensions glExtensions;
    std::atomic<float> windowScaleForSketch { 1.0f };
    Image layoutImage;
    Image extraImage1, extraImage2;
    int32_t multisampleCount = 4;
    int32_t multisampleWidth = 0, multisampleHeight = 0;
    uint32_t multisampleTexture = 0, multisampleFramebuffer = 0;

    LMXSketchPublic sketchHost;
    bool haveRenderParams = false;
    bool resendRenderParams = false;
    std::vector<std::shared_ptr<Component>> extraLayers;
    LMXMetaComponent advancedLayer;
    LMXMetaComponent rootLayer;
    LMXMetaComponent mainLayer;
    LMXMetaComponent sideLayer;
    LMXMetaComponent bottomLayer;
    LMXLayoutComponent mainLayout;
    LMXLayoutComponent advancedLayout;
    std::shared_ptr<LMXHUDControl> hud;
    std::shared_ptr<LMXPresetView> presetView;
    std::shared_ptr<LMXTaskButtons> taskButtons;
    std::shared_ptr<LMXMainToolbar> mainToolbar;
    std::shared_ptr<LMXBannerToolbar> bannerToolbar;
    std::unique_ptr<LMXModalViewer> modalViewer;
    /** None while the window is hidden: JUCE's tip window runs a timer for as long as it exists. */
    std::unique_ptr<LMXTooltipWindow> tooltipWindow;
    std::vector<std::shared_ptr<LMXControl>> controls;
    std::set<uint32_t> hiddenParameters;
    int32_t lastViewportWidth = 0, lastViewportHeight = 0;
    /** The last viewport the window was found to match, within a pixel of JUCE's rounding,
        and the window's size then, which the frames draw at (render thread). */
    int32_t verifiedViewportWidth = 0, verifiedViewportHeight = 0;
    int32_t verifiedWindowWidth = 0, verifiedWindowHeight = 0;
    /** The background colour the OpenGL window was given, 0 for none yet (render thread). */
    uint32_t windowBackground = 0;
    /** The OpenGL window is hidden until a frame is whole (set on the message thread, shown
        and cleared by the render thread); the editor's first look at its host's window has
        ended, so that its size is the one the editor keeps (message thread); and the frames
        drawn to the end since then. */
    std::atomic<bool> openGLWindowHeld { false };
    std::atomic<bool> hostSizeSettled { false };
    std::atomic<int32_t> framesWhileHeld { 0 };
    /** Whether the window holding the editor asked for its first frame to be held, which a
        context made again after the editor was hidden is too (message thread). */
    bool holdsFirstFrames = false;
    /** The background colour last found, and the theme it was found for (message thread). */
    mutable std::optional<std::pair<int32_t, uint32_t>> backgroundOfTheme;
    /** The last list a frame left undrawn because it was larger than the buffer (render
        thread; compared, never read). */
    const void* heldBackFrame = nullptr;
    std::shared_ptr<LMXPresetController> presetController;
    bool advancedPaneOpen = false;
    bool tabLeavesAtEnds = false;
    /** Where the editor's window was on the screen as a menu of its opened. */
    std::optional<LMXHostWindow::Position> windowPositionUnderMenu;

    /** The modal layer's levels and stack; made on first use. */
    std::unique_ptr<LMXModalSwitcher> modalSwitcher;
    std::shared_ptr<LMXClipboard> clipboard = LMXClipboard::system();
    std::function<void (const String&)> openInBrowser = [] (const String& url) { URL (url).launchInDefaultBrowser(); };

    std::atomic<int32_t> glState { 0 };
    /** The render thread's X display (JUCE's connection), once it has drawn. */
    std::atomic<void*> xDisplay { nullptr };
    std::atomic<bool> layoutDirty { false };
    float lastRenderScale = 0.0f;
    float lastLayoutWindowScale = 0.0f;
    /** Where the layout image has the picture's top-left corner, in its pixels (render thread). */
    Point<float> lastLayoutOrigin;
    std::atomic<float> windowScale { 1.0f };
    std::atomic<float> hostScale { 1.0f };
    int32_t requestedWidth = 0, requestedHeight = 0;
    /** The editor is on its way to the size it asks for, through one its host must not take. */
    bool passingThroughSize = false;
    /** The next size asked of the host is asked even where the editor already has it (its
        transform changed, and with it the size its wrapper asks of the host). */
    bool askHostAgain = false;
    /** The Standalone's window was reported late at its size before the editor's last resize:
        the next tick asks for the editor's size again, a few times for one resize at most
        (message thread). */
    bool askedSizeToRestore = false;
    std::optional<Point<int>> sizeBeforeRequest;
    int staleSizesRestored = 0;
    /** A plug-in's editor whose host's window has not yet been seen at the size the editor
        asked for (in the window's pixels): when the watch ends, and the preference before the
        zoom that started it (message thread). */
    struct HostWindowWatch
    {
        bool watching = false;
        /** When the editor's resize started the watch, and when the host has had its time. */
        int64_t startedNs = 0;
        int64_t deadlineNs = 0;
        std::optional<LMXHostWindow::Size> wanted;
        std::optional<int32_t> scaleBeforeZoom;
        /** The zoom the user picked, stored when the host's window shows it. */
        std::optional<int32_t> zoomToStore;
        /** The host's window's size when last looked at, and since when it has had it. */
        std::optional<LMXHostWindow::Size> lastContainer;
        int64_t containerSinceNs = 0;
        /** The first look at the host's window, which may find its factor. */
        bool firstLook = false;
        /** The host's window before the editor asked it for a size, when it did. */
        std::optional<LMXHostWindow::Size> sizeBeforeAsking;
    } hostWindowWatch;
    /** What the host kept when it kept its window's size: its window (nothing where the
        editor cannot see it), the editor's size, and the editor's own window then. */
    struct KeptSize
    {
        std::optional<LMXHostWindow::Container> container;
        Point<int> editor;
        void* peerWindow = nullptr;
    };
    std::optional<KeptSize> sizeKeptByHost;
    int64_t keptSizeCheckedNs = 0;
    /** A zoom was refused for a kept size: the next tick tells the user. */
    bool keptSizeNoticeDue = false;
    /** Where the pointer was on the screen when the user last asked for a zoom. */
    std::optional<Point<int>> zoomAskedAt;
    /** Where the picture's top-left corner lies in the editor, in its units. */
    Point<float> pictureOrigin;
    /** The factor by which a host scales every size it is asked for without telling the editor
        (a GTK host at a scale of 2 takes the editor's pixels as its own units); 1 for a host
        that gives what it is asked for. Found at the first look at the host's window, and
        confirmed, or dropped, by the host's answer to the next size asked of it. */
    float hostWindowFactor = 1.0f;
    bool hostWindowFactorConfirmed = false;
    /** The editor's window was embedded in a host's, looked at once its first frame was drawn. */
    bool hostWindowSeen = false;
    /** The Standalone's window was placed on the work area at the first frame: each size the
        editor gives it later keeps it there. */
    bool keepsWindowOnWorkArea = false;
    int32_t framesWithoutSketch = 0;
    QVRChecked<LMXAudioProcessor::AudioParamsForUI> audioParams;
    std::unique_ptr<LMXGLCompositor> compositor;
    std::shared_ptr<LMXFocusRingParent> focusRingParent;
    LMXTripleBuffer<FrameRecord> frames;
    /** The frame last handed over (message thread), to tell whether the next one differs. */
    FrameRecord lastFrame;
    bool handedOverAny = false;
    /** A frame was asked for (any thread), taken by the next tick. */
    std::atomic<bool> frameRequested { true };
    /** The last frame drawn left something in motion (render thread). */
    std::atomic<bool> renderStillMoving { true };
    std::atomic<bool> windowLost { false };
    /** What ends with the window has ended (message thread). */
    bool lossTakenCareOf = false;
    /** The server's notice of the peer's window's destruction (watched from the message
        thread, looked at by both). */
    LMXWindowWatch windowWatch;
    /** The socket of the watch's connection JUCE's event loop listens to for the editor; -1. */
    int listenedWatchFd = -1;
    /** The window is not shown; the editor is suspended (message thread). */
    bool suspendedWhileHidden = false;
    /** Read by the render thread: a frame JUCE runs by itself while the window is hidden draws
        nothing. */
    std::atomic<bool> windowHidden { false };
    /** The wrapper's component taken off the desktop while its host's window is hidden, the
        host's window it goes back into, and its window's style. */
    struct ParkedWindow
    {
        Component::SafePointer<Component> top;
        unsigned long hostWindow = 0;
        int styleFlags = 0;
    };
    std::optional<ParkedWindow> parkedWindow;
    /** Detaches the context of a window hidden for the grace period. */
    std::unique_ptr<LMXHelpers::AsyncFunction> hiddenContextRelease;
    /** Hears of the editor's visibility among its window's components and of its window (peer)
        changing, and has the editor follow once those changes have settled (a host adds the
        editor's window to the desktop, then makes it visible). Message thread. */
    struct ShownWatcher final : public ComponentMovementWatcher, private AsyncUpdater
    {
        explicit ShownWatcher (LMXAudioProcessorEditor& e) : ComponentMovementWatcher (&e), editor (e) {}
        ~ShownWatcher() override { cancelPendingUpdate(); }

        using ComponentMovementWatcher::componentMovedOrResized;
        using ComponentMovementWatcher::componentVisibilityChanged;
        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override { triggerAsyncUpdate(); }
        void componentVisibilityChanged() override { triggerAsyncUpdate(); }
        void handleAsyncUpdate() override;

        LMXAudioProcessorEditor& editor;
    };
    std::unique_ptr<ShownWatcher> shownWatcher;
    int64_t frameTicks = 0;
    /** Runs JUCE's handler of the X connection's events from the message loop, not from inside
        the frame tick that found them waiting (an event may close the editor). */
    struct WaitingEventDispatch final : public AsyncUpdater
    {
        ~WaitingEventDispatch() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;
        /** The connection's socket, as JUCE's message loop knows it. */
        int connection = -1;
    } waitingEvents;
    /** Keeps the focus where a press put it when JUCE handles the window's focus event, which
        the press asked for, after it. */
    LMXFocusKeeper focusKeeper { *this, [this] { return windowFocusEventWaiting(); } };
    /** The server's focus event for the editor's window waits unhandled in JUCE's connection
        (false before the first frame, which finds the connection). Message thread. */
    bool windowFocusEventWaiting();
    /** The OpenGL context's image on this component at the last tick: a new one is a context
        attached anew. Message thread. */
    CachedComponentImage* lastContextImage = nullptr;
    std::atomic<int64_t> lastRenderStart { 0 };
    std::atomic<int64_t> lastFrameDuration { 0 };
    /** Disarms the processor when the editor closes while armed. */
    LMXMidiLearnMode midiLearn { *processor };

    // Menus (LMXAudioProcessorEditorMenus.cpp)
    mutable std::mutex glRendererLock;
    String glRenderer;

    // Read-outs
    int64_t repaintRequests = 0;
    std::atomic<int64_t> renderedFrames { 0 };
    std::atomic<int64_t> begunFrames { 0 };
    std::atomic<int64_t> lastFinishedFrame { 0 };
    std::atomic<int64_t> layoutPaints { 0 };
    std::atomic<int64_t> sketchFrames { 0 };
    std::atomic<int> glMajor { 0 }, glMinor { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LMXAudioProcessorEditor)
};

} // namespace juce
