#include "processor/LMXParameterManager.h"

#include "product/QVRProduct.h"

namespace
{
    /** How soon values parked by another thread reach the editor: well within one editor frame. */
    constexpr int kParkedValueIntervalMs = 10;

    /** A gesture that ends this long after the newest undo step was opened opens a step of its own. */
    constexpr double kMergeWindowSeconds = 0.5;

    bool isParameterIndex (int index) { return index >= 0 && index < static_cast<int> (kNumParameters); }
}

//==============================================================================
LMXParameterManager::LMXParameterManager (juce::AudioProcessor& p, LMXUndoManager& u)
    : processor (&p), undoManager (&u)
{
    processor->addListener (this);
}

LMXParameterManager::~LMXParameterManager()
{
    processor->removeListener (this);
    parkedValueTimer.stopTimer();
}

void LMXParameterManager::setPresetController (std::weak_ptr<LMXUndoablePresetState> controller)
{
    presetController = std::move (controller);
}

//==============================================================================
void LMXParameterManager::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float normalised)
{
    if (! isParameterIndex (index))
        return;

    parkValue (index, normalised);

    if (juce::MessageManager::existsAndIsCurrentThread())
        deliverParkedValues();
    else
        askForDelivery();

    // Parameters in gesturesWithLinks would make their followers follow here; no record of
    // this product defines a follow link, so there is nothing to do.
}

void LMXParameterManager::parkValue (int index, float normalised) noexcept
{
    // The value needs no order of its own: the mask's write publishes it. The mask's write is
    // sequentially consistent (see askForDelivery): this write and the load of delivering after
    // it meet the timer's store of delivering and its load of the mask after it, and only with
    // all four in one order does one of the two threads see the other's write.
    parkedValues[static_cast<std::size_t> (index)].store (normalised, std::memory_order_relaxed);
    parkedMask.fetch_or (uint32_t { 1 } << index, std::memory_order_seq_cst);
}

void LMXParameterManager::deliverParkedValues()
{
    emitParkedValues();
}

bool LMXParameterManager::emitParkedValues()
{
    auto mask = parkedMask.exchange (0);
    const bool any = mask != 0;

    for (int index = 0; mask != 0; ++index, mask >>= 1)
        if ((mask & 1) != 0)
            valueChanged.emit (index, parkedValues[static_cast<std::size_t> (index)].load (std::memory_order_relaxed));
    return any;
}

/*  The flags and the mask are read and written sequentially consistent: every argument below
    about which of two threads sees the other's write rests on one order of all of them.

    A value parked while the timer runs (delivering, read after the value was parked) is left
    to the timer. The timer clears delivering before it looks at the mask one last time, so a
    value that finds delivering cleared was parked after that look, and asks; one parked
    before it keeps the timer running. Of the threads that ask, the one that sets deliveryAsked
    posts; the others' values are parked before the message thread clears deliveryAsked, and
    its delivery after that takes them. */
void LMXParameterManager::askForDelivery()
{
    if (delivering.load() || deliveryAsked.exchange (true))
        return;

    // The callable holds one pointer: no allocation. The worker posts JUCE's message.
    deliveryRequests.post ([this] (LockFreeAsyncUpdateQueue*) { startDelivering(); });
}

void LMXParameterManager::startDelivering()
{
    // Delivering is set before the request is cleared: a thread that parks between the two
    // finds the timer running, one that parks later too.
    delivering.store (true);
    parkedValueTimer.startTimer (kParkedValueIntervalMs);
    deliveryAsked.store (false);
    emitParkedValues();
}

void LMXParameterManager::deliverWhileValuesArrive()
{
    if (emitParkedValues())
        return;

    delivering.store (false);
    if (parkedMask.load() != 0)
    {
        // Parked after the delivery above and before delivering was cleared: its thread may
        // have left it to the timer, which ticks once more.
        delivering.store (true);
        return;
    }
    parkedValueTimer.stopTimer();
}

bool LMXParameterManager::isDeliveringParkedValues() const noexcept
{
    return delivering.load() || deliveryAsked.load();
}

