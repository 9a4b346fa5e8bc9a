// qvr_editor_host: a small plug-in host for the editor's end-to-end test. It loads the built
// plug-in through JUCE's own VST3 or LV2 hosting, plays a sine wave through it in real time on
// an audio thread of its own (so the meters move), and shows the plug-in's editor in a window
// named "Fenwa host" at the top-left corner of the screen.
//
// Usage: qvr_editor_host [--swell] [--scale <factor>] vst3 <path of Fenwa.vst3>
//        qvr_editor_host [--swell] [--scale <factor>] lv2 <folder holding Fenwa.lv2> <plug-in URI>
// With --swell the sine's level rises and falls (-26 to -6 dBFS, every 4 s) instead of staying
// steady, so the meters never come to rest (a steady level lets the editor stop drawing).
// With --scale the host gives the editor that scale factor before it shows, as a host on a
// high-density screen does.
//
// Standard output: "ready" once the editor shows, "param <index> <name> <value>" whenever the
// host hears of a parameter change (values normalised), "state changed" whenever it hears that
// the plug-in's state changed otherwise (a VST3 plug-in's dirty flag, an LV2 plug-in's
// state:StateChanged: what makes a host count its project unsaved), "editor open <w> <h>" and
// "editor closed" as the editor comes and goes. Standard input: "close" closes the editor,
// "open" opens it again, "hide" and "show" hide the host's window and show it again with the
// editor kept (as Ardour closes a plug-in's window), "scale <factor>" gives the open editor
// another scale factor ("scaled <w> <h>" once it has the host's window size), "quit" ends the
// program.

#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <mutex>
#include <thread>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>

namespace
{
std::mutex outputMutex;

void say (const juce::String& line)
{
    const std::lock_guard<std::mutex> lock (outputMutex);
    std::cout << line << std::endl;
}

/** Tells the test about every parameter change and every other change of state the host
    hears of. JUCE's LV2 hosting hears of the latter in a block, on the audio thread. */
struct ParameterReporter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float value) override
    {
        const auto& list = processor->getParameters();
        const auto name = juce::isPositiveAndBelow (index, list.size()) ? list[index]->getName (64) : juce::String ("?");
        say ("param " + juce::String (index) + " " + name.replaceCharacter (' ', '_') + " " + juce::String (value, 6));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            say ("state changed");
    }
};

