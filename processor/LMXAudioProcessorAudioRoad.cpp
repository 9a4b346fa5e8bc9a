#include "processor/LMXAudioProcessor.h"

#include <algorithm>

#include "product/QVRProduct.h"

namespace juce
{
namespace
{
    /** The framework's frame-rate code of a host frame rate; 0 for a rate it has no code for. */
    int32_t frameRateCode (const AudioPlayHead::FrameRate& rate)
    {
        const bool pullDown = rate.isPullDown();
        const bool drop = rate.isDrop();

        switch (rate.getBaseRate())
        {
            case 24:  return pullDown ? 1 : 2;
            case 25:  return 3;
            case 30:  return pullDown ? (drop ? 5 : 4) : (drop ? 7 : 6);
            case 48:  return pullDown ? 8 : 9;
            case 50:  return 10;
            case 60:  return pullDown ? (drop ? 12 : 11) : (drop ? 14 : 13);
            case 100: return 15;
            case 120: return pullDown ? (drop ? 17 : 16) : (drop ? 19 : 18);
            default:  return 0;
        }
    }
}

//==============================================================================
void LMXAudioProcessor::processBlock (AudioBuffer<float>& buffer, MidiBuffer& midiMessages)
{
    processBlockInternal (buffer, midiMessages, kActive);
}

void LMXAudioProcessor::processBlockBypassed (AudioBuffer<float>& buffer, MidiBuffer& midiMessages)
{
    processBlockInternal (buffer, midiMessages, kBypassed);
}

void LMXAudioProcessor::processBlockInternal (AudioBuffer<float>& buffer, MidiBuffer& midiMessages, BypassState state)
{
    try
    {
        runQueuedWorkForAudioThread();

        // A program a host chose on another thread than the message thread goes there from here,
        // where the queue has its one producer; the message thread takes the newest choice.
        if (requestedProgram.load (std::memory_order_relaxed) >= 0 && ! requestedProgramQueued.exchange (true))
            asyncQueue.post ([this] (LockFreeAsyncUpdateQueue*) { applyRequestedProgram(); });

        if (dsp == nullptr || inputBuffer == nullptr || outputBuffer == nullptr)
            return;

        auto& holder = *dsp;

        // Hosts turn offline rendering on and off on a prepared plug-in (LV2's free-wheeling
        // port, VST3's process mode of each block), so the engines learn it here, between two
        // blocks, where a switch of "HQ Mode" under way can change how it waits. A render
        // starts from silence, as after a prepare, which such hosts skip (Ardour's export): the
        // filters' tails and a switch left under way by what the transport did before would
        // reach it (Ardour's pre-roll of silence leaves tails of 1e-38 in the latency's frames).
        if (const bool offline = isNonRealtime(); holder.isNonRealtime() != offline)
        {
            holder.setNonRealtime (offline);
            if (offline)
                holder.reset();
        }

        const auto numSamples = static_cast<uint32_t> (jmax (0, buffer.getNumSamples()));

        const bool learnArmed = midiLearnArmed.load (std::memory_order_acquire);
        const auto learnTarget = midiLearnTarget.load (std::memory_order_acquire);
        const bool learning = learnArmed && learnTarget != -1;

        changesBySample.clear();
        QVRChecked<MidiEvent> learnCandidate;
        const auto& map = audioMidiMap.current();

        for (const auto metadata : midiMessages)
        {
            const auto event = MidiEvent::decode (metadata.data, metadata.numBytes, metadata.samplePosition,
                                                  static_cast<int> (numSamples));
            if (! applyMidiMapping (event, changesBySample, map) && learning)
                learnCandidate = event;
        }

        if (learnCandidate.isValid())
            learnMidiAssignment (learnCandidate.value, learnTarget, changesBySample);

        bypassState = state;
        hostTransport = {};
        readHostTransport (holder);

        if (numSamples > 0)
            runSegments (buffer, holder, numSamples);

        if (const auto touched = changesBySample.getTouchedParameters(); touched != 0)
        {
            for (uint32_t i = 0; i < kNumParameters; ++i)
                if ((touched & (1u << i)) != 0)
                    parameters[i]->markHostNotifyPending();

            asyncQueue.post ([this] (LockFreeAsyncUpdateQueue*) { notifyHostOfMidiChanges(); });
        }
    }
    catch (...)
    {
        // Nothing on this road is expected to throw; should it, the block keeps what is in the
        // buffer (the input, wherever the engine did not run) and the next block starts afresh.
    }
}

//==============================================================================
void LMXAudioProcessor::readHostTransport (QVRPublicDSP& holder)
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;

