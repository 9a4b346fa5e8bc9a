// The text field as a component: what it hands its painter (frame, caret, selection, scroll),
// the placeholder, the painter's drawing and caret blink, mouse positions from the laid-out text,
// the context menu, the text-input interface and when it republishes.

#include "gui/toolkit/LMXTextEditor.h"

#include "gui/toolkit/LMXParagraph.h"

#include "WidgetTestSupport.h"

#include "platform/skia/paragraph/Paragraph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace juce;
using widget_test::DesktopWindow;
using widget_test::mouseAt;

namespace
{
// ARGB values that all differ, so a colour found in a recorded draw identifies the setting it came
// from. The highlight has the focused outline's RGB and differs from it in its alpha byte, 0x66
// against 0xFF.
constexpr uint32_t kText = 0xFFEEEEEE;
constexpr uint32_t kBackground = 0xFF202428;
constexpr uint32_t kOutline = 0xFF5A6068;
constexpr uint32_t kFocusedOutline = 0xFF3C8CFF;
constexpr uint32_t kHighlight = 0x663C8CFF;
// Not set by makeField: a test that wants a placeholder passes this colour to setPlaceholder
// together with the text.
constexpr uint32_t kPlaceholder = 0xFF808080;

// In-memory clipboard that keeps these tests away from the system one. Content is public so that a
// test can seed a paste or read back what a cut or copy stored.
class FakeClipboard final : public LMXClipboard
{
public:
    String getText() override { return content; }
    void setText (const String& text) override { content = text; }
    String content;
};

// Builds fields with known colours and a fake clipboard. Many tests never put the field in a
// window: they call its handlers directly, then read the data published to the painter or record a
// frame. Tests that need real keyboard focus create a DesktopWindow themselves.
class TextEditorTest : public qvr_test::JuceGuiTest
{
protected:
    // The default 200 x 30 size is what many expected coordinates rest on: with an inset of 2 the
    // frame box is (2, 2, 198, 28). Changing the defaults means recalculating those numbers.
    std::shared_ptr<LMXTextEditor> makeField (int width = 200, int height = 30)
    {
        auto field = std::make_shared<LMXTextEditor>();
        field->scaffold->setColour (TextEditor::textColourId, kText);
        field->scaffold->setColour (TextEditor::backgroundColourId, kBackground);
        field->scaffold->setColour (TextEditor::outlineColourId, kOutline);
        field->scaffold->setColour (TextEditor::focusedOutlineColourId, kFocusedOutline);
        field->scaffold->setColour (TextEditor::highlightColourId, kHighlight);
        field->setClipboard (clipboard);
        field->setSize (width, height);
        return field;
    }

    // Reads the painter's side of the data, so a test sees what would be drawn and not the
    // editor's internal state. It returns a reference, and the tests call it again after a further
    // change instead of relying on one taken earlier.
    static const LMXTextEditor::Painter::Data& published (LMXTextEditor& field) { return field.painter->data.read(); }

    /** The first text box of a range as the paragraph engine reports it, in field units. */
    static SkRect boxOf (LMXTextEditor& field, int start, int end)
    {
        // The rectangles come in whole units, so an edge can differ from the laid-out position by
        // a rounding step. Comparisons against this box therefore allow a margin of about one
        // unit.
        const auto bounds = field.getTextBounds ({ start, end });
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so can't be
        // used in a function that returns one. After a failure the test carries on with whatever
        // getRectangle (0) gives.
        EXPECT_EQ (bounds.getNumRectangles(), 1);
        const auto r = bounds.getRectangle (0).toFloat();
        return SkRect::MakeLTRB (r.getX(), r.getY(), r.getRight(), r.getBottom());
    }

