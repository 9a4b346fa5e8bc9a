// Typed value entry of LMXControl: characters, commit and cancel.

#include "gui/controls/LMXControl.h"

#include <optional>

namespace juce
{

// Returns true when the key has been used here and false when it is left to others. The named keys
// are matched by key code first; the rest are judged by the character they type.
bool LMXControl::handleTypedEntryKey (const KeyEvent& event)
{
    const auto& key = event.keyPress;
    const auto code = key.getKeyCode();

    if (code == KeyPress::tabKey)
    {
        // The entry is applied before the focus question is settled, so the typed value also
        // counts when Tab is then left to the host.
        commitTypedEntry();
        const bool onlyShift = key.getModifiers().withoutMouseButtons() == ModifierKeys (ModifierKeys::shiftModifier);
        // An order that ends at its ends (the editor in a host's window) has no control past
        // this one: Tab is left to the host, whose focus order goes on.
        if (! hasFocusOrderBeyond (! onlyShift))
            return false;
        moveKeyboardFocusToSibling (! onlyShift);
        return true;
    }

    if (code == KeyPress::returnKey)
    {
        const auto committed = commitTypedEntry();
        // With this preference at 1, Return gives the focus back and is taken even with nothing
        // typed. Otherwise it is taken only if there was an entry to commit.
        if (doubleClickEntryPref.load() == 1)
        {
            returnFocusToEditor();
            return true;
        }
        return committed;
    }

    if (code == KeyPress::escapeKey)
    {
        // Taken even with nothing typed: it hands the focus back to the editor, and the next
        // Escape, which no control takes, is the host's (a host's dialog closes on it).
        cancelTypedEntry();
        returnFocusToEditor();
        return true;
    }

    if (code == KeyPress::backspaceKey)
        return deleteLastTypedChar();

    return appendTypedChar (key.getTextCharacter());
}

bool LMXControl::appendTypedChar (juce_wchar c)
{
    // Keys without a character (function keys, forward delete) type nothing.
    if (c == 0)
        return false;

    // These shortcuts count only as the first character; later in an entry the same characters go
    // through the checks below.
    if (typedText.isEmpty())
    {
        if (c == '`')
        {
            commitTypedEntry();
            if (hasFocusOrderBeyond (false))
                moveKeyboardFocusToSibling (false);
            return true;
        }

        if ((c == 't' || c == 'T') && options.tapAllowed != 0)
        {
            tap (kKeyTaps, wallClockMs());
            return true;
        }
    }

    if (options.entryKind == kEntryChoice && c <= 255 && CharacterFunctions::isDigit (c))
    {
        setTypedText (typedText + String::charToString (c));
        requestRepaint();
        caretPhase.store (0.0f);

        // Whether to wait for another digit depends on the parameter's record, not on the digits
        // typed so far. When waiting, the text stays uncommitted and the time of the last digit is
        // kept.
        if (LMXTypedEntry::choiceMayContinue (info))
        {
            lastTypedTime = steadyClock->nowNs();
            choiceEntryPending = true;
        }
        else
        {
            commitTypedEntry();
        }
        return true;
    }

    if (typedText.isEmpty() && CharacterFunctions::isWhitespace (c))
        return false;

    // The text is tested as a whole, so whether a character is accepted can depend on what stands
    // before it.
    const auto candidate = typedText + String::charToString (c);
    if (LMXTypedEntry::acceptsText (options.entryKind, allowsTempoEntry, candidate))
    {
        setTypedText (candidate);
        requestRepaint();
        caretPhase.store (0.0f);
        return true;
    }

    // A refused character is still taken while an entry is open, so it can't trigger something
    // else halfway through.
    return typedText.isNotEmpty();
}

bool LMXControl::deleteLastTypedChar()
{
    const auto kind = options.entryKind;
    if ((kind != kEntryNumber && kind != kEntryNumberOrNote && kind != kEntryFraction) || typedText.isEmpty())
        return false;

    setTypedText (typedText.dropLastCharacters (1));
    caretPhase.store (0.0f);
    requestRepaint();
    needsUpdate.store (true);
    return true;
}

void LMXControl::cancelTypedEntry()
{
    if (options.entryKind == kEntryNone)
        return;

    setTypedText ({});
    if (options.entryKind != kEntryChoice)
    {
        requestRepaint();
        needsUpdate.store (true);
    }
}

// Returns true once there was text to commit, even if it resolves to no value; the text is then
// dropped and the parameter stays as it was.
bool LMXControl::commitTypedEntry()
{
    if (typedText.isEmpty() || options.entryKind == kEntryNone)
        return false;

    std::optional<float> value;

    if (options.entryKind == kEntryChoice)
    {
        value = LMXTypedEntry::resolveChoice (typedText, parameterIndex, info, [this] (float v) { return parameter->isValueAllowed (v); });
        setTypedText ({});
    }
    else
    {
        const auto tempo = hostTempo.isValid() ? std::optional<double> (hostTempo.value) : std::nullopt;
        value = LMXTypedEntry::parseValue (typedText, info, allowsTempoEntry, tempo);
        // Cleared after parsing but before the parameter changes, so code that reacts to the
        // change finds no entry open.
        cancelTypedEntry();
    }

    if (value.has_value())
    {
        parameter->beginGesture (kKeySource);
        setPlainValue (true, *value);
        // For a momentary parameter the gesture is still open when this method returns.
        if (info.momentary != 1)
            parameter->endGesture (kKeySource);

        if (options.entryKind == kEntryChoice)
            painter->animations[Painter::freeAnimation2].start();
    }
    return true;
}

void LMXControl::setTypedText (const String& text)
{
    // Unchanged text stops here, so clearing an empty entry doesn't run the callback.
    if (text == typedText)
        return;

    typedText = text;
    if (typedTextCallback)
        typedTextCallback (text);
}

} // namespace juce
