// A small loadable image with the vector library linked in, as the plug-in's own image has it:
// the image-lifetime tests load it, call it and unload it again.

#include "vector/QVRDispatch.h"

extern "C"
{
/** What a block of audio does: the denormal guard and one vector operation on the active
    back-end. Returns 1 + 2 added by the back-end, or -1 when there is none. */
__attribute__((visibility("default"))) float qvrImageBlock()
{
    if (! vQVR_hasBackend())
        return -1.0f;
    const vQVR_dazftzSentry flushDenormals;
    alignas(64) float a[16], sum[16];
    for (int i = 0; i < 16; ++i)
    {
        a[i] = 1.0f;
        sum[i] = 2.0f;
    }
    vQVR_activeSIMD->vAdd(a, sum, 16);
    return sum[15];
}

/** The class name of the image's active back-end. */
__attribute__((visibility("default"))) const char* qvrImageBackend()
{
    return vQVR_backendName(vQVR_activeSIMD);
}
}
