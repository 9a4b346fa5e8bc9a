// Screenshots of the preset panel as the editor composes it (render nodes on a real OpenGL
// context at a display scale of 2) in the light and the dark theme: the open browser with its
// sections, a selected row and the default's star; the row menu over it; and every dialog,
// also with the name check's message and with a write that failed; and every dialog with a
// message of each width in the editor's window at 100 % and 200 %. Each picture is also
// checked for the marks a person looks for first.

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresetPanelTestSupport.h"
#include "gui/toolkit/LMXColourIds.h"
#include "presets/LMXPresetFileUpdate.h"
#include "support/ComposedFrames.h"
#include "support/GLHarness.h"
#include "support/Screenshot.h"
#include "toolkit/WidgetTestSupport.h"

using namespace juce;
using namespace preset_panel_test;
using qvr_test::GLHarness;
using qvr_test::Pixels;

namespace
{
constexpr float kScale = 2.0f;

/** A few frames of a window as the editor composes them; the pixels of the last. */
Pixels composeFrames (TestHost& host, Component& window, int width, int height, float displayScale, float windowScale,
                      int frames)
{
    return qvr_test::composeFrames (window, width, height, displayScale, windowScale, frames, 0.12f,
                                    [&host] { host.viewer.update (false); });
}

class PanelScreenshots : public PanelFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        if (IsSkipped())
            return;
        lookAndFeel->lookAndFeel.setColourScheme (theme());

        // A long note, so that a row wraps; the user section open with Beta selected.
        auto document = readUser();
        document["FW3X"]["sections"][0]["presets"][2]["note"] = "Slow sweep with a long tail, for pads that need room to breathe";
        writeUser (document);
        controller->loadPresetLibrary();
        controller->setSectionExpanded (0, true);
        ASSERT_TRUE (controller->selectPreset (at ("Beta"), true, true));

        view = std::make_shared<LMXPresetView> (controller);
        host = std::make_unique<TestHost> (controller, view);
        window = std::make_unique<widget_test::DesktopWindow> (502, 346);
        window->addAndMakeVisible (host->viewer);
        host->showModal (TestHost::browser, false, {});
        qvr_test::dispatchPendingMessages();
    }

    void TearDown() override
    {
        PopupMenu::dismissAllActiveMenus();
        if (window != nullptr)
            window->removeAllChildren();
        host.reset();
        view.reset();
        window.reset();
        PanelFixture::TearDown();
    }

    int theme() const { return GetParam(); }
    std::string themeName() const { return theme() == 1 ? "dark" : "light"; }
    uint32_t colour (int32_t id) const { return lookAndFeel->lookAndFeel.getPaletteColour (id); }

    /** A few frames of the window as the editor composes it; the pixels of the last. */
    Pixels compose (int frames = 3)
    {
        return composeFrames (*host, *window, (int) (window->getWidth() * kScale), (int) (window->getHeight() * kScale),
                              kScale, 1.0f, frames);
    }

    static Pixels::RGBA pixelAt (const Pixels& p, float x, float y) { return p.at ((int) (x * kScale), (int) (y * kScale)); }

    static bool near (Pixels::RGBA c, uint32_t argb, int tolerance)
    {
        const Colour rgb (argb);
        return std::abs (c.r - rgb.getRed()) <= tolerance && std::abs (c.g - rgb.getGreen()) <= tolerance
            && std::abs (c.b - rgb.getBlue()) <= tolerance;
    }

    /** Where a component of the window lies, in window units. */
    Rectangle<int> inWindow (Component& c) { return window->getLocalArea (&c, c.getLocalBounds()); }

    /** Shows a dialog and writes its picture. */
    Pixels shoot (const LMXModalViewer::ModalSettings& settings, const std::string& name,
                  const std::function<void (LMXPresetModal&)>& prepare = {})
    {
        host->showModal (TestHost::dialog, true, settings);
        EXPECT_NE (host->currentDialog, nullptr) << name;
        if (host->currentDialog != nullptr && prepare)
            prepare (*host->currentDialog);
        auto pixels = compose();
        if (pixels.width > 0)
        {
            EXPECT_FALSE (qvr_test::writeScreenshot ("preset_dialog_" + name + "_" + themeName(), pixels).empty());
        }
        return pixels;
    }

    std::shared_ptr<LMXPresetView> view;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<widget_test::DesktopWindow> window;
};

