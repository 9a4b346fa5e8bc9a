#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/presets/LMXHeaderElement.h"
#include "gui/toolkit/LMXComponent.h"
#include "presets/LMXPresetController.h"
#include "util/LMXSignals.h"

namespace juce
{
/** The preset list: the whole library as one tall component inside the preset view's
    viewport, one section header per section of the controller and under each open header one
    row per preset.

    It is built in one go and never patched: a reload of the library makes the view build a new
    list. Until then it lays itself out again when the current preset changes or a section
    opens or closes, and it owns the arrow keys, which step through the flat preset list in
    library order, across sections and into closed ones.

    Threads: message thread.
*/
class LMXPresetComponent : public LMXMetaComponent, public LMXSignals::Trackable
{
public:
    /** Height of a closed section: its title bar and one unit. */
    static constexpr int kClosedSectionHeight = 21;

    /** Builds headers and rows for every section of the controller. Its first connection is
        to `currentIndexChanged`, so on a change of the current preset the list lays itself out
        before the rows and the view react. */
    explicit LMXPresetComponent (std::shared_ptr<LMXPresetController> controller);
    ~LMXPresetComponent() override;

    /** The layout pass: a closed section is 21 units tall, an open one 20 + its rows' heights
        (laid out at the width) + 2; the list is as tall as its sections together. */
    void layoutSections (int width);

    /** Slot of `currentIndexChanged`: lays out and marks everything for repainting, so every
        row repaints its selection. */
    void currentPresetChanged();

    /** Slot of every header's `heightChanged`. */
    void sectionHeightChanged();

    /** Up and Left select the previous preset, Down and Right the next, across sections;
        anything else goes on to the view. */
    bool keyPressed (const KeyPress& key) override;

    /** Stacks the headers from the top. */
    void resized() override;

    /** The headers in section order. */
    const std::vector<std::shared_ptr<LMXHeaderElement>>& getHeaders() const noexcept { return headers; }

private:
    std::shared_ptr<LMXPresetController> controller;
    std::vector<std::shared_ptr<LMXHeaderElement>> headers;

    JUCE_DECLARE_NON_COPYABLE (LMXPresetComponent)
};
} // namespace juce
