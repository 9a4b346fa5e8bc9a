#include "gui/controls/LMXKeyHandler.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace juce;

namespace
{
    /** A component with the key mix-in that records what reaches it. Keys count as down while
        they are in `down`; time is whatever `clockMs` says. */
    struct KeyComponent : public Component, public LMXKeyHandler
    {
        using Component::keyPressed;
        using Component::keyStateChanged;
        using LMXKeyHandler::keyPressed;
        using LMXKeyHandler::keyStateChanged;

        KeyComponent()
        {
            setClock ([this] { return clockMs; });
            setKeyStateQuery ([this] (int code) { return down.count (code) != 0; });
        }

        bool keyDown (const KeyEvent& event) override
        {
            downs.push_back (event);
            if (onKeyDown)
                onKeyDown (event);
            return handleDowns;
        }

        bool keyUp (const KeyEvent& event) override
        {
            ups.push_back (event);
            return true;
        }

        /** JUCE: a key press and the key held. */
        bool press (int code)
        {
            down.insert (code);
            return keyPressed (KeyPress (code), this);
        }

        /** JUCE: keys let go, then one state change. */
        bool release (std::initializer_list<int> codes)
        {
            for (const auto code : codes)
                down.erase (code);
            return keyStateChanged (false, this);
        }

        int64_t clockMs = 1000;
        std::set<int> down;
        bool handleDowns = true;
        std::function<void (const KeyEvent&)> onKeyDown;
        std::vector<KeyEvent> downs;
        std::vector<KeyEvent> ups;
    };

    class KeyHandlerTest : public ::testing::Test
    {
    protected:
        ScopedJuceInitialiser_GUI juceInitialiser;
        KeyComponent keys;
    };
}

//==============================================================================
TEST_F (KeyHandlerTest, AutoRepeatsArePassedOnAsRepeatsOrSwallowed)
{
    ASSERT_TRUE (keys.press (KeyPress::upKey));
    keys.clockMs = 1500;
    ASSERT_TRUE (keys.press (KeyPress::upKey));   // auto-repeat: the key is still held
    keys.clockMs = 1530;
    ASSERT_TRUE (keys.press (KeyPress::upKey));

    ASSERT_EQ (keys.downs.size(), 3u);
    EXPECT_FALSE (keys.downs[0].repeat);
    EXPECT_TRUE (keys.downs[1].repeat);
    EXPECT_TRUE (keys.downs[2].repeat);
    EXPECT_EQ (keys.downs[2].time, 1530);
    EXPECT_EQ (keys.downs[0].origin, &keys);

    keys.clockMs = 1600;
    EXPECT_TRUE (keys.release ({ KeyPress::upKey }));
    ASSERT_EQ (keys.ups.size(), 1u);
    EXPECT_EQ (keys.ups[0].time, 1600);
    EXPECT_EQ (keys.ups[0].keyPress.getKeyCode(), KeyPress::upKey);

    // Swallowed: the repeat is handled but never reaches keyDown.
    KeyComponent quiet;
    quiet.setIgnoreAutoRepeat (true);
    quiet.press (KeyPress::rightKey);
    EXPECT_TRUE (quiet.press (KeyPress::rightKey));
    EXPECT_TRUE (quiet.press (KeyPress::rightKey));
    EXPECT_EQ (quiet.downs.size(), 1u);
}

TEST_F (KeyHandlerTest, EachReleasedKeyGetsOneKeyUpInKeyCodeOrder)
{
    keys.press (KeyPress::rightKey);
    keys.press (KeyPress::upKey);
    keys.press ('a');
    ASSERT_EQ (keys.numHeldKeys(), 3u);

    // Only "a" is still down after this change.
    keys.clockMs = 2000;
    EXPECT_TRUE (keys.release ({ KeyPress::rightKey, KeyPress::upKey }));
    ASSERT_EQ (keys.ups.size(), 2u);
    EXPECT_LT (keys.ups[0].keyPress.getKeyCode(), keys.ups[1].keyPress.getKeyCode());
    EXPECT_EQ (keys.ups[0].downTime, 1000);
    EXPECT_TRUE (keys.isKeyHeld ('a'));

    // A state change with the key going down, or with nothing released, calls nothing.
    EXPECT_FALSE (keys.keyStateChanged (true, &keys));
    EXPECT_FALSE (keys.keyStateChanged (false, &keys));
    EXPECT_EQ (keys.ups.size(), 2u);
}

TEST_F (KeyHandlerTest, UnhandledKeysAndOtherComponentsKeysAreNotHeld)
{
    keys.handleDowns = false;
    EXPECT_FALSE (keys.press ('x'));
    EXPECT_FALSE (keys.isKeyHeld ('x'));

    Component other;
    keys.handleDowns = true;
    EXPECT_FALSE (keys.keyPressed (KeyPress ('y'), &other));
    EXPECT_FALSE (keys.keyPressed (KeyPress ('y'), nullptr));
    EXPECT_FALSE (keys.isKeyHeld ('y'));
    EXPECT_EQ (keys.downs.size(), 1u);   // only the unhandled 'x' reached keyDown

    keys.press ('z');
    keys.down.clear();
    EXPECT_FALSE (keys.keyStateChanged (false, &other));
    EXPECT_TRUE (keys.isKeyHeld ('z'));
}

TEST_F (KeyHandlerTest, AKeyWhoseKeyDownClearedTheHeldKeysIsNotRecorded)
{
    keys.press (KeyPress::leftKey);

    // Tab moves the focus away: the focus change forgets the held keys during the key-down.
    keys.onKeyDown = [this] (const LMXKeyHandler::KeyEvent& event)
    {
        if (event.keyPress.getKeyCode() == KeyPress::tabKey)
            keys.forgetHeldKeys();
    };

    EXPECT_TRUE (keys.press (KeyPress::tabKey));
    EXPECT_FALSE (keys.isKeyHeld (KeyPress::tabKey));
    EXPECT_FALSE (keys.isKeyHeld (KeyPress::leftKey));
    EXPECT_TRUE (keys.ups.empty());   // forgotten without key-ups

    // The next key is recorded again.
    keys.onKeyDown = nullptr;
    keys.press (KeyPress::downKey);
    EXPECT_TRUE (keys.isKeyHeld (KeyPress::downKey));
}

TEST_F (KeyHandlerTest, ReleaseAllKeysSendsKeyUpsWithTheirDownTimes)
{
    keys.press (KeyPress::upKey);
    keys.clockMs = 1200;
    keys.press (KeyPress::downKey);

    keys.clockMs = 3000;
    keys.releaseAllKeys();

    ASSERT_EQ (keys.ups.size(), 2u);
    EXPECT_EQ (keys.numHeldKeys(), 0u);
    for (const auto& up : keys.ups)
        EXPECT_EQ (up.time, 3000);
    EXPECT_LT (keys.ups[0].keyPress.getKeyCode(), keys.ups[1].keyPress.getKeyCode());

    const auto upKeyEvent = keys.ups[0].keyPress.getKeyCode() == KeyPress::upKey ? keys.ups[0] : keys.ups[1];
    EXPECT_EQ (upKeyEvent.downTime, 1000);

    // Nothing is held, so a later state change sends no second key-up.
    keys.down.clear();
    keys.keyStateChanged (false, &keys);
    EXPECT_EQ (keys.ups.size(), 2u);
}
