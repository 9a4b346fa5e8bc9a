/*
 * Runs a clickable button with one or more states, each with its own slot for a text line,
 * drawings or a paragraph. The setters keep these slots and store the current one in the painter's
 * content, while flags such as hover and shape go through the painter's data; Painter::paint reads
 * both and draws the shape, then the content over it. State, content, hover and focus changes set
 * needsRepaint, which the next update turns into a dirty mark on the Scaffold, as it does for a
 * running animation. Plain clicks and the Return key meet in plainClick, which picks the next
 * state and emits clicked.
 */
#include "gui/toolkit/LMXTextButton.h"

#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMXCallbackGuard.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXTextLine.h"
#include "gui/toolkit/LMXTextStyle.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkMatrix.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkRRect.h"
#include "platform/skia/effects/SkBlurMask.h"
#include "platform/skia/effects/SkImageFilters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

namespace juce
{
namespace
{
    constexpr float kPi = juce::MathConstants<float>::pi;

    constexpr float kPopDurationMs = 125.0f;
    constexpr float kFlashDurationMs = 500.0f;

    // Content alpha while flashing: 1 at both ends, 0.35 half way.
    float flashBrightnessAt (float progress) noexcept
    {
        // Squaring the cosine makes the second half mirror the first: at progress 0.25 it is 0.5,
        // so the alpha is 0.35 + 0.325 = 0.675, and the same again at 0.75.
        const float c = std::cos (kPi * progress);
        return 0.35f + 0.65f * c * c;
    }

    // The pop's growth of the content: up and back down once over the animation.
    float popAmountAt (float progress) noexcept
    {
        // The inner sine runs from 0 to 1 and the outer one turns that into a rise and fall. The
        // peak comes early, where the inner value is 0.5, at a third of the duration, and the way
        // back is slower.
        return std::sin (std::sin (progress * kPi * 0.5f) * kPi);
    }

    SkColor interpolate (uint32_t from, uint32_t to, float amount)
    {
        return juce::Colour (from).interpolatedWith (juce::Colour (to), amount).getARGB();
    }

    SkColor overlay (uint32_t base, uint32_t over)
    {
        return juce::Colour (base).overlaidWith (juce::Colour (over)).getARGB();
    }

    SkPaint antialiased (SkColor colour, SkPaint::Style style = SkPaint::kFill_Style, float strokeWidth = 0.0f)
    {
        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setColor (colour);
        paint.setStyle (style);
        paint.setStrokeWidth (strokeWidth);
        return paint;
    }

    // The tick of the tick box, in its own coordinates (x 6.34..13.66, y 0..10).
    juce::Path makeTick()
    {
        juce::Path tick;
        tick.startNewSubPath (6.34f, 4.65f);
        tick.lineTo (7.75f, 3.94f);
        tick.lineTo (9.72f, 7.88f);
        tick.lineTo (8.31f, 7.88f);
        tick.lineTo (12.25f, 0.0f);
        tick.lineTo (13.66f, 0.71f);
        tick.lineTo (9.01f, 10.0f);
        tick.closeSubPath();
        return tick;
    }

