/*
 * Gathers facts about the plug-in, its host, the machine and the preference files into a
 * string-keyed map, then turns that map into styled text rows, short for a popup or longer with
 * "#" headings. Notices are put into the sources first, collectInfo builds the map from them, and
 * formatReport adds the current DSP and GPU loads, which it reads from shared atomic records
 * rather than from the map. The popup keeps its map fixed but rebuilds the rows at each paint, so
 * only the loads move. It has to be measured before it is drawn, since drawing reuses the widths
 * found then.
 */
#include "editor/LMXDiagnostic.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include <sys/utsname.h>

#include "editor/LMXNumberFormat.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXDrawWithSkia.h"
#include "gui/toolkit/LMXFontId.h"
#include "gui/toolkit/LMXPopupMenu.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "platform/prefs/QVRPreferenceFiles.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"
#include "presets/LMXPresetController.h"
#include "processor/LMXChannelLayouts.h"
#include "product/QVRProductConstants.h"
#include "util/QVRPreferences.h"
#include "util/QVRSettingsFileNotice.h"

namespace juce
{
namespace
{
    String fromStd (const std::string& text) { return String::fromUTF8 (text.data(), static_cast<int> (text.size())); }

    /** The load of a record, read once. Below 0 means not measured since the last restart. */
    std::optional<float> measuredLoad (const LMXAudioProcessor::CPUUsage* usage) noexcept
    {
        if (usage == nullptr)
            return std::nullopt;
        const float load = usage->load.load (std::memory_order_acquire);
        // The negated comparison also turns away NaN, which a plain test for below zero would let
        // through.
        if (! (load >= 0.0f))
            return std::nullopt;
        return load;
    }

    /** x rounded half away from zero through the single-precision constant just below 0.5, in
        decimal; "0" for anything that rounds to zero. */
    String roundedText (float x)
    {
        // 2.5 becomes 3 and -2.5 becomes -3. Adding exactly 0.5 would go wrong for 0.49999997:
        // that sum rounds up to 1.0 in single precision, while this one stays just below 1 and
        // truncates to 0.
        const float rounded = std::trunc (x + std::copysign (0.49999997f, x));
        // Truncating -0.3 gives negative zero, which compares equal to zero, so the formatter is
        // not handed a signed zero.
        if (rounded == 0.0f)
            return "0";
        return fromStd (LMXNumberFormat::fixed (static_cast<double> (rounded), 0));
    }

    /** The preference ids in the order the listing starts from; the listing sorts them. */
    constexpr std::array<LMXUserPrefs::Prefs, LMXUserPrefs::kNumPrefs> kPreferenceListOrder {
        LMXUserPrefs::Prefs::Language, LMXUserPrefs::Prefs::AlwaysOpenAdvPane, LMXUserPrefs::Prefs::Granularity,
        LMXUserPrefs::Prefs::DoubleClickKeyEntry, LMXUserPrefs::Prefs::DarkMode, LMXUserPrefs::Prefs::Metering,
        LMXUserPrefs::Prefs::Scrolling, LMXUserPrefs::Prefs::Tooltips, LMXUserPrefs::Prefs::HoverMarkers,
        LMXUserPrefs::Prefs::GPUAcceleration, LMXUserPrefs::Prefs::UIScale
    };

    // An id without a preference gives an empty label, which sorts ahead of the others.
    std::string labelOf (const LMXUserPrefs& prefs, LMXUserPrefs::Prefs id)
    {
        const auto* pref = prefs.find (id);
        return pref != nullptr ? pref->getLabel() : std::string();
    }

    // The space a set of laid-out lines takes. The width is that of the longest text after
    // wrapping, not the width offered to the layout.
    struct Extent
    {
        float widestLine = 0.0f;
        float height = 0.0f;
    };

