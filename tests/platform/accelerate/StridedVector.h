#pragma once
// Test helper: a vector laid out with a given stride inside its own storage, the way the platform
// routines see it. Element n lives at origin()[n * stride]; a negative stride puts the origin at
// the far end. Storage between the elements holds a sentinel so that stray writes show.

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/accelerate/vDSPTypes.h"

template <typename T>
class StridedVector
{
public:
    static constexpr T sentinel = T(-12345);

    StridedVector(const std::vector<T>& values, vDSP_Stride stride)
        : stride(stride), count(values.size()), storage(values.empty() ? 1 : (values.size() - 1) * magnitude() + 1, sentinel)
    {
        for (size_t n = 0; n < count; ++n)
            at(n) = values[n];
    }

    T* origin() { return storage.data() + originOffset(); }
    vDSP_Stride step() const { return stride; }
    T& at(size_t n) { return storage[originOffset() + static_cast<vDSP_Stride>(n) * stride]; }

    /** True when every slot between the elements still holds the sentinel. */
    bool gapsUntouched() const
    {
        for (size_t i = 0; i < storage.size(); ++i)
            if (i % magnitude() != 0 && storage[i] != sentinel)
                return false;
        return true;
    }

private:
    size_t magnitude() const { return static_cast<size_t>(stride < 0 ? -stride : stride); }
    vDSP_Stride originOffset() const
    {
        return stride < 0 ? static_cast<vDSP_Stride>((count == 0 ? 0 : count - 1) * magnitude()) : 0;
    }

    vDSP_Stride stride;
    size_t count;
    std::vector<T> storage;
};

/** Equal values, or both NaN, or +0 and -0 told apart: what "the same result" means here. */
template <typename T>
bool sameValue(T a, T b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

/** A fixed mix of signs, magnitudes, exact halves and zeros, then a deterministic spread. */
template <typename T>
std::vector<T> testValues(size_t count)
{
    static const T fixed[] = { T(0), T(-0.0), T(1), T(-1), T(0.5), T(-2.25), T(3.75), T(-0.001), T(100), T(-7.5),
                               T(2.5), T(-3.5), T(1e-3), T(0.3), T(-0.7), T(12.125) };
    std::vector<T> values;
    for (size_t i = 0; i < count; ++i)
    {
        if (i < std::size(fixed))
            values.push_back(fixed[i]);
        else
            values.push_back(static_cast<T>(std::sin(1.7 * static_cast<double>(i)) * 50.0));
    }
    return values;
}
