// Every reader of a file in the user's folders, each given in its file's place something that is
// not such a file: one far over its limit, a named pipe, a link to /dev/zero, a loop of links, a
// folder. Each comes back at once, uses its defaults, tells the user where it has a place to,
// and leaves the thing as it was. Then documents nested deeper than any writer nests: set aside
// and never written back, and no rewrite that balloons a shared file.

#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXSharedFonts.h"
#include "platform/prefs/QVRPreferenceFiles.h"
#include "plugin/LMXStandaloneSettingsFile.h"
#include "presets/LMXPresetController.h"
#include "presets/LMXPresetFileUpdate.h"
#include "processor/LMXPluginState.h"
#include "processor/TestProcessor.h"
#include "product/QVRProductConstants.h"
#include "util/QVRPreferences.h"

#include "../util/UserFileFixtures.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

namespace
{
using Json = nlohmann::json;
using qvr_test::OddFile;
using qvr_test::PathState;
using testing::HasSubstr;

constexpr double kDeadlineSeconds = 10.0;

std::string readBytes (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

void writeBytes (const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary) << bytes;
}

Json productFile (const std::string& presetName)
{
    return { { "FW3X", { { "sections", { { { "section", "S" }, { "presets", { { { "name", presetName }, { "uuid", presetName }, { "values", Json::object() } } } } } } } } } };
}

/** A home folder of its own: HOME, and the configuration and data folders in it. */
class UserFiles : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_FALSE (temporary.path.empty());
        for (const char* name : kVariables)
            if (const char* value = std::getenv (name))
                saved.emplace_back (name, value);
        useHome (temporary.path / "home");
    }

    void TearDown() override
    {
        for (const char* name : kVariables)
            ::unsetenv (name);
        for (const auto& [name, value] : saved)
            ::setenv (name.c_str(), value.c_str(), 1);
    }

    /** Makes the folder the home (the preferences store keeps what it read by path, so each
        case that must start afresh takes a home of its own). */
    void useHome (const std::filesystem::path& folder)
    {
        root = folder;
        ::setenv ("HOME", home().c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", config().c_str(), 1);
        ::setenv ("XDG_DATA_HOME", (home() / ".local" / "share").c_str(), 1);
        std::filesystem::create_directories (config());
    }

    std::filesystem::path home() const { return root; }
    std::filesystem::path config() const { return root / ".config"; }
    std::filesystem::path userPresets() const { return root / "Music" / "Quaverly" / "QvrUserPresets.json"; }
    std::filesystem::path factoryPresets() const { return root / "Fenwa.vst3" / "Contents" / "Resources" / "LMPresets.json"; }

    /** The names of the presets a controller loads from the two files. */
    std::vector<std::string> loadPresetNames (LMXPresetController& controller)
    {
        controller.initPresetFiles (juce::File (factoryPresets().string()));
        std::vector<std::string> names;
        for (const auto& preset : controller.getPresets())
            names.push_back (preset.name.toStdString());
        return names;
    }

    static constexpr const char* kVariables[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME" };

    qvr_test::TemporaryFolder temporary;
    std::filesystem::path root;
    std::vector<std::pair<std::string, std::string>> saved;
    qvrtest::TestProcessor processor;
    LMXPluginState state;
};

/** One reader: where its file lies, and a use of it that checks the defaults it fell back on and
    returns what the user was told (empty where the reader has no place to say it). */
struct Reader
{
    const char* name;
    std::filesystem::path (UserFiles::*path)() const;
    std::string file;   // below that folder
    std::function<std::string (UserFiles&, const std::filesystem::path&)> use;
    bool tellsTheUser;
};

std::string usePreferences (const std::string& appId, const std::filesystem::path& file)
{
    EXPECT_EQ (QVRPreferenceFiles::copyAppValue (appId, "DarkMode"), std::nullopt);
    EXPECT_THAT (QVRPreferenceFiles::unreadBecause (appId).value_or (""), HasSubstr (file.string() + " cannot be read: "));
    EXPECT_TRUE (QVRPreferenceFiles::setAppValue (appId, "DarkMode", 1));
    EXPECT_FALSE (QVRPreferenceFiles::appSynchronize (appId)) << "the file was replaced";
    EXPECT_EQ (QVRPreferenceFiles::copyAppValue (appId, "DarkMode"), Json (1)) << "the change is kept in the process";
    const auto told = QVRPreferenceFiles::unsavedBecause (appId).value_or ("");
    EXPECT_THAT (told, HasSubstr (file.string() + " cannot be read: "));
    return told;
}

const Reader kReaders[] = {
    { "the maker's preferences", &UserFiles::config, "com.quaverly.json",
      [] (UserFiles&, const std::filesystem::path& file) { return usePreferences (QVRPreferences::appId ({}), file); }, true },
    { "the product's preferences", &UserFiles::config, "com.quaverly.0031.json",
      [] (UserFiles&, const std::filesystem::path& file) { return usePreferences (QVRPreferences::appId (kProductCode), file); }, true },
    { "the user presets", &UserFiles::home, "Music/Quaverly/QvrUserPresets.json",
      [] (UserFiles& f, const std::filesystem::path&)
      {
          writeBytes (f.factoryPresets(), productFile ("Factory").dump (4));
          LMXPresetController controller (f.processor, f.state);
          EXPECT_EQ (f.loadPresetNames (controller), std::vector<std::string> { "Factory" });
          const auto told = controller.findUserFileProblem().value_or ("").toStdString();
          EXPECT_THAT (told, HasSubstr ("cannot be read"));
          EXPECT_THAT (told, HasSubstr ("was left as it is"));
          LMXPresetController::PlainValues values {};
          EXPECT_THROW (controller.writeUserPreset ("New", {}, {}, {}, values), LMXPresetFileError);
          return told;
      }, true },
    { "the factory presets", &UserFiles::home, "Fenwa.vst3/Contents/Resources/LMPresets.json",
      [] (UserFiles& f, const std::filesystem::path&)
      {
          writeBytes (f.userPresets(), productFile ("Mine").dump (4));
          LMXPresetController controller (f.processor, f.state);
          EXPECT_EQ (f.loadPresetNames (controller), std::vector<std::string> { "Mine" });
          return std::string();
      }, false },
    { "the Standalone's settings (with the MIDI map and locks)", &UserFiles::config, "Fenwa.settings",
      [] (UserFiles&, const std::filesystem::path& file)
      {
          const auto found = LMXStandaloneSettingsFile::check (file);
          EXPECT_EQ (found.kind, LMXStandaloneSettingsFile::Check::Kind::damaged);
          return found.reason;
      }, true },
    { "the translations overlay", &UserFiles::home, ".local/share/Quaverly/v3/0031_i18n.gz",
      [] (UserFiles&, const std::filesystem::path& file)
      {
          const Json builtIn { { "param-labels", Json::object() } };
          juce::LMDrawingJSON drawing (builtIn);
          drawing.mergeOverlayFile (juce::File (file.string()));
          EXPECT_EQ (*drawing.getDocument(), builtIn);
          std::string told;
          for (const auto& problem : drawing.getOverlayProblems())
              told += problem;
          EXPECT_THAT (told, HasSubstr (file.string() + ": cannot be read"));
          return told;
      }, true },
    { "an installed text font", &UserFiles::home, ".local/share/Quaverly/.assets/.textv.1",
      [] (UserFiles&, const std::filesystem::path& file)
      {
          const auto ownCopy = readBytes (QVR_TEXT_FONT_FILE);
          const auto loaded = juce::LMXSharedFonts::load (file, ownCopy);
          EXPECT_EQ (loaded.source, juce::LMXSharedFonts::Source::embeddedCopy);
          EXPECT_NE (loaded.typeface, nullptr);
          return std::string();
      }, false },
};

TEST_F (UserFiles, EveryReaderRefusesWhatIsNoFileOfItsKindAtOnceAndLeavesItAsItIs)
{
    int rows = 0;
    for (const auto& reader : kReaders)
        for (const auto odd : qvr_test::kEveryOddFile)
        {
            SCOPED_TRACE (std::string (reader.name) + ", " + qvr_test::nameOf (odd));
            useHome (temporary.path / ("row" + std::to_string (++rows)));

            const auto file = (this->*reader.path)() / reader.file;
            qvr_test::makeOddFile (file, odd);
            const auto before = PathState::of (file);

            std::string told;
            const auto trace = std::string (reader.name) + ", " + qvr_test::nameOf (odd);
            EXPECT_TRUE (qvr_test::returnsWithin (kDeadlineSeconds, [&] {
                SCOPED_TRACE (trace);
                told = reader.use (*this, file);
            }))
                << "the reader did not come back";
            EXPECT_EQ (PathState::of (file), before) << "the file was changed";
            if (reader.tellsTheUser)
            {
                EXPECT_FALSE (told.empty()) << "the user is not told";
            }
        }
}
//==============================================================================
/** Arrays nested `depth` deep around the innermost text. */
std::string nested (int depth, const std::string& inner = "0")
{
    return std::string (static_cast<std::size_t> (depth), '[') + inner + std::string (static_cast<std::size_t> (depth), ']');
}

/** A shared file's text as another product left it: its member beside ours. */
std::string sharedText (const std::string& ourMember, const std::string& otherMember)
{
    return "{\n    " + ourMember + ",\n    \"OtherProduct\": " + otherMember + "\n}";
}

/** What the user does that rewrites each shared file. */
struct SharedFile
{
    const char* name;
    std::filesystem::path (UserFiles::*path)() const;
    std::string file;
    std::string ourMember;
    std::function<void (UserFiles&)> rewrite;   // succeeds on a sound file
    std::function<std::string (UserFiles&)> rewriteRefused;   // returns what the user is told
};

const SharedFile kSharedFiles[] = {
    { "the maker's preferences", &UserFiles::config, "com.quaverly.json", R"("Tooltips": 0)",
      [] (UserFiles&)
      {
          ASSERT_TRUE (QVRPreferenceFiles::setAppValue (QVRPreferences::appId ({}), "Tooltips", 1));
          ASSERT_TRUE (QVRPreferenceFiles::appSynchronize (QVRPreferences::appId ({})));
      },
      nullptr },
    { "the product's preferences", &UserFiles::config, "com.quaverly.0031.json", R"("UIScale": 100)",
      [] (UserFiles&)
      {
          ASSERT_TRUE (QVRPreferenceFiles::setAppValue (QVRPreferences::appId (kProductCode), "UIScale", 150));
          ASSERT_TRUE (QVRPreferenceFiles::appSynchronize (QVRPreferences::appId (kProductCode)));
      },
      nullptr },
    { "the user presets", &UserFiles::home, "Music/Quaverly/QvrUserPresets.json", R"("FW3X": {"sections": []})",
      [] (UserFiles& f)
      {
          LMXPresetController controller (f.processor, f.state);
          (void) f.loadPresetNames (controller);
          LMXPresetController::PlainValues values {};
          controller.writeUserPreset ("Saved", {}, {}, {}, values);
      },
      [] (UserFiles& f)
      {
          LMXPresetController controller (f.processor, f.state);
          (void) f.loadPresetNames (controller);
          LMXPresetController::PlainValues values {};
          try
          {
              controller.writeUserPreset ("Saved", {}, {}, {}, values);
          }
          catch (const LMXPresetFileError& e)
          {
              return std::string (e.what());
          }
          return std::string ("saved");
      } },
};

TEST_F (UserFiles, DeeplyNestedSharedFilesAreSetAsideAndNeverWrittenBack)
{
    int rows = 0;
    for (const auto& shared : kSharedFiles)
        for (const int depth : { 65, 10000 })
        {
            SCOPED_TRACE (std::string (shared.name) + ", nested " + std::to_string (depth) + " deep");
            useHome (temporary.path / ("deep" + std::to_string (++rows)));
            const auto file = (this->*shared.path)() / shared.file;
            const auto original = sharedText (shared.ourMember, nested (depth));
            writeBytes (file, original);

            auto kept = file;
            kept += ".damaged";
            if (shared.rewriteRefused)
            {
                // The presets file is never replaced while it is damaged: the save fails, says
                // why, and leaves a copy for the user.
                const auto told = shared.rewriteRefused (*this);
                EXPECT_THAT (told, HasSubstr ("is damaged"));
                EXPECT_THAT (told, HasSubstr ("nested more than 64 deep"));
                EXPECT_THAT (told, HasSubstr ("was left as it is"));
                EXPECT_THAT (told, HasSubstr (file.string()));
                EXPECT_THAT (told, HasSubstr ("kept beside it as " + kept.filename().string()));
                EXPECT_TRUE (readBytes (file) == original) << "the presets file was changed";
            }
            else
            {
                // A damaged preferences file gives way to the defaults and the change, its bytes
                // kept beside it; nothing of the nesting is written back.
                shared.rewrite (*this);
                const auto written = readBytes (file);
                EXPECT_LT (written.size(), 200u);
                EXPECT_EQ (written.find ("OtherProduct"), std::string::npos) << written.substr (0, 200);
            }
            EXPECT_TRUE (readBytes (kept) == original) << "no copy of the damaged file was kept";
        }
}

TEST_F (UserFiles, NoRewriteGrowsASharedFileManyTimesOver)
{
    // Another product's member at the deepest nesting taken, a flat run of small numbers: about
    // 40 kB here, over 5 MB once every number stood on a line of its own indented by its depth.
    std::string run = "0";
    for (int i = 0; i < 20000; ++i)
        run += ",0";
    const auto other = nested (62, run);

    int rows = 0;
    for (const auto& shared : kSharedFiles)
    {
        SCOPED_TRACE (shared.name);
        useHome (temporary.path / ("wide" + std::to_string (++rows)));
        const auto file = (this->*shared.path)() / shared.file;
        const auto original = sharedText (shared.ourMember, other);
        writeBytes (file, original);

        shared.rewrite (*this);

        const auto written = readBytes (file);
        EXPECT_LT (written.size(), 2 * original.size()) << "grew from " << original.size() << " to " << written.size() << " bytes";
        const auto reread = Json::parse (written);
        EXPECT_EQ (reread.at ("OtherProduct"), Json::parse (other)) << "another product's member was not kept as it was";
        auto kept = file;
        kept += ".damaged";
        EXPECT_FALSE (std::filesystem::exists (kept)) << "a sound file was set aside";
    }
}
} // namespace
