/*
 * Turns clicks, keys and a popup list into changes of a parameter whose values are numbered
 * choices, and paints the chosen one. Presses open a gesture on the parameter and step it, and the
 * release ends the gesture; pointer and key gestures are counted under separate sources, so one
 * release can't end the other's. A pick from the list carries its own gesture inside
 * choiceMenuFinished. valueChanged then refreshes the tooltip and rebuilds a list that is still
 * open. ControlPainter works from its published data and reloads the choice's drawing only when
 * `rebuild` is set.
 */
#include "gui/controls/LMXIndexedControl.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXDrawableCustomComponent.h"
#include "gui/toolkit/LMXFontId.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTextLayout.h"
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
    // Both list kinds step from their arrow zones and open the list from the area between. They
    // differ in where paintControl puts the arrows: inside the body for the first, beside it for
    // the second.
    constexpr int32_t kListWithArrows = 13;
    constexpr int32_t kListBesideArrows = 3;
    constexpr int32_t kSwitchKind = 2;

    constexpr float kValueMs = 250.0f;
    constexpr float kPulseMs = 125.0f;
    constexpr float kArrowMs = 250.0f;

    /** A press or key held this long pulses the control once more on release. */
    constexpr int64_t kLongPressMs = 251;
    /** A list dismissed this soon after its opening press counts as a double click on the control. */
    constexpr int64_t kQuickDismissMs = 499;

    constexpr float kPi = 3.14159265358979f;

    SkColor withAlpha (SkColor colour, float alpha)
    {
        // The ends are tested first, so an alpha outside 0 to 1 is clamped. 0.5 gives 127.5,
        // rounded up to 128.
        const auto a = alpha <= 0.0f ? 0u : (alpha >= 1.0f ? 255u : static_cast<uint32_t> (std::lround (alpha * 255.0f)));
        return (colour & 0x00FFFFFFu) | (a << 24);
    }

    SkRect toSkRect (Rectangle<float> r) { return SkRect::MakeXYWH (r.getX(), r.getY(), r.getWidth(), r.getHeight()); }
}

//==============================================================================
LMXControl::Options LMXIndexedControl::optionsFor (const LMXParameterInfo& record)
{
    // Evaluated as an argument for the base class's constructor, when no member of this object
    // exists yet, so it may read only the record.
    Options options;
    options.entryKind = record.momentary == 1 ? kEntryNone : kEntryChoice;
    options.wrap = 1;
    options.holdGesture = 0;
    options.invertWheel = 1;
    options.ignoreAutoRepeat = 1;
    options.tapAllowed = record.tapScale != 0.0f ? 1 : 0;
    // Clicks can count as taps only where tapping is allowed at all, and never on a slider.
    options.clicksAreTaps = (options.tapAllowed != 0 && record.controlKind != kControlSlider) ? 1 : 0;
    return options;
}

LMXIndexedControl::LMXIndexedControl (LMXAudioParameter* p, uint32_t index)
    : LMXIndexedControl (p, kParameterInfoTable.at (index))
{
}

LMXIndexedControl::LMXIndexedControl (LMXAudioParameter* p, const LMXParameterInfo& source)
    : LMXControl (p, source, optionsFor (source))
{
    construct();
}

