#include "plugin/lv2/LV2EditorUI.h"

#include "editor/LMXAudioProcessorEditor.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>

#include "plugin/lv2/LV2Features.h"
#include "plugin/lv2/LV2HostOptions.h"
#include "presets/LMXPresetController.h"
#include "product/QVRParameterValues.h"

std::unique_ptr<LV2EditorUI> LV2EditorUI::instantiate (LV2UI_Write_Function write, LV2UI_Controller controller,
                                                      LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* plugin = static_cast<LV2Plugin*> (const_cast<void*> (findFeatureData (features, LV2_INSTANCE_ACCESS_URI)));
    auto* parent = const_cast<void*> (findFeatureData (features, LV2_UI__parent));
    if (plugin == nullptr || parent == nullptr || widget == nullptr)
        return nullptr;

    const auto* map = static_cast<const LV2_URID_Map*> (findFeatureData (features, LV2_URID__map));
    float scale = 1.0f;
    if (map != nullptr)
        if (const auto options = LV2HostOptions::read (static_cast<const LV2_Options_Option*> (findFeatureData (features, LV2_OPTIONS__options)), *map);
            options.scaleFactor.has_value())
            scale = *options.scaleFactor;

    std::unique_ptr<LV2EditorUI> ui (new LV2EditorUI (*plugin, write, controller, map,
                                                      static_cast<const LV2UI_Resize*> (findFeatureData (features, LV2_UI__resize)),
                                                      static_cast<const LV2UI_Touch*> (findFeatureData (features, LV2_UI__touch)),
                                                      static_cast<const LV2EditorKeyboardHost*> (findFeatureData (features, QVR_LV2_UI__keyboardHost)),
                                                      scale));
    ui->open (parent);
    if (ui->window == nullptr)
        return nullptr;
    *widget = ui->window->getWindowHandle();
    return ui;
}

LV2EditorUI::LV2EditorUI (LV2Plugin& p, LV2UI_Write_Function w, LV2UI_Controller c, const LV2_URID_Map* m,
                          const LV2UI_Resize* r, const LV2UI_Touch* t, const LV2EditorKeyboardHost* k, float scale)
    : messageThread (p.getMessageThread()), views (p.getViews()), write (w), controller (c), map (m), hostResize (r),
      touch (t), keyboardHost (k), scaleFactor (scale), uiThread (std::this_thread::get_id())
{
}

void LV2EditorUI::open (void* parentWindow)
{
    const LV2MessageThread::Scope scope (*messageThread);
    messageThread->editorOpened();

    auto* instance = views->getInstance();
    if (instance == nullptr)
        return;
    // The view that holds the editor lets it go first: the processor's one editor is this view's.
    views->takeEditor (*this);
    auto& processor = instance->getProcessor();
    // An editor that no view holds would have two owners here: none is taken over.
    if (processor.getActiveEditor() == nullptr)
        editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
    {
        views->editorGivenUp (*this);
        return;
    }

    std::function<void (int, int)> resizeHost;
    if (hostResize != nullptr && hostResize->ui_resize != nullptr)
        resizeHost = [r = hostResize] (int width, int height) { r->ui_resize (r->handle, width, height); };

    editor->setScaleFactor (scaleFactor);
    setUpTabOrder();
    window = std::make_unique<LV2EditorWindow> (*editor, parentWindow, std::move (resizeHost));
    processor.addListener (this);

    keys = std::make_unique<LV2EditorKeys> (reinterpret_cast<unsigned long> (parentWindow), keyboardHost);
    keys->watch (reinterpret_cast<unsigned long> (window->getWindowHandle()));
    std::function<void()> focusTaken;
    if (keyboardHost != nullptr && keyboardHost->keyboardTaken != nullptr)
        focusTaken = [host = keyboardHost] { host->keyboardTaken (host->handle); };
    window->setKeyHandlers ([this] (const juce::KeyPress& key) { keyUntaken (key); }, std::move (focusTaken));
}

