/*
 * Assembles a fixed set of meter and graph elements, connects some of them to the engine's meter
 * registry, and each frame turns parameter values into what they show. The constructor creates the
 * elements, sizes the response arrays from the frequency graph and registers consumers, through
 * which engine data later arrives. The per-frame update instead reads the target and eased
 * parameter views for the threshold comparison, the response curve and the mix reading. Elements
 * are shared pointers held both by a named member and by the draw-ordered list, so settings made
 * through the member apply to the element that is drawn.
 */
#include "gui/sketches/QVR0031LMXSketch.h"

#include <algorithm>

#include "dsp/MeterData.h"
#include "dsp/MeterMessaging.h"
#include "product/LMXParameterInfo.h"

namespace
{
constexpr int32_t kMixIndicator = 0, kGRHistory = 1, kSidechainMeter = 2, kOutputLevel = 3, kSidebar = 4;
// Both level meters are built with kOutputLevel, so these two numbers tell them apart: they index
// levelMeters and go into the registration of each block.
constexpr uint32_t kInputLevelIndex = 0, kOutputLevelIndex = 1;
} // namespace

//==============================================================================
std::pair<QVRSketchColour, QVRSketchColour> QVR0031LMXSketch::derivedMeterColours (const std::array<float, 3>& control)
{
    QVRHSL hsl = rgbToHSL (control[0], control[1], control[2]);
    // A control lightness of 0.5 becomes 0.3 here.
    hsl.l *= 0.6f;
    QVRSketchColour light;
    hslToRGB (hsl, light.r, light.g, light.b);
    light.a = 0.5f;

    // The second colour starts from the darkened one, not from the control: 0.3 becomes 0.55.
    QVRHSL lighter = rgbToHSL (light.r, light.g, light.b);
    lighter.l = std::clamp (lighter.l + 0.25f, 0.0f, 1.0f);
    QVRSketchColour dark;
    hslToRGB (lighter, dark.r, dark.g, dark.b);
    dark.a = 0.5f;
    return { light, dark };
}

void QVR0031LMXSketch::applyDerivedColours (QVRLevelMeter& meter, uint32_t parameter)
{
    const auto [light, dark] = derivedMeterColours (kParameterInfoTable[parameter].lightColour);
    // Slots 0 to 2 take the light colour and slots 3 to 5 the dark one; both come from the
    // parameter's lightColour entry.
    meter.colours = { light, light, light, dark, dark, dark };
}

//==============================================================================
QVR0031LMXSketch::QVR0031LMXSketch (LMXSketchSize size, const LMSketchAudioParams& audioParams, MeterMessaging* messaging,
                                    LMXClock& clock)
    : LMXSketchAbstract (size)
{
    sidechainMeter.meter = std::make_shared<QVRLevelMeter> (kSidechainMeter, QVRLevelMeter::kMonochrome);
    sidechainMeter.indicator = std::make_shared<QVRLevelIndicator> (kSidechainMeter, audioParams, 0.0f);
    mixMeter = std::make_shared<QVRLevelMeter> (kMixIndicator, QVRLevelMeter::kMonochrome);
    freqResp = std::make_shared<QVRFreqResp> (kSidebar, QVRRange<float> { 10.0f, 24000.0f }, 2.0f);
    grHistory = std::make_shared<QVRGRHistory> (kGRHistory, true, QVRRange<float> { -36.0f, 0.0f }, clock);

    // The graph decides the point count. The arrays and the calculator must be sized from it,
    // because compute and setResponse receive bare pointers without a length.
    responsePointCount = freqResp->getNumPoints();
    for (auto* array : { &responseDb, &responseScratch })
    {
        array->allocateArray (responsePointCount);
        array->clear();
    }

    addSketch (sidechainMeter.meter);
    addSketch (sidechainMeter.indicator);
    addSketch (freqResp);

    const auto range = freqResp->getDbRange();
    if (range.min != -12.0f || range.max != 18.0f)
        freqResp->setDbRange ({ -12.0f, 18.0f });
    freqResp->showGrid = false;

    responseCalculator = std::make_unique<FilterResponseCalculator> (freqResp->getFrequencies(), responsePointCount);

    // Blocks of both sides travel under type 3: the queues hold whichever side has more
    // channels (mono in, stereo out needs two for the output meter).
    const int channels = std::max (audioParams.numInputs, audioParams.numOutputs);
    for (const uint32_t index : { kInputLevelIndex, kOutputLevelIndex })
    {
        levelMeters[index] = std::make_shared<QVRLevelMeter> (kOutputLevel, QVRLevelMeter::kMonochrome);
        addSketch (levelMeters[index]);
        if (messaging != nullptr)
            MeterMessaging::registerBufferMeter (*messaging, index, &QVRLevelMeter::consume, levelMeters[index], channels, audioParams);
    }

    // The two 8-unit bars stand side by side, touching at the track's centre line; the input
    // bar is a faint one beside the output bar.
    auto& input = *levelMeters[kInputLevelIndex];
    input.xOffset = -4.0f;
    levelMeters[kOutputLevelIndex]->xOffset = 4.0f;
    input.targetOpacity = 0.5f;
    // The current opacity is set along with the target, so that a bar not yet drawn starts out
    // faint.
    if (! input.drawnOnce)
        input.opacity = 0.5f;

    // This meter gets no engine data: updateFromParameters writes its value directly.
    mixMeter->ballistics = false;
    applyDerivedColours (*mixMeter, kParamFilterMix);
    addSketch (mixMeter);

    using H = QVRGRHistory;
    grHistory->applySettings ({
        { H::kLineWidth, 1.0f },
        { H::kDuration, 2.0f },
        { H::kAutoLowerBound, false },
        { H::kBorderLines, false },
        { H::kLevelGrid, true },
        { H::kLevelLabels, false },
        { H::kValueRange, QVRRange<float> { -24.0f, 0.0f } },
        { H::kFillMode, H::FillMode::ToLevel },
        { H::kLineInset, H::LineInset::HalfLineWidth },
    });

    applyDerivedColours (*sidechainMeter.meter, kParamLimSatThreshold);
    sidechainMeter.indicator->markerSize = 9.0f;

    if (messaging != nullptr)
    {
        // The side-chain block goes to the meter and its indicator; the consumer points at the
        // pair inside this sketch, so the host releases the registry before the sketch goes.
        auto* pair = &sidechainMeter;
        // Negative counts are raised to 0 before the casts, since -1 as uint32_t would ask for
        // 4294967295 channels or samples.
        messaging->registerConsumer ({ 2, 0 }, [pair] (const MeterData& data) { pair->consume (data); },
                                     std::make_unique<AtomicFIFODataStore<SharedMeterTypes::QVRAudioBufferMeter<double>>> (
                                         messaging->getQueueDepth(), (uint32_t) std::max (channels, 0),
                                         (uint32_t) std::max (audioParams.internalBlockSize, 0)));

        // The lambda copies the shared pointer, so the history lives at least as long as its
        // consumer, unlike the raw pair pointer above.
        auto history = grHistory;
        messaging->registerConsumer ({ 1, 0 }, [history] (const MeterData& data) { history->consume (data); },
                                     std::make_unique<AtomicFIFODataStore<SharedMeterTypes::DataPoint<float>>> (messaging->getQueueDepth()));
    }

    addSketch (grHistory);
}

