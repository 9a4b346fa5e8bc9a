/*
 * Turns the host's time:Position atoms into the position JUCE asks for, and estimates it between
 * two atoms. Reading an object overwrites just the fields it carries, so partial updates add up to
 * one transport state. Advancing then moves that state on by the frames run, and the position and
 * beat-length queries derive their results from it without changing it. Callers therefore read an
 * atom, query, and advance after the frames are processed. Beats stay in the bar's unit throughout
 * and become quarter notes only on the way to JUCE.
 */
#include "plugin/lv2/LV2PlayHead.h"

#include <cmath>

// The header's own iteration macros draw GCC's warning about parentheses in declarations.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/util.h>
#pragma GCC diagnostic pop
#include <lv2/time/time.h>

namespace
{
LV2_URID mapped (const LV2_URID_Map& map, const char* uri) { return map.map (map.handle, uri); }
} // namespace

// The host's map function is called only here, so that reading atoms later takes nothing but
// integer comparisons.
LV2PlayHead::LV2PlayHead (const LV2_URID_Map& map)
    : atomBlank (mapped (map, LV2_ATOM__Blank)), atomObject (mapped (map, LV2_ATOM__Object)),
      atomFloat (mapped (map, LV2_ATOM__Float)), atomDouble (mapped (map, LV2_ATOM__Double)),
      atomInt (mapped (map, LV2_ATOM__Int)), atomLong (mapped (map, LV2_ATOM__Long)),
      timePosition (mapped (map, LV2_TIME__Position)), timeFrame (mapped (map, LV2_TIME__frame)),
      timeSpeed (mapped (map, LV2_TIME__speed)), timeBar (mapped (map, LV2_TIME__bar)),
      timeBarBeat (mapped (map, LV2_TIME__barBeat)), timeBeatsPerMinute (mapped (map, LV2_TIME__beatsPerMinute)),
      timeBeatsPerBar (mapped (map, LV2_TIME__beatsPerBar)), timeBeatUnit (mapped (map, LV2_TIME__beatUnit))
{
}

bool LV2PlayHead::isPositionObject (const LV2_Atom& atom) const noexcept
{
    // The type is checked before the cast: an atom of another type has no otype field to read.
    if (atom.type != atomObject && atom.type != atomBlank)
        return false;
    return reinterpret_cast<const LV2_Atom_Object&> (atom).body.otype == timePosition;
}

void LV2PlayHead::read (const LV2_Atom_Object& object) noexcept
{
    if (object.body.otype != timePosition)
        return;

    const LV2_Atom* frameAtom = nullptr;
    const LV2_Atom* speedAtom = nullptr;
    const LV2_Atom* barAtom = nullptr;
    const LV2_Atom* barBeatAtom = nullptr;
    const LV2_Atom* tempoAtom = nullptr;
    const LV2_Atom* beatsPerBarAtom = nullptr;
    const LV2_Atom* beatUnitAtom = nullptr;
    // The lookup sets a pointer only for a key it finds, so the null start values mark absent
    // properties. The final 0 ends the argument list.
    lv2_atom_object_get (&object, timeFrame, &frameAtom, timeSpeed, &speedAtom, timeBar, &barAtom, timeBarBeat, &barBeatAtom,
                         timeBeatsPerMinute, &tempoAtom, timeBeatsPerBar, &beatsPerBarAtom, timeBeatUnit, &beatUnitAtom, 0);

    // Hosts write these as floats, doubles, ints or longs.
    const auto number = [this] (const LV2_Atom* atom, double& out)
    {
        if (atom == nullptr)
            return false;
        // The size is checked along with the type, so that a body shorter than its type claims is
        // not read.
        if (atom->type == atomFloat && atom->size >= sizeof (float))
            out = reinterpret_cast<const LV2_Atom_Float*> (atom)->body;
        else if (atom->type == atomDouble && atom->size >= sizeof (double))
            out = reinterpret_cast<const LV2_Atom_Double*> (atom)->body;
        else if (atom->type == atomInt && atom->size >= sizeof (int32_t))
            out = reinterpret_cast<const LV2_Atom_Int*> (atom)->body;
        else if (atom->type == atomLong && atom->size >= sizeof (int64_t))
            out = static_cast<double> (reinterpret_cast<const LV2_Atom_Long*> (atom)->body);
        else
            return false;
        // An infinity or NaN has already been written to the output here, so callers use the value
        // only after true.
        return std::isfinite (out);
    };

    double value = 0.0;
    if (number (frameAtom, value))
    {
        frame = static_cast<int64_t> (value);
        hasFrame = true;
    }
    if (number (speedAtom, value))
        speed = value;
    if (number (barAtom, value))
        bar = value;
    if (number (barBeatAtom, value))
    {
        barBeat = value;
        hasBeat = true;
    }
    if (number (tempoAtom, value) && value > 0.0)
    {
        beatsPerMinute = value;
        hasTempo = true;
    }
    if (number (beatsPerBarAtom, value) && value > 0.0)
        beatsPerBar = value;
    // The unit must stay above zero, since getPosition divides by it.
    if (number (beatUnitAtom, value) && value > 0.0)
        beatUnit = value;
    // Set even if no property was readable; the has flags tell which values really came.
    known = true;
}

void LV2PlayHead::advance (uint32_t frames) noexcept
{
    if (! known || speed == 0.0)
        return;

    const auto moved = frames * speed;
    frame += static_cast<int64_t> (std::llround (moved));
    if (hasBeat && hasTempo && sampleRate > 0.0)
    {
        // The tempo counts beats of the bar's unit, as barBeat does.
        barBeat += moved / sampleRate * beatsPerMinute / 60.0;
        // With 4 beats per bar, beat 3.5 moved on by 1.0 gives 4.5, which wraps to beat 0.5 of the
        // next bar. The loop covers steps longer than a bar.
        if (beatsPerBar > 0.0)
            while (barBeat >= beatsPerBar)
            {
                barBeat -= beatsPerBar;
                bar += 1.0;
            }
    }
}

std::optional<double> LV2PlayHead::getFramesPerBeat() const noexcept
{
    if (! known || ! hasTempo || ! (speed > 0.0) || ! (sampleRate > 0.0))
        return std::nullopt;
    // At 48000 Hz, 120 beats per minute and speed 1 this gives 24000 frames; at speed 2, 12000.
    return 60.0 * sampleRate / (beatsPerMinute * speed);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> LV2PlayHead::getPosition() const
{
    if (! known)
        return {};

    PositionInfo info;
    info.setIsPlaying (speed != 0.0);
    if (hasFrame)
    {
        info.setTimeInSamples (frame);
        if (sampleRate > 0.0)
            info.setTimeInSeconds (static_cast<double> (frame) / sampleRate);
    }
    // LV2 counts beats in the bar's unit; JUCE's positions and tempo are in quarter notes.
    const auto quartersPerBeat = 4.0 / beatUnit;
    if (hasTempo)
        info.setBpm (beatsPerMinute * quartersPerBeat);
    info.setTimeSignature (TimeSignature { static_cast<int> (beatsPerBar), static_cast<int> (beatUnit) });
    if (hasBeat)
    {
        // In 6/8 a beat is 0.5 quarters, so bar 2 starts at 2 * 6 * 0.5 = 6 quarters, and beat 3
        // in it lies at 7.5.
        const auto barStart = bar * beatsPerBar * quartersPerBeat;
        info.setPpqPositionOfLastBarStart (barStart);
        info.setPpqPosition (barStart + barBeat * quartersPerBeat);
        info.setBarCount (static_cast<int64_t> (bar));
    }
    return info;
}
