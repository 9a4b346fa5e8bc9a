#include "gui/toolkit/LMXScaffold.h"

#include "gui/toolkit/LMXGPUObjects.h"
#include "gui/toolkit/LMXPainterBase.h"
#include "gui/toolkit/LMXSharedInstance.h"

namespace juce
{
namespace
{
    std::atomic<LMXScaffold::LookAndFeelSource> lookAndFeelSource { nullptr };

    LMXLookAndFeelLink linkFromSource()
    {
        if (auto source = lookAndFeelSource.load())
            return source();
        return {};
    }
} // namespace

void LMXScaffold::setLookAndFeelSource (LookAndFeelSource source) noexcept { lookAndFeelSource.store (source); }

LMXScaffold::LMXScaffold() : LMXScaffold (linkFromSource()) {}

LMXScaffold::LMXScaffold (LMXLookAndFeelLink link)
    : lookAndFeel (std::move (link.wrapper)), lookAndFeelPalette (link.palette)
{
}

LMXScaffold::~LMXScaffold()
{
    // The compositor owns the GPU objects and deletes them on the render thread at a frame's
    // end; from here (possibly the message thread) we may only ask.
    if (auto liveTexture = texture.lock())
        liveTexture->requestRelease();
    if (auto liveTarget = renderTarget.lock())
        liveTarget->requestRelease();

    // Render-node lists share Scaffolds with the render thread, so this destructor may run
    // there; the look-and-feel must still die on the message thread.
    releaseOnMessageThread (std::move (lookAndFeel));
}

uint32_t LMXScaffold::findColour (int32_t colourId) const noexcept
{
    if (const auto own = paletteOverride.load())
        if (const auto colour = own->lookup (colourId))
            return *colour;

    if (lookAndFeelPalette != nullptr)
        if (const auto colour = lookAndFeelPalette->lookup (colourId))
            return *colour;

    return 0;
}

void LMXScaffold::setColour (int32_t colourId, uint32_t argb)
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto own = paletteOverride.load();

    if (own != nullptr)
    {
        if (const auto stored = own->lookup (colourId))
        {
            if (*stored != argb)
                own->replace (colourId, argb);
            return;
        }
    }

    // A new id: build a bigger table; painters that loaded the old one keep it until they drop it.
    auto pairs = own != nullptr ? own->toPairs() : std::vector<LMXColorPalette::Pair>();
    pairs.emplace_back (colourId, argb);
    paletteOverride.store (std::make_shared<LMXColorPalette> (pairs));
}
} // namespace juce
