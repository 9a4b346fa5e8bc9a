/*
 * Measures and draws popup menu items and tooltips with Skia, and supplies the colours for them.
 * Colours run from `buildColourList` into `palette`, which the Skia drawing reads directly, and
 * are copied from there into JUCE's own colour table. Menu and tooltip text passes through a
 * `LayoutCache` both when measured and when drawn, so the sizes reported to JUCE come from the
 * same layout settings as the picture. At the end, a wrapper registers the object as JUCE's
 * default, and a source function hands its palette to every Scaffold together with shared
 * ownership.
 */
#include "gui/toolkit/LMXLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "gui/toolkit/LMXDrawWithSkia.h"
#include "gui/toolkit/LMXScaffold.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkFont.h"
#include "platform/skia/core/SkFontMetrics.h"
#include "product/LMXParameterInfo.h"

namespace juce
{
namespace
{
    // Width given to each cached layout. It is not part of `LayoutKey`, so it has to stay the same
    // for all callers: a width chosen per call would return entries laid out for another one.
    constexpr float cachedLayoutWidth = 300.0f;
    constexpr float menuTextSize = 14.0f;
    constexpr uint32_t outlineColour = 0xFF111111;

    constexpr int32_t justifyLeft = 0;
    constexpr int32_t justifyCentre = 1;

    uint32_t argbOfHsb (float hue, float saturation, float brightness, uint8 alpha)
    {
        return Colour (hue, saturation, brightness, alpha).getARGB();
    }

    uint32_t grey (float brightness) { return argbOfHsb (0.0f, 0.0f, brightness, 255); }

    // Swaps the alpha byte and keeps the RGB bits, so (0x00FFFFFF, 0xD9) gives 0xD9FFFFFF. `alpha`
    // must be 0 to 255; the shift drops higher bits.
    uint32_t withAlpha (uint32_t argb, uint32_t alpha) { return (argb & 0x00FFFFFFu) | (alpha << 24); }

    /** The colour with its alpha multiplied by `factor`, rounded, at most 255. */
    uint32_t scaleAlpha (uint32_t argb, float factor)
    {
        // An alpha of 0xD9 (217) times 0.75 is 162.75, which becomes 163. Both ends are clamped
        // because `withAlpha` expects a single byte.
        const auto alpha = std::min (255, roundToInt (static_cast<float> (argb >> 24) * factor));
        return withAlpha (argb, static_cast<uint32_t> (std::max (0, alpha)));
    }

    std::string toUtf8 (const String& text) { return text.toStdString(); }

    LMXTextStyle headerStyle (uint32_t colour)
    {
        return LMXTextStyle (LMXFontIds::textBold, colour, justifyLeft, outlineColour, 0, menuTextSize, {});
    }

    /** The measured size of a paragraph: (longest line, height) when it holds a laid-out,
        non-empty paragraph, else (0, 0). */
    std::pair<float, float> measuredSize (const LMXParagraph& paragraph)
    {
        if (paragraph.empty || paragraph.paragraph == nullptr)
            return { 0.0f, 0.0f };
        return { paragraph.paragraph->getLongestLine(), paragraph.paragraph->getHeight() };
    }

    void paintParagraph (SkCanvas& canvas, LMXParagraph& paragraph, float x, float y)
    {
        if (! paragraph.empty && paragraph.paragraph != nullptr)
            paragraph.paragraph->paint (&canvas, x, y);
    }

