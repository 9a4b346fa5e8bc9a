#pragma once

#include "platform/skia/core/SkTextBlob.h"
#include "platform/skia/shaper/SkShaper.h"

namespace juce
{
/** Collects what the shaper hands out into one text blob: every run placed on one baseline at
    y = 0, one after the other from x = 0 (no line advance, no move to the ascent), with its
    UTF-8 text and clusters relative to the run. It also keeps the largest cap height of the
    runs' fonts, which the text layouts use as the height of their box.

    One handler per shaping, on the thread that shapes.
*/
class LMXSkTextBlobBuilderRunHandler : public SkShaper::RunHandler
{
public:
    /** utf8 is the whole shaped text; it must outlive the handler. */
    explicit LMXSkTextBlobBuilderRunHandler (const char* utf8) : text (utf8) {}
    ~LMXSkTextBlobBuilderRunHandler() override = default;

    void beginLine() override;
    void runInfo (const RunInfo& info) override;
    void commitRunInfo() override;
    Buffer runBuffer (const RunInfo& info) override;
    void commitRunBuffer (const RunInfo& info) override;
    void commitLine() override;

    /** The runs so far as a blob (null without glyphs); the builder starts over. */
    sk_sp<SkTextBlob> makeBlob() { return builder.make(); }
    /** Where the pen ended: x is the advance of everything shaped. */
    SkPoint endPoint() const noexcept { return pen; }
    /** The largest cap height among the runs' fonts (0 before any run). */
    float capHeight() const noexcept { return largestCapHeight; }

private:
    SkPoint pen { 0, 0 };
    float largestCapHeight = 0;
    const SkTextBlobBuilder::RunBuffer* lastBuffer = nullptr;
    SkTextBlobBuilder builder;
    const char* text;
    uint32_t* clusters = nullptr;
    int clusterOffset = 0;
    int glyphCount = 0;
};

} // namespace juce
