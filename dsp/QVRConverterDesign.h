#pragma once

#include <cstdint>
#include <optional>
#include <vector>

/** The low-pass filter of the sample-rate converter: quality table, length estimate and design.

    The converter filters at the rate where both sides meet (the up-sampled rate of an integer
    ratio, L times the source rate of a fractional one) with a Kaiser-windowed sinc:

        h[n] = fc sin(pi fc n) / (pi fc n) w[n],   n = -(P-1)/2 .. (P-1)/2

    where fc is the cutoff as a fraction of the filter rate's Nyquist frequency, halfway between
    the pass edge a / Rc and the stop edge b / Rc of the quality row, and w the symmetric Kaiser
    window. Kaiser's estimate fixes the length for a stop-band attenuation A (dB) and a transition
    width dw (rad/sample):

        P - 1 = (A - 7.95) / (2.285 dw),      beta = 0.1102 (A - 8.7)

    (J. F. Kaiser, "Nonrecursive digital filter design using the I0-sinh window function", 1974);
    P - 1 is rounded up to a whole number of 2D-sample periods so that the taps split evenly into
    the polyphase branches of a decimation by D. A minimum-phase design (QVRMinimumPhase) keeps
    the magnitude, moves the delay to the start of the filter and asks for 12 dB more attenuation
    before the length is estimated, because the cepstral method smears some of it.

    Everything here runs once, when a converter is set up (message or worker thread); it allocates.
*/

/** One row of the quality table: stop-band attenuation in dB, and the pass and stop edges as
    fractions of the Nyquist frequency of the lower of the two rates. */
struct QVRConverterQuality
{
    double stopbandAttenuation;
    double passEdge;
    double stopEdge;
};

/** What the length estimate decides. */
struct QVRConverterDesign
{
    double stopbandAttenuation; ///< A in dB, the 12 dB minimum-phase margin included
    double cutoff;              ///< fc, a fraction of the filter rate's Nyquist frequency
    double kaiserBeta;
    uint32_t numTaps;           ///< 2 K D + 1, always odd
};

/** The quality row for the lower of the two rates (Hz). Rows 0 and 1 move their pass edge with
    the rate (a fixed 40 or 38 kHz, held between 0.75 and 0.9); any quality above 8 is row 2. */
QVRConverterQuality getConverterQuality (uint32_t quality, double lowerRateHz);

/** Cutoff, length and window for a quality row. rateFactor is Rc (the integer ratio, or the larger
    of L and M of a fractional one), decimation is D (the integer ratio, or M). Nothing when the
    row's edges leave no transition band (row 8 at or below 19,607.84 Hz) or the length would not
    fit 32 bits. */
std::optional<QVRConverterDesign> estimateConverterDesign (const QVRConverterQuality& quality, double rateFactor,
                                                            uint32_t decimation, bool minimumPhase);

/** The designed taps, reversed in time (ready for the converter's dot products) and scaled to a
    DC gain of `gain` (the ratio of an up-conversion, L of a fractional one, 1 to go down). */
std::vector<double> designConverterFilter (const QVRConverterDesign& design, double gain, bool minimumPhase);