    bool hasSubMenuArrow (const PopupMenu::Item& item)
    {
        if (item.subMenu == nullptr)
            return false;
        // An item without an ID of its own gets the arrow even when its submenu is empty. One with
        // an ID gets it only when the submenu holds something other than separators.
        if (item.itemID == 0)
            return true;
        for (PopupMenu::MenuItemIterator it (*item.subMenu); it.next();)
            if (! it.getItem().isSeparator)
                return true;
        return false;
    }
} // namespace

//==============================================================================
bool LMXLookAndFeel::LayoutKey::operator< (const LayoutKey& other) const
{
    // std::string compares as unsigned bytes, a prefix first.
    return std::tie (text, style.fontId, style.size, style.colour, style.justification)
         < std::tie (other.text, other.style.fontId, other.style.size, other.style.colour, other.style.justification);
}

LMXLookAndFeel::LayoutCache::LayoutCache (int32_t cacheCapacity) : capacity (cacheCapacity) {}

// Only looks: a miss adds no entry, and a hit does not change which entry is evicted next.
bool LMXLookAndFeel::LayoutCache::contains (const std::string& text, const LMXTextStyle& style) const
{
    return layouts.count (LayoutKey { text, style }) != 0;
}

//==============================================================================
static std::vector<LMXColorPalette::Pair> initialColourList()
{
    // The palette starts with the ids of both lists. An id of the scheme list left out here would
    // never follow a scheme change, since `setColourScheme` only replaces ids that are already
    // present.
    std::vector<LMXColorPalette::Pair> pairs, scheme;
    LMXLookAndFeel::buildColourList (pairs, 2, false);
    LMXLookAndFeel::buildColourList (scheme, 2, true);
    pairs.insert (pairs.end(), scheme.begin(), scheme.end());
    return pairs;
}

LMXLookAndFeel::LMXLookAndFeel()
    : palette (initialColourList())
{
    // Has to name the scheme that `initialColourList` used, because `getControlColour` chooses its
    // colours by this field and not by the palette.
    colourScheme.store (2);
    uiScalePercent.store (100);
    copyPaletteToColourTable();
}

LMXLookAndFeel::~LMXLookAndFeel() = default;

// Appends to `pairs` without clearing it. With `schemeList` false it adds the colours that are the
// same in every scheme and ignores `scheme`; with true it adds those that depend on it.
void LMXLookAndFeel::buildColourList (std::vector<LMXColorPalette::Pair>& pairs, int32_t scheme, bool schemeList)
{
    if (! schemeList)
    {
        pairs.insert (pairs.end(), {
            { dropIndicatorColourId, 0xFF26C6D6 },
            { modalBackdropColourId, 0xFF124E54 },
            { modalGlyphColourId, 0xF2FFFFFF },
            { modalFieldTextColourId, 0xBFFFFFFF },
            { ToggleButton::tickColourId, 0xFFFFFFFF },
            { TextEditor::outlineColourId, 0xFF51D1DE },
            { TextEditor::focusedOutlineColourId, 0xFFFFFFFF },
            { TextEditor::textColourId, 0xFFFFFFFF },
            { TextEditor::highlightColourId, argbOfHsb (0.5472222f, 0.67f, 0.78f, 102) },
        });
        return;
    }

    // Only 1 selects the dark colours; any other value, including the initial 2, gives the light
    // ones.
    const bool dark = scheme == 1;
    // The alpha byte is zero here and is filled in by `withAlpha`: 0xD9 for text, 0x26 for the
    // scroll bar track.
    const uint32_t ink = dark ? 0x00FFFFFF : 0x00000000;
    const uint32_t text = withAlpha (ink, 0xD9);

    pairs.insert (pairs.end(), {
        { mainTextColourId, text },
        { shadeColourId, grey (dark ? 0.05f : 0.95f) },
        { controlOverlayColourId, dark ? 0xFF1A1A1Au : 0xFFF7F7F7u },
        { selectionColourId, argbOfHsb (0.5151515f, dark ? 0.8f : 0.4f, 1.0f, 140) },
        { panelColourId, grey (dark ? 0.225f : 0.95f) },
        { toolbarColourId, grey (dark ? 0.165f : 0.95f) },
        { PopupMenu::textColourId, text },
        { PopupMenu::highlightedTextColourId, text },
        { PopupMenu::highlightedBackgroundColourId,
          dark ? argbOfHsb (0.5972222f, 0.75f, 1.0f, 166) : argbOfHsb (0.5972222f, 0.8f, 1.0f, 76) },
        { PopupMenu::backgroundColourId, grey (dark ? 0.165f : 0.95f) },
        { TooltipWindow::backgroundColourId, grey (dark ? 0.22f : 0.95f) },
        { TooltipWindow::textColourId, text },
        { ScrollBar::trackColourId, withAlpha (ink, 0x26) },
        { ScrollBar::thumbColourId, grey (dark ? 0.65f : 0.45f) },
    });
}

void LMXLookAndFeel::setColourScheme (int32_t scheme)
{
    colourScheme.store (scheme);

    // Only the scheme-dependent list is rebuilt, so the colours common to all schemes, such as the
    // drop indicator, keep their palette values.
    std::vector<LMXColorPalette::Pair> pairs;
    buildColourList (pairs, scheme, true);
    for (const auto& [id, argb] : pairs)
        palette.replace (id, argb); // ids the palette lacks are skipped

    // JUCE's table is a copy of the palette, so it has to be refreshed after the replacements;
    // before them it would receive the old scheme again.
    copyPaletteToColourTable();
}

void LMXLookAndFeel::copyPaletteToColourTable()
{
    for (const auto& [id, argb] : palette.toPairs())
        setColour (id, Colour (argb));
}

uint32_t LMXLookAndFeel::getPaletteColour (int32_t colourId) const noexcept
{
    // An unknown id gives 0, fully transparent black, rather than an error.
    return palette.lookup (colourId).value_or (0u);
}

uint8 LMXLookAndFeel::componentToByte (float value) noexcept
{
    // The limits are handled first because a value outside 0 to 255 would wrap in the cast to
    // uint8. In between the result is rounded: 0.5 gives 127.5 and then 128.
    if (value <= 0.0f)
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<uint8> (roundToInt (value * 255.0f));
}

Colour LMXLookAndFeel::getControlColour (int32_t parameterIndex) const
{
    // Tested before the cast, which would turn -1 into the largest size_t value. Indices past the
    // end are left to the table's `at`.
    if (parameterIndex < 0)
        throw std::out_of_range ("array::at");

    const auto& record = kParameterInfoTable.at (static_cast<size_t> (parameterIndex));
    const auto& rgb = colourScheme.load() == 1 ? record.darkColour : record.lightColour;
    return Colour (componentToByte (rgb[0]), componentToByte (rgb[1]), componentToByte (rgb[2]), static_cast<uint8> (255));
}

//==============================================================================
Font LMXLookAndFeel::getTextButtonFont (TextButton&, int buttonHeight)
{
    // A button 20 pixels high gets a font height of 14.
    return Font (0.7f * static_cast<float> (buttonHeight));
}

void LMXLookAndFeel::drawPopupMenuItemWithOptions (Graphics& g, const Rectangle<int>& area, bool isHighlighted,
                                                   const PopupMenu::Item& item, const PopupMenu::Options& options)
{
    const auto clip = g.getClipBounds();
    LMXHelpers::drawWithSkia (
        g, [&] (SkCanvas* canvas) { drawPopupItem (*canvas, area, isHighlighted, item, options, false); },
        Rectangle<float> (0.0f, 0.0f, static_cast<float> (clip.getWidth()), static_cast<float> (clip.getHeight())));
}

void LMXLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const String& text, bool isSeparator, int standardMenuItemHeight,
                                                           int& idealWidth, int& idealHeight,
                                                           const PopupMenu::Options& options)
{
    getPopupItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight, options, false);
}