// The order matters: the painter copies `bodyBounds` when it is built, so the bounds have to be
// set before it.
void LMXIndexedControl::construct()
{
    menuDrawing = LMXSharedInstance<LMDrawingJSON>::get();

    const auto& body = info.innerRect;
    bodyBounds = { body.x, body.y, body.width, body.height };

    // Both zones run from the control's side margin `e` units into the body. With the body at 14,
    // 100 wide, and `e` at 22, the lower zone spans 0 to 36 and the upper 92 to 128, which leaves
    // 36 to 92 for the list. The upper zone takes its right margin to be as wide as the left one.
    const auto e = info.controlKind == kListWithArrows ? 22.0f : 12.0f;
    const auto H = info.bounds.height;
    stepDownZone = { 0.0f, 0.0f, body.x + e, H };
    stepUpZone = { body.x + body.width - e, 0.0f, body.x + e, H };

    auto& ring = *focusRingData;
    // The first match decides; when none holds, the outset keeps the value it already had.
    if (info.controlStyle == 5)
        ring.outset = 0.0f;
    else if (info.controlStyle == 0 && info.unitKind == kUnitSwitch)
        ring.outset = 1.0f;
    else if (info.bounds.height - body.height < 10.0f)
        ring.outset = 2.0f;

    ring.placeOn (bodyBounds);
    ring.cornerRadius = info.focusRingRadius;
    ring.setColourFromRGB (Painter::recordColour (info, painter->dataMover.staging.theme));
    ring.visible = true;

    // The list is placed against this child instead of the body, to keep 6 units free above and
    // below. A body at 10 with height 30 gives an anchor from 4 to 46.
    menuAnchor.setBounds (static_cast<int> (body.x), static_cast<int> (body.y) - 6,
                          std::max (static_cast<int> (body.width), 0), std::max (static_cast<int> (body.height + 12.0f), 0));
    addChildComponent (menuAnchor);
    // The anchor lies over the body, so it must let mouse presses through to the control.
    menuAnchor.setInterceptsMouseClicks (false, false);

    controlPainter = std::make_shared<ControlPainter> (*this, record, displayedValue.load());
    // Durations are set before installPainter hands the painter over.
    controlPainter->animations[Painter::valueAnimation].setDuration (kValueMs);
    controlPainter->animations[Painter::freeAnimation2].setDuration (kPulseMs);
    controlPainter->animations[Painter::freeAnimation4].setDuration (kArrowMs);
    installPainter (controlPainter);

    updateMouseCursor();
    updateEnabledState();
    // Called directly to set the first tooltip, as no change of the value has done so yet.
    valueChanged();
    update (true);
}

LMXIndexedControl::~LMXIndexedControl()
{
    // A list still open calls back through the modal manager, which sees this control gone.
    removeChildComponent (&menuAnchor);
}

//==============================================================================
int LMXIndexedControl::currentIndex() const
{
    // Reads the displayed value, so the result is the choice the control shows. Quantising comes
    // before the cast, which would otherwise cut a value just below a whole number down to the
    // choice before it.
    return static_cast<int> (quantisePlain (parameterIndex, 0, denormalise (parameterIndex, displayedValue.load())));
}

bool LMXIndexedControl::opensList() const noexcept
{
    return info.controlKind == kListWithArrows || info.controlKind == kListBesideArrows;
}

void LMXIndexedControl::pulse()
{
    painter->animations[Painter::freeAnimation2].start();
}

void LMXIndexedControl::setHoveredArrow (int32_t arrow)
{
    // The exchange returns the former arrow, so the fade starts only on a real change and not on
    // each mouse move within one zone.
    if (controlPainter->hoveredArrow.exchange (arrow) != arrow)
        painter->animations[Painter::freeAnimation4].start();
}

void LMXIndexedControl::setBodyHovered (bool hovered)
{
    if (hovered == bodyHovered)
        return;

    bodyHovered = hovered;
    updateValueTooltip (static_cast<float> (currentIndex()));
}

void LMXIndexedControl::updateValueTooltip (float valueIndex)
{
    // The long label shows only while the pointer is over the body and the choice has one;
    // otherwise the parameter's name does. The sign is tested before the cast, which would turn -1
    // into a huge index.
    const auto index = static_cast<int> (valueIndex);
    if (index >= 0 && bodyHovered && static_cast<std::size_t> (index) < info.longLabels.size() && info.longLabels[static_cast<std::size_t> (index)] != nullptr)
        setTooltipText (String (info.longLabels[static_cast<std::size_t> (index)]));
    else
        setTooltipText (String (info.name != nullptr ? info.name : ""));
}

//==============================================================================
void LMXIndexedControl::mouseMove (const MouseEvent& e)
{
    // 2 is the up arrow, 1 the down arrow and 0 neither; paintControl compares against the same
    // numbers. The up zone is tested first, as in mouseDown, so where the zones overlap the click
    // does what the highlight shows.
    if (opensList())
        setHoveredArrow (stepUpZone.contains (e.position) ? 2 : (stepDownZone.contains (e.position) ? 1 : 0));

    setBodyHovered (bodyBounds.contains (e.position));
    LMXControl::mouseMove (e);
}

