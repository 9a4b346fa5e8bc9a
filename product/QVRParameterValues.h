#pragma once

#include <cstdint>
#include <vector>

#include "product/LMXParameterInfo.h"
#include "product/QVRParameterSpec.h"
#include "product/QVRStepRatio.h"

/** The value rules that go with the parameter tables: normalisation, the step of a granularity
    level, the legal-value grid, coarse snapping and the channel-rule lookup.

    They read only the constant tables and allocate nothing, so they may run on any thread,
    the audio thread included. Every caller (audio road, engine, parameter objects, presets,
    controls, settings link) uses these, so that all of them agree on the same grid.
*/

//==============================================================================
/** Host value 0..1 of a plain value: linear over the range for every parameter but
    "Filter Freq", which is logarithmic ((ln v - ln 20) / ln 1000). Single precision, no
    clamping; 0 for an index above 17. */
float normaliseParameterValue (uint32_t index, float plain) noexcept;

/** Plain value of a host value 0..1; the inverse of normaliseParameterValue. 0 for an index above 17. */
float denormaliseParameterValue (uint32_t index, float normalised) noexcept;

//==============================================================================
/** The step of a granularity level (0 fine, 1 normal, 2 coarse) at a plain value, with the
    refinements the record's flags ask for: tenfold per decade, ten times finer below 10 or
    below 1, powers of two. Callers round a value to a multiple of the returned ratio.
    A level other than 0 or 2 is taken as the normal level. */
QVRStepRatio stepForLevel (const QVRParameterSpec& spec, int level, float plain) noexcept;

/** The range a legal value must lie in: [min, max], narrowed by `rangeDivisor` when that is above 0. */
void getLegalRange (const QVRParameterSpec& spec, float& low, float& high) noexcept;

/** The legal plain value nearest to `plain`: on the fine grid (with its decade and below-ten
    refinements), halves rounded away from zero, clamped to the legal range. A result at a bound
    is that bound, and the result is never -0. A NaN gives the default value. */
float legalParameterValue (const QVRParameterSpec& spec, float plain) noexcept;

/** legalParameterValue of the product parameter `index`; an index above 17 gives 0. */
float legaliseParameterValue (uint32_t index, float plain) noexcept;

//==============================================================================
/** The entry of an ascending snap list nearest to `value`; the lower entry wins a tie, values
    below the first entry take the first, values at or above the last take the last. An empty
    list returns `value` unchanged. */
float snapToNearestValue (const std::vector<float>& ascendingSnapValues, float value) noexcept;

/** A plain value put on the grid of a level: rounded to a multiple of stepForLevel, clamped to the
    legal range and, at the coarse level, snapped to the record's `snapValues` when it has any.
    The result is never -0. An index above 17 gives 0. */
float quantiseToLevel (uint32_t index, int level, float plain) noexcept;

//==============================================================================
/** The channel rule of a record for an (input layout, output layout) pair: the exact pair first,
    then (input, any), (any, output) and (any, any). Null when no rule applies (the parameter
    is then enabled). */
const LMXChannelRule* findChannelRule (const LMXParameterInfo& info, int32_t inputLayout, int32_t outputLayout);
