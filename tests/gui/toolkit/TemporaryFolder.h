/*
 * Makes a uniquely named directory on construction and deletes it recursively on destruction, so
 * the path is good only while the object lives.
 */
#pragma once

// A fresh folder under the system's temporary folder, removed with everything in it.

#include <filesystem>
#include <string>

#include <stdlib.h>

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // mkdtemp rewrites the six X characters in place, so it needs a writable buffer; on
        // failure folder stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "qvr-text-XXXXXX").string();
        if (::mkdtemp (pattern.data()) != nullptr)
            folder = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
};
