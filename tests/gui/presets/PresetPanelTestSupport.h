#pragma once

// Ground shared by the preset panel's tests: a temporary home with the two preset files, a
// controller over them, mouse events with a press position, and a host that keeps the modal
// stack the way the editor does.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/presets/LMXPresetModal.h"
#include "gui/presets/LMXPresetPanelHost.h"
#include "gui/presets/LMXPresetView.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXModalViewer.h"
#include "gui/toolkit/LMXPopupMenu.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "presets/PresetTestSupport.h"
#include "processor/LMXPluginState.h"
#include "support/GuiTestSupport.h"
#include "toolkit/WidgetTestSupport.h"

#include "platform/skia/core/SkCanvasRecorder.h"
#include "platform/skia/core/SkTextBlob.h"

namespace preset_panel_test
{
using qvrtest::Json;
using qvrtest::makeProductFile;
using qvrtest::makeStoredPreset;
using qvrtest::makeStoredSection;

/** A mouse event on a component: the position and the press position in its own
    coordinates, the modifiers, and whether the mouse was dragged since the press. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition,
                                    juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now, 1,
                             dragged);
}

inline std::vector<SkGlyphID> glyphsOf (const SkDrawCall& call)
{
    std::vector<SkGlyphID> glyphs;
    if (call.blob != nullptr)
        for (const auto& run : call.blob->runs())
            glyphs.insert (glyphs.end(), run->glyphs.begin(), run->glyphs.end());
    return glyphs;
}

/** Whether a drawn blob shows the text: its glyphs are the text's glyphs in the blob's font. */
inline bool shows (const SkDrawCall& call, const std::string& text)
{
    if (call.blob == nullptr || call.blob->runs().empty())
        return false;
    const auto& font = call.blob->runs().front()->font;
    std::vector<SkGlyphID> expected ((size_t) font.countText (text.data(), text.size(), SkTextEncoding::kUTF8));
    font.textToGlyphs (text.data(), text.size(), SkTextEncoding::kUTF8, expected.data(), (int) expected.size());
    return glyphsOf (call) == expected;
}

/** The horizontal centre of the text a blob shows, by the advance of its text in its font. */
inline float centreOf (const SkDrawCall& call, const std::string& text)
{
    const auto& font = call.blob->runs().front()->font;
    const auto firstX = call.blob->runs().front()->positions.front().fX;
    return call.origin.fX + firstX + font.measureText (text.data(), text.size(), SkTextEncoding::kUTF8) / 2.0f;
}

inline juce::ModifierKeys rightButton() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

/** The texts of a recorded menu's items in order, with their ids (headers: -1). */
struct MenuItem
{
    int id;
    std::string text;
    bool isHeader;
};

inline std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
    {
        const auto& item = it.getItem();
        const auto* header = dynamic_cast<juce::LMXPopupMenu::Header*> (item.customComponent.get());
        items.push_back ({ item.itemID, (header != nullptr ? header->getName() : item.text).toStdString(), header != nullptr });
    }
    return items;
}

//==============================================================================
/** The preset files of the panel's tests, in a temporary home:
    - user file: section "User" with "Alpha" (note "Warm pad"), "Beta", "Gamma";
    - factory file: "Bass" with "Init" (the favourite) and "Deep", "Keys" with "Bright".
    The library lists User, Bass, Keys; the favourite Init is current. */
class PanelFixture : public qvrtest::PresetFixture
{
protected:
    void SetUp() override
    {
        if (! qvr_test::hasDisplay())
            GTEST_SKIP() << "no X display";
        qvr_test::ensureJuceGui();
        lookAndFeel = LMXSharedInstance<juce::LMXLookAndFeelWrapper>::get();
        lookAndFeel->lookAndFeel.setColourScheme (0);
        PresetFixture::SetUp();
        writeStandardFiles();
        load();
        // As the processor does: the plug-in state records the current preset.
        controller->currentPresetUuidChanged.connect (&state, &LMXPluginState::setLastPresetRecorded);
    }

    void TearDown() override
    {
        PresetFixture::TearDown();
        if (lookAndFeel != nullptr)
            lookAndFeel->lookAndFeel.setColourScheme (0);
    }

