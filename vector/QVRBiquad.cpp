#include "vector/QVRBiquad.h"

#include <limits>
#include <new>

namespace vQVR_biquad
{
namespace
{
/** Capacity times a per-section count, refusing capacities whose storage size would not fit the
    arrays' 32-bit counts. */
uint32_t elementsFor(uint32_t capacity, uint32_t perSection)
{
    if (capacity > std::numeric_limits<uint32_t>::max() / perSection)
        throw std::bad_alloc();
    return capacity * perSection;
}
} // namespace

//==============================================================================

template <typename T>
Biquad<T>::Biquad(uint32_t capacity)
    : maxSections(capacity),
      numSections(0),
      coefficients(elementsFor(capacity, coefficientsPerSection), true),
      delays(elementsFor(capacity, delaysPerSection), true)
{
    // Identity sections: y = x.
    for (uint32_t k = 0; k < maxSections; ++k)
    {
        coefficients[coefficientsPerSection * k] = T(1);
        coefficients[coefficientsPerSection * k + 3] = T(1);
    }
}

template <typename T>
Biquad<T>::Biquad(const Biquad& other)
    : maxSections(other.maxSections),
      numSections(other.numSections),
      coefficients(other.coefficients),
      delays(elementsFor(other.maxSections, delaysPerSection), true)
{
    if (maxSections > 0)
        other.getDelays(delays.data());
}

template <typename T>
Biquad<T>& Biquad<T>::operator=(const Biquad& other)
{
    try
    {
        if (other.maxSections != maxSections)
        {
            maxSections = other.maxSections;
            delays = QVRArray<T>(elementsFor(maxSections, delaysPerSection), true);
        }
        numSections = other.numSections;
        coefficients = other.coefficients;
        if (maxSections > 0)
            other.getDelays(delays.data());
    }
    catch (...)
    {
        // Half-assigned counts and arrays would break the invariants; an empty cascade keeps them.
        releaseAll();
        throw;
    }
    return *this;
}

template <typename T>
void Biquad<T>::releaseAll() noexcept
{
    maxSections = 0;
    numSections = 0;
    coefficients.freeArray();
    delays.freeArray();
}

//==============================================================================

template <typename T>
void Biquad<T>::clear()
{
    delays.clear();
}

template <typename T>
void Biquad<T>::copyDelays(const Biquad& other)
{
    clear();
    const uint32_t written = other.numSections > 0 ? other.getDelayLength() : other.getMaxDelayLength();
    if (written == 0)
        return;
    if (written <= getMaxDelayLength())
    {
        other.getDelays(delays.data());
        return;
    }
    // The other cascade has more state than this one can hold: take what fits rather than write
    // past the end of this cascade's storage. (A source with no active section has only zeros to
    // give, which clear() already wrote.)
    if (other.numSections > 0)
        vQVR_vMove(other.delays.data(), delays.data(), getMaxDelayLength());
}

template <typename T>
void Biquad<T>::getDelays(T* destination) const
{
    if (numSections > 0)
        vQVR_vMove(delays.data(), destination, getDelayLength()); // the destination may be our own state
    else
        vQVR_vClr(destination, getMaxDelayLength());
}

template <typename T>
void Biquad<T>::process(T* samples, uint32_t n)
{
    vQVR_vBiquadProcess(samples, n, coefficients.data(), delays.data(), numSections);
}

template <typename T>
void Biquad<T>::setCoefficients(uint32_t count, const double* values)
{
    // More sections than the capacity have nowhere to go; the capacity is the most that can run.
    if (count > maxSections)
        count = maxSections;

    if (count != numSections)
    {
        numSections = count;
        if (count != maxSections)
            vQVR_vClr(delays.data() + delaysPerSection * count, delaysPerSection * (maxSections - count));
    }

    for (uint32_t k = 0; k < count; ++k)
    {
        const double* design = values + designValuesPerSection * k;
        T* section = coefficients.data() + coefficientsPerSection * k;
        section[0] = static_cast<T>(design[0]); // b0
        section[1] = static_cast<T>(design[1]); // b1
        section[2] = static_cast<T>(design[2]); // b2
        section[3] = T(1);                      // a0, never read
        section[4] = static_cast<T>(design[3]); // a1
        section[5] = static_cast<T>(design[4]); // a2
    }
}

template <typename T>
void Biquad<T>::processSample(T* sample)
{
    T x = *sample;
    for (uint32_t k = 0; k < numSections; ++k)
    {
        const T* c = coefficients.data() + coefficientsPerSection * k;
        T* s = delays.data() + delaysPerSection * k;
        const T y = c[0] * x + s[0];
        s[0] = (c[1] * x + s[1]) - c[4] * y;
        s[1] = c[2] * x - c[5] * y;
        x = y;
    }
    *sample = x;
}

//==============================================================================

template <typename T>
void Scalar<T>::processSample(T* sample)
{
    Biquad<T>::processSample(sample);
}

//==============================================================================

template <typename T>
Vectorized<T>::Vectorized() : impl(std::make_unique<Impl>())
{
}

template <typename T>
Vectorized<T>::Vectorized(uint32_t capacity) : Biquad<T>(capacity), impl(std::make_unique<Impl>())
{
}

template <typename T>
Vectorized<T>::Vectorized(const Vectorized& other) : Biquad<T>(other), impl(std::make_unique<Impl>())
{
}

template <typename T>
Vectorized<T>& Vectorized<T>::operator=(const Vectorized& other)
{
    Biquad<T>::operator=(other);
    return *this;
}

template <typename T>
Vectorized<T>::~Vectorized()
{
    impl.reset(); // before the base releases its arrays
}

template <typename T>
void Vectorized<T>::clear()
{
    Biquad<T>::clear();
}

template <typename T>
void Vectorized<T>::copyDelays(const Biquad<T>& other)
{
    Biquad<T>::copyDelays(other);
}

template <typename T>
void Vectorized<T>::getDelays(T* destination) const
{
    Biquad<T>::getDelays(destination);
}

template <typename T>
void Vectorized<T>::process(T* samples, uint32_t n)
{
    Biquad<T>::process(samples, n);
}

template <typename T>
void Vectorized<T>::setCoefficients(uint32_t count, const double* values)
{
    Biquad<T>::setCoefficients(count, values);
}

template class Biquad<float>;
template class Biquad<double>;
template class Scalar<float>;
template class Scalar<double>;
template class Vectorized<float>;
template class Vectorized<double>;
} // namespace vQVR_biquad
