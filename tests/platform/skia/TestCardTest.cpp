// The test card: every drawing primitive and text in several scripts and
// sizes, each in its own labelled cell, written as a PNG into the build
// folder (test-output/skia_test_card.png) for a person to look at. The test
// itself checks only that each cell received some ink.

#include "SkiaTestSupport.h"

#include "platform/skia/effects/SkBlurMask.h"
#include "platform/skia/effects/SkDashPathEffect.h"
#include "platform/skia/effects/SkDiscretePathEffect.h"
#include "platform/skia/effects/SkGradientShader.h"
#include "platform/skia/effects/SkImageFilters.h"
#include "platform/skia/core/SkTextBlob.h"
#include "platform/skia/paragraph/ParagraphBuilder.h"
#include "platform/skia/shaper/SkShaper.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using skia_test::fillPaint;
using skia_test::strokePaint;

// Builds two lists of small drawing lambdas, one of shapes and effects and one of text, and paints
// them into a grid on a single white raster. For each cell the test moves the origin to the cell's
// corner, clips to its square, draws a frame and label and then runs the lambda inside a save and
// restore. Once everything is drawn it reads the raster back, counts non-white pixels in each
// cell's interior and saves the picture through Cairo. The label height, the frame width and the
// margins of the pixel count depend on each other, so change them together.
constexpr int kCellSize = 120;
constexpr int kColumns = 10;

// One square of the grid. The name is both the printed label and the message shown when the ink
// check fails. The lambda may change the matrix or the clip freely, because the test restores the
// canvas after it.
struct Cell {
    std::string name;
    std::function<void(SkCanvas*)> draw;  // draws inside (0, 0, 120, 120)
};

const SkColor kInk = 0xFF1F4E79;
const SkColor kAccent = 0xFFD9822B;

