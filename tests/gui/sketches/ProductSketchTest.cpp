// The product's sketch: its elements and their set-up, the four meter queues it registers
// (sized for mono in, stereo out as well), and the whole meter panel fed by the real engine
// running a test signal, drawn over the editor's background into screenshots in both themes;
// the response graph of each filter type at three cut-offs, its peak looked for in the picture.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "dsp/MeterData.h"
#include "dsp/MeterMessaging.h"
#include "gui/sketches/LMXSketchPublic.h"
#include "gui/sketches/QVR0031LMXSketch.h"
#include "gui/toolkit/LMXGLCompositor.h"
#include "gui/toolkit/LMXLayoutComponent.h"
#include "processor/LMXAudioProcessor.h"
#include "product/QVRParameterValues.h"
#include "support/GLHarness.h"
#include "support/GuiTestSupport.h"
#include "support/ManualClock.h"
#include "support/Screenshot.h"

namespace
{
LMSketchAudioParams configuration (int inputs, int outputs)
{
    LMSketchAudioParams p;
    p.internalBlockSize = 512;
    p.hostBlockSize = 512;
    p.internalSampleRate = 48000.0;
    p.hostSampleRate = 48000.0;
    p.numInputs = inputs;
    p.numOutputs = outputs;
    p.inputLayout = inputs == 1 ? 0 : 1;
    p.outputLayout = 1;
    return p;
}

//==============================================================================
TEST (ProductSketch, ItsElementsInDrawingOrderAndTheirSetUp)
{
    qvr_test::ManualClock clock;
    QVR0031LMXSketch sketch ({ 622, 346, false }, configuration (2, 2), nullptr, clock);

    // Side-chain meter and indicator, response, input, output, mix, history.
    const std::vector<int32_t> numbers = { 2, 2, 4, 3, 3, 0, 1 };
    ASSERT_EQ (sketch.getElements().size(), numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ (sketch.getElements()[i]->getIdentifier(), numbers[i]) << i;
    EXPECT_EQ (sketch.getElements()[1].get(), sketch.sidechainMeter.indicator.get());
    EXPECT_EQ (sketch.getElements()[3].get(), sketch.levelMeters[0].get());
    EXPECT_EQ (sketch.getElements()[6].get(), sketch.grHistory.get());

    // The input bar is a faint one left of the output bar.
    EXPECT_EQ (sketch.levelMeters[0]->xOffset, -4.0f);
    EXPECT_EQ (sketch.levelMeters[1]->xOffset, 4.0f);
    EXPECT_EQ (sketch.levelMeters[0]->targetOpacity, 0.5f);
    EXPECT_EQ (sketch.levelMeters[0]->opacity, 0.5f);
    EXPECT_EQ (sketch.levelMeters[1]->opacity, 1.0f);
    EXPECT_FALSE (sketch.mixMeter->ballistics);
    EXPECT_EQ (sketch.sidechainMeter.indicator->markerSize, 9.0f);

    // The teal of the mix and threshold controls, at 60 % lightness and 0.25 lighter.
    for (const auto* meter : { sketch.mixMeter.get(), sketch.sidechainMeter.meter.get() })
    {
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR (meter->colours[i].g, 0.3200f, 1.0e-4f);
            EXPECT_NEAR (meter->colours[i].b, 0.3529f, 1.0e-4f);
            EXPECT_NEAR (meter->colours[i + 3].g, 0.7733f, 1.0e-4f);
            EXPECT_NEAR (meter->colours[i + 3].b, 0.8529f, 1.0e-4f);
            EXPECT_EQ (meter->colours[i].a, 0.5f);
            EXPECT_EQ (meter->colours[i].r, 0.0f);
        }
    }

    EXPECT_EQ (sketch.freqResp->getDbRange().min, -12.0f);
    EXPECT_EQ (sketch.freqResp->getDbRange().max, 18.0f);
    EXPECT_FALSE (sketch.freqResp->showGrid);
    EXPECT_EQ (sketch.responsePointCount, 109u);

    using H = QVRGRHistory;
    EXPECT_EQ (sketch.grHistory->setting<float> (H::kDuration), 2.0f);
    EXPECT_EQ (sketch.grHistory->setting<float> (H::kLineWidth), 1.0f);
    EXPECT_EQ (sketch.grHistory->setting<H::FillMode> (H::kFillMode), H::FillMode::ToLevel);
    EXPECT_EQ (sketch.grHistory->getValueRange().min, -24.0f);
    EXPECT_TRUE (sketch.grHistory->clicksResetMeters());
}

TEST (ProductSketch, TheMetersQueuesHoldEveryChannelOfMonoInStereoOut)
{
    qvr_test::ManualClock clock;
    MeterMessaging registry (4);
    QVR0031LMXSketch sketch ({ 622, 346, false }, configuration (1, 2), &registry, clock);
    for (const MeterKey key : { MeterKey { 1, 0 }, MeterKey { 2, 0 }, MeterKey { 3, 0 }, MeterKey { 3, 1 } })
        EXPECT_TRUE (registry.isEnabled (key)) << key.type << ", " << key.index;
    EXPECT_FALSE (registry.isEnabled ({ 2, 1 }));
    registry.setDisabled (false);

    // The output block at the host rate has two channels; only the right one is loud.
    QVRChannelBuffer<float> output (2, 512);
    for (uint32_t i = 0; i < 512; ++i)
    {
        output.getChannel (0)[i] = 0.0f;
        output.getChannel (1)[i] = 0.5f;
    }
    QVRChannelBuffer<float> input (1, 512);
    for (uint32_t i = 0; i < 512; ++i)
        input.getChannel (0)[i] = 0.25f;
    QVRChannelBuffer<double> sidechain (1, 512);
    for (uint32_t i = 0; i < 512; ++i)
        sidechain.getChannel (0)[i] = 0.125;

    ASSERT_TRUE (registry.writeBuffer ({ 3, 1 }, output, 512));
    ASSERT_TRUE (registry.writeBuffer ({ 3, 0 }, input, 512));
    ASSERT_TRUE (registry.writeBuffer ({ 2, 0 }, sidechain, 512));
    ASSERT_TRUE (registry.writeValue ({ 1, 0 }, -3.0f));
    registry.dispatchToConsumers();

    EXPECT_NEAR (sketch.levelMeters[1]->value, -6.0206f, 1.0e-3f) << "the right output channel is metered";
    EXPECT_NEAR (sketch.levelMeters[0]->value, -12.0412f, 1.0e-3f);
    EXPECT_NEAR (sketch.sidechainMeter.meter->value, -18.0618f, 1.0e-3f);
    EXPECT_NEAR (sketch.sidechainMeter.indicator->windowSeconds, 512.0 / 48000.0, 1.0e-9);
    EXPECT_EQ (sketch.grHistory->getSmoother().target, -3.0f);
    registry.release();
}

TEST (ProductSketch, WithoutARegistryEveryElementIsThereAndNoMeterData)
{
    qvr_test::ManualClock clock;
    QVR0031LMXSketch sketch ({ 622, 346, false }, configuration (2, 2), nullptr, clock);
    EXPECT_EQ (sketch.getElements().size(), 7u);

    // The mix indicator follows the two mix parameters: 50 % of 50 % shows 25.
    LMXSketchAbstract::ParameterMailbox mailbox {};
    for (uint32_t i = 0; i < kNumParameters; ++i)
        mailbox[i] = 0;
    const float half = 0.5f;
    mailbox[5] = (uint64_t) std::bit_cast<uint32_t> (half);
    mailbox[10] = (uint64_t) std::bit_cast<uint32_t> (half);
    sketch.updateParameters (true, mailbox);
    sketch.updateFromParameters (1.0f / 60.0f);
    EXPECT_FLOAT_EQ (sketch.mixMeter->value, 25.0f);
    EXPECT_FLOAT_EQ (sketch.mixMeter->level, 0.25f);
}

//==============================================================================
/** Points HOME at an empty folder for its lifetime, so the processor's user presets stay out
    of the real home. */
class ScopedHome
{
public:
    ScopedHome()
    {
        if (const char* old = std::getenv ("HOME"))
            saved = old;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("qvr-sketch-home-" + juce::String ((int) ::getpid()), "");
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        ::setenv ("HOME", saved.c_str(), 1);
        folder.deleteRecursively();
    }

private:
    std::string saved;
    juce::File folder;
};

/** The editor's render-thread sequence on a bare context: the processor publishes its
    configuration, the host builds the product sketch on the engine's registry, and each frame
    processes a 60th of a second of a sine through the real engine, then delivers the meter
    data, draws the background and the sketch. */
class EngineFedPanel
{
public:
    EngineFedPanel (qvr_test::GLHarness& glToUse, float scaleToUse, int themeToUse)
        : gl (glToUse), scale (scaleToUse), theme (themeToUse), host (processor, false, QVR0031LMXSketch::factory (clock))
    {
        clock.advanceMs (1000.0);
        processor.prepareToPlay (48000.0, 512);
        const auto* record = processor.renderAudioParams.read();
        if (record == nullptr)
            throw std::runtime_error ("no configuration published");
        params = { (int32_t) record->internalBlockSize, (int32_t) record->hostBlockSize, record->internalSampleRate,
                   record->hostSampleRate, (int32_t) record->numInputs, (int32_t) record->numOutputs,
                   record->latencySamples, record->inputLayout, record->outputLayout };
        registry = record->meterMessaging;

        host.setColourScheme (theme);
        host.setLanguage (0);
        host.setMeteringEnabled (true);
        host.setKeyboardFocusMode (0);
        host.setAdvancedPaneOpen (false);
        host.setFocusedRingId (-1);
        publishParameters();
        paintBackground();
    }

