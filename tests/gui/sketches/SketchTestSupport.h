#pragma once

// Shared ground of the sketch tests: an element that records what reaches it and draws solid
// layers, a sketch that holds such elements, and a factory that builds it for the sketch host
// with meters registered for the engine's keys.

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "dsp/MeterData.h"
#include "dsp/MeterMessaging.h"
#include "gui/sketches/LMXSketchAbstract.h"
#include "gui/sketches/LMXSketchPublic.h"
#include "gui/sketches/QVRSketch.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"
#include "support/ManualClock.h"

namespace sketch_test
{
/** What an element saw of one mouse event, in its own units. */
struct MouseRecord
{
    int32_t kind = 0;
    float x = 0.0f, y = 0.0f;
    float downX = 0.0f, downY = 0.0f;
};

/** An element of a sketch number whose layers fill its rectangle with solid colours, and which
    records mouse events, resets, frames and the meter data it consumes. */
class TestElement : public QVRSketch
{
public:
    TestElement (int32_t number, bool clickResetsMeters, std::vector<SkColor> layerColours = { SK_ColorRED })
        : QVRSketch (number, clickResetsMeters)
    {
        for (uint32_t i = 0; i < layerColours.size(); ++i)
        {
            const SkColor colour = layerColours[i];
            setLayerDrawFunction (i, [this, i, colour] (SkCanvas* canvas)
            {
                ++layerDraws;
                drawnLayers.push_back ((int) i);
                if (throwWhenDrawn)
                    throw std::runtime_error ("element failed");
                if (canvas == nullptr)
                    return;
                SkPaint paint;
                paint.setColor (colour);
                const auto& area = getDefinition().area;
                canvas->drawRect (SkRect::MakeWH (area.width, area.height), paint);
            });
        }
    }

    void advanceFrame (float seconds) override
    {
        ++frames;
        lastFrameSeconds = seconds;
        if (redrawEveryFrame)
            for (uint32_t i = 0; i < getLayers().size(); ++i)
                markLayerDirty (i);
    }

    void resetData() override { ++resets; }
    void visibilityChanged() override { ++visibilityChanges; }
    void colourSchemeChanged() override { ++colourSchemeChanges; }
    void meteringChanged() override { ++meteringChanges; }
    void setFocusedRingId (int32_t id) override
    {
        QVRSketch::setFocusedRingId (id);
        ++focusedRingCalls;
    }

    bool handleMouse (int32_t kind, const juce::MouseEvent& event, std::vector<SketchValueChange>& changes) override
    {
        mouse.push_back ({ kind, event.position.x, event.position.y, event.mouseDownPosition.x, event.mouseDownPosition.y });
        if (valueOnDown.has_value() && kind == kSketchMouseDown)
        {
            changes.push_back ({ valueOnDown->parameterIndex, valueOnDown->normalisedValue, (uint32_t) event.mods.getRawFlags(),
                                 valueOnDown->quantiseByModifiers });
            return true;
        }
        return QVRSketch::handleMouse (kind, event, changes);
    }

    void arrowKeyTargets (const juce::LMXKeyHandler::KeyEvent&, std::vector<int32_t>& parameters) override
    {
        parameters.insert (parameters.end(), arrowTargets.begin(), arrowTargets.end());
    }

    SketchFocusRing focusRing() const override { return ring; }

    /** Consumer of float blocks: the largest magnitude of the block. */
    void consumeBlock (const MeterData& data)
    {
        const auto& block = dynamic_cast<const SharedMeterTypes::QVRAudioBufferMeter<float>&> (data);
        float peak = 0.0f;
        for (uint32_t c = 0; c < block.buffer->getNumChannels(); ++c)
            for (uint32_t i = 0; i < block.numSamples; ++i)
                peak = std::max (peak, std::abs (block.buffer->getChannel (c)[i]));
        lastPeak = peak;
        ++blocksConsumed;
    }

    /** Consumer of data points. */
    void consumeValue (const MeterData& data)
    {
        lastValue = dynamic_cast<const SharedMeterTypes::DataPoint<float>&> (data).value;
        ++valuesConsumed;
    }

    int layerDraws = 0;
    std::vector<int> drawnLayers;
    int frames = 0;
    float lastFrameSeconds = 0.0f;
    int resets = 0;
    int visibilityChanges = 0;
    int colourSchemeChanges = 0;
    int meteringChanges = 0;
    int focusedRingCalls = 0;
    bool throwWhenDrawn = false;
    bool redrawEveryFrame = false;
    std::vector<MouseRecord> mouse;
    std::optional<SketchValueChange> valueOnDown;
    std::vector<int32_t> arrowTargets;
    SketchFocusRing ring;