std::vector<Cell> primitiveCells() {
    return {
        {"fill circle", [](SkCanvas* c) { c->drawCircle(60, 60, 40, fillPaint(kInk)); }},
        {"stroke circle", [](SkCanvas* c) { c->drawCircle(60, 60, 40, strokePaint(kInk, 6)); }},
        {"aliased circle", [](SkCanvas* c) { c->drawCircle(60, 60, 40, fillPaint(kInk, false)); }},
        {"oval", [](SkCanvas* c) { c->drawOval(SkRect::MakeLTRB(15, 35, 105, 85), fillPaint(kInk)); }},
        {"rrect", [](SkCanvas* c) { c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(20, 30, 100, 90), 12, 12), fillPaint(kInk)); }},
        {"rrect inset -6", [](SkCanvas* c) {
             SkRRect rr = SkRRect::MakeRectXY(SkRect::MakeLTRB(30, 40, 90, 80), 8, 8);
             c->drawRRect(rr, fillPaint(kInk));
             // A negative inset grows the shape on each side: the rectangle 30,40,90,80 becomes
             // 24,34,96,86 and the radii go from 8 to 14. The accent outline should therefore run
             // around the filled shape at an even distance of 6.
             rr.inset(-6, -6);
             c->drawRRect(rr, strokePaint(kAccent, 2));
         }},
        {"arc wedge", [](SkCanvas* c) { c->drawArc(SkRect::MakeLTRB(20, 20, 100, 100), -30, 240, true, fillPaint(kInk)); }},
        {"arc stroke", [](SkCanvas* c) {
             SkPaint p = strokePaint(kInk, 8);
             p.setStrokeCap(SkPaint::kRound_Cap);
             // Angles run clockwise from the positive x axis, so the arc starts at the lower left,
             // passes over the top and ends at 135 + 270 = 405, that is 45 degrees. The open
             // quarter is at the bottom.
             c->drawArc(SkRect::MakeLTRB(20, 20, 100, 100), 135, 270, false, p);
         }},
        {"hairlines", [](SkCanvas* c) {
             // Width 0 asks for a hairline, one pixel wide whatever the scale. The slope changes
             // from line to line: the first falls by 10 across the cell (10 to 20), the last rises
             // by 4 (108 to 104).
             for (int i = 0; i < 8; ++i) c->drawLine(10, 10 + i * 14, 110, 20 + i * 12, strokePaint(kInk, 0));
         }},
        {"caps", [](SkCanvas* c) {
             const SkPaint::Cap caps[] = {SkPaint::kButt_Cap, SkPaint::kRound_Cap, SkPaint::kSquare_Cap};
             for (int i = 0; i < 3; ++i) {
                 SkPaint p = strokePaint(kInk, 12);
                 p.setStrokeCap(caps[i]);
                 c->drawLine(25, 25 + i * 35, 95, 25 + i * 35, p);
             }
             // The two hairlines mark the true end points at x = 25 and x = 95. The butt cap stops
             // on them, while the round and square caps reach half the stroke width, 6, beyond.
             c->drawLine(25, 10, 25, 110, strokePaint(kAccent, 0));
             c->drawLine(95, 10, 95, 110, strokePaint(kAccent, 0));
         }},
        {"joins", [](SkCanvas* c) {
             const SkPaint::Join joins[] = {SkPaint::kMiter_Join, SkPaint::kRound_Join, SkPaint::kBevel_Join};
             for (int i = 0; i < 3; ++i) {
                 SkPaint p = strokePaint(kInk, 10);
                 p.setStrokeJoin(joins[i]);
                 const float x = 15 + i * 35;
                 c->drawPath(SkPath().moveTo(x, 95).lineTo(x + 12, 25).lineTo(x + 24, 95), p);
             }
         }},
        {"points", [](SkCanvas* c) {
             const SkPoint pts[] = {{20, 20}, {60, 30}, {100, 20}, {30, 70}, {90, 70}, {60, 100}};
             SkPaint dots = strokePaint(kInk, 8);
             dots.setStrokeCap(SkPaint::kRound_Cap);
             // The same six points are read in two ways. Points mode puts a round dot of diameter
             // 8 on each, while lines mode takes them in pairs and draws three separate segments:
             // 0-1, 2-3 and 4-5.
             c->drawPoints(SkCanvas::kPoints_PointMode, 6, pts, dots);
             c->drawPoints(SkCanvas::kLines_PointMode, 6, pts, strokePaint(kAccent, 2));
         }},
        {"polygon", [](SkCanvas* c) {
             const SkPoint pts[] = {{20, 100}, {40, 20}, {60, 80}, {80, 30}, {100, 100}};
             // Polygon mode joins neighbouring points but does not close the figure, so five
             // points give four segments.
             c->drawPoints(SkCanvas::kPolygon_PointMode, 5, pts, strokePaint(kInk, 3));
         }},
        {"curves", [](SkCanvas* c) {
             SkPath p;
             // Each segment starts where the one before it ended. The conic's weight of 3 is above
             // 1, which makes it a hyperbola pulled strongly towards its control point at (110,
             // 110).
             p.moveTo(10, 100).quadTo(30, 10, 60, 60).cubicTo(80, 100, 100, 10, 110, 40).conicTo(110, 110, 10, 100, 3);
             c->drawPath(p, strokePaint(kInk, 3));
         }},
        {"even-odd star", [](SkCanvas* c) {
             SkPath star;
             for (int i = 0; i < 5; ++i) {
                 // Steps of 144 degrees visit every second corner of a pentagon, so the outline
                 // crosses itself. The start at -90 degrees is the top, since y grows downwards.
                 const float a = float(-M_PI / 2 + i * 4 * M_PI / 5);
                 const SkPoint p{60 + 45 * std::cos(a), 62 + 45 * std::sin(a)};
                 if (i == 0) star.moveTo(p); else star.lineTo(p);
             }
             star.close();
             // The path winds twice around the middle pentagon, so the even-odd rule leaves it
             // hollow. The default winding rule would fill it.
             star.setFillType(SkPathFillType::kEvenOdd);
             c->drawPath(star, fillPaint(kInk));
         }},
        {"rotated", [](SkCanvas* c) {
             // Turns about the cell's centre rather than its corner. The matrix stays changed
             // until the caller's restore.
             c->rotate(30, 60, 60);
             c->drawRect(SkRect::MakeLTRB(30, 45, 90, 75), fillPaint(kInk));
         }},
        {"dash", [](SkCanvas* c) {
             // Lengths alternate between on and off, so the count must be even. One period is 12 +
             // 6 + 2 + 6 = 26, and the line of length 100 holds three periods, then one more dash
             // and dot.
             const SkScalar intervals[] = {12, 6, 2, 6};
             SkPaint p = strokePaint(kInk, 4);
             p.setPathEffect(SkDashPathEffect::Make(intervals, 4, 0));
             c->drawLine(10, 30, 110, 30, p);
             c->drawCircle(60, 75, 30, p);
         }},
        {"discrete", [](SkCanvas* c) {
             SkPaint p = strokePaint(kInk, 2);
             // Breaks the outline into pieces of about 6 and shifts them by up to 3. The fixed
             // seed gives the same jitter on each run.
             p.setPathEffect(SkDiscretePathEffect::Make(6, 3, 0));
             c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(15, 25, 105, 95), 10, 10), p);
         }},
        {"gradient", [](SkCanvas* c) {
             const SkPoint pts[2] = {{30, 0}, {90, 0}};
             const SkColor colors[2] = {kInk, kAccent};
             SkPaint p;
             // With no positions given, the two colours sit at the ends, x = 30 and x = 90. The
             // rectangle spans 10 to 110, so clamping leaves a band 20 wide of plain colour on
             // each side.
             p.setShader(SkGradientShader::MakeLinear(pts, colors, nullptr, 2, SkTileMode::kClamp));
             c->drawRect(SkRect::MakeLTRB(10, 20, 110, 100), p);
         }},
        {"blur", [](SkCanvas* c) {
             SkPaint p = fillPaint(kInk);
             // The mask filter takes a sigma, not a radius; a radius of 8 converts to about 5.1.
             p.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(8)));
             c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(25, 25, 95, 95), 10, 10), p);
         }},
        {"clip intersect", [](SkCanvas* c) {
             c->clipRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(20, 20, 100, 100), 20, 20), true);
             // The later lines run past the bottom of the cell (the last ends at y = 140), so the
             // clip alone shapes the striped area.
             for (int i = 0; i < 12; ++i) c->drawLine(0, i * 10.0f, 120, i * 10.0f + 30, strokePaint(kInk, 4));
         }},
        {"clip difference", [](SkCanvas* c) {
             // Removes the circle from the drawable area, so the rectangle drawn next gets a round
             // hole with the background showing through.
             c->clipPath(SkPath::Circle(60, 60, 25), SkClipOp::kDifference, true);
             c->drawRect(SkRect::MakeLTRB(15, 15, 105, 105), fillPaint(kInk));
         }},
        {"layer alpha", [](SkCanvas* c) {
             // Both circles are painted opaque into the layer and the alpha of 128 is applied
             // once, on restore. Their overlap therefore has the same tone as the rest; two
             // half-transparent circles drawn directly would show a darker lens.
             c->saveLayerAlpha(nullptr, 128);
             c->drawCircle(45, 60, 30, fillPaint(kInk));
             c->drawCircle(75, 60, 30, fillPaint(kInk));
             c->restore();
         }},
        {"drop shadow", [](SkCanvas* c) {
             SkPaint layer;
             layer.setImageFilter(SkImageFilters::DropShadow(4, 6, 3, 3, 0x80000000));
             // The filter sits on the layer's paint, so the shadow is made from the finished layer
             // when restore runs.
             c->saveLayer(nullptr, &layer);
             c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(25, 25, 90, 85), 6, 6), fillPaint(kAccent));
             c->restore();
         }},
        {"src and clear", [](SkCanvas* c) {
             c->drawRect(SkRect::MakeLTRB(15, 15, 105, 105), fillPaint(kInk));
             SkPaint src = fillPaint(SkColorSetA(kAccent, 0x60));
             // Source mode replaces what is there instead of blending with it, alpha included. The
             // disc leaves the raster itself partly transparent at 0x60, with no ink colour
             // showing through.
             src.setBlendMode(SkBlendMode::kSrc);
             c->drawCircle(45, 60, 22, src);
             SkPaint clear = strokePaint(SK_ColorBLACK, 4);
             // Clear mode writes zero to colour and alpha, so the paint's black does not matter
             // and the ring becomes fully transparent.
             clear.setBlendMode(SkBlendMode::kClear);
             c->drawCircle(80, 60, 18, clear);
         }},
    };
}