    juce::ModifierKeys clickModifiers (const MouseEvent& event)
    {
        return event.mods.withoutMouseButtons();
    }
} // namespace

//==============================================================================
LMXTextButton::ButtonData::ButtonData() = default;
LMXTextButton::ButtonData::~ButtonData() = default;

//==============================================================================
LMXTextButton::Painter::Painter (LMXSkiaComponent::Scaffold* componentScaffold)
    : LMXSkiaComponent::PainterBase (2, componentScaffold)
{
}

LMXTextButton::Painter::~Painter() = default;

void LMXTextButton::Painter::paint (SkCanvas* canvas)
{
    const Data& d = data.read();

    const auto& popAnimation = animations[pop];
    // A pop that is not running counts as 0, so the content rests at its normal size whatever
    // progress was left behind.
    const float popAmount = popAnimation.running.load() ? popAmountAt (popAnimation.progress.load()) : 0.0f;

    // The previous amount is fed back in, so the blend between the off and on colours carries over
    // from frame to frame instead of starting afresh.
    onAmount = popAnimation.smooth (onAmount, d.on ? 1.0f : 0.0f);

    const auto& bounds = scaffold->node.bounds;
    const auto width = static_cast<float> (bounds.getWidth());
    const auto height = static_cast<float> (bounds.getHeight());
    const bool focused = scaffold->node.focusRelation == 1;

    paintShape (canvas, d, width, height, focused);

    if (const auto shown = content.load())
        paintContent (canvas, d, *shown, width, height, popAmount);
}

void LMXTextButton::Painter::paintShape (SkCanvas* canvas, const Data& d, float width, float height, bool focused)
{
    // A shape other than these three is drawn as a tick box, which takes its colours from JUCE's
    // text editor and toggle button ids and ignores the hover flag.
    if (d.shape != circle && d.shape != roundedRectangle && d.shape != rectangle)
    {
        paintTickBox (canvas, d, width, height, focused);
        return;
    }

    const float mix = juce::jlimit (0.0f, 1.0f, onAmount);
    uint32_t background = interpolate (scaffold->findColour (offBackgroundColourId),
                                       scaffold->findColour (onBackgroundColourId), mix);
    uint32_t outline = interpolate (scaffold->findColour (offOutlineColourId),
                                    scaffold->findColour (onOutlineColourId), mix);

    // Hover and keyboard focus share one look: the hover colours are laid over the blended
    // colours, so the on or off state still shows through.
    if (d.hovered || focused)
    {
        background = overlay (background, scaffold->findColour (hoverBackgroundColourId));
        outline = overlay (outline, scaffold->findColour (hoverOutlineColourId));
    }

    const auto fill = antialiased (background);
    const auto stroke = antialiased (outline, SkPaint::kStroke_Style, 1.0f);

    switch (d.shape)
    {
        case circle:
        {
            canvas->drawCircle (width * 0.5f, height * 0.5f, width * 0.5f, fill);
            if (d.outline)
            {
                // Inset by a quarter unit so the 1-unit stroke stays inside the texture.
                const float w = std::max (width - 0.5f, 0.0f);
                const float h = std::max (height - 0.5f, 0.0f);
                canvas->drawCircle (w * 0.5f + 0.25f, h * 0.5f + 0.25f, w * 0.5f, stroke);
            }
            break;
        }
        case roundedRectangle:
        {
            const auto box = SkRect::MakeWH (width, height);
            canvas->drawRRect (SkRRect::MakeRectXY (box, 2.0f, 2.0f), fill);
            // The stroke is centred on its path, so an inset of half its width puts its outer edge
            // on the box: at width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to
            // 100.
            if (d.outline)
                canvas->drawRRect (SkRRect::MakeRectXY (box.makeInset (0.5f, 0.5f), 2.0f, 2.0f), stroke);
            break;
        }
        default:
            // A plain rectangle gets its fill alone, even when the outline flag is set.
            canvas->drawRect (SkRect::MakeWH (width, height), fill);
            break;
    }
}

void LMXTextButton::Painter::paintTickBox (SkCanvas* canvas, const Data& d, float, float height, bool focused)
{
    // The box follows the height up to 20 units and then stops growing: height 16 gives 1.1 * 12 =
    // 13.2, while height 24 gives 1.1 * 15 = 16.5, with top at 3.75.
    const float side = 1.1f * std::min (15.0f, 0.75f * height);
    const float top = (height - side) * 0.5f;

    if (d.outline)
    {
        // Focus is shown by another colour id and a stroke twice as thick, since the tick box has
        // no background to shade.
        const auto colourId = focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId;
        const auto stroke = antialiased (scaffold->findColour (colourId), SkPaint::kStroke_Style, focused ? 2.0f : 1.0f);
        const auto box = SkRect::MakeLTRB (0.5f, top, 0.5f + side, top + side);
        canvas->drawRRect (SkRRect::MakeRectXY (box, 2.0f, 2.0f), stroke);
    }

    if (d.on)
    {
        // Built once, on first use, and shared by all tick boxes; it is const, so each paint
        // transforms its own copy.
        static const juce::Path tick = makeTick();
        // The area leaves 4 units free at the left and right of the box and 5 above and below: a
        // side of 16.5 leaves 8.5 by 6.5 for the tick. The lower limit of 0 keeps small boxes from
        // giving a negative size. The tick is stretched to this area without keeping its
        // proportions.
        const juce::Rectangle<float> area (4.5f, top + 5.0f, std::max (side - 8.0f, 0.0f), std::max (side - 10.0f, 0.0f));
        auto placed = tick;
        placed.applyTransform (tick.getTransformToScaleToFit (area, false));
        canvas->drawPath (pathToSkPath (placed), antialiased (scaffold->findColour (juce::ToggleButton::tickColourId)));
    }
}

void LMXTextButton::Painter::paintContent (SkCanvas* canvas, const Data& d, const ButtonData& buttonData, float width,
                                           float height, float popAmount)
{
    // The count is taken before the optional layer and the transforms, so the one restore at the
    // end undoes them all, whichever branch ran.
    const int saved = canvas->save();

    // The layer makes the shadow and the fading apply to the finished content as a whole, so
    // overlapping parts do not show through each other. Without either effect the content is drawn
    // directly and the cost of a layer is saved.
    if (d.flashBrightness != 1.0f || d.shadow)
    {
        SkPaint layer;
        if (d.shadow)
        {
            const float sigma = SkBlurMask::ConvertRadiusToSigma (1.0f);
            layer.setImageFilter (SkImageFilters::DropShadow (0.0f, 0.0f, sigma, sigma, SkColorSetARGB (0x2B, 0, 0, 0), nullptr));
        }
        // The brightness becomes an 8-bit alpha: the flash's lowest value, 0.35, gives 89.25,
        // rounded to 89.
        if (d.flashBrightness != 1.0f)
            layer.setAlpha (static_cast<U8CPU> (juce::roundToInt (juce::jlimit (0.0f, 1.0f, d.flashBrightness) * 255.0f)));
        canvas->saveLayer (nullptr, &layer);
    }

    const float scale = 1.0f + popAmount * d.popScale;

    // One kind of content is drawn, the first that is set: text line, then drawings, then
    // paragraph. A ButtonData with none of them draws nothing.
    if (buttonData.textLine != nullptr)
    {
        buttonData.textLine->draw (canvas, 0.0f, 0.0f, width, height, scale);
    }
    else if (buttonData.drawables != nullptr)
    {
        // Only the size of the drawings' union is centred, not its position: the drawings
        // are authored at the origin of their own box.
        const auto united = buttonData.drawables->drawnBounds();
        // The scaled size is what gets centred: at width 40, drawings 20 wide with scale 1.1 start
        // at 20 - 11 = 9, so a pop grows evenly to both sides.
        canvas->concat (SkMatrix::MakeAll (scale, 0.0f, width * 0.5f - scale * united.width() * 0.5f,
                                           0.0f, scale, height * 0.5f - scale * united.height() * 0.5f,
                                           0.0f, 0.0f, 1.0f));
        buttonData.drawables->draw (canvas);
    }
    else if (buttonData.paragraph != nullptr)
    {
        if (scale != 1.0f)
        {
            // Scaling about the middle of the button keeps the paragraph centred while it pops;
            // scaling about the origin would push it to the lower right.
            SkMatrix aboutCentre;
            aboutCentre.setScale (scale, scale, width * 0.5f, height * 0.5f);
            canvas->concat (aboutCentre);
        }
        buttonData.paragraph->drawIfLaidOut (canvas, 1, 1, SkRect::MakeWH (width, height));
    }

    canvas->restoreToCount (saved);
}

//==============================================================================
LMXTextButton::LMXTextButton (int buttonId, unsigned states_)
    : painter (std::make_shared<Painter> (scaffold.get())),
      id (buttonId),
      numberOfStates (std::max (states_, 1u))
{
    setMouseClickGrabsKeyboardFocus (false);

    // There is at least one slot, because the count was raised to 1 if needed; states[0] below and
    // the modulo in plainClick rely on that. The slots start out null, so no content is drawn
    // until a setter fills one.
    states.resize (numberOfStates);

    // A button with several states darkens when on. One with a single state cannot leave state 0,
    // so its on colours stay transparent.
    const bool multiState = numberOfStates > 1;
    scaffold->setColour (offBackgroundColourId, 0x00000000);
    scaffold->setColour (offOutlineColourId, 0x00000000);
    scaffold->setColour (onBackgroundColourId, multiState ? 0x66000000 : 0x00000000);
    scaffold->setColour (onOutlineColourId, multiState ? 0x40000000 : 0x00000000);
    scaffold->setColour (hoverBackgroundColourId, 0x1A000000);
    scaffold->setColour (hoverOutlineColourId, 0x00000000);

    setPainter (painter);

    painter->content.store (states[0]);
    {
        auto staged = painter->data.scopedPublish();
        staged->flashBrightness = 1.0f;
    }

    // A pop started before the first update jumps to its end, so a button that is set up
    // with animate does not pop when it first shows.
    auto& pop = painter->animations[Painter::pop];
    pop.setDuration (kPopDurationMs);
    pop.start();

    auto& flashAnimation = painter->animations[Painter::flash];
    flashAnimation.setDuration (kFlashDurationMs);
    // The flash has its skip mark cleared right here, whereas the pop keeps its mark until the
    // first update.
    flashAnimation.skipNextStart = 0;
    flashAnimation.finished.connect (this, &LMXTextButton::emitFlashFinished);

    needsRepaint = true;
}

LMXTextButton::~LMXTextButton() = default;

//==============================================================================
void LMXTextButton::setState (unsigned state, bool animate)
{
    // A state out of range is ignored altogether, without even a pop.
    if (state >= numberOfStates)
        return;

    // Comes before the test for an unchanged state, so a click on a button that stays in its state
    // still gets its pop.
    if (animate)
        painter->animations[Painter::pop].start();

    if (state == currentState)
        return;

    currentState = state;
    painter->content.store (states[state]);
    {
        auto staged = painter->data.scopedPublish();
        // Every state but 0 counts as on, so states 1 and 2 of a three-state button share the on
        // colours and differ in their content.
        staged->on = state != 0;
    }

    // Whether clicks are taken depends on the current state, so this must follow each change of
    // it.
    applyClickInterception();
    needsRepaint = true;
}

void LMXTextButton::setText (const std::string& text, const LMXTextStyle& style, bool animate)
{
    auto buttonData = std::make_shared<ButtonData>();
    buttonData->textLine = makeTextLine (text, style);

    // All states share this one object. Setting a single state later replaces the pointer in its
    // slot and leaves the others as they are.
    for (auto& state : states)
        state = buttonData;

    // The slot already holds this data; the call is there to hand it to the painter, start the pop
    // if wanted and ask for a repaint.
    setStateButtonData (currentState, std::move (buttonData), animate);
}

void LMXTextButton::setStateText (unsigned state, const std::string& text, const LMXTextStyle& style, bool animate)
{
    if (state >= numberOfStates)
        return;

    auto buttonData = std::make_shared<ButtonData>();
    buttonData->textLine = makeTextLine (text, style);
    setStateButtonData (state, std::move (buttonData), animate);
}

void LMXTextButton::setStateButtonData (const unsigned& state, std::shared_ptr<ButtonData> buttonData, const bool& animate)
{
    jassert (state < numberOfStates);
    if (state >= numberOfStates)
        return;

    states[state] = std::move (buttonData);

    // Data for another state waits in its slot, and setState hands it to the painter once that
    // state becomes current.
    if (state == currentState)
        painter->content.store (states[state]);

    if (animate)
        painter->animations[Painter::pop].start();

    needsRepaint = true;
}

std::shared_ptr<LMXTextButton::ButtonData> LMXTextButton::getStateButtonData (unsigned state) const
{
    // Null can mean a state out of range or a slot that has not been filled yet.
    return state < numberOfStates ? states[state] : nullptr;
}

void LMXTextButton::setFirstStateInert (bool inert)
{
    // The search keeps 0 from being listed twice, so a single erase is enough to make the state
    // clickable again.
    const auto found = std::find (inertStates.begin(), inertStates.end(), 0);
    if (inert && found == inertStates.end())
        inertStates.push_back (0);
    else if (! inert && found != inertStates.end())
        inertStates.erase (found);

    // Takes effect at once if the button is in state 0 now; otherwise the next change to that
    // state applies it.
    applyClickInterception();
    needsRepaint = true;
}

void LMXTextButton::flash()
{
    // Starts the timing alone; update works out the brightness from the progress and publishes it
    // for the painter.
    painter->animations[Painter::flash].start();
}

std::unique_ptr<LMXTextLine> LMXTextButton::makeTextLine (const std::string& text, const LMXTextStyle& style)
{
    auto line = std::make_unique<LMXTextLine>();
    line->appendText (text, style);
    // Set last, when the text is in place and the line has not yet been handed to the painter.
    line->ready.store (true);
    return line;
}

std::shared_ptr<LMXTextButton> LMXTextButton::createRounded (const char* text, uint32_t backgroundARGB, float textAlpha)
{
    auto button = std::make_shared<LMXTextButton> (0, 2);

    // Values outside 0 to 1 are clamped by the branches, and those between are scaled: 0.6 gives
    // 153, which becomes the top byte of the white text colour.
    uint32_t alpha = 0;
    if (textAlpha >= 1.0f)
        alpha = 0xFF;
    else if (textAlpha > 0.0f)
        alpha = static_cast<uint32_t> (juce::roundToInt (textAlpha * 255.0f));

    const LMXTextStyle style (0, (alpha << 24) | 0x00FFFFFFu, 1, 0xFF111111u, 0, 14.0f);
    // A null pointer is turned into empty text, because a std::string must not be built from null.
    button->setText (text != nullptr ? text : "", style, false);

    {
        auto staged = button->painter->data.scopedPublish();
        staged->shape = roundedRectangle;
        staged->outline = true;
    }
    button->scaffold->setColour (offOutlineColourId, 0xB2FFFFFF);
    button->scaffold->setColour (offBackgroundColourId, backgroundARGB);

    // The button has two states, but clicks leave the current one alone; the owner switches it
    // with setState.
    button->cyclesOnClick = false;
    button->setWantsKeyboardFocus (true);
    // Going from no size to 240 by 22 also calls resized, which sets the pop to about 0.07, or 7
    // percent.
    button->setBounds (0, 8, 240, 22);
    return button;
}

SkPath LMXTextButton::pathToSkPath (const juce::Path& path)
{
    SkPath result;
    // Collects one contour at a time; it joins the result when the next sub-path starts or the
    // path ends.
    SkPath contour;

    juce::Path::Iterator it (path);
    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                if (! contour.isEmpty())
                    result.addPath (contour);
                contour.reset();
                contour.moveTo (it.x1, it.y1);
                break;
            case juce::Path::Iterator::lineTo:
                contour.lineTo (it.x1, it.y1);
                break;
            case juce::Path::Iterator::quadraticTo:
                contour.quadTo (it.x1, it.y1, it.x2, it.y2);
                break;
            case juce::Path::Iterator::cubicTo:
                contour.cubicTo (it.x1, it.y1, it.x2, it.y2, it.x3, it.y3);
                break;
            case juce::Path::Iterator::closePath:
                contour.close();
                break;
        }
    }

    // No further sub-path follows the last contour to push it out, so it is added here; without
    // this a path with one contour would come out empty.
    if (! contour.isEmpty())
        result.addPath (contour);

    // The winding rule is carried over because it decides whether inner contours are filled or
    // left as holes.
    result.setFillType (path.isUsingNonZeroWinding() ? SkPathFillType::kWinding : SkPathFillType::kEvenOdd);
    return result;
}

