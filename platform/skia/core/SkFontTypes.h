#pragma once

// Enumerations shared by fonts and text drawing.

enum class SkTextEncoding { kUTF8, kUTF16, kUTF32, kGlyphID };

enum class SkFontHinting { kNone, kSlight, kNormal, kFull };
