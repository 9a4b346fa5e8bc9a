#pragma once

// Collects styled text for a paragraph: pushStyle, addText, pop, then Build.
// Build may be called again after more text was added; each call makes a new
// paragraph of all the text so far.

#include "platform/skia/paragraph/FontCollection.h"
#include "platform/skia/paragraph/Paragraph.h"
#include "platform/skia/paragraph/ParagraphStyle.h"
#include "platform/skia/paragraph/TextStyle.h"

#include <memory>
#include <string>
#include <vector>

namespace skia {
namespace textlayout {

class ParagraphBuilder {
public:
    static std::unique_ptr<ParagraphBuilder> make(const ParagraphStyle& style, sk_sp<FontCollection> fontCollection);

    /** Text added from now on has this style. */
    void pushStyle(const TextStyle& style);
    /** Returns to the style before the last push (the paragraph's default at the bottom). */
    void pop();
    TextStyle peekStyle() const;

    void addText(const std::u16string& text);
    /** Zero-terminated UTF-8. */
    void addText(const char* text);
    void addText(const char* text, size_t len);

    std::unique_ptr<Paragraph> Build();
    const ParagraphStyle& getParagraphStyle() const { return fParagraphStyle; }
    /** Forgets all text and styles. */
    void Reset();

private:
    ParagraphBuilder(const ParagraphStyle& style, sk_sp<FontCollection> fontCollection);

    struct StyledRange {
        size_t start;
        size_t end;
        TextStyle style;
    };
    ParagraphStyle fParagraphStyle;
    sk_sp<FontCollection> fFontCollection;
    std::vector<TextStyle> fStyleStack;
    std::string fText;
    std::vector<StyledRange> fRuns;
};

}  // namespace textlayout
}  // namespace skia
