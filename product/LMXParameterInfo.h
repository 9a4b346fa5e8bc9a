#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "product/LMXLayoutRect.h"
#include "product/QVRConstTable.h"
#include "product/QVRParameterSpec.h"
#include "product/QVRStepRatio.h"
#include "util/QVRChecked.h"

/** The host and user-interface record of one parameter, and the product's table of 18 of them.

    Everything on the host and editor side is driven from this record: the
    processor builds its host parameters from the names, ranges, defaults,
    value counts and version hints; the editor creates, places, colours and
    orders one control per record and dims or disables controls through the
    link lists; the value display formats with the format, unit and value
    names; the settings link and the preset loader use the short keys.

    Strings are pointers to constant literals, null meaning none. Containers
    are owned by the record, and copying a record copies every field deeply:
    a control keeps its own copy for as long as it lives.

    In the host, the state, the preset files and the parameter locks a
    parameter is identified by its index written in decimal ("0" to "17"),
    never by `identifier`, which only anchors the manual's help link.
*/

/** Text style of a control's value: font id (an index into the toolkit's font table), size in
    layout units, and per-language overrides of the size. */
struct LMXValueTextStyle
{
    int32_t fontId = 0;
    float size = 0.0f;
    std::map<std::string, float> languageOverrides;
};

/** A value shown as a word instead of a number, such as -20 dB shown as "Off". */
struct LMXSpecialValue
{
    float value = 0.0f;
    const char* text = nullptr;
};

/** A clickable value label along a slider's track. `start` and `end` are coordinates along the
    drag axis, relative to the control's bounds; a click strictly between them sets `value`. */
struct LMXScaleMark
{
    float value = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
};

/** Availability of a parameter for one channel configuration. Modes 0 and 2 hold the parameter
    at `forcedValue` and disable it (2 also hides it); any other mode enables it. */
struct LMXChannelRule
{
    int32_t mode = 1;
    QVRChecked<float> forcedValue;
};

/** (input layout, output layout) in the framework's layout numbering; -1 stands for any layout. */
using LMXLayoutPair = std::pair<int32_t, int32_t>;

/** Unit of a parameter's plain value (`unitKind`). */
enum LMXUnitKind : int32_t
{
    kUnitNone = 0,
    kUnitPercent = 1,
    kUnitSwitch = 2,
    kUnitDecibels = 4,
    kUnitHertz = 5,          // shown in "kHz" from 1000 on when the skew is logarithmic
    kUnitTappedHertz = 6,    // recognised by the controls; no parameter of this product
    kUnitMilliseconds = 8,   // shown in "s" from 1000 on
    kUnitFraction = 10,      // recognised by the controls; no parameter of this product
    kUnitDecibelsPerOctave = 11,
    kUnitNoteLength = 13     // recognised by the controls; no parameter of this product
};

/** Which control the editor creates for a parameter (`controlKind`). */
enum LMXControlKind : int32_t
{
    kControlSlider = 0,      // a two-handle range control when `partnerIndex` >= 0
    kControlIndexed = 1,     // 2, 3 and 13 also create an indexed choice control
    kControlNumber = 6,
    kControlToggle = 7,      // 8 also creates a toggle
    kControlBlank = 11,
    kControlSketch = 12      // 4, 5, 9 and 10 create no control
};

/** Stepping and automation kind reported to the host (`valueKind`). */
enum LMXValueKind : int32_t
{
    kValueContinuous = 0,
    kValueDiscrete = 1,
    kValueNotAutomatable = 2
};

/** Normalisation curve (`skew`). 3 marks "Filter Glide Time" and still normalises linearly. */
enum LMXSkew : int32_t
{
    kSkewLinear = 0,
    kSkewLogarithmic = 1,
    kSkewGlide = 3
};

/** Layout group of a control (`group`). */
enum LMXControlGroup : int32_t
{
    kGroupMainPanel = 0,     // dimmed while a modal view is open
    kGroupMasterSwitch = 1,  // never dimmed by a modal view
    kGroupAdvanced = 2,      // 2 and 3: takes keyboard focus only while the advanced pane is open
    kGroupTrims = 5          // the trim gains on the bottom edge
};

