#pragma once

// What the tests of the editor's actions share: a private home folder (the user presets file
// lives there), a real processor, and plain-value helpers.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/LMXAudioProcessor.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"

#include "support/GuiTestSupport.h"

namespace actions_test
{
/** Points HOME at an empty temporary folder for its lifetime, so no test reads or writes the
    user's own presets. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
    {
        if (const char* old = std::getenv ("HOME"))
            savedHome = old;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("qvr-editor-actions-" + juce::String (static_cast<int> (::getpid())), "");
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryHome()
    {
        if (savedHome.has_value())
            ::setenv ("HOME", savedHome->c_str(), 1);
        else
            ::unsetenv ("HOME");
        folder.deleteRecursively();
    }

    ScopedTemporaryHome (const ScopedTemporaryHome&) = delete;
    ScopedTemporaryHome& operator= (const ScopedTemporaryHome&) = delete;

private:
    juce::File folder;
    std::optional<std::string> savedHome;
};

/** JUCE's message thread and a processor in a private home. */
class ProcessorTest : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        home = std::make_unique<ScopedTemporaryHome>();
        processor = std::make_unique<juce::LMXAudioProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        qvr_test::dispatchPendingMessages();
        home.reset();
    }

    float plain (uint32_t index) const { return processor->parameters[index]->getPlainValue(); }

    /** Sets a plain value as the host would (no gesture, so no undo step). */
    void setPlain (uint32_t index, float value)
    {
        const auto normalised = normaliseParameterValue (index, value);
        processor->parameters[index]->setValueNotifyingHost (normalised);
    }

    std::unique_ptr<ScopedTemporaryHome> home;
    std::unique_ptr<juce::LMXAudioProcessor> processor;
};
} // namespace actions_test
