#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include "presets/LMXPresetController.h"
#include "processor/LMXPluginState.h"
#include "processor/TestProcessor.h"

namespace qvrtest
{
using Json = nlohmann::json;

/** A preset object as the files hold it. */
inline Json makeStoredPreset (const std::string& name, const std::string& uuid, Json values = Json::object())
{
    Json preset { { "name", name }, { "values", std::move (values) } };
    if (! uuid.empty())
        preset["uuid"] = uuid;
    return preset;
}

inline Json makeStoredSection (const std::string& name, const std::vector<Json>& presets)
{
    return Json { { "section", name }, { "presets", Json (presets) } };
}

/** A whole file with this product's entry. */
inline Json makeProductFile (const std::vector<Json>& sections, const std::string& favourite = {})
{
    Json entry { { "sections", Json (sections) } };
    if (! favourite.empty())
        entry["favorite"] = favourite;
    return Json { { "FW3X", std::move (entry) } };
}

/** Whether a text is a random (version 4) uuid in its 36-character form of lower-case
    hexadecimal digits grouped 8-4-4-4-12. */
inline bool isVersion4Uuid (const juce::String& text)
{
    return text.length() == 36 && juce::Uuid (text).toDashedString() == text
           && text[14] == '4' && juce::String ("89ab").containsChar (text[19]);
}

/** Every signal of a controller, as text, in emission order. */
class SignalLog
{
public:
    explicit SignalLog (LMXPresetController& c)
    {
        c.favoriteChanged.connect ([this] { add ("favorite"); });
        c.modifiedChanged.connect ([this] (bool m) { add (std::string ("modified:") + (m ? "1" : "0")); });
        c.currentPresetNameChanged.connect ([this] (const juce::String& n, bool s) { add ("name:" + n.toStdString() + (s ? ":1" : ":0")); });
        c.currentPresetUuidChanged.connect ([this] (const juce::String& u) { add ("uuid:" + u.toStdString()); });
        c.presetLeaving.connect ([this] (juce::String u) { add ("leaving:" + u.toStdString()); });
        c.currentIndexChanged.connect ([this] (unsigned i) { add ("index:" + std::to_string (i)); });
        c.sectionExpanded.connect ([this] (unsigned i) { add ("expanded:" + std::to_string (i)); });
        c.presetEntered.connect ([this] (juce::String u) { add ("entered:" + u.toStdString()); });
        c.libraryLoaded.connect ([this] { add ("loaded"); });
    }

    void clear() { events.clear(); }
    bool contains (const std::string& event) const { return std::find (events.begin(), events.end(), event) != events.end(); }

    std::vector<std::string> events;

private:
    void add (std::string e) { events.push_back (std::move (e)); }
};

/** A temporary home folder (HOME points at it for the test), a processor with the 18
    parameters at their table defaults, its plug-in state, and the two preset files: the user
    file in the home folder and a factory file in a bundle-like folder inside it. */
class PresetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* oldHome = std::getenv ("HOME"))
            savedHome = oldHome;

        // mkdtemp creates the folder atomically: the preset test programs run side by side, and
        // a name that is merely free when checked could be taken by another one before use.
        std::string pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("qvr-presets-home-XXXXXX").getFullPathName().toStdString();
        ASSERT_TRUE (juce::File::getSpecialLocation (juce::File::tempDirectory).createDirectory().wasOk());
        ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
        home = juce::File (pattern);
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        controller.reset();
        if (savedHome.empty())
            ::unsetenv ("HOME");
        else
            ::setenv ("HOME", savedHome.c_str(), 1);
        home.deleteRecursively();
    }

    juce::File userFile() const { return home.getChildFile ("Music/Quaverly/QvrUserPresets.json"); }
    juce::File factoryFile() const { return home.getChildFile ("Fenwa.vst3/Contents/Resources/LMPresets.json"); }

    static void writeBytes (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    void writeUser (const Json& document) { writeBytes (userFile(), document.dump (2)); }
    void writeFactory (const Json& document) { writeBytes (factoryFile(), document.dump (2)); }

    static std::string readBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block.toString().toStdString();
    }

    std::string userBytes() const { return readBytes (userFile()); }
    Json readUser() const { return Json::parse (userBytes()); }

    /** A new controller that loads the library from the two files. */
    LMXPresetController& load()
    {
        controller.reset();
        controller = std::make_shared<LMXPresetController> (processor, state);
        controller->initPresetFiles (factoryFile());
        return *controller;
    }

    std::vector<std::string> presetNames() const
    {
        std::vector<std::string> names;
        for (const auto& p : controller->getPresets())
            names.push_back (p.name.toStdString());
        return names;
    }

    std::vector<std::string> sectionNames() const
    {
        std::vector<std::string> names;
        for (const auto& s : controller->getSections())
            names.push_back (s.name.toStdString());
        return names;
    }

    int indexOf (const std::string& name) const
    {
        const auto& list = controller->getPresets();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].name == juce::String (name))
                return static_cast<int> (i);
        return -1;
    }

    float parameterValue (uint32_t index) { return processor.parameter (index).getValue(); }

    juce::File home;
    std::string savedHome;
    TestProcessor processor;
    LMXPluginState state;
    std::shared_ptr<LMXPresetController> controller;
};
} // namespace qvrtest
