// The editor's frame tick on the message thread, and how a parameter's value reaches what
// shows it: its control, the controls it dims, the sketches and the preset's modified state.

#include "editor/LMXAudioProcessorEditor.h"
#include "editor/LMXGLWindow.h"
#include "editor/LMXHostWindow.h"
#include "editor/LMXJuceDisplay.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <cmath>

#include "gui/controls/LMXHUDControl.h"
#include "gui/toolkit/LMXRenderNodes.h"
#include "gui/toolkit/LMXTaskButtons.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXToolbar.h"
#include "presets/LMXPresetController.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"

namespace juce
{
namespace
{
/** The legal plain value of a normalised one: the editor compares dim maps and value lists
    with exactly the values the parameter can take. */
float legalPlainValue (uint32_t index, float normalised) noexcept
{
    return legaliseParameterValue (index, denormaliseParameterValue (index, normalised));
}

bool listContains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}
} // namespace

//==============================================================================
bool LMXAudioProcessorEditor::audioConfigurationDiffers (const LMXAudioProcessor::AudioParamsForUI& a,
                                                         const LMXAudioProcessor::AudioParamsForUI& b) noexcept
{
    return a.internalBlockSize != b.internalBlockSize || a.hostBlockSize != b.hostBlockSize
        || a.internalSampleRate != b.internalSampleRate || a.hostSampleRate != b.hostSampleRate
        || a.numInputs != b.numInputs || a.numOutputs != b.numOutputs || a.latencySamples != b.latencySamples
        || a.inputLayout != b.inputLayout || a.outputLayout != b.outputLayout;
}

void LMXAudioProcessorEditor::updateControlsActiveState()
{
    for (const auto& control : controls)
        control->updateEnabledState();
}