Rectangle<int> LMXLookAndFeel::getTooltipBounds (const String& tipText, Point<int> screenPos, Rectangle<int> parentArea)
{
    // Colour 0 keeps the measuring entry apart from the drawing entry (the text colour).
    auto& paragraph = layoutTooltipText (tooltipLayouts, toUtf8 (tipText), 0);
    const auto [longest, height] = measuredSize (paragraph);
    // The extra 10 and 2 are the margins around the text: `drawTooltip` paints at (5, 1), which
    // leaves about the same space on the right and below. Change these numbers together.
    const auto width = static_cast<int> (longest + 10.0f);
    const auto tipHeight = static_cast<int> (height + 2.0f);
    return placeTooltip (width, tipHeight, screenPos, parentArea, uiScalePercent.load());
}

Rectangle<int> LMXLookAndFeel::placeTooltip (int width, int height, Point<int> position, Rectangle<int> parentArea,
                                             int32_t scalePercent)
{
    // Dividing by the scale brings the parent area into the coordinates the pointer already uses.
    // At 200 percent, a parent of 1600 by 1000 at the origin becomes 800 by 500. `scalePercent`
    // must be positive, since it ends up as a divisor.
    const auto s = static_cast<float> (scalePercent) * 0.01f;
    const auto ax = static_cast<float> (parentArea.getX()) / s;
    const auto ay = static_cast<float> (parentArea.getY()) / s;
    // Floor for the near edges and ceil for the far ones widen the area to whole units, so
    // rounding does not cut off a usable strip.
    const auto left = static_cast<int> (std::floor (ax));
    const auto top = static_cast<int> (std::floor (ay));
    const auto right = static_cast<int> (std::ceil (ax + static_cast<float> (parentArea.getWidth()) / s));
    const auto bottom = static_cast<int> (std::ceil (ay + static_cast<float> (parentArea.getHeight()) / s));
    const auto area = Rectangle<int>::leftTopRightBottom (left, top, right, bottom);

    // JUCE gives the pointer in the tooltip window's own coordinates, already scaled.
    const Point<int> p (jlimit (left, right, position.x), jlimit (top, bottom, position.y));

    // The preferred place is right of and below the pointer; it is used when the whole tip fits
    // there.
    const Rectangle<int> candidate (p.x + 8, p.y + 18, width, height);
    if (area.contains (candidate))
        return candidate;

    // Each axis flips on its own, so a tip may move left of the pointer and still stay below it.
    // With `right` at 800, a pointer at x 750 and a width of 100, the candidate would end at 858,
    // so x becomes 750 - 100 - 8 = 642.
    const auto x = candidate.getRight() > right ? p.x - width - 8 : p.x + 8;
    const auto y = candidate.getBottom() > bottom ? p.y - height - 8 : p.y + 18;
    return { x, y, width, height };
}