    /** The lines laid out at the width: the widest of them, and their heights with a gap of 8
        above every line below one that has height. */
    Extent layOut (std::vector<LMXParagraph>& lines, float width)
    {
        Extent extent;
        for (auto& line : lines)
        {
            // The gap is added before this line's own height is known, so an empty line below a
            // filled one still takes 8. Three lines of 20 give 20 + 8 + 20 + 8 + 20 = 76.
            // TextCaches::draw steps down by the same 8, so the two have to change together.
            if (extent.height != 0.0f)
                extent.height += 8.0f;
            // The paragraph has no valid width or height until it has been laid out, so this comes
            // before both are read.
            line.layout (width);
            if (line.paragraph != nullptr && ! line.empty)
            {
                extent.widestLine = std::max (extent.widestLine, line.paragraph->getLongestLine());
                extent.height += line.paragraph->getHeight();
            }
        }
        return extent;
    }
} // namespace

//==============================================================================
LMXTextStyle LMXDiagnostic::makeBaseStyle()
{
    // The other row styles are copies of this one with a few fields changed. The black does not
    // reach the popup, where makeLines puts in the menu's text colour.
    return LMXTextStyle (LMXFontIds::textRegular, 0xff000000, 0, 0xff111111, 0, 14.0f);
}

// The row carries its own newline for the joined text. In the popup the differing justification is
// what sets a heading apart from the entries, and splitIntoLines cuts the newline off.
void LMXDiagnostic::addHeadingRow (Report& report, const LMXTextStyle& base, const String& text)
{
    // Only the face and the justification change: paragraphs pick the face by the font id.
    auto heading = base;
    heading.fontId = LMXFontIds::textItalic;
    heading.justification = 1;
    report.push_back ({ text + "\n", heading });
}

// One entry is three rows: plain label, bold value, newline. All keep the base justification, so
// splitIntoLines leaves consecutive entries together in one paragraph, broken only by these
// newlines.
void LMXDiagnostic::addEntryRows (Report& report, const LMXTextStyle& base, const String& label, const String& value)
{
    auto bold = base;
    bold.fontId = LMXFontIds::textBold;
    report.push_back ({ label, base });
    report.push_back ({ value, bold });
    report.push_back ({ "\n", base });
}

String LMXDiagnostic::dspLoadText (const LMXAudioProcessor::CPUUsage* usage)
{
    const auto load = measuredLoad (usage);
    if (! load)
        return "Loading...";
    return fromStd (LMXNumberFormat::fixed (static_cast<double> (*load), 1)) + "%";
}

String LMXDiagnostic::gpuLoadText (const LMXAudioProcessor::CPUUsage* usage)
{
    const auto load = measuredLoad (usage);
    if (! load)
        return "Loading...";
    // The load is cut down, not rounded: 37.8 shows as "37%" and 0.9 as "< 1%". A measured zero
    // also shows as "< 1%", which keeps it apart from a load not yet measured.
    const float whole = std::floor (*load);
    if (whole < 1.0f)
        return "< 1%";
    return fromStd (LMXNumberFormat::fixed (static_cast<double> (whole), 0)) + "%";
}

// Both arguments are the texts stored in the map. "512" at "44.1" is 11.61 ms and gives "12"; "24"
// at "48" is 0.5 ms and gives "0.5".
String LMXDiagnostic::latencyText (const String& latencySamples, const String& sampleRateKHz)
{
    // kHz, so the quotient is in milliseconds.
    const float ms = static_cast<float> (latencySamples.getDoubleValue())
                   / static_cast<float> (sampleRateKHz.getDoubleValue());
    // A rate of zero, or text that does not parse as a number, divides to infinity, or to NaN when
    // the latency is zero as well.
    if (! std::isfinite (ms))
        return "?";

    // Zero has no logarithm, so it skips this step and is rounded to "0" below.
    if (ms > 0.0f)
    {
        // Enough decimals for the first significant digit of a value below 1.
        const float decimals = std::ceil (std::max (0.0f, -std::log10 (ms)));
        // For 1 sample at 48 kHz, 0.0208 ms, the negated logarithm is 1.68, so two decimals are
        // used and the text is "0.02". From 1 ms up the count is 0 and the value is rounded to a
        // whole number instead.
        if (decimals != 0.0f)
            return fromStd (LMXNumberFormat::fixed (static_cast<double> (ms), static_cast<int> (decimals)));
    }

    return roundedText (ms);
}

// Styles are dropped and no separators are added, so lines break only where the rows themselves
// hold a newline.
String LMXDiagnostic::joinText (const Report& report)
{
    String text;
    for (const auto& row : report)
        text += row.text;
    return text;
}

// The two forms share one order of rows; the popup leaves out some rows and returns early with its
// closing line. The map is taken by value, and either usage record may be null.
LMXDiagnostic::Report LMXDiagnostic::formatReport (Info info, std::shared_ptr<LMXAudioProcessor::CPUUsage> dspUsage,
                                                   std::shared_ptr<LMXAudioProcessor::CPUUsage> gpuUsage, bool forPopup)
{
    Report report;
    const auto base = makeBaseStyle();
    auto note = base;
    note.fontId = LMXFontIds::textItalic;
    auto heading = base;
    heading.fontId = LMXFontIds::textItalic;
    heading.justification = 1;

    // A missing key reads as "?", but a key stored with empty text stays empty, as "format" does
    // when the wrapper type is out of range.
    const auto value = [&info] (const std::string& key) -> String {
        return info.count (key) != 0 ? info.at (key) : String ("?");
    };
    const auto entry = [&] (const char* label, const String& text) { addEntryRows (report, base, label, text); };

    const auto dspText = dspLoadText (dspUsage.get());
    const auto gpuText = gpuLoadText (gpuUsage.get());
    // collectInfo stores these two keys together, and only with valid audio parameters. Without
    // them the latency row is left out, as there is nothing to work the milliseconds out from.
    const bool hasLatency = info.count ("sampleRate") != 0 && info.count ("latency") != 0;

    addHeadingRow (report, base, (forPopup ? String() : String ("# ")) + fromStd (kProductName) + " Info");
    entry ("Architecture: ", value ("architecture"));
    entry ("Build: ", kBuildIdentifier);
    entry ("Channels: ", value ("channels"));
    entry ("DSP Usage: ", dspText);
    entry ("GPU Usage: ", gpuText);
    if (! forPopup)
        entry ("DAW: ", value ("daw"));
    entry ("Format: ", value ("format"));
    entry ("HiDPI: ", value ("scale") + "x");

    if (hasLatency)
    {
        // Written out by hand because the milliseconds are in italics. The note style differs from
        // the base in font only, so the row stays in the same paragraph as its neighbours.
        report.push_back ({ "Latency: ", base });
        report.push_back ({ value ("latency"), [&] { auto v = base; v.fontId = LMXFontIds::textBold; return v; }() });
        report.push_back ({ " (" + latencyText (value ("latency"), value ("sampleRate")) + " ms)", note });
        report.push_back ({ "\n", base });
    }

    entry ("Max Buffer Size: ", value ("bufferSize"));
    if (! forPopup)
        entry ("Presets: ", value ("numFactoryPresets") + " (Factory), " + value ("numUserPresets") + " (User)");
    entry ("Version: ", value ("version"));

    // Only when our files have let the user down: damaged, refused, or not taking changes.
    const auto addNotes = [&] (const FileNotice& notice) {
        if (info.count (notice.key) == 0)
            return;
        // A notice can hold several lines, one for each problem. Each non-empty one becomes an
        // entry with the label repeated, and blank lines are passed over.
        for (const auto& line : StringArray::fromLines (info.at (notice.key)))
            if (line.isNotEmpty())
                entry (notice.label, line);
    };
    // The preferences notice is held back here because the full report shows it under its own
    // heading, after the preference values. The keys are compared by their characters, not by
    // address.
    const auto addOtherFileNotes = [&] {
        for (const auto& notice : kFileNotices)
            if (std::string_view (notice.key) != kPreferencesNotice.key)
                addNotes (notice);
    };

    if (forPopup)
    {
        // The popup has no preferences section, so here the preferences notice is listed along
        // with the others.
        for (const auto& notice : kFileNotices)
            addNotes (notice);
        // The last row needs no newline. Its heading justification makes it a line of its own
        // below the entries.
        report.push_back ({ "Click to Copy to Clipboard", heading });
        return report;
    }

    entry ("Sample Rate: ", value ("sampleRate") + " kHz");
    entry ("Settings: ", value ("setting"));
    addOtherFileNotes();
    report.push_back ({ "\n", base });

    addHeadingRow (report, base, "### System Info");
    entry ("Model: ", value ("model"));
    entry ("OS: ", value ("os"));
    entry ("Processor: ", value ("processor"));
    entry ("Processor Cores: ", value ("cores"));
    report.push_back ({ "\n", base });

    // The preferences text ends each of its lines itself.
    addHeadingRow (report, base, "### Preferences");
    report.push_back ({ value ("preferences"), base });
    addNotes (kPreferencesNotice);
    report.push_back ({ "\n", base });

    addHeadingRow (report, base, "### Test");
    entry ("Prefs Test: ", value ("prefsTest"));
    return report;
}

//==============================================================================
int64_t LMXDiagnostic::currentSeconds()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return static_cast<int64_t> (ms) / 1000;
}