//==============================================================================
void LMXParameterManager::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (! isParameterIndex (index))
        return;

    if (pendingChange == nullptr)
    {
        pendingChange = makeChange();
        pendingChange->before.setPresetModified (pendingChange->before.readPresetModified());
    }

    // One "before" entry per parameter: a parameter whose gesture begins again while the
    // change is open keeps the value it had when the change started. A second entry would
    // leave the two lists unequal for ever, and the change would swallow every later gesture.
    if (! pendingChange->before.hasEntry (index))
        pendingChange->before.addValue (index, normalisedValueOf (index));

    openGestures.insert (index);

    for (const auto& linked : getLinkedParameters (static_cast<uint32_t> (index)))
    {
        pendingChange->before.addValue (linked.get(), normalisedValueOf (linked.get()));
        gesturesWithLinks.insert (index);
    }
}

void LMXParameterManager::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (! isParameterIndex (index) || pendingChange == nullptr)
        return;

    auto& before = pendingChange->before;
    auto& after = pendingChange->after;

    if (! before.hasEntry (index))
        return;

    const auto setAfterValue = [this, &after] (int i)
    {
        if (auto* entry = after.findEntry (i))
            entry->value = normalisedValueOf (i);
        else
            after.addValue (i, normalisedValueOf (i));
    };

    setAfterValue (index);

    if (gesturesWithLinks.erase (index) > 0)
        for (const auto& linked : getLinkedParameters (static_cast<uint32_t> (index)))
            setAfterValue (linked.get());

    openGestures.erase (index);

    // The change is complete once every parameter that joined it has ended its gesture.
    if (! openGestures.empty() || after.getValues().size() != before.getValues().size())
        return;

    if (before.hasSameValues (after) && before.getPresetUuid() == after.getPresetUuid())
    {
        pendingChange.reset();
        return;
    }

    after.setPresetModified (after.readPresetModified());

    if (before.getPresetUuid().isEmpty())
    {
        const auto elapsedMs = undoManager->nowMs() - undoManager->getNewestPerformedStepTime();
        if (static_cast<double> (elapsedMs) * 0.001 >= kMergeWindowSeconds)
            undoManager->requestNewTransaction();
    }

    undoManager->perform (std::move (pendingChange), false);
}

//==============================================================================
void LMXParameterManager::beginStateChange (juce::String presetUuid)
{
    undoManager->requestNewTransaction();
    pendingChange = makeChange();
    openGestures.clear();
    pendingChange->before.capture (presetUuid);
}

void LMXParameterManager::endStateChange (juce::String presetUuid)
{
    if (pendingChange == nullptr)
        return;

    pendingChange->after.capture (presetUuid);
    openGestures.clear();
    undoManager->perform (std::move (pendingChange), false);
}

//==============================================================================
int32_t LMXParameterManager::switchAB (const juce::String& presetUuid, bool copy)
{
    const auto old = abSlot;
    abSlot = old == 0 ? 1 : 0;

    if (copy)
    {
        storeSnapshot ("A", presetUuid);
        storeSnapshot ("B", presetUuid);
        abSwitched.emit();
        return abSlot;
    }

    const std::string from = old == 0 ? "A" : "B";
    const std::string to = old == 0 ? "B" : "A";

    storeSnapshot (from, presetUuid);
    if (const auto found = abSnapshots.find (to); found != abSnapshots.end())
        found->second->restore();

    abSwitched.emit();
    return abSlot;
}

void LMXParameterManager::storeSnapshot (const juce::String& name, const juce::String& presetUuid)
{
    auto snapshot = std::make_shared<StateSnapshot> (*processor, presetController);
    snapshot->capture (presetUuid);
    abSnapshots[name.toStdString()] = std::move (snapshot);
}

//==============================================================================
std::vector<QVRChecked<int>> LMXParameterManager::getLinkedParameters (uint32_t index)
{
    // The records carry no follow links in this product; the lookup still rejects an index
    // that names no parameter.
    [[maybe_unused]] const auto& record = kParameterInfoTable.at (index);
    return {};
}

float LMXParameterManager::normalisedValueOf (int index) const
{
    if (auto* parameter = processor->getParameters()[index])
        return parameter->getValue();
    return 0.0f;
}

std::unique_ptr<ChangeAction> LMXParameterManager::makeChange() const
{
    return std::make_unique<ChangeAction> (*processor, presetController);
}
