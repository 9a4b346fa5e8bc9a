// qvr_vst3_view_host: a VST3 host of the plain VST3 interfaces (no JUCE, whose hosting keeps its
// run loop to itself) that opens the plug-in's view in an X window of its own and serves the
// view's run loop itself, as Ardour does: the plug-in's files (JUCE's message queue, its X
// connections) and timers are polled here, and every callback the host makes for them is
// counted. That count is what the plug-in's timers and messages cost the host's GUI thread. An
// audio thread plays a steady sine through the plug-in in real time, so that its meters move.
//
// Usage: qvr_vst3_view_host <path of Fenwa.vst3>
// Standard input, one command a line:
//   hide              unmaps the host's window (the view stays attached, as Ardour closes it)
//   show              maps it again; "shown <ms>" follows once the window shows a picture again
//   count             "count callbacks <n> gl_wakeups <n> timer_wakeups <n> gl_threads <n>" since
//                     the last count: the run loop's callbacks for the plug-in, and the
//                     voluntary context switches of the threads of the plug-in's OpenGL (JUCE's
//                     render thread and Mesa's, which take their names from it, or "llvmpipe-*")
//                     and of JUCE's timer thread, and how many OpenGL threads there are now
//   set <name> <v>    the host sets a parameter (its title, spaces as '_') to a normalised value
//   close / open      the view removed and released / made and attached again
//   quit
// Standard output: "ready" once the view is attached and shows a picture, "error <what>" for a
// failure, the answers above. Exit status 0 after "quit", 1 on a failure.

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include "support/ProcessThreads.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Steinberg
{
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)
namespace Linux
{
DEF_CLASS_IID (IRunLoop)
DEF_CLASS_IID (IEventHandler)
DEF_CLASS_IID (ITimerHandler)
} // namespace Linux
namespace Vst
{
DEF_CLASS_IID (IComponent)
DEF_CLASS_IID (IAudioProcessor)
DEF_CLASS_IID (IEditController)
DEF_CLASS_IID (IConnectionPoint)
DEF_CLASS_IID (IComponentHandler)
DEF_CLASS_IID (IHostApplication)
} // namespace Vst
} // namespace Steinberg

using namespace Steinberg;

namespace
{
std::mutex outputMutex;

void say (const std::string& line)
{
    const std::lock_guard<std::mutex> lock (outputMutex);
    std::cout << line << std::endl;
}

/** A host object that answers for one interface and counts nothing: the plug-in holds it for as
    long as the host lives. */
template <typename Interface>
struct Unowned : Interface
{
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Interface::iid))
        {
            *obj = static_cast<Interface*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }
};

struct HostApplication final : Unowned<Vst::IHostApplication>
{
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char* text = "qvr_vst3_view_host";
        size_t i = 0;
        for (; text[i] != 0; ++i)
            name[i] = static_cast<Vst::TChar> (text[i]);
        name[i] = 0;
        return kResultOk;
    }
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }
};

/** The host hears of the plug-in's gestures and edits, and ignores them. */
struct ComponentHandler final : Unowned<Vst::IComponentHandler>
{
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
};

/** The host's side of the view's run loop: the files and timers the plug-in registers, polled
    by the host's loop below, and the callbacks made for them counted. */
struct RunLoop final : Unowned<Linux::IRunLoop>
{
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        std::erase_if (handlers, [handler] (const Handler& h) { return h.handler == handler; });
        return kResultTrue;
    }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        timers.push_back ({ handler, ms, std::chrono::steady_clock::now() + std::chrono::milliseconds (ms) });
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        std::erase_if (timers, [handler] (const Timer& t) { return t.handler == handler; });
        return kResultTrue;
    }

    struct Handler
    {
        Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval ms;
        std::chrono::steady_clock::time_point due;
    };
    std::vector<Handler> handlers;
    std::vector<Timer> timers;
    long callbacks = 0;
};

struct PlugFrame final : Unowned<IPlugFrame>
{
    PlugFrame (RunLoop& loop, Display* d) : runLoop (loop), display (d) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (&runLoop);
            return kResultOk;
        }
        return Unowned<IPlugFrame>::queryInterface (iid, obj);
    }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        if (view == nullptr || size == nullptr || window == 0)
            return kInvalidArgument;
        XResizeWindow (display, window, static_cast<unsigned> (std::max (1, size->getWidth())),
                       static_cast<unsigned> (std::max (1, size->getHeight())));
        XSync (display, False);
        view->onSize (size);
        return kResultTrue;
    }

    RunLoop& runLoop;
    Display* display;
    Window window = 0;
};

using qvr_test::isOpenGLThread;
using qvr_test::threadsNamed;

/** Whether the window shows a picture: a grid of samples of its middle holds several colours. */
bool showsPicture (Display* display, Window window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable || attributes.width < 64
        || attributes.height < 64)
        return false;
    const int w = attributes.width / 2, h = attributes.height / 2;
    XImage* image = XGetImage (display, window, w / 2, h / 2, static_cast<unsigned> (w), static_cast<unsigned> (h), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    std::set<unsigned long> colours;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4)
            colours.insert (XGetPixel (image, x, y) & 0xffffff);
    XDestroyImage (image);
    return colours.size() >= 8;
}

