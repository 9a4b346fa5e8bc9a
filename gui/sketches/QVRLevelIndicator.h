#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/sketches/QVRSketch.h"
#include "gui/sketches/QVRSketchColour.h"

class MeterData;
class QVRLevelMeter;

/** A small triangle beside the track of a parameter control that marks a recent statistic of a
    level on that parameter's scale: by default the peak over the last 1.5 s of audio (12
    windows of 0.125 s), rounded to the parameter's fine step. Its owner hands it a comparison
    value every frame; by the hide rule the marker fades out while that value has reached the
    statistic (the product's threshold at or below the side-chain peak).

    Threads: render thread only.
*/
class QVRLevelIndicator : public QVRSketch
{
public:
    /** The indicator of a sketch number for a configuration (its engine rate times the blocks),
        showing `resetLevel` after a reset. Throws std::out_of_range ("map::at:  key not found")
        for a number the sketch table lacks, and std::runtime_error ("QVRChecked: value not
        valid") for a definition without a bound parameter. */
    QVRLevelIndicator (int32_t identifier, const LMSketchAudioParams& audioParams, float resetLevel);
    ~QVRLevelIndicator() override;

    /** One block's level in the parameter's units and its duration in seconds. An infinite
        level hides the marker until the next finite one; a NaN is ignored. */
    void pushLevel (float level, float seconds);

    /** Stores the comparison value and applies the hide rule. */
    void setCompareValue (float value);

    void advanceFrame (float frameSeconds) override;
    /** Also while the marker eases, or new data moved its target visibly away from the drawn
        marker. */
    bool isMoving() const override;

    /** A change of position or opacity smaller than this is not drawn. */
    static constexpr float kVisibleStep = 5.0e-4f;
    void resetData() override;

    /** Draws the marker; the function of layer 0. */
    void drawMarker (SkCanvas* canvas);

    //==============================================================================
    LMSketchAudioParams audioParams;
    float resetLevel = 0.0f;
    bool drawnOnce = false;
    float markerSize = 12.0f;
    QVRSketchColour markerColour { 128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f };
    /** 0: pointing into the track from its right edge; others: from the element's left edge
        (vertical) or up from the track's bottom edge (horizontal; 3 down from the top). */
    int32_t placement = 1;
    bool vertical = true;
    bool hideRuleEnabled = true;
    /** 0 hide while the comparison value <= the statistic; 1 while >=; other never. */
    int32_t hideRuleKind = 0;
    /** 0 maximum, 1 mean, 2 minimum. */
    int32_t statisticMode = 0;
    bool dimmed = false;
    bool visibleEnabled = true;
    /** Completed windows, oldest first; at most 12. */
    std::vector<float> history;
    float windowValue = 0.0f;
    double windowSeconds = 0.0;
    float statistic = 0.0f;
    float targetPosition = 0.0f;
    float position = 0.0f;
    float visibility = 1.0f;
    float compareValue = 0.0f;
    float opacity = 0.0f;
    /** What the marker showed when it was last drawn. */
    float drawnPosition = 0.0f, drawnOpacity = 0.0f;
    float alphaScale = 1.0f;
    float smoothingMs = 250.0f;

private:
    /** The rounded statistic's place on the bound parameter's scale, 0..1. */
    float positionOf (float plain) const;
    uint32_t boundParameter() const;
};

/** A level meter and its indicator fed by one meter queue (the product's side-chain). */
struct LevelMeterWithIndicator
{
    std::shared_ptr<QVRLevelMeter> meter;
    std::shared_ptr<QVRLevelIndicator> indicator;

    /** Consumer of double blocks: the meter takes the block's peak, the indicator the meter's
        value for the block's duration. Render thread. */
    void consume (const MeterData& data);
};
