#include "editor/LMXAudioProcessorEditor.h"

#include <mutex>

#include "editor/LMXGLXVisualInfos.h"
#include "editor/LMXJuceDisplay.h"
#include "gui/controls/LMXHUDControl.h"
#include "gui/sketches/QVR0031LMXSketch.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXToolbar.h"
#include "platform/x11/QVRMissingAtoms.h"
#include "presets/LMXParameterLockStates.h"
#include "presets/LMXPresetController.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRProductConstants.h"

namespace juce
{
namespace
{
/** Keeps the parsed drawing data alive for as long as the processor, so that closing and
    reopening the editor does not parse it again. Runs once per processor, before anything of
    the first editor is built. */
LMXAudioProcessor& retainDrawingJSON (LMXAudioProcessor& processor)
{
    std::call_once (processor.drawingDataOnce, [&processor] {
        processor.drawingData = std::make_unique<std::shared_ptr<LMDrawingJSON>> (LMXSharedInstance<LMDrawingJSON>::get());
    });
    return processor;
}

/** The product's meters and graphs, timed on the editor's clock. */
LMXSketchPublic::SketchFactory makeSketchFactory (LMXClock& clock)
{
    return QVR0031LMXSketch::factory (clock);
}

int32_t themeFor (const LMXUserPrefs& prefs, bool systemDark) noexcept
{
    if (prefs.darkMode.value == 2)
        return systemDark ? 1 : 0;
    return prefs.darkMode.value == 1 ? 1 : 0;
}
} // namespace

//==============================================================================
void LMXAudioProcessorEditor::TempoRecord::set (double newBpm) noexcept
{
    if (first)
    {
        bpm = previousBpm = newBpm;
        changed = true;
        first = false;
        return;
    }

    if (bpm != newBpm)
    {
        const double old = bpm;
        previousBpm = old;
        bpm = newBpm;
        rose = rose || newBpm > old;
        fell = fell || old > newBpm;
        changed = true;
    }
}

//==============================================================================
LMXAudioProcessorEditor::LMXAudioProcessorEditor (LMXAudioProcessor& p, LMXClock& clock)
    : AudioProcessorEditor (retainDrawingJSON (p)),
      LMXTimer (clock),
      systemDarkMode (Desktop::getInstance().isDarkModeActive()),
      processor (&p),
      userPrefs (LMXUserPrefs::systemStore(), kGPUAvailable),
      gpuMode (userPrefs.gpuAcceleration.value),
      lookAndFeel (LMXSharedInstance<LMXLookAndFeelWrapper>::get()),
      dspUsage (p.dspUsage),
      gpuUsage (p.gpuUsage),
      sketchHost (p, gpuMode == 1, makeSketchFactory (clock)),
      mainLayout (getEffectiveLanguage(), getEffectiveTheme(), 0),
      advancedLayout (getEffectiveLanguage(), getEffectiveTheme(), 1),
      presetController (p.presetController)
{
    // On a server without a window manager JUCE names atoms it does not have in the requests on
    // its windows; their errors would go to the process's X error handler, which in a plug-in is
    // the host's. Taken off the connection before the editor's first window opens.
    QVRMissingAtoms::keepErrorsFromHandler (LMXJuceDisplay::get());

    // The layouts hold the language already; nothing paints them before the OpenGL context is
    // attached below.
    prepareTranslations (getEffectiveLanguage());

    // A build without the GPU drawing path cannot keep a stored "Enabled".
    if (! kGPUAvailable && userPrefs.gpuAcceleration.value == 1)
    {
        userPrefs.gpuAcceleration.set (0);
        gpuMode = 0;
    }

    installEditorCallbacks();

    for (auto* layer : { &advancedLayer, &rootLayer, &mainLayer, &sideLayer, &bottomLayer })
        layer->setInterceptsMouseClicks (false, true);

    focusRingParent = std::make_shared<LMXFocusRingParent>();
    focusRingParent->setInterceptsMouseClicks (false, false);

    // The first frame paints the whole tree.
    rootLayer.scaffold->markDirty();

    const auto theme = getEffectiveTheme();
    lookAndFeel->lookAndFeel.setColourScheme (theme);
    lookAndFeel->lookAndFeel.setUIScalePercent (userPrefs.uiScale.value);

    tooltipWindow = std::make_unique<LMXTooltipWindow> (nullptr, 700);
    tooltipWindow->setOpaque (false);

    Desktop::getInstance().addFocusChangeListener (this);
    Desktop::getInstance().addDarkModeSettingListener (this);

    modalViewer = std::make_unique<LMXModalViewer>();
    modalViewer->setInterceptsMouseClicks (true, true);
    modalViewer->setWantsKeyboardFocus (true);
    if (const auto& dismiss = modalViewer->getDismissButton())
        dismiss->showsTooltip = userPrefs.tooltips.value != 0;

    processor->midiMapChanged.connect (this, &LMXAudioProcessorEditor::refreshMidiMapCache);

    createControls();

    sketchHost.setLanguage (getEffectiveLanguage());
    sketchHost.setColourScheme (getEffectiveTheme());
    sketchHost.setMeteringEnabled (userPrefs.metering.value != 0);
    sketchHost.setKeyboardFocusMode (userPrefs.doubleClickKeyEntry.value);
    sketchHost.setMouseClickGrabsKeyboardFocus (userPrefs.doubleClickKeyEntry.value != 1);
    sketchHost.setGranularity (userPrefs.granularity.value);
    sketchHost.setFocusedRingId (-1);

    openAdvancedPaneFromState();

    processor->undoManager.undoStateChanged.connect (mainToolbar.get(), &LMXMainToolbar::setUndoRedoEnabled);
    mainToolbar->setUndoRedoEnabled (processor->undoManager.canUndo(), processor->undoManager.canRedo());

    for (const auto& record : kParameterInfoTable)
    {
        const auto index = static_cast<uint32_t> (record.index);
        const float value = processor->parameters.at (index)->getNormalisedValue();
        updateParameterDisplay (index, value, value);
    }

    hud->valueChanged.connect (this, &LMXAudioProcessorEditor::hudValueChanged);

    const bool wantsFocus = userPrefs.doubleClickKeyEntry.value != 1;
    // Tab moves through the parameter controls in the product's order (createKeyboardFocusTraverser).
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setWantsKeyboardFocus (wantsFocus);
    setMouseClickGrabsKeyboardFocus (wantsFocus);

    applyParameterLockStates (readParameterLockStates (processor->pluginState));
    midiMapCache = processor->pluginState.getMidiMap();
    tempo.set (120.0);

    openGLContext.setRenderer (this);
    openGLContext.setOpenGLVersionRequired (OpenGLContext::openGL3_2);
    openGLContext.setComponentPaintingEnabled (false);
    // No multisampling. Every frame composes axis-aligned textures placed on whole pixels
    // (Skia antialiases inside them), so extra samples change no pixel; on Mesa's software
    // rasteriser, which is what most Linux machines without a GPU driver and every virtual
    // display run, four samples made each frame two to three times as long.
    openGLContext.setMultisamplingEnabled (false);
    OpenGLPixelFormat pixelFormat (8, 8, 16, 0);
    pixelFormat.multisamplingLevel = 0;
    openGLContext.setPixelFormat (pixelFormat);

    // What the audio thread queued while no editor consumed the rings is stale.
    processor->timerFIFO.discard();
    processor->renderFIFO.discard();

    glConnection.emplace (LMXJuceDisplay::get());
    openGLContext.attachTo (*this);

    timerCallback();
    startTimer (kFrameIntervalMs);
}

AudioProcessorEditor* LMXAudioProcessorEditor::create (LMXAudioProcessor& processor) noexcept
{
    try
    {
        return new LMXAudioProcessorEditor (processor);
    }
    catch (...)
    {
        return nullptr;
    }
}

LMXAudioProcessorEditor::~LMXAudioProcessorEditor()
{
    stopTimer();
    // Nothing of the window's visibility is followed any more.
    stopListeningToWindowWatch();
    shownWatcher.reset();
    hiddenContextRelease.reset();

    // The last look at the window, whose loss may not have been heard of yet (a host that
    // destroys its window and closes the editor at once), or was found only by a frame under
    // way, which knows its own OpenGL window alone: the watch asks the server, and every window
    // of the editor's that is gone stays kept from the host through the close. JUCE's requests
    // on them (its teardown of the peer after the editor, its making the context current there
    // while it closes) then bring the host's handler no error. Then a zoom the host's window
    // shows by now is the user's, though the watch had not ended.
    if (windowWatch.getWindow() != 0 && windowWatch.confirmGone())
        windowLost.store (true);
    lookAtHostWindowOnClose();

    Desktop::getInstance().removeFocusChangeListener (this);
    Desktop::getInstance().removeDarkModeSettingListener (this);

    // The render thread stops here. Only then are the rings closed: a frame still running
    // would otherwise open the render ring again, and the audio thread would keep queuing work
    // for an editor that no longer exists.
    openGLContext.detach();
    processor->timerFIFO.close();
    processor->renderFIFO.close();
    // The last editor's connection closes, with Mesa's threads and memory.
    glConnection.reset();
    // What JUCE asked of GLX as it attached the context, and dropped.
    LMXGLXVisualInfos::freeThoseJuceDropped();

    PopupMenu::dismissAllActiveMenus();

    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);
}

