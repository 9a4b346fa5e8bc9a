#include "dsp/QVRConverterDesign.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

#include "dsp/QVRFilterDesign.h"
#include "dsp/QVRMinimumPhase.h"

QVRConverterQuality getConverterQuality (uint32_t quality, double lowerRateHz)
{
    // Rows 0 and 1 keep the pass band at a fixed 40 (38) kHz, scaled by 0.9771 to leave room for
    // the window's ripple, so that a high-rate session does not filter more than it must.
    const auto movingEdge = [lowerRateHz] (double passHz)
    {
        return std::clamp (passHz / lowerRateHz * 0.9771, 0.75, 0.9);
    };

    switch (quality)
    {
        case 0: return { 132.0, movingEdge (40000.0), 1.02 };
        case 1: return { 120.0, movingEdge (38000.0), 1.02 };
        case 3: return { 168.0, 0.93, 1.01 };
        case 4: return { 186.0, 0.93, 1.01 };
        case 5: return { 192.0, 0.93, 0.997 };
        case 6: return { 120.0, 0.9070294784580499, 1.09297052154195 }; // 20 and 24.1 kHz at 44.1 kHz
        case 7: return { 100.0, 0.4985, 1.02 };
        case 8: return { 100.0, 10000.0 / (lowerRateHz * 0.5), 1.02 };
        default: return { 162.0, 0.93, 1.02 };
    }
}

std::optional<QVRConverterDesign> estimateConverterDesign (const QVRConverterQuality& quality, double rateFactor,
                                                            uint32_t decimation, bool minimumPhase)
{
    QVRConverterDesign design {};
    design.stopbandAttenuation = quality.stopbandAttenuation + (minimumPhase ? 12.0 : 0.0);

    const double a = quality.passEdge;
    const double b = quality.stopEdge;
    design.cutoff = (a + b) * (1.0 / rateFactor) * 0.5;

    // Half the transition band, as a fraction of the filter rate's Nyquist frequency.
    const double halfWidth = b * (1.0 / rateFactor) - design.cutoff;
    if (! (halfWidth > 0.0))
        return std::nullopt;

    constexpr double kaiserOrderFactor = 14.357078426905355; // 2.285 x 2 pi
    const double halfOrderInPeriods = std::ceil ((1.0 / halfWidth) * ((design.stopbandAttenuation - 7.95) / kaiserOrderFactor)
                                                 / (2.0 * decimation));

    const double taps = halfOrderInPeriods * 2.0 * decimation + 1.0;
    if (! (halfOrderInPeriods >= 0.0) || taps > std::numeric_limits<uint32_t>::max())
        return std::nullopt;

    design.numTaps = static_cast<uint32_t> (taps);
    design.kaiserBeta = (design.stopbandAttenuation - 8.7) * 0.1102;
    return design;
}

std::vector<double> designConverterFilter (const QVRConverterDesign& design, double gain, bool minimumPhase)
{
    const uint32_t numTaps = design.numTaps;
    const double centre = (numTaps - 1) / 2;
    std::vector<double> h (numTaps);

    for (uint32_t i = 0; i < numTaps; ++i)
    {
        const double x = (static_cast<double> (i) - centre) * design.cutoff * std::numbers::pi;
        h[i] = (x == 0.0 ? 1.0 : std::sin (x) / x) * design.cutoff;
    }

    std::vector<double> window (numTaps);
    kaiserWindow (window.data(), numTaps, design.kaiserBeta);
    std::transform (h.begin(), h.end(), window.begin(), h.begin(), std::multiplies<>());

    if (minimumPhase)
        QVRMinimumPhase (numTaps).transform (h.data());

    // The converter slides its input past the taps, so it wants them last-sample first.
    std::reverse (h.begin(), h.end());

    double scale = 1.0 / std::accumulate (h.begin(), h.end(), 0.0);
    scale *= gain;
    if (scale != 1.0)
        for (auto& tap : h)
            tap *= scale;

    return h;
}
