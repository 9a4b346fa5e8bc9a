#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LMXUserPrefs.h"
#include "gui/toolkit/LMXClock.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXTextStyle.h"
#include "processor/LMXAudioProcessor.h"
#include "util/QVRChecked.h"

class SkCanvas;

/** The source revision the plug-in was built from (a short commit id); set by the build. */
extern const char* const kBuildIdentifier;

namespace juce
{
class LMXAudioProcessorEditor;

/** The diagnostics report: a short description of the running instance, its host and the
    machine, shown live inside the editor's "Diagnostics" menu and copied to the clipboard as
    plain text for support requests.

    `collectInfo` gathers the values (and runs a write-and-read-back test of the preferences
    store); `formatReport` lays them out as styled runs in one of two forms: the compact popup
    form the menu item draws, and the clipboard form with "# " and "### " headings. The menu item
    (`TextCaches` inside an `LMXPopupMenu::CustomComponent`) redraws its report every second so
    the DSP and GPU load figures stay live, and a click on it copies the clipboard form.

    Building the menu switches both load measurements on (they cost time on the audio and render
    threads, so they run only while someone looks); the editor's menu-result handler switches
    them off again.

    A class of static functions; it keeps no state. Message thread throughout; the load records
    are written by the audio and render threads and only read here, once per record per report.
*/
class LMXDiagnostic
{
public:
    /** Diagnostics values by key ("version", "sampleRate", ...). A key may be absent. */
    using Info = std::map<std::string, String>;

    /** One run of the report: its text (line feeds included) in its style. Joined in order
        without separators, the runs' texts are the plain-text report. */
    struct ReportRow
    {
        String text;
        LMXTextStyle style;
    };
    using StyledText = ReportRow;
    using Report = std::vector<ReportRow>;

    /** The result id of the diagnostics item: the menu id of action 26 with argument 0. */
    static constexpr int kDiagnosticsItemId = 351;
    static constexpr int kDiagnosticsRefreshMs = 1000;
    static constexpr int kDiagnosticsDismissDelayMs = 850;

    /** The self-test's entry in the maker's preferences domain. */
    static constexpr const char* kPrefsTestKey = "Diagnostic";

    //==============================================================================
    // The report

    /** The report of `info` and the two load records (either may be empty) in the popup form
        (forPopup) or the clipboard form. No side effects. */
    static Report formatReport (Info info, std::shared_ptr<LMXAudioProcessor::CPUUsage> dspUsage,
                                std::shared_ptr<LMXAudioProcessor::CPUUsage> gpuUsage, bool forPopup);

    /** The runs' texts joined in order: the clipboard text. */
    static String joinText (const Report& report);

    /** The style every run starts from: regular text font, black, left, size 14. */
    static LMXTextStyle makeBaseStyle();

    /** Appends the text and a line feed, centred in the italic face. */
    static void addHeadingRow (Report& report, const LMXTextStyle& base, const String& text);

    /** Appends the label (base style), the value (bold face) and a line feed (base style). */
    static void addEntryRows (Report& report, const LMXTextStyle& base, const String& label, const String& value);

    /** "Loading..." when there is no record or nothing was measured since its restart (a load
        below 0); otherwise the load with one decimal and "%" ("3.2%"). */
    static String dspLoadText (const LMXAudioProcessor::CPUUsage* usage);

    /** "Loading..." likewise; otherwise "< 1%" below 1, else the whole percent ("12%"). */
    static String gpuLoadText (const LMXAudioProcessor::CPUUsage* usage);

    /** The latency in milliseconds from the "latency" (samples) and "sampleRate" (kHz) texts:
        enough decimals to show the first significant digit of a value below 1 ("0.4", "0.10"),
        whole milliseconds from 1 on ("1"); "?" when the rate gives no finite result. */
    static String latencyText (const String& latencySamples, const String& sampleRateKHz);

    //==============================================================================
    // Collecting the values