    std::atomic<float> lastPeak { 0.0f };
    std::atomic<float> lastValue { 0.0f };
    std::atomic<int> blocksConsumed { 0 };
    std::atomic<int> valuesConsumed { 0 };
};

/** A sketch of test elements that records the hooks the host calls. */
class TestSketch : public LMXSketchAbstract
{
public:
    /** Elements are timed on a clock that stands still, so that none ever exceeds the draw
        budget however slow the machine (a skipped drawing would leave the old pixels on
        screen); a test of the budget sets a clock of its own. */
    explicit TestSketch (LMXSketchSize size = {}) : LMXSketchAbstract (size) { setDrawClock (stoppedClock); }

    std::shared_ptr<TestElement> add (std::shared_ptr<TestElement> element)
    {
        elements.push_back (element);
        visibleElements.reserve (elements.size());
        return element;
    }

    void setControls (const std::vector<std::shared_ptr<juce::LMXControl>>& controls) override { controlsReceived = controls.size(); }
    void updateFromParameters (float) override { ++parameterUpdates; }
    void afterFrame (float) override { ++framesAfter; }
    void setTransportPosition (double position, double tempo) override
    {
        transport.emplace_back (position, tempo);
        LMXSketchAbstract::setTransportPosition (position, tempo);
    }
    void colourSchemeChanged() override { ++sketchColourSchemeChanges; }
    void advancedPaneChanged() override { ++paneChanges; }
    void resetMeters() override
    {
        ++meterResets;
        LMXSketchAbstract::resetMeters();
    }

    using LMXSketchAbstract::elements;

    qvr_test::ManualClock stoppedClock;
    size_t controlsReceived = 0;
    int parameterUpdates = 0;
    int framesAfter = 0;
    int sketchColourSchemeChanges = 0;
    int paneChanges = 0;
    int meterResets = 0;
    std::vector<std::pair<double, double>> transport;
};

/** Builds test sketches for a host and remembers the last one: elements 1 ("GR History",
    click resets meters) and 4 ("Sidebar"); element 1 consumes the input blocks (3, 0) and the
    gain values (1, 0) when a registry is given. */
struct TestSketchFactory
{
    int built = 0;
    TestSketch* last = nullptr;
    std::shared_ptr<TestElement> history, sidebar;
    LMSketchAudioParams lastParams;
    MeterMessaging* lastRegistry = nullptr;

    LMXSketchPublic::SketchFactory make()
    {
        return [this] (LMXSketchSize size, const LMSketchAudioParams& params, MeterMessaging* registry)
        {
            auto sketch = std::make_unique<TestSketch> (size);
            history = sketch->add (std::make_shared<TestElement> (1, true, std::vector<SkColor> { SK_ColorRED }));
            sidebar = sketch->add (std::make_shared<TestElement> (4, false, std::vector<SkColor> { SK_ColorBLUE }));
            if (registry != nullptr)
            {
                const int channels = params.numInputs;
                MeterMessaging::registerBufferMeter (*registry, 0, &TestElement::consumeBlock, history, channels, params);
                auto element = history;
                registry->registerConsumer ({ 1, 0 }, [element] (const MeterData& d) { element->consumeValue (d); },
                                            std::make_unique<AtomicFIFODataStore<SharedMeterTypes::DataPoint<float>>> (registry->getQueueDepth()));
            }
            ++built;
            last = sketch.get();
            lastParams = params;
            lastRegistry = registry;
            return std::unique_ptr<LMXSketchAbstract> (std::move (sketch));
        };
    }
};

/** A stereo configuration at 48 kHz with 256-frame blocks. */
inline LMSketchAudioParams stereoParams (int32_t latency = 0)
{
    LMSketchAudioParams p;
    p.internalBlockSize = 256;
    p.hostBlockSize = 256;
    p.internalSampleRate = 48000.0;
    p.hostSampleRate = 48000.0;
    p.numInputs = 2;
    p.numOutputs = 2;
    p.latencySamples = latency;
    p.inputLayout = 1;
    p.outputLayout = 1;
    return p;
}

/** A mouse event at an editor position (mouse-down position given or the same). */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods = {},
                                 int clicks = 1, std::optional<juce::Point<float>> down = std::nullopt,
                                 juce::Component* originator = nullptr)
{
    using juce::MouseInputSource;
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, MouseInputSource::defaultPressure,
                             MouseInputSource::defaultOrientation, MouseInputSource::defaultRotation,
                             MouseInputSource::defaultTiltX, MouseInputSource::defaultTiltY, &component,
                             originator != nullptr ? originator : &component, juce::Time (0), down.value_or (position),
                             juce::Time (0), clicks, false);
}

/** Fills a float block with a constant on every channel. */
inline void fillBlock (QVRChannelBuffer<float>& block, float value)
{
    for (uint32_t c = 0; c < block.getNumChannels(); ++c)
        for (uint32_t i = 0; i < block.getNumSamples(); ++i)
            block.getChannel (c)[i] = value;
}
} // namespace sketch_test
