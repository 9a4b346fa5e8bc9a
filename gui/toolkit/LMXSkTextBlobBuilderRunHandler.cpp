#include "gui/toolkit/LMXSkTextBlobBuilderRunHandler.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace juce
{
namespace
{
    int clampToInt (size_t value) { return int (std::min (value, size_t (INT_MAX))); }
} // namespace

void LMXSkTextBlobBuilderRunHandler::beginLine()
{
    pen = { 0, 0 };
    largestCapHeight = 0;
}

void LMXSkTextBlobBuilderRunHandler::runInfo (const RunInfo& info)
{
    SkFontMetrics metrics;
    info.fFont.getMetrics (&metrics);
    largestCapHeight = std::max (metrics.fCapHeight, largestCapHeight);
}

void LMXSkTextBlobBuilderRunHandler::commitRunInfo()
{
    // The pen stays on the baseline: glyphs sit at y = 0 and the layouts place the baseline.
}

SkShaper::RunHandler::Buffer LMXSkTextBlobBuilderRunHandler::runBuffer (const RunInfo& info)
{
    const int glyphs = clampToInt (info.glyphCount);
    const int textBytes = clampToInt (info.utf8Range.size());
    const auto& buffer = builder.allocRunTextPos (info.fFont, glyphs, textBytes);
    if (textBytes > 0 && buffer.utf8text != nullptr)
        std::memcpy (buffer.utf8text, text + info.utf8Range.begin(), size_t (textBytes));

    lastBuffer = &buffer;
    clusters = buffer.clusters;
    glyphCount = glyphs;
    clusterOffset = clampToInt (info.utf8Range.begin());
    return { buffer.glyphs, buffer.points(), nullptr, buffer.clusters, pen };
}

void LMXSkTextBlobBuilderRunHandler::commitRunBuffer (const RunInfo& info)
{
    // The blob keeps each run's text, so its clusters count from the run's first byte.
    for (int i = 0; clusters != nullptr && i < glyphCount; ++i)
        clusters[i] -= uint32_t (clusterOffset);
    pen.fX += info.fAdvance.fX;
    pen.fY += info.fAdvance.fY;
}

void LMXSkTextBlobBuilderRunHandler::commitLine()
{
    // One line only: no advance to a next line.
}

} // namespace juce