//==============================================================================
void LMXTextButton::mouseEnter (const MouseEvent&)
{
    {
        auto staged = painter->data.scopedPublish();
        staged->hovered = true;
    }

    if (usesPointingHandCursor)
        setMouseCursor (MouseCursor::PointingHandCursor);

    setHovered (true);
    if (showsTooltip)
        publishTooltip();

    needsRepaint = true;
}

void LMXTextButton::mouseExit (const MouseEvent&)
{
    // Leaving the button needs the same clean-up as a reset from outside, so both take one path.
    resetInteractionState();
}

void LMXTextButton::resetInteractionState()
{
    withdrawTooltip();
    setHovered (false);
    {
        auto staged = painter->data.scopedPublish();
        staged->hovered = false;
    }
    setMouseCursor (MouseCursor::NormalCursor);
    needsRepaint = true;
}

void LMXTextButton::mouseDown (const MouseEvent& event)
{
    runGuarded ([&] { handleMouseDown (event); });
}

void LMXTextButton::handleMouseDown (const MouseEvent& event)
{
    // A button that does not take the focus itself hands it to the editor, so the keys go on
    // reaching the editor after a click on a toolbar.
    if (! getWantsKeyboardFocus() || ! isEnabled())
    {
        // Without an editor above the button the focus stays where it is.
        if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        {
            // If the editor cannot take the focus, whichever component holds it gives it up, so
            // keys do not keep going to a control the user has clicked away from.
            if (editor->getWantsKeyboardFocus() && editor->isEnabled())
                editor->grabKeyboardFocus();
            else if (auto* focused = Component::getCurrentlyFocusedComponent())
                focused->giveAwayKeyboardFocus();
        }
    }

    // The painter's own hovered flag is left as it is here, so the hover shade stays while the
    // pointer is over the button.
    setHovered (false);
    withdrawTooltip();

    // The popup gesture belongs to the parent, which opens its menu. On Linux that is the
    // right button only: Ctrl is Command here.
    if (event.mods.isPopupMenu())
    {
        if (auto* parent = getParentComponent())
            parent->mouseDown (event);
        return;
    }

    // Keeps just the four modifier keys, so the comparisons below are exact: Command with Shift
    // matches neither test and counts as a plain click.
    const auto mods = clickModifiers (event).getRawFlags()
                    & (ModifierKeys::shiftModifier | ModifierKeys::ctrlModifier | ModifierKeys::altModifier
                       | ModifierKeys::commandModifier);

    if (mods == ModifierKeys::commandModifier)
        commandClicked.emit (static_cast<unsigned> (id));
    else if (mods == ModifierKeys::altModifier)
        altClicked.emit (static_cast<unsigned> (id));
    else
        plainClick();
}