void LV2EditorUI::setUpTabOrder()
{
    // The plug-in's GTK 3 embedder makes the editor a stop of the host's focus order, which
    // comes back into it from the host's widgets (and round to it where the host has none):
    // there the editor's order ends at its ends. No other host brings the keyboard back into
    // an X11 UI by Tab (suil's plug holds no widget its toolkit's order can focus; a Qt host's
    // order knows no foreign window), so there Tab goes on round the editor's order, rather than
    // leaving the keyboard with nothing a key could bring it back from.
    if (auto* e = dynamic_cast<juce::LMXAudioProcessorEditor*> (editor.get()))
        e->setTabLeavesAtEnds (keyboardHost != nullptr && keyboardHost->passKey != nullptr);
}

void LV2EditorUI::keyUntaken (const juce::KeyPress& key)
{
    if (keys == nullptr)
        return;
    keys->passOnUntaken (key);
    // Past the end of the editor's order: the host's focus order goes on from its own window.
    if (key.isKeyCode (juce::KeyPress::tabKey))
        keys->giveKeyboardBack();
}

bool LV2EditorUI::takeKey (int type, unsigned int keycode, unsigned int state, unsigned long time)
{
    const LV2MessageThread::Scope scope (*messageThread);
    return keys != nullptr && window != nullptr && keys->take (type, keycode, state, time);
}

bool LV2EditorUI::enterFocus (bool forward)
{
    const LV2MessageThread::Scope scope (*messageThread);
    auto* e = dynamic_cast<juce::LMXAudioProcessorEditor*> (editor.get());
    if (e == nullptr || ! e->isShowing() || ! e->enterFocusOrder (forward))
        return false;
    // The control's grab asked the server for the window's focus. JUCE, handling the focus event
    // that brings, gives the focus back to what had it when the window last lost it: the event
    // is handled now, and the end of the order takes the focus again.
    LV2EditorKeys::handleWaitingEvents();
    return e->enterFocusOrder (forward);
}

bool LV2EditorUI::takeEditorBack()
{
    auto* instance = views->getInstance();
    if (instance == nullptr || window == nullptr || editor != nullptr)
        return false;
    auto& processor = instance->getProcessor();
    if (processor.getActiveEditor() != nullptr)
        return false;
    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return false;
    editor->setScaleFactor (scaleFactor);
    setUpTabOrder();
    window->holdEditor (*editor);
    processor.addListener (this);
    // As at opening: the host hears of every value of the processor's its ports do not hold.
    idlesWithWritesHeld = 0;
    valuesWaiting.store (true, std::memory_order_release);
    return true;
}

LV2EditorUI::~LV2EditorUI()
{
    {
        const LV2MessageThread::Scope scope (*messageThread);
        if (auto* instance = instanceWithEditor())
            releaseEditor (instance->getProcessor(), true);
        // Without its instance the view has given its editor up already.
        jassert (editor == nullptr);
        // With the processor's editor gone, an older view still open makes it again.
        views->viewClosing (*this);
        keys.reset();
        window.reset();
        messageThread->editorClosed();
    }
}

LV2Plugin* LV2EditorUI::instanceWithEditor() const noexcept
{
    return editor != nullptr ? views->getInstance() : nullptr;
}

void LV2EditorUI::giveUpEditor (bool instanceGoing)
{
    // Called by the views' record before it forgets the instance: it is still there.
    auto* instance = instanceWithEditor();
    if (instance == nullptr)
        return;
    // Another view takes the editor on the host's UI thread: the window says so, in the
    // editor's colours, which it takes before the editor goes.
    if (! instanceGoing && window != nullptr)
        window->showEditorOpenElsewhere();
    releaseEditor (instance->getProcessor(), ! instanceGoing);
}