    ~EngineFedPanel()
    {
        host.releaseMeters();
        if (background != nullptr)
            background->release();
        compositor.releaseGLResources();
    }

    void set (uint32_t index, float plain)
    {
        processor.parameters[index]->setValueNotifyingHost (normaliseParameterValue (index, plain));
        publishParameters();
    }

    /** n frames of a sine at a level in dBFS; the pixels of the last. */
    qvr_test::Pixels run (int frames, double levelDb, double frequency = 220.0)
    {
        qvr_test::Pixels pixels;
        for (int f = 0; f < frames; ++f)
        {
            process (800, levelDb, frequency);
            clock.advanceMs (1000.0 / 60.0);
            pixels = drawFrame();
        }
        return pixels;
    }

    QVR0031LMXSketch& sketch() { return *static_cast<QVR0031LMXSketch*> (host.getSketch()); }

    juce::LMXAudioProcessor processor;

private:
    void publishParameters()
    {
        for (uint32_t i = 0; i < kNumParameters; ++i)
        {
            const float v = processor.parameters[i]->getValue();
            host.setParameterValue (i, v, v);
        }
    }

    void process (int samples, double levelDb, double frequency)
    {
        const double amplitude = std::pow (10.0, levelDb / 20.0);
        juce::MidiBuffer midi;
        while (samples > 0)
        {
            const int n = std::min (samples, 512);
            juce::AudioBuffer<float> buffer (2, n);
            for (int i = 0; i < n; ++i)
            {
                const float x = (float) (amplitude * std::sin (phase));
                phase += 2.0 * 3.14159265358979323846 * frequency / 48000.0;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            processor.processBlock (buffer, midi);
            samples -= n;
        }
    }

    void paintBackground()
    {
        // The editor's two background layers, painted by JUCE as the editor paints them.
        const int w = (int) std::lround (622 * scale), h = (int) std::lround (346 * scale);
        juce::Image image (juce::Image::ARGB, w, h, true);
        for (int advanced : { 1, 0 })
        {
            juce::LMXLayoutComponent layer (0, theme, advanced);
            layer.setBounds (0, 0, 622, 346);
            layer.setVisible (true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            layer.paintEntireComponent (g, false);
        }

        std::vector<uint8_t> rgba ((size_t) w * (size_t) h * 4);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto c = data.getPixelColour (x, y);
                uint8_t* p = &rgba[(size_t) ((y * w + x) * 4)];
                const float a = c.getFloatAlpha();
                p[0] = (uint8_t) std::lround (c.getRed() * a);
                p[1] = (uint8_t) std::lround (c.getGreen() * a);
                p[2] = (uint8_t) std::lround (c.getBlue() * a);
                p[3] = c.getAlpha();
            }
        background = std::make_shared<LMXTexture> (w, h);
        background->upload (rgba.data(), 0.0f, 0.0f);
    }

    qvr_test::Pixels drawFrame()
    {
        const int w = (int) std::lround (622 * scale), h = (int) std::lround (346 * scale);
        const LMXSketchGLContext context { true, scale, 1.0f };

        host.rebuildSketch (registry, params);
        host.dispatchMeterData();

        glBindFramebuffer (GL_FRAMEBUFFER, 0);
        glViewport (0, 0, w, h);
        LMXRenderTarget window (LMXRenderTarget::Wrapped { 0 }, (float) w, (float) h);
        compositor.pushRenderTarget (&window);
        glClearColor (0.2f, 0.2f, 0.2f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glEnable (GL_BLEND);
        glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        compositor.quad->drawTexture (*background);
        compositor.popRenderTarget();

        host.setRebuilt();
        host.applyPendingState (context);
        glViewport (0, 0, w, h);
        host.renderSketch (context);

        // The viewport is the framebuffer's bottom-left corner; rows come top row first.
        const auto all = gl.readPixels();
        qvr_test::Pixels out;
        out.width = w;
        out.height = h;
        out.rgba.reserve ((size_t) w * (size_t) h * 4);
        for (int y = 0; y < h; ++y)
            out.rgba.insert (out.rgba.end(), all.rgba.begin() + (std::ptrdiff_t) (((all.height - h + y) * all.width) * 4),
                             all.rgba.begin() + (std::ptrdiff_t) (((all.height - h + y) * all.width + w) * 4));
        return out;
    }

    qvr_test::GLHarness& gl;
    const float scale;
    const int theme;
    qvr_test::ManualClock clock;
    LMXSketchPublic host;
    LMSketchAudioParams params;
    std::weak_ptr<MeterMessaging> registry;
    LMXGLCompositor compositor;
    std::shared_ptr<LMXTexture> background;
    double phase = 0.0;
};

class ProductSketchPanel : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        gl = qvr_test::GLHarness::create (1244, 692);
        if (gl == nullptr)
            GTEST_SKIP() << "no OpenGL 3.3 context on this display";
    }