// Writes the time to a test preference, synchronises, then reads it back, in that order. As the
// value is the current second, one left over from an earlier second does not match. This really
// changes the stored preferences, so each call of collectInfo does too.
String LMXDiagnostic::runPreferencesSelfTest (int64_t nowSeconds)
{
    const auto maker = QVRPreferences::appId ({});
    const auto written = std::to_string (nowSeconds);
    QVRPreferences::Entry (kPrefsTestKey, maker).writeString (written);

    // The value is read back from this process's view of the domain, which holds it even when
    // the file refused it; only a synchronisation that reached the file makes a pass.
    const bool synchronised = QVRPreferenceFiles::appSynchronize (maker);

    // A second entry object does the reading, so the one that wrote the value is not asked about
    // its own write. Text that is not a number converts to 0 and so fails to match a real time.
    QVRPreferences::Entry entry (kPrefsTestKey, maker);
    const auto readBack = entry.readString();
    const auto number = std::atoll (readBack.c_str());

    return synchronised && entry.ok && number == nowSeconds ? "Passed" : "Failed";
}

// Checks the maker's domain and then the product's, and gives one line for each problem, or empty
// text when there is none.
String LMXDiagnostic::preferenceFilesNotice()
{
    std::string text;
    for (const auto& appId : { QVRPreferences::appId ({}), QVRPreferences::appId (kProductCode) })
    {
        if (const auto copy = QVRPreferenceFiles::damagedFileKeptAs (appId))
            text += "damaged file replaced, kept as " + copy->string() + "\n";
        // A failure to save hides a failure to read for the same domain, so a domain adds at most
        // two lines: one for a replaced file and one from this pair.
        if (const auto reason = QVRPreferenceFiles::unsavedBecause (appId))
            text += "changes not saved, " + *reason + "\n";
        else if (const auto unread = QVRPreferenceFiles::unreadBecause (appId))
            text += "settings not read, " + *unread + "\n";
    }
    return fromStd (text);
}