bool LMXTextButton::keyPressed (const KeyPress& key)
{
    // Stays false unless handleKey gives an answer, so by default the key counts as unused and
    // JUCE can offer it to the parent.
    bool used = false;
    runGuarded ([&] { used = handleKey (key); });
    return used;
}

bool LMXTextButton::handleKey (const KeyPress& key)
{
    if (key.getKeyCode() == KeyPress::returnKey)
    {
        // A disabled button leaves Return unused, so a parent can still act on it.
        if (! isEnabled())
            return false;

        plainClick();
        return true;
    }

    if (key.getKeyCode() == KeyPress::tabKey)
    {
        // Tab moves back just when Shift is the sole modifier; with none, or with Ctrl and Shift
        // together, it moves forward.
        const bool exactlyShift = key.getModifiers().withoutMouseButtons().getRawFlags() == ModifierKeys::shiftModifier;
        moveKeyboardFocusToSibling (! exactlyShift);
        return true;
    }

    // The backquote moves the focus back, like Shift with Tab.
    if (key.getTextCharacter() == '`')
    {
        moveKeyboardFocusToSibling (false);
        return true;
    }

    return false;
}

void LMXTextButton::focusGained (FocusChangeType)
{
    // The focused look is chosen at paint time, so a change of focus has to ask for a new frame.
    needsRepaint = true;
}

