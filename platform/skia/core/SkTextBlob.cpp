/*
 * Blobs are built in two stages. An alloc call sizes a run's arrays and hands out raw pointers for
 * the caller to fill, then make() reads back what was written, places the runs that have only an
 * origin, joins the bounds and moves the runs into the blob. Glyph ids must therefore be written
 * before make(), which measures them. The text factories drive the same builder with a single run
 * at (0, 0).
 */
#include "platform/skia/core/SkTextBlob.h"

#include <atomic>
#include <cstring>

namespace {

// Relaxed order is enough because only the uniqueness of the number matters; no other data is
// published through the counter. Ids start at 1, so 0 does not appear until 32 bits wrap.
uint32_t nextBlobID() {
    static std::atomic<uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

SkTextBlob::SkTextBlob(std::vector<std::unique_ptr<Run>> runs, const SkRect& bounds)
    : fRuns(std::move(runs)), fBounds(bounds), fUniqueID(nextBlobID()) {}

sk_sp<SkTextBlob> SkTextBlob::MakeFromText(const void* text, size_t byteLength, const SkFont& font,
                                           SkTextEncoding encoding) {
    const int count = font.countText(text, byteLength, encoding);
    if (count <= 0) return nullptr;
    SkTextBlobBuilder builder;
    const auto& buffer = builder.allocRun(font, count, 0, 0);
    font.textToGlyphs(text, byteLength, encoding, buffer.glyphs, count);
    return builder.make();
}

sk_sp<SkTextBlob> SkTextBlob::MakeFromString(const char* string, const SkFont& font, SkTextEncoding encoding) {
    if (!string) return nullptr;
    return MakeFromText(string, std::strlen(string), font, encoding);
}

const SkTextBlobBuilder::RunBuffer& SkTextBlobBuilder::alloc(const SkFont& font, int count, int textByteCount,
                                                             bool positioned) {
    PendingRun pending;
    pending.run = std::make_unique<SkTextBlob::Run>();
    SkTextBlob::Run& run = *pending.run;
    count = std::max(count, 0);
    textByteCount = std::max(textByteCount, 0);
    run.font = font;
    run.glyphs.assign(size_t(count), 0);
    run.positions.assign(size_t(count), SkPoint{0, 0});
    run.utf8.assign(size_t(textByteCount), 0);
    // Clusters stay empty for a run without text, so they are either absent or exactly one per
    // glyph.
    if (textByteCount > 0) run.clusters.assign(size_t(count), 0);
    fBuffer = RunBuffer();
    fBuffer.glyphs = run.glyphs.data();
    // The points are exposed as a flat scalar array, which relies on SkPoint being two packed
    // scalars: glyph 2 has its x at pos[4] and its y at pos[5].
    fBuffer.pos = positioned ? reinterpret_cast<SkScalar*>(run.positions.data()) : nullptr;
    fBuffer.utf8text = textByteCount > 0 ? run.utf8.data() : nullptr;
    fBuffer.clusters = textByteCount > 0 ? run.clusters.data() : nullptr;
    pending.placeByAdvance = !positioned;
    // Only the owning pointer moves here, not the Run, so the addresses in fBuffer stay valid even
    // if fRuns reallocates.
    fRuns.push_back(std::move(pending));
    return fBuffer;
}

const SkTextBlobBuilder::RunBuffer& SkTextBlobBuilder::allocRun(const SkFont& font, int count, SkScalar x, SkScalar y,
                                                                const SkRect*) {
    const RunBuffer& buffer = alloc(font, count, 0, false);
    // alloc() has just appended this run, so back() is the one whose buffer is being returned.
    fRuns.back().origin = {x, y};
    return buffer;
}

const SkTextBlobBuilder::RunBuffer& SkTextBlobBuilder::allocRunPos(const SkFont& font, int count, const SkRect*) {
    return alloc(font, count, 0, true);
}

const SkTextBlobBuilder::RunBuffer& SkTextBlobBuilder::allocRunTextPos(const SkFont& font, int count,
                                                                       int textByteCount, const SkRect*) {
    return alloc(font, count, textByteCount, true);
}

sk_sp<SkTextBlob> SkTextBlobBuilder::make() {
    std::vector<std::unique_ptr<SkTextBlob::Run>> runs;
    SkRect bounds = SkRect::MakeEmpty();
    for (PendingRun& pending : fRuns) {
        SkTextBlob::Run& run = *pending.run;
        if (run.glyphs.empty()) continue;
        if (pending.placeByAdvance) {
            std::vector<SkScalar> widths(run.glyphs.size());
            run.font.getWidths(run.glyphs.data(), int(run.glyphs.size()), widths.data());
            SkScalar x = pending.origin.fX;
            for (size_t i = 0; i < run.glyphs.size(); ++i) {
                // With origin x 10 and widths 5, 7 and 6, the glyphs land at x 10, 15 and 22. All
                // share the origin's y.
                run.positions[i] = {x, pending.origin.fY};
                x += widths[i];
            }
        }
        // Conservative: the font's box around every glyph position.
        SkFontMetrics metrics;
        run.font.getMetrics(&metrics);
        const SkRect box = SkRect::MakeLTRB(metrics.fXMin, metrics.fTop, metrics.fXMax, metrics.fBottom);
        SkRect positions;
        positions.setBounds(run.positions.data(), int(run.positions.size()));
        // The font's box is added to the extremes of the positions, not to each glyph in turn.
        // Positions spanning x 10 to 22 with a box of -1 to 9 give 9 to 31.
        bounds.join(SkRect::MakeLTRB(positions.fLeft + box.fLeft, positions.fTop + box.fTop,
                                     positions.fRight + box.fRight, positions.fBottom + box.fBottom));
        runs.push_back(std::move(pending.run));
    }
    // The arrays now belong to the runs being handed to the blob, so the builder forgets its
    // pointers and cannot expose them for writing again.
    fRuns.clear();
    fBuffer = RunBuffer();
    if (runs.empty()) return nullptr;
    return sk_sp<SkTextBlob>(new SkTextBlob(std::move(runs), bounds));
}
