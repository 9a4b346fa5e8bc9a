// The host state as a host hands it back: any bytes at all, restored into a processor with
// setStateInformation. Besides crashes, hangs and sanitizer reports it checks that what the
// processor then saves reads back into the same save (a restore of our own state changes
// nothing), that no parameter leaves 0..1, and that the restore's report is true: one that
// says it restored nothing left the processor exactly as it was, and data the reader refuses
// is never reported restored.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "FuzzSupport.h"
#include "presets/LMXParameterLockStates.h"
#include "processor/LMXAudioProcessor.h"
#include "processor/LMXHostStateReader.h"

namespace
{
juce::LMXAudioProcessor* processor = nullptr;
juce::MemoryBlock baseline;

juce::MemoryBlock save()
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return block;
}

juce::LMXAudioProcessor::HostStateRestore restore (const void* data, size_t size)
{
    return processor->restoreHostState (data, static_cast<int> (size));
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    qvr_fuzz::privateHome();
    processor = new juce::LMXAudioProcessor();
    baseline = save();
    return 0;
}

/** Restores one block into the processor, which holds the baseline, checks what it left behind
    and puts the baseline back. Data the reader refuses must leave the processor exactly as it
    was, so for that (the most common case) one save shows it and nothing needs putting back. */
static void restoreAndCheck (const void* data, size_t size)
{
    const bool readable = LMXHostStateReader::readDocument (data, size) != nullptr;
    const auto result = restore (data, size);
    qvr_fuzz::require (readable || ! result.restored);

    // What a restore left behind is read the way the editor and the audio road read it.
    (void) processor->pluginState.getMidiMap();
    (void) readParameterLockStates (processor->pluginState);
    for (const auto* parameter : processor->parameters)
    {
        const auto value = parameter->getValue();
        qvr_fuzz::require (value >= 0.0f && value <= 1.0f);
    }

    const auto first = save();
    if (! result.restored)
    {
        qvr_fuzz::require (first == baseline);
        return;
    }

    qvr_fuzz::require (first.getSize() > 0);
    qvr_fuzz::require (restore (first.getData(), first.getSize()).restored);
    qvr_fuzz::require (save() == first);

    // Every input starts from the same processor: the baseline holds all 18 values and a whole
    // plug-in state, and a restore replaces both.
    restore (baseline.getData(), baseline.getSize());
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The bytes as a host hands them back (wrapper included), and the bytes as the text inside
    // JUCE's wrapper, which is where almost every input a mutation makes of a state lands.
    restoreAndCheck (data, size);

    juce::MemoryBlock wrapped;
    {
        juce::MemoryOutputStream out (wrapped, false);
        out.writeInt (static_cast<int> (LMXHostStateReader::kMagicXmlNumber));
        out.writeInt (static_cast<int> (size));
        out.write (data, size);
        out.writeByte (0);
    }
    restoreAndCheck (wrapped.getData(), wrapped.getSize());
    return 0;
}
