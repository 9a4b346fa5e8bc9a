/*
 * Supplies two kinds of custom popup menu item: a title measured and drawn by the look-and-feel,
 * and a host for another component. The host runs two timers on one clock, its own for regular
 * repaints and a separate one that closes the open menus some time after a click. Both pass false
 * to the JUCE base class, so a click does not trigger the item by itself.
 */
#include "gui/toolkit/LMXPopupMenu.h"

#include "gui/toolkit/LMXDrawWithSkia.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "platform/skia/core/SkCanvas.h"

namespace juce::LMXPopupMenu
{

Header::Header (const String& title) : PopupMenu::CustomComponent (false)
{
    setName (title);
}

void Header::getIdealSize (int& idealWidth, int& idealHeight)
{
    if (auto* lookAndFeel = dynamic_cast<LMXLookAndFeel*> (&getLookAndFeel()))
        lookAndFeel->getPopupItemSize (getName(), false, -1, idealWidth, idealHeight, PopupMenu::Options(), true);
}

void Header::paint (Graphics& g)
{
    auto* lookAndFeel = dynamic_cast<LMXLookAndFeel*> (&getLookAndFeel());
    const auto* item = getItem();
    if (lookAndFeel == nullptr || item == nullptr)
        return;

    const auto area = getLocalBounds();
    LMXHelpers::drawWithSkia (
        g, [&] (SkCanvas* canvas) { lookAndFeel->drawPopupItem (*canvas, area, false, *item, PopupMenu::Options(), true); },
        area.toFloat());
}

void addHeader (PopupMenu& menu, const String& title)
{
    menu.addCustomItem (-1, std::make_unique<Header> (title), nullptr, title);
}

//==============================================================================
CustomComponent::CustomComponent (std::unique_ptr<Component> hosted, int delayMs, LMXClock& clock)
    : PopupMenu::CustomComponent (false),
      LMXTimer (clock),
      content (std::move (hosted)),
      dismissDelayMs (delayMs),
      dismissCall ([] { PopupMenu::dismissAllActiveMenus(); }, clock)
{
    if (content != nullptr)
    {
        // The size is taken once, here; resizing the content later does not change what
        // getIdealSize reports. Without content it stays 0 x 0.
        idealWidth = content->getWidth();
        idealHeight = content->getHeight();
        addAndMakeVisible (*content);
    }
    startTimer (1000);
}

CustomComponent::~CustomComponent()
{
    // Both timers stop before teardown goes on, and the child is detached while it still exists,
    // since content is destroyed only after this body.
    stopTimer();
    dismissCall.stopTimer();
    if (content != nullptr)
        removeChildComponent (content.get());
}

void CustomComponent::getIdealSize (int& width, int& height)
{
    width = idealWidth;
    height = idealHeight;
}

void CustomComponent::paint (Graphics& g)
{
    if (! isItemHighlighted())
        return;

    const auto clip = g.getClipBounds();
    const auto colour = findColour (PopupMenu::highlightedBackgroundColourId).getARGB();
    // An item 100 wide gives w = 98, so the rectangle runs from 1 to 99; the clamp prevents a
    // negative size for items narrower than 2.
    const auto w = static_cast<float> (std::max (0, getWidth() - 2));
    const auto h = static_cast<float> (std::max (0, getHeight() - 2));
    LMXHelpers::drawWithSkia (
        g,
        [&] (SkCanvas* canvas) {
            SkPaint paint;
            paint.setColor (colour);
            canvas->drawRect (SkRect::MakeLTRB (1.0f, 1.0f, 1.0f + w, 1.0f + h), paint);
        },
        Rectangle<float> (0.0f, 0.0f, static_cast<float> (clip.getWidth()), static_cast<float> (clip.getHeight())));
}

void CustomComponent::mouseDown (const MouseEvent&)
{
    if (dismissDelayMs != 0)
        dismissCall.startTimer (dismissDelayMs);
}

void CustomComponent::timerCallback()
{
    // Repainting the item also redraws the hosted child lying inside it, so changing content needs
    // no timer of its own.
    repaint();
}

} // namespace juce::LMXPopupMenu
