// JUCE's X11 declarations (its display and lock) are needed below; they come with its header
// only when asked for before the first include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "gui/toolkit/LMXTooltipWindow.h"

namespace juce
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
/** Draws `tip` at the size its X window has in pixels and makes the picture the window's
    background: the server fills every exposed part of the window with it, from the moment the
    window is mapped, before JUCE has drawn anything there. False when the window's format is
    not 32 bits a pixel with 8-bit red, green and blue (then nothing is changed). Message
    thread. */
bool putPictureBehindWindow (Component& tip, ComponentPeer& peer)
{
    auto* system = XWindowSystem::getInstanceWithoutCreating();
    if (system == nullptr || system->getDisplay() == nullptr || tip.getWidth() <= 0 || tip.getHeight() <= 0)
        return false;

    auto* display = system->getDisplay();
    const auto window = reinterpret_cast<::Window> (peer.getNativeHandle());
    XWindowSystemUtilities::ScopedXLock lock;

    // The size as the server has it: JUCE rounds the tip's units to pixels its own way.
    XWindowAttributes attributes {};
    if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0 || attributes.visual == nullptr
        || attributes.width <= 0 || attributes.height <= 0)
        return false;
    if ((attributes.depth != 24 && attributes.depth != 32) || attributes.visual->red_mask != 0xff0000
        || attributes.visual->green_mask != 0xff00 || attributes.visual->blue_mask != 0xff)
        return false;

    // Drawn as JUCE's own paint of the window draws it: the units scaled to the pixels.
    Image picture (Image::ARGB, attributes.width, attributes.height, true, SoftwareImageType());
    {
        Graphics g (picture);
        g.addTransform (AffineTransform::scale (static_cast<float> (attributes.width) / static_cast<float> (tip.getWidth()),
                                                static_cast<float> (attributes.height) / static_cast<float> (tip.getHeight())));
        tip.paintEntireComponent (g, true);
    }

    const Image::BitmapData pixels (picture, Image::BitmapData::readOnly);
    auto* image = XCreateImage (display, attributes.visual, static_cast<unsigned int> (attributes.depth), ZPixmap, 0,
                                reinterpret_cast<char*> (pixels.data), static_cast<unsigned int> (attributes.width),
                                static_cast<unsigned int> (attributes.height), 32, pixels.lineStride);
    if (image == nullptr)
        return false;

    // JUCE's pixels are 32-bit words 0xAARRGGBB (premultiplied, as a 32-bit window takes
    // them) in this machine's byte order; Xlib reorders them for the server.
    image->byte_order = ByteOrder::isBigEndian() ? MSBFirst : LSBFirst;
    const bool fits = image->bits_per_pixel == 32;
    if (fits)
    {
        const auto pixmap = XCreatePixmap (display, window, static_cast<unsigned int> (attributes.width),
                                           static_cast<unsigned int> (attributes.height),
                                           static_cast<unsigned int> (attributes.depth));
        auto* gc = XCreateGC (display, pixmap, 0, nullptr);
        XPutImage (display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned int> (attributes.width),
                   static_cast<unsigned int> (attributes.height));
        XSetWindowBackgroundPixmap (display, window, pixmap);
        // The window keeps the pixmap as long as it needs it.
        XFreeGC (display, gc);
        XFreePixmap (display, pixmap);
    }

    // The pixels are the picture's, not Xlib's to free.
    image->data = nullptr;
    XDestroyImage (image);
    return fits;
}
#endif
} // namespace

bool LMXTooltipWindow::hitTest (int x, int y)
{
    const Rectangle<int> live (deadMargin, deadMargin, std::max (0, getWidth() - 2 * deadMargin),
                               std::max (0, getHeight() - 2 * deadMargin));
    return live.contains (x, y) && TooltipWindow::hitTest (x, y);
}

void LMXTooltipWindow::setSuspended (bool shouldBeSuspended)
{
    suspended = shouldBeSuspended;
    if (suspended)
    {
        hideTip();
        notice.clear();
    }
}

String LMXTooltipWindow::getTipFor (Component& component)
{
    notice.clear();
    return suspended ? String() : TooltipWindow::getTipFor (component);
}

void LMXTooltipWindow::showNotice (Point<int> screenPosition, const String& text)
{
    if (suspended || text.isEmpty())
        return;
    displayTip (screenPosition, text);
    notice = text;
}

String LMXTooltipWindow::getShownNotice() const
{
    return isVisible() ? notice : String();
}

void LMXTooltipWindow::addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo)
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE maps the window it makes at once when the tip is visible, as it is whenever JUCE
    // shows a tip, and draws into it afterwards: with the tip hidden meanwhile the window is
    // made unmapped and gets the picture first.
    if (! isVisible())
    {
        TooltipWindow::addToDesktop (windowStyleFlags, nativeWindowToAttachTo);
        return;
    }

    setVisible (false);
    TooltipWindow::addToDesktop (windowStyleFlags, nativeWindowToAttachTo);
    if (auto* peer = ComponentPeer::getPeerFor (this))
        putPictureBehindWindow (*this, *peer);
    setVisible (true);

    // As JUCE's own addToDesktop does on Linux once the window is mapped: the window's image
    // is made (and the window placed again) before the server's answers to the placing arrive.
    if (auto* peer = ComponentPeer::getPeerFor (this))
        peer->performAnyPendingRepaintsNow();
#else
    TooltipWindow::addToDesktop (windowStyleFlags, nativeWindowToAttachTo);
#endif
}

} // namespace juce
