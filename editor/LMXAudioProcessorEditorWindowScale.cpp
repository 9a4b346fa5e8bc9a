// The editor's size: the unscaled 622 (or 502) x 346 units at the window scale, within the
// width limits of the host wrapper, and the root layer's transform that carries the scale.

#include "editor/LMXAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

namespace juce
{
bool LMXAudioProcessorEditor::applyWindowScale (bool paneOpen, float scale)
{
    scale = std::max (scale, 0.0f);

    const bool aax = processor->wrapperType == AudioProcessor::wrapperType_AAX;
    const int minWidth = aax ? 453 : 100;
    const int maxWidth = aax ? 1511 : 2000;
    const int base = paneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed;

    const int width = std::clamp (static_cast<int> (std::floor (scale * static_cast<float> (base))), minWidth, maxWidth);
    const float s = static_cast<float> (width) / static_cast<float> (base);
    const int height = static_cast<int> (std::floor (static_cast<float> (kBaseHeight) * s));

    // The render thread takes the new scale into its compositor at its next frame; the
    // compositor belongs to that thread alone.
    windowScale.store (s);

    requestedWidth = width;
    requestedHeight = height;
    setBounds (getX(), getY(), width, height);

    if (getWidth() == requestedWidth && getHeight() == requestedHeight)
        return true;

    // The host kept another size: follow it, keeping the aspect through the root transform.
    const float followed = static_cast<float> (getWidth())
                         / static_cast<float> (advancedPaneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed);
    windowScale.store (followed);
    requestedWidth = getWidth();
    requestedHeight = getHeight();
    rootLayer.setTransform (AffineTransform::scale (followed));
    return false;
}

void LMXAudioProcessorEditor::resized()
{
    rootLayer.setTransform (AffineTransform::scale (windowScale.load()));
}

} // namespace juce
