// The editor in every language of its language menu, in both themes, drawn by its own OpenGL
// frames in a window under Xvfb, starting from a data folder with nothing of ours in it: each
// language chosen from the menu draws a label wherever the English editor draws one, draws its
// own label drawings where they say (Arabic's right-to-left words included), and changes the
// picture where its drawings differ from the English ones. The translations are installed and
// merged on the message thread, with the choice or the editor's opening, before a frame looks
// for them. Screenshots of every language go to the test output.

#include "EditorPictureSupport.h"

#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "product/LMXParameterInfo.h"

#include "support/Screenshot.h"
#include "toolkit/TemporaryFolder.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace
{
using namespace juce;
using json = nlohmann::json;

constexpr float kDesignWidth = 622.0f, kDesignHeight = 346.0f;

/** A clock that moves only when told; the render thread has a time of its own (see the render
    tests), so frames never wait for time to pass. */
class FrameClock final : public LMXClock
{
public:
    int64_t nowNs() const noexcept override { return now.load(); }
    void armTimer (LMXTimer&, int) override {}
    void disarmTimer (LMXTimer&) noexcept override {}
    void advanceMs (int ms) { now.fetch_add (static_cast<int64_t> (ms) * 1'000'000); }

    std::atomic<int64_t> now { 1'000'000'000'000 };
};

/** One line of a label drawing, in the editor's unscaled space. */
struct LabelLine
{
    std::string what;
    Rectangle<float> area;
};

/** The lines of a drawing element moved by `offset`: its contours' boxes (control points
    included), joined where they stand on one line a few units apart. */
std::vector<Rectangle<float>> linesOf (const json& element, Point<float> offset)
{
    static const std::map<int, int> pointsOfVerb { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 4, 3 }, { 5, 0 } };
    struct Box
    {
        float left, top, right, bottom;
        bool near (const Box& o) const
        {
            return left - 2.0f < o.right && o.left - 2.0f < right && top - 1.5f < o.bottom && o.top - 1.5f < bottom;
        }
    };
    std::vector<Box> boxes;
    const auto& pts = element["sk_pts"];
    size_t next = 0;
    for (const auto& verb : element["sk_verbs"])
    {
        const int v = verb.get<int>();
        for (int k = 0; k < pointsOfVerb.at (v) && next < pts.size(); ++k, ++next)
        {
            const float x = pts[next][0].get<float>() + offset.x, y = pts[next][1].get<float>() + offset.y;
            if (v == 0 || boxes.empty())
                boxes.push_back ({ x, y, x, y });
            else
                boxes.back() = { std::min (boxes.back().left, x), std::min (boxes.back().top, y),
                                 std::max (boxes.back().right, x), std::max (boxes.back().bottom, y) };
        }
    }

    for (bool joined = true; joined;)
    {
        joined = false;
        for (size_t i = 0; i < boxes.size() && ! joined; ++i)
            for (size_t j = i + 1; j < boxes.size() && ! joined; ++j)
                if (boxes[i].near (boxes[j]))
                {
                    boxes[i] = { std::min (boxes[i].left, boxes[j].left), std::min (boxes[i].top, boxes[j].top),
                                 std::max (boxes[i].right, boxes[j].right), std::max (boxes[i].bottom, boxes[j].bottom) };
                    boxes.erase (boxes.begin() + static_cast<std::ptrdiff_t> (j));
                    joined = true;
                }
    }

    std::vector<Rectangle<float>> lines;
    for (const auto& b : boxes)
        lines.push_back (Rectangle<float>::leftTopRightBottom (b.left, b.top, b.right, b.bottom));
    return lines;
}

/** Every label line a language's drawings put on screen: the group labels, the controls'
    labels (in their controls' coordinates) and the toggles' value names (centred on their
    state rectangles), each with whether its drawing differs from the English one. */