    void writeStandardFiles()
    {
        auto alpha = makeStoredPreset ("Alpha", "u-alpha", { { "2", 400 } });
        alpha["note"] = "Warm pad";
        writeUser (makeProductFile ({ makeStoredSection ("User", { alpha, makeStoredPreset ("Beta", "u-beta", { { "2", 800 } }),
                                                                   makeStoredPreset ("Gamma", "u-gamma", { { "2", 1600 } }) }) }));
        writeFactory (makeProductFile ({ makeStoredSection ("Bass", { makeStoredPreset ("Init", "f-init", { { "2", 1000 } }),
                                                                      makeStoredPreset ("Deep", "f-deep", { { "2", 120 } }) }),
                                         makeStoredSection ("Keys", { makeStoredPreset ("Bright", "f-bright", { { "2", 6000 } }) }) },
                                       "f-init"));
    }

    /** Names of the presets of the user file's first section, in file order. */
    std::vector<std::string> userFileNames() const
    {
        std::vector<std::string> names;
        const auto document = readUser();
        for (const auto& p : document.at ("FW3X").at ("sections").at (0).at ("presets"))
            names.push_back (p.at ("name").get<std::string>());
        return names;
    }

    /** The stored preset of the user file with that name; null when none. */
    Json userFilePreset (const std::string& name) const
    {
        const auto document = readUser();
        for (const auto& p : document.at ("FW3X").at ("sections").at (0).at ("presets"))
            if (p.at ("name") == name)
                return p;
        return nullptr;
    }

    uint32_t at (const std::string& name) const { return static_cast<uint32_t> (indexOf (name)); }

    std::shared_ptr<juce::LMXLookAndFeelWrapper> lookAndFeel;
};

//==============================================================================
/** The editor's part for the panel: a modal stack over a real modal viewer (levels 1 the
    browser, 2 a preset dialog), fixed parameter values and their settings link. */
class TestHost : public juce::LMXPresetPanelHost
{
public:
    enum Level
    {
        none = 0,
        browser = 1,
        dialog = 2
    };

    TestHost (std::shared_ptr<LMXPresetController> presetController, std::shared_ptr<juce::LMXPresetView> presetView)
        : controller (std::move (presetController)), view (std::move (presetView))
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = kParameterInfoTable[i].defaultValue;
        values[2] = 2500.0f;
        if (view != nullptr)
            juce::connectPresetView (*view, *this);
        // The dismiss button and Escape.
        viewer.dismissed.connect ([this] { popModal(); });
    }

    ~TestHost() override { viewer.close(); }

    PlainValues captureParameterValues() override { return values; }

    juce::String formatSettingsURL (const PlainValues& v) override
    {
        return "https://www.example.com/products/fenwa?v=3.15.0&ff=" + juce::String (v[2], 0);
    }

    void showPresetDialog (const juce::LMXModalViewer::ModalSettings& settings) override { showModal (dialog, true, settings); }

    void popModal() override
    {
        ++pops;
        if (stack.empty())
        {
            showModal (none, false, {});
            return;
        }
        const auto below = stack.back();
        stack.pop_back();
        showModal (below.level, false, below.settings);
    }

    void presetMenuOpenChanged (bool open) override { menuStates.push_back (open); }

    void showModal (Level level, bool push, const juce::LMXModalViewer::ModalSettings& settings)
    {
        if (push && current.level != none)
            stack.push_back (current);
        current = { level, settings };
        currentDialog.reset();

        if (level == none)
        {
            viewer.close();
            return;
        }

        if (level == browser)
        {
            viewer.present (view, settings, advancedPaneOpen);
            return;
        }

        currentDialog = juce::makePresetDialog (*this, controller, settings);
        viewer.present (currentDialog, settings, advancedPaneOpen);
    }

    struct Entry
    {
        Level level = none;
        juce::LMXModalViewer::ModalSettings settings;
    };

    std::shared_ptr<LMXPresetController> controller;
    std::shared_ptr<juce::LMXPresetView> view;
    juce::LMXModalViewer viewer;
    PlainValues values {};
    Entry current;
    std::vector<Entry> stack;
    std::shared_ptr<juce::LMXPresetModal> currentDialog;
    std::vector<bool> menuStates;
    int pops = 0;
    /** The editor's width the viewer takes: 622 units with the advanced pane open, else 502. */
    bool advancedPaneOpen = false;
};