TEST_P (PanelScreenshots, TheOpenBrowserWithSectionsASelectedRowAndTheRowMenu)
{
    const auto pixels = compose();
    if (pixels.width == 0)
        GTEST_SKIP() << "no OpenGL context: " << GLHarness::lastFailure;
    EXPECT_FALSE (qvr_test::writeScreenshot ("preset_browser_" + themeName(), pixels).empty());

    // The title bar, the selected row's fill and bar, a plain row on the panel.
    EXPECT_TRUE (near (pixelAt (pixels, 100, 6), colour (toolbarColourId), 6));
    auto& header = *view->getList()->getHeaders()[0];
    LMXPresetElement* beta = nullptr;
    for (const auto& r : header.getRows())
        if (r->getRecord().name == "Beta")
            beta = r.get();
    ASSERT_NE (beta, nullptr);
    const auto betaArea = inWindow (*beta);
    const auto fill = pixelAt (pixels, (float) betaArea.getX() + 300.0f, (float) betaArea.getCentreY());
    const auto bar = pixelAt (pixels, (float) betaArea.getX() + 1.5f, (float) betaArea.getCentreY());
    EXPECT_GT (std::abs (fill.r - bar.r) + std::abs (fill.g - bar.g) + std::abs (fill.b - bar.b), 10) << "the bar is darker";
    const auto plain = pixelAt (pixels, (float) betaArea.getX() + 300.0f, (float) betaArea.getY() - 4.0f);
    EXPECT_NE (plain.r * 65536 + plain.g * 256 + plain.b, fill.r * 65536 + fill.g * 256 + fill.b);

    // The row menu, a real popup at the row, laid over the picture of the panel.
    const auto mouse = window->localPointToGlobal (Point<int> (betaArea.getX() + 120, betaArea.getCentreY()));
    Desktop::getInstance().getMainMouseSource().setScreenPosition (mouse.toFloat());
    const auto windowsBefore = Desktop::getInstance().getNumComponents();
    ASSERT_TRUE (widget_test::DesktopWindow::focus (view->getViewport()));
    beta->mouseDown (mouseEvent (*beta, { 120, 5 }, { 120, 5 }, rightButton()));
    ASSERT_TRUE (qvr_test::waitUntil ([] { return ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 5.0));

    Component* menuWindow = nullptr;
    ASSERT_TRUE (qvr_test::waitUntil ([&] {
        auto& desktop = Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (desktop.getComponent (i) != window.get() && desktop.getComponent (i)->isShowing())
                menuWindow = desktop.getComponent (i);
        return menuWindow != nullptr;
    }, 5.0));
    const auto menu = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, kScale);
    auto composite = pixels.toImage().convertedToFormat (Image::ARGB);
    {
        Graphics g (composite);
        const auto where = window->getLocalPoint (nullptr, menuWindow->getScreenPosition());
        g.drawImageAt (menu, (int) (where.x * kScale), (int) (where.y * kScale));
    }
    EXPECT_FALSE (qvr_test::writeScreenshot ("preset_browser_row_menu_" + themeName(), composite).empty());
    EXPECT_GT (Desktop::getInstance().getNumComponents(), windowsBefore);

    PopupMenu::dismissAllActiveMenus();
    qvr_test::waitUntil ([] { return ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 5.0);
    qvr_test::waitUntil ([&] { return Desktop::getInstance().getNumComponents() <= windowsBefore; }, 5.0);
    EXPECT_EQ (controller->getCurrentPreset().get(), at ("Beta"));
}

TEST_P (PanelScreenshots, EveryDialog)
{
    const auto save = shoot (dialogSettings (0), "save");
    if (save.width == 0)
        GTEST_SKIP() << "no OpenGL context: " << GLHarness::lastFailure;

    // The backdrop shows between the dialog's items.
    EXPECT_TRUE (near (pixelAt (save, 20, 300), colour (modalBackdropColourId), 40));

    shoot (dialogSettings (0), "save_name_required", [] (LMXPresetModal& dialog) { dialog.submit(); });
    shoot (dialogSettings (1, "u-gamma"), "update");
    shoot (dialogSettings (2, "u-gamma"), "edit");
    shoot (dialogSettings (3, "u-gamma"), "delete");

    auto replace = dialogSettings (4, "u-beta");
    replace.set (1, "Beta");
    replace.set (2, "");
    replace.keyedValues[4] = var (false);
    shoot (replace, "replace");

    // A write that failed: the reason above the buttons, the dialog still there.
    shoot (dialogSettings (3, "u-gamma"), "delete_failed", [] (LMXPresetModal& dialog) {
        LMXPresetFileUpdate::ScopedWriteFailure full (ENOSPC);
        dialog.submit();
    });
    shoot (dialogSettings (0), "save_failed", [] (LMXPresetModal& dialog) {
        static_cast<LMXPresetSaveModal&> (dialog).nameField->editor->setText ("Lost");
        LMXPresetFileUpdate::ScopedWriteFailure full (EROFS);
        dialog.submit();
    });

    // Messages that name whole paths, in a deep home: wrapped within the dialog, the buttons in
    // view below them.
    String deep = "/home/someone";
    for (int i = 0; i < 6; ++i)
        deep << "/a-rather-long-folder-name-" << i;
    const auto path = deep + "/Music/Quaverly/QvrUserPresets.json";
    shoot (dialogSettings (0), "save_failed_long_path", [&] (LMXPresetModal& dialog) {
        dialog.showMessage ("The user presets file " + path + " cannot be written (No space left on device)");
    });
    auto notice = dialogSettings (5);
    notice.set (5, "User Presets");
    notice.set (6, ("The user presets file " + path + " is damaged ([json.exception.parse_error.101] parse error at line 1, "
                    "column 31: syntax error while parsing value - unexpected end of input) and was left as it is; a copy "
                    "was kept as " + path + ".damaged").toStdString());
    shoot (notice, "notice_damaged_user_file");
}

/** A few frames of a scaled window as the editor composes it (the root layer carries the window
    scale, one framebuffer pixel per window pixel); the pixels of the last. */
Pixels composeScaled (TestHost& host, ScaledWindow& scaled, int frames = 3)
{
    return composeFrames (host, scaled.window, scaled.window.getWidth(), scaled.window.getHeight(), 1.0f, scaled.scale, frames);
}

/** The columns, in the rows of the area, where the picture differs much from the first pixel
    of the area's top row (the backdrop): the drawn text's extent; empty when nothing differs. */
Range<int> inkColumns (const Pixels& pixels, Rectangle<int> area)
{
    area = area.getIntersection ({ 0, 0, pixels.width, pixels.height });
    const auto backdrop = pixels.at (0, area.getY());
    int left = INT_MAX, right = INT_MIN;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto c = pixels.at (x, y);
            if (std::abs (c.r - backdrop.r) + std::abs (c.g - backdrop.g) + std::abs (c.b - backdrop.b) > 90)
            {
                left = std::min (left, x);
                right = std::max (right, x + 1);
            }
        }
    return left <= right ? Range<int> (left, right) : Range<int>();
}

