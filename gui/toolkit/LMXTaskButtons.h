#pragma once

#include <map>
#include <memory>

#include "gui/toolkit/LMTaskButtonId.h"
#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXTextButton.h"
#include "util/LMXSignals.h"

namespace juce
{

/** The column of large glyph buttons at the right edge of the editor's main area: the
    advanced-controls switch (two states), the plug-in options button and the current-settings
    button. Each sits at its element of the element table; the editor connects their clicks and
    keeps the advanced-controls button in step with the advanced pane. The colours are fixed
    white, so a theme change leaves them alone.

    Threads: message thread.
*/
class LMXTaskButtons : public LMXComponent,
                       public LMXSignals::Trackable
{
public:
    /** Builds the buttons of the task-button elements in ascending id order. Clicks between
        the buttons reach what lies below. */
    LMXTaskButtons();
    ~LMXTaskButtons() override;

    /** Builds the element's button and adds it; nothing when the id already has one or is
        not a task button (0, 2 or 3). Throws std::out_of_range for an id that has no element. */
    void makeButton (int32_t id);

    /** "Advanced Controls", "Show Plugin Options", "Get Current Settings"; "" for any other. */
    static String getTooltip (LMTaskButtonId id);

    /** The button of an id; throws std::out_of_range for one it does not hold. */
    LMXTextButton& getButton (int32_t id) const { return *buttons.at (id); }
    bool hasButton (int32_t id) const noexcept { return buttons.count (id) != 0; }

    /** Each button at its element, x relative to this column and y as in the editor (the column
        lies at the top of the editor). */
    void resized() override;

    /** Updates every button; returns false. */
    bool update (bool force) override;

    std::map<int32_t, std::unique_ptr<LMXTextButton>> buttons;

private:
    JUCE_DECLARE_NON_COPYABLE (LMXTaskButtons)
};

} // namespace juce
