#include "gui/toolkit/LMXSharedFonts.h"

#include "util/QVRFileReplacement.h"
#include "util/QVRRegularFile.h"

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

        /** The largest shared font file read: the plug-ins' text fonts are under a megabyte. */
        constexpr std::size_t kMaxFontFileBytes = std::size_t (16) << 20;

        /** The font in the file; null when the file holds no font, is missing or is refused
            (then `refused` is set: something that is no regular font file, or too large). */
        sk_sp<SkTypeface> readFont (const std::filesystem::path& file, bool& refused)
        {
            const auto contents = QVRRegularFile::read (file, kMaxFontFileBytes);
            refused = contents.isRefused();
            if (! contents.isRead())
                return nullptr;
            return SkTypeface::MakeFromData (SkData::MakeWithCopy (contents.bytes.data(), contents.bytes.size()));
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
        bool refused = false;
        if (! file.empty())
            if (auto typeface = readFont (file, refused))
                return { std::move (typeface), Source::sharedFile };

        // Only a copy that reads as a font is worth installing.
        auto ownCopy = SkTypeface::MakeFromData (SkData::MakeWithCopy (embeddedCopy.data(), embeddedCopy.size()));
        if (ownCopy == nullptr)
            return {};

        // What is refused is left where it is: installing would replace whatever a link there
        // leads to (a device, another program's file), and a folder or a pipe is not ours.
        if (! file.empty() && ! refused && install (file, embeddedCopy) == 0)
            if (auto typeface = readFont (file, refused))
                return { std::move (typeface), Source::installed };

        return { std::move (ownCopy), Source::embeddedCopy };
    }
} // namespace LMXSharedFonts

} // namespace juce
