#pragma once
// Cascades of second-order IIR sections (biquads) in transposed direct form II, for float and
// double samples. Per section k with coefficients b0 b1 b2 a0 a1 a2 and state s0 s1, a sample x
// becomes
//     y  = b0 x + s0
//     s0 = (b1 x + s1) - a1 y
//     s1 = b2 x - a2 y
// and y feeds section k + 1 (a0 is stored as 1 and never read; a1 and a2 carry the sign of this
// recurrence, so they are subtracted). Transposed direct form II keeps only two state values per
// section and is the form that tolerates coefficient changes while audio runs: the state is kept
// across blocks and across setCoefficients, so a design can be updated between blocks.
//
// A cascade has a fixed capacity of sections chosen at construction, of which a leading run is
// active. The DSP engine constructs cascades in place and reads numSections, coefficients and
// delays directly, so the field order below is part of the interface.
//
// Threads: construction and assignment allocate (message thread or worker); process,
// processSample, setCoefficients, clear, getDelays and copyDelays allocate nothing and take no
// lock (audio thread). One thread at a time per cascade.

#include <cstdint>
#include <memory>

#include "vector/QVRArray.h"
#include "vector/QVRVectorFunctions.h"

namespace vQVR_biquad
{
/** The complete cascade. */
template <typename T>
class Biquad
{
public:
    static constexpr uint32_t coefficientsPerSection = 6; ///< b0 b1 b2 a0 a1 a2
    static constexpr uint32_t delaysPerSection = 2;       ///< s0 s1
    static constexpr uint32_t designValuesPerSection = 5; ///< b0 b1 b2 a1 a2, as setCoefficients reads them

    /** No storage and no section. */
    Biquad() = default;
    /** Capacity for `capacity` sections, none active; identity coefficients, zero state. */
    explicit Biquad(uint32_t capacity);
    /** Counts and coefficients copied; the state read from the source's getDelays. */
    Biquad(const Biquad& other);
    /** Takes the other's capacity (reallocating only when it differs), active count, coefficients
        and state (through the other's getDelays). A failed allocation leaves this cascade empty. */
    Biquad& operator=(const Biquad& other);
    virtual ~Biquad() = default;

    /** Zeroes the state of every section. Audio thread. */
    virtual void clear();
    /** Clears, then takes the other cascade's getDelays as this cascade's state. Audio thread. */
    virtual void copyDelays(const Biquad& other);
    /** Writes the state of the active sections (2 values each, s0 first); with no active section
        writes 2 x maxSections zeros. Audio thread. */
    virtual void getDelays(T* destination) const;
    /** Filters n samples in place through the active sections. Audio thread. */
    virtual void process(T* samples, uint32_t n);
    /** Makes `count` sections active (at most maxSections) and loads them from 5 x count design
        values (b0 b1 b2 a1 a2 per section). State of sections that stay active is kept; state of
        sections at and beyond the new count is zeroed when the count changes. Audio thread. */
    virtual void setCoefficients(uint32_t count, const double* values);
    /** Filters one sample in place. Audio thread. */
    virtual void processSample(T* sample);

    /** 2 x maxSections. */
    uint32_t getMaxDelayLength() const { return delaysPerSection * maxSections; }
    /** 2 x numSections. */
    uint32_t getDelayLength() const { return delaysPerSection * numSections; }

    uint32_t maxSections = 0; ///< capacity: sections with storage
    uint32_t numSections = 0; ///< active sections, applied in index order
    QVRArray<T> coefficients; ///< 6 per section of the capacity
    QVRArray<T> delays;       ///< 2 per section of the capacity

private:
    void releaseAll() noexcept;
};

/** The cascade filtering one sample at a time; behaves as Biquad. */
template <typename T>
class Scalar : public Biquad<T>
{
public:
    Scalar() = default;
    explicit Scalar(uint32_t capacity) : Biquad<T>(capacity) {}
    ~Scalar() override = default;

    void processSample(T* sample) override;
};

/** The cascade whose blocks run on the vector back-end; behaves as Biquad. Holds an empty
    implementation object of its own, fresh for every constructed cascade. */
template <typename T>
class Vectorized : public Biquad<T>
{
public:
    Vectorized();
    explicit Vectorized(uint32_t capacity);
    Vectorized(const Vectorized& other);
    /** The base assignment; impl is untouched. */
    Vectorized& operator=(const Vectorized& other);
    ~Vectorized() override;

    void clear() override;
    void copyDelays(const Biquad<T>& other) override;
    void getDelays(T* destination) const override;
    void process(T* samples, uint32_t n) override;
    void setCoefficients(uint32_t count, const double* values) override;

    struct Impl
    {
    };
    std::unique_ptr<Impl> impl;
};

extern template class Biquad<float>;
extern template class Biquad<double>;
extern template class Scalar<float>;
extern template class Scalar<double>;
extern template class Vectorized<float>;
extern template class Vectorized<double>;
} // namespace vQVR_biquad
