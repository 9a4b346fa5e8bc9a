#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <juce_core/juce_core.h>

#include "product/QVRParameterSpec.h"

namespace juce
{
class LMXAudioProcessor;
}

/** The settings link: the effect's current settings written as a web address, and read back.

    A link is the product page address, "/", the product version and a query with one
    `key=value` piece for every parameter (but "Master On/Off" and the momentary "Reset
    Meters") that is not at its record default, for example `.../3.15.0?frq=1000&res=3`; with
    every one at its default the link is the base alone, without "?". Values are plain values in the
    parameter's own unit with six significant digits. The editor builds it for the clipboard,
    the browser, the preset dialogs and the diagnostics report, and pastes a copied link back
    as one undo step.

    Reading accepts both `key=value&...` and `key:value/...` queries. A pasted text changes
    nothing unless it is a link of this product (it starts with the product page address, in
    any case) that is either the base alone (page, "/", a version: every parameter to its
    default) or names at least one parameter with a usable value: a sentence, an empty
    clipboard, a text longer than `kMaxLinkBytes` or a link of another product never resets the
    user's settings. Values that are not finite (and "Filter Freq" values of 0 or below, which
    have no logarithm) count as not named; named values are limited to the parameter's range.
    A momentary parameter is never taken from a link: it would stay pressed.

    `parseSettingsURL` is the one test of a text: the paste item is offered exactly for the
    texts it accepts, and only those are applied.

    Numbers are written and read in the C locale's form whatever the process locale is, so a
    link copied on one machine reads the same on every other.

    Threads: message thread (the menus, the browser actions, the preset dialogs and the
    diagnostics report all run there); values reach the audio thread through the parameters'
    own atomics.
*/
namespace LMXSettingsLink
{
/** The longest text read as a link, in UTF-8 bytes. A link of every parameter is under 400. */
inline constexpr int kMaxLinkBytes = 4096;

/** 18 plain values in parameter order. */
using PlainValues = std::array<float, kNumParameters>;

/** What a pasted text names: per parameter its normalised value (finite, within 0..1), or
    nothing when the text does not name it usably (nothing at all for the base alone). */
struct ParsedLink
{
    std::array<std::optional<float>, kNumParameters> normalised {};

    /** Whether any parameter is named. */
    bool namesAnyParameter() const noexcept;
};

/** The text a value is written as: the float widened to double in general notation with six
    significant digits ("2000", "18.5", "-6.5", "0.1", "1e-05", "1e+06"). Independent of the
    process locale. */
juce::String formatValue (float plain);

/** The link of the values: base "<product page>/<version>", and "?" with the pieces of the
    parameters 1 to 17 that differ from their record default (a NaN differs), joined by "&".
    A parameter whose record follows another is left out while that one is above 0; a
    momentary one is always left out. */
juce::String formatSettingsURL (const PlainValues& values);

/** What a text names, or nothing when it is longer than `kMaxLinkBytes`, not a link of this
    product, or a link with a query that names no parameter with a usable value. The base
    alone gives a link that names nothing. */
std::optional<ParsedLink> parseSettingsURL (const juce::String& text);
} // namespace LMXSettingsLink

/** The processor's 18 current plain values, each legalised, in parameter order. Message thread. */
LMXSettingsLink::PlainValues captureParameterValues (const juce::LMXAudioProcessor& processor);

/** The link of the processor's current values. Message thread. */
juce::String makeSettingsURL (const juce::LMXAudioProcessor& processor);

/** Applies a pasted text to the processor's parameters as one undo step: every named parameter
    takes its value, every other returns to its record default ("Master On/Off" included), all
    with host notification; undo brings back every value and the preset that was current, redo
    the pasted values. A text that `parseSettingsURL` refuses changes nothing and records no
    undo step. Returns whether the text was applied. Message thread. */
bool pasteSettingsURL (juce::LMXAudioProcessor& processor, const juce::String& text);