void LMXLookAndFeel::drawTooltip (Graphics& g, const String& text, int width, int height)
{
    LMXHelpers::drawWithSkia (
        g,
        [&] (SkCanvas* canvas) {
            SkPaint background;
            background.setAntiAlias (true);
            background.setColor (getPaletteColour (TooltipWindow::backgroundColourId));
            canvas->drawRect (SkRect::MakeWH (static_cast<float> (width), static_cast<float> (height)), background);

            // The text colour is part of the cache key, so this entry is separate from the one
            // measured with colour 0. Both have the same font, size and layout width and therefore
            // the same extent.
            auto& paragraph = layoutTooltipText (tooltipLayouts, toUtf8 (text),
                                                 getPaletteColour (TooltipWindow::textColourId));
            paintParagraph (*canvas, paragraph, 5.0f, 1.0f);
        },
        Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)));
}

//==============================================================================
LMXParagraph& LMXLookAndFeel::getCachedTextLayout (LayoutCache& cache, const std::string& text, const LMXTextStyle& style)
{
    // The returned reference points into the cache. Use it before asking the same cache for
    // another text, because a later miss may evict its entry.
    LayoutKey key { text, style };
    if (auto found = cache.layouts.find (key); found != cache.layouts.end())
        return found->second;

    // First in, first out: the oldest entry goes even if it was just used.
    if (static_cast<int64_t> (cache.insertionOrder.size()) >= cache.capacity && ! cache.insertionOrder.empty())
    {
        // `layouts` and `insertionOrder` hold the same keys, so both lose the oldest one, and the
        // map goes first because it needs the key still at the front of the queue. Evicting before
        // the insertion protects the new entry. A capacity of 0 still keeps one entry: the first
        // call finds nothing to evict, and later misses replace it.
        cache.layouts.erase (cache.insertionOrder.front());
        cache.insertionOrder.pop_front();
    }

    // Indexing copies the key into the map; only afterwards may it be moved into the queue. In the
    // opposite order the entry would be filed under a moved-from key.
    auto& paragraph = cache.layouts[key];
    cache.insertionOrder.push_back (std::move (key));

    paragraph.reset (false);
    paragraph.addText (text, style);
    paragraph.layout (cachedLayoutWidth);
    return paragraph;
}

// Serves ordinary menu items as well as tooltips; the caller chooses the cache, which keeps the
// two from evicting each other's entries.
LMXParagraph& LMXLookAndFeel::layoutTooltipText (LayoutCache& cache, const std::string& text, uint32_t colour)
{
    return getCachedTextLayout (cache, text,
                                LMXTextStyle (LMXFontIds::textRegular, colour, justifyLeft, outlineColour, 0, menuTextSize, {}));
}

void LMXLookAndFeel::getPopupItemSize (const String& text, bool isSeparator, int, int& width, int& height,
                                       const PopupMenu::Options& options, bool header)
{
    if (isSeparator)
    {
        width = 50;
        height = 8;
        return;
    }

    // An enabled item without a colour of its own is drawn in this same colour, so drawing it
    // finds the entry made here.
    const auto colour = getPaletteColour (PopupMenu::textColourId);
    const auto utf8 = toUtf8 (text);
    auto& paragraph = header ? getCachedTextLayout (menuLayouts, utf8, headerStyle (colour))
                             : layoutTooltipText (menuLayouts, utf8, colour);
    const auto [longest, textHeight] = measuredSize (paragraph);

    // The additions match where `drawPopupItem` puts the text: 2 below the top of the area for an
    // item, leaving 2 underneath, and 4 for a header, leaving 3.
    height = static_cast<int> (textHeight) + (header ? 7 : 4);
    width = static_cast<int> (longest) + 34;
    // An item with an icon gets 30 units for it in place of the menu's minimum width. For a text
    // 80.6 wide, that makes 80 + 34 + 30 = 144; without an icon and with a minimum width of 0 it
    // is 114.
    width += getMenuItemIcon (utf8, header).empty() ? options.getMinimumWidth() : 30;
}

