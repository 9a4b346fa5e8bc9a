/*
 * A draggable number field: mouse movement becomes parameter values, and a painter draws the value
 * as a level with its text. The constructors set up geometry, painter and focus ring; after that
 * mouseDown fixes the drag's origin and mouseDrag either moves continuously through dragToValue
 * or, with Command alone held, in whole plain-value steps. The painter keeps a smoothed level of
 * its own that follows the value handed to it with each frame. One horizontal-or-vertical choice
 * from the record governs cursor, drag axis and indicator alike.
 */
#include "gui/controls/LMXNumberControl.h"

#include <algorithm>
#include <cmath>

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkRRect.h"

namespace juce
{

namespace
{
    constexpr int32_t kStyleUnderline = 11;
    constexpr int32_t kStyleTextOnly = 9;
    constexpr float kShortestSpan = 124.0f;
    constexpr float kValueMs = 150.0f;

    // Replaces the colour's alpha and keeps its RGB. The alpha must lie in 0 to 255, as 0x26
    // (about 15 %) does.
    SkColor withAlpha (SkColor colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

    /** The scale at which a text line fits the width of its box: 1 when it fits, smaller when
        it would not. A trim's "+30.0" is wider than its field, and the field's rounded clip
        would otherwise cut its sign off. */
    float fittingScale (const LMXTextLine& line, float boxWidth)
    {
        const auto width = line.bounds().width();
        return width > boxWidth && boxWidth > 0.0f ? boxWidth / width : 1.0f;
    }

    /** Draws a text line in a box, narrowed to fit the box's width. */
    void drawFitted (const LMXTextLine& line, SkCanvas* canvas, const SkRect& box)
    {
        line.draw (canvas, box.x(), box.y(), box.width(), box.height(), fittingScale (line, box.width()));
    }

    /** Where a text line's runs land when drawn in a box, as drawFitted places them. */
    SkRect placedTextBounds (const LMXTextLine& line, const SkRect& box)
    {
        // Must use the same box and scale as drawFitted, or the gap cut into the indicator would
        // not match the text.
        return line.placementMatrix (box.x(), box.y(), box.width(), box.height(), fittingScale (line, box.width()))
            .mapRect (line.bounds());
    }
}

//==============================================================================
LMXControl::Options LMXNumberControl::optionsFor (const LMXParameterInfo& record)
{
    // Works from the record alone, because the result is needed while the base class is still
    // being constructed.
    Options options;
    options.entryKind = (record.unitKind == kUnitHertz && record.skew == kSkewLogarithmic) ? kEntryNumberOrNote : kEntryNumber;
    options.wrap = 0;
    options.holdGesture = 1;
    options.invertWheel = 0;
    const bool taps = record.tapScale != 0.0f;
    // A non-zero tapScale turns on tapping and the swallowing of key repeats together; clicks
    // count as taps too, except on a slider.
    options.ignoreAutoRepeat = taps ? 1 : 0;
    options.tapAllowed = taps ? 1 : 0;
    options.clicksAreTaps = (taps && record.controlKind != kControlSlider) ? 1 : 0;
    return options;
}

// The checked at() throws std::out_of_range for an index beyond the table.
LMXNumberControl::LMXNumberControl (LMXAudioParameter* p, uint32_t index)
    : LMXNumberControl (p, kParameterInfoTable.at (index))
{
}

LMXNumberControl::LMXNumberControl (LMXAudioParameter* p, const LMXParameterInfo& source)
    : LMXControl (p, source, optionsFor (source))
{
    construct();
}

void LMXNumberControl::construct()
{
    const auto& body = info.innerRect;
    bodyBounds = { body.x, body.y, body.width, body.height };
    // The number of pixels that covers the whole range: the body's longer side, but at least 124,
    // so a 40 by 20 field does not race through its values.
    dragSpan = std::max ({ body.width, body.height, kShortestSpan });

    // Comes after bodyBounds is set, because the painter's constructor copies it.
    controlPainter = std::make_shared<ControlPainter> (*this, record, displayedValue.load());
    installPainter (controlPainter);

    auto& ring = *focusRingData;
    if (info.controlStyle == kStyleTextOnly)
        ring.outset = 2.0f;

    // The underline style gets a ring 2 wider on each side and 2 lower at top and bottom: a 100 by
    // 30 body gives 104 by 26.
    const auto r = info.controlStyle == kStyleUnderline ? Rectangle<float> (body.x - 2.0f, body.y + 2.0f, body.width + 4.0f, body.height - 4.0f)
                                                         : bodyBounds;
    ring.placeOn (r);
    ring.cornerRadius = info.focusRingRadius;
    ring.setColourFromRGB (Painter::recordColour (info, painter->dataMover.staging.theme));
    ring.visible = true;

    updateMouseCursor();
    updateEnabledState();
    valueChanged();
    update (true);
}

LMXNumberControl::~LMXNumberControl() = default;

//==============================================================================
void LMXNumberControl::updateMouseCursor()
{
    if (midiLearnActive)
        setMouseCursor (MouseCursor::ParentCursor);
    else
        setMouseCursor (horizontal() ? MouseCursor::LeftRightResizeCursor : MouseCursor::UpDownResizeCursor);
}

// The exchange is tested before the typed text, so the dirty flag is consumed even while typing
// forces the rebuild anyway.
void LMXNumberControl::updatePainterData()
{
    painter->animations[Painter::valueAnimation].setDuration (kValueMs);

    // Typed text is rebuilt every tick, so its caret blinks.
    if (textDirty.exchange (false) || typedText.isNotEmpty())
        updateTextData();
}

void LMXNumberControl::mouseDown (const MouseEvent& e)
{
    if (beginPress (e))
        return;

    dragStart.set (e.getPosition());
}

void LMXNumberControl::mouseDrag (const MouseEvent& e)
{
    if (beginDrag (e.mods.getRawFlags(), e.mouseWasDraggedSinceMouseDown(), bodyBounds.getCentre()))
        return;

    if (! dragStart.isValid())
        return;

    const auto point = e.getPosition();
    const auto dx = point.x - dragStart.get().x;
    const auto dy = point.y - dragStart.get().y;

    // An exact comparison: Command together with another modifier takes the continuous path.
    if (e.mods.withoutMouseButtons().getRawFlags() != ModifierKeys::commandModifier)
    {
        // The offset is measured from the press and the start value stays put, so rounding does
        // not build up over a long drag.
        if (dragStartValue.isValid())
            dragToValue (stepLevel (e.mods.getRawFlags()), dragStartValue.get(), { static_cast<float> (dx), static_cast<float> (dy) });
        return;
    }

    // Command: whole fine steps, three times their own distance each.
    const auto d = horizontal() ? dx : dy;
    if (std::abs (d) <= 1 || ! dragStartValue.isValid())
        return;

    const auto start = dragStartValue.get();
    // Steps are counted from the start value snapped to the plain grid. J below is the drag
    // distance, in pixels, that one step from there covers.
    const auto m = quantisePlain (parameterIndex, 0, denormalise (parameterIndex, start));
    const bool goingUp = horizontal() ? dx > 0 : dy <= 0;
    const auto oneStep = static_cast<float> (stepNeighbours (parameterIndex, goingUp, m).toDouble());
    const auto J = std::fabs (dragSpan * (normalise (parameterIndex, m + (goingUp ? oneStep : -oneStep)) - start));

    // One step takes 3 * J pixels, with a floor of 3. At J = 2, a move of 12 pixels gives n = 2;
    // at J = 0.62 each step takes 3 pixels.
    const auto n = nearest (static_cast<float> (d) / (J > 1.0f ? 3.0f * J : 3.0f));
    // The origin stays where it was, so slow movement adds up until it makes a step.
    if (n == 0.0f)
        return;

    const bool raises = horizontal() ? n > 0.0f : n < 0.0f;
    const auto step = static_cast<float> (stepNeighbours (parameterIndex, raises, m).toDouble());
    // Screen y grows downwards, so a vertical move of -12 at J = 2 gives n = -2 and raises the
    // value by two steps.
    const auto v = horizontal() ? m + n * step : m - n * step;
    if (v == m)
        return;

    // Value and origin move on together; otherwise the next event would count the same distance
    // again.
    dragStartValue.set (setPlainValue (false, v));
    dragStart.set (point);
}

float LMXNumberControl::dragToValue (int level, float start, Point<float> delta)
{
    // With a span of 124 and a start of 0.5, dragging 31 pixels up gives 0.5 + 31 / 124 = 0.75.
    auto x = horizontal() ? start + delta.x / dragSpan : start - delta.y / dragSpan;
    // Written as a negated comparison so that NaN also ends up at 0.
    if (! (x > 0.0f))
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;

    x = quantiseNormalised (parameterIndex, level, x);
    // setValue alone does not tell the parameter's listeners, so the message is sent separately
    // with the same quantised value.
    parameter->setValue (x);
    parameter->sendValueChangedMessageToListeners (x);
    return x;
}

//==============================================================================
LMXNumberControl::ControlPainter::ControlPainter (LMXNumberControl& owner, std::shared_ptr<const LMXParameterInfo> record, float value)
    : LMXControlPainter (owner, kNumAnimations, std::move (record), value),
      bodyBounds (owner.bodyBounds),
      dragsVertically (owner.info.dragHorizontal != 0 ? 0 : 1),
      shownLevel (value)
{
}

void LMXNumberControl::ControlPainter::paintControl (SkCanvas* canvas, const Data& data)
{
    const auto& record = *info;
    // shownLevel carries over between frames as the start of the next smoothing step; the clamp
    // keeps the geometry and the square root below in range.
    shownLevel = std::clamp (animations[valueAnimation].smooth (shownLevel, data.value), 0.0f, 1.0f);
    const auto level = shownLevel;
    const auto ink = recordColour (record, data.theme);
    const auto bx = bodyBounds.getX(), by = bodyBounds.getY(), bw = bodyBounds.getWidth(), bh = bodyBounds.getHeight();
    const LMXTextLine* line = data.text != nullptr ? &data.text->numberLine : nullptr;

    SkPaint paint;
    paint.setAntiAlias (true);

    if (record.controlStyle == kStyleUnderline)
    {
        // In a body 40 high the bar runs from 24 to 30 below the top and the text box from 4 to
        // 16. This style returns before the rounded clip is set.
        paint.setColor (withAlpha (ink, 0xD9));
        canvas->drawRect (SkRect::MakeLTRB (bx, by + bh / 2.0f + 4.0f, bx + level * bw, by + bh / 2.0f + 10.0f), paint);
        if (line != nullptr)
            drawFitted (*line, canvas, SkRect::MakeXYWH (bx, by + bh / 2.0f - 16.0f, bw, 12.0f));
        return;
    }

    const auto saveCount = canvas->save();
    const auto body = SkRect::MakeXYWH (bx, by, bw, bh);
    canvas->clipRRect (SkRRect::MakeRectXY (body, record.focusRingRadius, record.focusRingRadius), SkClipOp::kIntersect, true);

    if (record.controlStyle == kStyleTextOnly)
    {
        if (line != nullptr)
            drawFitted (*line, canvas, SkRect::MakeXYWH (bx + 2.0f, by, bw - 4.0f, bh));
        canvas->restoreToCount (saveCount);
        return;
    }

    // The indicator's knob is smallest in the middle of the range and largest at its ends.
    const auto knobRadius = 2.0f + 2.0f * std::sqrt (std::fabs (1.0f - 2.0f * level));
    const auto textBox = line != nullptr ? placedTextBounds (*line, body) : SkRect::MakeEmpty();

    SkPath indicator;
    SkRect gap;
    if (dragsVertically != 0)
    {
        // The fill's top edge: level 0.25 in a body 40 high puts it 30 below the top. The
        // rectangle reaches past the body's bottom, where the clip cuts it off.
        const auto t = by + bh * (1.0f - level);
        paint.setColor (withAlpha (ink, 0x26));
        canvas->drawRect (SkRect::MakeLTRB (bx, t, bx + bw, t + bh), paint);
        gap = SkRect::MakeLTRB (textBox.left() - 4.0f, textBox.top() - 3.0f, textBox.right() + 4.0f, textBox.bottom() + 3.0f);
        // Line and knob share one path, so their overlap is filled once and the translucent ink
        // does not darken there.
        indicator.addRect (SkRect::MakeLTRB (bx, t - 0.5f, bx + bw, t + 0.5f));
        indicator.addCircle (bx + bw / 2.0f, t, knobRadius);
        paint.setColor (withAlpha (ink, 0xB2));
    }
    else
    {
        const auto e = bx + level * bw;
        paint.setColor (withAlpha (ink, 0x26));
        canvas->drawRect (SkRect::MakeLTRB (bx, by, e, by + bh), paint);
        gap = SkRect::MakeLTRB (textBox.left() - 4.0f, textBox.top() - 2.0f, textBox.right() + 4.0f, textBox.bottom() + 2.0f);
        indicator.addRect (SkRect::MakeLTRB (e - 0.5f, by, e + 0.5f, by + bh));
        indicator.addCircle (e, by + bh / 2.0f, knobRadius);
        paint.setColor (withAlpha (ink, 0xCC));
    }

    // The indicator passes behind the text, never through it.
    canvas->save();
    if (line != nullptr && ! textBox.isEmpty())
        canvas->clipRRect (SkRRect::MakeRectXY (gap, 2.0f, 2.0f), SkClipOp::kDifference, true);
    canvas->drawPath (indicator, paint);
    // Drops the gap clip before the text is drawn, since it would cut away the very area the text
    // occupies.
    canvas->restore();

    if (line != nullptr)
        drawFitted (*line, canvas, body);

    canvas->restoreToCount (saveCount);
}

} // namespace juce
