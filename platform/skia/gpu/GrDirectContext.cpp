/*
 * Creates a context only while an OpenGL context is current, and keeps a list of surface pointers,
 * without references, that a flush walks in the order of registration. Once the context is
 * abandoned, a flush does nothing.
 */
#include "platform/skia/gpu/GrDirectContext.h"

#include "platform/skia/core/SkSurface.h"
#include "platform/skia/internal/GLUpload.h"

#include <algorithm>

sk_sp<const GrGLInterface> GrGLMakeNativeInterface() { return sk_sp<const GrGLInterface>(new GrGLInterface()); }

sk_sp<GrDirectContext> GrDirectContext::MakeGL(sk_sp<const GrGLInterface> glInterface) {
    (void)glInterface;
    if (!skia_internal::HasCurrentGLContext()) return nullptr;
    return sk_sp<GrDirectContext>(new GrDirectContext());
}

sk_sp<GrDirectContext> GrDirectContext::MakeGL() { return MakeGL(nullptr); }

// Surfaces hold a reference to their context, so none is registered here.
GrDirectContext::~GrDirectContext() = default;

void GrDirectContext::resetContext(uint32_t state) { (void)state; }

void GrDirectContext::getResourceCacheUsage(int* resourceCount, size_t* resourceBytes) const {
    if (resourceCount) *resourceCount = 0;
    if (resourceBytes) *resourceBytes = 0;
}

void GrDirectContext::flushAndSubmit() {
    if (fAbandoned) return;
    for (SkSurface* surface : fSurfaces) surface->flush();
}

void GrDirectContext::registerSurface(SkSurface* surface) { fSurfaces.push_back(surface); }

// Removes each entry equal to the pointer and keeps the order of the rest; an unknown pointer
// changes nothing. A surface has to leave the list before it dies, or the next flush would call
// through a dangling pointer.
void GrDirectContext::unregisterSurface(SkSurface* surface) {
    fSurfaces.erase(std::remove(fSurfaces.begin(), fSurfaces.end(), surface), fSurfaces.end());
}
