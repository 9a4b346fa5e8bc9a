/*
 * Presses, focus loss and slider signals only set an atomic flag, and arrow keys go straight to
 * the sliders; update() does the rest. It updates both sliders first, reads where their handles
 * are, stages the bar, the colour and the focus ring from that and publishes the result. The
 * painter draws from the published data, with the lower slider's painter supplying the background.
 * So the sliders have to exist before the painter, and the painter before the first update.
 */
#include "gui/controls/LMXRangeControl.h"

#include <algorithm>
#include <cmath>

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"

namespace juce
{

namespace
{
    /** K overlaid with S, as JUCE composes colours; the alpha of the result replaced when asked. */
    uint32_t overlay (uint32_t base, uint32_t over, int alpha = -1)
    {
        // An alpha of -1 keeps the composed one, so an opaque base stays opaque; 0x40 gives the
        // blended colour at 64/255, about a quarter.
        auto result = Colour (base).overlaidWith (Colour (over));
        if (alpha >= 0)
            result = result.withAlpha (static_cast<uint8_t> (alpha));
        return result.getARGB();
    }
}

//==============================================================================
LMXRangeControl::LMXRangeControl (LMXAudioParameter* low, uint32_t lowIndex, LMXAudioParameter* high, uint32_t highIndex)
    : LMXFocusRing (static_cast<int32_t> (lowIndex))
{
    // at() throws std::out_of_range for an index past the table, before any listener is
    // registered.
    lowSlider = std::make_shared<LMXSlider> (low, lowIndex, 1, static_cast<uint32_t> (kParameterInfoTable.at (lowIndex).knobWidth));
    highSlider = std::make_shared<LMXSlider> (high, highIndex, 2, static_cast<uint32_t> (kParameterInfoTable.at (highIndex).knobWidth));

    addKeyListener (this);
    setIgnoreAutoRepeat (lowSlider->getOptions().ignoreAutoRepeat != 0);
    focusRingData->outset = 2.5f;

    addAndMakeVisible (*lowSlider);
    addAndMakeVisible (*highSlider);

    for (auto* slider : { lowSlider.get(), highSlider.get() })
    {
        slider->handleMoved.connect (this, &LMXRangeControl::requestUpdate);
        slider->enablementChangedSignal.connect (this, &LMXRangeControl::updateClickInterception);
    }

    updateClickInterception();
    // The sliders also hear mouse events that land on this component itself. False leaves out
    // those of its children, which would otherwise reach a slider twice.
    addMouseListener (lowSlider.get(), false);
    addMouseListener (highSlider.get(), false);
    setWantsKeyboardFocus (true);

    // Sharing the lower slider's painter keeps it alive for as long as this painter is.
    painter = std::make_shared<Painter> (scaffold.get(), lowSlider->getPainter());
    setPainter (painter);
    update (true);
}

LMXRangeControl::~LMXRangeControl()
{
    // The mouse listeners are registered as plain pointers, so they go while the sliders, which
    // are members, still exist.
    removeKeyListener (this);
    removeMouseListener (lowSlider.get());
    removeMouseListener (highSlider.get());
}

void LMXRangeControl::updateClickInterception()
{
    const bool both = lowSlider->isEnabled() && highSlider->isEnabled();
    // The second argument covers the children, so one disabled parameter stops clicks on both
    // handles.
    setInterceptsMouseClicks (both, both);
}

void LMXRangeControl::resized()
{
    // Both areas use the same truncated split, so they meet without gap or overlap: trackY 20 and
    // trackH 5 give 22.5, cut to 22, and at height 60 the lower slider gets rows 0 to 21 and the
    // upper one the other 38.
    const auto& g = lowSlider->getGeometry();
    const auto split = g.trackY + 0.5f * g.trackH;
    const auto width = std::max (getWidth(), 0);
    const auto splitInt = static_cast<int> (split);
    lowSlider->setBounds (0, 0, width, std::max (splitInt, 0));
    highSlider->setBounds (0, splitInt, width, std::max (getHeight() - splitInt, 0));
}

//==============================================================================
void LMXRangeControl::mouseDown (const MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        // A popup click belongs to the parent, in its coordinates. It leaves pressed unset, so the
        // matching mouseUp does nothing.
        if (auto* parent = getParentComponent())
            parent->mouseDown (e.getEventRelativeTo (parent));
        return;
    }