// Shortens the JUCE description: "5.1 Surround" becomes "5.1" and "Quadraphonic" becomes "Quad".
// Names holding neither word pass through unchanged.
String LMXDiagnostic::channelLayoutName (int layoutNumber)
{
    auto text = LMXChannelLayouts::getChannelSetForLayout (layoutNumber).getDescription();
    return text.replace ("Quadraphonic", "Quad").replace (" Surround", "");
}

// A strict comparison, as std::sort requires. It goes by character code, so capitals come before
// small letters.
bool LMXDiagnostic::byPreferenceLabel (const LMXUserPrefs& prefs, LMXUserPrefs::Prefs a, LMXUserPrefs::Prefs b)
{
    return labelOf (prefs, a) < labelOf (prefs, b);
}

String LMXDiagnostic::preferencesText (const LMXUserPrefs& prefs)
{
    // A copy is sorted because the list itself is constant. Ids without a preference take part in
    // the sort but are skipped when the text is built.
    auto ids = kPreferenceListOrder;
    std::sort (ids.begin(), ids.end(), [&prefs] (auto a, auto b) { return byPreferenceLabel (prefs, a, b); });

    std::string text;
    for (const auto id : ids)
        if (const auto* pref = prefs.find (id))
            text += pref->getLabel() + ": " + pref->getCurrentValueName() + "\n";
    return fromStd (text);
}

