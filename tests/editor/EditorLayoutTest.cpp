// The editor's component tree: which control each record makes, which layer each group goes to,
// the 18 controls in their places and in focus order, the panels in z-order, the preferences
// each control copies, and the preset the state names marked current without being applied.

#include "EditorTestSupport.h"

#include "gui/controls/LMXHUDControl.h"
#include "gui/controls/LMXIndexedControl.h"
#include "gui/controls/LMXNumberControl.h"
#include "gui/controls/LMXRangeControl.h"
#include "gui/controls/LMXSketchControl.h"
#include "gui/controls/LMXSlider.h"
#include "gui/controls/LMXToggle.h"
#include "gui/presets/LMXPresetView.h"
#include "gui/toolkit/LMXTaskButtons.h"
#include "gui/toolkit/LMXToolbar.h"
#include "presets/LMXPresetController.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"

#include <typeinfo>

namespace
{
using namespace juce;
using editor_test::EditorTest;

// Builds controls from parameter records, either one at a time through the editor's makeControl or
// as a whole editor, and compares the result with tables of expected values. Casts reduce a built
// component to one enumerator, so a table row can name the class it expects. The whole-editor
// tests set up the processor and the stored preferences first and call makeEditor afterwards,
// because they check what the editor takes up while it is being made. They then read layers,
// bounds, stacking order, copied preferences and the current preset back from the finished editor.
enum class Kind
{
    none,
    slider,
    range,
    indexed,
    number,
    toggle,
    blank,
    sketch
};

// Tries the classes one after another and the first match wins, so a class derived from one tested
// earlier is reported as the earlier one. Keep that in mind when adding a kind.
Kind kindOf (const LMXAudioProcessorEditor::ControlParts& parts)
{
    if (parts.component == nullptr)
        return Kind::none;
    auto* c = parts.component.get();
    if (dynamic_cast<LMXRangeControl*> (c) != nullptr)
        return Kind::range;
    if (dynamic_cast<LMXSlider*> (c) != nullptr)
        return Kind::slider;
    if (dynamic_cast<LMXIndexedControl*> (c) != nullptr)
        return Kind::indexed;
    if (dynamic_cast<LMXNumberControl*> (c) != nullptr)
        return Kind::number;
    if (dynamic_cast<LMXToggle*> (c) != nullptr)
        return Kind::toggle;
    if (dynamic_cast<LMXSketchControl*> (c) != nullptr)
        return Kind::sketch;
    // Compares the exact type, where a cast would also accept classes derived from
    // LMXBlankControl. The null check above has to come first, since typeid on a dereferenced null
    // pointer throws.
    if (typeid (*c) == typeid (LMXBlankControl))
        return Kind::blank;
    // An unrecognised class gives the same answer as no component at all. The test of the kinds
    // therefore also checks the number of controls, which is 0 only when nothing was made.
    return Kind::none;
}

/** The record of a parameter with another control kind (the control copies its parameter's
    own record; the kind decides only the class made). */
LMXParameterInfo recordOfKind (uint32_t index, int32_t kind)
{
    // A copy, so the shared table stays as it is for the other tests.
    auto record = kParameterInfoTable.at (index);
    record.controlKind = kind;
    return record;
}

/** A control's rectangle in editor units. */
Rectangle<int> editorBounds (Component& c, Component& editor)
{
    // A component's bounds are relative to its parent, so the parent is the space to convert from.
    // With no parent, JUCE would take the rectangle as screen coordinates.
    return editor.getLocalArea (c.getParentComponent(), c.getBounds());
}

//==============================================================================
TEST_F (EditorTest, EachControlKindMakesItsClass)
{
    struct Case
    {
        int32_t kind;
        Kind expected;
    };
    // Several kinds share a class: 1, 2, 3 and 13 all make an indexed control. The kinds expected
    // to make nothing include gaps inside the range, such as 4 and 9, and values at its edges, -1
    // and 14.
    const Case cases[] = {
        { 0, Kind::slider },   { 1, Kind::indexed }, { 2, Kind::indexed }, { 3, Kind::indexed }, { 13, Kind::indexed },
        { 6, Kind::number },   { 7, Kind::toggle },  { 8, Kind::toggle },  { 11, Kind::blank },  { 12, Kind::sketch },
        { 4, Kind::none },     { 5, Kind::none },    { 9, Kind::none },    { 10, Kind::none },   { 14, Kind::none },
        { -1, Kind::none },
    };

    auto* parameter = processor->parameters[2];
    auto* next = processor->parameters[3];
    // Declared outside the loop so that it outlives the parts made in each pass.
    Component sketchArea;
    for (const auto& c : cases)
    {
        // Parameter 2 serves for every kind, so the kind is the only thing that changes between
        // passes. The next parameter is handed over each time, yet coversNext has to stay false:
        // having a neighbour at hand does not make a range.
        const auto parts = LMXAudioProcessorEditor::makeControl (recordOfKind (2, c.kind), parameter, next, &sketchArea);
        EXPECT_EQ (kindOf (parts), c.expected) << "kind " << c.kind;
        EXPECT_EQ (parts.controls.size(), c.expected == Kind::none ? 0u : 1u) << "kind " << c.kind;
        EXPECT_FALSE (parts.coversNext);
    }
}

TEST_F (EditorTest, ASliderRecordWithAPartnerMakesARangeOverTwoParameters)
{
    auto record = kParameterInfoTable.at (2);
    // The partner index is what turns the slider into a range. Record 2 keeps its own kind here,
    // and the layout table below expects a plain slider for it.
    record.partnerIndex = 3;
    const auto parts = LMXAudioProcessorEditor::makeControl (record, processor->parameters[2], processor->parameters[3], nullptr);
    // Asserted rather than expected, like the size below, because the lines after it index into
    // the controls.
    ASSERT_EQ (kindOf (parts), Kind::range);
    EXPECT_TRUE (parts.coversNext);
    ASSERT_EQ (parts.controls.size(), 2u);
    EXPECT_EQ (parts.controls[0]->getParameterIndex(), 2u);
    EXPECT_EQ (parts.controls[1]->getParameterIndex(), 3u);
    // The sub-controls keep the range alive.
    std::weak_ptr<LMXComponent> range = parts.component;
    auto keep = parts.controls;
    const_cast<LMXAudioProcessorEditor::ControlParts&> (parts).component.reset();
    EXPECT_FALSE (range.expired());
}

TEST_F (EditorTest, BlankControlsAreTapPadsWhenTheRecordHasAScale)
{
    // One scale of zero and one that is not, to cover both sides of the choice.
    for (const float scale : { 0.0f, 60000.0f })
    {
        // Parameter 14 is a number control in the layout, so its kind is replaced first.
        auto record = recordOfKind (14, kControlBlank);
        record.tapScale = scale;
        const auto parts = LMXAudioProcessorEditor::makeControl (record, processor->parameters[14], nullptr, nullptr);
        ASSERT_EQ (parts.controls.size(), 1u);
        const auto& options = parts.controls[0]->getOptions();
        EXPECT_EQ (options.entryKind, kEntryNone);
        EXPECT_EQ (options.holdGesture, 1);
        // The entry kind and the hold gesture are the same for both scales; the three tap options
        // follow the scale. For 0 they are all 0, for 60000 all 1.
        const uint8_t tap = scale != 0.0f ? 1 : 0;
        EXPECT_EQ (options.ignoreAutoRepeat, tap) << scale;
        EXPECT_EQ (options.tapAllowed, tap) << scale;
        EXPECT_EQ (options.clicksAreTaps, tap) << scale;
    }
}

TEST_F (EditorTest, EachGroupGoesToItsLayer)
{
    auto& e = makeEditor();
    struct Case
    {
        int32_t group;
        Component* expected;
    };
    // Groups 2 and 3 share the advanced layer. A group that is not known, such as 6 or -1, gives
    // null instead of throwing.
    const Case cases[] = { { 0, &e.getMainLayer() },     { 1, &e.getSideLayer() }, { 2, &e.getAdvancedLayer() },
                           { 3, &e.getAdvancedLayer() }, { 5, &e.getBottomLayer() }, { 6, nullptr },
                           { -1, nullptr } };
    for (const auto& c : cases)
    {
        auto record = kParameterInfoTable.at (2);
        record.group = c.group;
        EXPECT_EQ (e.layerForGroup (record), c.expected) << "group " << c.group;
    }

    // Group 4 names an extra layer, and this editor has none.
    auto record = kParameterInfoTable.at (2);
    record.group = 4;
    record.auxGroup = 0;
    // Unlike an unknown group, a known group whose extra layer is absent throws, so a caller
    // cannot rely on a null check alone.
    EXPECT_THROW (e.layerForGroup (record), std::out_of_range);
}

//==============================================================================
TEST_F (EditorTest, TheEighteenControlsSitWhereTheLayoutSays)
{
    struct Row
    {
        Kind kind;
        int group;
        // In the root layer's coordinates, whichever layer holds the control, so rows of different
        // groups can be compared directly.
        Rectangle<int> bounds;
        int focusOrder;
    };
    // Index by index: "Master On/Off" to "Postprocess Output Gain".
    const Row rows[kNumParameters] = {
        { Kind::indexed, 1, { 445, 161, 52, 52 }, 10 },  { Kind::toggle, 0, { 0, 0, 250, 36 }, 0 },
        { Kind::slider, 0, { 0, 36, 190, 68 }, 1 },      { Kind::slider, 0, { 0, 104, 190, 68 }, 2 },
        { Kind::slider, 0, { 0, 172, 190, 68 }, 3 },     { Kind::slider, 0, { 190, 36, 60, 204 }, 4 },
        { Kind::toggle, 0, { 250, 0, 126, 36 }, 5 },     { Kind::slider, 0, { 250, 92, 63, 148 }, 6 },
        { Kind::slider, 0, { 313, 92, 63, 148 }, 7 },    { Kind::slider, 0, { 376, 36, 64, 204 }, 8 },
        { Kind::slider, 0, { 0, 240, 440, 54 }, 9 },     { Kind::number, 2, { 502, 0, 120, 102 }, 11 },
        { Kind::toggle, 2, { 502, 108, 120, 100 }, 12 }, { Kind::indexed, 2, { 506, 324, 30, 22 }, 14 },
        { Kind::number, 2, { 502, 216, 120, 102 }, 13 }, { Kind::indexed, 2, { 534, 324, 26, 22 }, 15 },
        { Kind::number, 5, { 284, 324, 42, 21 }, 16 },   { Kind::number, 5, { 326, 324, 42, 21 }, 17 },
    };

    auto& e = makeEditor();
    // The pane starts closed in this fixture, as the test of the z-order checks. It is opened
    // before the controls of group 2, which lie from x = 502 rightwards, are measured.
    e.setAdvancedPaneOpen (true, false);
    const auto& controls = e.getControls();
    // Guards the indexing below, which takes the control at position i to be the one for parameter
    // i.
    ASSERT_EQ (controls.size(), kNumParameters);

    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        auto& control = *controls[i];
        const auto& row = rows[i];
        EXPECT_EQ (control.getParameterIndex(), i);
        EXPECT_EQ (kindOf ({ controls[i], { controls[i] } }), row.kind) << "parameter " << i;
        EXPECT_EQ (kParameterInfoTable.at (i).group, row.group) << "parameter " << i;
        EXPECT_EQ (kParameterInfoTable.at (i).focusOrder, row.focusOrder) << "parameter " << i;

        // The expected layer comes from the table row and not from layerForGroup, so an error
        // there cannot hide itself. Any group other than 0, 1 or 2 falls through to the bottom
        // layer; in this table that is only 5.
        Component* layer = row.group == 0 ? static_cast<Component*> (&e.getMainLayer())
                         : row.group == 1 ? static_cast<Component*> (&e.getSideLayer())
                         : row.group == 2 ? static_cast<Component*> (&e.getAdvancedLayer())
                                          : static_cast<Component*> (&e.getBottomLayer());
        EXPECT_EQ (control.getParentComponent(), layer) << "parameter " << i;
        EXPECT_EQ (editorBounds (control, e.getRootLayer()), row.bounds) << "parameter " << i;
        // JUCE's isVisible reports the component's own flag and ignores its parents, so this says
        // nothing about whether the layer is shown.
        EXPECT_TRUE (control.isVisible()) << "parameter " << i;
    }