std::vector<std::pair<LabelLine, bool>> labelLines (const json& document, const std::string& code)
{
    std::vector<std::pair<LabelLine, bool>> out;
    const auto add = [&] (const std::string& what, const json* perLanguage, Point<float> offset)
    {
        const auto* own = findLanguageDrawings (perLanguage, code);
        const auto* english = findLanguageDrawings (perLanguage, "en");
        if (own == nullptr || english == nullptr)
            return;
        for (size_t e = 0; e < own->size(); ++e)
        {
            const bool differs = e >= english->size() || (*own)[e]["sk_pts"] != (*english)[e]["sk_pts"];
            for (const auto& line : linesOf ((*own)[e], offset))
                out.push_back ({ { what, line }, differs });
        }
    };

    add ("group labels", findDrawingNode (document, { "clump-labels" }), {});
    for (int p = 0; p < static_cast<int> (kNumParameters); ++p)
    {
        const auto& bounds = kParameterInfoTable[static_cast<size_t> (p)].bounds;
        add ("labels of " + std::to_string (p), findDrawingNode (document, { "param-labels", std::to_string (p) }),
             { bounds.x, bounds.y });

        const auto& record = kParameterInfoTable[static_cast<size_t> (p)];
        if (record.controlKind != 7 && record.controlKind != 8)
            continue; // only toggles show every value's name at once
        for (size_t v = 0; v < record.valueRects.size(); ++v)
        {
            const auto& r = record.valueRects[v];
            add ("value " + std::to_string (v) + " of " + std::to_string (p),
                 findDrawingNode (document, { "param-string-translations", std::to_string (p), std::to_string (v) }),
                 { r.x + r.width / 2.0f - kDesignWidth / 2.0f, r.y + r.height / 2.0f - kDesignHeight / 2.0f });
        }
    }
    return out;
}

int colourDistance (const qvr_test::Pixels::RGBA& a, const qvr_test::Pixels::RGBA& b)
{
    return std::abs (a.r - b.r) + std::abs (a.g - b.g) + std::abs (a.b - b.b);
}

Rectangle<int> pixelArea (Rectangle<float> area, float scale, const qvr_test::Pixels& picture)
{
    return (area * scale).getSmallestIntegerContainer().getIntersection ({ picture.width, picture.height });
}

/** Pixels of a label area that stand out from what lies around them: the most common colour of
    the area grown by three pixels is the ground the label is drawn on. */
int inkIn (const qvr_test::Pixels& picture, Rectangle<float> area, float scale)
{
    const auto inner = pixelArea (area, scale, picture);
    const auto outer = inner.expanded (3).getIntersection ({ picture.width, picture.height });
    std::map<uint32_t, int> counts;
    for (int y = outer.getY(); y < outer.getBottom(); ++y)
        for (int x = outer.getX(); x < outer.getRight(); ++x)
        {
            const auto c = picture.at (x, y);
            ++counts[(uint32_t (c.r) << 16) | (uint32_t (c.g) << 8) | uint32_t (c.b)];
        }
    uint32_t ground = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most)
            ground = colour, most = count;
    const qvr_test::Pixels::RGBA groundColour { int (ground >> 16), int ((ground >> 8) & 255), int (ground & 255), 255 };

    int ink = 0;
    for (int y = inner.getY(); y < inner.getBottom(); ++y)
        for (int x = inner.getX(); x < inner.getRight(); ++x)
            if (colourDistance (picture.at (x, y), groundColour) > 90)
                ++ink;
    return ink;
}

/** How much two pictures differ within an area: the channel differences summed, so that an
    accent added to a small letter (RESONANCE and RÉSONANCE) counts. */
int changedIn (const qvr_test::Pixels& a, const qvr_test::Pixels& b, Rectangle<float> area, float scale)
{
    const auto inner = pixelArea (area, scale, a);
    int difference = 0;
    for (int y = inner.getY(); y < inner.getBottom(); ++y)
        for (int x = inner.getX(); x < inner.getRight(); ++x)
            difference += colourDistance (a.at (x, y), b.at (x, y));
    return difference;
}

class EditorLanguages : public qvr_test::JuceGuiTest, public ::testing::WithParamInterface<int32_t>
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        // A data folder with nothing of ours in it: the overlay must be installed by the editor.
        ASSERT_FALSE (dataHome.path().empty());
        if (const char* old = std::getenv ("XDG_DATA_HOME"))
            previousDataHome = old;
        ::setenv ("XDG_DATA_HOME", dataHome.path().c_str(), 1);

        auto prefs = editor_test::testPreferences();
        prefs.darkMode = GetParam();
        prefs.alwaysOpenAdvPane = 1;
        editor_test::storePreferences (prefs);
        processor = std::make_unique<LMXAudioProcessor>();
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        qvr_test::dispatchPendingMessages();
        if (previousDataHome.empty())
            ::unsetenv ("XDG_DATA_HOME");
        else
            ::setenv ("XDG_DATA_HOME", previousDataHome.c_str(), 1);
    }

    LMXAudioProcessorEditor& showEditor()
    {
        editor = std::make_unique<LMXAudioProcessorEditor> (*processor, clock);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        if (! editor->isAdvancedPaneOpen())
            editor->setAdvancedPaneOpen (true, true);
        if (! framesRendered (2))
            ADD_FAILURE() << "no frame rendered";
        else
            qvr_test::keepGLDriverLoaded();
        return *editor;
    }

    bool framesRendered (int n) { return editor_test::framesRendered (*editor, clock, n); }

    /** What the screen shows of the editor once its picture is complete: every label the
        language change asked for has been drawn. */
    qvr_test::Pixels grab() { return editor_test::stillPicture (*editor, clock, x); }

    TemporaryFolder dataHome;
    std::string previousDataHome;
    FrameClock clock;
    editor_e2e::XDriver x;
    std::unique_ptr<LMXAudioProcessor> processor;
    std::unique_ptr<LMXAudioProcessorEditor> editor;
};