    // GoogleTest builds a new fixture for each test, so content starts empty and nothing copied in
    // one test reaches the next.
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
};

//==============================================================================
TEST_F (TextEditorTest, publishesTheFrameAndTheCaretAfterTheLastCharacter)
{
    auto field = makeField (200, 30);
    field->setText ("hello");
    field->moveCaretTo (5, false);

    const auto& d = published (*field);
    // The frame is the field inset by 2 on each side. The text then starts 5 further in, at x = 2
    // + 5 = 7, which is the left limit used throughout these tests.
    EXPECT_EQ (d.box, SkRect::MakeLTRB (2, 2, 198, 28));
    EXPECT_TRUE (d.showCaret);
    EXPECT_FLOAT_EQ (d.textOrigin.x(), 7.0f);
    EXPECT_FLOAT_EQ (d.textOrigin.y(), 3.0f);

    // The caret stands at the end of the text: the paragraph's width from the origin.
    const float textWidth = field->getParagraph()->paragraph->getLongestLine();
    EXPECT_NEAR (d.caret.left(), 7.0f + textWidth, 0.01f);
    EXPECT_FLOAT_EQ (d.caret.width(), 2.0f);
    EXPECT_FLOAT_EQ (d.caret.top(), 2.0f + 3.0f);
    // With the top at 5, this puts the bottom at 25: a caret 20 high, which is the height 30 less
    // the two insets and 6 more.
    EXPECT_FLOAT_EQ (d.caret.bottom(), 30.0f - 2.0f - 6.0f + 3.0f);

    field->moveCaretTo (0, false);
    EXPECT_FLOAT_EQ (published (*field).caret.left(), 7.0f);
}

TEST_F (TextEditorTest, theSelectionBoxCoversTheSelectedTextAndHidesTheCaret)
{
    auto field = makeField();
    field->setText ("hello world");
    field->selectAll();

    const auto& d = published (*field);
    EXPECT_FALSE (d.showCaret);
    const float textWidth = field->getParagraph()->paragraph->getLongestLine();
    EXPECT_NEAR (d.selection.left(), 7.0f, 0.01f);
    EXPECT_NEAR (d.selection.right(), 7.0f + textWidth, 0.01f);
    EXPECT_GT (d.selection.height(), 10.0f);

    // The range 6 to 11 is "world" in "hello world". It ends with the text, so the right edge must
    // match the one from selectAll while the left edge moves in.
    field->setHighlightedRegion ({ 6, 11 });
    EXPECT_NEAR (published (*field).selection.right(), 7.0f + textWidth, 0.01f);
    EXPECT_GT (published (*field).selection.left(), 7.0f + 0.4f * textWidth) << "\"world\" starts past the middle";

    field->moveCaretTo (3, false);
    EXPECT_TRUE (published (*field).selection.isEmpty());
    EXPECT_TRUE (published (*field).showCaret);

    field->readOnly = true;
    // The caret is read after another move, so the check doesn't depend on the readOnly assignment
    // publishing anything by itself.
    field->moveCaretTo (4, false);
    EXPECT_FALSE (published (*field).showCaret) << "a read-only field shows no caret";
}

TEST_F (TextEditorTest, longTextScrollsSoTheCaretStaysBetweenTheLimits)
{
    // 100 units wide with an inset of 2: the caret stays between 7 and 100 - 4 - 7 = 89.
    auto field = makeField (100, 30);
    field->setText ("The quick brown fox jumps over the lazy dog");
    const int length = field->getLength();

    auto caretLeft = [&] { return published (*field).caret.left(); };

    for (int i = 0; i <= length; ++i)
    {
        // Each pass first jumps to the end, so the move to i starts from the fully scrolled
        // position. Small values of i then have to scroll back to the left limit, while values
        // near the length stay in view. The loop includes i == length, the position after the last
        // character.
        field->handleKey (KeyPress (KeyPress::endKey));
        field->moveCaretTo (i, false);
        EXPECT_GE (caretLeft(), 7.0f - 0.01f) << "caret at " << i;
        EXPECT_LE (caretLeft(), 89.0f + 0.01f) << "caret at " << i;
    }

    field->handleKey (KeyPress (KeyPress::endKey));
    EXPECT_NEAR (caretLeft(), 89.0f, 0.01f) << "the caret at the end sits on the right limit";
    EXPECT_LT (published (*field).textOrigin.x(), 0.0f);

    // Walking back left keeps the scroll until the caret reaches the left limit.
    const float scrolled = published (*field).textOrigin.x();
    // One character left of 89 is still well to the right of 7, so only the caret moves and the
    // text origin must stay exactly where it was.
    field->handleKey (KeyPress (KeyPress::leftKey));
    EXPECT_FLOAT_EQ (published (*field).textOrigin.x(), scrolled);

    field->handleKey (KeyPress (KeyPress::homeKey));
    EXPECT_FLOAT_EQ (published (*field).textOrigin.x(), 7.0f);
    EXPECT_FLOAT_EQ (caretLeft(), 7.0f);

    // Losing the focus scrolls back to the start.
    field->handleKey (KeyPress (KeyPress::endKey));
    ASSERT_LT (published (*field).textOrigin.x(), 0.0f);
    // The handler is called directly, so no window or real focus change is needed. It resets the
    // caret to 0 as well as the scroll.
    field->focusLost (Component::focusChangedDirectly);
    EXPECT_FLOAT_EQ (published (*field).textOrigin.x(), 7.0f);
    EXPECT_EQ (field->getCaret(), 0);
}

TEST_F (TextEditorTest, deletingFromAScrolledTextPullsItsEndBackToTheRightLimit)
{
    auto field = makeField (100, 30);
    field->setText ("The quick brown fox jumps over the lazy dog");
    field->handleKey (KeyPress (KeyPress::endKey));
    for (int i = 0; i < 10; ++i)
        field->handleKey (KeyPress (KeyPress::leftKey));
    // Going ten characters back and returning to the end leaves the text scrolled with the caret
    // at the right limit. The backspaces then shorten a text that is already scrolled, which is
    // the case under test.
    field->handleKey (KeyPress (KeyPress::endKey));
    for (int i = 0; i < 5; ++i)
        field->handleKey (KeyPress (KeyPress::backspaceKey));

    const auto& d = published (*field);
    const float textWidth = field->getParagraph()->paragraph->getLongestLine();
    // 38 of the 43 characters remain, still wider than the 82 units between the limits 7 and 89.
    // If the old scroll offset were kept, the shorter text would end left of 89 and leave a gap.
    // The paragraph is fetched after the deletions because its width has changed.
    EXPECT_NEAR (d.textOrigin.x() + textWidth, 89.0f, 0.01f);
}

//==============================================================================
/** The colours of the text the frame draws. */
std::vector<SkColor> textColours (const std::vector<SkDrawCall>& calls)
{
    // One entry per text blob, in drawing order. The result is empty when the frame draws no text,
    // so callers check for that before looping; otherwise their loop would pass without comparing
    // anything.
    std::vector<SkColor> colours;
    for (const auto& call : widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawTextBlob))
        colours.push_back (call.paint.getColor());
    return colours;
}