void LMXIndexedControl::mouseExit (const MouseEvent& e)
{
    setBodyHovered (false);
    setHoveredArrow (0);
    LMXControl::mouseExit (e);
}

// Leaves the pointer gesture open on return. mouseUp ends it, so the press, the step and a
// momentary control's return to its default form one gesture.
void LMXIndexedControl::stepByClick (bool up, const MouseEvent& e)
{
    parameter->beginGesture (kPointerSource);
    // The mouse button flags are removed, so the step sees only the modifier keys.
    const auto modifiers = e.mods.withoutMouseButtons().getRawFlags();
    if (up)
        stepUp (modifiers);
    else
        stepDown (modifiers);
}

void LMXIndexedControl::mouseDown (const MouseEvent& e)
{
    // Once one of these has taken the press, no step and no list may follow.
    if (handleMouseDown (e) || handleModifierClick (e.mods.getRawFlags()))
        return;

    const auto point = e.getPosition();

    if (info.controlKind == kSwitchKind)
    {
        // Style 0 takes a press anywhere in the control. Other styles test the rounded body, and a
        // press outside it, at a corner for instance, goes on to the split by halves at the end.
        if (info.controlStyle == 0)
        {
            stepByClick (true, e);
            return;
        }

        Path body;
        body.addRoundedRectangle (bodyBounds, info.focusRingRadius);
        if (body.contains (point.toFloat(), 1.0f))
        {
            stepByClick (true, e);
            return;
        }
    }
    else if (opensList())
    {
        // Only the arrow zones begin a gesture here. Opening the list begins none, because the
        // value changes later, in the list's callback.
        if (stepUpZone.contains (e.position))
            stepByClick (true, e);
        else if (stepDownZone.contains (e.position))
            stepByClick (false, e);
        else
        {
            setHoveredArrow (0);
            showChoiceMenu();
        }
        return;
    }

    // Right of the body's middle steps up, the rest steps down. For a body at 10 with width 80 the
    // middle is 50, so x = 51 steps up and x = 50 steps down.
    stepByClick (point.x > static_cast<int> (bodyBounds.getWidth() * 0.5f + bodyBounds.getX()), e);
}

void LMXIndexedControl::mouseUp (const MouseEvent& e)
{
    if (! isPressed())
        return;

    // A momentary control falls back to its default on release, unless Shift is held at that
    // moment, which keeps the value.
    if (info.momentary == 1 && ! e.mods.isShiftDown())
    {
        if (e.eventTime.toMilliseconds() - pressTime >= kLongPressMs)
            pulse();
        setPlainValue (false, info.defaultValue);
    }

    // Ended after the reset above, so the return to the default still belongs to the gesture. The
    // count is zero after a press that only opened the list.
    if (parameter->getGestureCount (kPointerSource) > 0)
        parameter->endGesture (kPointerSource);

    LMXControl::mouseUp (e);
}

//==============================================================================
bool LMXIndexedControl::keyDown (const KeyEvent& event)
{
    // Return with nothing typed works on the choice itself: a control with two values steps at
    // once, while others, and the list kinds even with two, show their list. With text typed it
    // goes to the base class.
    const auto kind = options.entryKind;
    if (event.keyPress.getKeyCode() == KeyPress::returnKey && typedText.isEmpty() && (kind == kEntryNone || kind == kEntryChoice))
    {
        if (! opensList() && static_cast<int> (info.valueCount) == 2)
        {
            // Stays open until keyUp, which ends it.
            parameter->beginGesture (kKeySource);
            stepUp (0);
        }
        else if (openMenuCount == 0)
        {
            showChoiceMenu();
        }
        return true;
    }

    return LMXControl::keyDown (event);
}

bool LMXIndexedControl::keyUp (const KeyEvent& event)
{
    // An open key gesture means that a key press has changed the value here, so the release has to
    // finish it. As in mouseUp, the reset to the default comes before the end of the gesture.
    if (parameter->getGestureCount (kKeySource) > 0)
    {
        if (info.momentary == 1 && ! event.keyPress.getModifiers().isShiftDown())
            setPlainValue (false, info.defaultValue);

        parameter->endGesture (kKeySource);
        if (event.time - event.downTime >= kLongPressMs)
            pulse();
        return true;
    }

    // Arrow key releases are claimed even with no gesture open; releases of other keys are passed
    // on.
    const auto code = event.keyPress.getKeyCode();
    return code == KeyPress::upKey || code == KeyPress::downKey || code == KeyPress::leftKey || code == KeyPress::rightKey;
}