TEST_P (EditorLanguages, EveryLanguageOfTheMenuDrawsEveryLabel)
{
    const auto themeName = GetParam() == 1 ? std::string ("dark") : std::string ("light");
    auto& e = showEditor();
    const auto english = grab();
    ASSERT_GT (english.width, 0);
    const float scale = static_cast<float> (english.height) / kDesignHeight;
    ASSERT_NEAR (static_cast<float> (english.width) / scale, kDesignWidth, 1.0f) << "the advanced pane is open";
    qvr_test::writeScreenshot ("editor_language_en_" + themeName, english);

    const auto overlay = juce::LMDrawingJSON::getOverlayFile();

    // The English editor's label lines, each of which must show ink in English first (so the
    // measure itself is sound).
    auto drawing = LMXSharedInstance<juce::LMDrawingJSON>::get();
    const auto englishLines = labelLines (*drawing->getDocument(), "en");
    ASSERT_GE (englishLines.size(), 20u);
    for (const auto& [line, differs] : englishLines)
        EXPECT_GE (inkIn (english, line.area, scale), 4) << "English " << line.what << " at " << line.area.toString();

    // Each language as a user picks it: from the editor's language menu.
    std::vector<std::pair<int, String>> items;
    const auto menu = e.buildLanguageMenu();
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
        items.emplace_back (it.getItem().itemID, it.getItem().text);
    ASSERT_EQ (items.size(), kAvailableLanguages.size());

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto language = kAvailableLanguages[i];
        if (language == LMXLanguage::English)
            continue;
        const auto code = LMXLanguage::getLanguageCode (language);
        SCOPED_TRACE (code + " " + themeName + " (" + items[i].second.toStdString() + ")");

        LMXAudioProcessorEditor::handleMenuResult (items[i].first, &e, {});
        ASSERT_EQ (e.getEffectiveLanguage(), language);
        // No frame has run since the choice: the render thread's first lookup finds the overlay
        // installed and merged.
        ASSERT_TRUE (overlay.existsAsFile()) << "not installed with the choice";
        EXPECT_TRUE ((*drawing->getDocument())["clump-labels"].contains (code)) << "not merged with the choice";

        const auto shot = grab();
        qvr_test::writeScreenshot ("editor_language_" + code + "_" + themeName, shot);

        const auto document = drawing->getDocument();
        EXPECT_TRUE (drawing->getOverlayProblems().empty());

        // Wherever English draws a label, this language draws one too.
        for (const auto& [line, differs] : englishLines)
            EXPECT_GE (inkIn (shot, line.area, scale), 4) << "blank where English draws " << line.what << " at " << line.area.toString();

        // Its own drawings are on screen where they say, and where they differ from the English
        // ones the picture changed.
        std::map<std::string, int> changed, differing;
        for (const auto& [line, differs] : labelLines (*document, code))
        {
            EXPECT_GE (inkIn (shot, line.area, scale), 4) << line.what << " at " << line.area.toString();
            if (differs)
            {
                differing[line.what] = 1;
                changed[line.what] += changedIn (shot, english, line.area, scale);
            }
        }
        EXPECT_FALSE (differing.empty());
        for (const auto& [what, count] : changed)
            EXPECT_GE (count, 255) << what << " looks as in English";
    }
}

TEST_P (EditorLanguages, AnEditorOpenedInATranslatedLanguageMergesBeforeItsFirstFrame)
{
    auto prefs = editor_test::testPreferences();
    prefs.darkMode = GetParam();
    prefs.language = LMXLanguage::Japanese;
    editor_test::storePreferences (prefs);

    // Built, not shown: no frame has run.
    editor = std::make_unique<LMXAudioProcessorEditor> (*processor, clock);
    ASSERT_EQ (editor->getRenderedFrameCount(), 0);
    EXPECT_TRUE (juce::LMDrawingJSON::getOverlayFile().existsAsFile());
    const auto drawing = LMXSharedInstance<juce::LMDrawingJSON>::get();
    EXPECT_TRUE ((*drawing->getDocument())["clump-labels"].contains ("ja"));
}

INSTANTIATE_TEST_SUITE_P (Themes, EditorLanguages, ::testing::Values (0, 1),
                          [] (const ::testing::TestParamInfo<int32_t>& info) { return info.param == 1 ? "Dark" : "Light"; });
} // namespace