//==============================================================================
void LMXAudioProcessorEditor::timerCallback()
{
    auto& clock = getClock();

    // Whether the host destroyed the editor's window, whether or not a frame has run since, and
    // whether it hid it: a tick of a hidden editor does nothing.
    followWindowShown();
    if (suspendedWhileHidden)
        return;
    ++frameTicks;

    // Events the render thread read into JUCE's X queues are handled now, not at the next event.
    dispatchWaitingEvents();

    // A press's focus, kept until JUCE has handled the window's focus event behind it.
    if (focusKeeper.isKeeping())
        focusKeeper.check();

    // A plug-in's window whose host has not taken the editor's size yet.
    checkHostWindowSize();

    // An OpenGL window held for its first whole frame waits for the first look at the host's
    // window to end too (hideOpenGLWindowUntilWhole): the editor keeps its size from then on.
    if (openGLWindowHeld.load() && ! hostSizeSettled.load() && hostWindowSeen && ! hostWindowWatch.watching)
    {
        hostSizeSettled.store (true);
        requestFrame();
    }

    // A menu stays where its window was put.
    closeMenuOfMovedWindow();

    // 1. Work the audio thread queued for the timer (host tempo).
    processor->timerFIFO.open();
    processor->timerFIFO.drain (this);

    // 2, 3. The audio configuration: new, or the last one when this editor has none yet.
    const auto* record = processor->timerAudioParams.read();
    if (record == nullptr && ! audioParams.isValid())
        record = processor->timerAudioParams.getLastRead();

    if (record != nullptr && (! audioParams.isValid() || audioConfigurationDiffers (audioParams.get(), *record)))
    {
        auto copy = *record;
        copy.meterMessaging.reset();
        audioParams.set (copy);

        std::set<uint32_t> hidden;
        for (const auto& control : controls)
        {
            control->updateEnabledState();
            control->setVisible (control->isVisibilityRequested());
            if (control->getParameter()->isHidden())
                hidden.insert (control->getParameterIndex());
        }

        if (hidden != hiddenParameters)
        {
            hiddenParameters = hidden;
            mainLayout.setHiddenParameters (hiddenParameters);
            advancedLayout.setHiddenParameters (hiddenParameters);
            layoutDirty.store (true);
        }
    }

    // 4. Values the parameters changed since the last tick.
    bool relink = false;
    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        float current = 0.0f, previous = 0.0f;
        if (processor->parameterUIs[i] != nullptr && processor->parameterUIs[i]->consumeChange (current, previous))
        {
            updateParameterDisplay (i, current, previous);
            if (! kParameterInfoTable.at (i).followLinks.empty())
                relink = true;
        }
    }

    // 5. Tempo for the controls that take one.
    if (tempo.changed)
    {
        for (const auto& control : controls)
            if (control->tempoEntryAllowed())
                control->hostTempo.set (tempo.bpm);
    }

    // 6. A linked parameter can change another one's enabled state.
    if (relink)
        updateControlsActiveState();

    // 7. Per-frame updates of the showing layers.
    for (auto* layer : { &mainLayer, &sideLayer, &advancedLayer, &bottomLayer })
        if (isShowingOnDesktop (*layer))
            for (const auto& child : layer->children)
                child->update (false);

    // 8. The focus ring follows the keyboard focus (the sketch host's ring is where the render
    //    thread last found its focused element).
    sketchHost.updateFocusRing();
    auto focus = focusRingParent->followFocus (*this);

    // 9. Panels over the layers, then the modal layer.
    if (isShowingOnDesktop (rootLayer))
        for (const auto& child : rootLayer.children)
            child->update (false);
    modalViewer->update (false);

    // 10 - 12. The render list goes to the render thread, unless OpenGL failed for good.
    if (glState.load() == 1)
    {
        if (openGLContext.isAttached())
            openGLContext.detach();
    }
    else
    {
        auto frame = makeFrameRecord();
        frame.focus = std::move (focus);

        // A list that shows what the last one showed is not handed over again.
        const bool listChanged = ! handedOverAny || frame.windowScale != lastFrame.windowScale || frame.focus != lastFrame.focus
                                 || frame.width != lastFrame.width || frame.height != lastFrame.height
                                 || frame.pictureWidth != lastFrame.pictureWidth || frame.pixelScale != lastFrame.pixelScale
                                 || ! sameRenderNodes (frame.renderList, lastFrame.renderList);
        if (listChanged)
        {
            frames.write (frame);
            lastFrame = std::move (frame);
            handedOverAny = true;
        }

        // 13. A repaint when the next frame would differ from the last, unless a frame started
        // less than 4 ms ago (a slow render thread is not flooded with requests); a frame held
        // back that way is asked for at the next tick.
        // A context whose window is gone draws no more.
        if (isFrameNeeded (listChanged) && openGLContext.isAttached() && ! windowLost.load())
        {
            if (clock.nowNs() - lastRenderStart.load() >= kMinFrameSpacingNs)
            {
                ++repaintRequests;
                openGLContext.triggerRepaint();
            }
            else
            {
                requestFrame();
            }
        }
    }

    // 14. The tempo change has been passed on.
    tempo.changed = false;
    tempo.rose = false;
    tempo.fell = false;
    tempo.previousBpm = tempo.bpm;
}

//==============================================================================
bool LMXAudioProcessorEditor::isFrameNeeded (bool listChanged)
{
    // Every source is asked each tick, so that each gets its chance to take its data (the
    // sketch's meters are delivered here).
    bool needed = frameRequested.exchange (false);

    // A context attached anew (the host hid and showed the window) is made on the render
    // thread by its first frame, which nothing else would ask for.
    if (auto* image = getCachedComponentImage(); image != lastContextImage)
    {
        lastContextImage = image;
        // Its window is a new one, whatever became of the last context's, unless the window
        // that holds it is gone too.
        windowLost.store (windowWatch.isGone());
        needed = true;
    }
    needed = renderStillMoving.load() || needed;
    needed = listChanged || needed;
    needed = anyRenderNodeDirty (lastFrame.renderList) || needed;
    needed = layoutDirty.load() || needed;
    needed = processor->renderFIFO.hasPending() || processor->renderAudioParams.hasUnread() || needed;

    // Under a modal view the sketch is not drawn: what it would show waits until it closes
    // (the list changes then).
    const bool sketchWantsFrame = sketchHost.needsFrame();
    needed = (sketchWantsFrame && ! modalViewer->isOpen()) || needed;
    return needed;
}

