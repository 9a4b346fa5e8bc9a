#pragma once

#include <memory>

#include "gui/toolkit/LMXAtomicSharedPtr.h"
#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXFocusRing.h"

namespace juce
{

/** The editor's focus-ring layer: an animated dashed ring around the component that has the
    keyboard focus, drawn on the render thread.

    Each editor frame, the editor calls `followFocus`, which looks at the focused component and,
    when it is an `LMXFocusRing` inside the editor, hands a copy of its ring record to the render
    thread and moves the layer over the component (8 units larger on every side). The copy is
    taken on the message thread, where the owner edits its record, so the render thread never
    reads a record that is being written. The editor passes the returned record along with the
    frame's render list, and the render thread calls `showFrameTarget` with it before painting:
    a frame whose record belongs to an owner that no longer has the focus (the focus moved on
    meanwhile) shows no ring rather than a stale one.

    While a component has focus the layer repaints every frame, which marches the dashes.
    The layer takes no mouse clicks.
*/
class LMXFocusRingParent : public LMXComponent
{
public:
    /** Draws the record last shown. Render thread. */
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        explicit Painter (LMXSkiaComponent::Scaffold* scaffold);
        ~Painter() override;

        void paint (SkCanvas* canvas) override;

        /** The march of the dashes, in periods; in (-1, 0]. Render thread. */
        float dashPhase = 0.0f;
        /** The ring drawn; id -1 and not visible until a target is shown. Render thread. */
        LMXFocusRing::Data shown { -1 };
    };

    /** What the editor hands to the render thread with a frame: a copy of the focused owner's
        record, and which owner it came from (a number that changes whenever the owner does). */
    struct Snapshot
    {
        LMXFocusRing::Data ring;
        uint64_t owner = 0;
    };
    using Target = std::shared_ptr<const Snapshot>;

    /** The layer with its painter, showing nothing. Message thread. */
    LMXFocusRingParent();
    ~LMXFocusRingParent() override;

    //==============================================================================
    /** The editor's frame step (message thread): the focused component counts when it lies
        inside `editor` and is an `LMXFocusRing`; its record is copied into `target` (null
        otherwise). When the focused owner changed, `targetChanged` is set and, with a new owner,
        the layer's bounds become the owner's bounds in the layer parent's coordinates grown by
        8 on every side. Returns the record to hand to the render thread with this frame. */
    Target followFocus (Component& editor);

    /** The same step with the owner given: null shows no ring. `owner` must be a component
        whose record is `ring` when not null. */
    Target setFocusTarget (Component* owner, const std::shared_ptr<LMXFocusRing::Data>& ring);

    /** Marks the Scaffold dirty when the record changed since the last update (a new owner or
        a new snapshot of the owner's record) or when forced, and says whether it did. Message
        thread. */
    bool update (bool force) override;

    //==============================================================================
    /** Render thread, before painting the frame that carried `frameTarget`: the record to show
        is that one while its owner is still the focused owner, otherwise none (id -1, not
        visible); a record that differs from the last one shown is copied to the painter, and
        the layer repaints. */
    void showFrameTarget (const Target& frameTarget);

    /** The current target; any thread. */
    Target getTarget() const { return target.load(); }
    bool hasTargetChanged() const noexcept { return targetChanged; }

    const std::shared_ptr<Painter> painter;

private:
    bool targetChanged = false;
    LMXAtomicSharedPtr<const Snapshot> target;
    /** The target the last `update` saw; message thread. */
    Target lastUpdatedTarget;
    /** Which owner's record `target` copies; compared by identity, never dereferenced. */
    std::weak_ptr<LMXFocusRing::Data> targetOwner;
    bool hasTargetOwner = false;
    /** Counts owner changes; names the owner in each snapshot. */
    uint64_t ownerGeneration = 0;
    /** The record last copied to the painter. Render thread. */
    LMXFocusRing::Data lastShown { -1 };

    JUCE_DECLARE_NON_COPYABLE (LMXFocusRingParent)
};

} // namespace juce