int errorHandler (Display*, XErrorEvent*) { return 0; }

/** The plug-in's module, component, controller and view, as a host holds them. */
class Plugin
{
public:
    bool load (const std::string& bundle)
    {
        const auto name = bundle.substr (bundle.find_last_of ('/') + 1);
        const auto binary = bundle + "/Contents/x86_64-linux/" + name.substr (0, name.rfind (".vst3")) + ".so";
        library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return fail ("cannot open " + binary);
        using Entry = bool (*) (void*);
        if (auto entry = reinterpret_cast<Entry> (dlsym (library, "ModuleEntry")); entry == nullptr || ! entry (library))
            return fail ("no ModuleEntry");
        using GetFactory = IPluginFactory* (*) ();
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));
        factory = getFactory != nullptr ? getFactory() : nullptr;
        if (factory == nullptr)
            return fail ("no factory");

        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info {};
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }
        if (component == nullptr || component->initialize (&host) != kResultOk)
            return fail ("no component");
        TUID controllerClass {};
        if (component->getControllerClassId (controllerClass) != kResultOk
            || factory->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller == nullptr || controller->initialize (&host) != kResultOk)
            return fail ("no controller");

        // The controller reaches the processor through the component's connection point.
        component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));
        if (componentPoint == nullptr || controllerPoint == nullptr)
            return fail ("no connection points");
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        controller->setComponentHandler (&handler);

        component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
        if (processor == nullptr)
            return fail ("no audio processor");
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, kBlock, kSampleRate };
        processor->setupProcessing (setup);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        component->setActive (true);
        processor->setProcessing (true);
        return true;
    }

    /** The view made and attached to a window of the host's, mapped. */
    bool openView (Display* display, PlugFrame& frame)
    {
        view = controller->createView (Vst::ViewType::kEditor);
        if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
            return fail ("no X11 view");
        ViewRect size {};
        view->getSize (&size);
        frame.window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, static_cast<unsigned> (std::max (1, size.getWidth())),
                                            static_cast<unsigned> (std::max (1, size.getHeight())), 0, 0, 0);
        XMapWindow (display, frame.window);
        XSync (display, False);
        view->setFrame (&frame);
        if (view->attached (reinterpret_cast<void*> (frame.window), kPlatformTypeX11EmbedWindowID) != kResultTrue)
            return fail ("the view was not attached");
        return true;
    }

    void closeView (Display* display, PlugFrame& frame)
    {
        if (view == nullptr)
            return;
        view->removed();
        view->setFrame (nullptr);
        view->release();
        view = nullptr;
        XDestroyWindow (display, frame.window);
        XSync (display, False);
        frame.window = 0;
    }

    /** The parameter of that title (spaces as '_') set as a host sets it. */
    bool setParameter (const std::string& title, double normalised)
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            std::string name;
            for (int c = 0; c < 128 && info.title[c] != 0; ++c)
                name += info.title[c] == ' ' ? '_' : static_cast<char> (info.title[c]);
            if (name == title)
                return controller->setParamNormalized (info.id, normalised) == kResultOk;
        }
        return false;
    }

    /** One block of a steady sine, through the plug-in. Audio thread. */
    void process (double& phase)
    {
        float left[kBlock], right[kBlock], outLeft[kBlock], outRight[kBlock];
        for (int i = 0; i < kBlock; ++i)
        {
            left[i] = right[i] = static_cast<float> (0.5 * std::sin (phase));
            phase += 2.0 * M_PI * 220.0 / kSampleRate;
        }
        float* inputs[] = { left, right };
        float* outputs[] = { outLeft, outRight };
        Vst::AudioBusBuffers in {}, out {};
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = inputs;
        out.channelBuffers32 = outputs;
        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = kBlock;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        processor->process (data);
    }

    void unload()
    {
        if (processor != nullptr)
        {
            processor->setProcessing (false);
            component->setActive (false);
            processor->release();
        }
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
            componentPoint->release();
            controllerPoint->release();
        }
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (library != nullptr)
        {
            using Exit = bool (*)();
            if (auto exit = reinterpret_cast<Exit> (dlsym (library, "ModuleExit")))
                exit();
        }
    }

    static constexpr int kBlock = 256;
    static constexpr double kSampleRate = 48000.0;