void LMXAudioProcessorEditor::watchForLostWindow()
{
    auto* peer = getPeer();
    auto* display = xDisplay.load();
    if (peer == nullptr || display == nullptr)
        return;

    // The window of the peer, which holds the context's own: a host that destroys its window
    // destroys both. A new peer (the editor embedded again) is a new window.
    const auto window = reinterpret_cast<unsigned long> (peer->getNativeHandle());
    if (window != windowWatch.getWindow())
    {
        windowWatch.watch (display, window);
        windowLost.store (false);
    }
    if (windowWatch.isGone())
        windowLost.store (true);

    // The loss is heard of here, from the server's notice, or found by the render thread when a
    // frame cannot ask for the window's size, whichever comes first: what ends with the window
    // ends either way.
    const bool lost = windowLost.load();
    if (lost == lossTakenCareOf)
        return;
    lossTakenCareOf = lost;
    if (lost)
        windowWasLost();
    else if (tooltipWindow != nullptr)
        tooltipWindow->setSuspended (false);
}

void LMXAudioProcessorEditor::windowWasLost()
{
    // A frame that found the window gone knew only its own OpenGL window: the watch asks the
    // server, so that the editor's window around it, gone too, is kept from the host as well.
    windowWatch.confirmGone();

    // A tip shown over the window would stay on the screen, over nothing, until the editor
    // closes; and the host's window, gone with it, has no size to wait for.
    if (tooltipWindow != nullptr)
        tooltipWindow->setSuspended (true);
    if (hostWindowWatch.watching)
        endHostWindowWatch (false);
}

//==============================================================================
void LMXAudioProcessorEditor::ShownWatcher::handleAsyncUpdate()
{
    try
    {
        editor.followWindowShown();
    }
    catch (...)
    {
        // Looked at again at the next change, notice or tick.
    }
}

bool LMXAudioProcessorEditor::isWindowShown()
{
    // Parked, the host's window stands for the editor's; one that went is not shown again.
    if (parkedWindow.has_value())
        return ! windowWatch.isGone() && windowWatch.isShown();
    auto* peer = getPeer();
    if (peer == nullptr || windowLost.load())
        return true;
    return isShowingOnDesktop (*this) && windowWatch.isShown();
}

void LMXAudioProcessorEditor::followWindowShown()
{
    if (shownWatcher == nullptr)
        shownWatcher = std::make_unique<ShownWatcher> (*this);

    // A new window of the editor's is watched anew, and its loss heard of, also while no tick
    // runs; then what the notices that arrived say of the windows above it.
    // Put back on the desktop by its wrapper (a host attaching the view again): not parked.
    if (parkedWindow.has_value() && (parkedWindow->top == nullptr || parkedWindow->top->isOnDesktop()))
        parkedWindow.reset();
    watchForLostWindow();
    listenToWindowWatch();
    windowWatch.followAncestors();

    // The host's window shown again: the editor's window is made anew in it, and watched.
    if (parkedWindow.has_value() && isWindowShown())
    {
        unparkWindow();
        watchForLostWindow();
        listenToWindowWatch();
        windowWatch.followAncestors();
    }

    const bool shown = isWindowShown();
    if (shown != suspendedWhileHidden)
        return;
    if (shown)
        resumeShown();
    else
        suspendWhileHidden();
}

void LMXAudioProcessorEditor::suspendWhileHidden()
{
    suspendedWhileHidden = true;
    windowHidden.store (true);
    stopTimer();

    // A menu or a tip of the editor's would stay on the screen over a window that is not; and
    // JUCE's tip window runs a timer of its own for as long as it exists.
    if (isPopupMenuOpen())
        PopupMenu::dismissAllActiveMenus();
    tooltipWindow.reset();

    // What the audio thread would queue for the timer meanwhile is stale by the time it shows.
    processor->timerFIFO.close();

    if (hiddenContextRelease == nullptr)
        hiddenContextRelease = std::make_unique<LMXHelpers::AsyncFunction> ([this] { releaseContextWhileHidden(); }, getClock());
    hiddenContextRelease->startTimer (kHiddenContextGraceMs);
}

void LMXAudioProcessorEditor::releaseContextWhileHidden()
{
    if (! suspendedWhileHidden)
        return;
    // The render thread stops (with the last editor's context); its rings from the audio thread
    // close after it, as when the editor closes, and the sketch's meters are released.
    if (openGLContext.isAttached())
        openGLContext.detach();
    processor->renderFIFO.close();
    // With the last editor's context gone, Mesa's threads go with the connection it was made on.
    glConnection.reset();
    parkWindowWhileHidden();
}