struct LMXParameterInfo
{
    //==============================================================================
    // Identity, range and drag direction

    /** Position in the table, 0..17. */
    int32_t index = 0;
    /** Position of the control in the keyboard Tab order (0 first). */
    int32_t focusOrder = 0;
    float defaultValue = 0.0f;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    /** 1: drags move by horizontal distance over the width of `innerRect`; 0: by vertical distance
        (upwards increases) over its height. */
    uint8_t dragHorizontal = 0;
    /** Step sizes in the order normal (level 1), fine (level 0), coarse (level 2). */
    std::array<QVRStepRatio, 3> steps {};
    /** Display name, given to the host as the parameter's name. */
    const char* name = nullptr;
    /** Spaceless name: "#" + identifier anchors the parameter's help in the manual. */
    const char* identifier = nullptr;
    std::vector<int32_t> auxIntListA;
    std::vector<int32_t> auxIntListB;

    //==============================================================================
    // Colours and geometry

    /** Control colour (red, green, blue in 0..1) for the light theme. */
    std::array<float, 3> lightColour {};
    /** Control colour for the dark theme. */
    std::array<float, 3> darkColour {};
    /** The control's rectangle in the editor, absolute. */
    LMXLayoutRect bounds;
    /** The sensitive area, relative to `bounds`; its width or height is the drag length. */
    LMXLayoutRect innerRect;
    /** Relative to `bounds`: the hover markers are stroked at its four corners. */
    LMXLayoutRect hoverRect;
    LMXLayoutRect auxRect;
    uint64_t auxFlag = 0;
    /** Hit testing reports no hit inside any of these. */
    std::vector<LMXLayoutRect> excludedRects;
    float focusRingRadius = 0.0f;

    //==============================================================================
    // Keys, links to a partner, kinds

    /** Keys in the settings link: the first is written, any one is accepted when reading. */
    std::vector<const char*> shortKeys;
    /** Second parameter of a two-handle range control; -1 = none. */
    int32_t partnerIndex = -1;
    int32_t auxIndex = -1;
    float auxValue = -1.0f;
    int32_t unitKind = kUnitNone;
    int32_t controlKind = kControlSlider;
    /** Drawing and entry variant within the control kind. */
    int32_t controlStyle = 0;
    /** Value-text variant read by the controls' value formatter. */
    int32_t textVariant = 0;
    /** The first element styles the control's value text. */
    std::vector<LMXValueTextStyle> valueTextStyles;
    /** 1: a momentary trigger; the processor also hands on the value held before the latest change. */
    int32_t momentary = 0;
    int32_t valueKind = kValueContinuous;
    int32_t skew = kSkewLinear;
    int32_t group = kGroupMainPanel;
    int32_t auxGroup = -1;
    /** Tap tempo: the tapped interval in seconds times this (milliseconds), or this divided by the
        interval (hertz); 0 = no tapping. */
    float tapScale = 0.0f;
    /** Steps are ten times finer while the absolute value is below 10 (mirrors the DSP record). */
    uint8_t finerBelowTen = 0;
    /** Width of a slider's handle in layout units, handed to the slider and range-control
        constructors; wide enough for the parameter's widest value text with its unit. */
    int32_t knobWidth = 0;

    //==============================================================================
    // Values and texts

    /** Discrete parameters: one absolute rectangle per value (a toggle's segments). */
    std::vector<LMXLayoutRect> valueRects;
    /** One display name per integer value from `minValue` on. */
    std::vector<const char*> valueLabels;
    std::map<int32_t, std::vector<const char*>> auxMapA;
    /** Tooltip per integer value of a discrete control; where there is none, the tooltip is `name`. */
    std::vector<const char*> longLabels;
    /** Unit shown after the value; null = none (never the empty string). */
    const char* unitText = nullptr;
    /** printf format of the plain value; a leading "+" asks for a plus sign on positive values. */
    const char* format = nullptr;
    /** Values within 0.01 of an entry show its text, and no unit. */
    std::vector<LMXSpecialValue> specialValues;
    std::vector<std::vector<int32_t>> showByValue;
    std::vector<std::vector<int32_t>> hideByValue;

