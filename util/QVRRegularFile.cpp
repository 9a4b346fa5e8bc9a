#include "util/QVRRegularFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QVRRegularFile
{
namespace
{
    Contents refused (std::string reason, int error = 0)
    {
        Contents contents;
        contents.status = Contents::Status::refused;
        contents.reason = std::move (reason);
        contents.error = error;
        return contents;
    }

    Contents refusedBySystem (int error)
    {
        if (error == ELOOP)
            return refused ("it is a loop of symbolic links", error);
        return refused (std::strerror (error), error);
    }

    /** The refusal for anything that is not a regular file within the limit; none for one that is. */
    std::optional<Contents> refusalFor (const struct stat& info, std::size_t maxBytes)
    {
        if (S_ISDIR (info.st_mode))
            return refused ("it is a folder");
        if (S_ISFIFO (info.st_mode))
            return refused ("it is a named pipe");
        if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
            return refused ("it is a device");
        if (S_ISSOCK (info.st_mode))
            return refused ("it is a socket");
        if (! S_ISREG (info.st_mode))
            return refused ("it is not a regular file");
        if (info.st_size < 0 || static_cast<std::uintmax_t> (info.st_size) > maxBytes)
            return refused ("it is larger than " + std::to_string (maxBytes) + " bytes");
        return std::nullopt;
    }

    class FileDescriptor
    {
    public:
        explicit FileDescriptor (int descriptor) noexcept : fd (descriptor) {}
        ~FileDescriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }
        FileDescriptor (const FileDescriptor&) = delete;
        FileDescriptor& operator= (const FileDescriptor&) = delete;

        int get() const noexcept { return fd; }

    private:
        int fd;
    };

    Contents readFile (const std::filesystem::path& file, std::size_t maxBytes)
    {
        // Looked at before the open: opening a device may already act on it.
        struct stat info {};
        if (::stat (file.c_str(), &info) != 0)
        {
            if (errno == ENOENT)
                return {};
            return refusedBySystem (errno);
        }
        if (auto refusal = refusalFor (info, maxBytes))
            return std::move (*refusal);

        // Something else may have taken the path's place since: the open does not wait for a
        // pipe's writer, and what was opened is looked at again.
        FileDescriptor descriptor (::open (file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (descriptor.get() < 0)
        {
            if (errno == ENOENT)
                return {};
            return refusedBySystem (errno);
        }
        if (::fstat (descriptor.get(), &info) != 0)
            return refusedBySystem (errno);
        if (auto refusal = refusalFor (info, maxBytes))
            return std::move (*refusal);

        // Up to one byte past the limit, so that a file that grew since fstat is refused too.
        Contents contents;
        contents.status = Contents::Status::read;
        contents.info = info;
        contents.bytes.reserve (static_cast<std::size_t> (info.st_size));
        char buffer[16384];
        while (contents.bytes.size() <= maxBytes)
        {
            const auto count = ::read (descriptor.get(), buffer, sizeof (buffer));
            if (count == 0)
                break;
            if (count < 0)
            {
                if (errno == EINTR)
                    continue;
                return refusedBySystem (errno);
            }
            contents.bytes.append (buffer, static_cast<std::size_t> (count));
        }
        if (contents.bytes.size() > maxBytes)
            return refused ("it is larger than " + std::to_string (maxBytes) + " bytes");

        return contents;
    }
} // namespace

Contents read (const std::filesystem::path& file, std::size_t maxBytes) noexcept
{
    try
    {
        return readFile (file, maxBytes);
    }
    catch (...)
    {
        // Out of memory for a file within its limit: refused like one beyond it.
        Contents contents;
        contents.status = Contents::Status::refused;
        return contents;
    }
}
} // namespace QVRRegularFile