void LMXAudioProcessorEditor::parkWindowWhileHidden()
{
    // Only where the host's window can be followed meanwhile, and the window is one JUCE's VST3
    // wrapper made in its host's.
    // Not where the host hid the editor among JUCE's components: its window still shows there.
    if (processor->wrapperType != AudioProcessor::wrapperType_VST3 || windowLost.load() || ! windowWatch.hasOwnConnection()
        || ! isShowingOnDesktop (*this))
        return;
    auto* top = getTopLevelComponent();
    auto* peer = top != nullptr ? top->getPeer() : nullptr;
    auto* display = xDisplay.load();
    if (peer == nullptr || display == nullptr)
        return;
    const auto container = LMXHostWindow::containerOf (display, reinterpret_cast<unsigned long> (peer->getNativeHandle()));
    if (! container.has_value() || ! windowWatch.watchHostWindow (display, container->window))
        return;
    parkedWindow = ParkedWindow { top, container->window, peer->getStyleFlags() };
    listenToWindowWatch();
    top->removeFromDesktop();
}

void LMXAudioProcessorEditor::unparkWindow()
{
    const auto parked = std::exchange (parkedWindow, std::nullopt);
    auto* top = parked.has_value() ? parked->top.getComponent() : nullptr;
    if (top == nullptr || top->isOnDesktop())
        return;
    // As the wrapper put it there when the host attached the view.
    top->addToDesktop (parked->styleFlags, reinterpret_cast<void*> (parked->hostWindow));
    top->setVisible (true);
    // The server has the new window before the watch, on its own connection, asks about it.
    LMXGLWindow::waitForServer (xDisplay.load());
}

void LMXAudioProcessorEditor::resumeShown()
{
    suspendedWhileHidden = false;
    windowHidden.store (false);
    if (hiddenContextRelease != nullptr)
        hiddenContextRelease->stopTimer();

    if (tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<LMXTooltipWindow> (nullptr, 700);
        tooltipWindow->setOpaque (false);
    }

    // The context comes back where it went: its first frame draws everything. Nothing queued
    // meanwhile is shown, as when the editor opens.
    processor->timerFIFO.discard();
    if (! openGLContext.isAttached() && glState.load() != 1)
    {
        processor->renderFIFO.discard();
        if (! glConnection.has_value())
            glConnection.emplace (LMXJuceDisplay::get());
        openGLContext.attachTo (*this);
        // The context made again draws into a window made again, which waits for a whole
        // frame as the first one did.
        if (holdsFirstFrames)
            hideOpenGLWindowUntilWhole();
    }

    // Every value that changed while hidden is shown as it is now, not animated there from the
    // value before: the animations' starts are skipped for this tick alone.
    std::vector<uint8_t> skipped;
    for (const auto& control : controls)
        for (auto& animation : control->getPainter()->animations)
            skipped.push_back (std::exchange (animation.skipNextStart, uint8_t { 1 }));
    timerCallback();
    size_t next = 0;
    for (const auto& control : controls)
        for (auto& animation : control->getPainter()->animations)
            if (next < skipped.size() && skipped[next++] == 0)
                animation.skipNextStart = 0;

    // The preset's modified mark too, which its toolbar shows a moment after a change.
    if (mainToolbar != nullptr && mainToolbar->isUpdatePending())
        mainToolbar->updatePresetButton (false);

    // The window's picture was lost while it was hidden.
    requestFrame();
    startTimer (kFrameIntervalMs);
}

void LMXAudioProcessorEditor::listenToWindowWatch()
{
    // Notices a test holds back would be announced on the socket again and again, unread.
    const int fd = windowWatch.areNoticesHeld() ? -1 : windowWatch.getConnectionFd();
    if (fd == listenedWatchFd)
        return;
    stopListeningToWindowWatch();
    if (fd < 0)
        return;
    LinuxEventLoop::registerFdCallback (fd, [this] (int) { windowNoticesArrived(); });
    listenedWatchFd = fd;
}

void LMXAudioProcessorEditor::stopListeningToWindowWatch() noexcept
{
    if (listenedWatchFd < 0)
        return;
    LinuxEventLoop::unregisterFdCallback (listenedWatchFd);
    listenedWatchFd = -1;
}

void LMXAudioProcessorEditor::windowNoticesArrived() noexcept
{
    try
    {
        followWindowShown();
    }
    catch (...)
    {
        // Looked at again at the next notice or tick.
    }
}

