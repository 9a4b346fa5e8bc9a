#include "gui/toolkit/LMXSharedFonts.h"

#include "util/QVRFileReplacement.h"

#include <cerrno>
#include <system_error>

namespace juce
{
namespace LMXSharedFonts
{
    namespace
    {
        // Fonts are not secret: readable by the user's other programs, like any installed font.
        constexpr mode_t kFontFilePermissions = 0644;

        sk_sp<SkTypeface> readFont (const std::filesystem::path& file)
        {
            return SkTypeface::MakeFromFile (file.c_str());
        }
    } // namespace

    int install (const std::filesystem::path& file, std::string_view bytes)
    {
        if (file.empty() || ! file.has_filename())
            return EINVAL;

        std::error_code error;
        std::filesystem::create_directories (file.parent_path(), error);
        if (error)
            return error.value() != 0 ? error.value() : EIO;

        return QVRFileReplacement::replaceAtomically (file, bytes, kFontFilePermissions);
    }

    Loaded load (const std::filesystem::path& file, std::string_view embeddedCopy)
    {
        if (! file.empty())
            if (auto typeface = readFont (file))
                return { std::move (typeface), Source::sharedFile };

        // Only a copy that reads as a font is worth installing.
        auto ownCopy = SkTypeface::MakeFromData (SkData::MakeWithCopy (embeddedCopy.data(), embeddedCopy.size()));
        if (ownCopy == nullptr)
            return {};

        if (! file.empty() && install (file, embeddedCopy) == 0)
            if (auto typeface = readFont (file))
                return { std::move (typeface), Source::installed };

        return { std::move (ownCopy), Source::embeddedCopy };
    }
} // namespace LMXSharedFonts

} // namespace juce