//==============================================================================
void LMXAudioProcessorEditor::installEditorCallbacks()
{
    // Once per process, before any editor opens the rings through which the audio thread
    // reaches these functions.
    static std::once_flag once;
    std::call_once (once, [] {
        auto& callbacks = LMXAudioProcessor::editorCallbacks;
        callbacks.hostTempo = [] (LMXAudioProcessorEditor* editor, double, double bpm) {
            if (editor != nullptr)
                editor->tempo.set (bpm);
        };
        // The render ring's tasks run on the render thread, where the sketch lives.
        callbacks.transportPosition = [] (LMXAudioProcessorEditor* editor, double ppqPosition, double bpm) {
            if (editor != nullptr)
                editor->sketchHost.setTransportPosition (ppqPosition, bpm);
        };
        callbacks.redrawSketch = [] (LMXAudioProcessorEditor* editor) {
            if (editor != nullptr)
                editor->sketchHost.initializeSketch();
        };
        callbacks.resetSketch = [] (LMXAudioProcessorEditor* editor) {
            if (editor != nullptr)
                editor->sketchHost.resetSketchMeters();
        };
    });
}

void LMXAudioProcessorEditor::prepareTranslations (LMXLanguage::Language language)
{
    if (language != LMXLanguage::English)
        LMXSharedInstance<LMDrawingJSON>::get()->ensureI18nOverlay();
}