    const bool playing = position->getIsPlaying();
    hostTransport.isPlaying = playing;

    if (playing != holder.isPlaying() && renderFIFO.isOpen())
    {
        renderFIFO.push ([playing] (LMXAudioProcessorEditor* editor)
        {
            if (playing && editorCallbacks.redrawSketch != nullptr)
                editorCallbacks.redrawSketch (editor);
        });
    }

    if (const auto rate = position->getFrameRate())
        hostTransport.frameRate = frameRateCode (*rate);

    if (const auto seconds = position->getTimeInSeconds())
        hostTransport.timeInSeconds = *seconds;

    const auto bpm = position->getBpm();
    const auto ppq = position->getPpqPosition();
    if (bpm.hasValue() && ppq.hasValue())
    {
        hostTransport.bpm = *bpm;
        hostTransport.ppqPosition = *ppq;

        // Two doubles fit the callables' own storage: queuing them allocates nothing.
        const double ppqPosition = *ppq;
        const double tempo = *bpm;

        if (timerFIFO.isOpen())
        {
            timerFIFO.push ([ppqPosition, tempo] (LMXAudioProcessorEditor* editor)
            {
                if (editorCallbacks.hostTempo != nullptr)
                    editorCallbacks.hostTempo (editor, ppqPosition, tempo);
            });
        }

        // The sketch keeps the last transport it was given, so only a change goes to it: a host
        // whose transport stands still repeats the same position in every block, and each
        // queued task would ask the editor for a frame that shows nothing new. A consumer
        // attached since the last task is another editor's, which has none yet.
        if (renderFIFO.isOpen())
        {
            const auto attachment = renderFIFO.getAttachmentCount();
            if (attachment != transportForSketch.attachment || ppqPosition != transportForSketch.ppqPosition
                || tempo != transportForSketch.bpm)
            {
                const bool queued = renderFIFO.push ([ppqPosition, tempo] (LMXAudioProcessorEditor* editor)
                {
                    if (editorCallbacks.transportPosition != nullptr)
                        editorCallbacks.transportPosition (editor, ppqPosition, tempo);
                });
                if (queued)
                    transportForSketch = { attachment, ppqPosition, tempo };
            }
        }
    }
}

//==============================================================================
void LMXAudioProcessor::runSegments (AudioBuffer<float>& buffer, QVRPublicDSP& holder, uint32_t numSamples)
{
    const auto maxPiece = jmax (1u, holder.getHostConfig().maxBlockSize);

    if (dspUsage->enabled.load (std::memory_order_acquire))
        dspUsage->begin (CPUUsage::Clock::now());

    const auto changes = changesBySample.getChanges();
    std::size_t next = 0;
    uint32_t segmentStart = 0;

    while (segmentStart < numSamples)
    {
        while (next < changes.size() && static_cast<uint32_t> (changes[next].sampleOffset) <= segmentStart)
        {
            parameters[static_cast<std::size_t> (changes[next].parameterIndex)]->setValue (changes[next].normalised);
            ++next;
        }

        const auto segmentEnd = next < changes.size() ? static_cast<uint32_t> (changes[next].sampleOffset) : numSamples;

        // The engines hold one piece (a host may also send more than it announced). Pieces end
        // on the grid of the engines' block from the host block's start, not a piece after the
        // segment's start: where the engine decides once per piece (a fade starting, a switch
        // taken, a smoother settling) a long host block then does what blocks of the engines'
        // size do, sample for sample.
        for (auto start = segmentStart; start < segmentEnd;)
        {
            const auto gridEnd = (start / maxPiece + 1) * maxPiece;
            const auto end = std::min (segmentEnd, gridEnd);
            pushValuesToEngine (holder, start);
            processPiece (buffer, holder, start, end - start);
            start = end;
        }

        segmentStart = segmentEnd;
    }

    if (dspUsage->running)
        dspUsage->end (CPUUsage::Clock::now(), numSamples, holder.getHostConfig().sampleRate);
}

