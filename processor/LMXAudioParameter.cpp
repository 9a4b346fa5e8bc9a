#include "processor/LMXAudioParameter.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "processor/LMXParameterText.h"
#include "product/QVRProduct.h"
#include "util/QVRNumberText.h"

namespace juce
{
namespace
{
    const LMXParameterInfo& recordOf (uint32_t index) { return kParameterInfoTable.at (index); }

    int32_t numStepsOf (const LMXParameterInfo& info)
    {
        return info.valueCount < 2.0f ? 1 : static_cast<int32_t> (info.valueCount);
    }
}

//==============================================================================
LMXAudioParameter::LMXAudioParameter (uint32_t parameterIndex, float defaultPlainValue)
    : LMXAudioParameter (parameterIndex, defaultPlainValue, String (parameterIndex))
{
}

LMXAudioParameter::LMXAudioParameter (uint32_t parameterIndex, float defaultPlainValue, const String& hostIdentifier)
    : AudioProcessorParameterWithID (ParameterID (hostIdentifier, recordOf (parameterIndex).versionHint),
                                     String (recordOf (parameterIndex).name)),
      LMXMetaParameter (parameterIndex, normaliseParameterValue (parameterIndex, defaultPlainValue)),
      index (parameterIndex),
      numSteps (numStepsOf (recordOf (parameterIndex))),
      excludedIntegers (recordOf (parameterIndex).excludedIntegers),
      hasExcludedIntegers (! excludedIntegers.empty()),
      defaultValue (defaultPlainValue),
      automatable (recordOf (parameterIndex).valueKind != kValueNotAutomatable),
      discrete (recordOf (parameterIndex).valueKind == kValueDiscrete),
      value (defaultPlainValue),
      previousValue (defaultPlainValue),
      legaliseCache ({ defaultPlainValue, legaliseParameterValue (parameterIndex, defaultPlainValue) }),
      normalisedCache ({ defaultPlainValue, normaliseParameterValue (parameterIndex, defaultPlainValue) }),
      hostValue ({ defaultPlainValue, normaliseParameterValue (parameterIndex, defaultPlainValue) })
{
}

LMXAudioParameter::~LMXAudioParameter() = default;

//==============================================================================
float LMXAudioParameter::getValue() const
{
    const auto plain = getPlainValue();
    if (const auto given = hostValue.load(); given.first == plain)
        return given.second;
    return normalisedOf (plain);
}

float LMXAudioParameter::getNormalisedValue()
{
    return normalisedOf (getPlainValue());
}

float LMXAudioParameter::normalisedOf (float plain) const noexcept
{
    if (const auto cached = normalisedCache.load(); cached.first == plain)
        return cached.second;

    // A racing store may make this pair stale at once; the next read sees that the plain half
    // no longer matches and converts again.
    const auto normalised = normaliseParameterValue (index, plain);
    normalisedCache.exchange ({ plain, normalised });
    return normalised;
}

void LMXAudioParameter::setValue (float normalised)
{
    if (! isEnabled() || ! isFollowing() || std::isnan (normalised))
        return;

    const auto old = storeLegalValue (normalised);

    if (hasLinkedParameters())
    {
        setLinkValues ({ normalised, normaliseParameterValue (index, old) });
        notifyLinkedParameters();
    }
}

void LMXAudioParameter::setValueFromLink (float normalised)
{
    if (std::isnan (normalised))
        return;

    storeLegalValue (normalised);
}

float LMXAudioParameter::storeLegalValue (float normalised) noexcept
{
    const auto plain = legaliseParameterValue (index, denormaliseParameterValue (index, normalised));
    const auto old = value.exchange (plain, std::memory_order_acq_rel);

    // The value as given, for getValue, while it stands for this plain value. Outside 0..1 it
    // is not one the host can hold, and the plain value's own normalised value is kept; a
    // negative zero is kept as zero, which the state then writes as it always did.
    const auto given = normalised >= 0.0f && normalised <= 1.0f ? normalised + 0.0f : normaliseParameterValue (index, plain);
    hostValue.exchange ({ plain, given });

    if (plain != old)
    {
        previousValue.exchange (old, std::memory_order_acq_rel);
        uiPreviousValue.exchange (old, std::memory_order_acq_rel);
    }

    changedForUI.exchange (true, std::memory_order_acq_rel);
    return old;
}

float LMXAudioParameter::getDefaultValue() const
{
    return jlimit (0.0f, 1.0f, normaliseParameterValue (index, getDefaultPlainValue()));
}

int LMXAudioParameter::getNumSteps() const { return numSteps; }
bool LMXAudioParameter::isDiscrete() const { return discrete; }
bool LMXAudioParameter::isAutomatable() const { return automatable; }
bool LMXAudioParameter::isMetaParameter() const { return hasLinkedParameters(); }

//==============================================================================
String LMXAudioParameter::getText (float normalised, int) const
{
    try
    {
        const auto plain = legaliseParameterValue (index, denormaliseParameterValue (index, normalised));

        auto text = LMXParameterText::formatValue (index, false, 0, true, plain).text;
        if (const auto unit = LMXParameterText::getUnitText (index, true, plain); unit.isNotEmpty())
            text << " " << unit;

        if (isExcludedInteger (plain))
            text = "(" + text + ")";

        return text;
    }
    catch (const std::exception&)
    {
        // A legal value always has a text; this only keeps a table error away from the host.
        return {};
    }
}

float LMXAudioParameter::getValueForText (const String& text) const
{
    try
    {
        // The words the parameter shows itself ("HI", "On", "Min", "Filter Type: BP") read
        // back as their values: a host's typed entry starts from the text it was shown.
        if (const auto named = LMXParameterText::findNamedValue (index, text))
            return normaliseParameterValue (index, *named);

        // Read with from_chars rather than JUCE's reader, whose exponent arithmetic overflows
        // on texts such as "03.e133333402872086". No leading number reads as 0.
        const auto* utf8 = text.toRawUTF8();
        const auto number = QVRNumberText::readLeadingNumberAndRest (std::string_view (utf8, std::strlen (utf8)));
        auto typed = number ? number->value : 0.0;
        if (std::isnan (typed))
            return getValue();

        // "2.00 kHz" and "2.500 s", as getText shows the larger values, are 2000 Hz and 2500 ms.
        if (number)
            typed *= LMXParameterText::getUnitFactor (index, String::fromUTF8 (number->rest.data(), static_cast<int> (number->rest.size())));

        // Limiting in double before converting keeps 1e300 (and an overflow's infinity) from
        // becoming a float it has no value for, and keeps the logarithm of "Filter Freq" away
        // from zero.
        const auto& spec = kDSPParameterSpecTable[index];
        const auto plain = static_cast<float> (jlimit (static_cast<double> (spec.minValue), static_cast<double> (spec.maxValue), typed));
        return normaliseParameterValue (index, plain);
    }
    catch (const std::exception&)
    {
        // Out of memory for the texts: the value stays where it is rather than an exception
        // reaching the host.
        return getValue();
    }
}

//==============================================================================
bool LMXAudioParameter::consumeChange (float& normalised, float& previousNormalised)
{
    if (! changedForUI.exchange (false, std::memory_order_acq_rel))
        return false;

    const auto previous = uiPreviousValue.exchange (getPlainValue(), std::memory_order_acq_rel);
    previousNormalised = normalisedOf (previous);
    normalised = getNormalisedValue();
    return true;
}

//==============================================================================
void LMXAudioParameter::setValueFromUI (bool notifyHost, float normalised)
{
    // A parameter that takes the value gets it as one gesture of its own.
    std::optional<ScopedGesture> gesture;
    if (isEnabled() && isFollowing())
        gesture.emplace (*this, kProgrammaticGesture);

    setValue (normalised);
    if (notifyHost)
        sendValueChangedMessageToListeners (normalised);
}

void LMXAudioParameter::onLinkedParameterChanged (uint32_t id)
{
    auto* source = findLinkSource (id);
    if (source == nullptr)
        return;

    if (source->getLinkKind() == kMasterLink)
    {
        const auto* linkSwitch = firstLinkSourceOfKind (kSwitchLink);
        if (linkSwitch == nullptr || linkSwitch->getLinkValues().first == 0.0f)
            return;

        setValueFromLink (source->getLinkValues().first);
        return;
    }

    if (source->getLinkKind() == kSwitchLink)
    {
        const auto switchValues = source->getLinkValues();
        if (switchValues.first == switchValues.second)
            return;

        const auto* master = firstLinkSourceOfKind (kMasterLink);
        if (master == nullptr)
            return;

        const auto masterValue = master->getLinkValues().first;
        if (switchValues.first != 0.0f)
        {
            setValueFromLink (masterValue);
            setFollowing (false);
        }
        else
        {
            // Not yet following, so setValue keeps the master's value, which the parameter
            // already holds; the listeners hear of it before the parameter is its own again.
            setValue (masterValue);
            sendValueChangedMessageToListeners (masterValue);
            setFollowing (true);
        }
    }
}

void LMXAudioParameter::setUpLinks (std::span<LMXAudioParameter* const> parameters, std::span<const LMXParameterInfo> records)
{
    auto parameterAt = [&parameters] (int32_t i) -> LMXAudioParameter&
    {
        if (i < 0 || static_cast<std::size_t> (i) >= parameters.size())
            throw std::out_of_range ("array::at");
        return *parameters[static_cast<std::size_t> (i)];
    };

    for (std::size_t i = 0; i < records.size() && i < parameters.size(); ++i)
    {
        auto& parameter = *parameters[i];
        const auto& record = records[i];

        if (! record.followLinks.empty())
        {
            parameter.setLinkKind (kSwitchLink);
            const bool switchIsOff = parameter.getValue() == 0.0f;

            for (const auto& [sourceIndex, targets] : record.followLinks)
            {
                for (const auto target : targets)
                {
                    parameterAt (sourceIndex).addLinkedParameter (parameterAt (target));
                    parameterAt (target).setFollowing (switchIsOff);
                }
            }
        }
        else if (record.followEnabled != 0)
        {
            parameter.setLinkKind (kMasterLink);
            for (const auto target : record.followTargets)
                parameterAt (record.followSource).addLinkedParameter (parameterAt (target));
        }
    }

    for (auto* parameter : parameters)
        parameter->registerLinks();

    for (auto* parameter : parameters)
        parameter->notifyLinkedParameters();
}

//==============================================================================
void LMXAudioParameter::beginGesture (int32_t sourceId)
{
    const bool wasActive = countOpenGestures() > 0;
    ++gestureCounts[sourceId];

    if (! wasActive && automatable)
        beginChangeGesture();
}

void LMXAudioParameter::endGesture (int32_t sourceId)
{
    if (countOpenGestures() <= 0)
        return;

    auto& count = gestureCounts[sourceId];
    count = count >= 2 ? count - 1 : 0;

    if (countOpenGestures() == 0 && automatable)
        endChangeGesture();
}

int32_t LMXAudioParameter::getGestureCount (int32_t sourceId) const
{
    const auto found = gestureCounts.find (sourceId);
    return found != gestureCounts.end() ? found->second : 0;
}

int32_t LMXAudioParameter::countOpenGestures() const
{
    return std::accumulate (gestureCounts.begin(), gestureCounts.end(), int32_t { 0 },
                            [] (int32_t sum, const auto& entry) { return sum + entry.second; });
}

//==============================================================================
float LMXAudioParameter::getLegalised (float plain) noexcept
{
    if (const auto cached = legaliseCache.load(); cached.first == plain)
        return cached.second;

    const auto legal = legaliseParameterValue (index, plain);
    legaliseCache.exchange ({ plain, legal });
    return legal;
}

bool LMXAudioParameter::isExcludedInteger (float plain) const noexcept
{
    if (! hasExcludedIntegers)
        return false;

    // Compared as a double before converting: a value outside the list (negative, huge, NaN)
    // is simply not excluded.
    const auto nearest = std::round (static_cast<double> (plain));
    if (! (nearest >= 0.0 && nearest < static_cast<double> (excludedIntegers.size())))
        return false;
    return excludedIntegers[static_cast<std::size_t> (nearest)];
}

bool LMXAudioParameter::isValueAllowed (float plain) const
{
    if (isExcludedInteger (plain))
        return false;
    if (excludedValues.contains (plain))
        return false;

    const auto& spec = kDSPParameterSpecTable[index];
    return spec.minValue <= plain && plain <= spec.maxValue;
}

} // namespace juce
