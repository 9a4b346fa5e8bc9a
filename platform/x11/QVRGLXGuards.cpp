// JUCE's OpenGL context makes itself current on its window, and swaps the window's buffers,
// with no knowledge of whether the window still exists: a plug-in host may have destroyed it.
// Mesa then asks the server for the window's size, gets an error and no size, and sizes the
// window's buffers from whatever its variables held (its software rasteriser writes beyond
// them, and asked gigabytes of shared memory for them here). The link (see CMakeLists.txt)
// sends JUCE's calls of these two functions through the guards below, which leave a window
// known to be destroyed alone: the context is made current without a window, which an OpenGL 3
// context may be (its calls then draw nothing), and the swap is left out. On every other
// window they are the calls themselves.

#include "platform/x11/QVRLostWindows.h"

#include <GL/glx.h>

extern "C"
{
Bool __real_glXMakeCurrent (Display* display, GLXDrawable drawable, GLXContext context);
void __real_glXSwapBuffers (Display* display, GLXDrawable drawable);

__attribute__ ((visibility ("hidden"))) Bool __wrap_glXMakeCurrent (Display* display, GLXDrawable drawable, GLXContext context)
{
    if (drawable != None && context != nullptr && QVRLostWindows::isGone (display, drawable))
        return __real_glXMakeCurrent (display, None, context);
    return __real_glXMakeCurrent (display, drawable, context);
}

__attribute__ ((visibility ("hidden"))) void __wrap_glXSwapBuffers (Display* display, GLXDrawable drawable)
{
    if (! QVRLostWindows::isGone (display, drawable))
        __real_glXSwapBuffers (display, drawable);
}
}
