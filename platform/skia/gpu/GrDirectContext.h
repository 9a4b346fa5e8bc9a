#pragma once

// GrDirectContext: the GPU context of the sketches. Drawing is rasterised on
// the CPU; surfaces made on this context upload their pixels into their
// OpenGL texture when flushed, so callers see finished pixels in the texture
// after a flush, as with a real GPU back-end.
//
// Threads: make, use and release a context on the thread whose OpenGL
// context is current (the render thread). MakeGL needs a current context.

#include "platform/skia/gpu/GrRecordingContext.h"

#include <cstddef>
#include <vector>

class SkSurface;

/** Stand-in for the table of OpenGL entry points; the layer calls the system
    OpenGL library directly, so the interface carries nothing. */
class GrGLInterface : public SkRefCnt {};
sk_sp<const GrGLInterface> GrGLMakeNativeInterface();

class GrDirectContext : public GrRecordingContext {
public:
    /** A context for the OpenGL context current on this thread; null when none
        is current. The interface argument is accepted for compatibility. */
    static sk_sp<GrDirectContext> MakeGL(sk_sp<const GrGLInterface> glInterface);
    static sk_sp<GrDirectContext> MakeGL();

    ~GrDirectContext() override;

    GrDirectContext* asDirectContext() override { return this; }
    bool abandoned() override { return fAbandoned; }
    /** Stops using OpenGL: later flushes upload nothing. */
    void abandonContext() { fAbandoned = true; }

    /** Tells the context that OpenGL state was changed by other code. Uploads
        save and restore what they touch, so nothing is cached to forget. */
    void resetContext(uint32_t state = kAll_GrBackendState);

    size_t getResourceCacheLimit() const { return fCacheLimit; }
    void setResourceCacheLimit(size_t maxResourceBytes) { fCacheLimit = maxResourceBytes; }
    /** Raster memory is owned by the surfaces, so the cache is always empty. */
    void getResourceCacheUsage(int* resourceCount, size_t* resourceBytes) const;
    void freeGpuResources() {}
    void purgeUnlockedResources(bool) {}

    /** Uploads every live surface of this context into its texture. */
    void flushAndSubmit();
    void flush() { flushAndSubmit(); }
    bool submit(bool syncCpu = false) { (void)syncCpu; return !fAbandoned; }

private:
    friend class SkSurface;
    GrDirectContext() = default;
    void registerSurface(SkSurface* surface);
    void unregisterSurface(SkSurface* surface);

    std::vector<SkSurface*> fSurfaces;
    size_t fCacheLimit = size_t(256) << 20;
    bool fAbandoned = false;
};
