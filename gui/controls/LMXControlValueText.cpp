// The value text of LMXControl: the shaped number, unit and caret handed to the painter.

#include "gui/controls/LMXControl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/toolkit/LMXFontId.h"
#include "gui/toolkit/LMXTextHelpers.h"
#include "gui/toolkit/LMXTextStyle.h"
#include "processor/LMXParameterText.h"

namespace juce
{

namespace
{
    constexpr uint32_t kOutlineColour = 0xFF111111;
    constexpr int32_t kCentred = 1;

    /** The unit glyphs stand a little back from the number. */
    constexpr float kUnitAlpha = 0.6f;
    // Size of the space before the unit, as a share of the number's size: a number of size 16 gets
    // a space of size 4.
    constexpr float kGapSizeFactor = 0.25f;

    /** One blink cycle of the caret is about 66 rebuilds (editor ticks), visible in the first half. */
    constexpr float kCaretPhaseStep = 0.0151515165f;

    /** An axis name as a four-byte tag, big-endian; shorter names give fewer bytes, none gives 0. */
    SkFourByteTag axisTag (const std::string& name)
    {
        // Each further character pushes the earlier ones up by one byte: "wght" gives 0x77676874
        // and "ab" gives 0x6162.
        SkFourByteTag tag = 0;
        for (std::size_t i = 0; i < std::min<std::size_t> (name.size(), 4); ++i)
            tag = (tag << 8) | static_cast<uint8_t> (name[i]);
        return tag;
    }

    uint32_t withAlpha (uint32_t argb, long alpha) noexcept
    {
        // The clamp keeps the alpha within its one byte. An alpha of 128 turns 0xFF204060 into
        // 0x80204060.
        return (argb & 0x00FFFFFFu) | (static_cast<uint32_t> (std::clamp (alpha, 0L, 255L)) << 24);
    }

