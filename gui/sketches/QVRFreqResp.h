#pragma once

#include <cstdint>

#include "gui/sketches/QVRSketch.h"
#include "gui/sketches/QVRSketchColour.h"
#include "platform/skia/core/SkPath.h"
#include "util/QVRChecked.h"
#include "vector/QVRArray.h"
#include "vector/QVRVectorTypes.h"

/** A small graph of a magnitude response in dB over a frequency range.

    It owns a fixed grid of frequencies spaced logarithmically over the range, one point every
    1 / density units of its width. Its owner computes the response at those frequencies and
    hands the values over (`setResponse`); the graph maps them to its height, smooths them with a
    triangular kernel centred on each point (so peaks and cut-offs stay at their frequencies)
    and draws the curve over a dashed reference line and an optional grid of 6 dB lines. Three layers: 0 the reference line, 1 the grid, 2 the curve; none of them counts
    as meter data, so the graph shows whether or not metering is on.

    Threads: render thread only.
*/
class QVRFreqResp : public QVRSketch
{
public:
    /** The graph of a sketch number over a frequency range (Hz) with a density of points per
        unit; a density of 0 or less draws the values unsmoothed. Throws std::out_of_range
        ("map::at:  key not found") for a number the sketch table lacks, std::bad_alloc when
        memory cannot be had. */
    QVRFreqResp (int32_t identifier, QVRRange<float> frequencyRange, float density);
    ~QVRFreqResp() override;

    /** Maps, smooths and stores the curve of `getNumPoints()` dB values, in the order of the
        frequencies, and marks the curve's layer for drawing. */
    void setResponse (const float* valuesDb);

    /** The dB range, bottom edge to top edge; redraws the reference line and the grid. */
    void setDbRange (QVRRange<float> range);
    QVRRange<float> getDbRange() const noexcept { return dbRange; }
    /** The dB level of the dashed line; redraws the reference line and the grid. */
    void setReferenceLevel (float level);

    uint32_t getNumPoints() const noexcept { return numPoints; }
    const float* getFrequencies() const noexcept { return frequencies.data(); }
    const QVRArray<float>& getXPositions() const noexcept { return xPositions; }
    const QVRArray<float>& getPathY() const noexcept { return pathY; }
    const QVRArray<float>& getKernel() const noexcept { return kernel; }
    uint32_t getKernelLength() const noexcept { return kernelLength; }
    const QVRChecked<SkPath>& getCurve() const noexcept { return curve; }

    bool showGrid = false;
    bool showReferenceLine = true;
    float lineWidth = 2.0f;

    void drawReferenceLine (SkCanvas* canvas);
    void drawGrid (SkCanvas* canvas);
    void drawCurve (SkCanvas* canvas);

private:
    /** y of a dB value: the range's min at the bottom edge, its max at the top. */
    float yOf (float db) const noexcept;

    QVRChecked<SkPath> curve;
    uint32_t numPoints = 0;
    QVRSketchColour lightColour, darkColour, gridColour;
    QVRRange<float> dbRange { -12.0f, 12.0f };
    float referenceLevel = 0.0f;
    QVRArray<float> xPositions, frequencies, paddedValues, pathX, pathY, kernel;
    uint32_t pathPointCount = 0;
    uint32_t kernelLength = 0;
    uint32_t kernelSpan = 1;
};
