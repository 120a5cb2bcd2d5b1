// The destination page's folder checks and the folder it forms after browsing,
// under code page 936: a GBK trail byte of 0x5C is part of its character, not a
// backslash.
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "pages/destination_page.h"

namespace {

TEST(FolderPath, BackslashesAreCharactersNotBytes)
{
    ASSERT_EQ(GetACP(), 936u) << "these cases need code page 936";
    // 0x95 0x5C is one GBK character ("昞"); its second byte looks like a backslash.
    const std::string dbcs = "\x95\x5C";
    const struct
    {
        std::string path;
        bool endsWithBackslash;
        bool doubleBackslash;
    } cases[] = {
        {"D:\\Apps\\", true, false},
        {"D:\\Apps", false, false},
        {"C:\\", true, false},
        {"D:\\a\\\\b", false, true},
        {"D:\\\\", true, true},
        {"D:\\" + dbcs, false, false},             // ends in a character, not a backslash
        {"D:\\" + dbcs + "\\", true, false},        // one real backslash after it
        {"D:\\" + dbcs + "\\x", false, false},      // trail byte then backslash: not a pair
        {"D:\\" + dbcs + "\\\\x", false, true},     // a real pair after the character
        {"D:\\\xB0\xB2\xD7\xB0\\", true, false},    // 安装
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(EndsWithBackslash(c.path), c.endsWithBackslash) << c.path;
        EXPECT_EQ(HasDoubleBackslash(c.path), c.doubleBackslash) << c.path;
    }
}

TEST(FolderPath, BrowsedFolderGetsTheProductNameUnlessItNamesKorvalend)
{
    ASSERT_EQ(GetACP(), 936u) << "these cases need code page 936";
    const struct
    {
        std::string browsed;
        std::string folder;
    } cases[] = {
        {"D:\\", "D:\\Ostrevan4.1C"},                                      // a drive root has its backslash
        {"C:\\Apps", "C:\\Apps\\Ostrevan4.1C"},
        {"C:\\Apps\\Korvalend Server", "C:\\Apps\\Korvalend Server"},  // kept as it is
        {"D:\\Korvalend", "D:\\Korvalend"},
        {"E:\\MyKorvalendX\\sub", "E:\\MyKorvalendX\\sub"},               // anywhere in the path
        {"C:\\korvalend", "C:\\korvalend\\Ostrevan4.1C"},                  // the test minds case
        {"C:\\Ostrevan4.1C", "C:\\Ostrevan4.1C\\Ostrevan4.1C"},
        {"D:\\\x95\x5C", "D:\\\x95\x5C\\Ostrevan4.1C"},                // a trail byte 0x5C is no backslash
        {"D:\\\xB0\xB2\xD7\xB0", "D:\\\xB0\xB2\xD7\xB0\\Ostrevan4.1C"},  // 安装
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowsedFolder(c.browsed), c.folder) << c.browsed;
}

}  // namespace
