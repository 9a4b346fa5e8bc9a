// GPU entry points against a real OpenGL texture: a GLX pbuffer context under
// the X server (Xvfb in the test command). Skipped when there is no display.

#include "SkiaTestSupport.h"

#include "platform/skia/gpu/GrBackendSurface.h"
#include "platform/skia/gpu/GrDirectContext.h"

#include <gtest/gtest.h>

// After gtest: the X11 headers define macros (None, Bool) that clash with it.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>

namespace {

using skia_test::fillPaint;

// The tests state this format in GrGLTextureInfo beside a texture name, so it has to agree with
// the GL_RGBA8 storage that makeTexture allocates.
constexpr GLenum kRGBA8 = 0x8058;

/** A small off-screen OpenGL context made current for the test's lifetime. */
class GLContextFixture : public ::testing::Test {
protected:
    // gtest runs TearDown even after a skip or a fatal failure in here. Each early exit therefore
    // leaves the members it has not reached at null or zero, which is what TearDown tests before
    // releasing them.
    void SetUp() override {
        // Xlib's default handler ends the process on a protocol error. Swallowing the error lets a
        // failed GLX request show up as a missing context or pbuffer, or as a failed assertion.
        // The handler is process-wide and stays in force for later tests.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        fDisplay = XOpenDisplay(nullptr);
        if (!fDisplay) GTEST_SKIP() << "no X display";
        const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                                  GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, None};
        int count = 0;
        // GLX sorts the matches best first, so configs[0] is the preferred one. The context and
        // the pbuffer both use it, because they must be compatible to be made current together.
        GLXFBConfig* configs = glXChooseFBConfig(fDisplay, DefaultScreen(fDisplay), attributes, &count);
        if (!configs || count == 0) GTEST_SKIP() << "no pbuffer configuration";
        fContext = glXCreateNewContext(fDisplay, configs[0], GLX_RGBA_TYPE, nullptr, True);
        const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
        fPbuffer = glXCreatePbuffer(fDisplay, configs[0], pbufferAttributes);
        // The array belongs to the caller and is released with XFree, after both creation calls
        // have read configs[0] from it.
        XFree(configs);
        if (!fContext || !fPbuffer) GTEST_SKIP() << "no OpenGL context";
        // This has to run before the next line makes the context current. It also depends on the
        // previous test's TearDown having released its own context from this thread.
        ASSERT_EQ(GrDirectContext::MakeGL(), nullptr) << "no context is current yet";
        ASSERT_TRUE(glXMakeContextCurrent(fDisplay, fPbuffer, fPbuffer, fContext));
        // The walk sees just the libraries loaded at this moment, so it comes after the context
        // has been created and made current.
        keepGLDriverLoaded();
    }

    /** Mesa unloads its driver when the display closes, and what the driver keeps for the
        process would then reach the leak checker without a library to name it by. */
    static void keepGLDriverLoaded() {
        // Opened after the walk, not from its callback, which runs under the loader's lock.
        std::vector<std::string> drivers;
        // The C callback takes a plain function pointer, so the lambda captures nothing and
        // reaches the list through the void pointer.
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* found) {
                // A std::string may not be built from a null pointer, so a missing name becomes an
                // empty one, which the search below does not match.
                const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
                if (path.find("_dri.so") != std::string::npos)
                    static_cast<std::vector<std::string>*>(found)->push_back(path);
                // Zero continues the walk; any other value would stop it at this library.
                return 0;
            },
            &drivers);
        // RTLD_NOLOAD makes dlopen act on a library that is already loaded instead of loading one,
        // and RTLD_NODELETE marks it to stay mapped when its last user closes it.
        for (const auto& path : drivers)
            dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }

    void TearDown() override {
        // Deleting textures needs the context to be current, so this comes before it is released.
        // After an early exit from SetUp the list is empty and no GL call is made.
        for (GLuint t : fTextures) glDeleteTextures(1, &t);
        if (fDisplay) {
            // The context is detached first, since GLX puts off destroying one that is still
            // current, and the next SetUp expects none to be current.
            glXMakeContextCurrent(fDisplay, None, None, nullptr);
            if (fPbuffer) glXDestroyPbuffer(fDisplay, fPbuffer);
            if (fContext) glXDestroyContext(fDisplay, fContext);
            XCloseDisplay(fDisplay);
        }
    }

    /** A zero-filled RGBA8 texture. */
    GLuint makeTexture(int w, int h) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // The casts widen before multiplying. A 32 by 16 texture takes 32 * 16 * 4 = 2048 bytes,
        // and its rows of 128 bytes need no padding under the default unpack alignment of 4.
        std::vector<uint8_t> zeros(size_t(w) * size_t(h) * 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
        // Texture 0 is left bound whatever was bound before, so a test that needs a certain
        // binding sets it after this call.
        glBindTexture(GL_TEXTURE_2D, 0);
        fTextures.push_back(t);
        return t;
    }

    /** The texture's level 0 as RGBA bytes, first row first. */
    std::vector<uint8_t> readTexture(GLuint t, int w, int h) {
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
        GLint previous = 0;
        // The binding is saved and put back at the end, so that reading a texture does not disturb
        // the state a test is checking.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, t);
        // Rows of w * 4 bytes are multiples of 4, so GL adds no padding and the image fills the
        // vector exactly.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
        return pixels;
    }

    // For w = 32 and y = 15 the row starts at pixel 480, which is byte 1920. The pointer is valid
    // as long as the vector it points into.
    static const uint8_t* row(const std::vector<uint8_t>& pixels, int w, int y) { return &pixels[size_t(y * w) * 4]; }

    Display* fDisplay = nullptr;
    GLXContext fContext = nullptr;
    GLXPbuffer fPbuffer = 0;
    // Names handed out by makeTexture; the fixture owns them and deletes them in TearDown.
    std::vector<GLuint> fTextures;
};