void LMXAudioProcessorEditor::dispatchWaitingEvents()
{
    // Also after the window is lost: the connection serves the other windows of the process.
    auto* display = xDisplay.load();
    if (display == nullptr || ! LMXGLWindow::eventsWaiting (display))
        return;
    waitingEvents.connection = LMXGLWindow::connectionNumber (display);
    waitingEvents.triggerAsyncUpdate();
}

void LMXAudioProcessorEditor::WaitingEventDispatch::handleAsyncUpdate()
{
    // JUCE's handler reads the connection's queues to the end, as it does when the socket has
    // something new.
    if (connection >= 0)
        LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
}

std::optional<LMXHostWindow::Position> LMXAudioProcessorEditor::windowScreenPosition() const
{
    // Only once the render thread has its context: while it makes it, it holds JUCE's connection
    // and waits for XCB's, which a request of this thread's would be waiting for.
    auto* peer = getPeer();
    if (peer == nullptr)
        return std::nullopt;
    return LMXHostWindow::screenPositionOf (xDisplay.load(), reinterpret_cast<unsigned long> (peer->getNativeHandle()));
}

void LMXAudioProcessorEditor::noteMenuOpen (bool open)
{
    storeBoolFlag (open);
    windowPositionUnderMenu = open ? windowScreenPosition() : std::nullopt;
}

void LMXAudioProcessorEditor::closeMenuOfMovedWindow()
{
    // JUCE closes a menu when a window holding the editor's moves, but not while the pointer is
    // on the menu: a window moved from the keyboard, or by its host, left the menu behind.
    if (! popupMenuOpen)
        return;
    const auto position = windowScreenPosition();
    if (! position.has_value())
        return;
    if (windowPositionUnderMenu.has_value() && *windowPositionUnderMenu != *position)
    {
        windowPositionUnderMenu.reset();
        PopupMenu::dismissAllActiveMenus();
        return;
    }
    windowPositionUnderMenu = position;
}

void LMXAudioProcessorEditor::requestFrame() noexcept
{
    frameRequested.store (true);
}

//==============================================================================
void LMXAudioProcessorEditor::updateParameterDisplay (unsigned index, float current, float previous)
{
    auto& control = *controls.at (index);
    const bool changed = control.setDisplayedValue (index, current);

    sketchHost.setParameterValue (index, current, previous);
    hud->setParameterValue (index, current);

    const auto& record = kParameterInfoTable.at (index);

    // Values that show or hide other controls.
    if (! record.showByValue.empty() && ! record.hideByValue.empty())
    {
        const auto u = static_cast<int64_t> (std::trunc (legalPlainValue (index, current)));
        if (u >= 0 && static_cast<size_t> (u) < record.showByValue.size() && static_cast<size_t> (u) < record.hideByValue.size())
        {
            for (const auto hide : record.hideByValue[static_cast<size_t> (u)])
                controls.at (static_cast<size_t> (hide))->setVisible (false);
            for (const auto show : record.showByValue[static_cast<size_t> (u)])
                controls.at (static_cast<size_t> (show))->setVisible (true);
        }
    }

    // Values that make other controls inactive: the dim flags this parameter sets follow its
    // value exactly; a value without an entry clears them all.
    if (! record.inactiveWhen.empty())
    {
        const auto p = legalPlainValue (index, current);
        const auto entry = record.inactiveWhen.find (p);
        for (const auto d : record.inactiveTargets)
        {
            const bool dim = entry != record.inactiveWhen.end() && listContains (entry->second, d);
            auto& target = *controls.at (static_cast<size_t> (d));
            if (target.blockedBy.at (index).exchange (dim) != dim)
                target.updateInactiveState();
        }
    }

    // Controls whose activity also follows the activity of the controls that can dim them.
    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        for (const auto m : kParameterInfoTable.at (i).inactiveTargets)
        {
            auto& target = *controls.at (static_cast<size_t> (m));
            if (kParameterInfoTable.at (static_cast<size_t> (m)).inactiveMode != 1)
                continue;

            const bool sourceActive = ! controls.at (i)->isInactive();
            if (target.activationSources.at (i).exchange (sourceActive) != sourceActive)
                target.updateInactiveState();
        }
    }

    // Sketch elements that this parameter's value makes inactive.
    if (! record.sketchInactiveWhen.empty())
    {
        const auto p = legalPlainValue (index, current);
        const auto entry = record.sketchInactiveWhen.find (p);
        for (const auto e : record.sketchTargets)
        {
            const bool active = entry != record.sketchInactiveWhen.end() && listContains (entry->second, e);
            sketchHost.setParameterDependency (static_cast<uint32_t> (e), index, active);
        }
    }

    if (presetController != nullptr)
        presetController->updateModifiedState (QVRChecked<int> (static_cast<int> (index)), QVRChecked<float> (current));

    // A change inside the closed pane draws attention to the pane's button.
    if (! advancedPaneOpen && changed && (record.group == 2 || record.group == 3) && taskButtons != nullptr
        && taskButtons->hasButton (advancedControlsButton))
        taskButtons->getButton (advancedControlsButton).flash();
}

