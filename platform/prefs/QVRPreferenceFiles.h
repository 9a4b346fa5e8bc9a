#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

/** The per-user application preferences that the preferences store keeps its
    values in: one JSON file per preferences domain, named after the domain's
    application id, in the user's configuration folder ($XDG_CONFIG_HOME, else
    ~/.config).

    Values are JSON numbers, strings and booleans under string keys; their types
    are kept. Each process reads a domain's file once and re-reads it when another
    process has replaced it. Writes stay pending in this process until the domain
    is synchronized: then, under a lock shared by every process of the user, the
    file is read again, the pending values are laid over it and the result
    replaces the file atomically (written to a temporary file in the same folder,
    then renamed). So two plug-in instances, or two hosts, writing different keys
    never lose each other's values, and a reader never sees half a file.

    A file that is missing, empty or not a JSON object reads as an empty domain. A
    damaged file (one that holds bytes but is not a JSON object: cut short, edited by
    hand, nested more than 64 deep) is never simply overwritten: before the synchronize that replaces it, its
    bytes are kept beside it as "<file>.damaged" (" (2).damaged" and so on when that
    name holds other bytes), and damagedFileKeptAs names the copy; when no copy can be
    written the file is not replaced and the values stay pending. Keys, application
    ids and string values are UTF-8; an application id must be usable as a file name
    (not empty, no '/', not "." or ".."). A domain file reached through a symbolic
    link is replaced where it lies; a read-only one is never replaced. Something at a
    domain file's path that is not a regular file of at most 4 MB (a named pipe, a link
    to a device, a folder, a loop of links) is neither read nor replaced: the domain
    reads as empty and its changes stay pending (unreadBecause says why).

    All functions are thread-safe (one mutex per process) and may block on file
    input and output: call them from the message thread or a worker, never from
    the audio thread.
*/
namespace QVRPreferenceFiles
{
/** The kinds of value a domain keeps. */
enum class ValueType
{
    number,
    string,
    boolean
};

/** The kind of a stored value, or none for anything else (arrays, objects, null). */
std::optional<ValueType> typeOf (const nlohmann::json& value);

/** The value under the key in the domain: a pending write of this process, else
    the domain file's value; none when there is neither. */
std::optional<nlohmann::json> copyAppValue (const std::string& appId, const std::string& key);

/** Sets the value in this process; it reaches the file on the next synchronize.
    Returns false, storing nothing, when the value is not a number, string or
    boolean, when a text is not valid UTF-8, or when the application id is not
    usable. */
bool setAppValue (const std::string& appId, const std::string& key, const nlohmann::json& value);

/** Writes this process's pending values into the domain file and takes in what
    other processes have written. Returns false when the file could not be read
    or written (or is read-only, or is damaged and no copy of it could be kept);
    pending values then stay pending. */
bool appSynchronize (const std::string& appId);

/** Where this process last kept a damaged domain file before replacing it; none
    when it has not had to. For the diagnostics, which tell the user. */
std::optional<std::filesystem::path> damagedFileKeptAs (const std::string& appId);

/** Why this process's changes to the domain are not in its file: what made the last
    synchronize fail while values were pending ("<file> cannot be written: Permission denied");
    none when nothing is pending. For the diagnostics, which tell the user. */
std::optional<std::string> unsavedBecause (const std::string& appId);

/** Why the domain's file was not read when this process last looked at it: something is there
    that is not a regular file of at most a few megabytes, or cannot be read ("<file> cannot be
    read: it is a named pipe"); its values are then the defaults, and it is never replaced. None
    when it was read or is missing. For the diagnostics, which tell the user. */
std::optional<std::string> unreadBecause (const std::string& appId);

/** The folder that holds the domain files, as the environment names it now. */
std::filesystem::path folder();
} // namespace QVRPreferenceFiles