void LMXTextButton::focusLost (FocusChangeType)
{
    needsRepaint = true;
}

void LMXTextButton::resized()
{
    // An empty button has nothing to pop; the formula would divide by zero there.
    const double area = static_cast<double> (getWidth()) * static_cast<double> (getHeight());
    auto staged = painter->data.scopedPublish();
    // Dividing by the root of the area makes the growth about 5 units whatever the size: a 50 by
    // 50 button gets 0.1, so it reaches 55 at the peak of the pop.
    staged->popScale = area > 0.0 ? static_cast<float> (5.0 / std::sqrt (area)) : 0.0f;
}

bool LMXTextButton::update (bool force)
{
    bool result = needsRepaint;
    // Cleared before any signal goes out below, so a repaint asked for by a handler is kept for
    // the next update.
    needsRepaint = false;

    // A running animation needs a new frame on each update even when nothing else has changed.
    if (! result)
        result = force
              || std::any_of (painter->animations.begin(), painter->animations.end(),
                              [] (const auto& animation) { return animation.running.load(); });

    auto& flashAnimation = painter->animations[Painter::flash];
    if (flashAnimation.running.load())
    {
        auto staged = painter->data.scopedPublish();
        staged->flashBrightness = flashBrightnessAt (flashAnimation.progress.load());
        result = true;
    }
    else if (painter->data.staging.flashBrightness != 1.0f)
    {
        // The render thread may have taken the flash's last frames between two updates; the
        // content must not stay dimmed at the last brightness this update saw.
        auto staged = painter->data.scopedPublish();
        staged->flashBrightness = 1.0f;
        result = true;
    }

    for (auto& animation : painter->animations)
    {
        animation.dispatchFinished();
        // From the first update on, a started pop plays in full instead of jumping to its end.
        animation.skipNextStart = 0;
        animation.restart.store (false);
    }

    if (result)
        scaffold->markDirty();

    return result;
}

//==============================================================================
void LMXTextButton::plainClick()
{
    // The modulo wraps round: with three states clicks go 0, 1, 2, 0, and with a single state the
    // result stays 0.
    const unsigned next = cyclesOnClick ? (currentState + 1) % numberOfStates : currentState;
    setState (next, true);
    // Emitted after the change, so listeners receive the new state and can already read it from
    // the button.
    clicked.emit (currentState, static_cast<unsigned> (id));
}

void LMXTextButton::applyClickInterception()
{
    const bool inert = std::find (inertStates.begin(), inertStates.end(), static_cast<int> (currentState))
                    != inertStates.end();
    // In an inert state clicks fall through to what lies behind, so the mouse cannot bring the
    // button out of it; a setState call that changes the state applies this again.
    setInterceptsMouseClicks (! inert, ! inert);
}

void LMXTextButton::emitFlashFinished()
{
    // Passes the id along, so one handler can serve several buttons.
    flashFinished.emit (static_cast<unsigned> (id));
}
} // namespace juce