void LMXAudioProcessor::collectEngineValues()
{
    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        auto& parameter = *parameters[i];
        if (kParameterInfoTable[i].momentary != 0)
        {
            // The value before the latest change, so that a press and release between two
            // blocks still reaches the engine as both.
            const auto previous = parameter.exchangePreviousPlainValue (parameter.getPlainValue());
            momentaryDspValues[i] = parameter.getLegalised (previous);
        }
        else
        {
            momentaryDspValues[i].invalidate();
        }

        dspValues[i] = parameter.getLegalised (parameter.getPlainValue());
    }
}

void LMXAudioProcessor::sendEngineValues (QVRPublicDSP& holder)
{
    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        if (momentaryDspValues[i].isValid() && dspValues[i].isValid() && momentaryDspValues[i].value != dspValues[i].value)
            holder.setParameter (i, momentaryDspValues[i].value);
        if (dspValues[i].isValid())
            holder.setParameter (i, dspValues[i].value);
        momentaryDspValues[i].invalidate();
        dspValues[i].invalidate();
    }
}

void LMXAudioProcessor::pushValuesToEngine (QVRPublicDSP& holder, uint32_t offset)
{
    collectEngineValues();

    if (bypassState.isValid() && bypassState.value == kBypassed)
    {
        momentaryDspValues[0].invalidate();
        dspValues[0] = 0.0f;
    }

    // The transport of a later segment: a playing transport's time and position advance with
    // its offset (a stopped one stays where the host put it); the frame rate and the playing
    // flag go over once per block, with the first segment.
    auto transport = hostTransport;
    if (offset > 0)
    {
        if (transport.isPlaying.isValid() && transport.isPlaying.value)
        {
            const auto rate = holder.getHostConfig().sampleRate;
            const auto seconds = static_cast<double> (offset) / rate;
            if (transport.timeInSeconds.isValid())
                transport.timeInSeconds.value += seconds;
            if (transport.ppqPosition.isValid() && transport.bpm.isValid())
                transport.ppqPosition.value += seconds * transport.bpm.value / 60.0;
        }
        transport.frameRate.invalidate();
        transport.isPlaying.invalidate();
    }

    auto& engine = *holder.getActive();
    if (transport.timeInSeconds.isValid())
        engine.setTimeInSeconds (transport.timeInSeconds.value);
    if (transport.ppqPosition.isValid() && transport.bpm.isValid())
        engine.setPpqAndBpm (transport.ppqPosition.value, transport.bpm.value);
    if (transport.frameRate.isValid())
        engine.setFrameRate (static_cast<uint32_t> (transport.frameRate.value));
    if (transport.isPlaying.isValid())
        holder.setIsPlaying (transport.isPlaying.value);

    sendEngineValues (holder);
}

void LMXAudioProcessor::processPiece (AudioBuffer<float>& buffer, QVRPublicDSP& holder, uint32_t start, uint32_t numSamples)
{
    const auto hostChannels = static_cast<uint32_t> (jmax (0, buffer.getNumChannels()));

    for (uint32_t channel = 0; channel < inputBuffer->getNumChannels(); ++channel)
    {
        auto* destination = inputBuffer->getChannel (channel);
        if (channel < hostChannels)
            std::copy_n (buffer.getReadPointer (static_cast<int> (channel), static_cast<int> (start)), numSamples, destination);
        else
            std::fill_n (destination, numSamples, 0.0f);
    }

    try
    {
        holder.process (*inputBuffer, *outputBuffer, numSamples, false);
    }
    catch (...)
    {
        passPieceThrough (numSamples);
    }

    const auto outputs = std::min (outputBuffer->getNumChannels(), hostChannels);
    for (uint32_t channel = 0; channel < outputs; ++channel)
        std::copy_n (outputBuffer->getChannel (channel), numSamples,
                     buffer.getWritePointer (static_cast<int> (channel), static_cast<int> (start)));
}

void LMXAudioProcessor::passPieceThrough (uint32_t numSamples)
{
    const auto inputs = inputBuffer->getNumChannels();
    for (uint32_t channel = 0; channel < outputBuffer->getNumChannels(); ++channel)
    {
        auto* destination = outputBuffer->getChannel (channel);
        if (inputs == 0)
            std::fill_n (destination, numSamples, 0.0f);
        else
            std::copy_n (inputBuffer->getChannel (std::min (channel, inputs - 1)), numSamples, destination);
    }
}

} // namespace juce
