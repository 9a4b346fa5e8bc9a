// A plain VST3 effect to measure the plug-in against in the same host: stereo in, stereo out,
// the input passed through, no parameters, no editor, and nothing of its own running between the
// host's calls (no threads, no timers, no runtime library). It is the least a VST3 can cost a host,
// written against the VST3 interfaces JUCE ships and nothing else (scripts/measure-idle.sh).
//
// One object is the component, the audio processor and the edit controller at once (hosts query
// the component for the controller first). Every host call returns at once.

#include <algorithm>
#include <atomic>
#include <cstring>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Steinberg
{
namespace Vst
{
// The interface headers only declare these iid constants; the macro defines them, and
// queryInterface below compares against them. Without a definition in the module it would not
// link.
DEF_CLASS_IID (IComponent)
DEF_CLASS_IID (IAudioProcessor)
DEF_CLASS_IID (IEditController)
} // namespace Vst
} // namespace Steinberg

using namespace Steinberg;

namespace
{
// The class's identity towards hosts: getClassInfo and getClassInfo2 hand it out, and
// createInstance accepts nothing else, so all three must keep using this one constant.
const TUID kPlainPeerClass = INLINE_UID (0x51565250, 0x6C61696E, 0x50656572, 0x00000001);
constexpr const char* kName = "Plain Peer";
constexpr const char* kVendor = "Fenwa measurements";

// Widens a name char by char into a String128. No decoding takes place, so names have to be plain
// ASCII.
void copyName (Vst::String128 destination, const char* name)
{
    size_t i = 0;
    // String128 holds 128 characters. Stopping at 127 leaves the last place for the terminator:
    // "Input" fills 0 to 4 and gets its zero at 5, while a longer name is cut after 127
    // characters.
    for (; name[i] != 0 && i < 127; ++i)
        destination[i] = (Vst::TChar) name[i];
    destination[i] = 0;
}

// The three interfaces each bring their own FUnknown base, but the single overrides of
// queryInterface, addRef and release serve them all, so a reference taken through one interface
// keeps the whole object alive.
class PlainPeer final : public Vst::IComponent, public Vst::IAudioProcessor, public Vst::IEditController
{
public:
    //==============================================================================
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        void* found = nullptr;
        // IComponent and IEditController both derive from IPluginBase, so a plain cast to FUnknown
        // or IPluginBase would be ambiguous. Going through IComponent each time also gives
        // FUnknown queries the same pointer, which COM-style identity comparison relies on.
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IPluginBase::iid)
            || FUnknownPrivate::iidEqual (iid, Vst::IComponent::iid))
            found = static_cast<Vst::IComponent*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Vst::IAudioProcessor::iid))
            found = static_cast<Vst::IAudioProcessor*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Vst::IEditController::iid))
            found = static_cast<Vst::IEditController*> (this);
        *obj = found;
        if (found == nullptr)
            return kNoInterface;
        // The caller owns a reference to what it was given and must release it; a failed query
        // returns earlier, with a null pointer and no reference added.
        addRef();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override
    {
        // The count is taken from the decrement itself, so just one thread can see zero, and it is
        // kept in a local because the members are gone after the delete.
        const uint32 left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    //==============================================================================
    // IPluginBase (shared by the component and the controller)
    tresult PLUGIN_API initialize (FUnknown*) override { return kResultOk; }
    tresult PLUGIN_API terminate() override { return kResultOk; }

    //==============================================================================
    // IComponent
    tresult PLUGIN_API getControllerClassId (TUID) override { return kNotImplemented; }
    tresult PLUGIN_API setIoMode (Vst::IoMode) override { return kResultOk; }
    // One audio bus in each direction and no event buses; getBusInfo must accept exactly the
    // indices this count allows.
    int32 PLUGIN_API getBusCount (Vst::MediaType type, Vst::BusDirection) override { return type == Vst::kAudio ? 1 : 0; }

    tresult PLUGIN_API getBusInfo (Vst::MediaType type, Vst::BusDirection direction, int32 index, Vst::BusInfo& bus) override
    {
        if (type != Vst::kAudio || index != 0)
            return kInvalidArgument;
        bus.mediaType = type;
        bus.direction = direction;
        bus.channelCount = 2;
        copyName (bus.name, direction == Vst::kInput ? "Input" : "Output");
        bus.busType = Vst::kMain;
        bus.flags = Vst::BusInfo::kDefaultActive;
        return kResultOk;
    }

    tresult PLUGIN_API getRoutingInfo (Vst::RoutingInfo&, Vst::RoutingInfo&) override { return kNotImplemented; }
    tresult PLUGIN_API activateBus (Vst::MediaType, Vst::BusDirection, int32, TBool) override { return kResultOk; }
    tresult PLUGIN_API setActive (TBool) override { return kResultOk; }
    tresult PLUGIN_API setState (IBStream*) override { return kResultOk; }
    // Reports success without writing to the stream, as there is no state to save; setState
    // likewise accepts whatever it is given without reading it.
    tresult PLUGIN_API getState (IBStream*) override { return kResultOk; }

    //==============================================================================
    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns, Vst::SpeakerArrangement* outputs,
                                           int32 numOuts) override
    {
        // The counts are tested first, so the arrays are read only when each has an element. One
        // stereo bus each way is accepted; mono in with stereo out, for instance, gets
        // kResultFalse.
        const bool stereo = numIns == 1 && numOuts == 1 && inputs[0] == Vst::SpeakerArr::kStereo
                         && outputs[0] == Vst::SpeakerArr::kStereo;
        return stereo ? kResultTrue : kResultFalse;
    }

    tresult PLUGIN_API getBusArrangement (Vst::BusDirection, int32 index, Vst::SpeakerArrangement& arrangement) override
    {
        if (index != 0)
            return kInvalidArgument;
        arrangement = Vst::SpeakerArr::kStereo;
        return kResultOk;
    }

    // process reads and writes only channelBuffers32, so 64-bit samples have to be refused here.
    tresult PLUGIN_API canProcessSampleSize (int32 size) override { return size == Vst::kSample32 ? kResultTrue : kResultFalse; }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing (Vst::ProcessSetup&) override { return kResultOk; }
    tresult PLUGIN_API setProcessing (TBool) override { return kResultOk; }

    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        // Hosts may call with no buffers or zero samples, for example just to flush parameter
        // changes. The bus count is checked before outputs[0] is touched.
        if (data.numOutputs < 1 || data.outputs[0].channelBuffers32 == nullptr || data.numSamples <= 0)
            return kResultOk;
        auto& out = data.outputs[0];
        const bool haveInput = data.numInputs >= 1 && data.inputs[0].channelBuffers32 != nullptr;
        for (int32 ch = 0; ch < out.numChannels; ++ch)
        {
            float* destination = out.channelBuffers32[ch];
            // Output channels without an input counterpart are cleared, since the host's buffer
            // may hold old data. With one input channel and two outputs, channel 0 is copied and
            // channel 1 becomes silence.
            if (haveInput && ch < data.inputs[0].numChannels)
            {
                const float* source = data.inputs[0].channelBuffers32[ch];
                // A host may process in place with the same buffer for both sides, and then there
                // is nothing to copy. memmove also copes with buffers that partly overlap.
                if (source != destination)
                    std::memmove (destination, source, sizeof (float) * (size_t) data.numSamples);
            }
            else
            {
                std::fill_n (destination, data.numSamples, 0.0f);
            }
        }
        // Each bit marks one channel as silent. Copied audio keeps the input's flags; with no
        // input everything was zeroed, so all bits are set.
        out.silenceFlags = haveInput ? data.inputs[0].silenceFlags : ~uint64 (0);
        return kResultOk;
    }

    uint32 PLUGIN_API getTailSamples() override { return 0; }

    //==============================================================================
    // IEditController: nothing to control
    tresult PLUGIN_API setComponentState (IBStream*) override { return kResultOk; }
    int32 PLUGIN_API getParameterCount() override { return 0; }
    tresult PLUGIN_API getParameterInfo (int32, Vst::ParameterInfo&) override { return kInvalidArgument; }
    tresult PLUGIN_API getParamStringByValue (Vst::ParamID, Vst::ParamValue, Vst::String128) override { return kInvalidArgument; }
    tresult PLUGIN_API getParamValueByString (Vst::ParamID, Vst::TChar*, Vst::ParamValue&) override { return kInvalidArgument; }
    Vst::ParamValue PLUGIN_API normalizedParamToPlain (Vst::ParamID, Vst::ParamValue value) override { return value; }
    Vst::ParamValue PLUGIN_API plainParamToNormalized (Vst::ParamID, Vst::ParamValue value) override { return value; }
    Vst::ParamValue PLUGIN_API getParamNormalized (Vst::ParamID) override { return 0.0; }
    tresult PLUGIN_API setParamNormalized (Vst::ParamID, Vst::ParamValue) override { return kInvalidArgument; }
    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler*) override { return kResultOk; }
    IPlugView* PLUGIN_API createView (FIDString) override { return nullptr; }