    // exchange() returns the old state, so an update is requested only when the state really
    // changes.
    if (! pressed.exchange (true))
        needsUpdate.store (true);
}

void LMXRangeControl::mouseUp (const MouseEvent&)
{
    if (pressed.exchange (false))
        needsUpdate.store (true);
}

void LMXRangeControl::handFocusToEditor()
{
    // If the editor is absent, disabled or does not want the focus, whichever component holds it
    // gives it up instead.
    auto* editor = findParentComponentOfClass<AudioProcessorEditor>();
    if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
        editor->grabKeyboardFocus();
    else if (auto* focused = Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}

std::unique_ptr<ComponentTraverser> LMXRangeControl::createKeyboardFocusTraverser()
{
    // False leaves out the children: the low/high order applies only while this component itself
    // has the focus, otherwise the parent's order does.
    if (hasKeyboardFocus (false))
        return std::make_unique<LMXKeyboardFocusTraverser> (lowSlider.get(), highSlider.get());
    if (auto* parent = getParentComponent())
        return parent->createKeyboardFocusTraverser();
    return Component::createKeyboardFocusTraverser();
}

void LMXRangeControl::focusGained (FocusChangeType cause)
{
    // A grab made in code goes on to the editor; focus that came by a click or by Tab stays.
    if (cause == focusChangedDirectly)
        handFocusToEditor();
}

void LMXRangeControl::focusLost (FocusChangeType)
{
    // Later key-ups go to another component, so held keys are released now. update() repaints on
    // every call while focused; the flag adds one more after the focus has gone.
    releaseAllKeys();
    needsUpdate.store (true);
}

bool LMXRangeControl::keyDown (const KeyEvent& event)
{
    const auto code = event.keyPress.getKeyCode();

    if (code == KeyPress::escapeKey)
    {
        handFocusToEditor();
        return true;
    }

    if (code == KeyPress::upKey || code == KeyPress::downKey || code == KeyPress::leftKey || code == KeyPress::rightKey)
    {
        // The key counts as handled whatever the sliders make of it.
        lowSlider->arrowKeyStep (event);
        highSlider->arrowKeyStep (event);
        return true;
    }

    if (code == KeyPress::tabKey)
    {
        // Only Shift alone goes backwards; Tab with any other modifiers, Ctrl+Shift included, goes
        // forwards.
        moveKeyboardFocusToSibling (event.keyPress.getModifiers().withoutMouseButtons() != ModifierKeys (ModifierKeys::shiftModifier));
        return true;
    }

    if (event.keyPress.getTextCharacter() == '`')
    {
        moveKeyboardFocusToSibling (false);
        return true;
    }
    return false;
}

bool LMXRangeControl::keyUp (const KeyEvent& event)
{
    // Both calls are made before the results are joined, since || on the calls would skip the
    // upper slider once the lower had used the key.
    const auto low = lowSlider->keyUp (event);
    const auto high = highSlider->keyUp (event);
    return low || high;
}

//==============================================================================
bool LMXRangeControl::update (bool force)
{
    const bool focused = hasKeyboardFocus (false);
    // Cleared before the sliders are read, so a request arriving during this pass stays for the
    // next one.
    const bool pending = needsUpdate.exchange (false);
    const bool sliderForce = force || focused;

    // The call stands left of ||, so a pending request cannot skip the slider's update.
    const bool low = lowSlider->update (sliderForce) || pending;
    const bool high = highSlider->update (sliderForce);
    const bool repaint = sliderForce || low || high;

    const auto& lowData = lowSlider->getPainter()->dataMover.staging;

    if (repaint)
    {
        const auto k1 = lowSlider->handleCentreInParent();
        const auto k2 = highSlider->handleCentreInParent();
        const auto& g = lowSlider->getGeometry();
        // Top of the bar, centred on the track: trackY 20, trackH 4 and labelGap 6 give 22 - 3 =
        // 19, with the bottom at 25.
        const auto c = g.trackY + 0.5f * g.trackH - 0.5f * g.labelGap;
        const auto colour = LMXControlPainter::recordColour (lowSlider->getInfo(), lowData.theme);

        auto& staged = painter->dataMover.staging;
        staged.lowHandle = k1;
        staged.highHandle = k2;
        staged.bar[0] = k1.x;
        staged.bar[1] = c;
        staged.bar[2] = k2.x;
        staged.bar[3] = c + g.labelGap;
        staged.colour = colour;

        auto& ring = *focusRingData;
        // Equal or crossed handles leave no positive width for the ring, so it is hidden.
        if (k2.x > k1.x)
        {
            ring.placeOn ({ k1.x, c, k2.x - k1.x, g.labelGap });
            ring.cornerRadius = 0.0f;
            ring.setColourFromRGB (colour);
            ring.visible = true;
        }
        else
        {
            ring.visible = false;
        }

        // Everything the painter needs must be staged before this point.
        painter->dataMover.publish();
    }

    // A dim of 0 gives 255 and a dim of 1 gives 0.4 * 255 = 102. Comparing in 8-bit steps avoids
    // setAlpha calls for changes too small to show.
    const auto alpha = std::clamp (std::lround ((1.0f - 0.6f * lowData.dim) * 255.0f), 0L, 255L);
    if (static_cast<uint8_t> (alpha) != static_cast<uint8_t> (std::lround (getAlpha() * 255.0f)))
        setAlpha (static_cast<float> (alpha) / 255.0f);

    if (repaint)
        scaffold->markDirty();
    return repaint;
}

//==============================================================================
LMXRangeControl::Painter::Painter (LMXScaffold* componentScaffold, std::shared_ptr<LMXControlPainter> lowSliderPainter)
    : LMXPainterBase (0, componentScaffold), lowPainter (std::move (lowSliderPainter))
{
}

void LMXRangeControl::Painter::paint (SkCanvas* canvas)
{
    const auto& data = dataMover.read();

    // Prepared before the two draws below, and painted first so that the bar lies on top.
    lowPainter->getBackgroundDrawings (LMXControlPainter::Data {});
    lowPainter->backgrounds.draw (canvas);
    lowPainter->labels.draw (canvas);

    const auto K = data.colour;
    const auto bar = SkRect::MakeLTRB (data.bar[0], data.bar[1], data.bar[2], data.bar[3]);

    SkPaint fill;
    fill.setAntiAlias (true);
    fill.setColor (overlay (K, 0x80FFFFFF, 0x40));
    canvas->drawRect (bar, fill);

    SkPath edges;
    edges.moveTo (bar.left(), bar.top());
    edges.lineTo (bar.right(), bar.top());
    edges.moveTo (bar.left(), bar.bottom());
    edges.lineTo (bar.right(), bar.bottom());
    SkPaint hairline;
    hairline.setAntiAlias (true);
    hairline.setStyle (SkPaint::kStroke_Style);
    // In Skia a stroke width of 0 is a hairline, one device pixel wide at any scale.
    hairline.setStrokeWidth (0.0f);
    hairline.setColor (overlay (K, 0x40FFFFFF, 0x59));
    canvas->drawPath (edges, hairline);

    SkPath lines;
    // Each line starts half a unit outside the bar: the lower one at its bottom left, the upper
    // one at its top right.
    lines.moveTo (bar.left(), bar.bottom() + 0.5f);
    lines.lineTo (data.lowHandle.x, data.lowHandle.y);
    lines.moveTo (bar.right(), bar.top() - 0.5f);
    lines.lineTo (data.highHandle.x, data.highHandle.y);
    SkPaint stroke;
    stroke.setAntiAlias (true);
    stroke.setStyle (SkPaint::kStroke_Style);
    stroke.setStrokeWidth (2.0f);
    stroke.setColor (overlay (K, 0x59808080));
    canvas->drawPath (lines, stroke);
}

} // namespace juce
