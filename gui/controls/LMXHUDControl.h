#pragma once

#include <memory>
#include <vector>

#include "gui/controls/LMXHUDControlLayout.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXPainterBase.h"
#include "gui/toolkit/LMXTextButton.h"
#include "util/LMXSignals.h"

namespace juce
{

/** A panel of multi-state buttons laid over the editor as a heads-up read-out, each bound to one
    parameter: it shows the state that matches its parameter's value with a drawing from the
    drawing data ("hud-controls", in the editor's language), carries a tooltip of the parameter's
    name and the state's label, and on a click moves to its next state and asks the editor to set
    the parameter to that state's value.

    A continuous item toggles between a special value (its second entry, an off position) and the
    last live value it showed; a discrete item steps through the parameter's values in entry
    order. The product's layout is empty: the panel is present and shows nothing.

    Threads: message thread; the painter's paint runs on the render thread and reads only the
    Scaffold's size.
*/
class LMXHUDControl : public LMXComponent, public LMXSignals::Trackable
{
public:
    using Layout = LMXHUDControlLayout;

    /** The panel's soft backdrop. */
    class Painter : public LMXPainterBase
    {
    public:
        explicit Painter (LMXScaffold* componentScaffold) : LMXPainterBase (0, componentScaffold) {}
        /** Render thread. */
        void paint (SkCanvas* canvas) override;
    };

    explicit LMXHUDControl (const Layout& layout);
    ~LMXHUDControl() override;

    /** (parameter index, normalised value) of a clicked button's new state. */
    LMXSignals::Signal<void (unsigned, float)> valueChanged;

    /** Shows the state that matches a parameter value; nothing for a parameter without an item. */
    void setParameterValue (unsigned parameterIndex, float normalised);

    /** Reloads every state's drawing for a language (the English drawing where the language has none). */
    void setLanguage (LMXLanguage::Language language);

    /** Updates every button; the buttons mark their own Scaffolds dirty. Returns false. */
    bool update (bool force) override;

    /** A button's click: the value of its new state, as the parameter's normalised value. */
    void onButtonClicked (unsigned state, unsigned buttonId);

    /** The tooltip of an item in a state: the parameter's name, " — " and the state's label. */
    void buildReadoutText (unsigned state, unsigned item);

    const std::vector<std::unique_ptr<LMXTextButton>>& getButtons() const noexcept { return buttons; }
    const std::vector<float>& getLiveValues() const noexcept { return liveValues; }

private:
    std::shared_ptr<Painter> painter;
    LMXLayoutRect bounds;
    std::vector<Layout::Item> items;
    std::vector<std::unique_ptr<LMXTextButton>> buttons;
    std::vector<float> liveValues;
    std::shared_ptr<LMDrawingJSON> drawingData;

    JUCE_DECLARE_NON_COPYABLE (LMXHUDControl)
};

} // namespace juce