// Chooses the icon by comparing the displayed text, case included, with English literals.
// Rewording or translating an item's text therefore removes its icon without any error, and also
// changes the width `getPopupItemSize` reports.
std::string LMXLookAndFeel::getMenuItemIcon (const std::string& text, bool header)
{
    if (header)
        return {};

    static const std::pair<const char*, const char*> exact[] = {
        { "Language", "\xEE\x84\x9C" },     // U+E11C
        { "MIDI Learn", "\xEE\x84\xA0" },   // U+E120
        { "Diagnostics", "\xEE\x84\x9E" },  // U+E11E
        { "Preferences", "\xEE\x84\x84" },  // U+E104
        { "Reset Meters", "\xEE\x84\x9F" }, // U+E11F
    };
    for (const auto& [name, glyph] : exact)
        if (text == name)
            return glyph;

    static const std::string manual = "Manual";
    // Matches the end of the text, so "User Manual" gets the icon too. The length test comes first
    // because the unsigned subtraction would wrap for a shorter text and `compare` would throw.
    if (text.size() >= manual.size() && text.compare (text.size() - manual.size(), manual.size(), manual) == 0)
        return "\xEE\x84\x9B"; // U+E11B

    static const std::string copyAsUrl = "Copy as URL";
    // Matches the beginning, so the item may carry further words after it.
    if (text.size() >= copyAsUrl.size() && text.compare (0, copyAsUrl.size(), copyAsUrl) == 0)
        return "\xEE\x84\x9D"; // U+E11D

    return {};
}

void LMXLookAndFeel::drawPopupItem (SkCanvas& canvas, Rectangle<int> area, bool isHighlighted, const PopupMenu::Item& item,
                                    const PopupMenu::Options&, bool header)
{
    SkPaint paint;
    paint.setAntiAlias (true);

    const auto textColour = getPaletteColour (PopupMenu::textColourId);

    if (item.isSeparator)
    {
        paint.setStyle (SkPaint::kStroke_Style);
        paint.setStrokeWidth (1.0f);
        paint.setColor (withAlpha (textColour, 0x26));
        canvas.drawLine (10.0f, 5.0f, static_cast<float> (area.getWidth() - 10), 5.0f, paint);
        return;
    }

    // The parts of an item from left to right are tick, text, icon and submenu arrow. Space is
    // taken off `rest` from the right, so the arrow has to be placed before the icon.
    const auto subMenuArrow = hasSubMenuArrow (item);
    const auto itemColour = item.colour.getARGB();
    // An ARGB value of 0, the value of a default-constructed Colour, counts as "no colour set" and
    // selects the palette's text colour.
    const auto baseColour = itemColour == 0 ? textColour : itemColour;

    const Rectangle<int> r (area.getX() + 1, area.getY() + 1, std::max (0, area.getWidth() - 2),
                            std::max (0, area.getHeight() - 2));
    const auto rx = static_cast<float> (r.getX());
    const auto ry = static_cast<float> (r.getY());
    const auto rBottom = static_cast<float> (r.getBottom());

    uint32_t ink;
    // A disabled item shows no highlight even under the pointer. While highlighted, an item's own
    // colour gives way to the palette's highlighted text colour.
    if (isHighlighted && item.isEnabled)
    {
        paint.setColor (getPaletteColour (PopupMenu::highlightedBackgroundColourId));
        canvas.drawRect (SkRect::MakeXYWH (rx, ry, static_cast<float> (r.getWidth()), static_cast<float> (r.getHeight())),
                         paint);
        ink = getPaletteColour (PopupMenu::highlightedTextColourId);
    }
    else
    {
        // A disabled item keeps its hue at half the alpha: 0xFFFF0000 becomes 0x80FF0000.
        ink = scaleAlpha (baseColour, item.isEnabled ? 1.0f : 0.5f);
    }

    // For an area 200 wide at x 0, `r` spans 1 to 199, the margin is 5, `left` is 6 and `avail` is
    // 188. The tick takes 14, so the text starts at 20. An arrow then covers 178 to 194, and an
    // icon beside it 162 to 178.
    const auto margin = std::min (area.getWidth() / 20, 5);
    const auto avail = std::max (0, r.getWidth() - 2 * margin);
    const auto left = r.getX() + margin;
    const auto tick = std::min (avail, header ? 4 : 14);

    const auto fx = [] (int v) { return static_cast<float> (v); };

    if (item.isTicked)
        drawPlainText (canvas, "\xE2\x9C\x94", ink, { fx (left - 2), ry }, { fx (left + tick - 2), rBottom }, 16.0f); // U+2714

    // The tick's space is taken off whether or not the item is ticked, so the texts of ticked and
    // unticked items line up.
    auto rest = avail - tick;

    if (subMenuArrow)
    {
        const auto a = std::min (rest, 16);
        drawPlainText (canvas, "\xEE\x88\xB8", ink, { fx (left + avail - a), ry }, { fx (left + avail), rBottom }, 16.0f); // U+E238
        rest -= a;
    }

    const auto utf8 = toUtf8 (item.text);
    if (const auto icon = getMenuItemIcon (utf8, header); ! icon.empty())
    {
        // The 30 equals the width `getPopupItemSize` adds for an icon; beside an arrow the icon
        // gets 16.
        const auto i = std::min (rest, subMenuArrow ? 16 : 30);
        drawPlainText (canvas, icon, scaleAlpha (ink, 0.75f), { fx (left + tick + rest - i), ry },
                       { fx (left + tick + rest), rBottom }, 14.0f);
    }

    const auto x = fx (left + tick);
    // The ink is part of the cache key, so an item whose disabled or highlighted ink differs from
    // its normal one is laid out separately for each.
    if (header)
        paintParagraph (canvas, getCachedTextLayout (menuLayouts, utf8, headerStyle (ink)), x, fx (area.getY() + 4));
    else
        paintParagraph (canvas, layoutTooltipText (menuLayouts, utf8, ink), x, fx (area.getY() + 2));
}