/** The editor's window at a window scale (1 for 100 %, 2 for 200 %): a host's modal viewer in a
    root layer that carries the scale as its transform, as the editor's root layer does, in a
    desktop window of the scaled size. */
class ScaledWindow
{
public:
    ScaledWindow (TestHost& host, float windowScale, int widthInUnits = juce::LMXModalViewer::paneClosedWidth)
        : scale (windowScale),
          window (juce::roundToInt (widthInUnits * windowScale), juce::roundToInt (juce::LMXModalViewer::editorHeight * windowScale))
    {
        root.setBounds (0, 0, widthInUnits, juce::LMXModalViewer::editorHeight);
        root.setTransform (juce::AffineTransform::scale (windowScale));
        window.addAndMakeVisible (root);
        root.addAndMakeVisible (host.viewer);
    }

    ~ScaledWindow()
    {
        root.removeAllChildren();
        window.removeAllChildren();
    }

    /** An area of a component in window pixels. */
    juce::Rectangle<float> inWindow (const juce::Component& component, juce::Rectangle<float> area) const
    {
        return window.getLocalArea (&component, area);
    }

    const float scale;
    widget_test::DesktopWindow window;
    juce::Component root;
};

/** Settings of a dialog request. */
inline juce::LMXModalViewer::ModalSettings dialogSettings (int kind, const juce::String& uuid = {})
{
    juce::LMXModalViewer::ModalSettings settings;
    settings.dismissable = true;
    settings.keyedValues[0] = juce::var (kind);
    if (uuid.isNotEmpty())
        settings.set (3, uuid);
    return settings;
}

/** Every dialog that can show a message, as its requester opens it, on the fixture's files: the
    notice carries its message in the request, the others show one when asked. */
struct DialogCase
{
    const char* name;
    juce::LMXModalViewer::ModalSettings settings;
};

inline std::vector<DialogCase> everyDialog (const juce::String& noticeText)
{
    auto replace = dialogSettings (4, "u-beta");
    replace.set (1, "Beta");
    replace.set (2, "");
    replace.keyedValues[4] = juce::var (false);
    auto notice = dialogSettings (5);
    notice.set (5, "User Presets");
    notice.set (6, noticeText.toStdString());
    return { { "save", dialogSettings (0) },           { "update", dialogSettings (1, "u-gamma") },
             { "edit", dialogSettings (2, "u-gamma") }, { "delete", dialogSettings (3, "u-gamma") },
             { "replace", replace },                     { "notice", notice } };
}

/** Messages of the three widths a dialog lays out: one that fits the message's own slot, one
    too long for it that takes two lines of the dialog's width, and one of many lines at that
    width, which loses text from its middle where the dialog has too little room for it (the
    save dialog). */
struct MessageCase
{
    enum Width
    {
        inSlot,
        wideTwoLines,
        manyLines
    };

    const char* name;
    Width width;
    juce::String text;
};

inline std::vector<MessageCase> messagesOfEveryWidth()
{
    juce::String deep = "/home/someone";
    for (int i = 0; i < 6; ++i)
        deep << "/a-rather-long-folder-name-" << i;
    const auto path = deep + "/Music/Quaverly/QvrUserPresets.json";
    return {
        { "short", MessageCase::inSlot, "Preset name is required" },
        { "wide", MessageCase::wideTwoLines,
          "The presets file /home/someone/Music/Quaverly/QvrUserPresets.json cannot be written: No space left on device" },
        { "long", MessageCase::manyLines,
          "The user presets file " + path + " is damaged (parse error at line 1, column 31: syntax error while parsing value - "
          "unexpected end of input) and was left as it is, so no preset can be saved. A copy was kept beside it as "
          "QvrUserPresets.json.damaged. To save again, move the file away or repair it." },
    };
}
} // namespace preset_panel_test