LMXLanguage::Language LMXAudioProcessorEditor::effectiveLanguage (LMXLanguage::Language preference, const String& hostCode)
{
    auto language = preference;
    if (language == LMXLanguage::NoLanguage)
    {
        static const std::pair<const char*, LMXLanguage::Language> byCode[] = {
            { "en", LMXLanguage::English },  { "ko", LMXLanguage::Korean },     { "ja", LMXLanguage::Japanese },
            { "pt", LMXLanguage::Portuguese }, { "fr", LMXLanguage::French },   { "it", LMXLanguage::Italian },
            { "es", LMXLanguage::Spanish },  { "ar", LMXLanguage::Arabic },     { "he", LMXLanguage::Hebrew },
            { "zh", LMXLanguage::ChineseSimplified },
        };

        language = LMXLanguage::English;
        if (hostCode.length() >= 2)
        {
            const auto prefix = hostCode.substring (0, 2);
            for (const auto& [code, candidate] : byCode)
            {
                if (prefix == code)
                {
                    language = candidate;
                    break;
                }
            }
        }
    }

    for (const auto offered : kAvailableLanguages)
        if (offered == language)
            return language;
    return LMXLanguage::English;
}

LMXLanguage::Language LMXAudioProcessorEditor::getEffectiveLanguage() const
{
    return effectiveLanguage (userPrefs.language.value, processor->hostLanguage);
}

int32_t LMXAudioProcessorEditor::getEffectiveTheme() const noexcept
{
    return themeFor (userPrefs, systemDarkMode);
}

void LMXAudioProcessorEditor::refreshMidiMapCache()
{
    midiMapCache = processor->pluginState.getMidiMap();
}

void LMXAudioProcessorEditor::openAdvancedPaneFromState()
{
    const auto& state = processor->pluginState.getXml();
    bool open = false;
    if (state.hasAttribute ("AdvancedPaneOpen"))
        open = state.getBoolAttribute ("AdvancedPaneOpen");
    else if (state.getBoolAttribute ("AdvancedPaneIsOpen"))
        open = true;
    else
        open = userPrefs.alwaysOpenAdvPane.value == 1;

    setAdvancedPaneOpen (open, true);
}

} // namespace juce