TEST_F (TextEditorTest, thePlaceholderShowsInItsColourWhileEmptyFocusedOrNot)
{
    // Keyboard focus needs a component that is showing on the desktop, which is why this test
    // opens a window where others call the handlers directly.
    DesktopWindow window;
    auto field = makeField();
    window.addAndMakeVisible (*field);
    field->setPlaceholder ("Preset name", kPlaceholder);

    const auto expectColour = [&field] (uint32_t colour, const char* what) {
        const auto colours = textColours (widget_test::recordFrame (*field));
        // A fatal assertion inside a lambda leaves the lambda and not the test, so the remaining
        // states are still checked after a failure.
        ASSERT_FALSE (colours.empty()) << what;
        for (auto c : colours)
            EXPECT_EQ (c, colour) << what;
    };

    expectColour (kPlaceholder, "empty, not focused");
    ASSERT_TRUE (DesktopWindow::focus (*field));
    expectColour (kPlaceholder, "empty and focused: a dialog opens this way");
    EXPECT_EQ (field->getText(), "") << "the placeholder is no text";

    field->insertTextAtCaret ("x");
    expectColour (kText, "typed into");
    field->keyPressed (KeyPress (KeyPress::backspaceKey));
    expectColour (kPlaceholder, "emptied again while focused");

    // A double click on the placeholder selects nothing of it.
    field->mouseDoubleClick (widget_test::mouseAt (*field, { 20, 10 }, {}, 2));
    EXPECT_TRUE (field->getHighlightedRegion().isEmpty());
    EXPECT_EQ (field->getText(), "");

    // The window doesn't own the field; the shared pointer does. The field is detached while both
    // objects are still alive.
    window.removeChildComponent (field.get());
}

