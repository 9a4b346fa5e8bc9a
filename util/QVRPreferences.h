#pragma once

#include <cstdint>
#include <string>

#include "platform/prefs/QVRPreferenceFiles.h"

/** The plug-in's user preferences: 32-bit integers and strings under string keys,
    in one of two domains, the maker's (shared by all of the maker's products) or
    the product's own (the maker's id followed by "." and the product code).

    Callers build an `Entry` from a key and an application id, read it and test
    `ok`, or write it and then call `synchronize` on the same application id to
    flush the domain; writing does not synchronize by itself.

    Message thread (or any thread but the audio thread): reads and writes may touch
    the preference files. The functions keep no state of their own; the
    preference files guard theirs.
*/
namespace QVRPreferences
{
/** The application id of a preferences domain: the maker's reverse-domain id
    when the suffix is empty, otherwise that id, ".", and the suffix. */
std::string appId (const std::string& suffix);

/** Writes this process's changes to the domain and takes in other processes'
    changes. A failure is not reported: the changes stay pending and go out
    with the next synchronize. */
void synchronize (const std::string& appId);

/** The stored value under the key, when there is one of the expected type. */
bool copyValue (const std::string& appId, const std::string& key,
                QVRPreferenceFiles::ValueType expectedType, nlohmann::json& value);

/** Stores the value under the key (pending until the next synchronize). Returns
    false when the store could not take it (a text that is not valid UTF-8). */
bool setValue (const std::string& appId, const std::string& key, const nlohmann::json& value);

/** One value of a preferences domain, read or written through the entry. `ok`
    is false when made; after a read it says whether a value of the right type
    was found (for integers: and converted without loss); after a write, whether
    the store took the value. */
struct Entry
{
    std::string key;
    std::string appId;
    bool ok = false;

    Entry (std::string preferenceKey, std::string applicationId);

    /** The integer under the key. A missing value, or one of another type, reads
        as 0. A number that does not fit a 32-bit integer without loss reads as
        its conversion (a fraction truncated toward zero, a value out of range
        clamped to the nearest limit) with ok false. */
    std::int32_t readInt();

    /** The string under the key, up to its first zero byte. A missing value, one
        of another type, or one of 8192 bytes or more (the longest string read is
        8191 bytes) reads as "" with ok false. */
    std::string readString();

    /** Stores an integer under the key. */
    Entry& writeInt (std::int32_t value);

    /** Stores a string under the key. */
    Entry& writeString (const std::string& value);
};
} // namespace QVRPreferences