void LV2EditorUI::releaseEditor (juce::AudioProcessor& processor, bool tellHost)
{
    // A drag under way ends as its release would end it, the host told of it where it is told
    // of the gestures.
    if (tellHost)
        releasePointer();
    processor.removeListener (this);
    if (! tellHost)
        releasePointer();
    for (uint32_t p = 0; p < kNumParameters; ++p)
    {
        if (grabbed[p] && tellHost && touch != nullptr)
            touch->touch (touch->handle, LV2PortLayout::portOfParameter (p), false);
        grabbed[p] = false;
    }

    if (editor != nullptr)
    {
        processor.editorBeingDeleted (editor.get());
        // Its window stays, empty, until the host cleans the view up.
        editor.reset();
    }
}

void LV2EditorUI::releasePointer()
{
    // A host that closes its window during a drag (Audacity's dialog closed from the keyboard
    // with the button held) takes the window away before the button's release can reach it.
    // JUCE's record of the pointer is the process's: it would take the button for held in the
    // next editor, which then ignored its first click. The drag ends here, as a release would
    // end it, so the control also ends its gesture. A press in another view's window is left
    // alone.
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (peer == nullptr)
        return;
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* pressed = source.getComponentUnderMouse();
        if (! source.getCurrentModifiers().isAnyMouseButtonDown() || pressed == nullptr
            || ! (pressed == window.get() || window->isParentOf (pressed)))
            continue;
        const auto modifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        juce::ModifierKeys::currentModifiers = modifiers;
        peer->handleMouseEvent (source.getType(), peer->globalToLocal (source.getScreenPosition()), modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }
}

//==============================================================================
void LV2EditorUI::writeIfChanged (uint32_t p)
{
    auto* instance = instanceWithEditor();
    if (instance == nullptr)
        return;
    auto& ports = instance->getParameterPorts();
    auto* parameter = instance->getProcessor().parameters[p];
    float legal = 0.0f;
    switch (ports.checkWrite (p, [parameter] { return LV2ParameterPorts::legalOf (parameter->getIndex(), parameter->getPlainValue()); }, legal))
    {
        case LV2ParameterPorts::Write::none:
            return;
        case LV2ParameterPorts::Write::later:
            // The audio thread was handing a change of the host's over: the next idle compares again.
            valuesWaiting.store (true, std::memory_order_release);
            return;
        case LV2ParameterPorts::Write::now:
            break;
    }
    ports.noteWritten (p, legal);
    write (controller, LV2PortLayout::portOfParameter (p), sizeof (float), 0, &legal);
}

void LV2EditorUI::writeChangedValues()
{
    valuesWaiting.store (false, std::memory_order_release);
    for (uint32_t p = 0; p < kNumParameters; ++p)
        writeIfChanged (p);
}

void LV2EditorUI::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    if (index < 0 || index >= static_cast<int> (kNumParameters))
        return;
    if (onUIThread() && messageThread->isHeldByThisThread())
        writeIfChanged (static_cast<uint32_t> (index));
    else
        valuesWaiting.store (true, std::memory_order_release);
}

void LV2EditorUI::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (index < 0 || index >= static_cast<int> (kNumParameters) || ! onUIThread())
        return;
    const auto p = static_cast<uint32_t> (index);
    writeIfChanged (p);
    if (touch != nullptr && ! grabbed[p])
    {
        grabbed[p] = true;
        touch->touch (touch->handle, LV2PortLayout::portOfParameter (p), true);
    }
}

void LV2EditorUI::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (index < 0 || index >= static_cast<int> (kNumParameters) || ! onUIThread())
        return;
    const auto p = static_cast<uint32_t> (index);
    writeIfChanged (p);
    if (touch != nullptr && grabbed[p])
    {
        grabbed[p] = false;
        touch->touch (touch->handle, LV2PortLayout::portOfParameter (p), false);
    }
}

