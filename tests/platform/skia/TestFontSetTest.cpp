// The fonts the test programs see. Text that the editor's own fonts cannot show falls back to the
// system's fonts, so tests that measure it hold only if every machine offers them the same set:
// the fonts of the packages scripts/setup.sh installs (tests/TestFonts.cmake), whatever else the
// machine has installed. The list comes from fontconfig as the font manager asks it, and each
// file's package from dpkg.

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

/** The lines a shell command prints, or nothing when it cannot be run. */
std::vector<std::string> outputLinesOf(const std::string& command) {
    std::vector<std::string> lines;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return lines;
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

/** The text in single quotes for the shell. */
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out.append("'\\''");
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\'');
    return out;
}

/** Every font file fontconfig offers with the configuration the environment names. */
std::set<std::string> offeredFontFiles() {
    std::set<std::string> files;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return files;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet* set = FcFontList(config, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file) {
                files.insert(reinterpret_cast<const char*>(file));
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return files;
}

/** The packages dpkg names for each file ("a, b: /path" when two packages share a path). */
std::map<std::string, std::set<std::string>> owningPackages(const std::set<std::string>& files) {
    std::string command = "dpkg-query -S --";
    for (const std::string& file : files) {
        command.push_back(' ');
        command.append(quoted(file));
    }
    std::map<std::string, std::set<std::string>> owners;
    command.append(" 2>/dev/null");
    for (const std::string& line : outputLinesOf(command)) {
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        std::istringstream names(line.substr(0, colon));
        std::string name;
        while (std::getline(names >> std::ws, name, ',')) {
            owners[line.substr(colon + 2)].insert(name.substr(0, name.find(':')));  // without ":arch"
        }
    }
    return owners;
}

TEST(TestFontSet, FontconfigOffersOnlyTheFontsOfTheSetupPackages) {
    if (outputLinesOf("command -v dpkg-query").empty()) GTEST_SKIP() << "no dpkg on this machine";
    std::set<std::string> setupPackages;
    {
        std::istringstream list(QVR_TEST_FONT_PACKAGES);
        for (std::string name; std::getline(list, name, ',');) setupPackages.insert(name);
    }
    ASSERT_FALSE(setupPackages.empty());

    const std::set<std::string> offered = offeredFontFiles();
    ASSERT_FALSE(offered.empty()) << "fontconfig offers no fonts at all";
    const auto owners = owningPackages(offered);
    std::set<std::string> offeredPackages;
    for (const std::string& file : offered) {
        const auto found = owners.find(file);
        ASSERT_NE(found, owners.end()) << file << " belongs to no package";
        bool fromSetup = false;
        for (const std::string& package : found->second) {
            if (setupPackages.count(package)) {
                fromSetup = true;
                offeredPackages.insert(package);
            }
        }
        EXPECT_TRUE(fromSetup) << file << " comes from " << *found->second.begin()
                               << ", which scripts/setup.sh does not install";
    }
    // Each font package of the setup is seen, so the tests that fall back to its fonts find them.
    EXPECT_EQ(offeredPackages, setupPackages);
}

}  // namespace