QVR0031LMXSketch::~QVR0031LMXSketch() = default;

LMXSketchPublic::SketchFactory QVR0031LMXSketch::factory (LMXClock& clock)
{
    // The clock is captured by reference and must outlive every use of the returned factory.
    return [&clock] (LMXSketchSize size, const LMSketchAudioParams& params, MeterMessaging* messaging)
    {
        return std::unique_ptr<LMXSketchAbstract> (std::make_unique<QVR0031LMXSketch> (size, params, messaging, clock));
    };
}

void QVR0031LMXSketch::addSketch (std::shared_ptr<QVRSketch> element)
{
    elements.push_back (std::move (element));
    // Sorting after each insertion keeps the list ordered at all times; elements with equal
    // drawOrder stay in the order they were added.
    std::stable_sort (elements.begin(), elements.end(),
                      [] (const auto& a, const auto& b) { return a->drawOrder < b->drawOrder; });
    // Reserves room for the case where every element is visible, so filling the list up to that
    // size needs no allocation.
    visibleElements.reserve (elements.size());
}

//==============================================================================
void QVR0031LMXSketch::updateFromParameters (float frameSeconds)
{
    const auto& target = getTargetView();
    const auto& eased = getEasedView();

    // The indicator hides while the threshold is at or below the side-chain's peak.
    const auto& indicatorDefinition = sidechainMeter.indicator->getDefinition();
    const uint32_t threshold = (uint32_t) indicatorDefinition.boundParameter.get();
    // The target value is used, so the comparison follows a new threshold at once instead of
    // trailing behind the easing.
    sidechainMeter.indicator->setCompareValue (*target.at (threshold).plainValue);

    // The test covers the whole eased view, so a parameter outside the filter also triggers a new
    // curve. When nothing moved, the last response stays in place.
    const bool moved = std::any_of (eased.begin(), eased.end(), [] (const LMXSketchParameterRef& ref) { return *ref.changed; });
    if (moved)
    {
        // Type 3 bypasses the calculator and shows a flat line at 0 dB.
        if (*target[kParamFilterType].plainValue == 3.0f)
        {
            responseDb.fill (0.0f);
        }
        else
        {
            float values[12] {};
            for (uint32_t i = 0; i < 12; ++i)
                values[i] = *eased[i].plainValue;
            // The type is a choice, so it must not be eased: going from 0 to 2 would pass through
            // 1 and fractions. The array is indexed by parameter number, which requires
            // kParamFilterType to stay below 12.
            values[kParamFilterType] = *target[kParamFilterType].plainValue;
            responseCalculator->compute (values, freqResp->getFrequencies(), responseDb.data(), responseScratch.data());
        }
        freqResp->setResponse (responseDb.data());
    }

    // Scales the filter mix by the master mix, both on a scale of 100: 50 and 80 give 40. This
    // runs every frame, whether or not a parameter moved.
    mixMeter->value = *eased[kParamFilterMix].plainValue * *eased[kParamMasterMix].plainValue / 100.0f;
    mixMeter->advanceFrame (frameSeconds);
}
