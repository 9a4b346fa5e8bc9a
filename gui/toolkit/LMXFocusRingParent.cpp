#include "gui/toolkit/LMXFocusRingParent.h"

#include "gui/toolkit/LMXFocusRingDrawing.h"

namespace juce
{

LMXFocusRingParent::Painter::Painter (LMXSkiaComponent::Scaffold* scaffold) : PainterBase (0, scaffold) {}

LMXFocusRingParent::Painter::~Painter() = default;

void LMXFocusRingParent::Painter::paint (SkCanvas* canvas)
{
    if (canvas != nullptr)
        LMXFocusRingDrawing::paint (*canvas, shown, dashPhase);
}

//==============================================================================
LMXFocusRingParent::LMXFocusRingParent()
    : painter (std::make_shared<Painter> (scaffold.get()))
{
    setInterceptsMouseClicks (false, false);
    setPainter (painter);
}

LMXFocusRingParent::~LMXFocusRingParent() = default;

LMXFocusRingParent::Target LMXFocusRingParent::followFocus (Component& editor)
{
    auto* focused = Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && (focused == &editor || editor.isParentOf (focused)))
        if (auto* owner = dynamic_cast<LMXFocusRing*> (focused))
            return setFocusTarget (focused, owner->getFocusRingData());

    return setFocusTarget (nullptr, nullptr);
}

LMXFocusRingParent::Target LMXFocusRingParent::setFocusTarget (Component* owner,
                                                               const std::shared_ptr<LMXFocusRing::Data>& ring)
{
    const auto hasOwner = owner != nullptr && ring != nullptr;

    // Owners are told apart by their record's control block, which the weak reference keeps
    // alive: a new owner can never be mistaken for a destroyed one at the same address.
    const bool sameOwner = hasOwner ? (hasTargetOwner && ! targetOwner.owner_before (ring) && ! ring.owner_before (targetOwner))
                                    : ! hasTargetOwner;
    if (! sameOwner)
    {
        targetChanged = true;
        hasTargetOwner = hasOwner;
        targetOwner = hasOwner ? ring : std::shared_ptr<LMXFocusRing::Data>();
        ++ownerGeneration;

        if (hasOwner)
        {
            const auto margin = static_cast<int> (LMXFocusRingDrawing::layerMargin);
            const auto area = getParentComponent() != nullptr ? getParentComponent()->getLocalArea (owner, owner->getLocalBounds())
                                                               : owner->getScreenBounds();
            setBounds (area.expanded (margin));
        }
    }

    if (! hasOwner)
    {
        target.store (nullptr);
        return nullptr;
    }

    // An unchanged record keeps its snapshot: nothing is allocated on a quiet frame.
    auto current = target.load();
    if (current != nullptr && current->owner == ownerGeneration && current->ring == *ring)
        return current;

    Target next = std::make_shared<const Snapshot> (Snapshot { *ring, ownerGeneration });
    target.store (next);
    return next;
}

bool LMXFocusRingParent::update (bool force)
{
    // A record that stayed the same keeps its snapshot (followFocus), so a new snapshot is a
    // changed ring; an unchanged one asks for no frame.
    const auto current = target.load();
    const bool recordChanged = current != lastUpdatedTarget;
    lastUpdatedTarget = current;
    if (recordChanged || targetChanged || force)
    {
        scaffold->markDirty();
        targetChanged = false;
        return true;
    }
    return false;
}

void LMXFocusRingParent::showFrameTarget (const Target& frameTarget)
{
    const auto current = target.load();
    const auto stillFocused = frameTarget != nullptr && current != nullptr && current->owner == frameTarget->owner;
    const auto record = stillFocused ? frameTarget->ring : LMXFocusRing::Data (-1);

    if (record != lastShown)
    {
        lastShown = record;
        painter->shown = record;
        scaffold->markDirty();
    }
}

} // namespace juce