    //==============================================================================
    // Links that dim other controls and the sketches

    /** Plain value of this parameter (legal on the fine grid) -> parameters whose controls become inactive. */
    std::map<float, std::vector<int>> inactiveWhen;
    /** Every parameter that `inactiveWhen` names, each once. */
    std::vector<int32_t> inactiveTargets;
    /** 0: a control is inactive while any parameter marks it. */
    int32_t inactiveMode = 0;
    std::vector<int32_t> inactiveSources;
    /** Plain value -> sketch-host targets shown inactive. */
    std::map<float, std::vector<int>> sketchInactiveWhen;
    /** Every target that `sketchInactiveWhen` names, each once. */
    std::vector<int32_t> sketchTargets;

    //==============================================================================
    // Host-side and preset links (none used by this product)

    std::map<int32_t, std::vector<int32_t>> followLinks;
    int32_t followSource = 0;
    uint8_t followEnabled = 0;
    std::vector<int32_t> followTargets;
    /** Parameter whose value this one copies when a preset is loaded. */
    int32_t presetLinkSource = 0;
    uint8_t presetLinkEnabled = 0;
    /** Parameter that must be on for the preset link to apply. */
    int32_t presetLinkCondition = 0;
    /** 1: copy 1 - source instead of the source. */
    int32_t presetLinkInvert = 0;

    //==============================================================================
    // Channel configurations, steps, value count

    /** Availability per (input layout, output layout); -1 stands for any layout. */
    std::map<LMXLayoutPair, LMXChannelRule> channelRules;
    std::map<int32_t, std::vector<LMXLayoutPair>> auxMapB;
    /** Ascending values that the coarse level snaps to. */
    std::vector<float> snapValues;
    /** Clickable value labels along a slider's track, in stored order. */
    std::vector<LMXScaleMark> scaleMarks;
    /** Number of values at the fine step: (max - min) / fine step + 1. */
    float valueCount = 0.0f;
    std::vector<int32_t> auxIntListC;
    /** Extra typed-entry patterns. */
    std::vector<std::regex> entryPatterns;
    /** 1 reverses the drag direction. */
    uint8_t invertDrag = 0;
    std::vector<std::array<int32_t, 11>> auxRecords;
    /** Per integer value, true = not selectable. */
    std::vector<bool> excludedIntegers;
    int32_t auxInt = -1;
    /** Parameter version hint for the host wrapper: major * 65536 + minor * 256 + patch. */
    int32_t versionHint = 0;
    /** Read by the choice menu of an indexed control. */
    uint8_t menuFlag = 0;
    std::array<uint8_t, 16> auxBytes {};
    /** Per language code, the (x, y) offset by which the control is moved in that language. */
    std::map<std::string, std::array<float, 2>> languageOffsets;

    //==============================================================================
    /** The step of a granularity level from `steps` (which holds normal, fine, coarse); any level
        other than fine or coarse gives the normal step. */
    QVRStepRatio baseStepForLevel (int level) const noexcept
    {
        return steps[level == kStepLevelFine ? 1 : (level == kStepLevelCoarse ? 2 : 0)];
    }

    bool isDiscrete() const noexcept { return valueKind == kValueDiscrete; }
};

/** Builds the 18 records from the product's constants, taking the range, the default, the
    steps and the short key from the DSP records. Run once, by the initialiser of
    `kParameterInfoTable`; it reads no static but the DSP records, a compile-time constant, so
    it is safe at load time. */
QVRConstTable<LMXParameterInfo, kNumParameters> makeParameterInfoTable();

/** The 18 parameter records in index order, built once when the plug-in is loaded and read-only
    afterwards, so every thread reads it without locking. `at` with an index of 18 or more throws
    std::out_of_range ("array::at"). A static initialiser of any file that includes this header may
    read it: it is initialised before the including file's own statics. */
inline const QVRConstTable<LMXParameterInfo, kNumParameters> kParameterInfoTable = makeParameterInfoTable();
