/*
 * Turns JUCE's key callbacks into paired key-down and key-up calls around one map of held keys.
 * keyPressed passes a press to processKeyDown, which records the key once keyDown has accepted it;
 * keyStateChanged polls the recorded keys and sends keyUp for those no longer down. Handlers may
 * clear the map from inside a callback, so the code finishes its own map changes before calling
 * them or checks keysReset afterwards.
 */
#include "gui/controls/LMXKeyHandler.h"

#include <utility>
#include <vector>

namespace juce
{

namespace
{
    int64_t wallClockMs() { return Time::currentTimeMillis(); }
    bool juceKeyIsDown (int keyCode) { return KeyPress::isKeyCurrentlyDown (keyCode); }
}

LMXKeyHandler::LMXKeyHandler() : clock (wallClockMs), keyIsDown (juceKeyIsDown) {}

LMXKeyHandler::~LMXKeyHandler() = default;

//==============================================================================
bool LMXKeyHandler::keyPressed (const KeyPress& key, Component* origin)
{
    if (! handlesKeysFor (origin))
        return false;

    const auto t = now();
    return processKeyDown ({ key, t, t, false, origin });
}

bool LMXKeyHandler::keyStateChanged (bool isKeyDown, Component* origin)
{
    if (! handlesKeysFor (origin) || isKeyDown)
        return false;

    // A key-up handler may change the held keys (release them all, move the focus): walk a
    // snapshot of the codes and skip those that are gone by the time they come up.
    std::vector<int> codes;
    codes.reserve (heldKeys.size());
    for (const auto& entry : heldKeys)
        codes.push_back (entry.first);

    bool handled = false;
    for (const auto code : codes)
    {
        const auto held = heldKeys.find (code);
        if (held == heldKeys.end() || keyIsDown (code))
            continue;

        // Copied and erased before the call, so keyUp already sees the key as released and may
        // change the map freely.
        auto event = held->second;
        heldKeys.erase (held);
        event.time = now();
        // keyUp stands left of the ||, so a key still gets its key-up after an earlier one was
        // handled.
        handled = keyUp (event) || handled;
    }
    return handled;
}

bool LMXKeyHandler::handlesKeysFor (Component* component)
{
    // The cast gives null for a component that is no key handler, which then compares unequal.
    return component != nullptr && dynamic_cast<LMXKeyHandler*> (component) == this;
}

//==============================================================================
bool LMXKeyHandler::processKeyDown (KeyEvent event)
{
    const auto code = event.keyPress.getKeyCode();

    if (const auto held = heldKeys.find (code); held != heldKeys.end())
    {
        if (ignoreAutoRepeat)
            return true;
        event.repeat = true;
    }

    // Cleared just before keyDown, so a true value afterwards can only come from a reset during
    // that call.
    keysReset = false;
    if (! keyDown (event))
        return false;

    if (keysReset)
        return true;

    heldKeys.insert_or_assign (code, event);
    return true;
}

void LMXKeyHandler::releaseAllKeys()
{
    keysReset = true;
    // The map is emptied first, so isKeyHeld answers false for these keys during their key-ups.
    auto released = std::exchange (heldKeys, {});

    for (auto& [code, event] : released)
    {
        event.time = now();
        keyUp (event);
    }
}

void LMXKeyHandler::forgetHeldKeys()
{
    keysReset = true;
    heldKeys.clear();
}

void LMXKeyHandler::setClock (Clock newClock)
{
    clock = newClock ? std::move (newClock) : Clock (wallClockMs);
}

void LMXKeyHandler::setKeyStateQuery (KeyStateQuery newQuery)
{
    keyIsDown = newQuery ? std::move (newQuery) : KeyStateQuery (juceKeyIsDown);
}

} // namespace juce
