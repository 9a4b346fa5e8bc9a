/*
 * Resolves a paragraph's alignment against its direction and converts its ellipsis between UTF-16
 * and the UTF-8 it is stored as.
 */
#include "platform/skia/paragraph/ParagraphStyle.h"

#include "platform/skia/internal/Utf.h"

namespace skia {
namespace textlayout {

// Other values pass through unchanged; in right-to-left text kStart gives kRight and kEnd gives
// kLeft.
TextAlign ParagraphStyle::effective_align() const {
    const bool ltr = fTextDirection == TextDirection::kLtr;
    switch (fTextAlign) {
        case TextAlign::kStart:
        case TextAlign::kJustify: return ltr ? TextAlign::kLeft : TextAlign::kRight;
        case TextAlign::kEnd: return ltr ? TextAlign::kRight : TextAlign::kLeft;
        default: return fTextAlign;
    }
}

std::u16string ParagraphStyle::getEllipsisUtf16() const {
    return skia_internal::ToUtf16(fEllipsis.c_str(), fEllipsis.size()).text;
}

void ParagraphStyle::setEllipsis(const std::u16string& ellipsis) { fEllipsis = SkString(skia_internal::ToUtf8(ellipsis)); }

}  // namespace textlayout
}  // namespace skia