String LMXDiagnostic::operatingSystemText()
{
    auto text = SystemStats::getOperatingSystemName();
    // Zeroed beforehand, and used only if the call succeeds and gives a release; otherwise the
    // name stands alone.
    struct utsname names {};
    if (::uname (&names) == 0 && names.release[0] != 0)
        text << " " << String::fromUTF8 (names.release);
    return text;
}

// Keys are left out when their source has nothing to give, and formatReport relies on that: a
// missing value shows as "?" and a missing notice adds no row. Besides collecting, this runs the
// preferences self-test and synchronises the maker's domain.
LMXDiagnostic::Info LMXDiagnostic::collectInfo (const Sources& sources, bool forPopup)
{
    Info info;
    info["architecture"] = "x86_64";
    info["version"] = fromStd (kProductVersion);
    // The number is checked against the range before the cast, so an out-of-range value gives
    // empty text and is not passed on as a wrapper type.
    info["format"] = sources.wrapperType >= 0 && sources.wrapperType <= 8
                         ? String (AudioProcessor::getWrapperTypeDescription (
                               static_cast<AudioProcessor::WrapperType> (sources.wrapperType)))
                         : String();

    if (sources.audioParams.isValid())
    {
        const auto& params = sources.audioParams.get();
        // Stored in kHz, so 44100 becomes "44.1". latencyText depends on this unit to arrive at
        // milliseconds.
        info["sampleRate"] = fromStd (LMXNumberFormat::general (params.hostSampleRate / 1000.0));
        info["bufferSize"] = String (params.hostBlockSize);
        info["channels"] = channelLayoutName (params.inputLayout) + " -> " + channelLayoutName (params.outputLayout);
        info["latency"] = String (params.latencySamples);
    }

    info["scale"] = fromStd (LMXNumberFormat::fixed (static_cast<double> (sources.hostScale), 2));

    // Presets are counted by source number, 0 for factory and 1 for user; any other number is in
    // neither count.
    const auto factory = std::count (sources.presetSources.begin(), sources.presetSources.end(), 0);
    const auto user = std::count (sources.presetSources.begin(), sources.presetSources.end(), 1);
    info["numFactoryPresets"] = String (static_cast<int64> (factory));
    info["numUserPresets"] = String (static_cast<int64> (user));

    // The caller may supply the clock, which makes the value written by the self-test predictable;
    // without one the system clock is used.
    const auto now = sources.secondsSinceEpoch ? sources.secondsSinceEpoch() : currentSeconds();
    info["prefsTest"] = runPreferencesSelfTest (now);

    // After the self-test, whose write shows whether the maker's file takes changes.
    if (const auto notice = preferenceFilesNotice(); notice.isNotEmpty())
        info[kPreferencesNotice.key] = notice;

    // The notice keys are stored only with non-empty text, because TextCaches::measure takes the
    // mere presence of a key to mean that there is a notice to wrap.
    if (sources.userPresetsProblem && sources.userPresetsProblem->isNotEmpty())
        info[kUserPresetsNotice.key] = *sources.userPresetsProblem;

    String translations;
    for (const auto& line : sources.translationsNotices)
        translations << fromStd (line) << "\n";
    if (translations.isNotEmpty())
        info[kTranslationsNotice.key] = translations;

    if (sources.settingsFileNotice.isNotEmpty())
        info[kSettingsFileNotice.key] = sources.settingsFileNotice;

    // The popup shows none of these rows, so the work of collecting them is skipped for it.
    if (! forPopup)
    {
        info["daw"] = sources.hostDescription.isNotEmpty() ? sources.hostDescription : String ("Unknown");
        info["setting"] = sources.settingsURL ? sources.settingsURL() : String();
        if (sources.glRenderer.isNotEmpty())
            info["model"] = sources.glRenderer;
        info["os"] = operatingSystemText();
        info["processor"] = SystemStats::getCpuModel();
        info["cores"] = String (SystemStats::getNumPhysicalCpus());
        if (sources.prefs != nullptr)
            info["preferences"] = preferencesText (*sources.prefs);
    }

    QVRPreferences::synchronize (QVRPreferences::appId ({}));
    return info;
}

