// The editor's static artwork: which tables the two layers draw, when their drawables are built
// again, the theme and language they follow, and the pictures they paint through JUCE.

#include <gtest/gtest.h>

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>
#include <vector>

#include "support/GuiTestSupport.h"
#include "support/JuceGLWindow.h"
#include "support/Screenshot.h"
#include "ScopedEnvironment.h"
#include "TemporaryFolder.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXLayoutComponent.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "platform/skia/core/SkCanvasRecorder.h"

namespace juce
{
namespace
{
using json = nlohmann::json;
using Kind = SkDrawCall::Kind;

constexpr int kWidth = 622, kHeight = 346;

/** The draw calls of a list drawn on its own, for comparison with what a layer drew. */
std::vector<SkDrawCall> drawsOf (const LMDrawableList& list)
{
    SkCanvasRecorder recorder (kWidth, kHeight);
    list.draw (recorder.canvas());
    return recorder.draws();
}

std::vector<SkDrawCall> drawsOf (LMXLayoutComponent& layer)
{
    SkCanvasRecorder recorder (kWidth, kHeight);
    layer.paintSkia (recorder.canvas());
    return recorder.draws();
}

/** Same calls with the same geometry and colours, in the same order. */
void expectSameDraws (const std::vector<SkDrawCall>& actual, const std::vector<SkDrawCall>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (actual[i].kind, expected[i].kind);
        EXPECT_EQ (actual[i].path, expected[i].path);
        EXPECT_EQ (actual[i].paint.getColor(), expected[i].paint.getColor());
        EXPECT_EQ (actual[i].paint.getStyle(), expected[i].paint.getStyle());
    }
}

std::vector<SkDrawCall> concat (std::vector<SkDrawCall> a, const std::vector<SkDrawCall>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** Paints a layer through JUCE, as the editor does, at a pixel scale. */
Image paintThroughJuce (LMXLayoutComponent& layer, float scale, Image onto = {})
{
    if (! onto.isValid())
        onto = Image (Image::ARGB, int (kWidth * scale), int (kHeight * scale), true);
    Graphics g (onto);
    g.addTransform (AffineTransform::scale (scale));
    layer.paintEntireComponent (g, false);
    return onto;
}

/** Shared fixture: a private data folder holding the generated French overlay, and the
    drawing document the layers read. */
class LMXLayoutComponentTest : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        environment.set ("XDG_DATA_HOME", temporary.path().c_str());
        const auto overlay = File (String (temporary.path().string())).getChildFile ("Quaverly/v3.15.0/0031_i18n.gz");
        ASSERT_TRUE (overlay.getParentDirectory().createDirectory());
        ASSERT_TRUE (File (QVR_I18N_OVERLAY_FILE).copyFileTo (overlay));
    }

    std::unique_ptr<LMXLayoutComponent> makeLayer (int32_t language, int32_t theme, int32_t advanced)
    {
        auto layer = std::make_unique<LMXLayoutComponent> (language, theme, advanced);
        layer->setBounds (0, 0, kWidth, kHeight);
        layer->setVisible (true);
        return layer;
    }

    /** The document after the overlay merge (the layers merge it for French). */
    json mergedDocument()
    {
        auto drawing = LMXSharedInstance<LMDrawingJSON>::get();
        drawing->ensureI18nOverlay();
        return *drawing->getDocument();
    }

    TemporaryFolder temporary;
    ScopedEnvironment environment;
};

//==============================================================================
TEST_F (LMXLayoutComponentTest, TakesNoClicksAndNoFocus)
{
    auto layer = makeLayer (0, 0, 0);
    bool clicks = true, childClicks = true;
    layer->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_FALSE (layer->getWantsKeyboardFocus());
    EXPECT_FALSE (layer->update (true));
}

TEST_F (LMXLayoutComponentTest, MainAndAdvancedLayersDrawTheirOwnTables)
{
    auto main = makeLayer (LMXLanguage::English, 0, 0);
    auto advanced = makeLayer (LMXLanguage::English, 1, 1);
    const auto doc = mergedDocument();

    expectSameDraws (drawsOf (*main), concat (drawsOf (LMDrawableList::fromJSON (doc["bg"], "default", {})),
                                             drawsOf (LMDrawableList::fromJSON (doc["clump-labels"]["en"], "default", {}))));
    expectSameDraws (drawsOf (*advanced), drawsOf (LMDrawableList::fromJSON (doc["bg-adv"], "dark", {})));
    EXPECT_TRUE (advanced->isAdvanced());
}

