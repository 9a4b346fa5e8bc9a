/*
 * Checks the diagnostics report from its raw values to the menu that shows it. Sources are
 * gathered into a map of texts by collectInfo, formatReport turns the map and the two load records
 * into styled runs, and joinText flattens the runs to the text compared here, in a short popup
 * form or a longer clipboard form. Further groups put odd and damaged files on disk to see how
 * they are named, then measure, draw and click the menu item. Environment variables, the shared
 * look-and-feel and the noted settings-file message are state of the whole process, so the
 * fixtures put them back.
 */
#include "editor/LMXDiagnostic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/utsname.h>

#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXClipboard.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXPopupMenu.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "platform/prefs/TempConfigFolder.h"
#include "platform/skia/SkiaTestSupport.h"
#include "platform/skia/core/SkCanvasRecorder.h"
#include "platform/skia/core/SkSurface.h"
#include "presets/LMXPresetController.h"
#include "product/QVRProductConstants.h"
#include "util/QVRPreferences.h"
#include "util/QVRSettingsFileNotice.h"

#include "../util/UserFileFixtures.h"
#include "CommaLocale.h"
#include "support/GuiTestSupport.h"
#include "support/ManualClock.h"
#include "support/Screenshot.h"
#include "toolkit/WidgetTestSupport.h"

namespace test_support
{
/** The preference files in a fresh folder for the lifetime of the object. */
class ScopedConfigFolder
{
public:
    ScopedConfigFolder()
    {
        // getenv gives null for a variable that is not set. The optional keeps that apart from one
        // set to an empty text, so the destructor knows whether to set it back or to unset it.
        if (const char* previous = std::getenv ("XDG_CONFIG_HOME"))
            saved = previous;
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and the text holds
        // the real folder name only after the call has succeeded.
        std::string pattern = (std::filesystem::temp_directory_path() / "qvr-prefs-XXXXXX").string();
        if (::mkdtemp (pattern.data()) != nullptr)
            folder = pattern;
        ::setenv ("XDG_CONFIG_HOME", folder.c_str(), 1);
    }