// Call this before collectInfo, which copies the notices from the sources into the map.
void LMXDiagnostic::collectFileNotices (Sources& sources, LMXAudioProcessor& processor)
{
    if (processor.presetController != nullptr)
        sources.userPresetsProblem = LMXPresetController::describeUserFileProblem();

    // The drawing data the editor's labels come from: the process's shared one, which the
    // processor holds from its first editor on.
    const auto drawing = LMXSharedInstance<LMDrawingJSON>::get();
    // The overlay has to be in place before its notices are asked for.
    drawing->ensureI18nOverlay();
    sources.translationsNotices = drawing->getOverlayNotices();

    // Only the Standalone application records a note; a plug-in in a host shows none, even one
    // that shares a process with some other program's record.
    if (processor.wrapperType == AudioProcessor::wrapperType_Standalone)
        sources.settingsFileNotice = fromStd (QVRSettingsFileNotice::ofThisStart());
}

//==============================================================================
void LMXDiagnostic::setMeasuring (LMXAudioProcessor::CPUUsage* usage, bool on) noexcept
{
    if (usage == nullptr)
        return;
    // The reset to -1 marks the load as not measured, so the texts go back to loading until a new
    // value is stored. It is done when switching off as well, so the last reading does not linger.
    usage->enabled.exchange (on, std::memory_order_acq_rel);
    usage->load.exchange (-1.0f, std::memory_order_acq_rel);
}

// The usage records are held weakly, so an open popup does not keep them alive. Once they are
// gone, lock() gives null and the loads read as loading.
LMXDiagnostic::TextCaches::TextCaches (Info infoToShow, std::weak_ptr<LMXAudioProcessor::CPUUsage> dsp,
                                       std::weak_ptr<LMXAudioProcessor::CPUUsage> gpu, std::function<void()> copy)
    : info (std::move (infoToShow)), dspUsage (std::move (dsp)), gpuUsage (std::move (gpu)), onCopy (std::move (copy))
{
}

LMXDiagnostic::TextCaches::~TextCaches() = default;

// Both measure and paint start here. The pointers are locked only for the length of the call.
void LMXDiagnostic::TextCaches::refreshRows()
{
    rows = formatReport (info, dspUsage.lock(), gpuUsage.lock(), true);
}

// A line here is a run of rows with the same justification, not a line of text. The popup's report
// gives three: the title, all the entries as one paragraph with newlines inside, and the closing
// line. Each piece keeps the index of its row so that the style can be found again.
std::vector<std::vector<LMXDiagnostic::TextCaches::LinePiece>> LMXDiagnostic::TextCaches::splitIntoLines (const Report& rows)
{
    std::vector<std::vector<LinePiece>> lines;
    bool appended = false;
    int32_t lastJustification = 0;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        // The last row of a run is cut at its first newline, as the break to the next run is made
        // by the new paragraph. The title loses its ending, and the lone newline after the last
        // entry becomes empty and is dropped.
        const bool endsLine = i + 1 == rows.size() || rows[i + 1].style.justification != row.style.justification;
        const auto text = endsLine ? row.text.upToFirstOccurrenceOf ("\n", false, false) : row.text;

        // A new line starts with the first run and with every change of justification; an
        // empty line left by a run without text is taken by the next one.
        if ((! appended || row.style.justification != lastJustification) && (lines.empty() || ! lines.back().empty()))
            lines.emplace_back();

        if (text.isEmpty())
            continue;

        lines.back().push_back ({ text, i });
        lastJustification = row.style.justification;
        appended = true;
    }
    return lines;
}