private:
    // Starts at 1 for the creator's own reference, which createInstance gives up once the query is
    // done.
    std::atomic<uint32> references { 1 };
};

//==============================================================================
class PlainPeerFactory final : public IPluginFactory2
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IPluginFactory::iid)
            || FUnknownPrivate::iidEqual (iid, IPluginFactory2::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    // One factory for the life of the module.
    uint32 PLUGIN_API addRef() override { return 1; }
    // The factory is a static object, so the counts are constants and release must never delete
    // it; this is also why queryInterface above adds no reference.
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
    {
        *info = PFactoryInfo (kVendor, "", "", PFactoryInfo::kUnicode);
        return kResultOk;
    }

    int32 PLUGIN_API countClasses() override { return 1; }

    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        if (index != 0)
            return kInvalidArgument;
        *info = PClassInfo (kPlainPeerClass, PClassInfo::kManyInstances, kVstAudioEffectClass, kName);
        return kResultOk;
    }

    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        if (index != 0)
            return kInvalidArgument;
        *info = PClassInfo2 (kPlainPeerClass, PClassInfo::kManyInstances, kVstAudioEffectClass, kName, 0, "Fx", kVendor,
                             "1.0.0", kVstVersionString);
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (FIDString cid, FIDString iid, void** obj) override
    {
        *obj = nullptr;
        if (! FUnknownPrivate::iidEqual (cid, kPlainPeerClass))
            return kInvalidArgument;
        // The new object starts with one reference. A successful query makes it two and the
        // release leaves one, the caller's. If the interface is unknown, the release drops the
        // count from one to zero, which deletes the object, and the caller gets the error with a
        // null pointer.
        auto* peer = new PlainPeer;
        const tresult result = peer->queryInterface (iid, obj);
        peer->release();
        return result;
    }
};
} // namespace

//==============================================================================
// The module's entry points, as VST3 hosts on Linux look them up.
extern "C"
{
// Default visibility keeps the entry points exported even when the module is built with hidden
// symbols; hosts find them by name.
__attribute__ ((visibility ("default"))) bool ModuleEntry (void*) { return true; }
__attribute__ ((visibility ("default"))) bool ModuleExit() { return true; }

__attribute__ ((visibility ("default"))) IPluginFactory* GetPluginFactory()
{
    // Built on the first call, and every later call returns the same object.
    static PlainPeerFactory factory;
    return &factory;
}
}
