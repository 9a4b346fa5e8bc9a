#pragma once

// Runs part of a test as a host with a comma decimal separator would run the plug-in: the C
// locale (printf, strtod, std::to_string) and the C++ global locale (new streams) both write
// "1,5" for one and a half.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

#include <stdlib.h>

namespace test_support
{
/** Numbers with a decimal comma, for the C++ streams. */
struct CommaNumpunct : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

/** A German C locale, compiled once per process into a temporary folder (Debian installs no
    locale but C by default; the sources come with the `locales` package). Empty when it cannot
    be built. */
inline const std::string& commaLocaleFolder()
{
    static const std::string folder = [] {
        static std::string pattern = (std::filesystem::temp_directory_path() / "qvr-locale-XXXXXX").string();
        if (::mkdtemp (pattern.data()) == nullptr)
            return std::string();
        // Gone with the program, so that runs do not fill the temporary folder.
        std::atexit ([] {
            std::error_code ignored;
            std::filesystem::remove_all (pattern, ignored);
        });
        const auto command = "localedef -c -i de_DE -f UTF-8 '" + pattern + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system (command.c_str()) != 0 && ! std::filesystem::exists (pattern + "/de_DE.UTF-8"))
            return std::string();
        return pattern;
    }();
    return folder;
}

/** Switches both locales to decimal commas for its lifetime and back to "C" afterwards.
    `cLocaleActive` says whether the C library's locale could be switched too. */
class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        const auto& folder = commaLocaleFolder();
        if (! folder.empty())
        {
            ::setenv ("LOCPATH", folder.c_str(), 1);
            cLocaleActive = std::setlocale (LC_ALL, "de_DE.UTF-8") != nullptr;
        }
        std::locale::global (std::locale (std::locale::classic(), new CommaNumpunct));
    }

    ~ScopedCommaLocale()
    {
        std::locale::global (std::locale::classic());
        std::setlocale (LC_ALL, "C");
        ::unsetenv ("LOCPATH");
    }

    ScopedCommaLocale (const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator= (const ScopedCommaLocale&) = delete;

    /** What printf makes of 1.5 now ("1,5" while the C locale is switched). */
    static std::string printfOneAndAHalf()
    {
        char buffer[16];
        std::snprintf (buffer, sizeof (buffer), "%.1f", 1.5);
        return buffer;
    }

    bool cLocaleActive = false;
};
} // namespace test_support
