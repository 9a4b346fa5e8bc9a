/*
 * Turns the value of one parameter into a handle on a straight track, and turns presses, drags and
 * arrow keys on it back into values. The mouse handlers change the value through the base class
 * and keep a press point and a press value, from which a drag is measured. updatePainterData then
 * eases the handle towards the place of the displayed value, publishes it atomically to the
 * painter and lays the focus ring round it. Handle rectangles are kept in a coordinate system of
 * their own; computeKnobGeometry maps them to the component for hit testing, ring and painting
 * alike, so the three agree.
 */
#include "gui/controls/LMXSlider.h"

#include <cmath>

#include "gui/toolkit/LMXColourIds.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkMaskFilter.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkRRect.h"
#include "platform/skia/effects/SkBlurMask.h"
#include "processor/LMXParameterText.h"

namespace juce
{

namespace
{
    constexpr int32_t kStyleOutlined = 1;
    constexpr int32_t kStylePill = 10;
    constexpr int32_t kStyleUnderlined = 11;

    /** Horizontal handles lean back by 44 degrees. */
    constexpr float kLeanRadians = -0.76794487f;

    constexpr float kDragHandleMs = 50.0f;
    constexpr float kMoveHandleMs = 100.0f;

    constexpr int kShiftOrCommand = ModifierKeys::shiftModifier | ModifierKeys::commandModifier;

    // Mouse button flags are stripped so that mouseDown can compare the result for equality with a
    // single modifier; with the pressed button's flag left in, that test could not match.
    int keyModifiers (const MouseEvent& e) noexcept { return e.mods.withoutMouseButtons().getRawFlags(); }

    // Both sides are row-major, so the six values go across in order; the last row 0 0 1 keeps the
    // matrix affine.
    SkMatrix toSkMatrix (const AffineTransform& t) noexcept
    {
        return SkMatrix::MakeAll (t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12, 0.0f, 0.0f, 1.0f);
    }

