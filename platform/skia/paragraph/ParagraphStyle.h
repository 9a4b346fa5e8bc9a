#pragma once

// The style of a whole paragraph: its default text style, direction,
// alignment, line limit and the ellipsis that marks cut-off text.
//
// With an ellipsis and no line limit the paragraph is a single line: text
// that does not fit the width ends in the ellipsis. With a line limit, the
// last allowed line gets the ellipsis when text is left over.

#include "platform/skia/paragraph/DartTypes.h"
#include "platform/skia/paragraph/TextStyle.h"

#include <limits>
#include <string>

namespace skia {
namespace textlayout {

struct ParagraphStyle {
    ParagraphStyle() = default;

    const TextStyle& getTextStyle() const { return fDefaultTextStyle; }
    void setTextStyle(const TextStyle& style) { fDefaultTextStyle = style; }

    TextDirection getTextDirection() const { return fTextDirection; }
    void setTextDirection(TextDirection direction) { fTextDirection = direction; }

    TextAlign getTextAlign() const { return fTextAlign; }
    void setTextAlign(TextAlign align) { fTextAlign = align; }
    /** Start and end resolved by the direction; justification lays out as start. */
    TextAlign effective_align() const;

    size_t getMaxLines() const { return fMaxLines; }
    void setMaxLines(size_t maxLines) { fMaxLines = maxLines; }
    bool unlimited_lines() const { return fMaxLines == std::numeric_limits<size_t>::max(); }

    SkString getEllipsis() const { return fEllipsis; }
    std::u16string getEllipsisUtf16() const;
    void setEllipsis(const SkString& ellipsis) { fEllipsis = ellipsis; }
    void setEllipsis(const std::u16string& ellipsis);
    bool ellipsized() const { return !fEllipsis.isEmpty(); }

private:
    TextStyle fDefaultTextStyle;
    TextDirection fTextDirection = TextDirection::kLtr;
    TextAlign fTextAlign = TextAlign::kStart;
    size_t fMaxLines = std::numeric_limits<size_t>::max();
    SkString fEllipsis;
};

}  // namespace textlayout
}  // namespace skia
