/*
 * Binds a control to its parameter, keeps its editor-side state and hands that state to the
 * painter. Steps, typed values and resets write to the parameter, not to the displayed value,
 * which changes only through `setDisplayedValue`. The setters compare a new state with the staged
 * one, publish it through the painter's data mover and then raise `needsUpdate` or start an
 * animation. `update` turns those signals into a repaint, so a setter that did neither would
 * change the data without asking for a frame.
 */
#include "gui/controls/LMXControl.h"

#include <algorithm>
#include <cmath>

namespace juce
{

namespace
{
    bool recordIsDiscrete (const LMXParameterInfo& record) noexcept { return record.isDiscrete(); }
}

//==============================================================================
LMXControl::LMXControl (LMXAudioParameter* p, uint32_t index, Options o)
    : LMXControl (p, kParameterInfoTable.at (index), o)
{
}

// `info` refers to the copy held by `record`, not to `source`, so the caller's record may go away
// afterwards. This depends on `record` being declared before `info` in the class, since members
// are initialised in declaration order.
LMXControl::LMXControl (LMXAudioParameter* p, const LMXParameterInfo& source, Options o)
    : LMXFocusRing (source.index),
      parameter (p),
      parameterIndex (static_cast<uint32_t> (source.index)),
      options (o),
      record (std::make_shared<const LMXParameterInfo> (source)),
      info (*record)
{
    jassert (parameter != nullptr);
    construct();
}

void LMXControl::construct()
{
    // Checked before the index reaches `blockedBy` or the table. It matters for a record passed in
    // directly, which no table lookup has vetted; a negative index has become a huge unsigned one
    // by now and is refused too.
    if (parameterIndex >= kNumParameters)
        throw std::out_of_range ("array::at");

    isSketchType = info.controlKind == kControlSketch;
    // The range must lie strictly on both sides of zero: -1 to 1 is bipolar, 0 to 1 is not.
    isBipolar = ! recordIsDiscrete (info) && info.minValue < 0.0f && info.maxValue > 0.0f;
    allowsTempoEntry = info.unitKind == kUnitNoteLength || info.unitKind == kUnitMilliseconds
                    || (info.unitKind == kUnitHertz && info.skew != kSkewLogarithmic);

    displayedValue.store (parameter->getNormalisedValue());
    typedTextCallback = [this] (String text) { typedTextChanged (std::move (text)); };

    if (info.inactiveMode == 1)
    {
        // Every parameter whose record lists this control among the ones it acts on is a source,
        // unless this record names it as a blocker; sources start active, and the editor keeps
        // their values from then on.
        const auto lists = [] (const auto& indices, int32_t wanted)
        {
            return std::find (indices.begin(), indices.end(), wanted) != indices.end();
        };

        for (uint32_t source = 0; source < kNumParameters; ++source)
            if (lists (kParameterInfoTable.at (source).inactiveTargets, static_cast<int32_t> (parameterIndex))
                && ! lists (info.inactiveSources, static_cast<int32_t> (source)))
                activationSources.try_emplace (source, true);
    }

    if (options.tapAllowed != 0)
        tapState = std::make_unique<TapState> (TapState::maxIntervalFor (info));

    addKeyListener (this);
    setIgnoreAutoRepeat (options.ignoreAutoRepeat != 0);
    setTooltipText (String (CharPointer_UTF8 (info.name != nullptr ? info.name : "")));

    installPainter (std::make_shared<Painter> (*this, Painter::kNumAnimations, record, displayedValue.load()));

    for (auto& entry : blockedBy)
        entry.store (false);
    setWantsKeyboardFocus (true);
    requestRepaint();
}

LMXControl::~LMXControl()
{
    removeKeyListener (this);
}

void LMXControl::installPainter (std::shared_ptr<Painter> newPainter)
{
    painter = std::move (newPainter);
    // Animations belong to the painter, so each newly installed one needs its pulse duration set
    // again.
    painter->animations[Painter::pulseAnimation].setDuration (90.0f);
    setPainter (painter);

    // A concrete control's painter builds its text and drawings from scratch.
    requestRepaint();
}

void LMXControl::requestRepaint() noexcept
{
    if (painter != nullptr)
        painter->rebuild.store (true);
    textDirty.store (true);
}

//==============================================================================
bool LMXControl::update (bool force)
{
    // Returns before `needsUpdate` is taken, so a change made while the control is hidden stays
    // pending until it shows again.
    if (! isShowingOnDesktop (*this) && ! force)
        return false;

    // The exchange comes first so that a forced update also clears the flag; the other way round,
    // `||` would skip it and the next frame would paint again.
    const bool changed = needsUpdate.exchange (false) || force;
    auto& animations = painter->animations;
    auto& inactiveLook = animations[Painter::inactiveAnimation];

    if (changed || inactiveLook.running.load())
    {
        auto& staged = painter->dataMover.staging;
        // The dimming moves from its current amount towards 1 for an inactive control and 0 for an
        // active one, a step per update while the animation runs.
        const auto target = inactive.load() ? 1.0f : 0.0f;
        staged.dim = inactiveLook.smooth (staged.dim, target);

        focusRingData->setColourFromRGB (Painter::recordColour (info, staged.theme));
        painter->dataMover.publish();
    }

    if (animations[Painter::dimmedAnimation].running.load())
        requestRepaint();

    bool typing = false;
    if (options.entryKind == kEntryChoice)
    {
        const auto nowNs = steadyClock->nowNs();
        // Typed characters of a choice gather until more than 250 ms pass without another, then
        // are committed by the first update after that: last typed at 1.00 s, committed just after
        // 1.25 s.
        if (choiceEntryPending && nowNs - lastTypedTime > 250'000'000)
        {
            commitTypedEntry();
            choiceEntryPending = false;
        }
    }
    else if (options.entryKind != kEntryNone)
    {
        // Pending typed text keeps the control painting even when nothing else changes.
        typing = typedText.isNotEmpty();
    }

    bool anyRunning = false;
    for (const auto& animation : animations)
        anyRunning = anyRunning || animation.running.load();

    if (! anyRunning && ! changed && ! typing)
        return false;

    // The concrete control refreshes its painter's data before the scaffold is told to draw.
    updatePainterData();
    scaffold->markDirty();

    for (auto& animation : animations)
    {
        animation.dispatchFinished();
        animation.skipNextStart = 0;
        animation.restart.store (false);
    }
    return true;
}

bool LMXControl::setDisplayedValue (uint32_t, float normalised)
{
    if (normalised == displayedValue.load())
        return false;

    // Stored before `valueChanged` runs, so that an override reading the displayed value gets the
    // new one.
    displayedValue.store (normalised);
    painter->dataMover.staging.value = normalised;
    painter->dataMover.publish();

    painter->animations[Painter::valueAnimation].start();
    valueChanged();
    requestRepaint();
    return true;
}

void LMXControl::updateEnabledState()
{
    bool enabled = false;
    if (parameter->isEnabled())
    {
        following.store (parameter->isFollowing());
        enabled = following.load();
    }
    else
    {
        following.store (false);
    }

    setEnabled (enabled);

    // `exchange` returns the old entry, so the inactive state is worked out again only when this
    // one flips: enabled to disabled turns false into true and recomputes, a repeated call does
    // not.
    if (blockedBy[parameterIndex].exchange (! enabled) != ! enabled)
        updateInactiveState();

    const uint8_t lockable = (parameterIndex != 0 && info.momentary != 1) ? 1 : 0;
    auto& staged = painter->dataMover.staging;
    if (lockable != staged.lockable)
    {
        staged.lockable = lockable;
        painter->dataMover.publish();
        needsUpdate.store (true);
    }
}

// In mode 1 the control is active when neither its own entry nor a listed blocker is set and at
// least one activation source is both active and unblocked; with no sources it is inactive. In
// other modes a single set entry of `blockedBy` makes it inactive.
void LMXControl::updateInactiveState()
{
    bool active = true;

    if (info.inactiveMode == 1)
    {
        active = ! blockedBy[parameterIndex].load();
        // Entries outside the parameter range, negative ones included, are skipped before they can
        // index the array.
        for (const auto blocker : info.inactiveSources)
            if (blocker >= 0 && static_cast<std::size_t> (blocker) < kNumParameters && blockedBy[static_cast<std::size_t> (blocker)].load())
                active = false;

        bool anySource = false;
        for (const auto& [source, sourceActive] : activationSources)
            if (sourceActive.load() && source < kNumParameters && ! blockedBy[source].load())
                anySource = true;
        active = active && anySource;
    }
    else
    {
        for (const auto& entry : blockedBy)
            active = active && ! entry.load();
    }

    // The animation starts only when the state flips, so repeated calls do not restart it.
    if (inactive.exchange (! active) != ! active)
        painter->animations[Painter::inactiveAnimation].start();
}

void LMXControl::setLocked (bool locked)
{
    if (parameterIndex == 0 || info.momentary == 1)
        return;

    auto& staged = painter->dataMover.staging;
    const uint8_t value = locked ? 1 : 0;
    if (value == staged.locked)
        return;

    staged.locked = value;
    painter->dataMover.publish();
    needsUpdate.store (true);
}

void LMXControl::setDimmed (bool dimmed)
{
    auto& staged = painter->dataMover.staging;
    const uint8_t value = dimmed ? 1 : 0;
    if (value == staged.dimmed)
        return;

    staged.dimmed = value;
    painter->dataMover.publish();
    painter->animations[Painter::dimmedAnimation].start();
}

void LMXControl::setLanguage (LanguageAndTheme languageAndTheme, int flags)
{
    const auto code = LMXLanguage::getLanguageCode (languageAndTheme.language);
    if (! code.empty())
        if (const auto offset = info.languageOffsets.find (code); offset != info.languageOffsets.end())
            setTransform (AffineTransform::translation (offset->second[0], offset->second[1]));

    auto& staged = painter->dataMover.staging;
    staged.language = languageAndTheme.language;
    staged.theme = languageAndTheme.theme;
    staged.flags = static_cast<uint8_t> (flags);
    // With hover markers turned off, a marker already showing is cleared as well.
    if ((flags & 1) == 0)
        staged.hovered = 0;
    painter->dataMover.publish();

    requestRepaint();
    // The focus ring's colour depends on the theme and is recomputed only in an update that sees
    // this flag or a running inactive animation.
    needsUpdate.store (true);
}

//==============================================================================
float LMXControl::nextValueUp (int level, float plain) const
{
    return LMXValueSteps::nextValueUp (parameterIndex, level, plain, options.wrap != 0);
}

float LMXControl::nextValueDown (int level, float plain) const
{
    return LMXValueSteps::nextValueDown (parameterIndex, level, plain, options.wrap != 0);
}

bool LMXControl::acceptsStep (int, float, float)
{
    return true;
}

void LMXControl::stepUp (const int& modifiers)
{
    stepBy (true, modifiers);
}

void LMXControl::stepDown (const int& modifiers)
{
    stepBy (false, modifiers);
}

// Steps from the displayed value, first put on the fine grid. A discrete parameter takes a
// candidate only if both the parameter and `acceptsStep` allow it, and stays as it is when none is
// found; a continuous one takes the next grid value without asking `acceptsStep`.
void LMXControl::stepBy (bool up, int modifiers)
{
    cancelTypedEntry();

    const auto level = stepLevel (modifiers);
    const auto from = quantisePlain (parameterIndex, 0, denormalise (parameterIndex, displayedValue.load()));

    if (recordIsDiscrete (info))
    {
        const auto accepted = findAcceptedStep (parameterIndex, level, from, up, options.wrap != 0, [&] (float candidate)
        {
            return parameter->isValueAllowed (candidate) && acceptsStep (level, from, candidate);
        });

        if (accepted.has_value())
            setPlainValue (false, *accepted);
        return;
    }

    setPlainValue (false, up ? nextValueUp (level, from) : nextValueDown (level, from));
}

float LMXControl::setPlainValue (bool notify, float plain)
{
    const auto q = quantisePlain (parameterIndex, 0, plain);
    if (std::isnan (q))
        return parameter->getNormalisedValue();

    const auto normalised = normalise (parameterIndex, q);
    setNormalisedWithNotify (normalised);

    // Listeners have been told already, whatever `notify` says; it only adds the rebuild and the
    // repaint.
    if (notify)
    {
        requestRepaint();
        needsUpdate.store (true);
    }
    return normalised;
}

// The value is set first, so listeners that read the parameter find the new one. No gesture is
// opened here.
void LMXControl::setNormalisedWithNotify (float normalised)
{
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}

// The default is set directly, without passing through the fine grid as `setPlainValue` would.
void LMXControl::resetToDefault()
{
    setNormalisedWithNotify (normalisedDefault (parameterIndex));
}

} // namespace juce
