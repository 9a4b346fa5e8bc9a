// A preferences domain file as the user's configuration folder may hold it: any bytes. Reading
// never fails, and a synchronise never loses a setting: every value of a file that is a JSON
// object (nested no deeper than the limit) is still in it afterwards, and a file that is not one
// is kept aside byte for byte before it is replaced.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/prefs/QVRPreferenceFiles.h"
#include "util/QVRJsonLimits.h"
#include "util/QVRPreferences.h"

namespace
{
const std::string domain = "com.example.fuzz";

std::filesystem::path domainFile() { return QVRPreferenceFiles::folder() / (domain + ".json"); }

std::string readAll (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), {});
}

/** Leaves the folder as the next input expects it: no domain file, no copies. */
void clearFolder()
{
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator (QVRPreferenceFiles::folder(), ignored))
        if (item.path().filename().string().rfind (domain, 0) == 0)
            std::filesystem::remove (item.path(), ignored);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    qvr_fuzz::privateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    clearFolder();
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    {
        std::ofstream out (domainFile(), std::ios::binary);
        out << bytes;
    }

    // An object nested deeper than any writer nests counts as damaged, like text that is no object.
    const auto original = nlohmann::json::parse (bytes, nullptr, false);
    const bool isObject = ! original.is_discarded() && original.is_object() && ! QVRJsonLimits::findTooDeep (bytes);

    // Every key the file holds, read the way the editor reads its settings.
    if (isObject)
    {
        for (const auto& [key, value] : original.items())
        {
            QVRPreferences::Entry entry (key, domain);
            (void) entry.readInt();
            (void) entry.readString();
            (void) QVRPreferenceFiles::copyAppValue (domain, key);
        }
    }

    qvr_fuzz::require (QVRPreferenceFiles::setAppValue (domain, "fuzz-written", 7));
    qvr_fuzz::require (QVRPreferenceFiles::appSynchronize (domain));

    const auto written = nlohmann::json::parse (readAll (domainFile()), nullptr, false);
    qvr_fuzz::require (! written.is_discarded() && written.is_object());
    qvr_fuzz::require (written.value ("fuzz-written", 0) == 7);

    if (isObject)
    {
        for (const auto& [key, value] : original.items())
            if (key != "fuzz-written")
                qvr_fuzz::require (written.contains (key) && written.at (key) == value);
    }
    else if (! bytes.empty())
    {
        const auto copy = QVRPreferenceFiles::damagedFileKeptAs (domain);
        qvr_fuzz::require (copy.has_value() && readAll (*copy) == bytes);
    }
    return 0;
}