void LMXAudioProcessorEditor::setPaneButtonState (unsigned state)
{
    if (taskButtons != nullptr && taskButtons->hasButton (advancedControlsButton))
        taskButtons->getButton (advancedControlsButton).setState (state, false);
}

//==============================================================================
void LMXAudioProcessorEditor::setAdvancedPaneOpen (bool open, bool force)
{
    if (! force && open == advancedPaneOpen)
        return;

    const float scale = static_cast<float> (userPrefs.uiScale.value) / 100.0f;

    if (open)
    {
        // The pane's controls appear at their current values, without animating there.
        for (const auto& control : controls)
        {
            const auto group = control->getInfo().group;
            if (group != 2 && group != 3)
                continue;
            control->scaffold->markDirty();
            for (auto& animation : control->getPainter()->animations)
                animation.skipNextStart = 1;
        }

        if (force)
            setPaneButtonState (1);

        if (applyWindowScale (true, scale))
        {
            rootLayer.setBounds (0, 0, kBaseWidthPaneOpen, kBaseHeight);
            midiLearn.fitOverlay (rootLayer);
            sketchHost.setAdvancedPaneOpen (true);
            advancedLayer.setVisible (true);
            writeAdvancedPaneState (processor->pluginState, true);
            advancedPaneOpen = true;
        }
        else
        {
            setPaneButtonState (0);
        }
    }
    else
    {
        if (force)
            setPaneButtonState (0);

        if (applyWindowScale (false, scale))
        {
            rootLayer.setBounds (0, 0, kBaseWidthPaneClosed, kBaseHeight);
            midiLearn.fitOverlay (rootLayer);
            sketchHost.setAdvancedPaneOpen (false);
            advancedLayer.setVisible (false);
            writeAdvancedPaneState (processor->pluginState, false);
            advancedPaneOpen = false;
        }
        else
        {
            setPaneButtonState (1);
        }

        // The keyboard focus does not stay on a control that is no longer shown.
        if (auto* focused = Component::getCurrentlyFocusedComponent();
            focused != nullptr && isParentOf (focused) && advancedLayer.isParentOf (focused))
        {
            if (getWantsKeyboardFocus() && isEnabled())
                grabKeyboardFocus();
            else
                focused->giveAwayKeyboardFocus();
        }
    }
}

void LMXAudioProcessorEditor::writeAdvancedPaneState (LMXPluginState& state, bool open)
{
    auto& xml = state.getXml();
    xml.setAttribute ("AdvancedPaneOpen", open ? 1 : 0);
    xml.setAttribute ("AdvancedPaneIsOpen", open ? 1 : 0);
}

//==============================================================================
void LMXAudioProcessorEditor::applyParameterLockStates (const std::array<bool, kNumParameters>& states)
{
    std::array<bool, kNumParameters> accepted {};
    bool anyRefused = false;
    for (size_t i = 0; i < kNumParameters; ++i)
    {
        auto& control = *controls.at (i);
        control.setLocked (states[i]);
        accepted[i] = control.getPainter()->dataMover.staging.locked != 0;
        anyRefused = anyRefused || accepted[i] != states[i];
    }

    // A refused lock comes from the stored list, never from the menus: the state is made to
    // hold what the controls show, and the host hears of nothing, since the user changed
    // nothing (opening the editor must not make the host's project unsaved).
    if (anyRefused)
        processor->pluginState.correctParameterLockStates (accepted);
}

} // namespace juce