    // Within each layer the controls stack in focus order, the first at the bottom.
    const auto orderIn = [] (Component& layer) {
        // JUCE lists children from back to front, so the result is the stacking order. Children
        // that are not controls are skipped.
        std::vector<uint32_t> indices;
        for (auto* child : layer.getChildren())
            if (auto* control = dynamic_cast<LMXControl*> (child))
                indices.push_back (control->getParameterIndex());
        return indices;
    };
    EXPECT_EQ (orderIn (e.getMainLayer()), (std::vector<uint32_t> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    EXPECT_EQ (orderIn (e.getSideLayer()), (std::vector<uint32_t> { 0 }));
    // Parameter 14 comes before 13 because their focus orders are 13 and 14, the reverse of their
    // indices.
    EXPECT_EQ (orderIn (e.getAdvancedLayer()), (std::vector<uint32_t> { 11, 12, 14, 13, 15 }));
    EXPECT_EQ (orderIn (e.getBottomLayer()), (std::vector<uint32_t> { 16, 17 }));
}

TEST_F (EditorTest, TheRootLayerStacksThePanelsInTheirOrder)
{
    auto& e = makeEditor();
    auto& root = e.getRootLayer();
    // Back to front, as JUCE numbers its children: position 0 is the sketch host and the modal
    // viewer is on top.
    const std::vector<Component*> expected = {
        &e.getSketchHost(),         &e.getAdvancedLayer(),       &e.getMainLayer(),           &e.getSideLayer(),
        e.getHUD().get(),           e.getBannerToolbar().get(),  &e.getBottomLayer(),         e.getPresetView().get(),
        e.getMainToolbar().get(),   e.getTaskButtons().get(),    &e.getFocusRingParent(),     &e.getModalViewer(),
    };
    ASSERT_EQ (root.getNumChildComponents(), static_cast<int> (expected.size()));
    for (int i = 0; i < root.getNumChildComponents(); ++i)
        EXPECT_EQ (root.getChildComponent (i), expected[static_cast<size_t> (i)]) << "z position " << i;

    // The root's own list, which the tick updates, holds the panels but not the modal viewer.
    const std::vector<Component*> updated = { e.getHUD().get(), e.getBannerToolbar().get(), e.getPresetView().get(),
                                              e.getMainToolbar().get(), e.getTaskButtons().get(), &e.getFocusRingParent() };
    // The sketch host and the four control layers are absent from this list as well, which leaves
    // six entries against twelve child components.
    ASSERT_EQ (root.children.size(), updated.size());
    for (size_t i = 0; i < updated.size(); ++i)
        EXPECT_EQ (root.children[i].get(), updated[i]);

    EXPECT_FALSE (e.getPresetView()->isVisible()) << "the browser waits for the modal switching";
    EXPECT_FALSE (e.getAdvancedLayer().isVisible()) << "the pane is closed in this test";
    // The rectangles fit together: the main toolbar spans y 294 to 324 and the banner 324 to 346,
    // the full height. The task buttons span x 440 to 502, and the remaining 120 units up to 622
    // belong to the advanced pane.
    EXPECT_EQ (e.getSketchHost().getBounds(), Rectangle<int> (0, 0, 622, 346));
    EXPECT_EQ (e.getMainToolbar()->getBounds(), Rectangle<int> (0, 294, 440, 30));
    EXPECT_EQ (e.getBannerToolbar()->getBounds(), Rectangle<int> (0, 324, 440, 22));
    EXPECT_EQ (e.getTaskButtons()->getBounds(), Rectangle<int> (440, 0, 62, 346));
    EXPECT_EQ (e.getPresetView()->getBounds(), Rectangle<int> (0, 0, 440, 294));
    EXPECT_EQ (e.getHUD()->getBounds(), Rectangle<int>()) << "this product's read-out is empty";
}

//==============================================================================
TEST_F (EditorTest, ControlsCopyThePreferences)
{
    struct Case
    {
        int doubleClick, scrolling, tooltips, granularity;
    };
    // The two cases are opposite in all four preferences, so a control that ignored one and kept a
    // fixed value would fail in one of them.
    for (const auto& c : { Case { 0, 1, 1, 0 }, Case { 1, 0, 0, 1 } })
    {
        auto prefs = editor_test::testPreferences();
        prefs.doubleClickKeyEntry = c.doubleClick;
        prefs.scrolling = c.scrolling;
        prefs.tooltips = c.tooltips;
        prefs.granularity = c.granularity;
        // Stored before the editor is made, since nothing afterwards tells the controls to read
        // the preferences again.
        editor_test::storePreferences (prefs);

        auto& e = makeEditor();
        for (const auto& control : e.getControls())
        {
            const auto kind = control->getInfo().controlKind;
            // Scrolling needs both the preference and one of these kinds. A toggle, kind 7, stays
            // without it even when the preference is 1.
            const bool wheelKind = kind == 0 || kind == 6 || kind == 13;
            const auto i = control->getParameterIndex();
            EXPECT_EQ (control->doubleClickEntryPref.load(), c.doubleClick) << i;
            // The inverse of the preference: a click takes the keyboard focus only while
            // double-click entry is off. The editor itself follows the same rule below.
            EXPECT_EQ (control->getMouseClickGrabsKeyboardFocus(), c.doubleClick == 0) << i;
            EXPECT_EQ (control->scrollEnabled.load(), wheelKind && c.scrolling == 1) << i;
            EXPECT_EQ (control->tooltipsEnabled.load(), c.tooltips == 1) << i;
            EXPECT_EQ (control->granularityCoarse.load(), c.granularity) << i;
        }
        EXPECT_EQ (e.getWantsKeyboardFocus(), c.doubleClick == 0);
        EXPECT_EQ (e.getTaskButtons()->getButton (0).showsTooltip, c.tooltips == 1);
        EXPECT_EQ (e.getMainToolbar()->getButton (4).showsTooltip, c.tooltips == 1);
        // Ends this editor so that the next pass makes a fresh one from the other preferences. The
        // reference e must not be used after this.
        editor.reset();
    }
}

//==============================================================================
class InitialPreset : public EditorTest
{
protected:
    /** A factory preset other than the default one. */
    const LMXPresetRecord& otherPreset()
    {
        const auto& presets = processor->presetController->getPresets();
        const auto favourite = processor->presetController->getFavoriteIndex();
        // Presets with fewer values than there are parameters are passed over, so the chosen one
        // has a value to compare for each parameter. If none qualifies the first preset is
        // returned, and an empty list throws.
        for (uint32_t i = 0; i < presets.size(); ++i)
            if (i != favourite && presets[i].values.size() >= kNumParameters)
                return presets[i];
        return presets.at (0);
    }
};

TEST_F (InitialPreset, TheRecordedPresetIsSelectedWithoutItsValuesAndShowsAsModified)
{
    ASSERT_GE (processor->presetController->getPresets().size(), 2u) << "the factory presets are beside the test";
    const auto& preset = otherPreset();
    processor->pluginState.setLastPresetRecorded (preset.uuid);

    // Taken before the editor exists, so that any value applied while it is made shows up as a
    // difference.
    std::array<float, kNumParameters> before {};
    for (uint32_t i = 0; i < kNumParameters; ++i)
        before[i] = processor->parameters[i]->getValue();

    auto& e = makeEditor();
    const auto current = processor->presetController->getCurrentPreset();
    ASSERT_TRUE (current.isValid());
    EXPECT_EQ (processor->presetController->getPresets()[current.get()].uuid, preset.uuid);
    for (uint32_t i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (processor->parameters[i]->getValue(), before[i]) << "parameter " << i << " was applied";

    bool differs = false;
    // Starts at 1 because the master switch, parameter 0, does not count as a modification; the
    // next test checks that on its own.
    for (uint32_t i = 1; i < kNumParameters; ++i)
        differs = differs || processor->presetController->parameterDiffersFromPreset (i, before[i]);
    // The flag must agree with a comparison made parameter by parameter. The earlier values can
    // stand in for the current ones, as the loop above has shown them to be equal.
    EXPECT_EQ (processor->presetController->isPresetModified(), differs);
    EXPECT_TRUE (differs) << "the other preset should differ from the default values somewhere";
    juce::ignoreUnused (e);
}

TEST_F (InitialPreset, OnlyMasterOnOffDifferingLeavesThePresetUnmodified)
{
    const auto& preset = otherPreset();
    processor->presetController->selectPresetByUuid (preset.uuid.toStdString());
    processor->pluginState.setLastPresetRecorded (preset.uuid);
    // Values of the preset, with the master switch flipped.
    auto* power = processor->parameters[0];
    // Flips the switch around the midpoint: 1 becomes 0, and anything up to 0.5 becomes 1.
    power->setValue (power->getValue() > 0.5f ? 0.0f : 1.0f);
    // Set to true on purpose, so that the false expected below has to come from making the editor
    // and not from a flag that was never raised.
    processor->presetController->setPresetModified (true);

    makeEditor();
    EXPECT_FALSE (processor->presetController->isPresetModified());
}

TEST_F (InitialPreset, AnUnknownRecordedPresetSelectsNothing)
{
    // The state before is the reference, since a preset may or may not be selected already; either
    // way it must be unchanged.
    const auto before = processor->presetController->getCurrentPreset();
    processor->pluginState.setLastPresetRecorded ("00000000-0000-0000-0000-000000000000");

    auto& e = makeEditor();
    EXPECT_EQ (processor->presetController->getCurrentPreset().isValid(), before.isValid());
    if (before.isValid())
    {
        EXPECT_EQ (processor->presetController->getCurrentPreset().get(), before.get());
    }
    // The toolbar shows this name even if the controller still holds an earlier selection.
    EXPECT_EQ (e.getMainToolbar()->getShownName(), "None");
}
} // namespace