// Appends to the lines without clearing them. The style is looked up by row index, so the pieces
// have to come from this same report.
void LMXDiagnostic::TextCaches::makeLines (const Report& report, std::vector<LMXParagraph>& lines, uint32_t colour)
{
    for (const auto& pieces : splitIntoLines (report))
    {
        auto& line = lines.emplace_back();
        line.reset (false);
        for (const auto& piece : pieces)
        {
            auto style = report[piece.row].style;
            style.colour = colour;
            line.addText (piece.text.toStdString(), style);
        }
    }
}

void LMXDiagnostic::TextCaches::setLines (std::vector<LMXParagraph>& lines, uint32_t colour) const
{
    makeLines (rows, lines, colour);
}

// Finds the component's size from the current rows, and whether the lines have to be wrapped. It
// has to run before the first draw, which lays the lines out at the width kept here.
void LMXDiagnostic::TextCaches::measure (int maximumWidth)
{
    refreshRows();
    std::vector<LMXParagraph> lines;
    // Nothing is drawn from these lines, so their colour does not matter.
    setLines (lines, 0);
    // A trial layout at a width meant to leave ordinary rows unwrapped; text longer than 1000
    // wraps even here.
    auto extent = layOut (lines, 1000.0f);
    float width = extent.widestLine;
    wrapWidth.reset();

    // A notice's file paths may be wider than the place the menu has; they wrap, the rows
    // every report has do not. The item is 24 wider than its widest line.
    const float widestThatFits = static_cast<float> (maximumWidth) - 24.0f;
    const bool hasNotice = std::any_of (kFileNotices.begin(), kFileNotices.end(),
                                        [this] (const FileNotice& notice) { return info.count (notice.key) != 0; });
    if (width > widestThatFits && hasNotice)
    {
        auto withoutNotices = info;
        for (const auto& notice : kFileNotices)
            withoutNotices.erase (notice.key);
        std::vector<LMXParagraph> fixedLines;
        makeLines (formatReport (withoutNotices, dspUsage.lock(), gpuUsage.lock(), true), fixedLines, 0);
        width = std::max (layOut (fixedLines, 1000.0f).widestLine, widestThatFits);
        wrapWidth = width;
        // Laid out again at the narrower width, since wrapping adds lines and the height has to
        // include them.
        extent = layOut (lines, width);
    }

    idealWidth = width + 20.0f;
    idealHeight = extent.height;
    // The 20 added above and the 4 here make up the 24 allowed for earlier. The casts drop
    // fractions, so an ideal width of 320.6 gives a component 324 wide.
    setSize (static_cast<int> (idealWidth) + 4, static_cast<int> (idealHeight) + 4);
}

