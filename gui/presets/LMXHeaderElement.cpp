/*
 * Shows one collapsible preset section: a painted title bar with a chevron, the preset rows below
 * it, and an overlay that draws the drop line while a row is dragged. Rows are added with addRow()
 * first, then finishConstruction() builds the overlay and connects the signals. Opening and
 * closing goes through applyExpanded(), which reads its flag from the controller's section list
 * where the section is listed. Row mouse events arrive in handleRowMouse(), which selects, asks
 * for the menu, or tracks a drag whose release asks the controller to move the preset. State for
 * the painters is handed over through load/store flags followed by markDirty().
 */
#include "gui/presets/LMXHeaderElement.h"

#include <algorithm>
#include <exception>

#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXTextStyle.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/effects/SkGradientShader.h"

namespace juce
{
namespace
{
    constexpr uint32_t kOutline = 0xFF111111u;

    bool isDarkScheme (const LMXScaffold& scaffold) noexcept
    {
        // Without a look-and-feel the light shading is used.
        return scaffold.lookAndFeel != nullptr && scaffold.lookAndFeel->lookAndFeel.getColourScheme() == 1;
    }

    void fillRect (SkCanvas* canvas, const SkRect& rect, uint32_t colour)
    {
        SkPaint paint;
        paint.setColor (colour);
        canvas->drawRect (rect, paint);
    }
}

//==============================================================================
LMXHeaderElement::Painter::Painter (LMXSkiaComponent::Scaffold* s, uint32_t section)
    : PainterBase (0, s), sectionIndex (section)
{
}

LMXHeaderElement::Painter::~Painter() = default;

// Scales each colour channel towards black, or in the dark scheme its distance from 255 towards
// white, and keeps alpha. With factor 0.8, a channel of 100 becomes 80 in the light scheme and 255
// - 155 x 0.8 = 131 in the dark one. The factor must stay within 0..1, or a channel could spill
// into its neighbour.
uint32_t LMXHeaderElement::Painter::shade (uint32_t argb, float factor, bool darkScheme) noexcept
{
    const auto channel = [argb, factor, darkScheme] (int shift) -> uint32_t {
        const auto value = static_cast<float> ((argb >> shift) & 0xFFu);
        const auto shaded = darkScheme ? 255.0f - (255.0f - value) * factor : value * factor;
        return static_cast<uint32_t> (shaded) << shift;
    };
    return (argb & 0xFF000000u) | channel (16) | channel (8) | channel (0);
}

void LMXHeaderElement::Painter::paint (SkCanvas* canvas)
{
    const auto& bounds = scaffold->node.bounds;
    const auto w = static_cast<float> (bounds.getWidth()), h = static_cast<float> (bounds.getHeight());
    const auto base = scaffold->findColour (panelColourId);
    const bool dark = isDarkScheme (*scaffold);

    // The title bar: a little darker than the panel (lighter in the dark scheme), more so at
    // its foot.
    const SkPoint ends[2] = { { 0.0f, 0.0f }, { 0.0f, static_cast<float> (kTitleHeight) } };
    // The factors are 1/1.1 at the top and 1/1.15 at the foot.
    const SkColor colours[2] = { shade (base, 0.9090909f, dark), shade (base, 0.8695652f, dark) };
    SkPaint bar;
    bar.setShader (SkGradientShader::MakeLinear (ends, colours, nullptr, 2, SkTileMode::kClamp));
    canvas->drawRect (SkRect::MakeWH (w, static_cast<float> (kTitleHeight)), bar);

    const auto line = shade (base, 0.8f, dark);
    // The closing line separates this section from the next, so the last section goes without it.
    if (! isLast.load())
        fillRect (canvas, SkRect::MakeLTRB (0.0f, h - 1.0f, w, h), line);
    if (expanded.load())
        fillRect (canvas, SkRect::MakeLTRB (0.0f, static_cast<float> (kTitleHeight), w, static_cast<float> (kRowsTop)), line);

    title.draw (canvas, { 0.0f, 0.0f }, SkRect::MakeLTRB (20.0f, 0.0f, w + 20.0f, static_cast<float> (kTitleHeight)));
}

//==============================================================================
LMXHeaderElement::DraggableElement::Painter::Painter (LMXSkiaComponent::Scaffold* s) : PainterBase (0, s) {}

LMXHeaderElement::DraggableElement::Painter::~Painter() = default;

void LMXHeaderElement::DraggableElement::Painter::paint (SkCanvas* canvas)
{
    if (! lineVisible.load())
        return;

    // The stroke is centred on this height, so it covers 1.5 units to either side.
    const auto y = static_cast<float> (lineY.load());
    SkPaint stroke;
    stroke.setColor (scaffold->findColour (dropIndicatorColourId));
    stroke.setStyle (SkPaint::kStroke_Style);
    stroke.setStrokeWidth (3.0f);
    canvas->drawLine (0.0f, y, static_cast<float> (scaffold->node.bounds.getWidth()), y, stroke);
}

LMXHeaderElement::DraggableElement::DraggableElement (std::vector<std::shared_ptr<LMXPresetElement>> sectionRows)
    : rows (std::move (sectionRows)),
      painter (std::make_shared<Painter> (scaffold.get()))
{
    // The overlay lies across the rows, so it must let the mouse through for them to keep
    // receiving the drag.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setVisible (false);
    setPainter (painter);
}

LMXHeaderElement::DraggableElement::~DraggableElement() = default;

void LMXHeaderElement::DraggableElement::startDrag (unsigned row)
{
    // A lone row has nowhere to go. When the request is refused, dragging stays false and no drop
    // line appears.
    if (rows.size() < 2 || row >= rows.size())
        return;

    draggedRow = row;
    dragging = true;
    setVisible (true);
}

// Returns the gap the dragged row would drop into, counted with that row still in place: 0 is
// above the first row, the row count is below the last. With rows 20 high at y 40, 60 and 80,
// moving row 0 by 25 puts its top at 65; row 1, with its middle at 70, is the first match, and the
// result is gap 2. Moving row 2 by -25 gives 55, again matches row 1, and yields gap 1.
std::optional<int> LMXHeaderElement::DraggableElement::findDropPosition (const std::vector<Rectangle<int>>& rowBounds,
                                                                          int draggedRow, int offset)
{
    if (draggedRow < 0 || static_cast<size_t> (draggedRow) >= rowBounds.size())
        return std::nullopt;

    // Where the dragged row's top edge is now; it goes before the first row whose middle lies
    // at or below that edge.
    const int target = rowBounds[static_cast<size_t> (draggedRow)].getY() + offset;
    const auto below = std::find_if (rowBounds.begin(), rowBounds.end(), [target] (const Rectangle<int>& r) {
        return target <= r.getY() + r.getHeight() / 2;
    });
    // The top edge has passed the middle of the last row, which counts as no drop place.
    if (below == rowBounds.end())
        return std::nullopt;

    const int i = static_cast<int> (below - rowBounds.begin());
    // Moving down, the matched row is one to pass, so the gap after it is meant; moving up, the
    // gap before it.
    const int position = offset >= 0 ? i + 1 : i;

    // The gaps on either side of the row itself would leave it where it is.
    if (position == draggedRow || position == draggedRow + 1)
        return std::nullopt;

    return position;
}

std::optional<int> LMXHeaderElement::DraggableElement::findDropPosition() const
{
    std::vector<Rectangle<int>> bounds;
    bounds.reserve (rows.size());
    for (const auto& row : rows)
        bounds.push_back (row->getBounds());
    return findDropPosition (bounds, static_cast<int> (draggedRow), dragOffset);
}

//==============================================================================
LMXHeaderElement::LMXHeaderElement (std::shared_ptr<LMXPresetController> presetController, uint32_t section,
                                    bool factory, int32_t first)
    : painter (std::make_shared<Painter> (scaffold.get(), section)),
      controller (std::move (presetController)),
      sectionIndex (section),
      isFactory (factory),
      firstPreset (first)
{
    jassert (controller != nullptr);
}

LMXHeaderElement::~LMXHeaderElement() = default;

// Guards each lookup in the controller's section list; a section that is not listed is treated as
// closed and gets an empty title.
bool LMXHeaderElement::sectionIsListed() const noexcept
{
    return sectionIndex < controller->getSections().size();
}

void LMXHeaderElement::addRow (std::shared_ptr<LMXPresetElement> row)
{
    jassert (row != nullptr);
    row->mouseActivity.connect (this, &LMXHeaderElement::handleRowMouse);
    // Copied before the pointer is moved into addChild() below.
    rows.push_back (row);
    addChild (std::move (row));
}

void LMXHeaderElement::finishConstruction()
{
    // The overlay takes its own copy of the row list, so a row added after this point could not be
    // dragged.
    dragElement = std::make_unique<DraggableElement> (rows);

    const auto textColour = scaffold->findColour (mainTextColourId);
    const auto name = sectionIsListed() ? controller->getSections()[sectionIndex].name : String();
    shapeText (painter->title, name.toStdString(), LMXTextStyle (LMXFontIds::textRegular, textColour, 0, kOutline, 0, 14.0f),
               { 0.0f, 0.0f });

    // Right-pointing chevron while closed, down-pointing while open.
    const LMXTextStyle glyphStyle (LMXFontIds::symbols, textColour, 1, kOutline, 0, 13.0f);
    expandButton.setStateText (0, "\xEE\x84\x94", glyphStyle, false); // U+E114
    expandButton.setStateText (1, "\xEE\x84\x93", glyphStyle, false); // U+E113
    expandButton.setWantsKeyboardFocus (false);
    // The chevron's state is set by applyExpanded() alone, so a click and a change reported by the
    // controller show it the same way.
    expandButton.cyclesOnClick = false;
    expandButton.setBounds (0, 0, kTitleHeight, kTitleHeight);
    // Zero alpha keeps the title bar's gradient visible behind the chevron.
    expandButton.scaffold->setColour (LMXTextButton::onBackgroundColourId, 0x00000000u);
    expandButton.scaffold->setColour (LMXTextButton::hoverBackgroundColourId, 0x00000000u);
    expandButton.clicked.connect (this, &LMXHeaderElement::toggleExpanded);
    addAndMakeVisible (expandButton);

    expanded = sectionIsListed() && controller->getSections()[sectionIndex].expanded;
    applyExpanded();

    controller->sectionExpanded.connect (this, &LMXHeaderElement::onSectionExpanded);
    // Widened before adding 1, so the largest 32-bit index cannot wrap to 0 and match an empty
    // list.
    painter->isLast.store (static_cast<size_t> (sectionIndex) + 1 == controller->getSections().size());

    // Only presets of the user file can be reordered.
    if (! isFactory)
        addChildComponent (dragElement.get());

    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setPainter (painter);
}

//==============================================================================
void LMXHeaderElement::toggleExpanded()
{
    if (sectionIsListed())
    {
        // Flips the controller's state rather than the local copy, so the two cannot drift apart.
        expanded = ! controller->getSections()[sectionIndex].expanded;
        controller->setSectionExpanded (sectionIndex, expanded);
    }
    else
    {
        expanded = false;
    }

    applyExpanded();
}

void LMXHeaderElement::onSectionExpanded (unsigned section)
{
    if (section != sectionIndex)
        return;

    expanded = sectionIsListed() && controller->getSections()[sectionIndex].expanded;
    applyExpanded();
}

// Brings rows, height, chevron and painter in line with the expanded flag, which callers set
// beforehand.
void LMXHeaderElement::applyExpanded()
{
    for (const auto& row : rows)
        row->setVisible (expanded);

    // An open section reaches down to its last row's current bottom edge; a closed or empty one is
    // just the title bar.
    const int height = expanded && ! rows.empty() ? rows.back()->getBottom() : kTitleHeight;
    setSize (getWidth(), height);

    expandButton.setState (expanded ? 1u : 0u, false);
    painter->expanded.store (expanded);
    scaffold->markDirty();
    // Emitted last, so listeners that lay out the list read the new height.
    heightChanged.emit();
}

void LMXHeaderElement::mouseDown (const MouseEvent&)
{
    toggleExpanded();
    scaffold->markDirty();
}

// Stacks the rows whether or not they are visible, each one starting at the bottom of the one
// before.
void LMXHeaderElement::resized()
{
    int y = kRowsTop;
    for (const auto& row : rows)
    {
        row->setTopLeftPosition (0, y);
        y = row->getBottom();
    }

    // The overlay does not exist until finishConstruction(), and a resize can come earlier. It
    // starts below the title bar, which is why updateDropLine() has to convert row positions.
    if (dragElement != nullptr)
        dragElement->setBounds (0, kTitleHeight, getWidth(), std::max (getHeight() - kTitleHeight, 0));
}

bool LMXHeaderElement::update (bool force)
{
    bool changed = false;
    if (isShowingOnDesktop (*this) || force)
        for (const auto& row : rows)
            changed = row->update (false) || changed;

    return expandButton.update (force) || changed;
}

//==============================================================================
void LMXHeaderElement::handleRowMouse (std::string uuid, const MouseEvent& event, bool released)
{
    // Relies on finishConstruction() having run, since the overlay is created there.
    auto& drag = *dragElement;

    if (released)
    {
        // The drop place and the row must be read before endDrag(), which resets both the row and
        // the offset.
        const auto position = ! isFactory && drag.dragging ? drag.findDropPosition() : std::nullopt;
        const auto draggedRow = static_cast<int> (drag.draggedRow);
        endDrag();

        if (position.has_value())
        {
            // The new place is counted among the section's presets without the moved one.
            const auto newPosition = *position > draggedRow ? *position - 1 : *position;
            try
            {
                // The source is an index into the controller's whole preset list, the target a
                // place within the section. With firstPreset 10, dragging row 1 to gap 3 asks to
                // move preset 11 to place 2.
                controller->moveUserPreset (static_cast<uint32_t> (firstPreset + draggedRow), static_cast<uint32_t> (newPosition));
            }
            catch (const std::exception& e)
            {
                // The file and the list stay as they were; the row simply does not move.
                Logger::writeToLog (String ("The preset could not be moved: ") + e.what());
            }
        }
        return;
    }

    // The menu opens for the row under the mouse without selecting it.
    if (event.mods.isPopupMenu())
    {
        contextMenuRequested.emit (uuid);
        return;
    }

    // The controller ignores a repeated selection of the current, unmodified preset, so every
    // drag event may ask again.
    controller->selectPresetByUuid (uuid);

    // JUCE reports a drag only once the mouse has moved noticeably, so a slightly shaky click
    // merely selects.
    if (isFactory || ! event.mouseWasDraggedSinceMouseDown())
        return;

    if (! drag.dragging)
    {
        const auto index = controller->findPresetIndex (uuid);
        // An index below firstPreset would turn into a huge unsigned row number in the subtraction
        // below.
        if (! index.isValid() || static_cast<int64> (index.value) < firstPreset)
            return;
        drag.startDrag (static_cast<unsigned> (static_cast<int64> (index.value) - firstPreset));
    }

    // Measured from where the mouse went down; the row itself stays put and only the line moves.
    drag.dragOffset = event.getDistanceFromDragStartY();
    updateDropLine();
}

void LMXHeaderElement::updateDropLine()
{
    auto& drag = *dragElement;
    const auto position = drag.dragging ? drag.findDropPosition() : std::nullopt;

    if (position.has_value())
    {
        const auto count = static_cast<int> (drag.rows.size());
        // Rows are placed in the section's coordinates and the line in the overlay's, hence the
        // subtraction. The gap after the last row has no row to read from and uses the overlay's
        // foot.
        const int lineY = *position < count ? drag.rows[static_cast<size_t> (*position)]->getY() - drag.getY() : drag.getHeight();
        // Stored before the visible flag, so a paint that finds the line switched on also finds
        // its position.
        drag.painter->lineY.store (lineY);
        drag.painter->lineVisible.store (true);
    }
    else
    {
        drag.painter->lineVisible.store (false);
    }

    drag.scaffold->markDirty();
}

// Runs on each row release, also when no drag had started, and leaves the overlay hidden and ready
// for the next startDrag().
void LMXHeaderElement::endDrag()
{
    auto& drag = *dragElement;
    drag.setVisible (false);
    drag.draggedRow = 0;
    drag.dragging = false;
    drag.dragOffset = 0;
    drag.painter->lineVisible.store (false);
    drag.scaffold->markDirty();
}
} // namespace juce
