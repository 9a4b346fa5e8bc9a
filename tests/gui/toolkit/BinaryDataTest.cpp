// The embedded resource table: the four generated files, byte for byte, under
// their resource names and original file names, in resource-table order.

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// A file that can't be opened gives an empty vector rather than an error, so the caller has to
// check for that.
std::vector<char> readFile (const char* path)
{
    std::ifstream in (path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One expected row: the resource's two names, the path of the file it was generated from, and the
// symbol and size that the generated header declares for it.
struct Resource
{
    const char* name;
    const char* fileName;
    const char* generatedFile;
    const char* symbol;
    int symbolSize;
};

// The order matters: the table test compares row i with entry i of the generated lists.
const Resource kResources[] = {
    {"LMDrawing_json_gz", "LMDrawing.json.gz", QVR_DRAWING_FILE, BinaryData::LMDrawing_json_gz,
     BinaryData::LMDrawing_json_gzSize},
    {"QvrNumbersCompressed_ttf", "QvrNumbersCompressed.ttf", QVR_NUMBERS_FONT_FILE,
     BinaryData::QvrNumbersCompressed_ttf, BinaryData::QvrNumbersCompressed_ttfSize},
    {"PluginSymbols_otf", "PluginSymbols.otf", QVR_SYMBOLS_FONT_FILE, BinaryData::PluginSymbols_otf,
     BinaryData::PluginSymbols_otfSize},
    {"CustomEmbedFont_ttf", "CustomEmbedFont.ttf", QVR_EMBED_FONT_FILE, BinaryData::CustomEmbedFont_ttf,
     BinaryData::CustomEmbedFont_ttfSize},
};

TEST (BinaryData, TheTableListsTheFourResourcesInOrder)
{
    // Stops the test on a different count, because the loop below indexes four entries of each
    // list.
    ASSERT_EQ (BinaryData::namedResourceListSize, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], kResources[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], kResources[i].fileName);
    }
}

TEST (BinaryData, EachResourceHoldsTheGeneratedFileByName)
{
    for (const Resource& r : kResources)
    {
        SCOPED_TRACE (r.name);
        const std::vector<char> file = readFile (r.generatedFile);
        ASSERT_FALSE (file.empty());
        // Starts at a size no resource can have, so a lookup that leaves it unwritten is noticed.
        int size = -1;
        const char* bytes = BinaryData::getNamedResource (r.name, size);
        ASSERT_NE (bytes, nullptr);
        // Compares addresses: the lookup by name must return the embedded array itself, not a copy
        // of it.
        EXPECT_EQ (bytes, r.symbol);
        EXPECT_EQ (size, r.symbolSize);
        // Has to hold before the memcmp, which reads file.size() bytes from both sides and would
        // run past the shorter one.
        ASSERT_EQ (size_t(size), file.size());
        EXPECT_EQ (std::memcmp (bytes, file.data(), file.size()), 0);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (r.name), r.fileName);
    }
    // The drawing data is gzip (magic 1f 8b), the fonts are sfnt files.
    EXPECT_EQ (static_cast<unsigned char> (BinaryData::LMDrawing_json_gz[0]), 0x1f);
    EXPECT_EQ (static_cast<unsigned char> (BinaryData::LMDrawing_json_gz[1]), 0x8b);
    // OTTO is the tag that opens an OpenType font with CFF outlines.
    EXPECT_EQ (std::memcmp (BinaryData::PluginSymbols_otf, "OTTO", 4), 0);
}

TEST (BinaryData, UnknownNamesGiveNothing)
{
    // A file name is not a resource name; neither is a near miss or the empty name.
    for (const char* name : {"", "LMDrawing.json.gz", "LMDrawing_json", "lmdrawing_json_gz", "LMDrawing_json_gz "})
    {
        SCOPED_TRACE (name);
        // Not zero, so that the check for 0 proves the failed lookup wrote the size.
        int size = 99;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }
}

} // namespace