TEST_F (TextEditorTest, theFrameIsOutlinedThickerWhenFocusedAndTheTextClipped)
{
    auto field = makeField (200, 30);
    field->setText ("abc");

    for (int focus : { 0, 1 })
    {
        SCOPED_TRACE (focus);
        // Focus is passed in as an argument for the recorded frame, so both looks can be tested
        // without a window.
        const auto calls = widget_test::recordFrame (*field, focus);
        const auto frames = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawRRect);
        // Fatal, because frames[0] to frames[2] are indexed below. The order matters too: the fill
        // lies underneath, the shade goes over it and the outline is drawn last.
        ASSERT_EQ (frames.size(), 3u) << "fill, soft shade, outline";

        // The published box (2, 2, 198, 28) drawn one unit further in on every side.
        const auto expectedFrame = SkRect::MakeLTRB (3, 3, 197, 27);
        for (const auto& f : frames)
        {
            EXPECT_EQ (f.rrect.rect(), expectedFrame);
            EXPECT_TRUE (f.paint.isAntiAlias());
        }
        EXPECT_EQ (frames[0].paint.getColor(), kBackground);
        EXPECT_EQ (frames[0].paint.getStyle(), SkPaint::kFill_Style);
        EXPECT_EQ (SkColorGetA (frames[1].paint.getColor()), 0xBFu);
        EXPECT_NE (frames[1].paint.getMaskFilter(), nullptr) << "the shade is blurred";
        EXPECT_EQ (frames[2].paint.getColor(), focus ? kFocusedOutline : kOutline);
        EXPECT_FLOAT_EQ (frames[2].paint.getStrokeWidth(), focus ? 2.0f : 1.0f);

        // The text is drawn inside the frame's clip.
        const auto clips = widget_test::drawsOf (calls, SkDrawCall::Kind::kClipRRect);
        // Exactly one rounded clip per frame. The check on the text looks at the clip in force at
        // each blob and not at the blob's own extent, so a text as short as "abc" is enough to
        // prove it.
        ASSERT_EQ (clips.size(), 1u);
        const auto text = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawTextBlob);
        ASSERT_FALSE (text.empty());
        for (const auto& t : text)
            EXPECT_LE (t.deviceClipBounds.right(), 197);
    }
}

TEST_F (TextEditorTest, theCaretBlinksWhileFocusedAndShowsAtOnceAfterAMove)
{
    auto field = makeField();
    field->setText ("abc");
    field->moveCaretTo (1, false);

    // Records one frame and finds the caret by its exact published rectangle. The result -1 means
    // that no such rectangle was drawn, which differs from 0, a caret drawn fully transparent in
    // the hidden half of the blink. Each call paints a frame and so advances the blink.
    auto caretAlpha = [&] (int focus) -> int {
        const auto calls = widget_test::recordFrame (*field, focus);
        for (const auto& r : widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawRect))
            if (r.rect == published (*field).caret)
                return (int) SkColorGetA (r.paint.getColor());
        return -1;
    };

    EXPECT_EQ (caretAlpha (0), -1) << "no caret without focus";

    std::vector<int> alphas;
    // 66 frames cover one whole blink: about 33 visible and 33 hidden.
    for (int frame = 0; frame < 66; ++frame)
        alphas.push_back (caretAlpha (1));

    EXPECT_EQ (alphas.front(), 0xFF);
    const auto visible = std::count (alphas.begin(), alphas.end(), 0xFF);
    const auto hidden = std::count (alphas.begin(), alphas.end(), 0);
    // Every frame must be either opaque or fully transparent, so a caret that fades or isn't drawn
    // at all fails here.
    EXPECT_EQ (visible + hidden, 66);
    EXPECT_NEAR ((double) visible, 33.0, 1.0);
    // One visible run, then one hidden run.
    EXPECT_TRUE (std::is_partitioned (alphas.begin(), alphas.end(), [] (int a) { return a == 0xFF; }));

    field->handleKey (KeyPress (KeyPress::rightKey));
    EXPECT_EQ (caretAlpha (1), 0xFF) << "a caret move restarts the blink visible";
}

