#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "gui/sketches/QVRSketch.h"
#include "gui/sketches/QVRSketchColour.h"

class MeterData;

/** A level shown as a bar (or an arc) along the track of the parameter control the element's
    sketch definition binds it to, on that parameter's scale.

    The level comes from audio blocks of a meter queue (each block's peak magnitude in dB,
    `consume`) or is set by the owner (`value`). Every frame the shown value moves towards it
    with an attack and a release time, a clip amount rises while the level reaches 0 dB and
    decays after, the shown value is placed on the bound parameter's normalised scale, and the
    opacity fades to its target. The bar's colour runs from the low to the high colour of the
    current style by the level, towards the clip colour by the clip amount.

    Threads: render thread, under the sketch host's mutex; the consumers run in the host's
    delivery pass, in a frame or between frames on the message thread, and so does `isMoving`.
*/
class QVRLevelMeter : public QVRSketch
{
public:
    /** The six colours: light style low, high, clip; dark style low, high, clip. */
    using Colours = std::array<QVRSketchColour, 6>;

    /** Preset 0: black and white at half alpha with a red clip; 1: the bound parameter's
        control colours; 2: grey to the definition's colour, no clip; others: transparent. */
    enum ColorPreset : int32_t
    {
        kMonochrome = 0,
        kParameterColours = 1,
        kDefinitionColours = 2
    };

    /** The meter of a sketch number; throws std::out_of_range ("map::at:  key not found") for a
        number the sketch table lacks. */
    QVRLevelMeter (int32_t identifier, int32_t colourPreset);
    ~QVRLevelMeter() override;

    /** Consumer of float blocks (key type 3): the block's peak in dB becomes `value`. Returns
        the block's frame count. A payload of another type throws std::bad_cast. */
    uint32_t consume (const MeterData& data);
    /** The same for double blocks (key type 2). */
    uint32_t consumeDouble (const MeterData& data);

    void advanceFrame (float frameSeconds) override;
    void resetData() override;
    /** Also while the bar, its clip mark or the data's level stand visibly away from what was
        drawn. */
    bool isMoving() const override;

    /** The bar's level (0 to 1) for a shown value. */
    float levelOf (float shown) const;

    /** A change of level or clip amount smaller than this is not drawn (0.05 % of the bar). */
    static constexpr float kVisibleLevelStep = 5.0e-4f;

    /** The colours a preset gives the meter of a sketch number. */
    static Colours presetColours (int32_t colourPreset, const LMXSketchInfo& definition);

    /** The bar's colour at the current level, clip amount, opacity and style. */
    QVRSketchColour barColour() const noexcept;

    /** Draws the bar; the function of layer 0. */
    void drawBar (SkCanvas* canvas);

    //==============================================================================
    // Owners may set any of these after construction.
    float rangeMin = 0.0f, rangeMax = 1.0f;
    bool drawnOnce = false;
    bool clampLevel = true;
    bool clipEnabled = true;
    bool ballistics = true;
    bool rawLevel = false;
    bool decibels = true;
    /** 0 vertical bar, 1 horizontal bar, 2 arc of 270 degrees. */
    int32_t orientation = 0;
    /** 1: lower values fill the bar from the other end. */
    int32_t inverted = 0;
    int32_t roundCaps = 0;
    float thickness = 8.0f;
    /** Shift of the drawing right and up, units. */
    float xOffset = 0.0f, yOffset = 0.0f;
    float value = 0.0f;
    float displayValue = 0.0f;
    float clipAmount = 0.0f;
    /** The shown value on the bound parameter's normalised scale. */
    float level = 0.0f;
    /** What the bar showed when it was last drawn. */
    float drawnLevel = 0.0f, drawnClip = 0.0f;
    float targetOpacity = 1.0f;
    float opacity = 1.0f;
    Colours colours {};
    std::function<float (float)> levelMapping;
    float attackMs = 10.0f, releaseMs = 250.0f;

private:
    /** A block's peak magnitude in dB into `value`; a peak that cannot be read (a NaN in
        the block) leaves it. */
    void takePeak (double peak);
};
