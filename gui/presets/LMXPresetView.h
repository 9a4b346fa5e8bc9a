#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/presets/LMXPresetComponent.h"
#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXMetaComponentWithBackground.h"
#include "gui/toolkit/LMXModalViewer.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXViewport.h"
#include "presets/LMXPresetController.h"
#include "util/LMXSignals.h"
#include "util/QVRChecked.h"

class SkCanvas;

namespace juce
{
/** The title bar of the preset browser: a 24-unit bar with "Presets" centred in it and a soft
    shadow that falls onto the list below. It is 48 units tall so that the shadow has room; it
    never takes clicks.

    Threads: message thread, except `Painter::paint` (render thread).
*/
class LMXPresetToolbar : public LMXComponent
{
public:
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        explicit Painter (LMXSkiaComponent::Scaffold* scaffold);
        ~Painter() override;

        /** Render thread. */
        void paint (SkCanvas* canvas) override;
    };

    /** Height of the drawn bar. */
    static constexpr int kBarHeight = 24;

    LMXPresetToolbar();
    ~LMXPresetToolbar() override;

    /** Nothing to place. */
    void resized() override {}

    const std::shared_ptr<Painter> painter;

private:
    JUCE_DECLARE_NON_COPYABLE (LMXPresetToolbar)
};