//==============================================================================
void drawPlainText (SkCanvas& canvas, const std::string& text, uint32_t colour, SkPoint topLeft, SkPoint bottomRight,
                    float size)
{
    // Draws directly with the style's font and bypasses the layout caches. The centring comes from
    // the arithmetic below, not from the justification stored in the style.
    const LMXTextStyle style (LMXFontIds::symbols, colour, justifyCentre, outlineColour, 0, size, {});
    const auto& font = style.font;

    const auto width = font.measureText (text.data(), text.size(), SkTextEncoding::kUTF8);
    SkFontMetrics metrics;
    font.getMetrics (&metrics);

    const auto x = topLeft.fX + (bottomRight.fX - topLeft.fX) / 2.0f - width / 2.0f;
    // Skia takes y as the text's baseline, and y grows downwards, so half the cap height is added
    // to the middle of the box. In a box from 0 to 20 with a cap height of 10 the baseline is at
    // 15 and capitals cover 5 to 15.
    const auto y = topLeft.fY + (bottomRight.fY - topLeft.fY) / 2.0f + metrics.fCapHeight / 2.0f;

    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setColor (colour);
    canvas.drawSimpleText (text.data(), text.size(), SkTextEncoding::kUTF8, x, y, font, paint);
}

//==============================================================================
namespace
{
    /** Every Scaffold shares the process-wide look-and-feel and falls back to its palette. */
    LMXLookAndFeelLink sharedLookAndFeel()
    {
        auto wrapper = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
        // Taken before the move, which leaves `wrapper` null. The palette lives inside the
        // wrapper, so the link carries the shared pointer along to keep the raw one valid.
        const auto* palette = &wrapper->lookAndFeel.getPalette();
        return { std::move (wrapper), palette };
    }

    // Installed when this file is linked in, which every program that uses the look-and-feel does.
    [[maybe_unused]] const bool sharedLookAndFeelInstalled = (LMXScaffold::setLookAndFeelSource (&sharedLookAndFeel), true);
} // namespace

LMXLookAndFeelWrapper::LMXLookAndFeelWrapper()
{
    // JUCE does not take ownership of the object, so the destructor has to withdraw the
    // registration while `lookAndFeel` still exists.
    LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

LMXLookAndFeelWrapper::~LMXLookAndFeelWrapper()
{
    // A wrapper released late (its last owner was a render-thread object) may die after a newer
    // one became the default: only our own registration is withdrawn. Without a message manager
    // JUCE's desktop is gone, and asking for it would build a new one.
    if (MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        auto& desktop = Desktop::getInstance();
        // With null, JUCE goes back to its own built-in look-and-feel.
        if (&desktop.getDefaultLookAndFeel() == &lookAndFeel)
            desktop.setDefaultLookAndFeel (nullptr);
    }
}

} // namespace juce
