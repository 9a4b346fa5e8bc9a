// Raster surfaces: what MakeRasterDirect accepts, owned memory, drawing one
// surface onto another across byte orders, and reading pixels back.

#include "SkiaTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using skia_test::fillPaint;
using skia_test::Raster;

// Checks raster surfaces by comparing pixels in memory with what was asked for. The first tests
// build surfaces over a vector the test owns, or over memory the surface allocates, and look at
// acceptance, row padding and starting content. The later ones fill one surface, draw it onto the
// canvas of another and read back colour components, so RGBA and BGRA memory can be held to the
// same expected values. A vector given to MakeRasterDirect must outlive the surface, which writes
// straight into it.
TEST(SkSurfaceTest, RasterDirectRefusesWhatCannotBeDrawn) {
    std::vector<uint32_t> memory(64 * 64 + 1);
    void* pixels = memory.data();
    struct Case {
        const char* name;
        SkImageInfo info;
        void* pixels;
        size_t rowBytes;
        bool accepted;
    };
    const auto rgba = [](int w, int h) { return SkImageInfo::Make(w, h, kRGBA_8888_SkColorType, kPremul_SkAlphaType); };
    // Pixels take 4 bytes, so 64 of them need 256 bytes a row and 252 is too short. A row of 60
    // needs 240, so 250 is long enough and fails only because it is not a multiple of 4. The
    // 40000-pixel row would run far past the 16388 bytes of the vector, so it must be refused
    // before anything is written.
    const Case cases[] = {
        {"packed RGBA", rgba(64, 64), pixels, 256, true},
        {"padded rows", rgba(60, 64), pixels, 256, true},
        {"BGRA", SkImageInfo::MakeN32Premul(64, 64), pixels, 256, true},
        {"rows too short", rgba(64, 64), pixels, 252, false},
        {"rows not whole pixels", rgba(60, 60), pixels, 250, false},
        {"null memory", rgba(64, 64), nullptr, 256, false},
        {"misaligned memory", rgba(8, 8), static_cast<uint8_t*>(pixels) + 1, 32, false},
        {"empty", rgba(0, 10), pixels, 0, false},
        {"alpha-only", SkImageInfo::MakeA8(64, 64), pixels, 64, false},
        {"too large", rgba(40000, 1), pixels, 160000, false},
    };
    for (const Case& c : cases) {
        sk_sp<SkSurface> surface = SkSurface::MakeRasterDirect(c.info, c.pixels, c.rowBytes);
        EXPECT_EQ(surface != nullptr, c.accepted) << c.name;
        if (surface) {
            EXPECT_EQ(surface->width(), c.info.width()) << c.name;
            EXPECT_NE(surface->getCanvas(), nullptr) << c.name;
            // Repeated calls must return the same canvas, so a matrix or clip set through one call
            // still holds at the next.
            EXPECT_EQ(surface->getCanvas(), surface->getCanvas()) << c.name;
            EXPECT_EQ(surface->recordingContext(), nullptr) << c.name;
        }
    }
}

TEST(SkSurfaceTest, DirectSurfaceWritesOnlyItsRows) {
    // 4 pixels wide in rows of 6: the two padding pixels of each row stay untouched.
    std::vector<uint32_t> memory(6 * 3, 0xDEADBEEF);
    sk_sp<SkSurface> surface = SkSurface::MakeRasterDirect(
        SkImageInfo::Make(4, 3, kRGBA_8888_SkColorType, kPremul_SkAlphaType), memory.data(), 24);
    ASSERT_TRUE(surface);
    // Clearing writes zero, which differs from the fill value, so a skipped pixel shows up as well
    // as an overwritten padding word.
    surface->getCanvas()->clear(SK_ColorTRANSPARENT);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) EXPECT_EQ(memory[size_t(y * 6 + x)], x < 4 ? 0u : 0xDEADBEEFu) << x << "," << y;
    }
}

TEST(SkSurfaceTest, OwnedRasterStartsTransparent) {
    sk_sp<SkSurface> surface = SkSurface::MakeRaster(SkImageInfo::MakeN32Premul(16, 16));
    ASSERT_TRUE(surface);
    // Starts with all bits set, so the zero expected below can only come from readPixels.
    uint32_t px = 0xFFFFFFFF;
    ASSERT_TRUE(surface->readPixels(SkImageInfo::MakeN32Premul(1, 1), &px, 4, 5, 5));
    EXPECT_EQ(px, 0u);
    // Columns run from 0 to 15, so a read at x = 16 has nothing to copy and reports failure.
    EXPECT_FALSE(surface->readPixels(SkImageInfo::MakeN32Premul(1, 1), &px, 4, 16, 0));
    EXPECT_EQ(SkSurface::MakeRaster(SkImageInfo::MakeN32Premul(-1, 16)), nullptr);
}