    /** Everything `collectInfo` reads of an editor, its processor and its host. */
    struct Sources
    {
        /** JUCE's wrapper type of the processor. */
        int32_t wrapperType = 0;
        /** The latest audio configuration the editor received; invalid before the first. */
        QVRChecked<LMXAudioProcessor::AudioParamsForUI> audioParams;
        /** The host's display scale factor as the editor last received it. */
        float hostScale = 1.0f;
        /** The source of every preset of the preset controller's list (0 factory, 1 user). */
        std::vector<int32_t> presetSources;
        /** The editor's preferences; null for none. */
        const LMXUserPrefs* prefs = nullptr;
        /** The current settings as a link; asked for the clipboard form only. */
        std::function<String()> settingsURL;
        /** The renderer the editor's OpenGL context draws with; empty while unknown. */
        String glRenderer;
        /** JUCE's description of the host ("Unknown" for hosts it does not recognise). */
        String hostDescription;
        /** Seconds since 1970, for the preferences self-test (the system clock when empty). */
        std::function<int64_t()> secondsSinceEpoch;
        /** What is wrong with the user presets file (see
            `LMXPresetController::describeUserFileProblem`); none when nothing is. */
        std::optional<String> userPresetsProblem;
        /** One line per translations overlay that was not taken whole (see
            `LMDrawingJSON::getOverlayNotices`). */
        std::vector<std::string> translationsNotices;
        /** What the Standalone's settings file check did at this start (see
            `QVRSettingsFileNotice`); empty in a plug-in. */
        String settingsFileNotice;
    };

    /** The values of the report. The preferences self-test runs in both forms; the host, the
        settings link, the system values and the preferences list only for the clipboard. The
        files' notices (`kFileNotices`) are present in both forms when there is something to
        tell. */
    static Info collectInfo (const Sources& sources, bool forPopup);

    /** The same for an editor: its processor, configuration, presets, preferences and GL
        renderer, and the host JUCE detects. */
    static Info collectInfo (LMXAudioProcessorEditor& editor, bool forPopup);

    /** Fills the files' sources for a processor: the user presets file's problem (read only,
        nothing written), the notices of the translations overlay of the process's shared drawing
        data (the one the editor draws with) and, in the Standalone only, what its settings file
        check did at this start. The overlay is merged here when no translated label has merged it
        yet (once per drawing data, as any translated lookup would, which installs the plug-in's
        own overlay where no file is), so that the report names a damaged overlay whatever the
        language. */
    static void collectFileNotices (Sources& sources, LMXAudioProcessor& processor);

    /** A notice of the report: its key in the values (one or more lines) and the label of each
        of its rows. Each line is a row in both forms, shown only when there is something to
        tell: the popup puts the rows above its hint in this order, the clipboard the preference
        notes in its preferences block and the others after its first block's rows. */
    struct FileNotice
    {
        const char* key;
        const char* label;
    };
    static constexpr FileNotice kPreferencesNotice { "preferencesNotice", "Preferences: " };
    static constexpr FileNotice kUserPresetsNotice { "userPresetsNotice", "User Presets: " };
    static constexpr FileNotice kTranslationsNotice { "translationsNotice", "Translations: " };
    static constexpr FileNotice kSettingsFileNotice { "settingsFileNotice", "Settings File: " };
    static constexpr std::array<FileNotice, 4> kFileNotices { kPreferencesNotice, kUserPresetsNotice,
                                                              kTranslationsNotice, kSettingsFileNotice };

    /** Writes the seconds as text under "Diagnostic" in the maker's domain, synchronises and
        reads it back: "Passed" when the store took it and gives it back unchanged, else
        "Failed". The entry stays in the user's preferences. */
    static String runPreferencesSelfTest (int64_t nowSeconds);

    /** What the user must know of the preference files of this process, one line each: a
        damaged file that defaults replaced ("damaged file replaced, kept as <copy>"), a domain
        whose changes its file does not take ("changes not saved, <file> cannot be written:
        Permission denied"). Empty when all is well. Both forms of the report show each line as
        a "Preferences: " row (the clipboard form in its preferences block), from the values'
        "preferencesNotice" entry, which is present only when there is something to tell. */
    static String preferenceFilesNotice();

    /** The current time in whole seconds since 1970. */
    static int64_t currentSeconds();

    /** A channel layout's name for the "channels" value: JUCE's description of the layout's
        channel set, "Quadraphonic" shortened to "Quad" and " Surround" dropped ("5.1", "Stereo").
        A number outside the layout table names the empty set. */
    static String channelLayoutName (int layoutNumber);