void LMXIndexedControl::arrowKeyStep (const KeyEvent& event)
{
    // Repeats step inside the gesture of the first press. If each of them began one, the single
    // endGesture in keyUp would leave the others open.
    if (! event.repeat)
        parameter->beginGesture (kKeySource);

    // In a list the first choice is at the top: Up and Left go towards it.
    const auto code = event.keyPress.getKeyCode();
    const auto modifiers = event.keyPress.getModifiers().getRawFlags();
    if (code == KeyPress::upKey || code == KeyPress::leftKey)
        stepDown (modifiers);
    else
        stepUp (modifiers);
}

void LMXIndexedControl::stepUp (const int& modifiers)
{
    // The base class does the step; this override adds the pulse, so clicks and keys that step
    // give the same feedback.
    LMXControl::stepUp (modifiers);
    pulse();
}

void LMXIndexedControl::stepDown (const int& modifiers)
{
    LMXControl::stepDown (modifiers);
    pulse();
}

void LMXIndexedControl::valueChanged()
{
    updateValueTooltip (static_cast<float> (currentIndex()));
    // The tick of an open list would now mark the former choice, so the list is shown again for
    // the new one.
    if (openMenuCount > 0)
        showChoiceMenu();
}

//==============================================================================
void LMXIndexedControl::recolourForMenu (LMDrawableList& drawing, uint32_t ink)
{
    // Gradients and shadows keep their colours.
    for (auto& drawable : drawing.drawables)
    {
        // A fill of 0 means that there is none. Giving it the ink would turn an outline into a
        // solid shape.
        if (drawable.fillColour != 0)
            drawable.fillColour = ink;
        if (drawable.strokeColour.isValid())
            drawable.strokeColour.set (ink);
    }
}

// Lists the choices from 0 up to and including the maximum. Excluded ones are left out, while
// those that just aren't allowed at present stay visible but disabled.
PopupMenu LMXIndexedControl::buildChoiceMenu()
{
    const auto current = currentIndex();
    const auto& staged = painter->dataMover.staging;
    const auto maximum = static_cast<int> (info.maxValue);

    PopupMenu menu;
    for (int v = 0; v <= maximum; ++v)
    {
        // The list of exclusions may be shorter than the range of choices; values past its end are
        // kept.
        if (static_cast<std::size_t> (v) < info.excludedIntegers.size() && info.excludedIntegers[static_cast<std::size_t> (v)])
            continue;

        const auto value = static_cast<float> (v);
        const auto text = LMXParameterText::formatValue (parameterIndex, false, staged.language, false, value).text;

        LMDrawableList drawing;
        getValueString (drawing, *menuDrawing, parameterIndex, v, staged.language, staged.theme);
        // The drawing is used only where the record asks for it and one exists; otherwise the
        // entry falls back to plain text.
        if (! drawing.empty() && info.menuFlag != 0)
        {
            recolourForMenu (drawing, scaffold->findColour (mainTextColourId));

            PopupMenu::Item item (text);
            // Item ids start at 1, because PopupMenu reports 0 when nothing was picked. Choice 0
            // has id 1, and choiceMenuFinished takes the 1 off again.
            item.itemID = v + 1;
            item.isEnabled = parameter->isValueAllowed (value);
            item.isTicked = v == current;
            addDrawableChoice (menu, std::move (item), drawing, drawing);
        }
        else
        {
            menu.addItem (v + 1, text, parameter->isValueAllowed (value), v == current);
        }
    }
    return menu;
}

