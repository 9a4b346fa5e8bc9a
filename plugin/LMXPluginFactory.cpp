#include "editor/LMXAudioProcessorEditor.h"
#include "processor/LMXAudioProcessor.h"

/** The host wrapper's factory: one processor per plug-in instance, with the editor's factory
    installed first so that every processor offers its editor. Message thread.

    On a processor below SSE4.1 the instance is still made, so that no wrapper meets a null
    processor; it then never builds an engine and passes audio through (see
    LMXAudioProcessor::isEngineSupported). */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    juce::LMXAudioProcessor::editorFactory.store (&juce::LMXAudioProcessorEditor::create);
    return new juce::LMXAudioProcessor();
}
