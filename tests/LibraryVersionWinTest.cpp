// The version resource of every Windows library of the effect built here, read back as
// Explorer and hosts' plug-in managers read it: through GetFileVersionInfo and
// VerQueryValue.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace
{

// One built library: the plug-in format name used in its expected strings, and the file path
// passed to the version API.
struct Library
{
    const char* format;
    const char* path;
};

// The libraries this build makes: {"VST2", path}, ...
const Library kLibraries[] = {
#include "GrovaneLibraries.inc"
};

// The string value name of the file's first translation, or "(none)".
std::string StringValue(std::vector<char>& data, const char* name)
{
    // One entry of the translation table: a language and a code page, which together name a
    // StringFileInfo block.
    struct Translation
    {
        WORD language;
        WORD codePage;
    }* translations = nullptr;
    UINT size = 0;
    // A missing translation table, or one too short for a single entry, gives "(no translation)",
    // so the string checks fail with a readable value.
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                        &size) ||
        size < sizeof *translations)
        return "(no translation)";
    char query[96];
    // Each WORD is written as four lowercase hex digits, forming the eight-digit block name; the
    // buffer must hold the whole path including the value name.
    wsprintfA(query, "\\StringFileInfo\\%04x%04x\\%s", translations->language, translations->codePage, name);
    char* value = nullptr;
    if (!VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&value), &size) || !value)
        return "(none)";
    return value;
}

} // namespace

TEST(LibraryVersion, EveryLibrarySaysWhoItIs)
{
    // An empty library list would otherwise make the test pass without checking anything.
    ASSERT_GT(sizeof kLibraries / sizeof kLibraries[0], 0u);
    for (const Library& library : kLibraries)
    {
        SCOPED_TRACE(library.path);
        DWORD handle = 0;
        // A size of zero means the file has no version resource; GetLastError gives the reason.
        const DWORD size = GetFileVersionInfoSizeA(library.path, &handle);
        ASSERT_GT(size, 0u) << "no version resource (error " << GetLastError() << ")";
        std::vector<char> data(size);
        ASSERT_TRUE(GetFileVersionInfoA(library.path, 0, size, data.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT fixedSize = 0;
        ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
        ASSERT_GE(fixedSize, sizeof *fixed);
        // The signature every VS_FIXEDFILEINFO block must carry.
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // The MS word holds the major version in its high half and the minor in its low half.
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u); // 1.2
        EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u); // .1.0
        EXPECT_EQ(fixed->dwProductVersionMS, 0x00010002u);
        EXPECT_EQ(fixed->dwProductVersionLS, 0x00010000u);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

        EXPECT_EQ(StringValue(data, "ProductName"), "Grovane");
        EXPECT_EQ(StringValue(data, "CompanyName"), "Tessaly");
        EXPECT_EQ(StringValue(data, "LegalCopyright"), "2026 Tessaly");
        EXPECT_EQ(StringValue(data, "FileVersion"), "1.2.1");
        EXPECT_EQ(StringValue(data, "ProductVersion"), "1.2.1");
        // The description and original file name are built from the library's format, so each
        // library must carry its own.
        EXPECT_EQ(StringValue(data, "FileDescription"),
                  std::string("Grovane ") + library.format + " plug-in");
        EXPECT_EQ(StringValue(data, "OriginalFilename"), std::string("Grovane-") + library.format + ".dll");
    }
}
