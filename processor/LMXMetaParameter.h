#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "processor/LMXAtomicFloatPair.h"

/** The base through which parameters drive one another.

    A master parameter passes its value on to the parameters it is linked to while a
    switch parameter is on; while the switch is off they follow their own values again.
    Links are set up once, when all parameters exist, from the product table, and never
    change afterwards, so the link maps need no synchronisation. This product's table
    defines no link: every parameter has link kind 0, no linked parameters and keeps
    following its own value.

    Threads: the maps are read-only after set-up (any thread may read them); `following`
    and the link values are atomics, written by whichever thread sets a value.
*/
class LMXMetaParameter
{
public:
    /** How a parameter drives the parameters linked to it. */
    enum LinkKind : int32_t
    {
        kNoLink = 0,
        kMasterLink = 1,   // its value is passed on while a switch is on
        kSwitchLink = 2,   // turns a master's hold on its targets on and off
        kEngineLink = 3    // computed by the engine; nothing in this product's table asks for it
    };

    /** `sourceId` is the parameter's index; both link values start at the normalised default. */
    LMXMetaParameter (uint32_t sourceId, float normalisedDefault);
    virtual ~LMXMetaParameter();

    LMXMetaParameter (const LMXMetaParameter&) = delete;
    LMXMetaParameter& operator= (const LMXMetaParameter&) = delete;

    //==============================================================================
    /** Sets the value as the user's own change: one gesture from the programmatic source
        around the store, and the host informed when asked. Message thread. */
    virtual void setValueFromUI (bool notifyHost, float normalised) = 0;

    /** Called on a linked parameter when the parameter with id `sourceId` changed. Thread of
        the change. */
    virtual void onLinkedParameterChanged (uint32_t sourceId) = 0;

    //==============================================================================
    uint32_t getSourceId() const noexcept { return sourceId; }
    int32_t getLinkKind() const noexcept { return linkKind; }

    /** True while the parameter accepts values through setValue. Any thread. */
    bool isFollowing() const noexcept { return following.load (std::memory_order_acquire); }

    /** {newest, previous} normalised value, as the parameters it drives read it. Any thread. */
    LMXAtomicFloatPair::Pair getLinkValues() const noexcept { return linkValues.load(); }

    /** Whether this parameter drives any other. */
    bool hasLinkedParameters() const noexcept { return ! linkedParameters.empty(); }

    //==============================================================================
    // Link set-up, run once on the message thread while all parameters are built.

    void setLinkKind (int32_t kind) noexcept { linkKind = kind; }
    void setFollowing (bool shouldFollow) noexcept { following.store (shouldFollow, std::memory_order_release); }

    /** Makes this parameter drive `target`. */
    void addLinkedParameter (LMXMetaParameter& target);

    /** Enters this parameter as a source of every parameter it drives. */
    void registerLinks();

    /** Tells every parameter it drives, in ascending id, that this one changed. */
    void notifyLinkedParameters();

protected:
    void setLinkValues (LMXAtomicFloatPair::Pair values) noexcept { linkValues.exchange (values); }

    /** The source with that id, or null. */
    LMXMetaParameter* findLinkSource (uint32_t id) const;

    /** The first source of a kind, in ascending id, or null. */
    LMXMetaParameter* firstLinkSourceOfKind (int32_t kind) const;

private:
    const uint32_t sourceId;
    int32_t linkKind = kNoLink;
    std::map<uint32_t, LMXMetaParameter*> linkedParameters;
    std::map<uint32_t, LMXMetaParameter*> linkSources;
    std::atomic<bool> following { true };
    LMXAtomicFloatPair linkValues;
};
