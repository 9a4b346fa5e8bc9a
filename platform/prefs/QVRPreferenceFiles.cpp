#include "platform/prefs/QVRPreferenceFiles.h"

#include "util/QVRFileReplacement.h"
#include "util/QVRJsonLimits.h"
#include "util/QVRRegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QVRPreferenceFiles
{
namespace
{
    using Json = nlohmann::json;

    /** The largest domain file read. A domain holds a few dozen short values; the maker's
        shared domain holds those of every product of the maker, still a few kilobytes. */
    constexpr std::size_t kMaxFileBytes = std::size_t (4) << 20;

    /** What a domain file was when it was read: a replacement by rename always
        brings a new inode, so a change in any of these means "read it again". */
    struct FileIdentity
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modifiedNs = 0;

        bool operator== (const FileIdentity&) const = default;

        static FileIdentity of (const struct stat& info)
        {
            return { true, info.st_dev, info.st_ino, info.st_size,
                     std::int64_t (info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec };
        }
    };

    struct Domain
    {
        Json stored = Json::object();             // the file's values when last read
        std::map<std::string, Json> pending;      // written here, not yet synchronized
        std::optional<FileIdentity> readFrom;     // none until the file was first read
        std::string lastFailure;                  // why the last synchronize wrote nothing
        std::string readFailure;                  // why the file was not read when last looked at
    };

    struct Store
    {
        std::mutex mutex;
        std::map<std::string, Domain> domains;    // by file path: tests move the folder
        std::map<std::string, std::filesystem::path> keptAside;   // by file path: the latest copy
    };

    Store& store()
    {
        static Store instance;
        return instance;
    }

    bool isValidUtf8 (const std::string& text)
    {
        try
        {
            (void) Json (text).dump();
            return true;
        }
        catch (const Json::type_error&)
        {
            return false;
        }
    }

    bool isUsableAppId (const std::string& appId)
    {
        return ! appId.empty() && appId != "." && appId != ".."
               && appId.find ('/') == std::string::npos
               && appId.find ('\0') == std::string::npos
               && isValidUtf8 (appId);
    }

    std::optional<std::filesystem::path> domainFile (const std::string& appId)
    {
        if (! isUsableAppId (appId))
            return std::nullopt;

        auto dir = folder();
        if (dir.empty())
            return std::nullopt;

        return dir / (appId + ".json");
    }

    FileIdentity currentIdentity (const std::filesystem::path& path)
    {
        struct stat info {};
        if (::stat (path.c_str(), &info) != 0)
            return {};
        return FileIdentity::of (info);
    }

    struct FileContents
    {
        Json values = Json::object();
        FileIdentity identity;
        /** The bytes of a file that is neither empty nor a JSON object; empty otherwise. */
        std::string damagedText;
    };

    /** Reads a domain file. A missing or empty file is an empty domain; a file that
        is not a JSON object (or nests deeper than any writer does) is treated the same (its
        bytes kept in damagedText), so a damaged file does not block every write: the next
        synchronize keeps a copy of it and then replaces it. None, with the reason in
        `failure`, when something is there that is not read (no regular file, too large, not
        readable): replacing it then could lose other processes' values, or the user's file. */
    std::optional<FileContents> readDomainFile (const std::filesystem::path& path, std::string& failure)
    {
        FileContents contents;
        auto file = QVRRegularFile::read (path, kMaxFileBytes);
        if (file.isMissing())
            return contents;
        if (file.isRefused())
        {
            failure = path.string() + " cannot be read: " + file.reason;
            return std::nullopt;
        }

        contents.identity = FileIdentity::of (file.info);

        std::optional<Json> parsed;
        try
        {
            parsed = QVRJsonLimits::parse (file.bytes);
        }
        catch (const Json::exception&)
        {
            // Not JSON (a number too large for any type included): damaged.
        }

        if (parsed && parsed->is_object())
            contents.values = std::move (*parsed);
        else if (! file.bytes.empty())
            contents.damagedText = std::move (file.bytes);

        return contents;
    }

    /** Copies a damaged domain file's bytes beside it, as "<file>.damaged" (or
        "<file> (2).damaged" and so on when that holds other bytes; one that holds the
        same bytes is reused), so the settings in it are not lost when the domain is
        rewritten. Returns the copy, or none when it could not be written. */
    std::optional<std::filesystem::path> keepAside (const std::filesystem::path& path, const std::string& bytes)
    {
        for (int number = 1; number < 1000; ++number)
        {
            auto copy = path;
            copy += number == 1 ? std::string (".damaged") : " (" + std::to_string (number) + ").damaged";

            struct stat info {};
            if (::lstat (copy.c_str(), &info) != 0)
            {
                if (errno != ENOENT || QVRFileReplacement::replaceAtomically (copy, bytes, 0600) != 0)
                    return std::nullopt;
                return copy;
            }

            if (const auto kept = QVRRegularFile::read (copy, kMaxFileBytes); kept.isRead() && kept.bytes == bytes)
                return copy;
        }
        return std::nullopt;
    }

    /** Reads the file again when it is not the one this process read last. */
    void refresh (Domain& domain, const std::filesystem::path& path)
    {
        if (domain.readFrom && *domain.readFrom == currentIdentity (path))
            return;

        std::string failure;
        if (auto contents = readDomainFile (path, failure))
        {
            domain.stored = std::move (contents->values);
            domain.readFrom = contents->identity;
        }
        domain.readFailure = std::move (failure);
    }
} // namespace

//==============================================================================
std::optional<ValueType> typeOf (const nlohmann::json& value)
{
    if (value.is_number())
        return ValueType::number;
    if (value.is_string())
        return ValueType::string;
    if (value.is_boolean())
        return ValueType::boolean;
    return std::nullopt;
}

std::optional<std::filesystem::path> damagedFileKeptAs (const std::string& appId)
{
    const auto path = domainFile (appId);
    if (! path)
        return std::nullopt;

    auto& s = store();
    std::lock_guard lock (s.mutex);
    if (const auto found = s.keptAside.find (path->string()); found != s.keptAside.end())
        return found->second;
    return std::nullopt;
}

std::optional<std::string> unsavedBecause (const std::string& appId)
{
    const auto path = domainFile (appId);
    if (! path)
        return std::nullopt;

    auto& s = store();
    std::lock_guard lock (s.mutex);
    const auto found = s.domains.find (path->string());
    if (found == s.domains.end() || found->second.pending.empty())
        return std::nullopt;
    return found->second.lastFailure.empty() ? std::string ("not synchronized yet") : found->second.lastFailure;
}

std::optional<std::string> unreadBecause (const std::string& appId)
{
    const auto path = domainFile (appId);
    if (! path)
        return std::nullopt;

    auto& s = store();
    std::lock_guard lock (s.mutex);
    const auto found = s.domains.find (path->string());
    if (found == s.domains.end() || found->second.readFailure.empty())
        return std::nullopt;
    return found->second.readFailure;
}

std::filesystem::path folder()
{
    // The XDG rules say a relative XDG_CONFIG_HOME is to be ignored.
    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"); configHome != nullptr && configHome[0] == '/')
        return configHome;

    if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
        return std::filesystem::path (home) / ".config";

    std::vector<char> buffer (16384);
    struct passwd entry {};
    struct passwd* result = nullptr;
    if (::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr
        && result->pw_dir != nullptr && result->pw_dir[0] == '/')
        return std::filesystem::path (result->pw_dir) / ".config";

    return {};
}

std::optional<nlohmann::json> copyAppValue (const std::string& appId, const std::string& key)
{
    const auto path = domainFile (appId);
    if (! path)
        return std::nullopt;

    auto& s = store();
    std::lock_guard lock (s.mutex);
    auto& domain = s.domains[path->string()];

    if (auto found = domain.pending.find (key); found != domain.pending.end())
        return found->second;

    refresh (domain, *path);
    if (auto found = domain.stored.find (key); found != domain.stored.end())
        return *found;

    return std::nullopt;
}

bool setAppValue (const std::string& appId, const std::string& key, const nlohmann::json& value)
{
    const auto path = domainFile (appId);
    if (! path || ! typeOf (value) || ! isValidUtf8 (key))
        return false;
    if (value.is_string() && ! isValidUtf8 (value.get_ref<const std::string&>()))
        return false;

    auto& s = store();
    std::lock_guard lock (s.mutex);
    s.domains[path->string()].pending[key] = value;
    return true;
}

bool appSynchronize (const std::string& appId)
{
    const auto path = domainFile (appId);
    if (! path)
        return false;

    auto& s = store();
    std::lock_guard lock (s.mutex);
    auto& domain = s.domains[path->string()];
    const auto fail = [&domain] (std::string reason) {
        domain.lastFailure = std::move (reason);
        return false;
    };
    const auto because = [] (int error) { return std::string (": ") + std::strerror (error); };

    std::error_code error;
    std::filesystem::create_directories (path->parent_path(), error);

    // Every process that synchronizes the domain holds this lock around its read-merge-replace.
    const QVRFileReplacement::ExclusiveLock domainLock (path->string() + ".lock", 0600);
    if (! domainLock.isLocked())
        return fail ("the folder " + path->parent_path().string() + " cannot hold it" + because (domainLock.error()));

    std::string failure;
    auto contents = readDomainFile (*path, failure);
    domain.readFailure = failure;
    if (! contents)
        return fail (failure);

    if (! domain.pending.empty())
    {
        // The user's settings in a damaged file are not ours to throw away: a copy
        // stays beside it, or the file is not replaced at all.
        if (! contents->damagedText.empty())
        {
            const auto copy = keepAside (*path, contents->damagedText);
            if (! copy)
                return fail (path->string() + " is damaged and no copy of it could be kept");
            s.keptAside[path->string()] = *copy;
        }

        for (const auto& [key, value] : domain.pending)
            contents->values[key] = value;

        const auto text = QVRJsonLimits::dumpForRewrite (contents->values, Json::error_handler_t::replace) + "\n";
        if (const auto failure = QVRFileReplacement::replaceAtomically (*path, text, 0600); failure != 0)
            return fail (path->string() + " cannot be written" + because (failure));

        // Still under the domain lock, so this is the file just written.
        contents->identity = currentIdentity (*path);
        domain.pending.clear();
    }

    domain.stored = std::move (contents->values);
    domain.readFrom = contents->identity;
    domain.lastFailure.clear();
    return true;
}
} // namespace QVRPreferenceFiles
