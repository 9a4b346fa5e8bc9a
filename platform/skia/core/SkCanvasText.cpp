// Text drawing on the canvas: glyph outlines filled or stroked with the paint.

#include "platform/skia/core/SkCanvas.h"

#include "platform/skia/core/SkFont.h"
#include "platform/skia/core/SkTextBlob.h"
#include "platform/skia/internal/CanvasImpl.h"
#include "platform/skia/internal/FontFace.h"

#include <cstring>

namespace {

/** The run's glyph outlines, placed at their positions plus (x, y), as one path. */
SkPath runPath(const SkTextBlob::Run& run, SkScalar x, SkScalar y) {
    SkPath path;
    SkTypeface* typeface = run.font.getTypefaceOrDefault();
    if (!typeface) return path;
    const SkScalar size = run.font.getSize();
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        const skia_internal::GlyphOutline outline = skia_internal::GlyphOutlineFor(typeface->faceData(), run.glyphs[i]);
        if (outline.path.isEmpty()) continue;
        SkMatrix place = SkMatrix::Translate(run.positions[i].fX + x, run.positions[i].fY + y);
        place.preScale(size * run.font.getScaleX(), size);
        if (run.font.getSkewX() != 0) place.preSkew(run.font.getSkewX(), 0);
        path.addPath(outline.path, place);
    }
    return path;
}

}  // namespace

void SkCanvas::drawTextBlob(const SkTextBlob* blob, SkScalar x, SkScalar y, const SkPaint& paint) {
    if (!blob || !std::isfinite(x) || !std::isfinite(y)) return;
    if (quickReject(blob->bounds().makeOffset(x, y))) return;
    for (const auto& run : blob->runs()) {
        SkPaint runPaint = paint;
        if (run->font.getEdging() == SkFont::Edging::kAlias) runPaint.setAntiAlias(false);
        fImpl->drawPath(runPath(*run, x, y), runPaint);
    }
}

void SkCanvas::drawSimpleText(const void* text, size_t byteLength, SkTextEncoding encoding, SkScalar x, SkScalar y,
                              const SkFont& font, const SkPaint& paint) {
    sk_sp<SkTextBlob> blob = SkTextBlob::MakeFromText(text, byteLength, font, encoding);
    drawTextBlob(blob.get(), x, y, paint);
}

void SkCanvas::drawString(const char text[], SkScalar x, SkScalar y, const SkFont& font, const SkPaint& paint) {
    if (!text) return;
    drawSimpleText(text, std::strlen(text), SkTextEncoding::kUTF8, x, y, font, paint);
}