// Falls back to the default typeface when the file cannot be loaded, so a cell still draws its
// text, though in another font.
sk_sp<SkTypeface> typefaceOrDefault(const char* path) {
    sk_sp<SkTypeface> typeface = SkTypeface::MakeFromFile(path);
    return typeface ? typeface : SkTypeface::MakeDefault();
}

/** A paragraph of one style, laid out at the width and painted at (x, y). */
void drawParagraph(SkCanvas* c, const char* text, SkScalar size, SkScalar width, SkScalar x, SkScalar y,
                   skia::textlayout::TextAlign align = skia::textlayout::TextAlign::kLeft, bool ellipsis = false,
                   skia::textlayout::TextDirection direction = skia::textlayout::TextDirection::kLtr) {
    using namespace skia::textlayout;
    // Built on the first call and shared by every later paragraph, so the font manager is set up
    // only once.
    static const sk_sp<FontCollection> collection = [] {
        auto fc = sk_make_sp<FontCollection>();
        fc->setDefaultFontManager(SkFontMgr::RefDefault());
        return fc;
    }();
    ParagraphStyle ps;
    ps.setTextAlign(align);
    ps.setTextDirection(direction);
    if (ellipsis) ps.setEllipsis(u"\u2026");
    TextStyle ts;
    ts.setFontFamilies({SkString("DejaVu Sans")});
    ts.setFontSize(size);
    ts.setColor(kInk);
    auto builder = ParagraphBuilder::make(ps, collection);
    // The style must be pushed before the text is added, since text takes the style on top of the
    // stack.
    builder->pushStyle(ts);
    builder->addText(text);
    auto paragraph = builder->Build();
    // Lines are broken and placed here, so this must come before paint. The y given to paint is
    // the top of the paragraph, not a baseline as with drawString.
    paragraph->layout(width);
    paragraph->paint(c, x, y);
}

