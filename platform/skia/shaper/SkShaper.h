#pragma once

// SkShaper: turns UTF-8 text into positioned glyphs with HarfBuzz, split
// into runs by font (with fallback), bidirectional level, script and
// language, and wrapped into lines no wider than a given width at ICU's
// line-break opportunities. Results go to a RunHandler line by line, runs in
// visual order.
//
// Threads: a shaper and its iterators belong to the caller; any number of
// threads may shape at once. PurgeCaches may be called from any thread at any
// time; shaping in progress keeps what it uses.

#include "platform/skia/core/SkFont.h"
#include "platform/skia/core/SkFontMgr.h"
#include "platform/skia/core/SkPoint.h"

#include <memory>

class SkShaper {
public:
    // ---- run iterators: a sequence of runs over the text, each consumed in turn
    class RunIterator {
    public:
        virtual ~RunIterator() = default;
        /** Moves to the next run. */
        virtual void consume() = 0;
        /** UTF-8 offset where the current run ends (0 before the first consume). */
        virtual size_t endOfCurrentRun() const = 0;
        /** True when no run is left to consume. */
        virtual bool atEnd() const = 0;
    };
    class FontRunIterator : public RunIterator {
    public:
        virtual const SkFont& currentFont() const = 0;
    };
    class BiDiRunIterator : public RunIterator {
    public:
        /** Even left-to-right, odd right-to-left. */
        virtual uint8_t currentLevel() const = 0;
    };
    class ScriptRunIterator : public RunIterator {
    public:
        /** ISO 15924 tag, such as 'Latn'. */
        virtual SkFourByteTag currentScript() const = 0;
    };
    class LanguageRunIterator : public RunIterator {
    public:
        /** BCP 47 tag (or a locale name). */
        virtual const char* currentLanguage() const = 0;
    };

    /** Runs of the font, switching to a typeface from fallback (asked with
        requestName, requestStyle and the language) where the font lacks a
        character. */
    static std::unique_ptr<FontRunIterator> MakeFontMgrRunIterator(const char* utf8, size_t utf8Bytes,
                                                                   const SkFont& font, sk_sp<SkFontMgr> fallback);
    static std::unique_ptr<FontRunIterator> MakeFontMgrRunIterator(const char* utf8, size_t utf8Bytes,
                                                                   const SkFont& font, sk_sp<SkFontMgr> fallback,
                                                                   const char* requestName, SkFontStyle requestStyle,
                                                                   const LanguageRunIterator* language);
    /** Bidirectional runs; bidiLevel 0 or 1 forces the paragraph direction,
        0xFE (0xFF) takes it from the first strong character, left-to-right
        (right-to-left) when there is none. Null when ICU fails. */
    static std::unique_ptr<BiDiRunIterator> MakeBiDiRunIterator(const char* utf8, size_t utf8Bytes,
                                                                uint8_t bidiLevel);
    /** Script runs; text of common characters only gets script. */
    static std::unique_ptr<ScriptRunIterator> MakeScriptRunIterator(const char* utf8, size_t utf8Bytes,
                                                                    SkFourByteTag script);
    /** One run in the language of the C++ global locale's name. */
    static std::unique_ptr<LanguageRunIterator> MakeStdLanguageRunIterator(const char* utf8, size_t utf8Bytes);

    /** An OpenType feature (tag and value) over a UTF-8 range of the text. */
    struct Feature {
        SkFourByteTag tag;
        uint32_t value;
        size_t start;
        size_t end;
    };

    class RunHandler {
    public:
        virtual ~RunHandler() = default;

        struct Range {
            constexpr Range() : fBegin(0), fSize(0) {}
            constexpr Range(size_t begin, size_t size) : fBegin(begin), fSize(size) {}
            size_t fBegin;
            size_t fSize;
            constexpr size_t begin() const { return fBegin; }
            constexpr size_t end() const { return fBegin + fSize; }
            constexpr size_t size() const { return fSize; }
        };
        struct RunInfo {
            const SkFont& fFont;
            uint8_t fBidiLevel;
            SkVector fAdvance;
            size_t glyphCount;
            Range utf8Range;
        };
        /** Arrays for glyphCount entries; offsets and clusters may be null.
            Positions are written relative to point (with offsets folded in
            when offsets is null). */
        struct Buffer {
            SkGlyphID* glyphs;
            SkPoint* positions;
            SkPoint* offsets;
            uint32_t* clusters;
            SkPoint point;
        };

        /** A line starts. */
        virtual void beginLine() = 0;
        /** Called for each run of the line, in visual order, before any buffer. */
        virtual void runInfo(const RunInfo& info) = 0;
        /** All runs of the line were announced. */
        virtual void commitRunInfo() = 0;
        /** Where to write the run's glyphs. */
        virtual Buffer runBuffer(const RunInfo& info) = 0;
        /** The run's buffer is filled (clusters are UTF-8 offsets into the whole text). */
        virtual void commitRunBuffer(const RunInfo& info) = 0;
        /** The line is complete. */
        virtual void commitLine() = 0;
    };

    /** A HarfBuzz shaper; fallback is used by the convenience overloads. */
    static std::unique_ptr<SkShaper> Make(sk_sp<SkFontMgr> fallback = nullptr);
    /** Drops the process-wide HarfBuzz font cache; safe at any time from any thread.
        A typeface keeps its parsed font tables while it lives, so fonts are quick
        to make again. */
    static void PurgeCaches();

    virtual ~SkShaper() = default;

    virtual void shape(const char* utf8, size_t utf8Bytes, FontRunIterator& font, BiDiRunIterator& bidi,
                       ScriptRunIterator& script, LanguageRunIterator& language, const Feature* features,
                       size_t featuresSize, SkScalar width, RunHandler* handler) const = 0;
    void shape(const char* utf8, size_t utf8Bytes, FontRunIterator& font, BiDiRunIterator& bidi,
               ScriptRunIterator& script, LanguageRunIterator& language, SkScalar width, RunHandler* handler) const {
        shape(utf8, utf8Bytes, font, bidi, script, language, nullptr, 0, width, handler);
    }
    /** Shapes with the font (and this shaper's fallback manager), one direction,
        scripts and the standard language. */
    void shape(const char* utf8, size_t utf8Bytes, const SkFont& font, bool leftToRight, SkScalar width,
               RunHandler* handler) const;

protected:
    explicit SkShaper(sk_sp<SkFontMgr> fallback) : fFallback(std::move(fallback)) {}
    sk_sp<SkFontMgr> fFallback;
};