void LMXIndexedControl::showChoiceMenu()
{
    const auto current = currentIndex();
    auto menu = buildChoiceMenu();

    // Showing the list again (the value changed while it was open) replaces the open ones; their
    // dismissal is ours, and their callbacks know it by their older serial.
    PopupMenu::dismissAllActiveMenus();
    menuOpen = true;
    menuStateChanged.emit (true);

    // Tells this showing from earlier ones, so that only the dismissal of the newest list can
    // count as a double click.
    const auto serial = ++menuSerial;
    menu.showMenuAsync (PopupMenu::Options()
                            .withTargetComponent (this)
                            .withTargetScreenArea (menuAnchor.getScreenBounds())
                            .withMinimumWidth (static_cast<int> (bodyBounds.getWidth()))
                            .withMaximumNumColumns (1)
                            .withStandardItemHeight (22)
                            .withItemThatMustBeVisible (current + 1),
                        ModalCallbackFunction::forComponent (choiceMenuFinished, this, serial));

    // Counts the lists whose callback is still due. Replacing an open list can take it to 2; the
    // older callback then brings it back to 1, and the control still counts as open until the last
    // one has run.
    ++openMenuCount;
    needsUpdate.store (true);
}

void LMXIndexedControl::choiceMenuFinished (int result, LMXIndexedControl* control, int serial)
{
    // forComponent passes null when the control was deleted while its list was open.
    if (control == nullptr)
        return;

    auto& c = *control;
    // A positive result is an item id: 3 sets choice 2. The gesture is opened and closed within
    // this callback, since the press that opened the list began none.
    if (result > 0)
    {
        LMXAudioParameter::ScopedGesture gesture (*c.parameter, kPointerSource);
        c.setPlainValue (false, static_cast<float> (result - 1));
    }
    else if (serial == c.menuSerial && c.wallClockMs() - c.pressTime <= kQuickDismissMs && c.doubleClickEntryPref.load() == 0)
    {
        // The list opened by the first click of a double click: the double click resets.
        LMXAudioParameter::ScopedGesture gesture (*c.parameter, kPointerSource);
        // setValue takes a normalised value, hence this default instead of the plain
        // `info.defaultValue` that goes to setPlainValue. The listeners are told by a separate
        // call.
        const auto n = normalisedDefault (c.parameterIndex);
        c.parameter->setValue (n);
        c.parameter->sendValueChangedMessageToListeners (n);
    }

    if (c.openMenuCount > 0)
        --c.openMenuCount;
    if (c.openMenuCount == 0)
    {
        c.menuOpen = false;
        c.menuStateChanged.emit (false);
    }
    c.needsUpdate.store (true);
}

// Fills `out` with the drawing of one choice, or empties it when there is none. Both callers take
// an empty list as the sign to show text instead.
void LMXIndexedControl::getValueString (LMDrawableList& out, LMDrawingJSON& drawing, uint32_t parameterIndex,
                                        int valueIndex, int language, int theme)
{
    // Comes before getDocument, so the lookup below can find the translations.
    if (language != LMXLanguage::English)
        drawing.ensureI18nOverlay();

    const auto code = LMXLanguage::getLanguageCode (static_cast<LMXLanguage::Language> (language));
    const auto document = drawing.getDocument();
    // Choice 3 of parameter 12 is looked up under "12", "3". The result points into `document`,
    // which therefore has to stay held until the drawing is read.
    const auto* entry = findDrawingNode (*document, { "param-string-translations", std::to_string (parameterIndex), std::to_string (valueIndex) });

    // A value the language has no drawing for shows the English one.
    const auto* found = findLanguageDrawings (entry, code);
    out = found != nullptr ? LMDrawableList::fromJSON (*found, themeKeyFor (theme), {}) : LMDrawableList();
}

//==============================================================================
LMXIndexedControl::ControlPainter::ControlPainter (LMXIndexedControl& owner, std::shared_ptr<const LMXParameterInfo> record, float value)
    : LMXControlPainter (owner, kNumAnimations, std::move (record), value),
      bodyBounds (owner.bodyBounds),
      drawing (LMXSharedInstance<LMDrawingJSON>::get())
{
}