//==============================================================================
void LV2EditorUI::portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    const auto parameter = LV2PortLayout::parameterOfPort (port);
    if (! parameter.has_value() || format != 0 || size != sizeof (float) || buffer == nullptr)
        return;

    float raw = 0.0f;
    std::memcpy (&raw, buffer, sizeof (float));

    // Inside the scope: the instance may be freed on another thread meanwhile.
    const LV2MessageThread::Scope scope (*messageThread);
    auto* instance = instanceWithEditor();
    float legal = 0.0f;
    if (instance == nullptr || ! instance->getParameterPorts().noteHostEvent (*parameter, raw, legal))
        return;

    // The host's value, set as the host sets it in a run: no gesture, no undo step, no report.
    auto* p = instance->getProcessor().parameters[*parameter];
    if (p->getLegalised (p->getPlainValue()) != legal)
        p->setValue (normaliseParameterValue (*parameter, legal));
    instance->getParameterPorts().noteHostValueApplied();
}

int LV2EditorUI::idle()
{
    const LV2MessageThread::Scope scope (*messageThread);
    // A view without the editor, or whose instance is gone, only runs JUCE's messages.
    if (auto* instance = instanceWithEditor())
    {
        auto& ports = instance->getParameterPorts();

        // A host that does not run the plug-in after a restore (a dialog without preview) has
        // set what it sets by now: the writes a restore held go.
        idlesWithWritesHeld = ports.areWritesHeld() ? idlesWithWritesHeld + 1 : 0;
        if (idlesWithWritesHeld > kIdlesHoldingWrites)
            ports.releaseWrites();
        if (ports.takeReleasedWrites())
            valuesWaiting.store (true, std::memory_order_release);

        // The host set values itself (its own presets and defaults are port values): the preset
        // bar names the preset they are, or marks the current one modified.
        if (ports.takeHostChanged())
            if (auto& controller = instance->getProcessor().presetController; controller != nullptr)
                controller->followHostValues();
    }

    if (valuesWaiting.load (std::memory_order_acquire))
        writeChangedValues();
    messageThread->dispatchWaitingMessages();
    if (keys != nullptr)
        keys->poll();
    if (valuesWaiting.load (std::memory_order_acquire))
        writeChangedValues();
    return 0;
}

uint32_t LV2EditorUI::getBackgroundColour() const
{
    const LV2MessageThread::Scope scope (*messageThread);
    auto* e = dynamic_cast<juce::LMXAudioProcessorEditor*> (editor.get());
    return e != nullptr ? e->getBackgroundColour() : 0u;
}

int LV2EditorUI::resize (int width, int height)
{
    const LV2MessageThread::Scope scope (*messageThread);
    if (window != nullptr && width > 0 && height > 0)
        window->takeHostSize (width, height);
    return 0;
}

uint32_t LV2EditorUI::getOptions (LV2_Options_Option* options)
{
    if (options == nullptr || map == nullptr)
        return LV2_OPTIONS_ERR_UNKNOWN;
    const auto scaleKey = map->map (map->handle, LV2_UI__scaleFactor);
    const auto floatType = map->map (map->handle, LV2_ATOM__Float);
    uint32_t status = LV2_OPTIONS_SUCCESS;
    for (auto* option = options; option->key != 0; ++option)
    {
        if (option->context != LV2_OPTIONS_PORT && option->key == scaleKey)
        {
            option->type = floatType;
            option->size = sizeof (float);
            option->value = &scaleFactor;
        }
        else
        {
            status |= LV2_OPTIONS_ERR_BAD_KEY;
        }
    }
    return status;
}

uint32_t LV2EditorUI::setOptions (const LV2_Options_Option* options)
{
    if (options == nullptr || map == nullptr)
        return LV2_OPTIONS_ERR_UNKNOWN;
    const LV2MessageThread::Scope scope (*messageThread);
    const auto read = LV2HostOptions::read (options, *map);
    if (read.scaleFactor.has_value() && *read.scaleFactor != scaleFactor)
    {
        scaleFactor = *read.scaleFactor;
        if (window != nullptr)
            window->setHostScale (scaleFactor);
    }
    return LV2_OPTIONS_SUCCESS;
}