TEST(SkSurfaceTest, DrawCopiesAcrossByteOrders) {
    for (SkColorType srcType : {kRGBA_8888_SkColorType, kBGRA_8888_SkColorType}) {
        for (SkColorType dstType : {kRGBA_8888_SkColorType, kBGRA_8888_SkColorType}) {
            Raster src(8, 8, srcType);
            // Three different components make a red and blue swap visible; a grey would hide it.
            src.canvas()->drawColor(SkColorSetARGB(255, 200, 100, 50));
            Raster dst(32, 32, dstType);
            src.surface()->draw(dst.canvas(), 10, 12, nullptr);
            const skia_test::Pixel p = dst.at(12, 14);
            EXPECT_EQ(p.r, 200);
            EXPECT_EQ(p.g, 100);
            EXPECT_EQ(p.b, 50);
            // The 8 by 8 source lands on columns 10 to 17 and rows 12 to 19, so (17, 19) is its
            // last pixel and (18, 20) lies just outside.
            EXPECT_EQ(dst.alpha(9, 14), 0);
            EXPECT_EQ(dst.alpha(17, 19), 255);
            EXPECT_EQ(dst.alpha(18, 20), 0);
        }
    }
}

TEST(SkSurfaceTest, DrawAcrossByteOrdersKeepsEveryPixelInPlace) {
    // Five pixels in rows of eight (padding the source must skip), each its own colour, so a
    // wrong row stride or a shifted pixel shows as a wrong colour somewhere.
    const int w = 5, h = 3, stride = 8;
    // Red runs from 10 to 170, green from 20 to 140 and blue from 200 down to 80, so nothing
    // overflows a byte. Full alpha keeps premultiplied components equal to the plain ones.
    const auto colourOf = [](int x, int y) { return SkColorSetARGB(255, 40 * x + 10, 60 * y + 20, 200 - 30 * x); };
    for (SkColorType srcType : {kRGBA_8888_SkColorType, kBGRA_8888_SkColorType}) {
        for (SkColorType dstType : {kRGBA_8888_SkColorType, kBGRA_8888_SkColorType}) {
            std::vector<uint32_t> memory(size_t(stride) * h, 0xFFFFFFFFu);
            sk_sp<SkSurface> src = SkSurface::MakeRasterDirect(SkImageInfo::Make(w, h, srcType, kPremul_SkAlphaType),
                                                               memory.data(), size_t(stride) * 4);
            ASSERT_TRUE(src);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // Without anti-aliasing, a unit square on whole coordinates fills exactly one
                    // pixel.
                    src->getCanvas()->drawRect(SkRect::MakeXYWH(float(x), float(y), 1, 1),
                                               fillPaint(colourOf(x, y), false));
                }
            }
            Raster dst(16, 8, dstType);
            src->draw(dst.canvas(), 3, 2, SkSamplingOptions(SkFilterMode::kNearest), nullptr);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const skia_test::Pixel p = dst.at(x + 3, y + 2);
                    const SkColor c = colourOf(x, y);
                    EXPECT_EQ(p.r, int(SkColorGetR(c))) << x << "," << y;
                    EXPECT_EQ(p.g, int(SkColorGetG(c))) << x << "," << y;
                    EXPECT_EQ(p.b, int(SkColorGetB(c))) << x << "," << y;
                    EXPECT_EQ(p.a, 255) << x << "," << y;
                }
            }
            // The five columns land on x = 3 to 7. A sixth, read from the opaque white padding,
            // would appear at x = 8.
            EXPECT_EQ(dst.alpha(8, 2), 0) << "the padding is not drawn";
        }
    }
}

TEST(SkSurfaceTest, DrawUsesMatrixPaintAlphaAndClip) {
    Raster src(4, 4);
    src.canvas()->drawColor(SK_ColorBLACK);
    Raster dst(32, 32);
    dst.canvas()->scale(2, 2);
    // The clip goes through the scale already set, so its right edge of 5 becomes device x = 10.
    // The order of these two calls matters.
    dst.canvas()->clipRect(SkRect::MakeLTRB(0, 0, 5, 16));
    SkPaint half;
    half.setAlphaf(0.5f);
    src.surface()->draw(dst.canvas(), 2, 2, SkSamplingOptions(SkFilterMode::kNearest), &half);
    EXPECT_NEAR(dst.alpha(5, 5), 128, 1);   // scaled to device 4..12
    EXPECT_EQ(dst.alpha(11, 5), 0);          // clipped at device x = 10
    EXPECT_EQ(dst.alpha(5, 12), 0);

    // A surface drawn onto its own canvas reads a snapshot of itself.
    Raster self(8, 8);
    self.canvas()->drawRect(SkRect::MakeWH(4, 4), fillPaint(SK_ColorBLACK, false));
    // The square in pixels 0 to 3 is copied to 4 to 7, and the rest of the source falls off the
    // canvas. Pixel (2, 5) belongs to neither square.
    self.surface()->draw(self.canvas(), 4, 4, nullptr);
    EXPECT_EQ(self.alpha(5, 5), 255);
    EXPECT_EQ(self.alpha(2, 5), 0);
}

}  // namespace