//==============================================================================
/** The preset browser: a title bar with three glyph buttons (new preset, preset menu, close),
    the preset list in a vertically scrolling viewport, a menu per preset ("Make Default" and,
    for presets of the user file, "Edit", "Update", "Delete") and keyboard shortcuts (Escape
    closes, "n" asks for a new preset, "f" makes the current preset the default, "e", "u" and
    Delete or Backspace ask to edit, update or delete the current user preset).

    Apart from the default preset (and reordering, which the list's headers do) it changes no
    preset file itself: the dialogs are asked for through `dialogRequested` and closing through
    `closeRequested`, which the host connects (see LMXPresetPanelHost).

    Showing the view reloads the library and then, once for each problem, asks for a notice
    when the user presets file cannot be edited (damaged, unreadable): loading passes over such
    a file without a word. A "Make Default" that cannot be written asks for a notice too.

    Every reload of the library rebuilds the list on the next turn of the message loop, however
    many reloads came before.

    Uuids that the library does not hold (a preset another instance deleted while a menu was
    open, the recorded preset of a project from another machine) are ignored: the keys and the
    title bar's menu act on the current preset's record.

    Threads: message thread, except the painters (render thread).
*/
class LMXPresetView : public LMXMetaComponentWithBackground,
                      public LMXSignals::Trackable,
                      public AsyncUpdater
{
public:
    /** Fills the panel with the panel colour, slightly translucent. */
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        explicit Painter (LMXSkiaComponent::Scaffold* scaffold);
        ~Painter() override;

        /** Render thread. */
        void paint (SkCanvas* canvas) override;
    };

    /** One glyph button of the title bar. */
    struct GlyphButton
    {
        /** 0 placed from the left edge, 1 from the right edge. */
        int32_t side = 0;
        /** Made by `updateGlyphButtons`. */
        std::shared_ptr<LMXTextButton> button;
        /** One character of the symbol font, as UTF-8. */
        std::string glyph;
        float textSize = 15.0f;
    };

    /** Slot 0: new preset, 1: preset menu, 2: close. */
    using GlyphButtons = std::array<GlyphButton, 3>;

    /** Shows a popup menu and calls back with its result, as `PopupMenu::showMenuAsync` does
        (the default); tests put a recorder in its place. */
    using MenuShower = std::function<void (const PopupMenu&, const PopupMenu::Options&, std::function<void (int)>)>;

    /** The dialog kinds of a request (key 0 of its settings). */
    enum DialogKind : int
    {
        saveDialog = 0,
        updateDialog = 1,
        editDialog = 2,
        deleteDialog = 3,
        noticeDialog = 5
    };

    /** Builds the panel and its list. */
    explicit LMXPresetView (std::shared_ptr<LMXPresetController> controller);
    ~LMXPresetView() override;

    //==============================================================================
    /** The user asked to leave the browser (Escape or the close button). */
    LMXSignals::Signal<void()> closeRequested;
    /** The user asked for a preset dialog: dismissable settings with the kind under key 0 and,
        except for a new preset, the preset's uuid under key 3. A notice (a write that failed, a
        damaged user presets file) has its title under key 5 and its text under key 6. */
    LMXSignals::Signal<void (LMXModalViewer::ModalSettings)> dialogRequested;
    /** True just before the preset menu opens, false when its result arrives. */
    LMXSignals::Signal<void (bool)> menuOpenChanged;

    //==============================================================================
    /** Rebuilds the list now (true) or on the next turn of the message loop (false), so that
        several reloads in a row give one rebuild. */
    void rebuildList (bool deferred);

    /** Scrolls the least that shows the whole row of the preset; a preset without a row
        scrolls to the top. */
    void scrollToPreset (unsigned presetIndex);

    /** Opens the preset menu for the preset with that uuid at the mouse (a row's right
        click), or, with an invalid uuid, for the current preset under the menu button. Nothing
        happens for a uuid the library does not hold, or without a current preset. */
    void showPresetMenu (QVRChecked<std::string> uuid);

    /** What a choice in the preset menu does; nothing when the view is gone. */
    static void handlePresetMenuResult (int result, LMXPresetView* view, std::string uuid);

    /** Asks for the save dialog of a new preset. */
    void requestNewPreset();

    /** Makes missing glyph buttons and styles all three in the current text colour. */
    void updateGlyphButtons();

    /** Clears the glyph buttons' hover look (after a menu, the pointer may have left them
        unseen). */
    void resetGlyphButtons();

    /** Replaces how menus are shown. */
    void setMenuShower (MenuShower shower);

    /** Rebuilds the list at once. */
    virtual void rebuildNow();

    //==============================================================================
    /** Clicks on the panel's background stop here. */
    void mouseDown (const MouseEvent&) override {}
    /** Showing the panel reloads the library first. */
    void setVisible (bool shouldBeVisible) override;
    /** New colours: restyles the buttons and rebuilds the list. */
    void lookAndFeelChanged() override;
    /** The keys the list did not take. */
    bool keyPressed (const KeyPress& key) override;
    void resized() override;
    bool update (bool force) override;
    void handleAsyncUpdate() override;

    //==============================================================================
    LMXViewport& getViewport() noexcept { return viewport; }
    const std::shared_ptr<LMXPresetComponent>& getList() const noexcept { return list; }
    const std::shared_ptr<LMXPresetToolbar>& getToolbar() const noexcept { return toolbar; }
    const GlyphButtons& getGlyphButtons() const noexcept { return glyphButtons; }

    /** Size of a glyph button, and the gap between neighbours. */
    static constexpr int kGlyphButtonSize = 20, kGlyphButtonPitch = 24;

private:
    void requestDialog (DialogKind kind, const juce::String& uuid);
    void requestClose();
    void showMenuForCurrentPreset();
    void showMenuForRow (std::string uuid);
    void makeDefault (const juce::String& uuid);
    void requestNotice (const juce::String& title, const juce::String& text);
    void tellOfUserFileProblem();
    /** The current preset's record, or null without one. */
    const LMXPresetRecord* currentRecord() const noexcept;

    LMXViewport viewport;
    std::shared_ptr<LMXPresetToolbar> toolbar;
    GlyphButtons glyphButtons;
    std::shared_ptr<LMXPresetComponent> list;
    std::shared_ptr<LMXPresetController> controller;
    MenuShower menuShower;
    /** The user presets file's problem the user was last told of. */
    juce::String userFileProblemShown;
    /** The scroll-to-preset connection of the current list; replaced by every rebuild. */
    std::weak_ptr<LMXSignals::Lib::ConnectionBase> scrollConnection;

public:
    const std::shared_ptr<Painter> painter;

private:
    JUCE_DECLARE_NON_COPYABLE (LMXPresetView)
};
} // namespace juce