/** A shaped line (shaper and blob, as the editor's single-line labels are made). */
sk_sp<SkTextBlob> shapeLine(const char* text, const SkFont& font, std::vector<SkShaper::Feature> features = {}) {
    // Receives the shaper's output straight into the blob builder's memory. The pen is not reset
    // between lines, which is enough because the text is kept to one line.
    struct Collect : SkShaper::RunHandler {
        SkTextBlobBuilder builder;
        SkPoint pen{0, 0};
        void beginLine() override {}
        void runInfo(const RunInfo&) override {}
        void commitRunInfo() override {}
        Buffer runBuffer(const RunInfo& info) override {
            // A run has one font, so text that needs a fallback font arrives as several runs, each
            // allocated with its own font and a position per glyph.
            const auto& b = builder.allocRunPos(info.fFont, int(info.glyphCount));
            // The pen is the origin added to the run's positions. Offsets and clusters are passed
            // as null because the blob needs neither.
            return {b.glyphs, b.points(), nullptr, nullptr, pen};
        }
        void commitRunBuffer(const RunInfo& info) override { pen.fX += info.fAdvance.fX; }
        void commitLine() override {}
    } collect;
    const size_t n = std::strlen(text);
    auto fonts = SkShaper::MakeFontMgrRunIterator(text, n, font, SkFontMgr::RefDefault());
    auto bidi = SkShaper::MakeBiDiRunIterator(text, n, 0xFE);
    auto scripts = SkShaper::MakeScriptRunIterator(text, n, SkSetFourByteTag('Z', 'y', 'y', 'y'));
    auto language = SkShaper::MakeStdLanguageRunIterator(text, n);
    // The width of 5000 is far beyond a cell, so the text does not wrap.
    SkShaper::Make()->shape(text, n, *fonts, *bidi, *scripts, *language, features.data(), features.size(), 5000,
                            &collect);
    return collect.builder.make();
}

