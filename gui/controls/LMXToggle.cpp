/*
 * Shows a parameter with a few discrete values as a set of rectangles, one per state, and moves a
 * highlight to the current one. The constructor puts the rectangles into a state object that the
 * painter refers to as well. Clicks, drags and keys are resolved to a state by position or by
 * stepping and sent to the parameter; updatePainterData then slides the highlight to the rectangle
 * of the displayed value and publishes it for the render side. paintControl draws either a
 * two-part switch or a row of labels with a frame.
 */
#include "gui/controls/LMXToggle.h"

#include <algorithm>
#include <cmath>

#include "gui/controls/LMXIndexedControl.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkRRect.h"

namespace juce
{

namespace
{
    constexpr int32_t kSwitchStyle = 7;
    // Compared with the record's controlKind, whereas the constant above is compared with its
    // controlStyle; the two numbers are not of one series.
    constexpr int32_t kSteppingToggle = 8;
    constexpr float kSlideMs = 75.0f;

    /** The click that gave the toggle the keyboard focus does not flip it on release. */
    constexpr int64_t kClickFocusGuardMs = 51;

    // A rectangle smaller than twice the amount ends with size 0 rather than a negative one.
    Rectangle<float> insetBy (Rectangle<float> r, float amount)
    {
        return { r.getX() + amount, r.getY() + amount, std::max (r.getWidth() - 2.0f * amount, 0.0f),
                 std::max (r.getHeight() - 2.0f * amount, 0.0f) };
    }

    Rectangle<float> grownBy (Rectangle<float> r, float amount)
    {
        return { r.getX() - amount, r.getY() - amount, std::max (r.getWidth() + 2.0f * amount, 0.0f),
                 std::max (r.getHeight() + 2.0f * amount, 0.0f) };
    }

    // The right and bottom edges are exclusive, so a point on the border between two adjoining
    // rectangles belongs to one of them.
    bool inside (Rectangle<float> r, Point<float> p)
    {
        return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
    }

    SkRect toSkRect (Rectangle<float> r) { return SkRect::MakeXYWH (r.getX(), r.getY(), r.getWidth(), r.getHeight()); }