void LMXDiagnostic::TextCaches::draw (SkCanvas* canvas)
{
    const auto textColour = findColour (PopupMenu::textColourId).getARGB();
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    // After a click the message takes the place of the report, and the rows are not laid out at
    // all.
    if (copied)
    {
        SkPaint background;
        // The menu colour keeps its red, green and blue, but its alpha is replaced by 0xe6, 230 of
        // 255 or about 90 per cent.
        background.setColor ((findColour (PopupMenu::backgroundColourId).getARGB() & 0x00ffffffu) | 0xe6000000u);
        canvas->drawRect (SkRect::MakeWH (width, height), background);

        LMXParagraph message;
        message.reset (false);
        message.addText ("Diagnostics copied to clipboard",
                         LMXTextStyle (LMXFontIds::textItalic, textColour, 1, 0xff111111, 0, 18.0f));
        message.layout (width - 20.0f);
        message.drawIfLaidOut (canvas, 1, 1, SkRect::MakeWH (width, height));
        return;
    }

    std::vector<LMXParagraph> lines;
    setLines (lines, textColour);
    // The same width as in measure; another one could wrap the text differently and no longer fit
    // the measured height.
    for (auto& line : lines)
        line.layout (wrapWidth.value_or (idealWidth));

    // Lines that fill their box are centred in it, which puts each at its own side. Wrapped
    // lines are narrower than the box and are put at their side of it instead: a left-aligned
    // line still starts at the margin, and a centred one keeps the box's centre.
    const auto horizontalPlace = [this] (const LMXParagraph& line) { return wrapWidth ? line.justification : 1; };

    canvas->save();
    canvas->translate (4.0f, 4.0f);
    // Counted after the shift by 4, so this is the component's right edge. The separators stop 4
    // short of it, matching the margin on the left.
    const float right = width - 4.0f;

    SkPaint separator;
    separator.setStroke (true);
    separator.setStrokeWidth (1.0f);
    // The text colour at alpha 0x26, 38 of 255 or about 15 per cent, so the separators follow the
    // theme but stay faint.
    separator.setColor ((textColour & 0x00ffffffu) | 0x26000000u);

    const auto lineHeight = [] (const LMXParagraph& line) {
        return line.paragraph != nullptr && ! line.empty ? line.paragraph->getHeight() : 0.0f;
    };

    float y = 0.0f;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const float h = lineHeight (lines[i]);
        if (i == 0)
        {
            lines[i].drawIfLaidOut (canvas, horizontalPlace (lines[i]), 1, SkRect::MakeLTRB (0.0f, 0.0f, right, h));
            y = h;
            continue;
        }

        // The separator runs through the middle of the gap. After a first line of 20 it is drawn
        // at 24, and a second line of 100 fills 28 to 128, where the next gap starts.
        canvas->drawLine (0.0f, y + 4.0f, right - 4.0f, y + 4.0f, separator);
        lines[i].drawIfLaidOut (canvas, horizontalPlace (lines[i]), 1, SkRect::MakeLTRB (0.0f, y + 8.0f, right, y + 8.0f + h));
        y += 8.0f + h;
    }
    canvas->restore();
}

// Rebuilding the rows brings in the latest loads. The size is not measured again, so new load
// texts have to fit the room found by measure.
void LMXDiagnostic::TextCaches::paint (Graphics& g)
{
    refreshRows();
    LMXHelpers::drawWithSkia (g, [this] (SkCanvas* canvas) { draw (canvas); },
                              Rectangle<float> (0.0f, 0.0f, static_cast<float> (getWidth()), static_cast<float> (getHeight())));
}

void LMXDiagnostic::TextCaches::mouseDown (const MouseEvent& event)
{
    // The copy reaches the system clipboard and the preference files; whatever goes wrong
    // there must not reach JUCE's mouse dispatch.
    try
    {
        if (onCopy)
            onCopy();
    }
    catch (...)
    {
    }

    copied = true;
    repaint();

    // JUCE does not hand a child's click on to its parent, so the menu item around this component
    // is told here, with the position converted to its own coordinates.
    if (auto* parent = getParentComponent())
        parent->mouseDown (event.getEventRelativeTo (parent));
}

PopupMenu LMXDiagnostic::getPopupMenu (Info info, std::shared_ptr<LMXAudioProcessor::CPUUsage> dspUsage,
                                       std::shared_ptr<LMXAudioProcessor::CPUUsage> gpuUsage, LookAndFeel*,
                                       std::function<void()> copyFunction, LMXClock& clock, int maximumWidth)
{
    auto content = std::make_unique<TextCaches> (std::move (info), dspUsage, gpuUsage, std::move (copyFunction));

    // Someone is looking: measure from now on, from a fresh start.
    setMeasuring (dspUsage.get(), true);
    setMeasuring (gpuUsage.get(), true);

    // The size has to be set before the content goes into the menu item, which takes ownership of
    // it below.
    content->measure (maximumWidth);
    content->setVisible (true);

    auto item = std::make_unique<LMXPopupMenu::CustomComponent> (std::move (content), kDiagnosticsDismissDelayMs, clock);

    PopupMenu menu;
    menu.addCustomItem (kDiagnosticsItemId, std::move (item), nullptr, String());
    return menu;
}

} // namespace juce