TEST_P (PanelScreenshots, EveryMessageOfEveryDialogAtBothWindowScales)
{
    // Each dialog with a message of each width, in the editor's window at 100 % and 200 %: the
    // text drawn inside the window and centred in it, above the buttons.
    for (const float scale : { 1.0f, 2.0f })
        for (const auto& message : messagesOfEveryWidth())
            for (const auto& dialogCase : everyDialog (message.text))
            {
                const auto name = std::string ("preset_dialog_message_") + dialogCase.name + "_" + message.name + "_"
                                  + std::to_string (roundToInt (scale * 100)) + "_" + themeName();
                SCOPED_TRACE (name);
                TestHost dialogHost (controller, nullptr);
                ScaledWindow scaled (dialogHost, scale);
                dialogHost.showModal (TestHost::dialog, false, dialogCase.settings);
                ASSERT_NE (dialogHost.currentDialog, nullptr);
                auto& dialog = *dialogHost.currentDialog;
                if (dialog.getKind() != LMXPresetModal::noticeKind)
                    dialog.showMessage (message.text);

                const auto pixels = composeScaled (dialogHost, scaled);
                if (pixels.width == 0)
                    GTEST_SKIP() << "no OpenGL context: " << GLHarness::lastFailure;
                EXPECT_FALSE (qvr_test::writeScreenshot (name, pixels).empty());

                // The rows of the message's text, short of the block's padding below it.
                const auto& block = *dialog.getMessageBlock();
                const auto rows = scaled.inWindow (block, block.getLocalBounds().toFloat().withTrimmedBottom (16.0f)).toNearestInt();
                const auto ink = inkColumns (pixels, rows);
                ASSERT_FALSE (ink.isEmpty()) << "no text drawn in " << rows.toString();
                const int leftMargin = ink.getStart(), rightMargin = pixels.width - ink.getEnd();
                EXPECT_GT (leftMargin, 0);
                EXPECT_GT (rightMargin, 0);
                EXPECT_LE (std::abs (leftMargin - rightMargin), roundToInt (2.0f * scale)) << ink.getStart() << ".." << ink.getEnd();

                const auto buttons = scaled.inWindow (*dialog.getButtonRow(), dialog.getButtonRow()->getLocalBounds().toFloat());
                EXPECT_TRUE (scaled.window.getLocalBounds().toFloat().contains (buttons)) << buttons.toString();
            }
}

INSTANTIATE_TEST_SUITE_P (Themes, PanelScreenshots, ::testing::Values (0, 1),
                          [] (const auto& info) { return info.param == 1 ? std::string ("dark") : std::string ("light"); });
} // namespace