TEST_F(GLContextFixture, ContextAndCacheLimit) {
    sk_sp<GrDirectContext> context = GrDirectContext::MakeGL();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->asDirectContext(), context.get());
    // The limit is lowered to 64 MiB, 67108864 bytes, and not raised. The exact comparison below
    // thus also needs the starting limit to be at least that large.
    const size_t limit = std::min(context->getResourceCacheLimit(), size_t(64) << 20);
    context->setResourceCacheLimit(limit);
    EXPECT_EQ(context->getResourceCacheLimit(), size_t(64) << 20);
    context->resetContext(kAll_GrBackendState);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLContextFixture, BackendTextureReceivesPixelsOnFlush) {
    sk_sp<GrDirectContext> context = GrDirectContext::MakeGL();
    ASSERT_TRUE(context);
    const int w = 32, h = 16;
    for (GrSurfaceOrigin origin : {kTopLeft_GrSurfaceOrigin, kBottomLeft_GrSurfaceOrigin}) {
        for (SkColorType ct : {kRGBA_8888_SkColorType, kBGRA_8888_SkColorType}) {
            // A new texture in each pass starts out zeroed, so nothing drawn for an earlier origin
            // or colour type can satisfy the checks.
            const GLuint texture = makeTexture(w, h);
            const GrBackendTexture backend(w, h, GrMipmapped::kNo, GrGLTextureInfo{GL_TEXTURE_2D, texture, kRGBA8});
            sk_sp<SkSurface> surface =
                SkSurface::MakeFromBackendTexture(context.get(), backend, origin, 1, ct, nullptr, nullptr);
            ASSERT_TRUE(surface);
            SkCanvas* canvas = surface->getCanvas();
            EXPECT_EQ(canvas->recordingContext(), context.get());
            canvas->clear(SK_ColorTRANSPARENT);
            canvas->drawRect(SkRect::MakeLTRB(0, 0, 32, 4), fillPaint(SkColorSetARGB(255, 255, 128, 0)));

            EXPECT_EQ(readTexture(texture, w, h)[0], 0) << "nothing before the flush";
            const GLuint other = makeTexture(2, 2);
            // makeTexture leaves texture 0 bound, so the binding that the flush must preserve is
            // set explicitly here.
            glBindTexture(GL_TEXTURE_2D, other);
            canvas->flush();
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(GLuint(bound), other) << "the caller's binding is restored";
            glBindTexture(GL_TEXTURE_2D, 0);

            const std::vector<uint8_t> pixels = readTexture(texture, w, h);
            // For a bottom-left origin, canvas row 0 is the last texture row: topRow is 15 and
            // bottomRow 0. For a top-left origin they are 0 and 15.
            const int topRow = origin == kTopLeft_GrSurfaceOrigin ? 0 : h - 1;
            const int bottomRow = h - 1 - topRow;
            const uint8_t* top = row(pixels, w, topRow);
            // readTexture asks GL for RGBA order, so the same bytes are expected for both colour
            // types.
            EXPECT_EQ(top[0], 255) << "red, origin " << origin << " type " << ct;
            EXPECT_EQ(top[1], 128);
            EXPECT_EQ(top[2], 0);
            EXPECT_EQ(top[3], 255);
            // The rectangle covers canvas rows 0 to 3 of 16, so the opposite edge keeps the
            // transparent clear.
            EXPECT_EQ(row(pixels, w, bottomRow)[3], 0);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
}

TEST_F(GLContextFixture, RenderTargetLayerDrawsBackIntoTheTextureSurface) {
    sk_sp<GrDirectContext> context = GrDirectContext::MakeGL();
    ASSERT_TRUE(context);
    const int w = 16, h = 16;
    const GLuint texture = makeTexture(w, h);
    sk_sp<SkSurface> target = SkSurface::MakeFromBackendTexture(
        context.get(), GrBackendTexture(w, h, GrMipmapped::kNo, GrGLTextureInfo{GL_TEXTURE_2D, texture, kRGBA8}),
        kTopLeft_GrSurfaceOrigin, 1, kRGBA_8888_SkColorType, nullptr, nullptr);
    ASSERT_TRUE(target);
    // The layer differs from its target in channel order, origin and sample count, so drawing it
    // back has to convert all three.
    const SkImageInfo layerInfo = SkImageInfo::Make(w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    sk_sp<SkSurface> layer = SkSurface::MakeRenderTarget(target->getCanvas()->recordingContext(), skgpu::Budgeted::kNo,
                                                         layerInfo, 4, kBottomLeft_GrSurfaceOrigin, nullptr);
    ASSERT_TRUE(layer);
    layer->getCanvas()->drawColor(SK_ColorBLUE);
    target->getCanvas()->clear(SK_ColorTRANSPARENT);
    layer->draw(target->getCanvas(), 0, 0, SkSamplingOptions(), nullptr);
    context->flushAndSubmit();
    const std::vector<uint8_t> pixels = readTexture(texture, w, h);
    // Opaque blue must arrive as 0 in red and 255 in blue; swapped channels would reverse the two.
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[3], 255);
}

TEST_F(GLContextFixture, RefusesTexturesItCannotFill) {
    sk_sp<GrDirectContext> context = GrDirectContext::MakeGL();
    ASSERT_TRUE(context);
    const GLuint texture = makeTexture(8, 8);
    struct Case {
        const char* name;
        GrGLTextureInfo info;
        SkColorType colorType;
        GrRecordingContext* context;
        bool accepted;
    };
    // Each refused row changes one thing from the accepted first row, so a refusal can be traced
    // to that one property.
    const Case cases[] = {
        {"RGBA8 texture", {GL_TEXTURE_2D, texture, kRGBA8}, kRGBA_8888_SkColorType, context.get(), true},
        {"rectangle target", {0x84F5, texture, kRGBA8}, kRGBA_8888_SkColorType, context.get(), false},
        {"RGB8 format", {GL_TEXTURE_2D, texture, 0x8051}, kRGBA_8888_SkColorType, context.get(), false},
        {"texture name 0", {GL_TEXTURE_2D, 0, kRGBA8}, kRGBA_8888_SkColorType, context.get(), false},
        {"alpha-only colour type", {GL_TEXTURE_2D, texture, kRGBA8}, kAlpha_8_SkColorType, context.get(), false},
        {"no context", {GL_TEXTURE_2D, texture, kRGBA8}, kRGBA_8888_SkColorType, nullptr, false},
    };
    for (const Case& c : cases) {
        sk_sp<SkSurface> surface = SkSurface::MakeFromBackendTexture(
            c.context, GrBackendTexture(8, 8, GrMipmapped::kNo, c.info), kTopLeft_GrSurfaceOrigin, 1, c.colorType,
            nullptr, nullptr);
        EXPECT_EQ(surface != nullptr, c.accepted) << c.name;
    }
    EXPECT_FALSE(GrBackendTexture().isValid());
    EXPECT_EQ(SkSurface::MakeRenderTarget(nullptr, skgpu::Budgeted::kNo, SkImageInfo::MakeN32Premul(8, 8)), nullptr);
    // Abandoning comes last because the cases above need a working context. The pointer passed
    // below is still non-null, so the refusal comes from the abandoned state.
    context->abandonContext();
    EXPECT_EQ(SkSurface::MakeRenderTarget(context.get(), skgpu::Budgeted::kNo, SkImageInfo::MakeN32Premul(8, 8)),
              nullptr);
}

}  // namespace
