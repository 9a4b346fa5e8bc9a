/*
 * Shows a vector drawing as a popup menu item. The normal drawing alone decides the item's size,
 * so highlighting never changes the layout, while painting picks either drawing by the highlight
 * state. Painting goes through a temporary Skia canvas on which the look-and-feel draws the item
 * first and the drawing goes on top.
 */
#include "gui/toolkit/LMXDrawableCustomComponent.h"

#include <cmath>

#include "gui/toolkit/LMXDrawWithSkia.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "platform/skia/core/SkCanvas.h"

namespace juce
{

LMXDrawableCustomComponent::LMXDrawableCustomComponent (const PopupMenu::Item& menuItem, const LMDrawableList& normal,
                                                        const LMDrawableList& highlighted)
    : PopupMenu::CustomComponent (true), item (menuItem), drawings { normal, highlighted }
{
    // The copy must not own the component that owns it.
    item.customComponent = nullptr;
}

LMXDrawableCustomComponent::~LMXDrawableCustomComponent() = default;

void LMXDrawableCustomComponent::getIdealSize (int& idealWidth, int& idealHeight)
{
    Rectangle<float> united;
    bool any = false;
    for (const auto& drawable : drawings[0].drawables)
    {
        const Rectangle<float> declared (drawable.bounds[0], drawable.bounds[1], drawable.bounds[2], drawable.bounds[3]);
        // Written as a negated test so that a NaN size is skipped along with zero and negative
        // ones.
        if (! (declared.getWidth() > 0.0f && declared.getHeight() > 0.0f))
            continue;
        united = any ? united.getUnion (declared) : declared;
        any = true;
    }

    // The right edge counts, not the width, because the drawing keeps its own origin: bounds
    // starting at 3 and 20.5 wide end at 23.5, giving 24 + 16 = 40.
    idealWidth = static_cast<int> (std::ceil (united.getRight())) + static_cast<int> (drawingOffset);
    idealHeight = static_cast<int> (std::ceil (united.getBottom()));
}

void LMXDrawableCustomComponent::paint (Graphics& g)
{
    auto* lookAndFeel = dynamic_cast<LMXLookAndFeel*> (&getLookAndFeel());
    if (lookAndFeel == nullptr)
        return;

    const auto area = getLocalBounds();
    const auto highlighted = isItemHighlighted();
    LMXHelpers::drawWithSkia (
        g,
        [&] (SkCanvas* canvas) {
            // Drawn before the translation, so the item's background fills the whole area and only
            // the drawing is shifted.
            lookAndFeel->drawPopupItem (*canvas, area, highlighted, item, PopupMenu::Options(), false);
            canvas->save();
            canvas->translate (drawingOffset, 0.0f);
            drawings[highlighted ? 1 : 0].draw (canvas);
            canvas->restore();
        },
        area.toFloat());
}

void addDrawableChoice (PopupMenu& menu, PopupMenu::Item item, const LMDrawableList& normal,
                        const LMDrawableList& highlighted)
{
    // The component copies `item` before this assignment; the item's reference-counted pointer
    // then keeps the new component alive.
    item.customComponent = new LMXDrawableCustomComponent (item, normal, highlighted);
    menu.addItem (std::move (item));
}

} // namespace juce
