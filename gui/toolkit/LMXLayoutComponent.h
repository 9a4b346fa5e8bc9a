#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>

#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXSkiaJuceComponent.h"
#include "gui/toolkit/QVRDataMover.h"

namespace juce
{
/** The process-wide holder of the drawing data that the layout components share (through
    `LMXSharedInstance<LMDrawingData>`): while any layout component lives, the parsed drawing
    data stays alive. Any thread. */
class LMDrawingData
{
public:
    LMDrawingData();

    std::shared_ptr<LMDrawingJSON> json;
};

//==============================================================================
/** The editor's static artwork: the background ("bg", or "bg-adv" for the advanced pane) and
    the group labels ("clump-labels", or "clump-labels-adv") of the drawing data, in the current
    language and theme, without the artwork of hidden parameters. A language without group
    labels of its own (an overlay that is missing or lacks them) shows the English ones.

    The editor owns two, one for the main area and one for the advanced pane, both covering the
    whole unscaled area of 622 by 346 units. JUCE paints them into an image (on the render
    thread, into an OpenGL-backed image) whenever their data, the viewport size or the scale
    changed; the editor draws that image behind the render nodes every frame.

    Language, theme and the hidden parameters are set on the message thread and reach the
    painting thread through a `QVRDataMover`. The drawables are built only when one of them
    changed since the last paint: labels on any change, the background on a change of theme or
    hidden set. Every other paint only replays the prepared paths.

    The component takes no mouse clicks and no keyboard focus.
*/
class LMXLayoutComponent : public LMXTempJuceSkiaComponent
{
public:
    /** What the message thread hands to the painting thread. */
    struct Data
    {
        /** An `LMXLanguage::Language` value; 0 is English. */
        int32_t language = 0;
        /** 1: the dark drawing style; any other value: the default (light) style. */
        int32_t theme = 0;
        /** Indices (0 to 17) of the parameters whose artwork is hidden. */
        std::set<uint32_t> hiddenParameters;
    };

    /** Message thread. `advanced` (0 or 1) selects the advanced pane's drawings. Nothing is
        built until the first paint. */
    LMXLayoutComponent (int32_t language, int32_t theme, int32_t advanced);

    /** Message thread: each stages one field, publishes the record and asks JUCE to repaint. */
    void setLanguage (int32_t language);
    void setTheme (int32_t theme);
    void setHiddenParameters (const std::set<uint32_t>& hiddenParameters);

    /** Painting thread: builds the drawables when needed and draws the background, then the
        labels. Never throws: a failure leaves the layer empty for this paint. */
    void paintSkia (SkCanvas* canvas) override;

    bool isAdvanced() const noexcept { return advanced; }

    /** The colour the background drawing lays down first (its first element's solid fill,
        ARGB), which shows wherever nothing else is drawn over it; 0 until the background was
        built, or when it starts with no solid fill. Any thread. */
    uint32_t getBaseColour() const noexcept { return baseColour.load(); }

    /** The base colour a layer of the kind (`advanced` 0 or 1) paints in that theme with that
        artwork hidden, as getBaseColour gives it once painted, found without painting: for what
        shows before the first paint (an editor's window before its first frame). Builds the
        background's drawings. Any thread; never throws (0 when it cannot be found). */
    static uint32_t baseColourOf (int32_t theme, int32_t advanced, const std::set<uint32_t>& hiddenParameters) noexcept;

    /** How often the labels and the background were built (tests, diagnostics). Any thread. */
    int getLabelBuildCount() const noexcept { return labelBuilds.load(); }
    int getBackgroundBuildCount() const noexcept { return backgroundBuilds.load(); }

private:
    void rebuildLabels (const Data& d, const nlohmann::json& document);
    void rebuildBackground (const Data& d, const nlohmann::json& document);
    static LMDrawableList backgroundOf (const Data& d, bool advanced, const nlohmann::json& document);

    const bool advanced;
    QVRDataMover<Data> data;

    // Painting thread only.
    Data built;
    bool labelsBuilt = false;
    bool backgroundBuilt = false;
    LMDrawableList backgroundDrawables;
    LMDrawableList labelDrawables;

    std::shared_ptr<LMDrawingData> drawingData;
    std::atomic<int> labelBuilds { 0 };
    std::atomic<int> backgroundBuilds { 0 };
    std::atomic<uint32_t> baseColour { 0 };

    JUCE_DECLARE_NON_COPYABLE (LMXLayoutComponent)
};
} // namespace juce
