#pragma once

#include "gui/toolkit/LMXFontId.h"

#include "platform/skia/core/SkTypeface.h"
#include "platform/skia/paragraph/FontCollection.h"

#include <cstddef>

namespace juce
{
/** The typefaces behind the font ids (see `LMXFontId`) and the font collection of paragraphs.

    The text fonts are the two shared font files of the maker's plug-ins (`LMXSharedFonts`), read
    from the user's data folder and installed there on first use; ids 0 to 2 and 7 to 11 are the
    first at the weight, width and slant of their row, id 13 the second as it is. Ids 3 to 6 and
    12 are the fonts embedded in the plug-in. A typeface is made on its id's first request and
    kept until the plug-in is unloaded; each request returns a new reference to the same object.

    Every function may be called from the message and render threads at once: the one-time
    set-ups are guarded, and typefaces and the collection never change once made. The first
    request of a text font reads it from the disk and may install it there, once per process:
    an editor asks for its fonts on the message thread before its first frame, so that the
    render thread never waits for the disk.
*/

/** The typeface of the id (id 0's for ids outside 0..13), or null when its font cannot be read
    (an `SkFont` with a null typeface draws in the system's default font). */
sk_sp<SkTypeface> getFontTypeface (LMXFontId id);

/** The typeface of an embedded font: the bytes are copied, face 0. Null when unreadable. */
sk_sp<SkTypeface> makeTypefaceFromData (const void* bytes, size_t size);

/** The first text font set to the weight ('wght'), width ('wdth', synthetic: the font has no
    width axis) and slant ('slnt'); null when the font cannot be read. */
sk_sp<SkTypeface> makeVariableTextTypeface (float weight, float width, float slant);

/** A new paragraph font collection: ids 0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 13 and 11 registered under
    their family names (ids without a typeface left out), the system's fonts behind them. */
sk_sp<skia::textlayout::FontCollection> makeFontCollection();

/** The one collection every paragraph uses, made by makeFontCollection on first use. */
sk_sp<skia::textlayout::FontCollection> getFontCollection();

} // namespace juce
