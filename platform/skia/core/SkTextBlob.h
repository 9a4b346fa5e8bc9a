#pragma once

// SkTextBlob: immutable runs of positioned glyphs, each run in one font,
// optionally with the UTF-8 text and the cluster (text offset) of each
// glyph. Blobs are shared by reference and may be drawn from any thread.
// SkTextBlobBuilder assembles them run by run.

#include "platform/skia/core/SkFont.h"
#include "platform/skia/core/SkRefCnt.h"

#include <memory>
#include <vector>

class SkTextBlob final : public SkNVRefCnt<SkTextBlob> {
public:
    struct Run {
        SkFont font;
        std::vector<SkGlyphID> glyphs;
        std::vector<SkPoint> positions;  // one per glyph, relative to the blob origin
        std::vector<char> utf8;          // the run's text, when given
        std::vector<uint32_t> clusters;  // one per glyph, when text is given
    };

    /** Glyphs of the text placed one after another by their advances. Null for empty text. */
    static sk_sp<SkTextBlob> MakeFromText(const void* text, size_t byteLength, const SkFont& font,
                                          SkTextEncoding encoding = SkTextEncoding::kUTF8);
    static sk_sp<SkTextBlob> MakeFromString(const char* string, const SkFont& font,
                                            SkTextEncoding encoding = SkTextEncoding::kUTF8);

    /** Conservative bounds of every glyph (from the fonts' bounding boxes). */
    const SkRect& bounds() const { return fBounds; }
    uint32_t uniqueID() const { return fUniqueID; }
    const std::vector<std::unique_ptr<Run>>& runs() const { return fRuns; }

private:
    friend class SkTextBlobBuilder;
    friend class SkNVRefCnt<SkTextBlob>;
    SkTextBlob(std::vector<std::unique_ptr<Run>> runs, const SkRect& bounds);
    ~SkTextBlob() = default;

    std::vector<std::unique_ptr<Run>> fRuns;
    SkRect fBounds;
    uint32_t fUniqueID;
};

class SkTextBlobBuilder {
public:
    /** Where to write a run's glyphs: valid until the next alloc or make. */
    struct RunBuffer {
        SkGlyphID* glyphs = nullptr;
        SkScalar* pos = nullptr;       // x,y pairs (allocRunPos, allocRunTextPos) or x only (allocRun: null)
        char* utf8text = nullptr;
        uint32_t* clusters = nullptr;
        SkPoint* points() const { return reinterpret_cast<SkPoint*>(pos); }
    };

    SkTextBlobBuilder() = default;
    SkTextBlobBuilder(const SkTextBlobBuilder&) = delete;
    SkTextBlobBuilder& operator=(const SkTextBlobBuilder&) = delete;

    /** A run whose glyphs the caller spaces from (x, y) by their advances when made. */
    const RunBuffer& allocRun(const SkFont& font, int count, SkScalar x, SkScalar y, const SkRect* bounds = nullptr);
    /** A run with a position per glyph. */
    const RunBuffer& allocRunPos(const SkFont& font, int count, const SkRect* bounds = nullptr);
    /** A run with a position per glyph, textByteCount bytes of UTF-8 and a cluster per glyph. */
    const RunBuffer& allocRunTextPos(const SkFont& font, int count, int textByteCount,
                                     const SkRect* bounds = nullptr);
    /** The blob of every run so far (null when no run has a glyph); the builder starts over. */
    sk_sp<SkTextBlob> make();

private:
    struct PendingRun {
        std::unique_ptr<SkTextBlob::Run> run;
        bool placeByAdvance = false;
        SkPoint origin;
    };
    const RunBuffer& alloc(const SkFont& font, int count, int textByteCount, bool positioned);

    std::vector<PendingRun> fRuns;
    RunBuffer fBuffer;
};
