#pragma once
// The vector value types: plain aggregates that carry arguments of the vector
// operations. Their layouts match Accelerate's interleaved and split complex records of the same
// precision, so arrays of them can be handed to vDSP-style functions without conversion.

/** One interleaved complex number: an array of n of them is 2n values of T, real part first. */
template <typename T>
struct QVRComplex
{
    T real;
    T imag;
};

/** A complex array held as two separate arrays of n values each. */
template <typename T>
struct QVRSplitComplex
{
    T* realp;
    T* imagp;
};

/** A closed range given by its two ends, used as they are (min need not be below max). */
template <typename T>
struct QVRRange
{
    T min;
    T max;
};

static_assert(sizeof(QVRComplex<float>) == 2 * sizeof(float), "QVRComplex must be two packed values");
static_assert(sizeof(QVRComplex<double>) == 2 * sizeof(double), "QVRComplex must be two packed values");