    /** Whether preference a's label sorts before b's as byte strings; an id the preferences do
        not hold has the empty label. */
    static bool byPreferenceLabel (const LMXUserPrefs& prefs, LMXUserPrefs::Prefs a, LMXUserPrefs::Prefs b);

    /** One line per preference, "label: value name\n", ordered by label. */
    static String preferencesText (const LMXUserPrefs& prefs);

    /** The operating system as the report names it: JUCE's name and the kernel release. */
    static String operatingSystemText();

    //==============================================================================
    // The menu

    /** The content of the diagnostics item: draws the popup form of the report, rebuilt at
        every paint from the values it was made with and the current loads; a click copies the
        report (through `onCopy`) and shows "Diagnostics copied to clipboard" from then on. */
    class TextCaches : public Component
    {
    public:
        TextCaches (Info info, std::weak_ptr<LMXAudioProcessor::CPUUsage> dspUsage,
                    std::weak_ptr<LMXAudioProcessor::CPUUsage> gpuUsage, std::function<void()> onCopy);
        ~TextCaches() override;

        /** Formats the popup form once, measures its lines and takes the size that fits them:
            the widest line + 24 by the lines' height with their gaps + 4.

            A notice (`kFileNotices`) holds whole file paths and can be far wider than any other
            row; when the widest line would make the item wider than `maximumWidth`, the item
            takes that width (or that of the widest other row, if wider) and the notice lines
            wrap inside it. The other rows keep their size and places. */
        void measure (int maximumWidth = std::numeric_limits<int>::max());

        /** One piece of a line: the part of a run's text that the line shows. */
        struct LinePiece
        {
            String text;
            size_t row = 0;
        };

        /** The report's lines: each a group of consecutive runs of equal justification. A run that
            ends a line (the last run, or one followed by another justification) contributes only
            its text before the first line feed, so a line never ends in an empty text line. A
            run that contributes nothing still starts the line its justification asks for. */
        static std::vector<std::vector<LinePiece>> splitIntoLines (const Report& rows);

        /** Fills `lines` (expected empty) with one paragraph per line of `rows`, each run in
            `colour`. */
        void setLines (std::vector<LMXParagraph>& lines, uint32_t colour) const;

        /** The report (or the copied message) on a Skia canvas in the item's units. */
        void draw (SkCanvas* canvas);

        void paint (Graphics& g) override;

        /** Copies, shows the copied message, and lets the enclosing item close the menus. */
        void mouseDown (const MouseEvent& event) override;

        const Info info;
        bool copied = false;
        float idealWidth = 0.0f;
        float idealHeight = 0.0f;
        /** Where the lines wrap when the notice lines had to (the widest line that fits the
            item); none when they are laid out at `idealWidth`. */
        std::optional<float> wrapWidth;
        Report rows;
        std::weak_ptr<LMXAudioProcessor::CPUUsage> dspUsage;
        std::weak_ptr<LMXAudioProcessor::CPUUsage> gpuUsage;
        std::function<void()> onCopy;

    private:
        void refreshRows();
        static void makeLines (const Report& report, std::vector<LMXParagraph>& lines, uint32_t colour);
    };

    /** The "Diagnostics" menu: one item showing the popup form of `info`, refreshed every
        second and closing every menu 850 ms after a click (which calls `copyFunction`). Switches
        both load records on and restarts them. The look-and-feel is not used. The item is no
        wider than `maximumWidth` unless its fixed rows are (see `TextCaches::measure`). */
    static PopupMenu getPopupMenu (Info info, std::shared_ptr<LMXAudioProcessor::CPUUsage> dspUsage,
                                   std::shared_ptr<LMXAudioProcessor::CPUUsage> gpuUsage, LookAndFeel* lookAndFeel,
                                   std::function<void()> copyFunction, LMXClock& clock = LMXClock::system(),
                                   int maximumWidth = std::numeric_limits<int>::max());

    /** Switches a load record on (true) or off, restarting its statistics either way. */
    static void setMeasuring (LMXAudioProcessor::CPUUsage* usage, bool on) noexcept;

    LMXDiagnostic() = delete;
};

} // namespace juce