private:
    bool fail (const std::string& what)
    {
        say ("error " + what);
        return false;
    }

    HostApplication host;
    ComponentHandler handler;
    void* library = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    IPlugView* view = nullptr;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return std::fprintf (stderr, "usage: qvr_vst3_view_host <path of Fenwa.vst3>\n"), 2;

    // As GUI hosts do before they open windows.
    XInitThreads();
    XSetErrorHandler (errorHandler);
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return say ("error no X display"), 1;

    RunLoop runLoop;
    PlugFrame frame (runLoop, display);
    Plugin plugin;
    if (! plugin.load (argv[1]) || ! plugin.openView (display, frame))
        return 1;

    std::atomic<bool> playing { true };
    std::thread audio ([&] {
        double phase = 0.0;
        const auto period = std::chrono::microseconds (static_cast<int64_t> (1.0e6 * Plugin::kBlock / Plugin::kSampleRate));
        auto next = std::chrono::steady_clock::now();
        while (playing.load())
        {
            plugin.process (phase);
            next += period;
            std::this_thread::sleep_until (next);
        }
    });

    // Commands come through a pipe, so that the host's loop polls them with everything else.
    int commandPipe[2] = { -1, -1 };
    if (pipe (commandPipe) != 0)
        return say ("error no pipe"), 1;
    std::thread input ([&] {
        for (std::string line; std::getline (std::cin, line);)
        {
            line += '\n';
            if (write (commandPipe[1], line.data(), line.size()) < 0)
                break;
        }
        close (commandPipe[1]);
    });

    using Clock = std::chrono::steady_clock;
    auto waitingForPicture = Clock::now();
    bool pictureWanted = true, firstPicture = true;
    long countedCallbacks = 0;
    auto gl = threadsNamed (isOpenGLThread);
    auto timer = threadsNamed ([] (const std::string& n) { return n == "JUCE Timer"; });
    std::string pending;
    bool running = true;
    int status = 0;
    while (running)
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }

        std::vector<pollfd> watched { { ConnectionNumber (display), POLLIN, 0 }, { commandPipe[0], POLLIN, 0 } };
        for (const auto& h : runLoop.handlers)
            watched.push_back ({ h.fd, POLLIN, 0 });
        int timeout = 50;
        for (const auto& t : runLoop.timers)
            timeout = std::min (timeout, static_cast<int> (std::max<int64_t> (0, std::chrono::duration_cast<std::chrono::milliseconds> (t.due - Clock::now()).count())));
        poll (watched.data(), watched.size(), timeout);

        // The plug-in's files and timers, as a host's run loop serves them.
        for (size_t i = 2; i < watched.size(); ++i)
            if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                for (const auto& h : std::vector<RunLoop::Handler> (runLoop.handlers))
                    if (h.fd == watched[i].fd)
                    {
                        ++runLoop.callbacks;
                        h.handler->onFDIsSet (h.fd);
                    }
        for (auto& t : runLoop.timers)
            if (Clock::now() >= t.due)
            {
                t.due += std::chrono::milliseconds (t.ms);
                ++runLoop.callbacks;
                t.handler->onTimer();
            }

        if (pictureWanted && frame.window != 0 && showsPicture (display, frame.window))
        {
            pictureWanted = false;
            const auto ms = std::chrono::duration<double, std::milli> (Clock::now() - waitingForPicture).count();
            say (firstPicture ? std::string ("ready") : "shown " + std::to_string (static_cast<long> (ms)));
            firstPicture = false;
        }

        if ((watched[1].revents & (POLLIN | POLLHUP)) == 0)
            continue;
        char buffer[256];
        const auto got = read (commandPipe[0], buffer, sizeof (buffer));
        if (got <= 0)
            break;
        pending.append (buffer, static_cast<size_t> (got));
        for (size_t end; (end = pending.find ('\n')) != std::string::npos;)
        {
            const std::string line = pending.substr (0, end);
            pending.erase (0, end + 1);
            std::istringstream words (line);
            std::string command;
            words >> command;
            if (command == "hide")
            {
                XUnmapWindow (display, frame.window);
                XSync (display, False);
                say ("hidden");
            }
            else if (command == "show")
            {
                XMapWindow (display, frame.window);
                XSync (display, False);
                waitingForPicture = Clock::now();
                pictureWanted = true;
            }
            else if (command == "count")
            {
                const auto glNow = threadsNamed (isOpenGLThread);
                const auto timerNow = threadsNamed ([] (const std::string& n) { return n == "JUCE Timer"; });
                say ("count callbacks " + std::to_string (runLoop.callbacks - countedCallbacks) + " gl_wakeups "
                     + std::to_string (glNow.wakeups - gl.wakeups) + " timer_wakeups " + std::to_string (timerNow.wakeups - timer.wakeups)
                     + " gl_threads " + std::to_string (glNow.threads));
                countedCallbacks = runLoop.callbacks;
                gl = glNow;
                timer = timerNow;
            }
            else if (command == "set")
            {
                std::string name;
                double value = 0.0;
                words >> name >> value;
                say (plugin.setParameter (name, value) ? "set" : "error no parameter " + name);
            }
            else if (command == "close")
            {
                plugin.closeView (display, frame);
                say ("closed");
            }
            else if (command == "open")
            {
                if (! plugin.openView (display, frame))
                {
                    status = 1;
                    running = false;
                }
                waitingForPicture = Clock::now();
                pictureWanted = true;
            }
            else if (command == "quit")
            {
                running = false;
            }
        }
    }

    plugin.closeView (display, frame);
    playing.store (false);
    audio.join();
    plugin.unload();
    close (commandPipe[0]);
    input.detach();
    XCloseDisplay (display);
    return status;
}