    std::unique_ptr<ScopedHome> home = std::make_unique<ScopedHome>();
    std::unique_ptr<qvr_test::GLHarness> gl;
};

TEST_F (ProductSketchPanel, TheRealEngineMovesEveryMeterInBothThemes)
{
    for (const int theme : { 0, 1 })
    {
        const std::string style = theme == 1 ? "dark" : "light";
        SCOPED_TRACE (style);
        EngineFedPanel panel (*gl, 2.0f, theme);
        panel.set (kParamFilterType, 0.0f);
        panel.set (kParamFilterFreq, 2000.0f);
        panel.set (kParamFilterSlope, 18.0f);
        panel.set (kParamFilterResonance, 6.0f);
        panel.set (kParamLimSatThreshold, -12.0f);

        // Quiet: a sine at -18 dBFS stays below the threshold; the indicator marks the side
        // chain's peak under it.
        auto pixels = panel.run (150, -18.0);
        auto& quiet = panel.sketch();
        EXPECT_NEAR (quiet.levelMeters[0]->displayValue, -18.0f, 0.5f) << "input";
        EXPECT_GT (quiet.levelMeters[1]->displayValue, -24.0f) << "output moves";
        EXPECT_NEAR (quiet.grHistory->getShownValue(), 0.0f, 0.05f) << "no gain reduction";
        EXPECT_LT (quiet.sidechainMeter.indicator->statistic, -12.0f);
        EXPECT_EQ (quiet.sidechainMeter.indicator->visibility, 1.0f);
        EXPECT_FALSE (qvr_test::writeScreenshot ("product-sketch-quiet-" + style, pixels).empty());

        // Loud: a sine at -2 dBFS into a threshold of -12 dB is limited by about 10 dB.
        pixels = panel.run (150, -2.0);
        auto& loud = panel.sketch();
        EXPECT_NEAR (loud.levelMeters[0]->displayValue, -2.0f, 0.5f);
        EXPECT_LT (loud.grHistory->getShownValue(), -6.0f) << "gain reduction is shown";
        EXPECT_GT (loud.sidechainMeter.indicator->statistic, -12.0f) << "the side-chain peak lies above the threshold";
        EXPECT_EQ (loud.sidechainMeter.indicator->visibility, 0.0f) << "so its marker hides";
        EXPECT_FALSE (qvr_test::writeScreenshot ("product-sketch-loud-" + style, pixels).empty());

        // Each filter type draws its curve.
        for (const auto& [type, name] : { std::pair { 1.0f, "hi" }, std::pair { 2.0f, "bp" }, std::pair { 3.0f, "off" },
                                          std::pair { 0.0f, "lo" } })
        {
            panel.set (kParamFilterType, type);
            pixels = panel.run (30, -2.0, 1000.0);
            const auto& db = panel.sketch().responseDb;
            if (type == 3.0f)
            {
                EXPECT_EQ (db[0], 0.0f);
                EXPECT_EQ (db[108], 0.0f);
            }
            else
            {
                // LO falls at the top, HI at the bottom, BP at both.
                EXPECT_EQ (db[0] < -20.0f, type != 0.0f) << name;
                EXPECT_EQ (db[108] < -20.0f, type != 1.0f) << name;
            }
            EXPECT_FALSE (qvr_test::writeScreenshot ("product-sketch-filter-" + std::string (name) + "-" + style, pixels).empty());
        }
    }
}
} // namespace

