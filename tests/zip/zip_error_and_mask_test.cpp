/*
 * Checks how zip errors are reported and how names are picked. EZipException builds its message
 * from an optional Name prefix, the text for the error, optional arguments put into it and the
 * native error in five digits, and it maps the native error to a table row. MaskMatches applies
 * DOS-style wildcards, ignoring case. PrepareSearch and SearchSelects combine a mask, an attribute
 * filter and a path mode to decide whether one item is selected.
 */
#include <gtest/gtest.h>

#include "zip/zip_exception.h"
#include "zip/zip_mask.h"

TEST(ZipExceptionTest, MessageIsPrefixedTextAndFiveDigitNativeError)
{
    // Native 8 yields ErrorCode 4. The text comes from the row, while the digits keep the native
    // number.
    const EZipException damaged(8, "ZipArchiver");
    EXPECT_EQ(damaged.Message(), "ZipArchiver: Invalid size or check sum of file or unsupported compression "
                                 "format - Native error: 00008");
    EXPECT_EQ(damaged.ErrorCode, 4);
    EXPECT_EQ(damaged.NativeError, 8);

    EXPECT_EQ(EZipException(35).Message(), "Invalid archive file. - Native error: 00035");
    EXPECT_EQ(EZipException(19, "ZipArchiver", {"C:\\x\\a.exe"}).Message(),
              "ZipArchiver: Cannot create file \"C:\\x\\a.exe\" - Native error: 00019");
    // An empty Name gives no prefix and no colon, the same as leaving the name out.
    EXPECT_EQ(EZipException(13, "").Message(), "Archive is not open - Native error: 00013");
    EXPECT_EQ(EZipException(57, "ZipArchiver", {"C:\\x\\a.exe"}).Message(),
              "ZipArchiver: Cannot write file \"C:\\x\\a.exe\": disk full - Native error: 00057");
}

TEST(ZipExceptionTest, NativeErrorsMapToTheirTableRows)
{
    // Each pair is a native error and its expected row. 58 and -1 fall outside the table and give
    // row 0.
    const std::pair<int, int> cases[] = {{0, 0},   {4, 1},   {5, 2},   {8, 4},   {12, 6},  {13, 7},
                                         {19, 9},  {20, 10}, {26, 13}, {35, 18}, {40, 22}, {48, 27},
                                         {55, 32}, {56, 33}, {57, 34}, {58, 0},  {-1, 0}};
    for (const auto& [native, code] : cases)
        EXPECT_EQ(ZipErrorCodeOf(native), code) << native;
    EXPECT_EQ(ZipErrorText(32), "Deflate64 compression method is not supported");
    // The text is looked up by row, not by native number: row 32 is what native 55 maps to. Row 40
    // has no text and gives an empty string.
    EXPECT_EQ(ZipErrorText(40), "");
}

TEST(ZipMaskTest, DosWildcardRules)
{
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    // A mask of "*.*" matches every name, even one with no dot or with folders. "*." matches only
    // names with no extension or with a trailing dot. "?" is exactly one character. An empty mask
    // matches nothing.
    const Case cases[] = {
        {"a.txt", "*.*", true},
        {"README", "*.*", true},
        {"dir/a.txt", "*.*", true},
        {"README", "*.", true},
        {"a.txt", "*.", false},
        {"name.", "*.", true},
        {"a", "?", true},
        {"", "?", false},
        {"ab", "?", false},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"A.TXT", "a.txt", true},
        {"\xC7"
         "A.TXT",
         "\xE7*", true},
        {"a.txt", "", false},
        {"abcabd", "*abd", true},
        {"x.zip", "*.exe", false},
        {"x.tar.gz", "*.gz", true},
        {"Sistema.exe", "sistema.EXE", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskMatches(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(ZipMaskTest, SearchMatchesLastComponentAndFiltersAttributes)
{
    TDirItem item;
    item.name = "dir/sub/file.txt";
    const auto search = [](const char* mask, int attributes) {
        return PrepareSearch(mask, attributes, "", TZipStorePathMode::spRelativePath);
    };
    // When the last argument is true, the folder part of the mask, drive included, does not stop a
    // match. When it is false, that folder part must match, with backslashes standing for slashes.
    EXPECT_TRUE(SearchSelects(search("file.txt", 0x28BF), item, true));
    EXPECT_TRUE(SearchSelects(search("C:dir\\sub\\*.txt", 0x28BF), item, true));
    EXPECT_FALSE(SearchSelects(search("other\\*.txt", 0x28BF), item, false));
    EXPECT_TRUE(SearchSelects(search("dir\\sub\\*.txt", 0x28BF), item, false));

    item.name = "dir/";
    item.header.externalAttributes = 0x10;
    // A folder is picked only if the filter has bit 0x10: 0x28BF has it and 0x20 lacks it. In the
    // same way, hidden 0x02 fails against 0x01.
    EXPECT_TRUE(SearchSelects(search("*.*", 0x28BF), item, true));
    EXPECT_FALSE(SearchSelects(search("*.*", 0x20), item, true)) << "directory bit missing from the filter";
    item.header.externalAttributes = 0x02;
    EXPECT_FALSE(SearchSelects(search("*.*", 0x01), item, true)) << "hidden bit missing from the filter";
}