//==============================================================================
TEST_F (TextEditorTest, theCharacterUnderThePointerIsTheOneDrawnThere)
{
    auto field = makeField (300, 30);
    field->setText ("WWWW");

    // Just right of a character's middle is its end, just left of it its start.
    for (int k = 0; k < 4; ++k)
    {
        const auto box = boxOf (*field, k, k + 1);
        const float middle = box.centerX();
        const int y = 15;
        // Rounding outwards gives a whole-number point at least half a unit beyond the middle.
        // With a middle of 14.5 the two points are 16 and 13; with 14.0 they are 15 and 13. That
        // margin absorbs the rounding already present in the box.
        EXPECT_EQ (field->getCharIndexForPoint ({ (int) std::floor (middle + 1.5f), y }), k + 1) << "character " << k;
        EXPECT_EQ (field->getCharIndexForPoint ({ (int) std::ceil (middle - 1.5f), y }), k) << "character " << k;
    }
    // Points outside the text go to its nearest end: 0 before the first character and 4, the
    // length, after the last.
    EXPECT_EQ (field->getCharIndexForPoint ({ 0, 15 }), 0);
    EXPECT_EQ (field->getCharIndexForPoint ({ 299, 15 }), 4);
}

TEST_F (TextEditorTest, clicksDragsAndDoubleClicksUseTheLaidOutWords)
{
    auto field = makeField (300, 30);
    field->setText ("hello brave world");
    const auto brave = boxOf (*field, 6, 11);
    const auto hello = boxOf (*field, 0, 5);

    // One unit inside the left edge is in the left half of "b", so the caret goes to index 6. The
    // drag ends one unit inside the right edge, in the right half of "e", which gives 11, the end
    // of the word.
    field->mouseDown (mouseAt (*field, { brave.left() + 1.0f, 15.0f }));
    EXPECT_EQ (field->getCaret(), 6);
    field->mouseDrag (mouseAt (*field, { brave.right() - 1.0f, 15.0f }));
    EXPECT_EQ (field->getSelection(), Range<int> (6, 11));

    field->mouseDoubleClick (mouseAt (*field, { hello.centerX(), 15.0f }, {}, 2));
    EXPECT_EQ (field->getSelection(), Range<int> (0, 5));
    // A double click leaves the caret at the start of the selected word, not at its end.
    EXPECT_EQ (field->getCaret(), 0);

    // The last argument is the click count. A count of 3 selects the whole text, 17 characters,
    // where 2 selects one word.
    field->mouseDoubleClick (mouseAt (*field, { hello.centerX(), 15.0f }, {}, 3));
    EXPECT_EQ (field->getSelection(), Range<int> (0, 17));

    // A popup-menu press does not move the caret.
    field->moveCaretTo (2, false);
    // Without the right button this drag would extend the selection from 2 to the end of "brave".
    // The empty range at 2 shows that it was ignored.
    field->mouseDrag (mouseAt (*field, { brave.right(), 15.0f }, ModifierKeys (ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (field->getSelection(), Range<int> (2, 2));
}

TEST_F (TextEditorTest, altArrowsMoveByTheLaidOutWords)
{
    auto field = makeField (300, 30);
    field->setText ("hello, brave world");
    field->moveCaretTo (10, false); // inside "brave"

    field->keyPressed (KeyPress (KeyPress::leftKey, ModifierKeys::altModifier, 0));
    // "brave" covers 7 to 12 in "hello, brave world". Moving left stops at its start, and moving
    // right from there stops at its end, 12, before the space and not at the next word's start,
    // 13.
    EXPECT_EQ (field->getCaret(), 7);
    field->keyPressed (KeyPress (KeyPress::rightKey, ModifierKeys::altModifier, 0));
    EXPECT_EQ (field->getCaret(), 12);
}

//==============================================================================
TEST_F (TextEditorTest, theContextMenuOffersWhatTheStateAllows)
{
    auto field = makeField();
    field->setText ("hello world");

    struct Expect
    {
        // Only the id and the enabled flag are compared. The text labels failure messages, so
        // these checks don't cover the wording shown in the menu.
        int id;
        const char* text;
        bool enabled;
    };
    auto check = [&] (std::initializer_list<Expect> expected) {
        // The menu is built anew for each check, so it reflects the selection and readOnly at that
        // moment. Nothing is shown on screen.
        auto menu = field->createContextMenu();
        PopupMenu::MenuItemIterator it (menu);
        std::vector<Expect> items;
        int separators = 0;
        while (it.next())
        {
            if (it.getItem().isSeparator)
                ++separators;
            else
                items.push_back ({ it.getItem().itemID, nullptr, it.getItem().isEnabled });
        }
        EXPECT_EQ (separators, 1);
        ASSERT_EQ (items.size(), expected.size());
        size_t i = 0;
        for (const auto& e : expected)
        {
            EXPECT_EQ (items[i].id, e.id) << e.text;
            EXPECT_EQ (items[i].enabled, e.enabled) << e.text;
            ++i;
        }
    };

    // Nothing is selected yet. Of the five items only Copy depends on the selection here; Cut and
    // Delete are expected to be enabled without one.
    check ({ { 4099, "Cut", true }, { 4100, "Copy", false }, { 4101, "Paste", true }, { 4098, "Delete", true },
             { 4102, "Select All", true } });

    field->setHighlightedRegion ({ 0, 5 });
    check ({ { 4099, "Cut", true }, { 4100, "Copy", true }, { 4101, "Paste", true }, { 4098, "Delete", true },
             { 4102, "Select All", true } });

    // Read-only turns off the three items that change the text. Copy stays enabled because "hello"
    // is still selected.
    field->readOnly = true;
    check ({ { 4099, "Cut", false }, { 4100, "Copy", true }, { 4101, "Paste", false }, { 4098, "Delete", false },
             { 4102, "Select All", true } });
}

TEST_F (TextEditorTest, theContextMenuItemsEdit)
{
    auto field = makeField();
    field->setText ("hello world");
    int changes = 0;
    // Counts change notifications, so the end of the test can show that a result matching no item
    // neither edits the text nor reports an edit.
    field->textChanged.connect ([&] { ++changes; });

    // The range takes in the space after "hello", so the clipboard must hold "hello " and the text
    // that remains starts at "world".
    field->setHighlightedRegion ({ 0, 6 });
    field->contextMenuFinished (LMXTextEditor::cutItemId);
    EXPECT_EQ (field->getText(), "world");
    EXPECT_EQ (clipboard->content, "hello ");

    field->contextMenuFinished (LMXTextEditor::selectAllItemId);
    EXPECT_EQ (field->getSelection(), Range<int> (0, 5));
    field->contextMenuFinished (LMXTextEditor::copyItemId);
    EXPECT_EQ (clipboard->content, "world");

    // The surrounding spaces are expected to be gone after the paste. "world" is still selected
    // from the previous steps, so the pasted text replaces all of it.
    clipboard->content = "  big ";
    field->contextMenuFinished (LMXTextEditor::pasteItemId);
    EXPECT_EQ (field->getText(), "big");

    field->setHighlightedRegion ({ 0, 1 });
    field->contextMenuFinished (LMXTextEditor::deleteItemId);
    EXPECT_EQ (field->getText(), "ig");

    const int before = changes;
    // JUCE reports 0 when a popup menu is dismissed without a choice, so this value must have no
    // effect.
    field->contextMenuFinished (0);
    field->contextMenuFinished (-1);
    EXPECT_EQ (field->getText(), "ig");
    EXPECT_EQ (changes, before);
}

//==============================================================================
TEST_F (TextEditorTest, textInputTargetAnswersFromTheFieldsState)
{
    auto field = makeField (200, 30);
    field->setText ("hello");
    field->moveCaretTo (3, false);

    EXPECT_EQ (field->getTotalNumChars(), 5);
    EXPECT_EQ (field->getCaretPosition(), 3);
    EXPECT_EQ (field->getTextInRange ({ 1, 3 }), "el");
    // The end lies far beyond the 5 characters and is cut off at the text's length.
    EXPECT_EQ (field->getTextInRange ({ 2, 100 }), "llo");

    const auto& d = published (*field);
    // Asks for index 0 while the caret stands at 3, so an answer worked out from the index would
    // give a different x.
    const auto caretRect = field->getCaretRectangleForCharIndex (0);
    EXPECT_EQ (caretRect, Rectangle<float> (d.caret.left(), d.caret.top(), 2.0f, 30.0f - 4.0f - 6.0f).toNearestInt())
        << "the current caret whatever index is asked";

    field->setHighlightedRegion ({ 1, 4 });
    EXPECT_EQ (field->getHighlightedRegion(), Range<int> (1, 4));
    const auto bounds = field->getTextBounds ({ 1, 4 });
    ASSERT_EQ (bounds.getNumRectangles(), 1);
    const auto sel = published (*field).selection;
    // The bounds handed to the input method are the published selection rounded to whole units, so
    // both must come from the same layout and scroll position.
    EXPECT_EQ (bounds.getRectangle (0), Rectangle<float>::leftTopRightBottom (sel.left(), sel.top(), sel.right(), sel.bottom()).toNearestInt());

    field->readOnly = true;
    EXPECT_FALSE (field->isTextInputActive());
    field->readOnly = false;
    EXPECT_TRUE (field->isTextInputActive());
    // Declared after the field and so destroyed before it, which is why the field is removed from
    // it at the end.
    Component parent;
    parent.addAndMakeVisible (*field);
    parent.setEnabled (false);
    EXPECT_FALSE (field->isTextInputActive()) << "a disabled parent disables input";
    parent.removeChildComponent (field.get());
}

TEST_F (TextEditorTest, composedTextIsUnderlinedUntilTheFocusGoes)
{
    auto field = makeField (200, 30);
    field->setText ("hello");
    Array<Range<int>> ranges;
    ranges.add ({ 1, 3 });
    field->setTemporaryUnderlining (ranges);

    const auto& d = published (*field);
    ASSERT_FALSE (d.underline.isEmpty());
    const auto under = d.underline.getBounds();
    const auto box = boxOf (*field, 1, 3);
    // The underline is a band 2 units high at the bottom of the characters 1 to 3. The other edges
    // get a tolerance of one unit because boxOf returns rounded values.
    EXPECT_NEAR (under.height(), 2.0f, 0.01f);
    EXPECT_NEAR (under.left(), box.left(), 1.0f);
    EXPECT_NEAR (under.right(), box.right(), 1.0f);
    EXPECT_NEAR (under.bottom(), box.bottom(), 1.0f);

    field->focusLost (Component::focusChangedDirectly);
    EXPECT_TRUE (published (*field).underline.isEmpty());
}

//==============================================================================
TEST_F (TextEditorTest, updateRepublishesAfterChangesWhenForcedAndWhileFocused)
{
    DesktopWindow window;
    auto field = makeField();
    window.addAndMakeVisible (*field);
    field->setText ("abc");

    // Clears what the setup may have left in the flag, so that the next read shows the effect of
    // this one update call.
    field->scaffold->dirty.store (false);
    EXPECT_TRUE (field->update (false)) << "construction asks for one update";
    // Reads and clears the flag in one step, ready for the check that an update with nothing to do
    // leaves it false.
    EXPECT_TRUE (field->scaffold->dirty.exchange (false));
    EXPECT_FALSE (field->update (false));
    EXPECT_FALSE (field->scaffold->dirty.load());
    EXPECT_TRUE (field->update (true));

    // Resizing alone does not republish the frame of an unfocused field.
    field->setSize (150, 30);
    EXPECT_EQ (published (*field).box.right(), 198.0f);
    EXPECT_FALSE (field->update (false));
    EXPECT_EQ (published (*field).box.right(), 198.0f);
    EXPECT_TRUE (field->update (true));
    // Forcing the update takes in the new width: 150 less the inset of 2.
    EXPECT_EQ (published (*field).box.right(), 148.0f);

    ASSERT_TRUE (DesktopWindow::focus (*field));
    for (int tick = 0; tick < 3; ++tick)
    {
        // Reset on every pass; otherwise a flag left over from the previous tick would satisfy the
        // check.
        field->scaffold->dirty.store (false);
        EXPECT_TRUE (field->update (false)) << "the caret blinks every frame";
        EXPECT_TRUE (field->scaffold->dirty.load());
    }

    window.removeChildComponent (field.get());
}

TEST_F (TextEditorTest, selectAllOnFocusSelectsEverythingWhenTheFieldTakesTheFocus)
{
    DesktopWindow window;
    auto field = makeField();
    window.addAndMakeVisible (*field);
    // Both flags are set before the focus arrives, since the selection is made at that moment.
    field->readOnly = true;
    field->selectAllOnFocus = true;
    field->setText ("https://www.example.com/presets");

    ASSERT_TRUE (DesktopWindow::focus (*field));
    EXPECT_EQ (field->getSelection(), Range<int> (0, field->getLength()));
    EXPECT_EQ (field->getCaret(), field->getLength());

    // A click neither moves the caret nor opens the menu.
    field->mouseDown (mouseAt (*field, { 20.0f, 15.0f }));
    field->mouseUp (mouseAt (*field, { 20.0f, 15.0f }));
    EXPECT_EQ (field->getSelection(), Range<int> (0, field->getLength()));
    // dismissAllActiveMenus returns whether any menu was open, so it serves as the check here and
    // also closes one that appeared by mistake.
    EXPECT_FALSE (PopupMenu::dismissAllActiveMenus()) << "no menu was open";

    // Copying must still work in a read-only field and takes the selection that the click left
    // untouched.
    field->keyPressed (KeyPress ('c', ModifierKeys::commandModifier, 3));
    EXPECT_EQ (clipboard->content, "https://www.example.com/presets");

    window.removeChildComponent (field.get());
}
} // namespace

namespace
{
TEST_F (TextEditorTest, aThrowingListenerNeverReachesJuce)
{
    auto field = makeField();
    field->textChanged.connect ([] { throw std::runtime_error ("listener failed"); });
    // keyPressed is what JUCE calls for a key, so an exception leaving it would unwind through
    // JUCE's own event dispatch. It has to be stopped inside the field, without undoing the edit
    // that triggered the listener.
    EXPECT_NO_THROW (field->keyPressed (KeyPress ('a', 0, 'a')));
    EXPECT_EQ (field->getText(), "a") << "the edit itself is kept";
}
} // namespace

namespace
{
// The render thread paints while the message thread types, moves and selects: run under TSan.
TEST_F (TextEditorTest, theRenderThreadPaintsWhileTheMessageThreadEdits)
{
    auto field = makeField (120, 30);
    field->setPlaceholder ("Name", kPlaceholder);
    // Done before the thread starts, so the render thread finds a node already applied with its
    // first frame.
    widget_test::applyNode (*field, 1);

    std::atomic<bool> stop { false };
    std::atomic<int> frames { 0 };
    // The thread captures this function's locals by reference, and destroying a joinable
    // std::thread ends the process. Keep fatal assertions, which return early, out of the stretch
    // between here and the join.
    std::thread renderThread ([&] {
        // Created on the render thread and used there alone, so the field's published state is
        // what the two threads share.
        skia_test::Raster raster (120, 30);
        while (! stop.load())
        {
            widget_test::paintFrame (*field, raster.canvas());
            frames.fetch_add (1);
        }
    });

    for (int i = 0; i < 300; ++i)
    {
        // Cycles through the letters a to z. The intervals 7, 11 and 50 mix the other edits in at
        // different steps: shift and left extends a selection that the next letter replaces, and
        // clearing the text brings the placeholder back into the painted frames.
        field->keyPressed (KeyPress ('a' + (i % 26), 0, (juce_wchar) ('a' + (i % 26))));
        if (i % 7 == 0)
            field->keyPressed (KeyPress (KeyPress::leftKey, ModifierKeys::shiftModifier, 0));
        if (i % 11 == 0)
            field->keyPressed (KeyPress (KeyPress::backspaceKey));
        if (i % 50 == 0)
            field->setText ({});
        field->update (false);
    }

    // Let the render thread see the last state at least once before stopping it.
    const int seen = frames.load();
    while (frames.load() < seen + 2)
        std::this_thread::yield();
    stop.store (true);
    renderThread.join();
    EXPECT_GT (frames.load(), 0);
}
} // namespace