// Paints from back to front: arrows, body, then the value. One pulse drives the size of the body,
// the size of the drawing and the fade of a momentary control, so they move together.
void LMXIndexedControl::ControlPainter::paintControl (SkCanvas* canvas, const Data& data)
{
    const auto& record = *info;
    // Taken from the published data and not from the control, whose value may change while this
    // frame is painted.
    const auto index = static_cast<int> (quantisePlain (static_cast<uint32_t> (record.index), 0,
                                                        denormalise (static_cast<uint32_t> (record.index), data.value)));

    // The flag is read and cleared in one step before the drawing is loaded, so a request that
    // arrives during the loading is kept for the next frame.
    if (rebuild.exchange (false))
        getValueString (valueDrawing, *drawing, static_cast<uint32_t> (record.index), index, data.language, data.theme);

    const auto ink = recordColour (record, data.theme);
    const auto bx = bodyBounds.getX(), by = bodyBounds.getY(), bw = bodyBounds.getWidth(), bh = bodyBounds.getHeight();

    // Step arrows of the list controls.
    if (record.controlKind == kListWithArrows || record.controlKind == kListBesideArrows)
    {
        const auto right = bx + bw;
        for (const int arrow : { 1, 2 })
        {
            // For a body from 10 to 110 the inner arrows stand at 14 to 18 and 102 to 106, the
            // outer ones at 0 to 4 and 116 to 120.
            float left, boxRight;
            if (record.controlKind == kListWithArrows)
                std::tie (left, boxRight) = arrow == 1 ? std::pair (bx + 4.0f, bx + 8.0f) : std::pair (right - 8.0f, right - 4.0f);
            else
                std::tie (left, boxRight) = arrow == 1 ? std::pair (bx - 10.0f, bx - 6.0f) : std::pair (right + 6.0f, right + 10.0f);

            // Kept from frame to frame, so an arrow left halfway through its fade goes back from
            // the level it had reached.
            auto& level = arrowLevels[arrow];
            level = animations[freeAnimation4].smooth (level, hoveredArrow.load() == arrow ? 1.0f : 0.0f);

            // An arrow rests at a quarter of full opacity and reaches full opacity when hovered,
            // while the scale below grows from 1 to 1.5.
            const auto colour = withAlpha (ink, level * 0.75f + 0.25f);
            LMXTextLayout glyph;
            shapeText (glyph, arrow == 1 ? "\xee\xa0\x8c" : "\xee\xa0\x8d", LMXTextStyle (LMXFontIds::symbols, colour, 1, 0xFF111111, 0, 18.0f), { 0, 0 });

            const auto box = SkRect::MakeLTRB (left, by, boxRight, by + bh);
            const auto scale = 1.0f + 0.5f * level;
            canvas->save();
            // Moves the box's centre to the origin and back around the scaling, so the arrow grows
            // in place instead of drifting away.
            canvas->translate (box.centerX(), box.centerY());
            canvas->scale (scale, scale);
            canvas->translate (-box.centerX(), -box.centerY());
            glyph.draw (canvas, { 0, 0 }, box);
            canvas->restore();
        }
    }

    // Pulse: a start rises to 1 and falls back over 125 ms.
    auto& pulseAnimation = animations[freeAnimation2];
    // These are the resting values: with no pulse running the body has its normal size and the
    // level below is at its end value. Halfway through a pulse, `f` is 0.5 and `p` is 1.
    float f = 1.0f, p = 0.0f;
    if (pulseAnimation.running.load())
    {
        f = pulseAnimation.progress.load();
        p = std::sin (kPi * f);
    }

    // How far the control is lit, from 0 to 1. A momentary control fades with the pulse: at `f` =
    // 0.25 it stands at 0.5 when switching on and at about 0.87 when switching off. Others change
    // at once.
    float L;
    if (record.momentary == 1)
        L = index != 0 ? std::sqrt (f) : std::sqrt (1.0f - f);
    else
        L = index != 0 ? 1.0f : 0.0f;

    // At the peak of the pulse the body is 3 units larger on each side: 40 by 20 becomes 46 by 26.
    // The corner radius stays the same.
    const auto bodyRect = SkRect::MakeXYWH (bx - 3.0f * p, by - 3.0f * p, std::max (bw + 6.0f * p, 0.0f), std::max (bh + 6.0f * p, 0.0f));
    const auto body = SkRRect::MakeRectXY (bodyRect, record.focusRingRadius, record.focusRingRadius);

    const auto fill = [&] (SkColor colour)
    {
        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setColor (colour);
        canvas->drawRRect (body, paint);
    };
    const auto stroke = [&] (SkColor colour, sk_sp<SkMaskFilter> blur = nullptr)
    {
        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setStyle (SkPaint::kStroke_Style);
        paint.setStrokeWidth (1.0f);
        paint.setColor (colour);
        paint.setMaskFilter (std::move (blur));
        canvas->drawRRect (body, paint);
    };

    const bool typeOne = record.controlKind == kControlIndexed;
    // Styles that aren't listed paint no body; their value is still drawn below.
    switch (record.controlStyle)
    {
        case 1:
            if (record.momentary == 1)
            {
                stroke (withAlpha (ink, 128.0f / 255.0f));
                // The fill reaches at most 30 percent opacity, so the outline stays visible when
                // the control is lit.
                fill (withAlpha (ink, 0.3f * L));
            }
            else if (typeOne)
            {
                // Here the level is exactly 0 or 1, since momentary controls were handled above: a
                // solid body when on, a faint outline when off.
                fill (withAlpha (ink, L));
                if (L == 0.0f)
                    stroke (withAlpha (ink, 38.0f / 255.0f));
            }
            else
            {
                stroke (withAlpha (ink, 128.0f / 255.0f));
            }
            break;

        case 2:
            if (typeOne)
            {
                // The outline fades as the fill comes in: half opaque when off, gone when fully
                // on.
                stroke (withAlpha (ink, (1.0f - L) * 0.5f));
                fill (withAlpha (ink, L));
                fill (withAlpha (ink, L));
            }
            else
            {
                fill (ink);
            }
            break;

        case 3:
            fill (ink);
            // Drawn after the fill, which would otherwise cover the inner half of this soft edge.
            stroke (0x2B000000u, SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma (0.5f), true));
            break;

        case 4:
            if (typeOne && L != 0.0f)
                fill (withAlpha (ink, L));
            break;

        case 8:
            if (typeOne)
            {
                if (L != 0.0f)
                {
                    // When on, the colour channels drop to about 71 percent, so 255 becomes 182;
                    // when off, the plain ink is used.
                    const auto darker = [] (uint32_t c) { return static_cast<uint32_t> (static_cast<float> (c) * 0.71428573f); };
                    fill (SkColorSetARGB (255, darker (SkColorGetR (ink)), darker (SkColorGetG (ink)), darker (SkColorGetB (ink))));
                }
                else
                {
                    fill (ink);
                }
            }
            break;

        case 11:
            if (record.momentary == 1)
            {
                stroke (withAlpha (ink, 64.0f / 255.0f));
                fill (withAlpha (ink, 0.3f * L));
            }
            break;

        default:
            break;
    }

    // The value: its drawing, or its text label when there is none.
    if (valueDrawing.empty())
    {
        if (index >= 0 && static_cast<std::size_t> (index) < record.valueLabels.size() && record.valueLabels[static_cast<std::size_t> (index)] != nullptr)
        {
            // The laid-out text is kept between frames and built again only when the choice or the
            // ink changes.
            if (index != fallbackIndex || ink != fallbackColour)
            {
                fallbackText.reset (true);
                fallbackText.addText (record.valueLabels[static_cast<std::size_t> (index)],
                                      LMXTextStyle (LMXFontIds::textRegular, ink, 1, 0xFF111111, 0, 14.0f));
                fallbackText.layout (bw);
                fallbackIndex = index;
                fallbackColour = ink;
            }
            fallbackText.drawIfLaidOut (canvas, 1, 1, toSkRect (bodyBounds));
        }
        return;
    }

    const auto joined = valueDrawing.drawnBounds();

    // The drawing grows by up to 15 percent at the peak of the pulse, around the centre of the
    // body.
    const auto s = 1.0f + 0.15f * p;
    const auto centreX = bx + bw / 2.0f, centreY = by + bh / 2.0f;
    const auto saveCount = canvas->save();
    canvas->translate (centreX, centreY);
    canvas->scale (s, s);
    canvas->translate (-centreX, -centreY);
    // Splits the free space evenly: a drawing 40 wide in a body at 10 with width 100 is moved by
    // 10 + 30 = 40.
    canvas->translate (bx + (bw - joined.width()) / 2.0f, by + (bh - joined.height()) / 2.0f);
    // Full dimming takes a quarter of the opacity away, down to 0.75.
    valueDrawing.opacity = 1.0f - 0.25f * data.dim;
    valueDrawing.draw (canvas);
    // Returns to the state saved above, along with any saves made on top of it.
    canvas->restoreToCount (saveCount);
}

} // namespace juce
