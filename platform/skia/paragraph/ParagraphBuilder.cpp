/*
 * Gathers text as one UTF-8 string plus a list of styled byte ranges, then copies both into a new
 * Paragraph. Styles sit on a stack, and each added piece takes the style on top at that moment.
 * The ranges cover the string without gaps or overlaps, because a piece either extends the last
 * range or starts a new one at its end.
 */
#include "platform/skia/paragraph/ParagraphBuilder.h"

#include "platform/skia/internal/ParagraphLayout.h"
#include "platform/skia/internal/Utf.h"

#include <cstring>

namespace skia {
namespace textlayout {

std::unique_ptr<ParagraphBuilder> ParagraphBuilder::make(const ParagraphStyle& style,
                                                         sk_sp<FontCollection> fontCollection) {
    return std::unique_ptr<ParagraphBuilder>(new ParagraphBuilder(style, std::move(fontCollection)));
}

ParagraphBuilder::ParagraphBuilder(const ParagraphStyle& style, sk_sp<FontCollection> fontCollection)
    : fParagraphStyle(style), fFontCollection(std::move(fontCollection)) {
    // Without a collection the builder makes its own around the default font manager, so
    // fFontCollection is set from here on.
    if (!fFontCollection) {
        fFontCollection = sk_make_sp<FontCollection>();
        fFontCollection->setDefaultFontManager(SkFontMgr::RefDefault());
    }
}

void ParagraphBuilder::pushStyle(const TextStyle& style) { fStyleStack.push_back(style); }

void ParagraphBuilder::pop() {
    if (!fStyleStack.empty()) fStyleStack.pop_back();
}

TextStyle ParagraphBuilder::peekStyle() const {
    return fStyleStack.empty() ? fParagraphStyle.getTextStyle() : fStyleStack.back();
}

void ParagraphBuilder::addText(const std::u16string& text) {
    const std::string utf8 = skia_internal::ToUtf8(text);
    addText(utf8.data(), utf8.size());
}

void ParagraphBuilder::addText(const char* text) {
    if (text) addText(text, std::strlen(text));
}

void ParagraphBuilder::addText(const char* text, size_t len) {
    if (!text || len == 0) return;
    const size_t start = fText.size();
    fText.append(text, len);
    const TextStyle style = peekStyle();
    // Neighbouring pieces of equal style share a range: "ab" then "cd" give [0, 4), not [0, 2) and
    // [2, 4).
    if (!fRuns.empty() && fRuns.back().end == start && fRuns.back().style.equals(style)) {
        fRuns.back().end = fText.size();
    } else {
        fRuns.push_back({start, fText.size(), style});
    }
}

std::unique_ptr<Paragraph> ParagraphBuilder::Build() {
    auto impl = std::make_unique<Paragraph::Impl>();
    impl->text = fText;
    impl->paragraphStyle = fParagraphStyle;
    impl->fontCollection = fFontCollection;
    for (const StyledRange& run : fRuns) impl->styles.push_back({run.start, run.end, run.style});
    return std::unique_ptr<Paragraph>(new Paragraph(std::move(impl)));
}

// Clears the text and its ranges together, as the ranges index into the text; the paragraph style
// and font collection stay.
void ParagraphBuilder::Reset() {
    fStyleStack.clear();
    fText.clear();
    fRuns.clear();
}

}  // namespace textlayout
}  // namespace skia