    SkRect toSkRect (Rectangle<float> r) noexcept { return SkRect::MakeXYWH (r.getX(), r.getY(), r.getWidth(), r.getHeight()); }
}

//==============================================================================
LMXControl::Options LMXSlider::optionsFor (const LMXParameterInfo& record)
{
    Options options;
    // Both conditions are needed for note entry: a hertz record with another skew falls through to
    // plain numbers.
    if (record.unitKind == kUnitHertz && record.skew == kSkewLogarithmic)
        options.entryKind = kEntryNumberOrNote;
    else if (record.unitKind == kUnitFraction)
        options.entryKind = kEntryFraction;
    else
        options.entryKind = kEntryNumber;

    options.holdGesture = 1;
    // A tapScale of zero stands for "no tapping" and leaves these three options at their defaults.
    // LMXTapState multiplies or divides by the same field, so tapping makes sense just for a
    // non-zero scale.
    if (record.tapScale != 0.0f)
    {
        options.ignoreAutoRepeat = 1;
        options.tapAllowed = 1;
        options.clicksAreTaps = record.controlKind != kControlSlider ? 1 : 0;
    }
    return options;
}

LMXSlider::Geometry LMXSlider::makeGeometry (const LMXParameterInfo& record, int32_t rangeRole, uint32_t knobWidth)
{
    Geometry g;
    g.rangeRole = rangeRole;
    g.style = record.controlStyle;
    g.horizontal = record.dragHorizontal != 0;
    g.handleWidth = static_cast<float> (knobWidth);
    // A pill starts as a square of the knob width, with room for no text; updatePainterData
    // enlarges it when the text is to show.
    g.handleHeight = g.style == kStylePill ? g.handleWidth : 20.0f;
    g.trackX = record.innerRect.x;
    g.trackY = record.innerRect.y;
    g.trackW = record.innerRect.width;
    g.trackH = record.innerRect.height;
    g.labelGap = rangeRole != 0 ? 11.0f : 0.0f;
    return g;
}

// The bounds-checked lookup runs before the base class is built, so a bad index throws with
// nothing to undo.
LMXSlider::LMXSlider (LMXAudioParameter* p, uint32_t index, int32_t rangeRole, uint32_t knobWidth)
    : LMXSlider (p, kParameterInfoTable.at (index), rangeRole, knobWidth)
{
}

// The order of initialisation matters: geometry reads info, which belongs to the base, and handle
// reads geometry, which the class declares ahead of it. Moving handle above geometry in the class
// would size it from an unset value.
LMXSlider::LMXSlider (LMXAudioParameter* p, const LMXParameterInfo& source, int32_t rangeRole, uint32_t knobWidth)
    : LMXControl (p, source, optionsFor (source)),
      geometry (makeGeometry (info, rangeRole, knobWidth)),
      handle (0.0f, 0.0f, geometry.handleWidth, geometry.handleHeight)
{
    // The style tests come second and overwrite the range value: a pill inside a range control
    // gets 2, not 2.5.
    if (rangeRole != 0)
        focusRingData->outset = 2.5f;
    if (geometry.style == kStyleUnderlined)
        focusRingData->outset = 1.0f;
    else if (geometry.style == kStylePill)
        focusRingData->outset = 2.0f;

    // The painter's constructor copies geometry, so it can't be made before that member is set.
    // updatePainterData works through both the painter and controlPainter, hence both are in place
    // before the calls below that refresh the control.
    controlPainter = std::make_shared<ControlPainter> (*this, record, displayedValue.load());
    installPainter (controlPainter);
    // Gives the render side a handle of the right size before an update has computed its place.
    controlPainter->handleRect.store (handle);

    updateMouseCursor();
    updateEnabledState();
    valueChanged();
    update (true);
}

LMXSlider::~LMXSlider() = default;

//==============================================================================
AffineTransform LMXSlider::computeKnobGeometry (const Geometry& g, bool shift, float x, float w, float h, float componentHeight)
{
    const auto cx = x + w / 2.0f;

    if (g.rangeRole == 1 || g.rangeRole == 2)
    {
        // s runs from 1 at the left end of the track through 0 in the middle to -1 at the right
        // end, so the handle leans towards the centre. With trackX 10, trackW 200, w 40 and cx 10,
        // s is 100 / 100 = 1 and tx is 40 * 0.5 * 0.33 = 6.6 to the right.
        const auto s = shift ? (g.trackW / 2.0f + g.trackX - cx) / (g.trackW / 2.0f) : 0.0f;
        const auto d = g.style == kStylePill ? 12.0f : 4.0f;
        const auto tx = w * s * 0.5f * 0.33f;
        // Horizontal handles are centred on y = 0, so ty is the y of their centre line. With the
        // gap of 11 and h 20 in a style other than the pill, it is 5.5 + 5 + 5 = 15.5 from the top
        // for role 2 and the same distance from the bottom for role 1.
        const auto ty = g.rangeRole == 2 ? g.labelGap / 2.0f + 5.0f + h / d
                                         : componentHeight - g.labelGap / 2.0f - 5.0f - h / d;
        return AffineTransform::translation (tx, ty);
    }

    if (g.rangeRole != 0)
        return {};

    if (g.style == kStyleUnderlined)
        return AffineTransform::translation (g.handleWidth / 2.0f, 0.0f);

    if (g.horizontal)
    {
        // The pill takes an angle of zero, which turns the matrix below into a plain move down to
        // the track.
        const auto a = g.style == kStylePill ? -0.0f : kLeanRadians;
        const auto c = std::cos (a), s = std::sin (a);
        const auto centreY = g.trackY + g.trackH / 2.0f;
        // Rotates about (cx, 0) and then moves down to the track's centre line. The point (cx, 0)
        // lands on (cx, centreY), so the lean does not disturb the handle's position along the
        // track.
        return AffineTransform (c, -s, cx - cx * c, s, c, centreY - cx * s);
    }

    // A vertical handle's y is already in component coordinates; its x is centred on 0 and needs
    // the track's centre added.
    return AffineTransform::translation (g.trackX + g.trackW / 2.0f, 0.0f);
}

Point<float> LMXSlider::handleCentreInParent() const
{
    const auto t = computeKnobGeometry (geometry, false, handle.getX(), handle.getWidth(), handle.getHeight(),
                                        static_cast<float> (getHeight()));
    // The result is the bounding box of the turned rectangle; its centre is still the handle's
    // centre, because a rotation keeps the rectangle symmetric about it.
    const auto mapped = Rectangle<float> (handle).transformedBy (t);
    return getBoundsInParent().getPosition().toFloat() + mapped.getCentre();
}

Path LMXSlider::handleOutline() const
{
    Path outline;
    outline.addRoundedRectangle (handle, info.focusRingRadius);
    // Uses the shifted placement, as the painter and the focus ring do, so that a press is tested
    // against the handle where it is drawn.
    outline.applyTransform (computeKnobGeometry (geometry, true, handle.getX(), handle.getWidth(), handle.getHeight(),
                                                 static_cast<float> (getHeight())));
    return outline;
}

Point<float> LMXSlider::handleCentre() const
{
    // Just the coordinate along the track is filled in; the other stays 0.
    if (geometry.horizontal)
        return { handle.getX() + handle.getWidth() / 2.0f, 0.0f };
    return { 0.0f, handle.getY() + handle.getHeight() / 2.0f };
}

bool LMXSlider::containsPoint (Point<float> point)
{
    // The 1.0f is the tolerance for flattening the curves of the path, not a margin round the
    // handle.
    return handleOutline().contains (point, 1.0f);
}

//==============================================================================
void LMXSlider::updatePainterData()
{
    // Read once, so that the text and the position of one update come from the same value even if
    // it changes meanwhile.
    const auto D = displayedValue.load();
    bool changed = false;

    // The exchange stands first so that the flag is cleared even while typed text alone would be
    // reason enough to rebuild.
    if (textDirty.exchange (false) || typedText.isNotEmpty())
    {
        textBounds = updateTextData();
        changed = true;

        if (geometry.style == kStylePill)
        {
            const auto plain = quantisePlain (parameterIndex, 0, denormalise (parameterIndex, D));
            setTooltipText (String (info.name) + ": " + LMXParameterText::getTextWithUnit (*parameter, 0, plain));
        }
    }

    auto& animation = painter->animations[Painter::valueAnimation];
    const bool running = animation.running.load();

    // Other styles have a fixed size and need a new rectangle just while the value animation runs.
    // A pill's width follows its text, so a changed text also calls for one.
    if (running || (geometry.style == kStylePill && changed))
    {
        float l = geometry.handleWidth, k = geometry.handleHeight;
        if (geometry.style == kStylePill && (expanded || textTyped))
        {
            // The padding grows with the corner radius to keep the text off the round ends. Text
            // 30 wide and 12 high with radius 10 gives a pill of 12 + 30 = 42 by max (19, 18) =
            // 19.
            l = std::max (6.0f, info.focusRingRadius + 2.0f) + textBounds.getWidth();
            k = std::max (19.0f, textBounds.getHeight() + 6.0f);
        }

        float X, Y;
        if (geometry.horizontal)
        {
            const auto d = info.invertDrag != 0 ? 1.0f - D : D;
            X = d * geometry.trackW + geometry.trackX - l / 2.0f;

            if (geometry.style == kStylePill)
            {
                // Near the ends the pill is pulled in so its text stays inside the control.
                const auto q = std::min (geometry.trackX, static_cast<float> (getWidth()) - (geometry.trackX + geometry.trackW));
                // S is the room half a pill and its ring need, q the smaller margin beside the
                // track. With S 32, q 12 and invertDrag 0, the pill moves 20 to the right at value
                // 0, not at all at 0.5, 10 to the left at 0.75 and 20 to the left at 1.
                const auto S = focusRingData->outset + l / 2.0f;
                if (q < S)
                    X += (D - 0.5f) * -2.0f * (S - q);
            }
            // Centred on 0 across the track; computeKnobGeometry adds the track's own y.
            Y = -k / 2.0f;
        }
        else
        {
            X = -l / 2.0f;
            // y grows downwards, so value 1 belongs at the top of the track and value 0 at trackY
            // + trackH.
            Y = (1.0f - D) * geometry.trackH + geometry.trackY - k / 2.0f;
        }

        // Set before the smooth calls below, which go by this duration.
        animation.setDuration (dragging ? kDragHandleMs : kMoveHandleMs);

        const auto newW = animation.smooth (handle.getWidth(), l);
        const auto newH = animation.smooth (handle.getHeight(), k);

        // The centre is eased, not the edge, so a pill that changes size grows evenly to both
        // sides. Across the track the centre is fixed at 0 and needs no easing. All of this reads
        // the old handle, which is why it is replaced last.
        float centreX, centreY;
        if (geometry.horizontal)
        {
            centreX = animation.smooth (handle.getX() + handle.getWidth() / 2.0f, X + l / 2.0f);
            centreY = Y + k / 2.0f;
        }
        else
        {
            centreX = X + l / 2.0f;
            centreY = animation.smooth (handle.getY() + handle.getHeight() / 2.0f, Y + k / 2.0f);
        }

        handle = { centreX - newW / 2.0f, centreY - newH / 2.0f, newW, newH };
        controlPainter->handleRect.store (handle);
        // Comes after the new rectangle is in place, so that a listener calling
        // handleCentreInParent gets the current position.
        handleMoved.emit();
    }

    auto& ring = *focusRingData;
    ring.transform = computeKnobGeometry (geometry, true, handle.getX(), handle.getWidth(), handle.getHeight(),
                                          static_cast<float> (getHeight()));
    const auto& staged = painter->dataMover.staging;
    uint32_t colour;
    if (geometry.style == kStyleUnderlined)
    {
        ring.shape = LMXFocusRing::Data::topAndBottomLines;
        colour = Painter::resolveColour (info, staged.theme, staged.dimmed != 0);
    }
    else
    {
        colour = Painter::recordColour (info, staged.theme);
    }

    // The underlined style carries its dimming in the top byte of the colour, which becomes the
    // ring's opacity: 0x80 gives 128 / 255, about 0.5. Other styles have an opaque ring.
    ring.setColourFromRGB (colour, geometry.style == kStyleUnderlined ? static_cast<float> (colour >> 24) / 255.0f : 1.0f);
    ring.placeOn (handle);
    ring.cornerRadius = info.focusRingRadius;
    ring.visible = true;
}

//==============================================================================
void LMXSlider::mouseDown (const MouseEvent& e)
{
    if (beginPress (e))
        return;

    const auto modifiers = keyModifiers (e);
    if (geometry.style == kStylePill && (modifiers & kShiftOrCommand) != 0 && ! expanded)
        expand();

    // A press on the handle notes where it began and leaves the value alone. In a range control,
    // events handed on from another component count as presses on the handle too.
    if (containsPoint (e.position) || (e.originalComponent != this && geometry.rangeRole != 0))
    {
        dragStart.set (e.position.toInt());
        return;
    }

    // A scale label along the track sets its value; the edges themselves belong to the track.
    if (modifiers != ModifierKeys::commandModifier)
    {
        const auto along = static_cast<float> (geometry.horizontal ? e.getPosition().x : e.getPosition().y);
        for (const auto& zone : info.scaleMarks)
        {
            // Both ends are exclusive: a zone from 40 to 60 takes 41 to 59. Where zones overlap,
            // the first in the record wins.
            if (zone.start < along && along < zone.end)
            {
                // The label's value becomes the new base, so a drag that follows starts from it
                // and not from the value before the press.
                dragStartValue.set (setPlainValue (false, zone.value));
                dragStart.set (e.position.toInt());
                return;
            }
        }
    }

    // Anywhere else on the track the handle jumps under the pointer.
    const auto centre = handleCentre();
    // The jump is computed as a drag from the handle's centre to the pointer. Afterwards the base
    // is moved to the pointer and the value reached, so that a further drag does not count this
    // distance again.
    dragStart.set (geometry.horizontal ? Point<int> (static_cast<int> (centre.x), 0) : Point<int> (0, static_cast<int> (centre.y)));

    const auto pressPoint = e.position.toInt();
    if (pressPoint != dragStart.get())
    {
        const auto level = stepLevel (e.mods.getRawFlags());
        dragStartValue.set (dragToValue (level, dragStartValue.get(), (pressPoint - dragStart.get()).toFloat()));
        dragStart.set (pressPoint);
    }
}

void LMXSlider::mouseDrag (const MouseEvent& e)
{
    if (beginDrag (e.mods.getRawFlags(), e.mouseWasDraggedSinceMouseDown(), handleCentre()))
        return;

    // Without both a press point and a press value there is nothing to measure a drag from.
    if (! dragStart.isValid() || ! dragStartValue.isValid())
        return;

    const auto level = stepLevel (e.mods.getRawFlags());
    // Repeats the test of mouseDown for a modifier that is pressed when the drag is already under
    // way.
    if (geometry.style == kStylePill && (keyModifiers (e) & kShiftOrCommand) != 0 && ! expanded && typedText.isEmpty())
        expand();

    if (level != 0)
    {
        // The two anchors are left as they are, which is what makes this drag absolute: each event
        // is measured anew from the press.
        dragToValue (level, dragStartValue.get(), (e.position.toInt() - dragStart.get()).toFloat());
        return;
    }

    // Command: whole fine steps, each needing twice its own distance on the track.
    const auto point = e.position.toInt();
    // Positive means a higher value: to the right, or upwards, where y gets smaller.
    const auto delta = geometry.horizontal ? point.x - dragStart.get().x : dragStart.get().y - point.y;
    if (delta == 0)
        return;

    const auto start = dragStartValue.get();
    // Snapped to the parameter's grid first, so that whole steps from here land on grid values.
    const auto v = quantisePlain (parameterIndex, 0, denormalise (parameterIndex, start));
    const auto direction = delta > 0 ? 1.0f : -1.0f;
    const auto firstStep = stepNeighbours (parameterIndex, delta > 0, v).toDouble();
    const auto trackLength = geometry.horizontal ? geometry.trackW : geometry.trackH;
    // The step's size in normalised units times the track length. A step of 0.01 on a track of 200
    // is 2 pixels, so one step takes 4 pixels of movement: a delta of 3 gives 0.75, rounded to one
    // step, and a delta of 1 gives none.
    const auto pixelsPerStep = std::fabs (normalise (parameterIndex, v + direction * static_cast<float> (firstStep)) - start) * trackLength;

    // The floor of 1 prevents a division by zero and limits steps finer than half a pixel to one
    // per pixel.
    const auto n = nearest (static_cast<float> (delta) / std::max (1.0f, 2.0f * pixelsPerStep));
    // Returns with the anchors untouched, so slow movement adds up over several events until it
    // makes a step.
    if (n == 0.0f)
        return;

    const auto step = static_cast<float> (stepNeighbours (parameterIndex, n > 0.0f, v).toDouble());
    const auto result = v + n * step;
    if (result == v)
        return;

    // Both anchors move together. Moving one alone would count the same pixels again, or lose the
    // steps already made.
    dragStartValue.set (setPlainValue (false, result));
    dragStart.set (point);
}

void LMXSlider::mouseUp (const MouseEvent& e)
{
    if (geometry.style == kStylePill && doubleClickEntryPref.load() == 1 && ! hasKeyboardFocus (false) && expanded)
        collapse();

    LMXControl::mouseUp (e);
}

bool LMXSlider::hitTest (int x, int y)
{
    const auto px = static_cast<float> (x), py = static_cast<float> (y);
    // An entry without width or height excludes nothing. The edges belong to the excluded area.
    for (const auto& r : info.excludedRects)
        if (r.width > 0.0f && r.height > 0.0f && px >= r.x && px <= r.right() && py >= r.y && py <= r.bottom())
            return false;

    if (geometry.rangeRole == 0)
        return Component::hitTest (x, y);

    // The range roles bypass Component::hitTest, so the component's own setting for mouse clicks
    // has to be honoured here.
    bool clicksSelf = false, clicksChildren = false;
    getInterceptsMouseClicks (clicksSelf, clicksChildren);
    if (! clicksSelf)
        return false;

    // The two handles share the area round the track: role 1 takes what lies above the middle,
    // role 2 what lies below, and a band as high as labelGap between them belongs to neither. With
    // trackY 40, trackH 20 and a gap of 11, role 1 ends at 44.5 and role 2 begins at 55.5, less
    // its own getY().
    const auto middle = geometry.trackY + geometry.trackH / 2.0f;
    if (geometry.rangeRole == 1)
        return x >= 0 && y >= 0 && x < getWidth() && py < middle - geometry.labelGap / 2.0f;

    return x >= 0 && py >= middle + geometry.labelGap / 2.0f - static_cast<float> (getY()) && x < getWidth() && y < getHeight();
}

void LMXSlider::focusLost (FocusChangeType cause)
{
    if (geometry.style == kStylePill && expanded)
        collapse();
    LMXControl::focusLost (cause);
}

void LMXSlider::arrowKeyStep (const KeyEvent& event)
{
    if (geometry.style == kStylePill && hasKeyboardFocus (false) && ! expanded)
        expand();
    LMXControl::arrowKeyStep (event);
}

void LMXSlider::typedTextChanged (String text)
{
    if (geometry.style != kStylePill)
        return;

    textTyped = text.isNotEmpty();
    controlPainter->showText.store (textTyped || expanded);
}

// The callers test the style and the expanded flag first. Starting the value animation is what
// makes the size change happen, since updatePainterData works out a new rectangle while it runs.
void LMXSlider::expand()
{
    expanded = true;
    controlPainter->showText.store (true);
    auto& animation = painter->animations[Painter::valueAnimation];
    animation.skipNextStart = 1;
    animation.start();
}

void LMXSlider::collapse()
{
    expanded = false;
    // Typed text keeps the text visible, and the pill wide, even after the reason for expanding is
    // gone.
    controlPainter->showText.store (textTyped);
    auto& animation = painter->animations[Painter::valueAnimation];
    animation.skipNextStart = 1;
    animation.start();
}

//==============================================================================
LMXSlider::ControlPainter::ControlPainter (LMXSlider& owner, std::shared_ptr<const LMXParameterInfo> record, float value)
    : LMXControlPainter (owner, kNumAnimations, std::move (record), value), geometry (owner.geometry)
{
}

void LMXSlider::ControlPainter::paintControl (SkCanvas* canvas, const Data& data)
{
    const auto& record = *info;
    // Loaded once: the message thread may store a new rectangle during the frame, and shadow, body
    // and text must share one.
    const auto r = handleRect.load();
    const auto radius = record.focusRingRadius;
    const auto box = toSkRect (r);
    const auto rrect = SkRRect::MakeRectXY (box, radius, radius);
    SkPath path;
    path.addRRect (rrect);

    // The height matters for range role 1 alone, which is placed from the bottom edge; 0 stands in
    // while there is no scaffold.
    const auto componentHeight = static_cast<float> (scaffold != nullptr ? scaffold->node.bounds.getHeight() : 0);
    const auto saveCount = canvas->save();
    canvas->concat (toSkMatrix (computeKnobGeometry (geometry, true, r.getX(), r.getWidth(), r.getHeight(), componentHeight)));

    const auto colour = recordColour (record, data.theme);

    // Shadow
    if (geometry.style != kStyleUnderlined)
    {
        SkColor shadowColour = 0x26000000;
        float shadowRadius = 6.0f;
        if (geometry.style == kStyleOutlined)
        {
            // Keeps the record's RGB and replaces its alpha: 0xFF3366CC becomes 0x1A3366CC.
            shadowColour = (colour & 0x00FFFFFFu) | 0x1A000000u;
            shadowRadius = 0.0f;
        }
        else if (geometry.style == kStylePill)
        {
            shadowColour = data.theme == 1 ? 0xB2000000u : 0x47000000u;
            shadowRadius = 2.0f;
        }

        canvas->save();
        SkPaint shadow;
        shadow.setAntiAlias (true);
        shadow.setColor (shadowColour);
        // A radius of 0 yields a sigma of 0 and with it no blur. The last argument makes the blur
        // scale with the canvas matrix.
        shadow.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma (shadowRadius), true));
        canvas->drawPath (path, shadow);
        canvas->restore();
    }

    // Body
    if (geometry.style == kStyleOutlined)
    {
        // Erases what lies inside the outline, the shadow's share included, so that the
        // translucent outline and overlay are not tinted by it. It therefore has to come before
        // both.
        SkPaint clear;
        clear.setAntiAlias (true);
        clear.setBlendMode (SkBlendMode::kClear);
        canvas->drawRRect (rrect, clear);

        SkPaint outline;
        outline.setAntiAlias (true);
        outline.setStyle (SkPaint::kStroke_Style);
        outline.setStrokeWidth (1.0f);
        outline.setColor ((colour & 0x00FFFFFFu) | 0xBF000000u);
        canvas->drawRRect (rrect, outline);

        SkPaint overlay;
        overlay.setAntiAlias (true);
        // The alpha is forced to 0xBF below, so without a scaffold the overlay is translucent
        // black, not absent.
        const auto overlayColour = scaffold != nullptr ? scaffold->findColour (controlOverlayColourId) : 0u;
        overlay.setColor ((overlayColour & 0x00FFFFFFu) | 0xBF000000u);
        canvas->drawPath (path, overlay);
    }
    else if (geometry.style != kStyleUnderlined)
    {
        SkPaint body;
        body.setAntiAlias (true);
        body.setColor (colour);
        canvas->drawRRect (rrect, body);
    }

    // Value text
    if (data.text != nullptr)
    {
        const auto& line = data.text->numberLine;
        const auto textWidth = line.bounds().width();

        if (geometry.style == kStylePill)
        {
            // While the pill is still growing or shrinking the text waits until it fits, rather
            // than spilling over the ends.
            if (showText.load() && r.getWidth() >= textWidth)
                line.draw (canvas, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 1.0f);
        }
        else if (geometry.style == kStyleUnderlined)
        {
            line.draw (canvas, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 1.0f);

            SkPaint underline;
            underline.setAntiAlias (true);
            // The bar dims with the control, unlike the colour used for the other styles' bodies,
            // which ignores data.dimmed.
            underline.setColor (resolveColour (record, data.theme, data.dimmed != 0));
            canvas->drawRect (SkRect::MakeXYWH (r.getX(), r.getBottom() - 3.0f, r.getWidth(), 3.0f), underline);
        }
        else if (textWidth > r.getWidth())
        {
            // Too wide for the handle: centred over it and cut at its outline.
            canvas->save();
            canvas->clipRRect (rrect, SkClipOp::kIntersect, true);
            // Text 50 wide on a handle of 40 starts 5 to the left and loses 5 at each end. The
            // clip is set before the move, so it stays on the handle.
            canvas->translate (-(textWidth - r.getWidth()) / 2.0f, 0.0f);
            line.draw (canvas, r.getX(), r.getY(), textWidth, r.getHeight(), 1.0f);
            canvas->restore();
        }
        else
        {
            line.draw (canvas, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 1.0f);
        }
    }

    canvas->restoreToCount (saveCount);
}

} // namespace juce