    bool isArrow (int code)
    {
        return code == KeyPress::upKey || code == KeyPress::downKey || code == KeyPress::leftKey || code == KeyPress::rightKey;
    }
}

//==============================================================================
LMXControl::Options LMXToggle::optionsFor (const LMXParameterInfo& record)
{
    Options options;
    options.entryKind = kEntryChoice;
    options.wrap = 0;
    options.holdGesture = 1;
    options.invertWheel = 0;
    options.ignoreAutoRepeat = 1;
    options.tapAllowed = record.tapScale != 0.0f ? 1 : 0;
    options.clicksAreTaps = (options.tapAllowed != 0 && record.controlKind != kControlSlider) ? 1 : 0;
    return options;
}

LMXToggle::LMXToggle (LMXAudioParameter* p, uint32_t index, const std::vector<LMXLayoutRect>& stateRectangles)
    : LMXControl (p, index, optionsFor (kParameterInfoTable.at (index)))
{
    // Filled in completely before it is handed to state, and state is set before the painter is
    // made, because the painter's constructor dereferences it.
    auto shared = std::make_shared<SharedState>();
    // The layout uses the same origin as the control's bounds. A state at x 130 in a control at x
    // 100 is stored at 30, ready to compare with mouse positions.
    for (const auto& r : stateRectangles)
        shared->stateRectangles.emplace_back (r.x - info.bounds.x, r.y - info.bounds.y, r.width, r.height);
    shared->labelMode = info.controlKind == kControlToggle && info.controlStyle != kSwitchStyle;
    state = std::move (shared);

    controlPainter = std::make_shared<ControlPainter> (*this, record, displayedValue.load());
    // Done before the painter is installed, so that the labels exist for the first frame and are
    // not touched by two threads at once.
    if (state->labelMode)
        controlPainter->buildIconPath (controlPainter->dataMover.staging);

    controlPainter->animations[Painter::valueAnimation].setDuration (kSlideMs);
    installPainter (controlPainter);

    updateMouseCursor();
    updateEnabledState();
    valueChanged();
    update (true);
}

LMXToggle::~LMXToggle() = default;

//==============================================================================
int LMXToggle::currentState() const
{
    // The plain value itself serves as the index into the rectangles, so rectangle 0 stands for
    // the value 0. selectStateAt relies on the same numbering.
    return static_cast<int> (quantisePlain (parameterIndex, 0, denormalise (parameterIndex, displayedValue.load())));
}

int LMXToggle::stateAt (Point<float> point) const
{
    const auto& rects = state->stateRectangles;
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (inside (rects[i], point))
            return static_cast<int> (i);
    // The gaps between the rectangles give -1, which callers must test before indexing.
    return -1;
}

void LMXToggle::toggle()
{
    const auto plain = quantisePlain (parameterIndex, 0, denormalise (parameterIndex, displayedValue.load()));
    auto next = plain + static_cast<float> (getStepRatio (parameterIndex, 1, plain).toDouble());
    // Past the last value it goes round to the first: with a range of 0 to 1 and a step of 1, the
    // value 1 gives 2 and so 0.
    if (next > info.maxValue)
        next = info.minValue;
    setPlainValue (false, next);
}

void LMXToggle::selectStateAt (Point<float> point)
{
    const auto i = stateAt (point);
    if (i < 0)
        return;

    // Doesn't check whether the state is current already, so a drag within one rectangle sets its
    // value and notifies the listeners on each event.
    const auto n = normalise (parameterIndex, static_cast<float> (i));
    parameter->setValue (n);
    parameter->sendValueChangedMessageToListeners (n);
}

//==============================================================================
void LMXToggle::mouseMove (const MouseEvent& e)
{
    const auto i = stateAt (e.position);
    // A state without a long label, or a point between states, leaves the tooltip as it was.
    if (i >= 0 && static_cast<std::size_t> (i) < info.longLabels.size() && info.longLabels[static_cast<std::size_t> (i)] != nullptr)
        setTooltipText (String (info.longLabels[static_cast<std::size_t> (i)]));

    LMXControl::mouseMove (e);
}

void LMXToggle::mouseDown (const MouseEvent& e)
{
    // A row's empty space, around and between its states, is the editor's background, as a
    // radio group's is its window's in the hosts' toolkits: a press there chooses nothing and
    // leaves no control with the keyboard focus (JUCE gave it this one on the way in), so that
    // Return is the host's again. Its context menu and MIDI learn are the whole control's.
    if (info.controlStyle != kSwitchStyle && stateAt (e.position) < 0 && ! e.mods.isPopupMenu() && ! midiLearnActive)
    {
        returnFocusToEditor();
        return;
    }

    if (beginPress (e))
        return;

    const auto current = currentState();
    const auto& rects = state->stateRectangles;
    if (current >= 0 && static_cast<std::size_t> (current) < rects.size() && inside (rects[static_cast<std::size_t> (current)], e.position))
        return;   // the current state: decided on release

    // The switch flips for a press anywhere outside the current half, gaps included; other styles
    // take the state under the pointer.
    if (info.controlStyle == kSwitchStyle)
        toggle();
    else
        selectStateAt (e.position);
}

void LMXToggle::mouseDrag (const MouseEvent& e)
{
    // Unless the base class takes the drag, the state follows the pointer from rectangle to
    // rectangle; over a gap the last one stays.
    if (! beginDrag (e.mods.getRawFlags(), e.mouseWasDraggedSinceMouseDown(), e.position))
        selectStateAt (e.position);
}

void LMXToggle::mouseUp (const MouseEvent& e)
{
    if (! isPressed())
        return;

    // This is the release half of the click that mouseDown put off. Comparing the value at the
    // press with the displayed one keeps a press that has already switched from being flipped
    // back. The press must also have begun on a state and not have become a drag.
    if (static_cast<int> (info.valueCount) == 2 && ! e.mouseWasDraggedSinceMouseDown() && dragStartValue.isValid()
        && dragStartValue.get() == displayedValue.load() && pressTime - clickFocusTime >= kClickFocusGuardMs
        && stateAt (e.mouseDownPosition) >= 0)
        toggle();

    LMXControl::mouseUp (e);
}

void LMXToggle::resized()
{
    update (true);
}

//==============================================================================
bool LMXToggle::keyDown (const KeyEvent& event)
{
    // Return presses the state the focus ring is on, the current one, as a click on it does: a
    // two-state toggle flips, and a choice among more keeps its value, the key going on as on
    // any control with nothing typed (a host's dialog applies on it).
    if (event.keyPress.getKeyCode() == KeyPress::returnKey && static_cast<int> (info.valueCount) == 2)
    {
        // This gesture stays open while Return is held; keyUp closes it.
        parameter->beginGesture (kKeySource);
        toggle();
        return true;
    }
    return LMXControl::keyDown (event);
}

bool LMXToggle::keyUp (const KeyEvent& event)
{
    const auto code = event.keyPress.getKeyCode();
    if (code == KeyPress::returnKey)
    {
        parameter->endGesture (kKeySource);
        return true;
    }

    if (isArrow (code))
    {
        // A release can arrive with no gesture open, for instance when the arrow was pressed while
        // another control had the focus, so the count is tested first.
        if (parameter->getGestureCount (kKeySource) >= 1)
            parameter->endGesture (kKeySource);
        return true;
    }
    return false;
}

void LMXToggle::arrowKeyStep (const KeyEvent& event)
{
    const auto code = event.keyPress.getKeyCode();
    const auto modifiers = event.keyPress.getModifiers().getRawFlags();
    const bool downwards = code == KeyPress::downKey || code == KeyPress::leftKey;

    // A held key repeats but is released once, so just the first event opens a gesture; otherwise
    // keyUp would leave some open.
    if (! event.repeat)
        parameter->beginGesture (kKeySource);

    const auto stepByKey = [&]
    {
        if (downwards)
            stepDown (modifiers);
        else
            stepUp (modifiers);
    };

    // These toggles go by the value alone: up and right raise it, down and left lower it.
    if (info.controlKind == kSteppingToggle)
    {
        stepByKey();
        return;
    }

    // With two states each arrow means "the other one", whichever way it points.
    if (static_cast<int> (info.valueCount) == 2)
    {
        toggle();
        return;
    }

    // Move between the rectangles as they lie on screen.
    const auto& rects = state->stateRectangles;
    const auto current = currentState();
    // At either end of the range the missing neighbour is replaced by the current state, whose
    // distance below is 0 and so counts as lying in neither direction.
    const auto previous = static_cast<float> (current) <= info.minValue ? current : current - 1;
    const auto next = static_cast<float> (current) >= info.maxValue ? current : current + 1;

    const auto count = static_cast<int> (rects.size());
    // If the values don't match the rectangles one for one, positions say nothing and the key
    // steps by value instead.
    if (current < 0 || current >= count || previous < 0 || previous >= count || next < 0 || next >= count)
    {
        stepByKey();
        return;
    }

    const bool horizontalKey = code == KeyPress::leftKey || code == KeyPress::rightKey;
    const auto direction = (code == KeyPress::leftKey || code == KeyPress::upKey) ? -1.0f : 1.0f;
    const auto centre = [&] (int i)
    {
        const auto& r = rects[static_cast<std::size_t> (i)];
        return horizontalKey ? r.getCentreX() : r.getCentreY();
    };
    const auto towards = [&] (int i)
    {
        // Gives 1 when state i lies more than a pixel away in the direction of the key, -1 when it
        // lies the opposite way and 0 when it is level. With centres at 20, 60 and 100 and the
        // middle one current, the right key gives -1 for the previous state and 1 for the next.
        const auto d = (centre (i) - centre (current)) * direction;
        return d > 1.0f ? 1 : (d < -1.0f ? -1 : 0);
    };

    const auto towardsPrevious = towards (previous);
    const auto towardsNext = towards (next);

    // Equal results mean that the layout doesn't decide, as with the up key in a horizontal row,
    // so the key steps by value. In a column with state 0 at the top, the down key finds the next
    // state below and steps the value up. If neither neighbour lies that way, as at the end of a
    // row, nothing changes.
    if (towardsPrevious == towardsNext)
        stepByKey();
    else if (towardsPrevious == 1)
        stepDown (modifiers);
    else if (towardsNext == 1)
        stepUp (modifiers);
}

//==============================================================================
void LMXToggle::updatePainterData()
{
    const auto& rects = state->stateRectangles;
    if (rects.empty())
        return;

    // A value beyond the rectangles shows on the nearest one instead of reading past the end.
    const auto current = std::clamp (currentState(), 0, static_cast<int> (rects.size()) - 1);
    auto target = rects[static_cast<std::size_t> (current)];
    if (info.controlStyle == kSwitchStyle)
        target = insetBy (target, 2.25f);

    const auto& animation = painter->animations[Painter::valueAnimation];
    // Position and size are eased separately, so the highlight also changes shape on the way
    // between states of different widths.
    highlight = { animation.smooth (highlight.getX(), target.getX()), animation.smooth (highlight.getY(), target.getY()),
                  animation.smooth (highlight.getWidth(), target.getWidth()), animation.smooth (highlight.getHeight(), target.getHeight()) };
    controlPainter->highlight.store (highlight);

    auto& ring = *focusRingData;
    // paintControl enlarges its frame by the same amount; a change to one needs the other, or ring
    // and frame part.
    const auto frame = info.controlKind == kSteppingToggle ? grownBy (highlight, 1.0f) : highlight;
    ring.placeOn (frame);
    ring.cornerRadius = info.focusRingRadius;
    ring.setColourFromRGB (Painter::recordColour (info, painter->dataMover.staging.theme));
    ring.visible = true;
}

//==============================================================================
LMXToggle::ControlPainter::ControlPainter (LMXToggle& owner, std::shared_ptr<const LMXParameterInfo> record, float value)
    : LMXControlPainter (owner, kNumAnimations, std::move (record), value),
      state (*owner.state),
      drawing (LMXSharedInstance<LMDrawingJSON>::get())
{
}

void LMXToggle::ControlPainter::buildIconPath (const Data& data)
{
    labels.clear();
    const auto& record = *info;
    const auto count = static_cast<int> (record.valueCount);
    const auto opacity = static_cast<float> (resolveColour (record, data.theme, data.dimmed != 0) >> 24) / 255.0f;

    for (int i = 0; i < count; ++i)
    {
        LMDrawableList list;
        LMXIndexedControl::getValueString (list, *drawing, static_cast<uint32_t> (record.index), i, data.language, data.theme);
        // If the first state has no drawing, the control goes without labels altogether. A later
        // empty list is still added, because labels and rectangles are matched by index.
        if (i == 0 && list.empty())
            return;

        list.opacity = opacity;
        labels.push_back (std::move (list));
    }
}

void LMXToggle::ControlPainter::paintControl (SkCanvas* canvas, const Data& data)
{
    const auto h = highlight.load();
    // The exchange comes first, so the flag is used up even by a control that has no labels.
    if (rebuild.exchange (false) && state.labelMode)
        buildIconPath (data);

    const auto& record = *info;
    const auto c = recordColour (record, data.theme);
    const auto& rects = state.stateRectangles;
    // The state comes from this frame's data, not from the highlight, which may still be sliding:
    // colours change at once while the knob is on its way.
    const auto index = static_cast<int> (quantisePlain (static_cast<uint32_t> (record.index), 0,
                                                        denormalise (static_cast<uint32_t> (record.index), data.value)));

    SkPaint paint;
    paint.setAntiAlias (true);

    if (record.controlStyle == kSwitchStyle)
    {
        if (rects.size() < 2)
            return;

        // The knob's rectangle is inset by 2.25, so the ring and bar sit 2 pixels inside its edge.
        const auto offRect = insetBy (rects[0], 4.25f);
        const auto onRect = insetBy (rects[1], 4.25f);
        const auto ringCentre = offRect.getCentre();
        const auto ringRadius = offRect.getWidth() / 2.0f;
        const auto bar = SkRect::MakeXYWH (onRect.getX() + (onRect.getWidth() - 1.0f) * 0.5f, onRect.getY() + 0.25f, 1.0f, onRect.getHeight() - 0.5f);
        const auto knobCentre = h.getCentre();
        const auto knobRadius = h.getWidth() / 2.0f;

        SkPaint ring;
        ring.setAntiAlias (true);
        ring.setStyle (SkPaint::kStroke_Style);
        ring.setStrokeWidth (0.75f);

        if (index == 1)
        {
            // The knob is drawn before the ring and the bar in both cases, as it would otherwise
            // cover the symbol it rests on.
            paint.setColor (c);
            canvas->drawCircle (knobCentre.x, knobCentre.y, knobRadius, paint);
            ring.setColor ((c & 0x00FFFFFFu) | 0x80000000u);
            canvas->drawCircle (ringCentre.x, ringCentre.y, ringRadius, ring);
            paint.setColor (0xD9FFFFFFu);
            canvas->drawRect (bar, paint);
        }
        else
        {
            // When off, the knob and the bar share a washed-out shade of the control's colour,
            // darker for theme 1.
            const auto off = Colour (c).withMultipliedSaturation (0.2f).withBrightness (data.theme == 1 ? 0.25f : 0.8f);
            paint.setColor (off.getARGB());
            canvas->drawCircle (knobCentre.x, knobCentre.y, knobRadius, paint);
            canvas->drawRect (bar, paint);
            // Cuts the ring out of the knob instead of painting it, so what lies beneath the
            // canvas content shows through.
            ring.setBlendMode (SkBlendMode::kClear);
            canvas->drawCircle (ringCentre.x, ringCentre.y, ringRadius, ring);
        }
        return;
    }

    // The labels, each centred in its rectangle by the size of its drawing.
    for (std::size_t i = 0; i < labels.size() && i < rects.size(); ++i)
    {
        const auto joined = labels[i].drawnBounds();

        const auto& r = rects[i];
        // Rounded before centring so that labels don't start from fractions of a rectangle: x 10.4
        // and width 50.3 become 10 and 50, and a label 20 wide starts at 10 + 15 = 25.
        const auto x = std::round (r.getX()), y = std::round (r.getY()), w = std::round (r.getWidth()), hh = std::round (r.getHeight());
        const auto saveCount = canvas->save();
        canvas->translate (x + (w - joined.width()) * 0.5f, y + (hh - joined.height()) * 0.5f);
        labels[i].draw (canvas);
        canvas->restoreToCount (saveCount);
    }

    const auto frame = record.controlKind == kSteppingToggle ? grownBy (h, 1.0f) : h;
    SkPaint outline;
    outline.setAntiAlias (true);
    outline.setStyle (SkPaint::kStroke_Style);
    // The stroke is centred on the frame's edge, one pixel inside and one outside.
    outline.setStrokeWidth (2.0f);
    outline.setColor ((c & 0x00FFFFFFu) | 0xBF000000u);
    canvas->drawRRect (SkRRect::MakeRectXY (toSkRect (frame), record.focusRingRadius, record.focusRingRadius), outline);
}

} // namespace juce