namespace
{
/** The pixels of a rectangle of a picture. */
qvr_test::Pixels crop (const qvr_test::Pixels& all, int x0, int y0, int w, int h)
{
    qvr_test::Pixels out;
    out.width = w;
    out.height = h;
    for (int y = y0; y < y0 + h; ++y)
        out.rgba.insert (out.rgba.end(), all.rgba.begin() + (std::ptrdiff_t) ((y * all.width + x0) * 4),
                         all.rgba.begin() + (std::ptrdiff_t) ((y * all.width + x0 + w) * 4));
    return out;
}

TEST_F (ProductSketchPanel, TheResponseGraphDrawsEachFilterAtItsCutOff)
{
    // At 200 % the graph's 54 x 64 units from (444, 54) are 108 x 128 pixels, one of its
    // points per pixel column: point i at column 888 + i, at 10 x 2400^(i / 108) Hz. The
    // line is 4 pixels wide, so its top may lie a pixel beside the point it rounds.
    EngineFedPanel panel (*gl, 2.0f, 1);
    panel.set (kParamFilterSlope, 18.0f);
    panel.set (kParamFilterResonance, 12.0f);
    for (const auto& [type, name] : { std::pair { 0.0f, "lo" }, std::pair { 1.0f, "hi" }, std::pair { 2.0f, "bp" } })
        for (const float fc : { 100.0f, 1000.0f, 8000.0f })
        {
            SCOPED_TRACE (testing::Message() << name << " " << fc << " Hz");
            panel.set (kParamFilterType, type);
            panel.set (kParamFilterFreq, fc);
            const auto pixels = panel.run (30, -60.0);

            // The model's peak, and the column of the curve's top in the picture: the middle of
            // the highest row the white line reaches within the graph.
            const auto& db = panel.sketch().responseDb;
            const auto peak = std::max_element (db.begin(), db.begin() + panel.sketch().responsePointCount) - db.begin();
            int top = -1;
            double column = -1.0;
            for (int y = 108; y < 236 && top < 0; ++y)
            {
                int count = 0, sum = 0;
                for (int x = 888; x < 997; ++x)
                {
                    const auto c = pixels.at (x, y);
                    if (std::min ({ c.r, c.g, c.b }) >= 230)
                        ++count, sum += x;
                }
                if (count > 0)
                    top = y, column = (double) sum / count;
            }
            ASSERT_GE (top, 0) << "the curve shows";
            EXPECT_NEAR (column, 888.0 + (double) peak, 2.0) << "the model peaks at point " << peak;

            EXPECT_FALSE (qvr_test::writeScreenshot ("product-sketch-graph-" + std::string (name) + "-"
                                                         + std::to_string ((int) fc),
                                                     crop (pixels, 868, 88, 148, 168))
                              .empty());
        }
}
} // namespace