std::vector<Cell> textCells() {
    using skia::textlayout::TextAlign;
    using skia::textlayout::TextDirection;
    return {
        {"sizes", [](SkCanvas* c) {
             const SkFont base(typefaceOrDefault("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 10);
             const SkPaint ink = fillPaint(kInk);
             // The values from here on are baselines. Each step is the size just drawn plus 2,
             // giving 30, 41, 55, 73 and 97.
             float y = 30;
             for (float size : {9.0f, 12.0f, 16.0f, 22.0f, 30.0f}) {
                 SkFont f = base;
                 f.setSize(size);
                 c->drawString("Aa Gain", 6, y, f, ink);
                 y += size + 2;
             }
         }},
        {"Cyrillic Greek", [](SkCanvas* c) {
             drawParagraph(c, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80! "
                              "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xCE\xB1\xCE\xB2\xCE\xB3",
                           15, 108, 6, 24);
         }},
        {"Arabic RTL", [](SkCanvas* c) {
             // Start alignment follows the paragraph direction, so with right-to-left set the text
             // sits against the right edge of the 108 wide box.
             drawParagraph(c, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",
                           18, 108, 6, 30, TextAlign::kStart, false, TextDirection::kRtl);
         }},
        {"Hebrew mixed", [](SkCanvas* c) {
             // The base direction stays left to right, but digits after a right-to-left word
             // belong to its stretch. On screen the order is abc, 123, the Hebrew word, def.
             drawParagraph(c, "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 def", 16, 108, 6, 30);
         }},
        {"Devanagari", [](SkCanvas* c) {
             drawParagraph(c, "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", 24, 108, 6, 30);
         }},
        {"outline text", [](SkCanvas* c) {
             const SkFont f(typefaceOrDefault("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 40);
             sk_sp<SkTextBlob> blob = shapeLine("Hz", f);
             // The stroke goes first, centred on the glyph edges. The fill then covers its inner
             // half and leaves an outline 2 wide; one blob drawn twice keeps both in register.
             c->drawTextBlob(blob, 14, 80, strokePaint(kAccent, 4));
             c->drawTextBlob(blob, 14, 80, fillPaint(kInk));
         }},
        {"variable wght", [](SkCanvas* c) {
             sk_sp<SkTypeface> inter = typefaceOrDefault("/usr/share/fonts/truetype/inter-vf/Inter.var.ttf");
             float y = 32;
             for (float weight : {100.0f, 400.0f, 700.0f, 900.0f}) {
                 const SkFontArguments::VariationPosition::Coordinate coord[] = {
                     {SkSetFourByteTag('w', 'g', 'h', 't'), weight}};
                 // The arguments only point at the coordinate array, so it must stay alive until
                 // makeClone returns.
                 SkFont f(inter->makeClone(SkFontArguments().setVariationDesignPosition({coord, 1})), 18);
                 c->drawString("Weight", 8, y, f, fillPaint(kInk));
                 y += 22;
             }
         }},
        {"tnum and kern", [](SkCanvas* c) {
             const SkFont f(typefaceOrDefault("/usr/share/fonts/truetype/inter-vf/Inter.var.ttf"), 20);
             c->drawTextBlob(shapeLine("1111|", f), 8, 35, fillPaint(kInk));
             // A feature is a tag, a value and a byte range; 0 to 100 covers the whole string.
             // Tabular figures give each digit the same width, so the closing bar shifts against
             // the line above.
             c->drawTextBlob(shapeLine("1111|", f, {{SkSetFourByteTag('t', 'n', 'u', 'm'), 1, 0, 100}}), 8, 62,
                             fillPaint(kInk));
             // Value 0 turns kerning off. The accent line below leaves it at its default, on, so
             // the two widths can be compared.
             c->drawTextBlob(shapeLine("AVAWA", f, {{SkSetFourByteTag('k', 'e', 'r', 'n'), 0, 0, 100}}), 8, 90,
                             fillPaint(kInk));
             c->drawTextBlob(shapeLine("AVAWA", f), 8, 112, fillPaint(kAccent));
         }},
        {"ellipsis", [](SkCanvas* c) {
             drawParagraph(c, "A preset name far too long for its button", 14, 100, 10, 30, TextAlign::kCenter, true);
             // The frame has the same left edge and width as the paragraph, 10 to 110, so it shows
             // whether the shortened text stays within its limits.
             c->drawRect(SkRect::MakeLTRB(10, 26, 110, 52), strokePaint(kAccent, 0));
         }},
        {"wrapped centre", [](SkCanvas* c) {
             drawParagraph(c, "Diagnostics copied to clipboard", 13, 100, 10, 24, TextAlign::kCenter);
         }},
    };
}

/** The cell's name in small type along its top edge. */
void drawCellLabel(SkCanvas* canvas, const std::string& name) {
    static const SkFont font(typefaceOrDefault("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 9);
    // The baseline at 11 keeps this small type inside the top 16 rows, which the ink check leaves
    // out.
    canvas->drawString(name.c_str(), 4, 11, font, fillPaint(0xFF777777));
}

/** Writes a premultiplied RGBA raster as a PNG through Cairo (which wants BGRA). */
bool writePng(const skia_test::Raster& raster, const std::string& path) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, raster.width(), raster.height());
    uint8_t* data = cairo_image_surface_get_data(image);
    // Cairo may pad its rows, so offsets must use its stride rather than width times 4.
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < raster.height(); ++y) {
        for (int x = 0; x < raster.width(); ++x) {
            const skia_test::Pixel p = raster.at(x, y);
            uint8_t* d = data + y * stride + x * 4;
            // ARGB32 is a native 32-bit word, which on a little-endian machine lies in memory as
            // blue, green, red, alpha. Cairo also expects premultiplied colour, so only the order
            // changes.
            d[0] = uint8_t(p.b);
            d[1] = uint8_t(p.g);
            d[2] = uint8_t(p.r);
            d[3] = uint8_t(p.a);
        }
    }
    // The pixels were written behind Cairo's back, so it has to be told before it reads the
    // surface again.
    cairo_surface_mark_dirty(image);
    const bool ok = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    return ok;
}

TEST(SkiaTestCard, EveryPrimitiveInkedAndWritten) {
    std::vector<Cell> cells = primitiveCells();
    for (Cell& cell : textCells()) cells.push_back(std::move(cell));
    // Rounds up so that a partly filled last row still gets space: 35 cells give 44 / 10 = 4 rows.
    const int rows = int(cells.size() + kColumns - 1) / kColumns;
    skia_test::Raster raster(kColumns * kCellSize, rows * kCellSize);
    SkCanvas* canvas = raster.canvas();
    // The ink check compares against this white, so it must be painted before any cell.
    canvas->clear(SK_ColorWHITE);
    for (size_t i = 0; i < cells.size(); ++i) {
        // Cells fill the grid row by row: cell 27 lands in column 7 of row 2, at (840, 240).
        const float x = float(i % kColumns) * kCellSize, y = float(i / kColumns) * kCellSize;
        canvas->save();
        canvas->translate(x, y);
        // Set after the translation, so it is in cell coordinates. It keeps a drawing from
        // spilling into its neighbour and being counted as that cell's ink.
        canvas->clipRect(SkRect::MakeWH(kCellSize, kCellSize));
        // The half-pixel inset puts a stroke of width 1 exactly on the outermost pixels, inside
        // the margin of 2 that the check skips.
        canvas->drawRect(SkRect::MakeLTRB(0.5f, 0.5f, kCellSize - 0.5f, kCellSize - 0.5f), strokePaint(0xFFCCCCCC, 1));
        drawCellLabel(canvas, cells[i].name);
        // A second save confines whatever matrix or clip the lambda sets, apart from the cell's
        // own state.
        canvas->save();
        cells[i].draw(canvas);
        canvas->restore();
        canvas->restore();
    }
    // Each cell changed some pixels away from the white background.
    for (size_t i = 0; i < cells.size(); ++i) {
        const int x0 = int(i % kColumns) * kCellSize, y0 = int(i / kColumns) * kCellSize;
        int inked = 0;
        // Skips the label rows at the top and the frame at the edges; counting them would let a
        // cell pass with nothing drawn in it.
        for (int y = y0 + 16; y < y0 + kCellSize - 2; ++y) {
            for (int x = x0 + 2; x < x0 + kCellSize - 2; ++x) {
                // Either channel is enough: the ink colour is dark in red, and the accent has red
                // 217 and blue 43. Pixels cleared to transparent read as 0 and count too.
                if (raster.at(x, y).r < 240 || raster.at(x, y).b < 240) ++inked;
            }
        }
        EXPECT_GT(inked, 20) << cells[i].name;
    }
    const std::filesystem::path dir = std::filesystem::path(QVR_TEST_OUTPUT_DIR);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "skia_test_card.png").string();
    EXPECT_TRUE(writePng(raster, path)) << path;
    // A rough lower bound that catches an empty or cut-off file without depending on the exact
    // compression.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