    ~ScopedConfigFolder()
    {
        if (saved)
            ::setenv ("XDG_CONFIG_HOME", saved->c_str(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
        // The overload with an error code does not throw when removing fails, which matters in a
        // destructor. The variable has already been put back by then.
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    std::filesystem::path folder;

private:
    std::optional<std::string> saved;
};
} // namespace test_support

namespace juce
{
namespace
{
using Info = LMXDiagnostic::Info;
using CPUUsage = LMXAudioProcessor::CPUUsage;

std::shared_ptr<CPUUsage> usage (float load)
{
    // The report functions and the item read a record that the test can change afterwards through
    // the shared pointer, so one record can play several measurements.
    auto record = std::make_shared<CPUUsage>();
    record->load = load;
    return record;
}

/** A configuration as a prepared host publishes it. */
LMXAudioProcessor::AudioParamsForUI hostConfiguration (double rate, uint32_t block, int32_t latency, int32_t in, int32_t out)
{
    // The two layouts are numbers that channelLayoutName turns into words: 1 is Stereo and 6 is
    // 5.1 in the tests below.
    LMXAudioProcessor::AudioParamsForUI params;
    params.hostSampleRate = rate;
    params.hostBlockSize = block;
    params.latencySamples = latency;
    params.inputLayout = in;
    params.outputLayout = out;
    return params;
}

std::vector<String> textsOf (const LMXDiagnostic::Report& report)
{
    // One text for each run, not for each line: a label, its value and the line feed are runs of
    // their own, which is why the tests can check their styles separately.
    std::vector<String> texts;
    for (const auto& row : report)
        texts.push_back (row.text);
    return texts;
}

/** A full set of values as collectInfo gives them in the clipboard form. */
Info fullInfo()
{
    // Tests copy this map and erase or add single keys to see what changes. The preferences value
    // brings its own closing line feed, which is why a blank line follows that block in the
    // finished report.
    return { { "architecture", "x86_64" }, { "version", "3.15.0" }, { "format", "VST3" },
             { "sampleRate", "44.1" },     { "bufferSize", "512" },  { "channels", "Stereo -> Stereo" },
             { "latency", "64" },          { "scale", "1.00" },      { "numFactoryPresets", "12" },
             { "numUserPresets", "3" },    { "prefsTest", "Passed" }, { "daw", "Unknown" },
             { "setting", "https://www.example.com/products/fenwa/3.15.0" },
             { "model", "llvmpipe" },      { "os", "Linux 6.1" },    { "processor", "AMD EPYC" },
             { "cores", "8" },             { "preferences", "Dark Mode: Auto\nLanguage: None\n" } };
}

//==============================================================================
// The report

TEST (DiagnosticReport, EmptyValuesShowQuestionMarksAndUnmeasuredLoadsLoading)
{
    // An empty map and no records. Labels and units stay and only the value becomes a question
    // mark, as in "HiDPI: ?x". The latency line has no such form; it is left out altogether.
    const auto text = LMXDiagnostic::joinText (LMXDiagnostic::formatReport ({}, nullptr, nullptr, false));
    const String expected = String ("# Fenwa Info\n"
                                    "Architecture: ?\n"
                                    "Build: ") + kBuildIdentifier + "\n"
                            "Channels: ?\n"
                            "DSP Usage: Loading...\n"
                            "GPU Usage: Loading...\n"
                            "DAW: ?\n"
                            "Format: ?\n"
                            "HiDPI: ?x\n"
                            "Max Buffer Size: ?\n"
                            "Presets: ? (Factory), ? (User)\n"
                            "Version: ?\n"
                            "Sample Rate: ? kHz\n"
                            "Settings: ?\n"
                            "\n"
                            "### System Info\n"
                            "Model: ?\n"
                            "OS: ?\n"
                            "Processor: ?\n"
                            "Processor Cores: ?\n"
                            "\n"
                            "### Preferences\n"
                            "?\n"
                            "### Test\n"
                            "Prefs Test: ?\n";
    EXPECT_EQ (text, expected);
    // The build line above compares the constant with itself, so this makes sure that there is
    // something in it.
    EXPECT_STRNE (kBuildIdentifier, "");
}

TEST (DiagnosticReport, ClipboardFormRowsInOrderWithTheLatencyLine)
{
    // The loads are chosen to show two different rules: 3.24 is rounded to 3.2 for the DSP, while
    // 12.9 loses its fraction and becomes 12 for the GPU. The latency note is 64 samples / 44.1
    // kHz = 1.45 ms, shown as 1.
    const auto report = LMXDiagnostic::formatReport (fullInfo(), usage (3.24f), usage (12.9f), false);
    const String expected = String ("# Fenwa Info\n"
                                    "Architecture: x86_64\n"
                                    "Build: ") + kBuildIdentifier + "\n"
                            "Channels: Stereo -> Stereo\n"
                            "DSP Usage: 3.2%\n"
                            "GPU Usage: 12%\n"
                            "DAW: Unknown\n"
                            "Format: VST3\n"
                            "HiDPI: 1.00x\n"
                            "Latency: 64 (1 ms)\n"
                            "Max Buffer Size: 512\n"
                            "Presets: 12 (Factory), 3 (User)\n"
                            "Version: 3.15.0\n"
                            "Sample Rate: 44.1 kHz\n"
                            "Settings: https://www.example.com/products/fenwa/3.15.0\n"
                            "\n"
                            "### System Info\n"
                            "Model: llvmpipe\n"
                            "OS: Linux 6.1\n"
                            "Processor: AMD EPYC\n"
                            "Processor Cores: 8\n"
                            "\n"
                            "### Preferences\n"
                            "Dark Mode: Auto\n"
                            "Language: None\n"
                            "\n"
                            "### Test\n"
                            "Prefs Test: Passed\n";
    EXPECT_EQ (LMXDiagnostic::joinText (report), expected);

    // The last run is the line feed after the test's value.
    EXPECT_EQ (report.back().text, "\n");
    EXPECT_EQ (report.back().style.fontId, LMXFontIds::textRegular);

    // The latency line: label, bold value, italic left-aligned note, line feed.
    const auto texts = textsOf (report);
    // An index instead of an iterator, because the runs that follow are checked by their distance
    // from the label. If the label is missing the index equals the size, and the assertion below
    // stops the test before anything is read past the end.
    const auto at = std::find (texts.begin(), texts.end(), String ("Latency: ")) - texts.begin();
    ASSERT_LT (at + 3, static_cast<long> (report.size()));
    EXPECT_EQ (report[at].style.fontId, LMXFontIds::textRegular);
    EXPECT_EQ (report[at + 1].style.fontId, LMXFontIds::textBold);
    EXPECT_EQ (report[at + 2].text, " (1 ms)");
    EXPECT_EQ (report[at + 2].style.fontId, LMXFontIds::textItalic);
    EXPECT_EQ (report[at + 2].style.justification, 0);
    EXPECT_EQ (report[at + 3].text, "\n");
}

TEST (DiagnosticReport, PopupFormIsTheTitleTheSharedRowsAndTheCentredHint)
{
    // The same map as for the clipboard. The popup picks fewer rows from it, drops the "# " of the
    // heading and ends with the hint instead of a line feed.
    const auto report = LMXDiagnostic::formatReport (fullInfo(), usage (0.0f), usage (0.99f), true);
    const String expected = String ("Fenwa Info\n"
                                    "Architecture: x86_64\n"
                                    "Build: ") + kBuildIdentifier + "\n"
                            "Channels: Stereo -> Stereo\n"
                            "DSP Usage: 0.0%\n"
                            "GPU Usage: < 1%\n"
                            "Format: VST3\n"
                            "HiDPI: 1.00x\n"
                            "Latency: 64 (1 ms)\n"
                            "Max Buffer Size: 512\n"
                            "Version: 3.15.0\n"
                            "Click to Copy to Clipboard";
    EXPECT_EQ (LMXDiagnostic::joinText (report), expected);

    // Styles: the heading and the hint centred in italics, labels regular, values bold.
    const auto base = LMXDiagnostic::makeBaseStyle();
    // The style the runs start from. Justification 0 is left-aligned and 1 is centred, as the
    // heading and the hint below have it.
    EXPECT_EQ (base.fontId, LMXFontIds::textRegular);
    EXPECT_EQ (base.colour, 0xff000000u);
    EXPECT_EQ (base.justification, 0);
    EXPECT_EQ (base.outlineColour, 0xff111111u);
    EXPECT_EQ (base.outlineWidth, 0);
    EXPECT_EQ (base.size, 14.0f);

    EXPECT_EQ (report.front().style.fontId, LMXFontIds::textItalic);
    EXPECT_EQ (report.front().style.justification, 1);
    EXPECT_EQ (report.back().text, "Click to Copy to Clipboard");
    EXPECT_EQ (report.back().style.fontId, LMXFontIds::textItalic);
    EXPECT_EQ (report.back().style.justification, 1);
    // The heading is run 0, so the first entry takes runs 1 to 3: label, value, line feed.
    EXPECT_EQ (report[1].text, "Architecture: ");
    EXPECT_EQ (report[1].style.fontId, LMXFontIds::textRegular);
    EXPECT_EQ (report[2].style.fontId, LMXFontIds::textBold);
    EXPECT_EQ (report[2].style.justification, 0);
    EXPECT_EQ (report[3].text, "\n");

    // Keys the popup never shows, though the map has them.
    const auto text = LMXDiagnostic::joinText (report);
    // fullInfo holds values for these rows, so their absence is the popup's choice and not a lack
    // of data.
    for (const char* hidden : { "DAW", "Presets", "Sample Rate", "Settings", "System", "Preferences", "Prefs Test" })
        EXPECT_FALSE (text.contains (hidden)) << hidden;
}

TEST (DiagnosticReport, LatencyLineOnlyWithBothRateAndLatency)
{
    auto info = fullInfo();
    // The note in milliseconds needs both figures. When one is missing the line goes entirely,
    // while the sample rate, which needs nothing else, keeps its own row.
    info.erase ("latency");
    auto text = LMXDiagnostic::joinText (LMXDiagnostic::formatReport (info, nullptr, nullptr, false));
    EXPECT_FALSE (text.contains ("Latency"));
    EXPECT_TRUE (text.contains ("Sample Rate: 44.1 kHz\n"));

    info = fullInfo();
    info.erase ("sampleRate");
    // Checked in the popup form this time, so the rule is seen to hold in both.
    text = LMXDiagnostic::joinText (LMXDiagnostic::formatReport (info, nullptr, nullptr, true));
    EXPECT_FALSE (text.contains ("Latency"));
}

TEST (DiagnosticReport, LatencyTexts)
{
    // The text is samples / kHz in milliseconds. From 1 ms on it is a whole number: 145 / 100 =
    // 1.45 gives 1 and 250 / 100 = 2.5 gives 3. Below that, decimals are kept until the value
    // shows: 20 / 48 = 0.417 gives 0.4, 99 / 1000 = 0.099 gives 0.10, and 1 / 1000 gives 0.001. A
    // rate of zero or one that is no number gives a question mark.
    struct Case
    {
        const char* samples;
        const char* rate;
        const char* text;
    };
    const Case cases[] = {
        { "0", "44.1", "0" },      { "64", "44.1", "1" },   { "20", "48", "0.4" },   { "99", "1000", "0.10" },
        { "5", "10", "0.5" },      { "5", "100", "0.05" },  { "145", "100", "1" },   { "250", "100", "3" },
        { "2048", "48", "43" },    { "-64", "44.1", "-1" }, { "-20", "48", "0" },    { "1", "1000", "0.001" },
        { "64", "0", "?" },        { "64", "?", "?" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LMXDiagnostic::latencyText (c.samples, c.rate), c.text) << c.samples << " / " << c.rate;
}

TEST (DiagnosticReport, LoadTexts)
{
    EXPECT_EQ (LMXDiagnostic::dspLoadText (nullptr), "Loading...");
    EXPECT_EQ (LMXDiagnostic::gpuLoadText (nullptr), "Loading...");

    // A negative load means that nothing has been measured yet. The DSP text rounds to one
    // decimal, so 99.96 becomes 100.0; the GPU text cuts the fraction off, so the same load reads
    // 99, and less than one reads "< 1%". Loads above 100 are shown as they are.
    const std::vector<std::tuple<float, const char*, const char*>> cases = {
        // load, DSP text, GPU text
        { -1.0f, "Loading...", "Loading..." }, { -0.5f, "Loading...", "Loading..." },
        { 0.0f, "0.0%", "< 1%" },               { 0.99f, "1.0%", "< 1%" },
        { 1.0f, "1.0%", "1%" },                 { 3.24f, "3.2%", "3%" },
        { 12.9f, "12.9%", "12%" },              { 99.96f, "100.0%", "99%" },
        { 250.0f, "250.0%", "250%" },
    };
    for (const auto& [load, dsp, gpu] : cases)
    {
        const auto record = usage (load);
        EXPECT_EQ (LMXDiagnostic::dspLoadText (record.get()), dsp) << load;
        EXPECT_EQ (LMXDiagnostic::gpuLoadText (record.get()), gpu) << load;
    }
}

TEST (DiagnosticReport, ACommaDecimalLocaleChangesNoText)
{
    // Taken before the locale changes, so the comparison below is between the two locales and not
    // with a text typed in here.
    const auto before = LMXDiagnostic::joinText (LMXDiagnostic::formatReport (fullInfo(), usage (3.24f), usage (12.9f), false));
    test_support::ScopedCommaLocale comma;
    // The locale may not be installed on the machine. Then the printf check is left out, and the
    // remaining comparisons still have to hold.
    if (comma.cLocaleActive)
    {
        // Proves that the C library really prints a comma now; without it the test could pass
        // while the locale had no effect.
        EXPECT_EQ (test_support::ScopedCommaLocale::printfOneAndAHalf(), "1,5");
    }
    EXPECT_EQ (LMXDiagnostic::joinText (LMXDiagnostic::formatReport (fullInfo(), usage (3.24f), usage (12.9f), false)), before);
    EXPECT_EQ (LMXDiagnostic::latencyText ("20", "48"), "0.4");
    EXPECT_EQ (LMXDiagnostic::dspLoadText (usage (3.24f).get()), "3.2%");
}

//==============================================================================
// Collecting the values

class DiagnosticInfo : public TempConfigFolder
{
protected:
    // Gives a complete set that each test then alters. It is built anew at each call, so a change
    // made for one case does not reach the next. Without a configuration, audioParams stays unset,
    // as before a host has prepared the plug-in.
    LMXDiagnostic::Sources sources (bool withConfiguration)
    {
        LMXDiagnostic::Sources s;
        s.wrapperType = AudioProcessor::wrapperType_VST3;
        if (withConfiguration)
            s.audioParams.set (hostConfiguration (44100.0, 512, 64, 1, 6));
        s.hostScale = 1.0f;
        // Three sources of kind 0, two of kind 1 and one of kind 2. The expected counts are 3
        // factory and 2 user presets, so the last one must be counted in neither.
        s.presetSources = { 0, 0, 0, 1, 1, 2 };
        s.prefs = prefs.get();
        // A function rather than a finished text: the link is made only when somebody asks for it,
        // and the counter shows whether that happened.
        s.settingsURL = [this] { ++settingsAsked; return String ("https://www.example.com/products/fenwa/3.15.0?frq=1000"); };
        s.glRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
        s.hostDescription = "Unknown";
        // A fixed time, so that the value the self-test writes is the same in each run.
        s.secondsSinceEpoch = [] { return int64_t { 1700000000 }; };
        return s;
    }

    void SetUp() override
    {
        TempConfigFolder::SetUp();
        // Made after the base's SetUp, so that the preferences are loaded from the temporary
        // folder.
        prefs = std::make_unique<LMXUserPrefs>();
    }

    std::unique_ptr<LMXUserPrefs> prefs;
    int settingsAsked = 0;
};

TEST_F (DiagnosticInfo, PopupFormHoldsTheSharedValuesOnly)
{
    const auto info = LMXDiagnostic::collectInfo (sources (true), true);
    const Info expected = {
        { "architecture", "x86_64" }, { "version", "3.15.0" },      { "format", "VST3" },
        { "sampleRate", "44.1" },     { "bufferSize", "512" },      { "channels", "Stereo -> 5.1" },
        { "latency", "64" },          { "scale", "1.00" },          { "numFactoryPresets", "3" },
        { "numUserPresets", "2" },    { "prefsTest", "Passed" },
    };
    EXPECT_EQ (info, expected);
    // The popup has no settings row, so the link must not even be asked for.
    EXPECT_EQ (settingsAsked, 0);
}

TEST_F (DiagnosticInfo, ClipboardFormAddsHostSystemSettingsAndPreferences)
{
    const auto info = LMXDiagnostic::collectInfo (sources (true), false);
    EXPECT_EQ (info.at ("daw"), "Unknown");
    EXPECT_EQ (info.at ("setting"), "https://www.example.com/products/fenwa/3.15.0?frq=1000");
    EXPECT_EQ (settingsAsked, 1);
    EXPECT_EQ (info.at ("model"), "llvmpipe (LLVM 15.0.6, 256 bits)");

    // The machine's own facts, as JUCE and the kernel give them here.
    struct utsname names {};
    // The kernel's release number is read here independently and joined to JUCE's system name, so
    // the expected text fits whatever machine runs the test.
    ASSERT_EQ (::uname (&names), 0);
    EXPECT_EQ (info.at ("os"), SystemStats::getOperatingSystemName() + " " + String::fromUTF8 (names.release));
    EXPECT_EQ (info.at ("processor"), SystemStats::getCpuModel());
    EXPECT_EQ (info.at ("cores"), String (SystemStats::getNumPhysicalCpus()));

    // The lines are sorted by their labels, and each one ends with a line feed, the last included.
    EXPECT_EQ (info.at ("preferences"), "Advanced Pane: Closed in New Instances\n"
                                        "Control Granularity: Standard\n"
                                        "Dark Mode: Auto\n"
                                        "Enable Hover Markers: Enabled\n"
                                        "Enable Metering: Enabled\n"
                                        "Enable Scroll Input: Enabled\n"
                                        "Enable Tooltips: Enabled\n"
                                        "GPU Acceleration: Enabled\n"
                                        "Keyboard Focus: Single-Click\n"
                                        "Language: None\n"
                                        "Window Size: Standard (1.0x)\n");

    // An unknown renderer, no host description: absent and "Unknown".
    auto s = sources (true);
    s.glRenderer = {};
    s.hostDescription = {};
    const auto other = LMXDiagnostic::collectInfo (s, false);
    // The two empty texts are handled differently: an empty renderer leaves the key out, so the
    // report falls back to its question mark, while an empty host description becomes the word
    // "Unknown".
    EXPECT_EQ (other.count ("model"), 0u);
    EXPECT_EQ (other.at ("daw"), "Unknown");
}

TEST_F (DiagnosticInfo, HostConfigurationValues)
{
    // The rate is given in kHz without needless zeros: 48000 becomes "48" and 11025 becomes
    // "11.025". With six significant digits 44123.456 Hz, or 44.123456 kHz, is cut to "44.1235".
    struct Case
    {
        double rate;
        int32_t in, out;
        const char* sampleRate;
        const char* channels;
    };
    const Case cases[] = {
        { 44100.0, 1, 1, "44.1", "Stereo -> Stereo" }, { 48000.0, 0, 1, "48", "Mono -> Stereo" },
        { 88200.0, 1, 6, "88.2", "Stereo -> 5.1" },    { 96000.0, 4, 12, "96", "Quad -> 7.0 SDDS" },
        { 11025.0, 1, 1, "11.025", "Stereo -> Stereo" }, { 352800.0, 1, 1, "352.8", "Stereo -> Stereo" },
        // Six significant digits, as a default stream writes them.
        { 44123.456, 1, 1, "44.1235", "Stereo -> Stereo" },
    };
    for (const auto& c : cases)
    {
        auto s = sources (false);
        s.audioParams.set (hostConfiguration (c.rate, 256, 0, c.in, c.out));
        const auto info = LMXDiagnostic::collectInfo (s, true);
        EXPECT_EQ (info.at ("sampleRate"), c.sampleRate);
        EXPECT_EQ (info.at ("channels"), c.channels);
        // A latency of zero is a known value and has its entry; only a missing configuration
        // leaves the key out, as checked at the end.
        EXPECT_EQ (info.at ("latency"), "0");
    }

    // Before the first configuration none of the four is there.
    const auto info = LMXDiagnostic::collectInfo (sources (false), false);
    for (const char* key : { "sampleRate", "bufferSize", "channels", "latency" })
        EXPECT_EQ (info.count (key), 0u) << key;
}

TEST_F (DiagnosticInfo, FormatsScaleAndPresetCounts)
{
    // The numbers are JUCE's wrapper types. The last two lie outside the named range, and give an
    // empty text instead of a failure.
    const std::vector<std::pair<int32_t, const char*>> formats = {
        { 0, "Undefined" }, { 1, "VST" },  { 2, "VST3" }, { 3, "AU" },  { 4, "AUv3" }, { 5, "AAX" },
        { 6, "Standalone" }, { 7, "Unity" }, { 8, "LV2" }, { 9, "" },  { -1, "" },
    };
    for (const auto& [type, name] : formats)
    {
        auto s = sources (false);
        s.wrapperType = type;
        EXPECT_EQ (LMXDiagnostic::collectInfo (s, true).at ("format"), name) << type;
    }

    auto s = sources (false);
    s.hostScale = 1.5f;
    // An empty list of presets is counted as zero of each kind, not treated as unknown.
    s.presetSources = {};
    auto info = LMXDiagnostic::collectInfo (s, true);
    EXPECT_EQ (info.at ("scale"), "1.50");
    EXPECT_EQ (info.at ("numFactoryPresets"), "0");
    EXPECT_EQ (info.at ("numUserPresets"), "0");

    // The locale is in force only from here on, for the numbers that carry a decimal point: the
    // scale with its two decimals and the rate in kHz.
    test_support::ScopedCommaLocale comma;
    s.audioParams.set (hostConfiguration (44100.0, 512, 64, 1, 1));
    s.hostScale = 1.25f;
    info = LMXDiagnostic::collectInfo (s, true);
    EXPECT_EQ (info.at ("scale"), "1.25");
    EXPECT_EQ (info.at ("sampleRate"), "44.1");
}

TEST_F (DiagnosticInfo, ChannelLayoutNames)
{
    // The left number is the layout's place in the table of names, the same number a configuration
    // carries for its input and output. Two places past either end have to give a usable text as
    // well.
    const std::vector<std::pair<int, String>> cases = {
        { 0, "Mono" }, { 1, "Stereo" }, { 2, "LCR" }, { 4, "Quad" }, { 6, "5.1" }, { 5, "5.0" },
        { 12, "7.0 SDDS" }, { 17, "7.1 SDDS" }, { 24, "9.1.6" },
        // Outside the table: JUCE's name of the empty set.
        { -1, AudioChannelSet().getDescription() }, { 99, AudioChannelSet().getDescription() },
    };
    for (const auto& [layout, name] : cases)
        EXPECT_EQ (LMXDiagnostic::channelLayoutName (layout), name) << layout;
}

TEST_F (DiagnosticInfo, PreferencesAreListedByLabelWithoutMissingOnes)
{
    // Two preferences move away from their defaults and one disappears. In the text below a scale
    // of 125 becomes "Custom (1.3x)", as 1.25 is shown with one decimal, and the language line is
    // missing without leaving a gap.
    prefs->darkMode.set (1);
    prefs->uiScale.set (125);
    prefs->map.erase (LMXUserPrefs::Prefs::Language);

    // An id without a preference sorts with the empty label, and is not listed.
    EXPECT_TRUE (LMXDiagnostic::byPreferenceLabel (*prefs, LMXUserPrefs::Prefs::Language, LMXUserPrefs::Prefs::AlwaysOpenAdvPane));
    // The same pair the other way round. Exactly one of the two orders may be true, since a sort
    // needs a strict ordering to work with.
    EXPECT_FALSE (LMXDiagnostic::byPreferenceLabel (*prefs, LMXUserPrefs::Prefs::AlwaysOpenAdvPane, LMXUserPrefs::Prefs::Language));
    EXPECT_TRUE (LMXDiagnostic::byPreferenceLabel (*prefs, LMXUserPrefs::Prefs::GPUAcceleration, LMXUserPrefs::Prefs::DoubleClickKeyEntry));

    const auto text = LMXDiagnostic::preferencesText (*prefs);
    EXPECT_EQ (text, "Advanced Pane: Closed in New Instances\n"
                     "Control Granularity: Standard\n"
                     "Dark Mode: On\n"
                     "Enable Hover Markers: Enabled\n"
                     "Enable Metering: Enabled\n"
                     "Enable Scroll Input: Enabled\n"
                     "Enable Tooltips: Enabled\n"
                     "GPU Acceleration: Enabled\n"
                     "Keyboard Focus: Single-Click\n"
                     "Window Size: Custom (1.3x)\n");
}

TEST_F (DiagnosticInfo, SelfTestWritesTheSecondsAndReadsThemBack)
{
    // The empty code names the maker's own file, the one shared by its products, and that is where
    // the self-test keeps its entry.
    const auto maker = QVRPreferences::appId ("");
    EXPECT_EQ (LMXDiagnostic::runPreferencesSelfTest (1700000000), "Passed");
    // Twice within the same second: the same value, and both pass.
    EXPECT_EQ (LMXDiagnostic::runPreferencesSelfTest (1700000000), "Passed");
    // Read from the file itself, because a value that was only held in memory would also have been
    // read back as expected.
    const auto onDisk = readFile (maker);
    EXPECT_EQ (onDisk.at ("Diagnostic"), "1700000000");

    // The entry stays; a real clock gives a value near now.
    const auto now = LMXDiagnostic::currentSeconds();
    EXPECT_GT (now, int64_t { 1700000000 });
    EXPECT_EQ (LMXDiagnostic::runPreferencesSelfTest (now), "Passed");
}

TEST_F (DiagnosticInfo, SelfTestFailsWhenTheStoreCannotKeepTheValue)
{
    // A read-only domain file: the value stays in this process but never reaches the file.
    const auto maker = QVRPreferences::appId ("");
    // The file starts with a different value, so reading it back cannot match the time that the
    // self-test tries to store.
    replaceFile (maker, R"({ "Diagnostic": "1" })");
    std::filesystem::permissions (fileOf (maker), std::filesystem::perms::owner_read | std::filesystem::perms::group_read
                                                      | std::filesystem::perms::others_read);

    auto s = sources (true);
    // The test's outcome is a plain entry in the map, so a failure travels through the report like
    // any other value and does not stop the rest from being collected.
    const auto info = LMXDiagnostic::collectInfo (s, false);
    EXPECT_EQ (info.at ("prefsTest"), "Failed");

    // In the clipboard form the test is the last block, so its result closes the text.
    const auto text = LMXDiagnostic::joinText (LMXDiagnostic::formatReport (info, nullptr, nullptr, false));
    EXPECT_TRUE (text.endsWith ("Prefs Test: Failed\n"));
    // The popup form never shows the test.
    EXPECT_FALSE (LMXDiagnostic::joinText (LMXDiagnostic::formatReport (info, nullptr, nullptr, true)).contains ("Failed"));
}

TEST_F (DiagnosticInfo, PreferenceFilesThatLetTheUserDownAreToldInBothForms)
{
    const auto maker = QVRPreferences::appId ("");
    const auto product = QVRPreferences::appId (kProductCode);
    const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read
                          | std::filesystem::perms::others_read;

    // Both members are functions, so the damage is done and the paths are worked out when the
    // row's turn comes, not while the table is being built.
    struct Row
    {
        const char* what;
        /** Damages the files before an editor's preferences are loaded. */
        std::function<void()> damage;
        /** The lines the report gives after "Preferences: "; none when all is well. */
        std::function<std::vector<std::string>()> expected;
    };
    const Row rows[] = {
        { "all well", [] {}, [] { return std::vector<std::string> {}; } },
        { "a read-only maker file",
          [&] {
              replaceFile (maker, R"({ "DarkMode": 0 })");
              std::filesystem::permissions (fileOf (maker), readOnly);
          },
          [&] { return std::vector<std::string> { "changes not saved, " + fileOf (maker).string() + " cannot be written: Permission denied" }; } },
        { "a configuration folder that is a file",
          [&] {
              const auto notAFolder = folder / "config-file";
              std::ofstream (notAFolder) << "x";
              ::setenv ("XDG_CONFIG_HOME", notAFolder.c_str(), 1);
          },
          [&] {
              // The maker's and the product's files both belong in that folder, so the same line
              // is expected once for each.
              const auto notAFolder = (folder / "config-file").string();
              return std::vector<std::string> { "changes not saved, the folder " + notAFolder + " cannot hold it: Not a directory",
                                                "changes not saved, the folder " + notAFolder + " cannot hold it: Not a directory" };
          } },
        // Not read at all, and so never replaced: changes stay in the process.
        { "a maker file that is a named pipe",
          [&] {
              // Any file already there has to go first, as mkfifo does not replace one. Opening a
              // pipe that nobody writes to would block, so the store has to recognise it by its
              // kind.
              std::filesystem::remove (fileOf (maker));
              ASSERT_EQ (::mkfifo (fileOf (maker).c_str(), 0600), 0);
          },
          [&] { return std::vector<std::string> { "changes not saved, " + fileOf (maker).string() + " cannot be read: it is a named pipe" }; } },
        { "a product file that is a link to /dev/zero",
          [&] {
              // Reading /dev/zero never comes to an end, so this row would hang if the link were
              // simply followed and read.
              std::filesystem::remove (fileOf (product));
              std::filesystem::create_symlink ("/dev/zero", fileOf (product));
          },
          [&] { return std::vector<std::string> { "settings not read, " + fileOf (product).string() + " cannot be read: it is a device" }; } },
        // Last: this process remembers the copy it kept for as long as it runs.
        { "a cut-short product file",
          [&] { replaceFile (product, R"({ "UIScale": 1)"); },
          [&] { return std::vector<std::string> { "damaged file replaced, kept as " + fileOf (product).string() + ".damaged" }; } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        row.damage();
        // Loaded again after the damage, because loading is when the files' state is noticed.
        prefs = std::make_unique<LMXUserPrefs>();
        const auto expected = row.expected();

        for (const bool forPopup : { true, false })
        {
            const auto info = LMXDiagnostic::collectInfo (sources (true), forPopup);
            const auto text = LMXDiagnostic::joinText (LMXDiagnostic::formatReport (info, nullptr, nullptr, forPopup));
            String notes;
            // Each expected line is turned into a row of its own with the label in front, so two
            // notices give two labelled rows.
            for (const auto& line : expected)
                notes << "Preferences: " << String::fromUTF8 (line.c_str()) << "\n";

            if (expected.empty())
            {
                EXPECT_EQ (info.count ("preferencesNotice"), 0u);
                // The label is searched with its colon and space. The clipboard form always has a
                // "### Preferences" heading, which must not count as a notice.
                EXPECT_FALSE (text.contains ("Preferences: "));
                continue;
            }

            // The popup tells it just above its hint; the clipboard closes its preferences block
            // with it, before the test.
            if (forPopup)
                EXPECT_TRUE (text.endsWith (notes + "Click to Copy to Clipboard")) << text;
            else
                EXPECT_TRUE (text.contains (notes + "\n### Test\n")) << text;
        }

        // Every row starts from a fresh folder of its own.
        std::filesystem::permissions (folder, std::filesystem::perms::owner_all);
        for (const auto& entry : std::filesystem::directory_iterator (folder))
        {
            std::filesystem::permissions (entry.path(), std::filesystem::perms::owner_all);
            std::filesystem::remove_all (entry.path());
        }
        ::setenv ("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
}

TEST_F (DiagnosticInfo, OurFilesThatLetTheUserDownAreNamedInBothForms)
{
    // These paths only serve as text: the notices are handed to collectInfo ready-made, and no
    // file is touched under these names.
    const String presets = "/home/someone/Music/Quaverly/QvrUserPresets.json";
    const String damagedPresets = presets + " is damaged (syntax error) and is left as it is; a copy is kept as " + presets + ".damaged";
    const String overlay = "/home/someone/.local/share/Quaverly/v3.15.0/0031_i18n.gz";
    const std::string refusedOverlay = (overlay + ": cannot be read, it is a folder; left as it is, "
                                                  "the plug-in's own translations are drawn instead").toStdString();
    // A notice that names no file, for translations that were only partly usable; it has to pass
    // through the same row unchanged.
    const std::string partlyOwn = "the plug-in's own translations: \"param-labels\" is not in the drawing data";
    const String movedAside = "damaged (it is empty), moved aside as /home/someone/.config/Fenwa.settings.damaged; "
                              "started from the default settings";

    // set puts the notices into the sources, and rows is the exact text expected from them, labels
    // and line feeds included. The order of the rows belongs to the report: the last case sets
    // them in the opposite order.
    struct Row
    {
        const char* what;
        std::function<void (LMXDiagnostic::Sources&)> set;
        /** The rows the report gives, label and text, in order; none when all is well. */
        String rows;
    };
    const Row rows[] = {
        { "all well", [] (auto&) {}, {} },
        { "an empty presets text", [] (auto& s) { s.userPresetsProblem = String(); }, {} },
        { "a damaged user presets file", [&] (auto& s) { s.userPresetsProblem = damagedPresets; },
          "User Presets: " + damagedPresets + "\n" },
        { "two overlays, each in a row of its own",
          [&] (auto& s) { s.translationsNotices = { refusedOverlay, partlyOwn }; },
          "Translations: " + String (refusedOverlay) + "\nTranslations: " + String (partlyOwn) + "\n" },
        { "a Standalone settings file moved aside", [&] (auto& s) { s.settingsFileNotice = movedAside; },
          "Settings File: " + movedAside + "\n" },
        { "all at once, in that order",
          [&] (auto& s) {
              s.settingsFileNotice = movedAside;
              s.translationsNotices = { refusedOverlay };
              s.userPresetsProblem = damagedPresets;
          },
          "User Presets: " + damagedPresets + "\nTranslations: " + String (refusedOverlay) + "\nSettings File: " + movedAside + "\n" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // New sources for each row, since the notices are only ever added here and never cleared.
        auto s = sources (true);
        row.set (s);

        for (const bool forPopup : { true, false })
        {
            const auto info = LMXDiagnostic::collectInfo (s, forPopup);
            const auto text = LMXDiagnostic::joinText (LMXDiagnostic::formatReport (info, nullptr, nullptr, forPopup));
            if (row.rows.isEmpty())
            {
                // kFileNotices pairs each map key with its label. Going through the table checks
                // both the collected map and the finished text for notices that should not be
                // there.
                for (const auto& notice : LMXDiagnostic::kFileNotices)
                {
                    EXPECT_EQ (info.count (notice.key), 0u) << notice.key;
                    EXPECT_FALSE (text.contains (notice.label)) << notice.label;
                }
                continue;
            }

            // The popup tells it just above its hint; the clipboard at the end of its first block,
            // with the count of presets still in it.
            if (forPopup)
            {
                // The version is the last of the popup's ordinary rows, so anchoring the text on
                // it shows that nothing comes between it and the notices.
                EXPECT_TRUE (text.endsWith ("Version: 3.15.0\n" + row.rows + "Click to Copy to Clipboard")) << text;
            }
            else
            {
                EXPECT_TRUE (text.contains ("Presets: 3 (Factory), 2 (User)\n")) << text;
                // In the clipboard form the settings link closes the first block. The notices
                // follow it, still ahead of the blank line before the next heading.
                EXPECT_TRUE (text.contains ("?frq=1000\n" + row.rows + "\n### System Info\n")) << text;
            }
        }
    }
}

//==============================================================================
// The files' notices as an editor collects them

/** A home of its own (HOME, and the configuration and data folders in it) for processors made in
    it, as a Standalone or as a plug-in. */
class DiagnosticFiles : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_FALSE (temporary.path.empty());
        // Only variables that are set get saved. TearDown unsets all three before putting the
        // saved ones back, so one that was missing at the start is missing again afterwards.
        for (const char* name : kVariables)
            if (const char* value = std::getenv (name))
                saved.emplace_back (name, value);
        home = temporary.path / "home";
        // The configuration folder is made in advance, while the data folder and the Music folder
        // are left out on purpose: some tests check what gets created there, or that nothing does.
        std::filesystem::create_directories (home / ".config");
        ::setenv ("HOME", home.c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv ("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
    }

    void TearDown() override
    {
        // Lets go of the shared drawing data, so that the next test does not start with a document
        // into which this one has merged an overlay.
        drawing.reset();
        // The noted message belongs to the process and would otherwise show up in later tests.
        QVRSettingsFileNotice::noteThisStart ({});
        for (const char* name : kVariables)
            ::unsetenv (name);
        for (const auto& [name, value] : saved)
            ::setenv (name.c_str(), value.c_str(), 1);
    }

    /** A processor as the format makes it, with the shared drawing data alive as an editor keeps
        it (a fresh one each time the last was let go). */
    std::unique_ptr<LMXAudioProcessor> makeProcessor (AudioProcessor::WrapperType format)
    {
        // JUCE's processor constructor picks up the wrapper type set beforehand. It is set back to
        // undefined right after, so that a processor made elsewhere does not inherit it.
        AudioProcessor::setTypeOfNextNewPlugin (format);
        auto processor = std::make_unique<LMXAudioProcessor>();
        AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);
        // Holding the pointer keeps one shared instance alive between calls. A test that wants a
        // newly loaded one resets the member first.
        if (drawing == nullptr)
            drawing = LMXSharedInstance<LMDrawingJSON>::get();
        return processor;
    }

    static LMXDiagnostic::Sources noticesOf (LMXAudioProcessor& processor)
    {
        // Only the notices are collected. The remaining sources keep their defaults, which is
        // enough for collectInfo in the tests that go on to build a report from them.
        LMXDiagnostic::Sources sources;
        LMXDiagnostic::collectFileNotices (sources, processor);
        return sources;
    }

    /** Every entry below the folder with its state: what "nothing written" is checked against. */
    static std::map<std::string, qvr_test::PathState> listing (const std::filesystem::path& folder)
    {
        std::map<std::string, qvr_test::PathState> entries;
        // With an error code a missing folder gives an empty map instead of an exception, which is
        // what the row without any file needs.
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator (folder, error);
             ! error && it != std::filesystem::recursive_directory_iterator(); it.increment (error))
        {
            // is_directory follows links, so links are asked for separately. Without this a link
            // to a folder or a loop of links could lead the walk out of the tree or make it fail.
            if (it->is_symlink() || ! it->is_directory())
                it.disable_recursion_pending();
            entries[it->path().string()] = qvr_test::PathState::of (it->path());
        }
        return entries;
    }

    // Both paths are worked out from home at each call, so a test that moves home to another
    // folder moves them along with it.
    std::filesystem::path userPresets() const { return home / "Music" / "Quaverly" / "QvrUserPresets.json"; }
    std::filesystem::path overlay() const { return home / ".local" / "share" / "Quaverly" / "v3.15.0" / "0031_i18n.gz"; }

    static constexpr const char* kVariables[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME" };
    qvr_test::TemporaryFolder temporary;
    std::shared_ptr<LMDrawingJSON> drawing;
    std::filesystem::path home;
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F (DiagnosticFiles, TheUserPresetsFileIsNamedAsAnEditWouldFindItAndLookingWritesNothing)
{
    // Creates the folders above the file first, because opening a file for writing does not.
    const auto write = [] (const std::filesystem::path& file, const std::string& text)
    {
        std::filesystem::create_directories (file.parent_path());
        std::ofstream (file, std::ios::binary) << text;
    };

    struct Row
    {
        std::string what;
        std::function<void (const std::filesystem::path&)> put;
        /** The reason given for a file that is not read; empty for one that is. */
        std::string refusal;
        bool damaged;
    };
    std::vector<Row> rows = {
        { "missing", [] (const auto&) {}, {}, false },
        { "a file the presets come from",
          [&] (const auto& file) { write (file, R"({"FW3X": {"sections": [{"section": "Mine", "presets": []}]}})"); }, {}, false },
        { "cut short", [&] (const auto& file) { write (file, R"({"FW3X": {"sections": [)"); }, {}, true },
        { "a product entry of the wrong shape", [&] (const auto& file) { write (file, R"({"FW3X": {"sections": 5}})"); }, {}, true },
    };
    const std::pair<qvr_test::OddFile, std::string> refusals[] = {
        { qvr_test::OddFile::folder, "it is a folder" },
        { qvr_test::OddFile::namedPipe, "it is a named pipe" },
        { qvr_test::OddFile::linkToZero, "it is a device" },
        { qvr_test::OddFile::overLimit, "it is larger than 16777216 bytes" },
        { qvr_test::OddFile::linkLoop, "it is a loop of symbolic links" },
    };
    // Each kind of unreadable file becomes one more row. The kind is captured by value, since the
    // function is kept in the table and runs after this loop has ended.
    for (const auto& [odd, reason] : refusals)
        rows.push_back ({ qvr_test::nameOf (odd), [odd = odd] (const auto& file) { qvr_test::makeOddFile (file, odd); }, reason, false });

    int number = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // A home of its own for each row. Copies and odd files left by one row cannot change the
        // outcome of the next, and nothing has to be cleaned up in between.
        home = temporary.path / ("home" + std::to_string (++number));
        ::setenv ("HOME", home.c_str(), 1);
        // The file is in place before the processor is made, as it would be when a host loads the
        // plug-in.
        row.put (userPresets());
        const auto processor = makeProcessor (AudioProcessor::wrapperType_VST3);
        const auto folder = userPresets().parent_path();
        // Taken after the processor exists, so anything it does by itself while starting is
        // already included, and only what the report does can show up as a difference.
        const auto before = listing (home / "Music");

        const auto told = noticesOf (*processor).userPresetsProblem;
        EXPECT_EQ (listing (home / "Music"), before) << "no lock, no copy, nothing written";

        const String path (userPresets().string());
        if (! row.refusal.empty())
        {
            // value_or puts a readable word into the failure message when no notice came at all. A
            // file that cannot be read is named with its reason, and the checks for damage do not
            // apply to it.
            EXPECT_EQ (told.value_or ("(none)"), path + " cannot be read (" + String (row.refusal) + ") and is left as it is");
            continue;
        }
        if (! row.damaged)
        {
            // A missing file is no problem to report: a user without presets of their own simply
            // has none.
            EXPECT_FALSE (told.has_value()) << *told;
            continue;
        }

        // Damaged: the reason the browser's notice gives, and no copy until something kept one.
        const auto prefix = path + " is damaged (";
        ASSERT_TRUE (told && told->startsWith (prefix)) << told.value_or ("(none)");
        EXPECT_TRUE (told->endsWith (") and is left as it is")) << *told;
        // Cuts out the parser's reason between the brackets. The end is searched from the back,
        // because the reason is free text and may contain brackets too.
        const auto reason = told->fromFirstOccurrenceOf (prefix, false, false).upToLastOccurrenceOf (") and is left", false, false);

        // This is the path the browser takes, and unlike the report it does leave a copy beside
        // the file, as the next assertions show. The two have to give the same reason, so the user
        // does not read two stories about one file.
        const auto browserNotice = processor->presetController->findUserFileProblem();
        ASSERT_TRUE (browserNotice.has_value());
        EXPECT_TRUE (browserNotice->contains ("is damaged (" + reason + ")")) << *browserNotice;
        const auto copy = userPresets().string() + ".damaged";
        ASSERT_TRUE (std::filesystem::exists (copy));

        const auto afterCopy = listing (home / "Music");
        // The same question asked again now mentions the copy, so the report looks for it each
        // time and does not remember its first answer.
        EXPECT_EQ (noticesOf (*processor).userPresetsProblem.value_or ("(none)"),
                   *told + "; a copy is kept as " + String (copy));
        EXPECT_EQ (listing (home / "Music"), afterCopy);

        // A copy of other content is not this file's.
        std::ofstream (copy, std::ios::binary) << "something else";
        // The name alone is not enough: the copy's content is compared with the damaged file, and
        // one that differs is not mentioned.
        EXPECT_EQ (noticesOf (*processor).userPresetsProblem.value_or ("(none)"), *told);
    }
}

TEST_F (DiagnosticFiles, ADamagedOverlayIsNamedBeforeAnyTranslatedLabelAndTheLabelsStayTranslated)
{
    // Nothing there: the plug-in's own overlay is put in place, as the first translated label
    // would put it, and there is nothing to tell.
    {
        const auto processor = makeProcessor (AudioProcessor::wrapperType_VST3);
        EXPECT_TRUE (noticesOf (*processor).translationsNotices.empty());
        // Unlike the look at the presets file, this one does write: asking for the translations
        // installs the overlay when its place is empty.
        EXPECT_TRUE (std::filesystem::is_regular_file (overlay()));
        // The first drawing data has its overlay merged already. Dropping it makes the next
        // processor start from an unmerged document, which the comparison with builtIn below
        // depends on.
        drawing.reset();
    }

    // The installed file is overwritten with something that is not gzip, so the file exists and
    // can be read but cannot be used.
    std::ofstream (overlay(), std::ios::binary | std::ios::trunc) << "not gzip";
    const auto before = qvr_test::PathState::of (overlay());
    const auto processor = makeProcessor (AudioProcessor::wrapperType_VST3);
    // The document as loaded, before anybody asked for a translation. The report has to trigger
    // the merge itself in order to know whether the overlay is usable.
    const auto builtIn = drawing->getDocument();

    const auto sources = noticesOf (*processor);
    EXPECT_EQ (sources.translationsNotices,
               std::vector<std::string> { overlay().string() + ": not a gzip-compressed JSON object of at most 16 MB; "
                                          "left as it is, the plug-in's own translations are drawn instead" });
    EXPECT_NE (drawing->getDocument(), builtIn) << "merged once, by the report";
    // The damaged file is the user's to deal with, so neither its content nor its state may
    // change.
    EXPECT_EQ (qvr_test::PathState::of (overlay()), before);

    // The labels in French are French, and the report says it again without merging again.
    const auto merged = drawing->getDocument();
    const auto french = drawing->getParameterLabels (2, LMXLanguage::French, 0);
    const auto english = drawing->getParameterLabels (2, LMXLanguage::English, 0);
    ASSERT_EQ (french.size(), english.size());
    // Labels are outlines and not text, so a translation shows itself as a different path. If the
    // plug-in's own translations had not stepped in, French would be drawn with the English
    // outlines.
    EXPECT_NE (french.drawables[0].path, english.drawables[0].path);
    EXPECT_EQ (noticesOf (*processor).translationsNotices, sources.translationsNotices);
    // The same document as before: the notice is remembered from the one merge and not found by
    // doing it again.
    EXPECT_EQ (drawing->getDocument(), merged);

    const auto text = LMXDiagnostic::joinText (LMXDiagnostic::formatReport (LMXDiagnostic::collectInfo (sources, true), nullptr, nullptr, true));
    EXPECT_TRUE (text.contains ("Translations: " + String (overlay().string()) + ": not a gzip-compressed JSON object")) << text;
}

TEST_F (DiagnosticFiles, AnOverlayAnEarlierBuildInstalledIsReplacedWithoutARow)
{
    // What the last builds before the mark installed: the generator's file as it was embedded,
    // unmarked (this build's generator writes the same bytes).
    MemoryBlock generated;
    // The generator's output is read from the build, so the test follows the current translations
    // and needs no stored sample.
    ASSERT_TRUE (File (QVR_I18N_OVERLAY_FILE).loadFileAsData (generated));
    std::filesystem::create_directories (overlay().parent_path());
    // Written byte for byte in binary form. The file is valid but carries no mark, which sets it
    // apart from one that this build installs.
    std::ofstream (overlay(), std::ios::binary).write (static_cast<const char*> (generated.getData()), std::streamsize (generated.getSize()));

    const auto processor = makeProcessor (AudioProcessor::wrapperType_VST3);
    const auto sources = noticesOf (*processor);
    EXPECT_TRUE (sources.translationsNotices.empty());
    for (const bool forPopup : { true, false })
    {
        const auto report = LMXDiagnostic::joinText (
            LMXDiagnostic::formatReport (LMXDiagnostic::collectInfo (sources, forPopup), nullptr, nullptr, forPopup));
        EXPECT_FALSE (report.contains ("Translations: ")) << report;
    }

    // The file is this build's install now, marked, and the words are this build's.
    MemoryBlock now;
    ASSERT_TRUE (File (overlay().string()).loadFileAsData (now));
    // The bytes differ because of the mark, while the JSON inside is equal. So the file was
    // installed anew and not merely left alone, and the mark costs no content.
    EXPECT_NE (now, generated);
    EXPECT_EQ (parseGzippedJSON (now.getData(), now.getSize()), parseGzippedJSON (generated.getData(), generated.getSize()));
    const auto french = drawing->getParameterLabels (2, LMXLanguage::French, 0);
    const auto english = drawing->getParameterLabels (2, LMXLanguage::English, 0);
    ASSERT_EQ (french.size(), english.size());
    EXPECT_NE (french.drawables[0].path, english.drawables[0].path);
}

TEST_F (DiagnosticFiles, ALinkInTheOverlaysPlaceIsTheUsersAndIsNamedWhenItLeadsToNothing)
{
    // The user's dotfiles hold the overlay's place: a link to a file they have not made yet.
    const auto missing = home / "dotfiles" / "0031_i18n.gz";
    // Only the folder of the link is made. The folder the link points into does not exist either,
    // so writing through the link would have to create it, and the check further down would see
    // that.
    std::filesystem::create_directories (overlay().parent_path());
    std::filesystem::create_symlink (missing, overlay());
    // The state before the processor is made, so that replacing the link with a real file would be
    // noticed.
    const auto before = qvr_test::PathState::of (overlay());

    const auto processor = makeProcessor (AudioProcessor::wrapperType_VST3);
    const auto sources = noticesOf (*processor);
    const auto notice = overlay().string() + ": cannot be read, it is a symbolic link to nothing; "
                                             "left as it is, the plug-in's own translations are drawn instead";
    // An empty place is filled with the plug-in's own overlay, but a link counts as occupied even
    // when it leads nowhere. It is reported like a file that cannot be read.
    EXPECT_EQ (sources.translationsNotices, std::vector<std::string> { notice });
    EXPECT_EQ (qvr_test::PathState::of (overlay()), before);
    EXPECT_FALSE (std::filesystem::exists (home / "dotfiles")) << "nothing written through the link";
    const auto text = LMXDiagnostic::joinText (LMXDiagnostic::formatReport (LMXDiagnostic::collectInfo (sources, true), nullptr, nullptr, true));
    EXPECT_TRUE (text.contains ("Translations: " + String (notice) + "\n")) << text;
}

TEST_F (DiagnosticFiles, ASettingsFileMovedAsideAtThisStartIsNamedInTheStandaloneOnly)
{
    // This processor is used through the whole test. The notice is asked for anew each time, so it
    // follows whatever has been noted in the meantime.
    const auto standalone = makeProcessor (AudioProcessor::wrapperType_Standalone);
    EXPECT_TRUE (noticesOf (*standalone).settingsFileNotice.isEmpty()) << "nothing noted yet";

    // What the Standalone notes at its start when it moved a damaged settings file aside.
    const auto settings = home / ".config" / "Fenwa.settings";
    const String told = "damaged (it is not well-formed XML), moved aside as " + String (settings.string())
                        + ".damaged; started from the default settings";
    // The message is noted for the process as a whole, not for one processor, which is why the
    // plug-in formats below have to be shown to ignore it.
    QVRSettingsFileNotice::noteThisStart (told.toStdString());
    EXPECT_EQ (noticesOf (*standalone).settingsFileNotice, told);

    for (const bool forPopup : { true, false })
    {
        const auto text = LMXDiagnostic::joinText (
            LMXDiagnostic::formatReport (LMXDiagnostic::collectInfo (noticesOf (*standalone), forPopup), nullptr, nullptr, forPopup));
        EXPECT_TRUE (text.contains ("Settings File: " + told + "\n")) << text;
    }

    // A plug-in in a host has no such file, whatever the process noted.
    for (const auto format : { AudioProcessor::wrapperType_VST3, AudioProcessor::wrapperType_LV2 })
        EXPECT_TRUE (noticesOf (*makeProcessor (format)).settingsFileNotice.isEmpty()) << format;

    // A start with nothing to tell notes an empty line: no row.
    QVRSettingsFileNotice::noteThisStart ({});
    // Goes through the complete report instead of looking at the source alone: an empty text must
    // not leave a label without a value.
    const auto text = LMXDiagnostic::joinText (
        LMXDiagnostic::formatReport (LMXDiagnostic::collectInfo (noticesOf (*standalone), true), nullptr, nullptr, true));
    EXPECT_FALSE (text.contains ("Settings File: ")) << text;
}

//==============================================================================
// The menu item

LMXDiagnostic::Report rowsWithJustifications (const std::vector<std::pair<const char*, int32_t>>& rows)
{
    // Builds runs that differ only in text and justification, the two things that decide how the
    // lines are split.
    LMXDiagnostic::Report report;
    for (const auto& [text, justification] : rows)
    {
        auto style = LMXDiagnostic::makeBaseStyle();
        style.justification = justification;
        report.push_back ({ text, style });
    }
    return report;
}

std::vector<std::vector<String>> lineTexts (const LMXDiagnostic::Report& rows)
{
    // Reduces the split lines to their texts, so the expected results can be written as nested
    // lists. An empty line stays visible as an empty list.
    std::vector<std::vector<String>> lines;
    for (const auto& pieces : LMXDiagnostic::TextCaches::splitIntoLines (rows))
    {
        auto& line = lines.emplace_back();
        for (const auto& piece : pieces)
            line.push_back (piece.text);
    }
    return lines;
}

// A change of justification starts a new line, and line feeds inside a stretch of equal
// justification do not. The item lays out each such line as one paragraph, so the left-aligned
// rows of a report end up together.
TEST (DiagnosticLines, RunsOfEqualJustificationShareALine)
{
    using Lines = std::vector<std::vector<String>>;

    // left, left, centre, left, left: three lines.
    EXPECT_EQ (lineTexts (rowsWithJustifications ({ { "a", 0 }, { "b", 0 }, { "T", 1 }, { "c", 0 }, { "d", 0 } })),
               (Lines { { "a", "b" }, { "T" }, { "c", "d" } }));

    // A heading contributes its title without the line feed; entries keep theirs inside the
    // line; a last run gives only its text before the first line feed.
    EXPECT_EQ (lineTexts (rowsWithJustifications ({ { "Title\n", 1 }, { "L: ", 0 }, { "v", 0 }, { "\n", 0 },
                                                    { "M: ", 0 }, { "w", 0 }, { "abc\ndef", 0 } })),
               (Lines { { "Title" }, { "L: ", "v", "\n", "M: ", "w", "abc" } }));

    // An entry's closing line feed before a run of another justification adds nothing.
    EXPECT_EQ (lineTexts (rowsWithJustifications ({ { "L: ", 0 }, { "v", 0 }, { "\n", 0 }, { "Hint", 1 } })),
               (Lines { { "L: ", "v" }, { "Hint" } }));

    // A run without text under a new justification opens an empty line, which the next run
    // with text takes; with none following it stays, empty.
    EXPECT_EQ (lineTexts (rowsWithJustifications ({ { "a", 0 }, { "\n", 1 }, { "b", 2 } })), (Lines { { "a" }, { "b" } }));
    EXPECT_EQ (lineTexts (rowsWithJustifications ({ { "a", 0 }, { "\n", 1 } })), (Lines { { "a" }, {} }));

    // Without runs there is not even an empty line, which the item relies on when it has nothing
    // to lay out.
    EXPECT_TRUE (lineTexts ({}).empty());
}

class DiagnosticItem : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        // The look-and-feel is a shared instance. The fixture holds on to it for the test, as
        // items and openers are given plain pointers to it.
        lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
    }

    void TearDown() override
    {
        // The colour scheme is put back to 0 because another holder may keep the instance alive
        // beyond this test. After a skipped SetUp the pointer is still null, hence the check.
        if (lookAndFeel != nullptr)
            lookAndFeel->lookAndFeel.setColourScheme (0);
    }

    std::shared_ptr<LMXLookAndFeelWrapper> lookAndFeel;
};

TEST_F (DiagnosticItem, AnEmptyReportMeasuresTwentyFourByFour)
{
    LMXDiagnostic::TextCaches item ({}, {}, {}, [] {});
    // Clears what the constructor may have filled in, so that setLines is given no rows at all.
    item.rows.clear();
    std::vector<LMXParagraph> lines;
    item.setLines (lines, 0);
    EXPECT_TRUE (lines.empty());

    // With rows from a report the item measures its three lines.
    item.measure();
    EXPECT_GT (item.idealWidth, 20.0f);
    // The ideal size is a fraction that is cut to whole units, and the 4 added is the inset around
    // the drawing, 2 on each side taken together or not; only the sum matters for the size.
    EXPECT_EQ (item.getWidth(), static_cast<int> (item.idealWidth) + 4);
    EXPECT_EQ (item.getHeight(), static_cast<int> (item.idealHeight) + 4);

    // Three paragraphs: the title, the rows, the hint, with two gaps of 8.
    item.setLines (lines, 0);
    ASSERT_EQ (lines.size(), 3u);
    // The sum starts at 16 for the two gaps of 8 between three paragraphs. The heights are added
    // up and the widest line counts, plus 20 for the margins.
    float height = 16.0f, width = 0.0f;
    for (auto& line : lines)
    {
        // 1000 is far more than these rows need, so no line wraps and the figures are the natural
        // ones.
        line.layout (1000.0f);
        height += line.paragraph->getHeight();
        width = std::max (width, line.paragraph->getLongestLine());
    }
    EXPECT_FLOAT_EQ (item.idealHeight, height);
    EXPECT_FLOAT_EQ (item.idealWidth, width + 20.0f);
    // Ten text lines of size 14 at least: the rows are one paragraph of several lines.
    EXPECT_GT (item.idealHeight, 10 * 14.0f);
}

TEST_F (DiagnosticItem, DrawsLinesWithSeparatorsOrTheCopiedMessage)
{
    lookAndFeel->lookAndFeel.setColourScheme (1);
    LMXDiagnostic::TextCaches item ({}, {}, {}, [] {});
    item.setLookAndFeel (&lookAndFeel->lookAndFeel);
    item.measure();
    // Asked from the item after it has got its look-and-feel, so the expected colours follow the
    // scheme chosen above.
    const auto textColour = item.findColour (PopupMenu::textColourId).getARGB();

    {
        SkCanvasRecorder recorder (item.getWidth(), item.getHeight());
        item.draw (recorder.canvas());
        const auto lines = widget_test::drawsOf (recorder.calls(), SkDrawCall::Kind::kDrawLine);
        // Three paragraphs have two gaps between them, and each gap gets one separator.
        ASSERT_EQ (lines.size(), 2u);
        for (const auto& line : lines)
        {
            // The separator is the text colour with its own opacity replaced by 0x26, so it suits
            // a light and a dark scheme without a colour of its own.
            EXPECT_EQ (line.paint.getColor(), (textColour & 0x00ffffffu) | 0x26000000u);
            EXPECT_EQ (line.paint.getStrokeWidth(), 1.0f);
            // From the left margin to 8 units short of the right edge, inside the 4-unit inset.
            const auto bounds = line.deviceBounds();
            EXPECT_FLOAT_EQ (bounds.left(), 4.0f);
            EXPECT_FLOAT_EQ (bounds.right(), static_cast<float> (item.getWidth()) - 4.0f);
        }
        EXPECT_LT (lines[0].deviceBounds().top(), lines[1].deviceBounds().top());
        EXPECT_TRUE (widget_test::drawsOf (recorder.calls(), SkDrawCall::Kind::kDrawRect).empty());
    }

    // Set by hand here; in use it is a click that sets it. The recorder below is a new one, so the
    // earlier drawing does not count.
    item.copied = true;
    SkCanvasRecorder recorder (item.getWidth(), item.getHeight());
    item.draw (recorder.canvas());
    const auto rects = widget_test::drawsOf (recorder.calls(), SkDrawCall::Kind::kDrawRect);
    ASSERT_EQ (rects.size(), 1u);
    const auto background = item.findColour (PopupMenu::backgroundColourId).getARGB();
    // The background at opacity 0xe6 covers the whole item, so the report shows through only
    // faintly behind the message. The separators are not drawn at all in this state.
    EXPECT_EQ (rects[0].paint.getColor(), (background & 0x00ffffffu) | 0xe6000000u);
    EXPECT_EQ (rects[0].rect, SkRect::MakeWH (static_cast<float> (item.getWidth()), static_cast<float> (item.getHeight())));
    EXPECT_TRUE (widget_test::drawsOf (recorder.calls(), SkDrawCall::Kind::kDrawLine).empty());
    item.setLookAndFeel (nullptr);
}

/** The first and last columns where the item's drawing is mostly opaque (the text; the
    separators are faint), drawn on a canvas wider than the item. */
struct InkColumns
{
    // Minus one means that no ink was found. Both ends are columns that hold ink, so they can be
    // compared directly with the item's width.
    int left = -1;
    int right = -1;
};

InkColumns inkColumns (LMXDiagnostic::TextCaches& item)
{
    // The extra 200 columns catch text that runs past the item's right edge. On a canvas of the
    // item's own width it would be cut off and the fault would not be seen.
    const int width = item.getWidth() + 200;
    const int height = item.getHeight();
    // Starts fully transparent, so the opacity of a pixel tells whether something was drawn there.
    std::vector<uint32_t> pixels (static_cast<size_t> (width * height), 0u);
    // The surface draws straight into the vector. The vector must therefore outlive it, and the
    // row length has to match the width exactly.
    auto surface = SkSurface::MakeRasterDirect (SkImageInfo::MakeN32Premul (width, height), pixels.data(),
                                                static_cast<size_t> (width) * sizeof (uint32_t));
    item.draw (surface->getCanvas());

    InkColumns ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[static_cast<size_t> (y * width + x)] >> 24) > 0x80u)
            {
                // The first column found replaces the -1; after that the smaller one wins. The
                // right end needs no such case, since any column is larger than -1.
                ink.left = ink.left < 0 ? x : std::min (ink.left, x);
                ink.right = std::max (ink.right, x);
            }
    return ink;
}

/** A kept copy's path of `length` characters: folders of `folderLength` characters under /home,
    then the file's name. */
std::string keptCopyPath (size_t length, size_t folderLength)
{
    // The file part has 26 characters and the start has 5. For a length of 45 with folders of 12
    // the room is 13. A folder of 12 would leave space for a separator alone, so it is shortened
    // to 11, and a last folder of one character brings the path to exactly 45.
    const std::string file = "/com.quaverly.json.damaged";
    std::string path = "/home";
    while (path.size() + file.size() + 1 < length)
    {
        // What is left after this folder's separator; never just room for another separator.
        const auto room = length - file.size() - path.size() - 1;
        auto folder = std::min (folderLength, room);
        if (room - folder == 1)
            --folder;
        path.append (1, '/').append (folder, 'f');
    }
    return path + file;
}

TEST_F (DiagnosticItem, NoticeLinesWrapWithinTheWidthGivenAndTheOtherRowsKeepTheirs)
{
    // A host's values: without a notice, the widest of their rows sets the width, whatever
    // width is given.
    Info info { { "architecture", "x86_64" }, { "version", "3.15.0" }, { "format", "VST3" }, { "scale", "1.00" },
                { "sampleRate", "48" },       { "bufferSize", "512" }, { "latency", "20" },
                { "channels", "Stereo -> Stereo" } };
    LMXDiagnostic::TextCaches plain (info, {}, {}, [] {});
    // A limit of 100 is less than these rows need, and the assertions below show that it is not
    // applied to them. The upper bound of 393 makes sure that in the cases with that limit the
    // notice alone is what wraps.
    plain.measure (100);
    const auto fixedWidth = plain.getWidth();
    ASSERT_GT (fixedWidth, 100);
    ASSERT_LT (fixedWidth, 393);

    struct Case
    {
        // wraps states whether the notice is expected to be too wide. It is checked against the
        // measured width first, so a change of font cannot quietly turn a wrapping case into one
        // that fits.
        const char* what;
        size_t pathLength;
        size_t folderLength;
        bool unsavedToo;
        int maximumWidth;
        bool wraps;
    };
    const Case cases[] = {
        { "a short path with room to spare", 40, 10, false, 2000, false },
        { "a home folder's path", 45, 12, false, 393, true },
        { "a deep path", 160, 20, false, 393, true },
        { "a folder name longer than the width, broken anywhere", 220, 200, false, 393, true },
        { "two notices in the wider editor", 300, 30, true, 513, true },
        { "a width narrower than the other rows", 120, 20, false, 100, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto path = keptCopyPath (c.pathLength, c.folderLength);
        // Checks the helper itself, as a path of another length would make the case test something
        // else than its name says.
        ASSERT_EQ (path.size(), c.pathLength);
        auto withNotice = info;
        withNotice["preferencesNotice"] = String ("damaged file replaced, kept as " + path + "\n");
        if (c.unsavedToo)
            withNotice["preferencesNotice"] += "changes not saved, " + String (path) + " cannot be written: Permission denied\n";

        LMXDiagnostic::TextCaches unlimited (withNotice, {}, {}, [] {});
        // Measured without a limit, this item gives the natural size to compare with.
        unlimited.measure();
        LMXDiagnostic::TextCaches item (withNotice, {}, {}, [] {});
        item.measure (c.maximumWidth);

        // The rows' own rule when everything fits; otherwise the width given, but never less
        // than the other rows need.
        ASSERT_EQ (unlimited.getWidth() > c.maximumWidth, c.wraps) << unlimited.getWidth();
        if (! c.wraps)
        {
            EXPECT_EQ (item.getBounds(), unlimited.getBounds());
            continue;
        }
        // The larger of the two widths wins: with a limit of 393 the item is 393 wide, and with a
        // limit of 100 it stays as wide as the ordinary rows need.
        EXPECT_EQ (item.getWidth(), std::max (c.maximumWidth, fixedWidth));
        EXPECT_GT (item.getHeight(), unlimited.getHeight()) << "the notice takes more lines";

        // The text stays inside the item, clear of its right margin, and the rows start at the
        // left margin, where they start without wrapping.
        const auto wrapped = inkColumns (item);
        // The last inked column may be the width minus 19, so at least 18 columns on the right
        // stay clear. This also catches a long word that was not broken.
        EXPECT_LE (wrapped.right, item.getWidth() - 19);
        EXPECT_EQ (wrapped.left, inkColumns (unlimited).left);
    }
}

TEST_F (DiagnosticItem, EveryFilesNoticeWrapsWithinTheWidthGiven)
{
    Info info { { "architecture", "x86_64" }, { "version", "3.15.0" }, { "format", "Standalone" }, { "scale", "1.00" },
                { "sampleRate", "48" },       { "bufferSize", "512" }, { "latency", "20" },
                { "channels", "Stereo -> Stereo" } };
    LMXDiagnostic::TextCaches plain (info, {}, {}, [] {});
    // The same reference as in the test before: how wide the ordinary rows are when no notice is
    // among them.
    plain.measure (100);
    const auto fixedWidth = plain.getWidth();

    const auto path = keptCopyPath (160, 20);
    // Goes through the table of notices, so a kind added there later is measured here without a
    // change to the test.
    for (const auto& notice : LMXDiagnostic::kFileNotices)
    {
        SCOPED_TRACE (notice.key);
        auto withNotice = info;
        withNotice[notice.key] = String (path + " is damaged (syntax error) and is left as it is\n");

        LMXDiagnostic::TextCaches unlimited (withNotice, {}, {}, [] {});
        unlimited.measure();
        LMXDiagnostic::TextCaches item (withNotice, {}, {}, [] {});
        item.measure (393);

        // Without a limit each notice has to be wider than 393, or the comparison of heights below
        // would prove nothing.
        ASSERT_GT (unlimited.getWidth(), 393);
        EXPECT_EQ (item.getWidth(), std::max (393, fixedWidth));
        EXPECT_GT (item.getHeight(), unlimited.getHeight()) << "the notice takes more lines";
        const auto wrapped = inkColumns (item);
        EXPECT_LE (wrapped.right, item.getWidth() - 19);
        // At the left margin: a wrapped line may begin with a glyph whose ink starts a pixel
        // further out than the first glyph of any unwrapped line.
        EXPECT_LE (std::abs (wrapped.left - inkColumns (unlimited).left), 1);
    }
}

TEST_F (DiagnosticItem, EveryPaintShowsTheCurrentLoadsAndAGoneRecordLoads)
{
    // Both records start out unmeasured. The item is given them once, and what the test changes
    // later reaches it through the records alone.
    auto dsp = usage (-1.0f);
    auto gpu = usage (-1.0f);
    LMXDiagnostic::TextCaches item ({}, dsp, gpu, [] {});
    item.measure();
    Image image (Image::ARGB, item.getWidth(), item.getHeight(), true);

    // Paints first and reads the rows afterwards, so the text seen is what this paint has put
    // together, not what measuring left behind.
    const auto paintAndRead = [&] {
        Graphics g (image);
        item.paint (g);
        return LMXDiagnostic::joinText (item.rows);
    };

    EXPECT_TRUE (paintAndRead().contains ("DSP Usage: Loading...\nGPU Usage: Loading...\n"));
    dsp->load = 4.25f;
    gpu->load = 7.5f;
    // 4.25 lies exactly between two decimals and comes out as 4.2, while 7.5 is cut to 7 for the
    // GPU.
    EXPECT_TRUE (paintAndRead().contains ("DSP Usage: 4.2%\nGPU Usage: 7%\n"));

    // The item never keeps a record alive.
    gpu.reset();
    EXPECT_TRUE (paintAndRead().contains ("GPU Usage: Loading...\n"));
}

/** The clipboard as the editor's copy action writes it. */
class FakeClipboard final : public LMXClipboard
{
public:
    String getText() override { return text; }
    void setText (const String& t) override
    {
        text = t;
        // Counting the writes lets a test tell one copy from several, which the text alone would
        // not show.
        ++writes;
    }
    String text;
    int writes = 0;
};

TEST_F (DiagnosticItem, TheMenuSwitchesMeasuringOnAndAClickCopiesThenClosesIt)
{
    // Collecting the values runs the preferences self-test, which writes to disk, so it gets a
    // folder of its own.
    test_support::ScopedConfigFolder config;
    auto dsp = usage (5.0f);
    auto gpu = usage (5.0f);
    // The delay before the menu closes runs on this clock, so the test can stop one millisecond
    // short of it without waiting.
    qvr_test::ManualClock clock;
    FakeClipboard clipboard;

    LMXDiagnostic::Sources sources;
    sources.audioParams.set (hostConfiguration (48000.0, 256, 20, 1, 1));
    // Captures by reference and builds the report when it is called, so the copied loads are those
    // at the click and not those from when the menu was made.
    const auto copy = [&] {
        const auto info = LMXDiagnostic::collectInfo (sources, false);
        clipboard.setText (LMXDiagnostic::joinText (LMXDiagnostic::formatReport (info, dsp, gpu, false)));
    };

    auto menu = LMXDiagnostic::getPopupMenu (LMXDiagnostic::collectInfo (sources, true), dsp, gpu, nullptr, copy, clock);
    // Both records were made with a load of 5. Building the menu switches the measuring on and
    // sets the loads back to -1, so an old figure is not shown as a current one.
    EXPECT_TRUE (dsp->enabled.load());
    EXPECT_TRUE (gpu->enabled.load());
    EXPECT_EQ (dsp->load.load(), -1.0f);
    EXPECT_EQ (gpu->load.load(), -1.0f);

    PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    const auto& entry = it.getItem();
    EXPECT_EQ (entry.itemID, 351);
    EXPECT_TRUE (entry.text.isEmpty());
    EXPECT_EQ (entry.subMenu, nullptr);
    // The menu holds a wrapper that takes care of closing, and the report is the wrapper's
    // content. Both casts are asserted before use.
    auto* wrapper = dynamic_cast<LMXPopupMenu::CustomComponent*> (entry.customComponent.get());
    ASSERT_NE (wrapper, nullptr);
    // An item triggered automatically would close the menu at the click. Here the menu has to stay
    // open so that the copied message can be read.
    EXPECT_FALSE (wrapper->isTriggeredAutomatically());
    auto* content = dynamic_cast<LMXDiagnostic::TextCaches*> (wrapper->getContent());
    ASSERT_NE (content, nullptr);
    int w = 0, h = 0;
    wrapper->getIdealSize (w, h);
    EXPECT_EQ (w, content->getWidth());
    EXPECT_EQ (h, content->getHeight());
    // The report is the menu's only entry.
    EXPECT_FALSE (it.next());

    // A click copies the clipboard form with the loads of that moment, shows the copied
    // message and closes the menus 850 ms later.
    dsp->load = 2.5f;
    // The click is delivered straight to the content; the menu has not been shown on the screen in
    // this test.
    content->mouseDown (widget_test::mouseAt (*content, { 5.0f, 5.0f }));
    EXPECT_EQ (clipboard.writes, 1);
    EXPECT_TRUE (clipboard.text.startsWith ("# Fenwa Info\n"));
    EXPECT_TRUE (clipboard.text.contains ("DSP Usage: 2.5%\n"));
    // 20 samples at 48 kHz are 0.417 ms, shown with one decimal.
    EXPECT_TRUE (clipboard.text.contains ("Latency: 20 (0.4 ms)\n"));
    EXPECT_TRUE (clipboard.text.endsWith ("Prefs Test: Passed\n"));
    EXPECT_TRUE (content->copied);
    EXPECT_TRUE (wrapper->isDismissPending());
    // One millisecond before the end the closing is still pending, and the next step completes the
    // 850 ms. Together they fix the delay exactly.
    clock.advanceMs (849);
    EXPECT_TRUE (wrapper->isDismissPending());
    clock.advanceMs (1);
    EXPECT_FALSE (wrapper->isDismissPending());
}
} // namespace
} // namespace juce

namespace juce
{
namespace
{
// JUCE runs its menus as modal components, so their number tells whether one is open. It would
// count another modal window as well, and these tests open none.
bool aMenuIsOpen() { return ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

/** The diagnostics menu as the editor shows it, opened from a focused window. */
class DiagnosticMenuOnScreen : public DiagnosticItem
{
protected:
    void SetUp() override
    {
        DiagnosticItem::SetUp();
        if (IsSkipped())
            return;
        window = std::make_unique<widget_test::DesktopWindow> (300, 200);
        opener.setBounds (10, 10, 60, 20);
        opener.setWantsKeyboardFocus (true);
        window->addAndMakeVisible (opener);
        // The opener has to have the focus before a menu is shown, as it would when a user opens
        // the menu from a button.
        ASSERT_TRUE (widget_test::DesktopWindow::focus (opener));
        // Counted after the fixture's own window is up, so a return to this number means that the
        // menu windows are gone and only this window is left.
        windowsBefore = Desktop::getInstance().getNumComponents();
    }

    void TearDown() override
    {
        // Dismissing takes effect through the message loop, so both waits follow: first for the
        // modal state to end, then for the windows to leave the desktop. The opener's window may
        // go only after that.
        PopupMenu::dismissAllActiveMenus();
        qvr_test::waitUntil ([] { return ! aMenuIsOpen(); }, 5.0);
        qvr_test::waitUntil ([this] { return Desktop::getInstance().getNumComponents() <= windowsBefore; }, 5.0);
        window.reset();
        DiagnosticItem::TearDown();
    }

    LMXDiagnostic::TextCaches* showAndFind (PopupMenu menu)
    {
        menu.showMenuAsync (PopupMenu::Options().withTargetComponent (&opener).withStandardItemHeight (22),
                            [] (int) {});
        // The menu opens asynchronously. Without an open menu there is nothing to search, and the
        // null result makes the caller's assertion fail.
        if (! qvr_test::waitUntil ([] { return aMenuIsOpen(); }))
            return nullptr;
        LMXDiagnostic::TextCaches* found = nullptr;
        // The search is repeated until the item is found and is really showing, since a menu
        // window may be on the desktop before its content is visible.
        qvr_test::waitUntil ([&] {
            auto& desktop = Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents() && found == nullptr; ++i)
                found = findIn (*desktop.getComponent (i));
            return found != nullptr && found->isShowing();
        });
        return found;
    }

    // Searches depth first through the children and returns the first match; the item sits inside
    // the menu's wrapper and not directly in the window.
    static LMXDiagnostic::TextCaches* findIn (Component& root)
    {
        if (auto* item = dynamic_cast<LMXDiagnostic::TextCaches*> (&root))
            return item;
        for (auto* child : root.getChildren())
            if (auto* item = findIn (*child))
                return item;
        return nullptr;
    }

    qvr_test::ManualClock clock;
    std::unique_ptr<widget_test::DesktopWindow> window;
    Component opener;
    int windowsBefore = 0;
};

TEST_F (DiagnosticMenuOnScreen, ScreenshotsInBothThemesWithTheCopiedMessage)
{
    // The menu's values come from collectInfo, which writes its self-test entry, so this keeps it
    // away from the user's own preferences.
    test_support::ScopedConfigFolder config;
    auto dsp = usage (3.24f);
    auto gpu = usage (0.5f);
    LMXDiagnostic::Sources sources;
    sources.audioParams.set (hostConfiguration (48000.0, 512, 20, 1, 1));
    sources.wrapperType = AudioProcessor::wrapperType_VST3;

    for (const int scheme : { 0, 1 })
    {
        lookAndFeel->lookAndFeel.setColourScheme (scheme);
        opener.setLookAndFeel (&lookAndFeel->lookAndFeel);
        auto menu = LMXDiagnostic::getPopupMenu (LMXDiagnostic::collectInfo (sources, true), dsp, gpu, nullptr, [] {}, clock);
        // Measuring restarted the records; show a measurement as the threads would make one.
        dsp->load = 3.24f;
        // Building the menu has set both loads to -1, so without these two lines the pictures
        // would show "Loading..." instead of figures.
        gpu->load = 0.5f;

        auto* item = showAndFind (std::move (menu));
        ASSERT_NE (item, nullptr);
        auto* menuWindow = item->getTopLevelComponent();
        const auto name = std::string ("diagnostics_popup_") + (scheme == 1 ? "dark" : "light");
        // Drawn at twice the size, which the area used for counting pixels below has to take into
        // account.
        const auto shot = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 2.0f);
        EXPECT_FALSE (qvr_test::writeScreenshot (name, shot).empty());

        // The report is drawn in the menu's text colour over its background: many pixels of the
        // item are nearly as bright (or dark) as the text.
        const auto text = Colour (item->findColour (PopupMenu::textColourId).getARGB());
        const auto background = Colour (item->findColour (PopupMenu::backgroundColourId).getARGB());
        // The item's place in the window is in logical units; times two it matches the pixels of
        // the snapshot.
        const auto area = menuWindow->getLocalArea (item, item->getLocalBounds()) * 2;
        int inked = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                // A pixel counts as ink when its brightness is nearer to the text's than to the
                // background's, which works for dark on light and for light on dark.
                const auto b = shot.getPixelAt (x, y).getBrightness();
                if (std::abs (b - text.getBrightness()) < std::abs (b - background.getBrightness()))
                    ++inked;
            }
        EXPECT_GT (inked, 2000);
        // The upper limit matters as much as the lower one: a filled or inverted item would have
        // plenty of such pixels, but text covers less than a quarter.
        EXPECT_LT (inked, area.getWidth() * area.getHeight() / 4);

        // Clicked: the copied message over the whole item.
        item->mouseDown (widget_test::mouseAt (*item, { 10.0f, 10.0f }));
        const auto copied = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 2.0f);
        EXPECT_FALSE (qvr_test::writeScreenshot (name + "_copied", copied).empty());

        PopupMenu::dismissAllActiveMenus();
        // The next scheme starts only when the old menu is gone, or the search could find the item
        // of the previous round.
        ASSERT_TRUE (qvr_test::waitUntil ([this] { return Desktop::getInstance().getNumComponents() <= windowsBefore; }));
        opener.setLookAndFeel (nullptr);
    }
}
TEST_F (DiagnosticMenuOnScreen, ScreenshotsOfAPreferencesNoticeInBothThemes)
{
    test_support::ScopedConfigFolder config;
    LMXDiagnostic::Sources sources;
    sources.audioParams.set (hostConfiguration (48000.0, 512, 20, 1, 1));
    sources.wrapperType = AudioProcessor::wrapperType_VST3;

    for (const int scheme : { 0, 1 })
    {
        lookAndFeel->lookAndFeel.setColourScheme (scheme);
        opener.setLookAndFeel (&lookAndFeel->lookAndFeel);
        auto info = LMXDiagnostic::collectInfo (sources, true);
        // Put into the map by hand, so the picture does not depend on damaging files. Each line
        // ends with a line feed, as collectInfo would give it.
        info["preferencesNotice"] = "damaged file replaced, kept as /home/someone/.config/com.quaverly.json.damaged\n"
                                    "changes not saved, /home/someone/.config/com.quaverly.0031.json cannot be written: "
                                    "Permission denied\n";
        // As the editor with its advanced pane closed shows it: room for 392 units right of the
        // Diagnostics button.
        auto* item = showAndFind (LMXDiagnostic::getPopupMenu (info, nullptr, nullptr, nullptr, [] {}, clock, 392));
        ASSERT_NE (item, nullptr);
        auto* menuWindow = item->getTopLevelComponent();
        const auto shot = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 2.0f);
        EXPECT_FALSE (qvr_test::writeScreenshot (std::string ("diagnostics_popup_preferences_notice_") + (scheme == 1 ? "dark" : "light"), shot)
                          .empty());

        // The notice's lines are measured with the rest, and wrap: its longest line alone is
        // wider than the item, which is as wide as the room and shown whole.
        LMXParagraph longest;
        longest.reset (false);
        auto bold = LMXDiagnostic::makeBaseStyle();
        bold.fontId = LMXFontIds::textBold;
        longest.addText ("changes not saved, /home/someone/.config/com.quaverly.0031.json cannot be written: Permission denied", bold);
        // Laid out at 1000 units the line does not wrap, so its natural width can be compared with
        // the 392 available.
        longest.layout (1000.0f);
        EXPECT_GT (longest.paragraph->getLongestLine(), 392.0f);
        EXPECT_EQ (item->getWidth(), 392);
        // The item may be as wide as the room given, but the menu window must not cut it off on
        // the right.
        EXPECT_LE (menuWindow->getLocalArea (item, item->getLocalBounds()).getRight(), menuWindow->getWidth());

        PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (qvr_test::waitUntil ([this] { return Desktop::getInstance().getNumComponents() <= windowsBefore; }));
        // The opener is a member that outlives the loop, so it is taken off the look-and-feel
        // before the scheme changes again.
        opener.setLookAndFeel (nullptr);
    }
}

TEST_F (DiagnosticMenuOnScreen, ScreenshotsOfEveryFilesNoticeInBothThemes)
{
    test_support::ScopedConfigFolder config;
    LMXDiagnostic::Sources sources;
    sources.audioParams.set (hostConfiguration (48000.0, 512, 20, 1, 1));
    // The Standalone is the format that has a settings file, so this is the one setup in which the
    // three notices can appear together.
    sources.wrapperType = AudioProcessor::wrapperType_Standalone;
    // A long parser message with brackets and quotes in it, followed by two paths: much more than
    // one line of the item can hold.
    sources.userPresetsProblem = "/home/someone/Music/Quaverly/QvrUserPresets.json is damaged (parse error at line 1, "
                                 "column 24: syntax error while parsing value - unexpected end of "
                                 "input; expected '[', '{', or a literal) and is left as it is; a copy is kept as "
                                 "/home/someone/Music/Quaverly/QvrUserPresets.json.damaged";
    // The second kind of notice is a list, since several overlays can each have something to tell;
    // a single entry is enough for the picture.
    sources.translationsNotices = { "/home/someone/.local/share/Quaverly/v3.15.0/0031_i18n.gz: cannot be read, it is a folder; "
                                    "left as it is, the plug-in's own translations are drawn instead" };
    sources.settingsFileNotice = "damaged (it is empty), moved aside as /home/someone/.config/Fenwa.settings.damaged; "
                                 "started from the default settings";

    for (const int scheme : { 0, 1 })
    {
        lookAndFeel->lookAndFeel.setColourScheme (scheme);
        opener.setLookAndFeel (&lookAndFeel->lookAndFeel);
        const auto info = LMXDiagnostic::collectInfo (sources, true);
        // No load records are handed over here, so the two usage rows show their loading text and
        // the picture is the same in each run.
        auto* item = showAndFind (LMXDiagnostic::getPopupMenu (info, nullptr, nullptr, nullptr, [] {}, clock, 392));
        ASSERT_NE (item, nullptr);
        auto* menuWindow = item->getTopLevelComponent();
        const auto shot = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 2.0f);
        EXPECT_FALSE (qvr_test::writeScreenshot (std::string ("diagnostics_popup_files_notices_") + (scheme == 1 ? "dark" : "light"), shot)
                          .empty());

        // All three wrap inside the room the editor gives, the item shown whole.
        EXPECT_EQ (item->getWidth(), 392);
        EXPECT_LE (menuWindow->getLocalArea (item, item->getLocalBounds()).getRight(), menuWindow->getWidth());
        // Read from the rows of the item on the screen, which shows that the three notices reached
        // the menu and not just the map.
        EXPECT_TRUE (LMXDiagnostic::joinText (item->rows).contains ("User Presets: "));
        EXPECT_TRUE (LMXDiagnostic::joinText (item->rows).contains ("Translations: "));
        EXPECT_TRUE (LMXDiagnostic::joinText (item->rows).contains ("Settings File: "));

        PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (qvr_test::waitUntil ([this] { return Desktop::getInstance().getNumComponents() <= windowsBefore; }));
        opener.setLookAndFeel (nullptr);
    }
}
} // namespace
} // namespace juce