/** The host's window: the editor and nothing else, resized with it. */
class HostWindow : public juce::Component,
                   private juce::Timer
{
public:
    HostWindow (juce::AudioPluginInstance& p, bool fitEmbedding, float scale)
        : plugin (p), fitEmbeddingWindows (fitEmbedding), scaleFactor (scale)
    {
        setName ("Fenwa host");
        setOpaque (true);
    }

    ~HostWindow() override { closeEditor(); }

    void openEditor()
    {
        if (editor != nullptr)
            return;
        editor.reset (plugin.createEditorIfNeeded());
        if (editor == nullptr)
        {
            say ("no editor");
            return;
        }
        if (scaleFactor != 1.0f)
            editor->setScaleFactor (scaleFactor);
        addAndMakeVisible (*editor);
        editor->setTopLeftPosition (0, 0);
        childBoundsChanged (editor.get());
        if (! isOnDesktop())
        {
            setTopLeftPosition (0, 0);
            addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            setVisible (true);
        }
        say ("editor open " + juce::String (editor->getWidth()) + " " + juce::String (editor->getHeight()));
        startTimer (20);
    }

    void closeEditor()
    {
        stopTimer();
        if (editor == nullptr)
            return;
        plugin.editorBeingDeleted (editor.get());
        editor.reset();
        say ("editor closed");
    }

    /** A host's new scale factor for the open editor. */
    void setScale (float scale)
    {
        scaleFactor = scale;
        if (editor == nullptr)
            return;
        editor->setScaleFactor (scale);
        say ("scaled " + juce::String (getWidth()) + " " + juce::String (getHeight()));
    }

    void childBoundsChanged (juce::Component* child) override
    {
        // The editor's bounds in this window: a scale factor is the hosted editor's transform.
        if (child != nullptr && child == editor.get())
            setSize (child->getBoundsInParent().getWidth(), child->getBoundsInParent().getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    /** JUCE's LV2 host on Linux holds the plug-in's window in a window of its own (an
        XEmbedComponent on the desktop, between the host's view and the plug-in's window) whose
        size comes from X events about the plug-in's window; when the plug-in sizes its window
        before that window watches it, or while the view above resizes it, the holder keeps an
        old size (1 x 1 at the start, 502 x 346 after a zoom) and clips the editor. The host's
        editor always has the size the plug-in asked for (the plug-in's resize request sets it
        at once), so the holder is given that size whenever it differs. */
    void timerCallback() override
    {
        if (editor == nullptr || ! fitEmbeddingWindows)
            return;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* holder = dynamic_cast<juce::XEmbedComponent*> (desktop.getComponent (i));
            const auto size = editor->getBoundsInParent();
            if (holder != nullptr && (holder->getWidth() != size.getWidth() || holder->getHeight() != size.getHeight()))
                holder->setSize (size.getWidth(), size.getHeight());
        }
    }

    juce::AudioPluginInstance& plugin;
    const bool fitEmbeddingWindows;
    float scaleFactor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** Plays a sine wave through the plug-in at real-time pace, at a steady level or swelling. */
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& p, bool swellToUse) : plugin (p), swell (swellToUse)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        running.store (false);
        thread.join();
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        const double step = 2.0 * juce::MathConstants<double>::pi * 220.0 / sampleRate;
        double swellPhase = 0.0;
        const double swellStep = 2.0 * juce::MathConstants<double>::pi * 0.25 / sampleRate;
        const auto period = std::chrono::microseconds (static_cast<int64_t> (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();

        while (running.load())
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const double level = swell ? 0.05 + 0.45 * (0.5 - 0.5 * std::cos (swellPhase)) : 0.5;
                const auto v = static_cast<float> (level * std::sin (phase));
                phase += step;
                swellPhase += swellStep;
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            midi.clear();
            plugin.processBlock (buffer, midi);

            // The host's audio clock: one block per block duration.
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    const bool swell;
    std::atomic<bool> running { true };
    std::thread thread;
};

int fail (const juce::String& message)
{
    std::cerr << message << std::endl;
    return 1;
}

int runHost (juce::StringArray args)
{
    const bool swell = args.contains ("--swell");
    args.removeString ("--swell");
    float scale = 1.0f;
    if (const int at = args.indexOf ("--scale"); at >= 0 && at + 1 < args.size())
    {
        scale = args[at + 1].getFloatValue();
        args.removeRange (at, 2);
    }
    if (args.size() < 2)
        return fail ("usage: qvr_editor_host vst3 <bundle> | lv2 <folder> <uri>");

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
    if (args[0] == "lv2")
    {
        if (args.size() < 3)
            return fail ("lv2 needs a folder and a URI");
        format = std::make_unique<juce::LV2PluginFormat>();
        format->searchPathsForPlugins (juce::FileSearchPath (args[1]), true, false);
        identifier = args[2];
    }
    else
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        identifier = args[1];
    }

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, identifier);
    if (types.isEmpty())
        return fail ("no plug-in found in " + identifier);

    juce::String error;
    auto plugin = format->createInstanceFromDescription (*types[0], AudioThread::sampleRate, AudioThread::blockSize, error);
    if (plugin == nullptr)
        return fail ("could not load the plug-in: " + error);

    plugin->enableAllBuses();
    plugin->setPlayConfigDetails (2, 2, AudioThread::sampleRate, AudioThread::blockSize);
    plugin->prepareToPlay (AudioThread::sampleRate, AudioThread::blockSize);

    ParameterReporter reporter;
    plugin->addListener (&reporter);

    auto window = std::make_unique<HostWindow> (*plugin, args[0] == "lv2", scale);
    auto audio = std::make_unique<AudioThread> (*plugin, swell);
    window->openEditor();
    say ("ready");

    std::atomic<bool> quit { false };
    std::thread input ([&] {
        std::string line;
        while (std::getline (std::cin, line))
        {
            if (line == "quit")
                break;
            juce::MessageManager::callAsync ([&window, line] {
                if (line == "close")
                    window->closeEditor();
                else if (line == "open")
                    window->openEditor();
                else if (line == "hide" || line == "show")
                    window->setVisible (line == "show");
                else if (line.rfind ("scale ", 0) == 0)
                    window->setScale (juce::String (line.substr (6)).getFloatValue());
            });
        }
        quit.store (true);
    });

    while (! quit.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    window->closeEditor();
    audio.reset();
    plugin->removeListener (&reporter);
    window.reset();
    plugin->releaseResources();
    plugin.reset();
    input.join();
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // JUCE installs these only inside a JUCEApplication: bare Xvfb has no window manager and
    // refuses a few of the properties JUCE sets.
    XInitThreads();
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    juce::ScopedJuceInitialiser_GUI gui;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    return runHost (args);
}