TEST_F (LMXLayoutComponentTest, BuildsOnlyWhatAChangeAffects)
{
    auto layer = makeLayer (LMXLanguage::English, 0, 0);
    const auto doc = mergedDocument();
    EXPECT_EQ (layer->getLabelBuildCount(), 0) << "nothing is built before the first paint";

    struct Step
    {
        const char* name;
        std::function<void()> change;
        int labelBuilds, backgroundBuilds;
    };
    const Step steps[] = {
        { "first paint builds both", [] {}, 1, 1 },
        { "painting again builds nothing", [] {}, 1, 1 },
        { "a language change rebuilds the labels only", [&] { layer->setLanguage (LMXLanguage::French); }, 2, 1 },
        { "the same language again builds nothing", [&] { layer->setLanguage (LMXLanguage::French); }, 2, 1 },
        { "hiding a parameter rebuilds both once", [&] { layer->setHiddenParameters ({ 3 }); }, 3, 2 },
        { "an equal hidden set builds nothing", [&] { layer->setHiddenParameters ({ 3 }); }, 3, 2 },
        { "painting again builds nothing", [] {}, 3, 2 },
        { "a theme change rebuilds both", [&] { layer->setTheme (1); }, 4, 3 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.change();
        drawsOf (*layer);
        EXPECT_EQ (layer->getLabelBuildCount(), step.labelBuilds);
        EXPECT_EQ (layer->getBackgroundBuildCount(), step.backgroundBuilds);
    }

    // What it draws now: the dark background and the French group labels.
    expectSameDraws (drawsOf (*layer), concat (drawsOf (LMDrawableList::fromJSON (doc["bg"], "dark", { 3 })),
                                              drawsOf (LMDrawableList::fromJSON (doc["clump-labels"]["fr"], "dark", { 3 }))));

    // The advanced pane has no group labels in any language: still built once, not per paint.
    auto advanced = makeLayer (LMXLanguage::English, 0, 1);
    drawsOf (*advanced);
    drawsOf (*advanced);
    EXPECT_EQ (advanced->getLabelBuildCount(), 1);
}

TEST_F (LMXLayoutComponentTest, ThemesOtherThanOneDrawTheDefaultStyle)
{
    auto light = makeLayer (LMXLanguage::English, 0, 0);
    const auto lightDraws = drawsOf (*light);
    for (int theme : { 2, -1, 7 })
    {
        SCOPED_TRACE (theme);
        auto layer = makeLayer (LMXLanguage::English, theme, 0);
        expectSameDraws (drawsOf (*layer), lightDraws);
    }
    auto dark = makeLayer (LMXLanguage::English, 1, 0);
    const auto darkDraws = drawsOf (*dark);
    ASSERT_EQ (darkDraws.size(), lightDraws.size());
    EXPECT_NE (darkDraws[0].paint.getColor(), lightDraws[0].paint.getColor());
}

TEST_F (LMXLayoutComponentTest, TheBaseColourIsThePaintedThemesBackground)
{
    // The drawing data's background colours: the main area's 0xF7F7F7 in the default style and
    // 0x1B1E1F in the dark one, the advanced pane's 0xEDF0F0 and 0x1F2324.
    struct Case
    {
        int32_t theme, advanced;
        uint32_t colour;
    };
    for (const auto& c : { Case { 0, 0, 0xFFF7F7F7u }, Case { 1, 0, 0xFF1B1E1Fu }, Case { 7, 0, 0xFFF7F7F7u },
                           Case { 0, 1, 0xFFEDF0F0u }, Case { 1, 1, 0xFF1F2324u } })
    {
        SCOPED_TRACE (testing::Message() << "theme " << c.theme << ", advanced " << c.advanced);
        auto layer = makeLayer (LMXLanguage::English, c.theme, c.advanced);
        EXPECT_EQ (layer->getBaseColour(), 0u) << "known before the first paint";
        // Found without a layer or a paint, as a window shows it before the first frame.
        EXPECT_EQ (LMXLayoutComponent::baseColourOf (c.theme, c.advanced, {}), c.colour);
        drawsOf (*layer);
        EXPECT_EQ (layer->getBaseColour(), c.colour);
    }

    // A theme change takes effect with the next paint.
    auto layer = makeLayer (LMXLanguage::English, 0, 0);
    drawsOf (*layer);
    layer->setTheme (1);
    EXPECT_EQ (layer->getBaseColour(), 0xFFF7F7F7u);
    drawsOf (*layer);
    EXPECT_EQ (layer->getBaseColour(), 0xFF1B1E1Fu);
}

TEST_F (LMXLayoutComponentTest, ALanguageWithoutGroupLabelsOfItsOwnDrawsTheEnglishOnes)
{
    const auto doc = mergedDocument();
    const auto background = drawsOf (LMDrawableList::fromJSON (doc["bg"], "default", {}));
    struct Case
    {
        int language;
        const char* drawnCode;
    };
    const Case cases[] = {
        { int (LMXLanguage::Arabic), "ar" },        // its own, from the overlay
        { int (LMXLanguage::Asemic), "en" },        // none in the overlay
        { int (LMXLanguage::NoLanguage), "en" },
        { 13, "en" },                               // no language code at all
        { -1, "en" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        auto layer = makeLayer (c.language, 0, 0);
        expectSameDraws (drawsOf (*layer), concat (background, drawsOf (LMDrawableList::fromJSON (doc["clump-labels"][c.drawnCode], "default", {}))));
    }

    // A group label list the overlay left empty (a damaged file) is no reason for a blank header.
    auto partial = doc;
    partial["clump-labels"]["ko"] = json::array();
    LMDrawingJSON drawing (partial);
    const auto* node = findLanguageDrawings (findDrawingNode (*drawing.getDocument(), { "clump-labels" }), "ko");
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (*node, doc["clump-labels"]["en"]);
}

TEST_F (LMXLayoutComponentTest, SettersOnTheMessageThreadWhilePaintsRunElsewhere)
{
    // The editor sets language, theme and hidden parameters on the message thread while the
    // render thread paints; they meet only in the data mover.
    auto layer = makeLayer (LMXLanguage::English, 0, 0);
    std::atomic<bool> stop { false };
    std::atomic<int> paints { 0 };
    std::thread painter ([&]
    {
        SkCanvasRecorder recorder (kWidth, kHeight);
        while (! stop.load())
        {
            recorder.clear();
            layer->paintSkia (recorder.canvas());
            ++paints;
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        layer->setLanguage (i % 2 == 0 ? LMXLanguage::French : LMXLanguage::English);
        layer->setTheme (i % 3 == 0 ? 1 : 0);
        layer->setHiddenParameters (i % 5 == 0 ? std::set<uint32_t> { 3, 4 } : std::set<uint32_t> {});
    }
    layer->setLanguage (LMXLanguage::French);
    layer->setTheme (1);
    layer->setHiddenParameters ({});
    const int seen = paints.load();
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return paints.load() > seen + 2; }));
    stop = true;
    painter.join();

    const auto doc = mergedDocument();
    expectSameDraws (drawsOf (*layer), concat (drawsOf (LMDrawableList::fromJSON (doc["bg"], "dark", {})),
                                              drawsOf (LMDrawableList::fromJSON (doc["clump-labels"]["fr"], "dark", {}))));
}

//==============================================================================
/** Both layers as the editor stacks them (advanced pane first, main area over it), at scale 2. */
Image paintEditorBackground (LMXLayoutComponent& main, LMXLayoutComponent& advanced)
{
    auto image = paintThroughJuce (advanced, 2.0f);
    return paintThroughJuce (main, 2.0f, image);
}

TEST_F (LMXLayoutComponentTest, PaintsTheBackgroundAndLabelsInBothThemes)
{
    const auto doc = mergedDocument();
    for (int theme : { 0, 1 })
    {
        SCOPED_TRACE (theme);
        auto main = makeLayer (LMXLanguage::English, theme, 0);
        auto advanced = makeLayer (LMXLanguage::English, theme, 1);
        const auto picture = paintEditorBackground (*main, *advanced);
        const char* name = theme == 1 ? "layout-dark" : "layout-light";
        EXPECT_FALSE (qvr_test::writeScreenshot (name, picture).empty());

        // The main area's plain background colour (between the filter and lim/sat columns),
        // from the document's first element.
        const auto& first = doc["bg"][0];
        const auto style = first.contains (themeKeyFor (theme)) ? first[themeKeyFor (theme)] : first["default"];
        const auto expected = Colour (style["fill"][1].get<uint32_t>());
        const auto sample = picture.getPixelAt (2 * 220, 2 * 150);
        EXPECT_EQ (sample.getARGB(), expected.getARGB()) << sample.toDisplayString (true);

        // Every pixel is opaque: the two layers cover the whole editor.
        for (int y = 0; y < picture.getHeight(); y += 7)
            for (int x = 0; x < picture.getWidth(); x += 7)
                ASSERT_EQ (picture.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;

        // The group label "OUTPUT" is inked in the label colour, over the background.
        const auto& labelStyle = doc["clump-labels"]["en"][0].contains (themeKeyFor (theme))
                                     ? doc["clump-labels"]["en"][0][themeKeyFor (theme)]
                                     : doc["clump-labels"]["en"][0]["default"];
        const auto ink = Colour (labelStyle["fill"][1].get<uint32_t>());
        int inked = 0;
        for (int y = 2 * 12; y < 2 * 24; ++y)
            for (int x = 2 * 390; x < 2 * 426; ++x)
                if (std::abs (picture.getPixelAt (x, y).getBrightness() - ink.getBrightness()) < 0.05f)
                    ++inked;
        EXPECT_GT (inked, 100);
    }
}

TEST_F (LMXLayoutComponentTest, PaintsIntoAnOpenGLImageOnTheRenderThreadAsTheEditorDoes)
{
    // The editor paints the layers with JUCE into OpenGL framebuffer images on its render
    // thread and copies those to the window. The same here, compared with a software paint.
    auto main = makeLayer (LMXLanguage::English, 1, 0);
    auto advanced = makeLayer (LMXLanguage::English, 1, 1);
    const auto reference = paintEditorBackground (*main, *advanced);

    std::atomic<bool> painted { false };
    qvr_test::JuceGLWindow window (kWidth, kHeight, { nullptr, [&] (int width, int height)
    {
        auto* context = OpenGLContext::getCurrentContext();
        if (context == nullptr)
            return;
        const auto scale = float (width) / float (kWidth);
        Image layers (OpenGLImageType().create (Image::ARGB, width, height, true));
        {
            Graphics g (layers);
            g.addTransform (AffineTransform::scale (scale));
            advanced->paintEntireComponent (g, false);
            main->paintEntireComponent (g, false);
        }
        OpenGLHelpers::clear (Colours::black);
        std::unique_ptr<LowLevelGraphicsContext> target (createOpenGLGraphicsContext (*context, width, height));
        Graphics window (*target);
        window.drawImageAt (layers, 0, 0);
        painted = true;
    }, nullptr });

    const auto frame = window.readNextFrame();
    ASSERT_TRUE (painted.load());
    ASSERT_GT (frame.width, 0);
    EXPECT_FALSE (qvr_test::writeScreenshot ("layout-dark-opengl", frame).empty());

    // Same picture: sampled where the reference is flat (away from edges and text, whose
    // anti-aliasing may differ by a level or two between the two paths).
    const float toReference = float (reference.getWidth()) / float (frame.width);
    int compared = 0, off = 0;
    for (int y = 4; y < frame.height - 4; y += 9)
        for (int x = 4; x < frame.width - 4; x += 9)
        {
            const int rx = int ((float (x) + 0.5f) * toReference), ry = int ((float (y) + 0.5f) * toReference);
            const auto c = reference.getPixelAt (rx, ry);
            bool flat = true;
            for (int dy = -3; dy <= 3 && flat; ++dy)
                for (int dx = -3; dx <= 3 && flat; ++dx)
                    flat = reference.getPixelAt (rx + dx, ry + dy) == c;
            if (! flat)
                continue;
            ++compared;
            const auto p = frame.at (x, y);
            if (std::abs (p.r - c.getRed()) > 2 || std::abs (p.g - c.getGreen()) > 2 || std::abs (p.b - c.getBlue()) > 2)
                ++off;
        }
    EXPECT_GT (compared, 1000);
    EXPECT_EQ (off, 0);
}

TEST_F (LMXLayoutComponentTest, FrenchGroupLabelsReplaceTheEnglishOnes)
{
    auto main = makeLayer (LMXLanguage::English, 0, 0);
    auto advanced = makeLayer (LMXLanguage::English, 0, 1);
    const auto english = paintEditorBackground (*main, *advanced);
    main->setLanguage (LMXLanguage::French);
    const auto french = paintEditorBackground (*main, *advanced);
    EXPECT_FALSE (qvr_test::writeScreenshot ("layout-light-fr", french).empty());

    // "OUTPUT" became "SORTIE", "MASTER MIX" "MIXAGE GÉNÉRAL", the gain-reduction display's
    // caption "RÉDUCTION DE GAIN" and the bottom bar's trims "GAIN ENTRÉE" and "SORT."; the area
    // away from the labels is unchanged.
    const Rectangle<int> labelAreas[] = {
        { 380, 10, 56, 16 },  // OUTPUT
        { 0, 252, 80, 30 },   // MASTER MIX
        { 251, 76, 124, 15 }, // GAIN REDUCTION
        { 209, 328, 75, 16 }, // TRIM IN
        { 366, 328, 26, 16 }, // OUT
    };
    std::vector<int> changedInLabel (std::size (labelAreas));
    int changedElsewhere = 0;
    for (int y = 0; y < english.getHeight(); y += 2)
        for (int x = 0; x < english.getWidth(); x += 2)
        {
            if (english.getPixelAt (x, y) == french.getPixelAt (x, y))
                continue;
            const auto* area = std::find_if (std::begin (labelAreas), std::end (labelAreas),
                                             [&] (const auto& a) { return (a * 2).contains (x, y); });
            if (area != std::end (labelAreas))
                ++changedInLabel[static_cast<size_t> (area - std::begin (labelAreas))];
            else
                ++changedElsewhere;
        }
    for (size_t i = 0; i < changedInLabel.size(); ++i)
        EXPECT_GT (changedInLabel[i], 20) << labelAreas[i].toString();
    EXPECT_EQ (changedElsewhere, 0);
}
} // namespace
} // namespace juce
