// The Standalone's settings file before JUCE reads it: what JUCE writes is left for it to read;
// every damaged file (one JUCE's reader would hang, balloon or block on, or silently replace) is
// moved aside byte for byte, and a file that cannot be moved is left where it is.

#include "plugin/LMXStandaloneSettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;
using LMXStandaloneSettingsFile::Check;
using LMXStandaloneSettingsFile::Outcome;

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::optional<std::string> readBytes (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return std::nullopt;
    return std::string (std::istreambuf_iterator<char> (in), {});
}

void writeBytes (const fs::path& path, const std::string& bytes)
{
    std::ofstream (path, std::ios::binary) << bytes;
}

std::string nested (int levels)
{
    std::string open, close;
    for (int i = 0; i < levels - 1; ++i)
    {
        open += "<A>";
        close = "</A>" + close;
    }
    return kHeader + "<PROPERTIES>" + open + close + "</PROPERTIES>\n";
}

class StandaloneSettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path()
                 / ("standalone-settings-" + std::to_string (::getpid()) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all (folder);
        fs::create_directories (folder);
        file = folder / "Fenwa.settings";
    }

    void TearDown() override { fs::remove_all (folder); }

    fs::path folder, file;
};

//==============================================================================
TEST_F (StandaloneSettingsFile, WhatJuceWritesIsLeftForJuceToRead)
{
    // JUCE's own writer is the reference: a plain value, a value that is XML (the audio set-up)
    // and a long base64 value, as the Standalone stores them.
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile properties (juce::File (file.string()), options);
        properties.setValue ("shouldMuteInput", true);
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        setup.createNewChildElement ("MIDIINPUT")->setAttribute ("name", "Keys \xc3\xa9");
        properties.setValue ("audioSetup", &setup);
        juce::MemoryBlock state (3000);
        state.fillWith (0xa5);
        properties.setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (properties.save());
    }
    const auto before = readBytes (file);
    ASSERT_TRUE (before.has_value());

    EXPECT_EQ (LMXStandaloneSettingsFile::check (file).kind, Check::Kind::usable);
    const auto outcome = LMXStandaloneSettingsFile::prepare (file);
    EXPECT_EQ (outcome.kind, Outcome::Kind::readable);
    EXPECT_EQ (readBytes (file), before);
    EXPECT_FALSE (fs::exists (folder / "Fenwa.settings.damaged"));
}

TEST_F (StandaloneSettingsFile, MissingFileIsLeftForJuceToCreate)
{
    EXPECT_EQ (LMXStandaloneSettingsFile::check (file).kind, Check::Kind::missing);
    EXPECT_EQ (LMXStandaloneSettingsFile::prepare (file).kind, Outcome::Kind::readable);
    EXPECT_TRUE (fs::is_empty (folder));
}

