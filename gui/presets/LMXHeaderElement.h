#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/presets/LMXPresetElement.h"
#include "gui/toolkit/LMXMetaComponentWithBackground.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXTextLayout.h"
#include "presets/LMXPresetController.h"
#include "util/LMXSignals.h"

class SkCanvas;

namespace juce
{
/** One section of the preset list: a 20-unit title bar with the section's name and an open or
    close button, and below it the section's rows while it is open.

    The header owns its rows and handles everything the mouse does on them: a press selects
    and applies the row's preset, a right-button press asks for the preset menu of that row
    (without selecting it), and in a section of the user presets file with at least two rows a
    drag shows a drop line and the release moves the preset there in the file.

    Whether a section is open lives in the controller's section list, so a list rebuilt after a
    reload opens the same sections; the header writes it there on a toggle and follows the
    controller when a selection opens the section.

    Threads: message thread, except the painters (render thread).
*/
class LMXHeaderElement : public LMXMetaComponentWithBackground, public LMXSignals::Trackable
{
public:
    /** Height of the title bar. */
    static constexpr int kTitleHeight = 20;
    /** Where the first row starts: the title bar and the line under it. */
    static constexpr int kRowsTop = 21;

    /** The title bar's gradient, the separator lines and the section's name. */
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        Painter (LMXSkiaComponent::Scaffold* scaffold, uint32_t sectionIndex);
        ~Painter() override;

        /** Render thread. */
        void paint (SkCanvas* canvas) override;

        /** A channel of the colour moved towards black (light scheme) or white (dark scheme) by
            the factor; alpha kept, results truncated. Any thread. */
        static uint32_t shade (uint32_t argb, float factor, bool darkScheme) noexcept;

        const uint32_t sectionIndex;
        std::atomic<bool> expanded { false };
        /** The last section of the library draws no separator under itself. */
        std::atomic<bool> isLast { false };
        /** Shaped before the painter is installed and not changed afterwards. */
        LMXTextLayout title;
    };

    /** The drop line shown over the rows while a row is dragged. Never takes clicks. */
    class DraggableElement : public LMXComponent
    {
    public:
        class Painter : public LMXSkiaComponent::PainterBase
        {
        public:
            explicit Painter (LMXSkiaComponent::Scaffold* scaffold);
            ~Painter() override;

            /** Render thread: a 3-unit line in the accent colour at lineY, when visible. */
            void paint (SkCanvas* canvas) override;

            std::atomic<int32_t> lineY { 0 };
            std::atomic<bool> lineVisible { false };
        };

        explicit DraggableElement (std::vector<std::shared_ptr<LMXPresetElement>> rows);
        ~DraggableElement() override;

        /** Starts dragging the row (an index within the section): only with two rows or more and
            a row below their number. */
        void startDrag (unsigned row);

        /** The gap a row dropped now would go into (0 before the first row, n after the last),
            or none where the row would stay where it is or lies below the last row's middle. */
        std::optional<int> findDropPosition() const;

        /** The gap for a row `draggedRow` moved by `offset` units, given the rows' tops and
            heights in order. */
        static std::optional<int> findDropPosition (const std::vector<Rectangle<int>>& rowBounds, int draggedRow, int offset);

        bool dragging = false;
        uint32_t draggedRow = 0;
        int32_t dragOffset = 0;
        std::vector<std::shared_ptr<LMXPresetElement>> rows;
        const std::shared_ptr<Painter> painter;
    };

    /** The header of the section at `sectionIndex` of the controller's section list, whose
        first preset is at `firstPreset` of the flat list. Rows are added with `addRow`, then
        `finishConstruction` completes the header. */
    LMXHeaderElement (std::shared_ptr<LMXPresetController> controller, uint32_t sectionIndex, bool isFactory,
                      int32_t firstPreset);
    ~LMXHeaderElement() override;

    /** Appends a row (the header's child) and listens to its mouse. */
    void addRow (std::shared_ptr<LMXPresetElement> row);

    /** Title, button, drag element, the section's open state and the controller connections. */
    void finishConstruction();

    /** The section opened or closed. */
    LMXSignals::Signal<void()> heightChanged;
    /** The preset menu was asked for on the row with this uuid. */
    LMXSignals::Signal<void (std::string)> contextMenuRequested;

    /** Opens a closed section and closes an open one, in the controller's section list too. */
    void toggleExpanded();
    /** Follows a selection that opened the section. */
    void onSectionExpanded (unsigned sectionIndex);
    /** A row's press, drag or release. */
    void handleRowMouse (std::string uuid, const MouseEvent& event, bool released);

    /** A click on the title bar (or its lines) opens or closes the section. */
    void mouseDown (const MouseEvent& event) override;
    bool keyPressed (const KeyPress&) override { return false; }
    /** Stacks the rows from y = 21 and lays the drag element over them. */
    void resized() override;
    /** The rows' updates (while showing or forced), and the button's. */
    bool update (bool force) override;

    uint32_t getSectionIndex() const noexcept { return sectionIndex; }
    bool isFactorySection() const noexcept { return isFactory; }
    int32_t getFirstPreset() const noexcept { return firstPreset; }
    bool isExpanded() const noexcept { return expanded; }
    const std::vector<std::shared_ptr<LMXPresetElement>>& getRows() const noexcept { return rows; }
    LMXTextButton& getExpandButton() noexcept { return expandButton; }
    DraggableElement& getDragElement() noexcept { return *dragElement; }

    const std::shared_ptr<Painter> painter;

private:
    void applyExpanded();
    void updateDropLine();
    void endDrag();
    bool sectionIsListed() const noexcept;

    std::shared_ptr<LMXPresetController> controller;
    const uint32_t sectionIndex;
    const bool isFactory;
    const int32_t firstPreset;
    bool expanded = false;
    LMXTextButton expandButton { 0, 2 };
    std::vector<std::shared_ptr<LMXPresetElement>> rows;
    std::unique_ptr<DraggableElement> dragElement;

    JUCE_DECLARE_NON_COPYABLE (LMXHeaderElement)
};
} // namespace juce