    uint32_t alphaOf (uint32_t argb) noexcept { return argb >> 24; }
}

// Builds a new text object on each call and publishes it to the painter. The returned rectangle
// covers the number line alone, without the separate unit line, and is empty when that line has no
// extent.
Rectangle<float> LMXControl::updateTextData()
{
    auto data = std::make_shared<LMXControlTextData>();

    if (typedText.isNotEmpty())
    {
        ValueTextRequest request;
        request.part = 0;
        request.typed = 1;
        request.text.set (typedText);
        formatValueText (data->numberLine, request);
    }
    else
    {
        // Quantised before formatting, so the text names a step of the parameter even while the
        // displayed value lies between two.
        const auto plain = quantisePlain (parameterIndex, 0, denormalise (parameterIndex, displayedValue.load()));
        ValueTextRequest request;
        request.value.set (plain);

        if (isSketchType)
        {
            request.part = 1;
            formatValueText (data->numberLine, request);
            request.part = 2;
            formatValueText (data->unitLine, request);
        }
        else
        {
            formatValueText (data->numberLine, request);
        }
    }

    // Measured before the move below, which leaves `data` null.
    const auto joined = data->numberLine.bounds();

    painter->dataMover.staging.text = std::move (data);
    painter->dataMover.publish();

    if (joined.isEmpty())
        return {};
    return { joined.fLeft, joined.fTop, joined.width(), joined.height() };
}

void LMXControl::formatValueText (LMXTextLine& line, const ValueTextRequest& request)
{
    const auto& staged = painter->dataMover.staging;
    const auto* style = &info.valueTextStyles.at (0);

    const auto axesOf = [] (const LMXValueTextStyle& entry)
    {
        std::vector<LMXTextStyle::Coordinate> axes;
        for (const auto& [name, value] : entry.languageOverrides)
            axes.push_back ({ axisTag (name), value });
        return axes;
    };

    // Chosen from the first style, before a special value may switch to the second. It selects the
    // form of the unit glyphs further down.
    const auto glyphStyle = style->fontId == LMXFontIds::textVariable ? (info.controlKind == kControlSlider ? 2 : 1) : 0;

    String number, unit;
    bool allowed = true;

    if (request.typed == 1)
    {
        number = request.text.get();

        // A sign right after the note letter becomes the musical sign; "bb3" is b3 (the letter
        // itself is the first "b"), so only a second character counts.
        if (number.indexOfChar ('#') == 1)
            number = number.substring (0, 1) + LMXHelpers::unitToGlyphs ("#", 0) + number.substring (2);
        else if (number.indexOfChar ('b') == 1)
            number = number.substring (0, 1) + LMXHelpers::unitToGlyphs ("b", 0) + number.substring (2);

        // Upper case has to come last: "eb3" turned into "EB3" first would no longer match the
        // lower-case 'b' tested above.
        number = number.toUpperCase();
    }
    else
    {
        const auto value = request.value.get();
        allowed = parameter->isValueAllowed (value);

        // Part 1 asks for the number alone and part 2 for the unit alone; other values put both on
        // the same line.
        if (request.part != 2)
        {
            const auto formatted = LMXParameterText::formatValue (parameterIndex, true, staged.language, false, value);
            number = formatted.text;
            if (formatted.isSpecial && info.valueTextStyles.size() >= 2)
                style = &info.valueTextStyles[1];
        }

        if (request.part != 1)
            unit = LMXHelpers::unitToGlyphs (LMXParameterText::getUnitText (parameterIndex, false, value), glyphStyle);
    }

    // Read only now, since a special value may have switched `style` above.
    const auto fontId = style->fontId;
    const auto size = style->size;
    const auto axes = axesOf (*style);

    auto colour = Painter::resolveColour (info, staged.theme, staged.dimmed != 0);
    // A value that isn't allowed is shown at half its opacity: alpha 255 gives 127.5, rounded to
    // 128.
    if (! allowed)
        colour = withAlpha (colour, static_cast<long> (std::nearbyint (static_cast<double> (alphaOf (colour)) * 0.5)));

    // Lowered before the line is emptied and raised again as the last step, so a reader that
    // checks it doesn't take a half-filled line.
    line.ready.store (false);
    line.width = 0.0f;
    line.runs.clear();
    line.alignment = info.textVariant;

    line.appendText (number.toStdString(), LMXTextStyle (fontId, colour, kCentred, kOutlineColour, 0, size, axes));

    if (unit.isNotEmpty())
    {
        // With the variable text font the unit is one size smaller and follows directly; with
        // other fonts it keeps the size and a narrow space goes in between.
        auto unitSize = size;
        if (fontId == LMXFontIds::textVariable)
            unitSize = size - 1.0f;
        else
            line.appendText (" ", LMXTextStyle (fontId, colour, kCentred, kOutlineColour, 0, size * kGapSizeFactor));

        // Based on the colour after the halving above, so both reductions add up: 255 gives 153,
        // and an already halved 128 gives 77.
        const auto unitColour = withAlpha (colour, std::lround (static_cast<float> (alphaOf (colour)) * kUnitAlpha));
        line.appendText (unit.toStdString(), LMXTextStyle (LMXFontIds::numbers, unitColour, kCentred, kOutlineColour, 0, unitSize));
    }

    if (request.typed == 1)
    {
        // The phase moves once per rebuild, not with the clock. Typing sets it to 0, so the caret
        // shows right after a key press.
        const auto phase = std::fmod (caretPhase.load() + kCaretPhaseStep, 1.0f);
        caretPhase.store (phase);
        // In the hidden half the caret is still appended, fully transparent, so the line keeps its
        // width while it blinks.
        const auto caretColour = phase < 0.5f ? colour : withAlpha (colour, 0);
        line.appendText ("|", LMXTextStyle (fontId, caretColour, kCentred, kOutlineColour, 0, size));
    }

    line.ready.store (true);
}

} // namespace juce