TEST_F (StandaloneSettingsFile, DamagedFilesAreMovedAsideByteForByte)
{
    struct Row
    {
        const char* what;
        std::string bytes;
    };
    const Row rows[] = {
        // JUCE's parser goes round one loop for ever on a processing instruction followed by text.
        { "processing instruction before text", kHeader + "<PROPERTIES><?x?>G" },
        { "the same, well-formed", kHeader + "<PROPERTIES><VALUE name=\"a\" val=\"1\"/><?x?>G</PROPERTIES>" },
        // A DOCTYPE makes JUCE read whatever file it names, a pipe or a device included.
        { "document type naming a file", kHeader + "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\"><PROPERTIES>&e;</PROPERTIES>" },
        { "cut short", kHeader + "<PROPERTIES>\n  <VALUE name=\"filterState\" val=\"VC2!Ef" },
        { "empty", "" },
        { "random bytes", std::string ("\x8f\x00\xff\x13 PROP\x01\x02", 11) },
        { "JUCE's compressed binary form", std::string ("CPRP\x1f\x8b\x08\x00", 8) },
        { "not UTF-8", kHeader + "<PROPERTIES><VALUE name=\"a\" val=\"\xe9t\xe9\"/></PROPERTIES>" },
        { "a character reference to a surrogate", kHeader + "<PROPERTIES><VALUE name=\"a\" val=\"&#xD800;\"/></PROPERTIES>" },
        { "a zero byte", kHeader + std::string ("<PROPERTIES/>\0<X/>", 18) },
        { "another document element", kHeader + "<SETTINGS><VALUE name=\"a\" val=\"1\"/></SETTINGS>" },
        { "nested one level too deep", nested (LMXStandaloneSettingsFile::kMaxDepth + 1) },
        { "XML declaration inside the document", "<PROPERTIES><?xml version=\"1.0\"?></PROPERTIES>" },
        { "larger than the limit", kHeader + "<PROPERTIES><VALUE name=\"a\" val=\""
                                       + std::string (LMXStandaloneSettingsFile::kMaxBytes, 'A') + "\"/></PROPERTIES>" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        writeBytes (file, row.bytes);

        const auto found = LMXStandaloneSettingsFile::check (file);
        EXPECT_EQ (found.kind, Check::Kind::damaged);
        EXPECT_FALSE (found.reason.empty());

        const auto outcome = LMXStandaloneSettingsFile::prepare (file);
        EXPECT_EQ (outcome.kind, Outcome::Kind::keptAside);
        EXPECT_EQ (outcome.keptAs, folder / "Fenwa.settings.damaged");
        EXPECT_FALSE (fs::exists (fs::symlink_status (file)));
        EXPECT_EQ (readBytes (outcome.keptAs), row.bytes);

        fs::remove (outcome.keptAs);
    }
}

TEST_F (StandaloneSettingsFile, DeepestNestingJuceIsGivenIsTheLimit)
{
    writeBytes (file, nested (LMXStandaloneSettingsFile::kMaxDepth));
    EXPECT_EQ (LMXStandaloneSettingsFile::check (file).kind, Check::Kind::usable);
}

TEST_F (StandaloneSettingsFile, WhatIsNoRegularFileIsMovedAsideWithoutBeingRead)
{
    // A pipe without a writer would block a reader for ever; a directory or a link to nothing
    // is something JUCE would quietly replace.
    struct Row
    {
        const char* what;
        std::function<void (const fs::path&)> make;
    };
    const Row rows[] = {
        { "named pipe", [] (const fs::path& p) { ASSERT_EQ (::mkfifo (p.c_str(), 0600), 0); } },
        { "directory", [] (const fs::path& p) { fs::create_directory (p); } },
        { "link to nothing", [this] (const fs::path& p) { fs::create_symlink (folder / "gone", p); } },
        { "link to a pipe", [this] (const fs::path& p) {
              ASSERT_EQ (::mkfifo ((folder / "pipe").c_str(), 0600), 0);
              fs::create_symlink (folder / "pipe", p);
          } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        row.make (file);
        const auto type = fs::symlink_status (file).type();

        const auto outcome = LMXStandaloneSettingsFile::prepare (file);
        EXPECT_EQ (outcome.kind, Outcome::Kind::keptAside);
        EXPECT_FALSE (fs::exists (fs::symlink_status (file)));
        EXPECT_EQ (fs::symlink_status (outcome.keptAs).type(), type);

        fs::remove (outcome.keptAs);
        fs::remove (folder / "pipe");
    }
}

TEST_F (StandaloneSettingsFile, EarlierCopiesAreNeverOverwritten)
{
    writeBytes (folder / "Fenwa.settings.damaged", "first");
    writeBytes (folder / "Fenwa.settings (2).damaged", "second");
    writeBytes (file, "third");

    const auto outcome = LMXStandaloneSettingsFile::prepare (file);
    EXPECT_EQ (outcome.kind, Outcome::Kind::keptAside);
    EXPECT_EQ (outcome.keptAs, folder / "Fenwa.settings (3).damaged");
    EXPECT_EQ (readBytes (folder / "Fenwa.settings.damaged"), "first");
    EXPECT_EQ (readBytes (folder / "Fenwa.settings (2).damaged"), "second");
    EXPECT_EQ (readBytes (outcome.keptAs), "third");
}

TEST_F (StandaloneSettingsFile, DamagedFileThatCannotBeMovedIsLeftAsItIs)
{
    // Nothing under /proc can be renamed, whoever runs the test; its files read as text that is
    // no settings document.
    const fs::path unmovable = "/proc/self/comm";
    ASSERT_EQ (LMXStandaloneSettingsFile::check (unmovable).kind, Check::Kind::damaged);

    const auto outcome = LMXStandaloneSettingsFile::prepare (unmovable);
    EXPECT_EQ (outcome.kind, Outcome::Kind::unusable);
    EXPECT_FALSE (outcome.reason.empty());
    EXPECT_TRUE (fs::exists (unmovable));
}

//==============================================================================
// What the start did, for the diagnostics report

TEST_F (StandaloneSettingsFile, WhatTheStartDidIsOneLineForTheReport)
{
    // Moved aside: the copy is named, and that this run started from the defaults.
    writeBytes (file, "");
    const auto moved = LMXStandaloneSettingsFile::prepare (file);
    ASSERT_EQ (moved.kind, Outcome::Kind::keptAside);
    EXPECT_EQ (LMXStandaloneSettingsFile::describe (file, moved),
               "damaged (it is empty), moved aside as " + (folder / "Fenwa.settings.damaged").string()
                   + "; started from the default settings");

    // Left in place: the file is named, and that this run's settings stay in memory.
    const fs::path unmovable = "/proc/self/comm";
    const auto left = LMXStandaloneSettingsFile::prepare (unmovable);
    ASSERT_EQ (left.kind, Outcome::Kind::unusable);
    EXPECT_EQ (LMXStandaloneSettingsFile::describe (unmovable, left),
               "/proc/self/comm is damaged (" + left.reason
                   + ") and could not be moved aside; left as it is, and the settings of this run are not saved");

    // Nothing to tell for a file JUCE may read, or none.
    EXPECT_EQ (LMXStandaloneSettingsFile::describe (file, LMXStandaloneSettingsFile::prepare (file)), "");
    writeBytes (file, kHeader + "<PROPERTIES/>\n");
    EXPECT_EQ (LMXStandaloneSettingsFile::describe (file, LMXStandaloneSettingsFile::prepare (file)), "");
}
} // namespace
