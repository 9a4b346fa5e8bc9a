#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/toolkit/LMDrawable.h"

namespace juce
{

/** A choice item of a popup menu that shows a vector drawing from the drawing data instead of
    plain text (the indexed control's choice list). A click selects it like an ordinary item.

    The look-and-feel's item drawing puts the highlight and the tick; the drawing sits 16 units
    to the right, past the tick column, in its own coordinates otherwise. JUCE owns the item and
    runs it on the message thread.
*/
class LMXDrawableCustomComponent : public PopupMenu::CustomComponent
{
public:
    /** `item` is a copy of the menu item (its id, enabled and ticked state and text drive the
        item drawing); drawing 0 is shown normally, drawing 1 while highlighted. */
    LMXDrawableCustomComponent (const PopupMenu::Item& item, const LMDrawableList& normal,
                                const LMDrawableList& highlighted);
    ~LMXDrawableCustomComponent() override;

    /** The right and bottom of the union of the normal drawing's declared bounds, rounded up,
        plus 16 in width; 16 x 0 with nothing to unite. */
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    /** The item as the look-and-feel draws it, then the drawing shifted 16 units right.
        Nothing without an `LMXLookAndFeel`. */
    void paint (Graphics&) override;

    /** Units between the item's left edge and the drawing. */
    static constexpr float drawingOffset = 16.0f;

private:
    PopupMenu::Item item;
    std::array<LMDrawableList, 2> drawings;
};

/** Adds a drawing choice: the item (result id, enabled, ticked when current) carries a new
    `LMXDrawableCustomComponent` made from copies of it and of the drawings. */
void addDrawableChoice (PopupMenu& menu, PopupMenu::Item item, const LMDrawableList& normal,
                        const LMDrawableList& highlighted);

} // namespace juce
