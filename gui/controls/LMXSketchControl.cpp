/*
 * Pointer events are handed on to the sketch after the control has dealt with its own hover,
 * tooltip and focus state. What the sketch writes into the painter's atomics comes back in two
 * places: hitTest() decides from it whether the control is under the pointer, and paintControl()
 * places, turns and clips the value text by it. Both constructors end in construct(), which
 * installs the painter before the first update.
 */
#include "gui/controls/LMXSketchControl.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkRRect.h"
#include "processor/LMXParameterText.h"

namespace juce
{

LMXControl::Options LMXSketchControl::optionsFor (const LMXParameterInfo& record)
{
    // A record without a unit is entered as a choice and wraps; one with a unit is a number that
    // does not wrap, and hertz also accepts notes.
    Options options;
    if (record.unitKind == kUnitNone)
    {
        options.entryKind = kEntryChoice;
        options.wrap = 1;
    }
    else
    {
        options.entryKind = record.unitKind == kUnitHertz ? kEntryNumberOrNote : kEntryNumber;
        options.wrap = 0;
    }
    options.holdGesture = 1;
    // A tapScale of exactly 0 turns tapping off. Otherwise key auto-repeat is ignored too, and
    // clicks count as taps except on a slider record.
    const bool taps = record.tapScale != 0.0f;
    options.ignoreAutoRepeat = taps ? 1 : 0;
    options.tapAllowed = taps ? 1 : 0;
    options.clicksAreTaps = (taps && record.controlKind != kControlSlider) ? 1 : 0;
    return options;
}

LMXSketchControl::LMXSketchControl (LMXAudioParameter* p, uint32_t index, Component* sketch)
    : LMXSketchControl (p, kParameterInfoTable.at (index), sketch)
{
}

// The sketch is a plain pointer, not owned: it may be null, but otherwise must outlive the events
// passed to it.
LMXSketchControl::LMXSketchControl (LMXAudioParameter* p, const LMXParameterInfo& source, Component* sketch)
    : LMXControl (p, source, optionsFor (source)), sketchComponent (sketch)
{
    construct();
}

void LMXSketchControl::construct()
{
    // Clicks are this control's by its own hit test, not JUCE's rectangle.
    setInterceptsMouseClicks (false, false);
    setMouseClickGrabsKeyboardFocus (true);
    focusRingData->outset = 2.0f;

    // hitTest() uses the painter without a null check, so it is made before anything else can need
    // it.
    controlPainter = std::make_shared<ControlPainter> (*this, record, displayedValue.load());
    installPainter (controlPainter);

    updateMouseCursor();
    updateEnabledState();
    valueChanged();
    update (true);
}

LMXSketchControl::~LMXSketchControl() = default;

//==============================================================================
template <typename Callback>
void LMXSketchControl::passOn (const MouseEvent& event, Callback&& callback)
{
    if (sketchComponent != nullptr)
        callback (*sketchComponent, event.getEventRelativeTo (sketchComponent));
}

void LMXSketchControl::mouseMove (const MouseEvent& e)
{
    passOn (e, [] (Component& c, const MouseEvent& m) { c.mouseMove (m); });
}

void LMXSketchControl::mouseEnter (const MouseEvent& e)
{
    setHovered (true);
    if (tooltipsEnabled.load())
        publishTooltip();
    passOn (e, [] (Component& c, const MouseEvent& m) { c.mouseEnter (m); });
}

void LMXSketchControl::mouseExit (const MouseEvent& e)
{
    // Withdrawn without asking tooltipsEnabled, which may have been switched off since the tooltip
    // appeared.
    withdrawTooltip();
    setHovered (false);
    passOn (e, [] (Component& c, const MouseEvent& m) { c.mouseExit (m); });
}

void LMXSketchControl::mouseDown (const MouseEvent& e)
{
    withdrawTooltip();
    setHovered (false);

    // With the preference at 0 any click takes the focus; otherwise only a click count of exactly
    // 2 does. If the control is still without focus afterwards, the editor gets it back, all
    // before the sketch sees the press.
    if (getWantsKeyboardFocus() && isEnabled() && (doubleClickEntryPref.load() == 0 || e.getNumberOfClicks() == 2))
        grabKeyboardFocus();
    if (! hasKeyboardFocus (false))
        returnFocusToEditor();

    passOn (e, [] (Component& c, const MouseEvent& m) { c.mouseDown (m); });
}

void LMXSketchControl::mouseDrag (const MouseEvent& e)
{
    passOn (e, [] (Component& c, const MouseEvent& m) { c.mouseDrag (m); });
}

void LMXSketchControl::mouseUp (const MouseEvent& e)
{
    passOn (e, [] (Component& c, const MouseEvent& m) { c.mouseUp (m); });
}

bool LMXSketchControl::hitTest (int x, int y)
{
    if (hitOnlyWhenShown && controlPainter->hidden)
        return false;

    const auto bounds = controlPainter->hitBounds.load();
    if (bounds.isEmpty())
        return false;

    // The rounded corners do not count as hit: for a 40 by 40 area at the origin with radius 10,
    // (1, 1) misses and (5, 5) hits.
    Path shape;
    shape.addRoundedRectangle (bounds, controlPainter->cornerRadius.load());
    return shape.contains (Point<float> (static_cast<float> (x), static_cast<float> (y)), 1.0f);
}

void LMXSketchControl::focusGained (FocusChangeType cause)
{
    // False because the focus is already arriving and need not be grabbed again.
    toFront (false);
    LMXControl::focusGained (cause);
}

void LMXSketchControl::updatePainterData()
{
    // The exchange comes first so that the flag is cleared even while typed text forces a rebuild
    // on its own.
    if (textDirty.exchange (false) || typedText.isNotEmpty())
        updateTextData();

    auto text = String (info.name != nullptr ? info.name : "");
    if (showValueInTooltip)
    {
        // The displayed value is normalised, so it is converted to plain units and quantised
        // before it is formatted.
        const auto plain = quantisePlain (parameterIndex, 0, denormalise (parameterIndex, displayedValue.load()));
        text += ": " + LMXParameterText::getTextWithUnit (*parameter, 0, plain).trimEnd();
    }

    if (text != getTooltipText())
        setTooltipText (text);
}

//==============================================================================
LMXSketchControl::ControlPainter::ControlPainter (LMXSketchControl& owner, std::shared_ptr<const LMXParameterInfo> record, float value)
    : LMXControlPainter (owner, kNumAnimations, std::move (record), value)
{
}

void LMXSketchControl::ControlPainter::paintControl (SkCanvas* canvas, const Data& data)
{
    // Drawn ahead of the bounds check, so empty paintBounds drop only the value text, while hidden
    // drops both.
    if (! hidden && drawCallback)
        drawCallback (canvas, *this);

    const auto r = paintBounds.load();
    if (hidden || r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;

    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const auto angle = rotation.load();
    const auto radius = cornerRadius.load();
    const auto saveCount = canvas->save();
    // Skia takes degrees, so a quarter turn of pi/2 becomes 90. Rotating before the clip turns the
    // clip with the text.
    if (angle != 0.0f)
        canvas->rotate (angle * 180.0f / 3.14159265358979f, x + w / 2.0f, y + h / 2.0f);
    canvas->clipRRect (SkRRect::MakeRectXY (SkRect::MakeXYWH (x, y, w, h), radius, radius), SkClipOp::kIntersect, true);

    if (data.text != nullptr)
    {
        // Four units stay free on each side, so a width of 60 leaves 52; the unit line sits 11.5
        // below the number.
        data.text->numberLine.draw (canvas, x + 4.0f, y - 3.0f, std::max (w - 8.0f, 0.0f), std::max (h - 2.0f, 0.0f), 1.0f);
        data.text->unitLine.draw (canvas, x + 4.0f, y + 8.5f, std::max (w - 8.0f, 0.0f), std::max (h - 2.0f, 0.0f), 1.0f);
    }

    canvas->restoreToCount (saveCount);
}

} // namespace juce
