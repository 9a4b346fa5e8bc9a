#pragma once
// A plain double-precision cascade for the biquad suites: sections from designBiquadCascade,
// normalised by a0, run in transposed direct form II one sample at a time. Written from the
// textbook recurrence, independent of the vector library's cascades.

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "dsp/QVRFilterDesign.h"

struct ReferenceCascade
{
    ReferenceCascade() = default;

    ReferenceCascade (uint32_t type, double rate, double frequency, double gain, double q, double order)
    {
        setDesign (type, rate, frequency, gain, q, order);
    }

    /** New coefficients; the state of sections that still exist is kept. */
    void setDesign (uint32_t type, double rate, double frequency, double gain, double q, double order)
    {
        std::vector<BiquadSection<double>> design (16);
        const uint32_t n = designBiquadCascade<double> (design.data(), type, false, rate, frequency, gain, q, order);
        setSections (design.data(), n);
    }

    void setSections (const BiquadSection<double>* design, uint32_t n)
    {
        coefficients.resize (n);
        state.resize (n, { 0.0, 0.0 });
        for (uint32_t k = 0; k < n; ++k)
        {
            const auto& s = design[k];
            coefficients[k] = { s.b0 / s.a0, s.b1 / s.a0, s.b2 / s.a0, s.a1 / s.a0, s.a2 / s.a0 };
        }
    }

    /** Five normalised values per section, as the cascades take them. */
    std::vector<double> values() const
    {
        std::vector<double> v;
        for (const auto& c : coefficients)
            v.insert (v.end(), c.begin(), c.end());
        return v;
    }

    double process (double x)
    {
        for (size_t k = 0; k < coefficients.size(); ++k)
        {
            const auto& c = coefficients[k];
            auto& s = state[k];
            const double y = c[0] * x + s[0];
            s[0] = c[1] * x + s[1] - c[3] * y;
            s[1] = c[2] * x - c[4] * y;
            x = y;
        }
        return x;
    }

    void clear()
    {
        for (auto& s : state)
            s = { 0.0, 0.0 };
    }

    std::vector<std::array<double, 5>> coefficients;
    std::vector<std::array<double, 2>> state;
};

/** Reproducible white noise in [-1, 1). */
inline std::vector<double> noise (size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<double> x (n);
    for (auto& v : x)
        v = uniform (random);
    return x;
}
