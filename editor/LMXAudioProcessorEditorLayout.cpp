// The editor's controls and panels: one control per parameter record on the layer its group
// names, the preferences each control copies, and the panels around them.

#include "editor/LMXAudioProcessorEditor.h"

#include <functional>
#include <map>

#include "gui/controls/LMXHUDControl.h"
#include "gui/controls/LMXIndexedControl.h"
#include "gui/controls/LMXNumberControl.h"
#include "gui/controls/LMXRangeControl.h"
#include "gui/controls/LMXSketchControl.h"
#include "gui/controls/LMXSlider.h"
#include "gui/controls/LMXToggle.h"
#include "gui/presets/LMXPresetView.h"
#include "gui/sketches/LMXSketchPublic.h"
#include "gui/toolkit/LMXTaskButtons.h"
#include "gui/toolkit/LMXToolbar.h"
#include "presets/LMXPresetController.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRProductConstants.h"

namespace juce
{
namespace
{
/** Integer rectangle of a layout rectangle, each value truncated toward zero. */
Rectangle<int> truncated (const LMXLayoutRect& r)
{
    // Position and size are cut separately, so the right edge can move as well: x 10.6 with width
    // 20.6 ends at 30, although the exact edge is 31.2.
    return { static_cast<int> (r.x), static_cast<int> (r.y), static_cast<int> (r.width), static_cast<int> (r.height) };
}

/** The element ids of a toolbar row (1 main, 2 banner, 0 task buttons), in table order. */
std::vector<int32_t> elementIdsOfRow (int32_t row)
{
    std::vector<int32_t> ids;
    for (const auto& element : kToolbarElements)
        if (element.row == row)
            ids.push_back (element.id);
    return ids;
}
} // namespace

//==============================================================================
LMXAudioProcessorEditor::ControlParts LMXAudioProcessorEditor::makeControl (const LMXParameterInfo& record,
                                                                            LMXAudioParameter* parameter,
                                                                            LMXAudioParameter* nextParameter,
                                                                            Component* sketchComponent)
{
    const auto index = static_cast<uint32_t> (record.index);
    // Stays empty when no case below builds a control; createControls tests for the null component
    // and passes over such a record.
    ControlParts parts;

    // For kinds with one control, the placed component and the parameter's control are the same
    // object. The component takes its copy first, because the move on the next line leaves the
    // argument null.
    const auto single = [&parts] (std::shared_ptr<LMXControl> control) {
        parts.component = control;
        parts.controls.push_back (std::move (control));
    };

    switch (record.controlKind)
    {
        case kControlSlider:
            // A negative partner index means that the parameter stands alone and gets a plain
            // slider.
            if (record.partnerIndex < 0)
            {
                single (std::make_shared<LMXSlider> (parameter, index, 0, static_cast<uint32_t> (record.knobWidth)));
            }
            else
            {
                // One control over this parameter and the next; the editor keeps the two
                // sliders as the parameters' controls, each keeping the pair alive.
                auto range = std::make_shared<LMXRangeControl> (parameter, index, nextParameter, index + 1);
                // The aliasing form of shared_ptr points at a slider inside the range control but
                // shares the range control's reference count. No separate slider is ever deleted,
                // and the whole pair lives until the last of these pointers goes.
                parts.controls.push_back (std::shared_ptr<LMXControl> (range, &range->getLowSlider()));
                parts.controls.push_back (std::shared_ptr<LMXControl> (range, &range->getHighSlider()));
                // Moved last, since the two pointers above still need range to be set.
                parts.component = std::move (range);
                // Tells createControls that the next record already has its control, so that no
                // second one is built for it.
                parts.coversNext = true;
            }
            break;

        case 1: case 2: case 3: case 13:
            single (std::make_shared<LMXIndexedControl> (parameter, index));
            break;

        case kControlNumber:
            single (std::make_shared<LMXNumberControl> (parameter, index));
            break;

        case 7: case 8:
            single (std::make_shared<LMXToggle> (parameter, index, record.valueRects));
            break;

        // A blank control is built and listed like the others, but createControls gives it no
        // bounds and no parent. A non-zero tapScale switches on the three tap options together;
        // otherwise they keep their defaults.
        case kControlBlank:
        {
            LMXControl::Options options;
            options.entryKind = kEntryNone;
            options.holdGesture = 1;
            if (record.tapScale != 0.0f)
            {
                options.ignoreAutoRepeat = 1;
                options.tapAllowed = 1;
                options.clicksAreTaps = 1;
            }
            single (std::make_shared<LMXBlankControl> (parameter, index, options));
            break;
        }

        case kControlSketch:
            single (std::make_shared<LMXSketchControl> (parameter, index, sketchComponent));
            break;

        // An unlisted kind is no error: the parts go back empty and the record gets no control.
        default:
            break;
    }
    return parts;
}

Component* LMXAudioProcessorEditor::layerForGroup (const LMXParameterInfo& record)
{
    // The result is a plain pointer to a layer the editor keeps. Groups 2 and 3 share one layer,
    // and group 4 picks an extra layer by auxGroup, where at() throws if the number is out of
    // range. Null for any other group means the control is built but not placed.
    switch (record.group)
    {
        case 0: return &mainLayer;
        case 1: return &sideLayer;
        case 2:
        case 3: return &advancedLayer;
        case 4: return extraLayers.at (static_cast<size_t> (record.auxGroup)).get();
        case 5: return &bottomLayer;
        default: return nullptr;
    }
}

//==============================================================================
void LMXAudioProcessorEditor::createControls()
{
    // The layers need their bounds before any control is placed, because the placing loop below
    // subtracts the layer's corner from each control's position.
    mainLayer.setBounds (truncated (kLayoutRects.mainArea));
    advancedLayer.setBounds (truncated (kLayoutRects.advancedPane));
    sideLayer.setBounds (truncated (kLayoutRects.sidebar));
    bottomLayer.setBounds (truncated (kLayoutRects.lowerToolbarStrip));
    // The root layer lets clicks on itself pass through, while its children still receive theirs.
    rootLayer.setInterceptsMouseClicks (false, true);
    mainLayout.setBounds (0, 0, kBaseWidthPaneOpen, kBaseHeight);
    advancedLayout.setBounds (0, 0, kBaseWidthPaneOpen, kBaseHeight);

    // Focus order -> the component to place and its record; the first component of an order
    // wins, a second one is built and kept up to date but never placed.
    std::map<int32_t, std::pair<std::shared_ptr<LMXComponent>, const LMXParameterInfo*>> byFocusOrder;
    std::vector<std::shared_ptr<LMXControl>> sketchControls;

    for (size_t l = 0; l < kParameterInfoTable.size(); ++l)
    {
        const auto& record = kParameterInfoTable.at (l);
        auto* parameter = processor->parameters.at (static_cast<size_t> (record.index));
        // The last parameter has no successor, so it passes null here instead of reading past the
        // end.
        auto* next = static_cast<size_t> (record.index) + 1 < kNumParameters ? processor->parameters.at (static_cast<size_t> (record.index) + 1)
                                                                           : nullptr;
        auto parts = makeControl (record, parameter, next, &sketchHost);
        if (parts.component == nullptr)
            continue;

        // Blank controls skip bounds, signals and placement, but still join the controls list
        // below and so receive preferences and language.
        if (record.controlKind != kControlBlank)
        {
            parts.component->setBounds (truncated (record.bounds));
            for (const auto& control : parts.controls)
            {
                control->menuStateChanged.connect (this, &LMXAudioProcessorEditor::noteMenuOpen);
                control->abActionRequested.connect (this, &LMXAudioProcessorEditor::handleCompareButton);
            }
            // The stored record address points into the parameter table, not at a loop variable,
            // so it is still good in the placing loop.
            byFocusOrder.emplace (record.focusOrder, std::make_pair (parts.component, &record));
        }

        // The sketch host hands the keys typed on a sketch control to the sketch.
        if (record.controlKind == kControlSketch)
            sketchControls.push_back (parts.controls.front());

        // This empties the pointers in parts, so the sketch control has to be copied out before
        // it.
        for (auto& control : parts.controls)
            controls.push_back (std::move (control));

        // Steps over the partner's record: a pair found at position 4 raises l to 5, and the loop
        // goes on with 6. This relies on the partner's record standing directly after this one in
        // the table.
        if (parts.coversNext)
            ++l;
    }

    // The map runs in ascending key order, so controls join their layers in focus order, whatever
    // their order in the table.
    for (const auto& [order, entry] : byFocusOrder)
    {
        const auto& [component, record] = entry;
        auto* parent = layerForGroup (*record);
        if (parent == nullptr)
            continue;

        // Record bounds use the same origin as the layers' own bounds, while a child's position
        // counts from its parent's corner. A control at x 300 in a layer starting at x 200 moves
        // to x 100.
        component->setTopLeftPosition (component->getX() - parent->getX(), component->getY() - parent->getY());
        // A meta component takes the shared pointer itself. A plain JUCE parent does not own its
        // children, so there the controls list keeps the control alive.
        if (auto* meta = dynamic_cast<LMXMetaComponent*> (parent))
            meta->addChild (component);
        else
            parent->addAndMakeVisible (*component);
    }

    // If two controls serve one parameter, the later one replaces the earlier here, the reverse of
    // byFocusOrder, where the first stays. Controls that were not placed are entered too.
    std::unordered_map<uint32_t, std::shared_ptr<LMXControl>> byParameter;
    for (const auto& control : controls)
    {
        const auto kind = control->getInfo().controlKind;
        const bool doubleClick = userPrefs.doubleClickKeyEntry.value == 1;
        control->doubleClickEntryPref.store (userPrefs.doubleClickKeyEntry.value);
        // A click takes keyboard focus unless double-click entry is chosen, or the control belongs
        // to parameter 13 and its MIDI learn is active.
        control->setMouseClickGrabsKeyboardFocus (! doubleClick
                                                  && ! (control->midiLearnActive && control->getParameterIndex() == 13));
        // Scrolling needs both a suitable kind and the preference. Kinds 1 to 3 are built from the
        // same class as 13 but are left with scrolling off.
        control->scrollEnabled.store ((kind == 0 || kind == 6 || kind == 13) && userPrefs.scrolling.value != 0);
        control->tooltipsEnabled.store (userPrefs.tooltips.value != 0);
        control->granularityCoarse.store (userPrefs.granularity.value == 1 ? 1 : 0);
        byParameter[control->getParameterIndex()] = control;
    }
    sketchHost.setControlsByParameter (std::move (byParameter));
    sketchHost.setSketchControls (std::move (sketchControls));

    const auto language = getEffectiveLanguage();
    const auto theme = getEffectiveTheme();
    for (const auto& control : controls)
        control->setLanguage ({ language, theme }, userPrefs.hoverMarkers.value != 0 ? 1 : 0);

    // Added first and as large as the open-pane layout, the sketch host lies behind the layers
    // that follow. The advanced layer is attached without being made visible.
    sketchHost.setBounds (0, 0, kBaseWidthPaneOpen, kBaseHeight);
    rootLayer.addAndMakeVisible (sketchHost);
    rootLayer.addChildComponent (advancedLayer);
    rootLayer.addAndMakeVisible (mainLayer);
    rootLayer.addAndMakeVisible (sideLayer);

    const bool tooltips = userPrefs.tooltips.value != 0;

    hud = std::make_shared<LMXHUDControl> (kHUDLayout);
    hud->setBounds (truncated (kHUDLayout.bounds));
    hud->setLanguage (language);
    for (const auto& button : hud->getButtons())
        button->showsTooltip = tooltips;
    rootLayer.addChild (hud);

    // Every toolbar button reaches the editor with its id bound.
    const auto connectToolbar = [this, tooltips] (LMXToolbar& toolbar) {
        // The toolbar's kind doubles as its row number in the element table. An id in that row may
        // have no button on this toolbar, so it is tested before getButton.
        for (const auto id : elementIdsOfRow (toolbar.getKind()))
        {
            if (! toolbar.hasButton (id))
                continue;
            auto& button = toolbar.getButton (id);
            button.showsTooltip = tooltips;
            button.clicked.connect (this, &LMXAudioProcessorEditor::handleToolbarElement, id, std::placeholders::_1);
            button.altClicked.connect (this, &LMXAudioProcessorEditor::handleToolbarElementReset, id);
            button.commandClicked.connect (this, &LMXAudioProcessorEditor::handleToolbarElementAlternate, id);
        }
    };

    bannerToolbar = std::make_shared<LMXBannerToolbar>();
    bannerToolbar->setBounds (truncated (kLayoutRects.lowerToolbarStrip));
    connectToolbar (*bannerToolbar);
    rootLayer.addChild (bannerToolbar);

    // This layer has the same rectangle as the banner toolbar and is added after it, so its
    // controls lie in front.
    rootLayer.addAndMakeVisible (bottomLayer);

    // The name the main toolbar starts with: the preset the state names, or "None".
    const String presetName = presetController != nullptr
                                  ? presetController->getPresetName (presetController->getLastPresetUuid()).get()
                                  : String ("None");

    // The preset browser waits hidden in place of the main controls; the modal switching shows it.
    presetView = std::make_shared<LMXPresetView> (presetController);
    presetView->setBounds (truncated (kLayoutRects.mainArea));
    presetView->setWantsKeyboardFocus (false);
    presetView->dialogRequested.connect (this, &LMXAudioProcessorEditor::showModal, LMXModalState::presetDialog, true,
                                         std::placeholders::_1);
    presetView->closeRequested.connect (this, &LMXAudioProcessorEditor::popModal);
    presetView->menuOpenChanged.connect (this, &LMXAudioProcessorEditor::noteMenuOpen);
    // The child list holds a share in the view, while addChildComponent attaches it to the JUCE
    // tree without making it visible.
    rootLayer.children.push_back (presetView);
    rootLayer.addChildComponent (*presetView);

    mainToolbar = std::make_shared<LMXMainToolbar> (processor->parameterManager.getABSlot(), getClock());
    mainToolbar->setBounds (truncated (kLayoutRects.upperToolbarStrip));
    // The starting state is passed by hand, because the signals that carry later changes are
    // connected further down.
    mainToolbar->presetModifiedChanged (presetController != nullptr && presetController->isPresetModified());
    mainToolbar->presetNameChanged (presetName, false);
    connectToolbar (*mainToolbar);
    if (presetController != nullptr)
    {
        // Connected before the preset is selected below, so that whatever the controller signals
        // from there on reaches the toolbar.
        presetController->currentPresetNameChanged.connect (mainToolbar.get(), &LMXMainToolbar::presetNameChanged);
        presetController->modifiedChanged.connect (mainToolbar.get(), &LMXMainToolbar::presetModifiedChanged);
    }
    rootLayer.addChild (mainToolbar);

    // Selecting the last recorded preset only marks it current: the host's values stand, and
    // the preset shows as modified where they differ from it ("Master On/Off" never counts).
    if (presetController != nullptr)
    {
        const auto found = presetController->findPresetIndex (presetController->getLastPresetUuid());
        // An identifier that matches no preset leaves the current selection and the modified flag
        // as they are.
        if (found.isValid())
        {
            presetController->selectPreset (static_cast<uint32_t> (found.get()), false, false);
            bool modified = false;
            // Starting at 1 leaves out parameter 0. The call stands left of the || so that it runs
            // for each remaining parameter; with the operands swapped, it would stop running after
            // the first difference.
            for (uint32_t i = 1; i < kNumParameters; ++i)
                modified = presetController->parameterDiffersFromPreset (i, processor->parameters[i]->getValue()) || modified;
            presetController->setPresetModified (modified);
        }
    }

    taskButtons = std::make_shared<LMXTaskButtons>();
    taskButtons->setBounds (truncated (kLayoutRects.sidebar));
    // Row 0 holds the task buttons, which have just the plain click connected, without the
    // alternative clicks of the toolbars.
    for (const auto id : elementIdsOfRow (0))
    {
        if (! taskButtons->hasButton (id))
            continue;
        auto& button = taskButtons->getButton (id);
        button.showsTooltip = tooltips;
        button.clicked.connect (this, &LMXAudioProcessorEditor::handleTaskButton, id, std::placeholders::_1);
    }
    rootLayer.addChild (taskButtons);

    rootLayer.addChild (focusRingParent);
    // The modal viewer is updated by the frame tick on its own, not through the root's list.
    rootLayer.addChildComponent (*modalViewer);

    rootLayer.setVisible (true);
    // The root joins the editor once its children are in place.
    addAndMakeVisible (rootLayer);
    modalViewer->dismissed.connect (this, &LMXAudioProcessorEditor::popModal);
}

void LMXAudioProcessorEditor::hudValueChanged (unsigned index, float normalised)
{
    // An index at or past the end is ignored: with 10 parameters, 9 is the last accepted. JUCE
    // arrays return null for a bad index, which the calls below would dereference.
    const auto& list = processor->getParameters();
    if (index >= static_cast<unsigned> (list.size()))
        return;

    auto* parameter = list[static_cast<int> (index)];
    // In JUCE, setValue stores the value without telling anyone, so the listeners, the host's
    // among them, are notified separately. Storing first means that a listener reading the
    // parameter back finds the new value.
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}

} // namespace juce
