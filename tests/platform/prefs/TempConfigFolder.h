#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

/** Points the preference files at a fresh temporary configuration folder for the
    length of a test, and puts the environment back afterwards. */
class TempConfigFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* previous = std::getenv ("XDG_CONFIG_HOME"))
            savedConfigHome = previous;

        std::string pattern = (std::filesystem::temp_directory_path() / "qvr-prefs-XXXXXX").string();
        ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
        folder = pattern;
        ::setenv ("XDG_CONFIG_HOME", folder.c_str(), 1);
    }

    void TearDown() override
    {
        if (savedConfigHome)
            ::setenv ("XDG_CONFIG_HOME", savedConfigHome->c_str(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");

        std::error_code ignored;
        std::filesystem::permissions (folder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all (folder, ignored);
    }

    std::filesystem::path fileOf (const std::string& appId) const { return folder / (appId + ".json"); }

    /** The domain file as another program would see it. */
    nlohmann::json readFile (const std::string& appId) const
    {
        std::ifstream in (fileOf (appId));
        return nlohmann::json::parse (in);
    }

    /** Replaces the domain file the way another process does: a new file,
        renamed into place. */
    void replaceFile (const std::string& appId, const std::string& text) const
    {
        const auto temp = folder / "replacement.tmp";
        std::ofstream (temp) << text;
        std::filesystem::rename (temp, fileOf (appId));
    }

    std::filesystem::path folder;

private:
    std::optional<std::string> savedConfigHome;
};
