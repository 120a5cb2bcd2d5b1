// The three language tables, checked as the bytes the program shows.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/language.h"

namespace {

struct SlotCase
{
    int nCodePage;
    int nSlot;
    const char* bytes;  // expected text, as bytes of the table's encoding
};

// Expected bytes are written out in hex so the test does not share the build's
// charset conversion with the code under test.
const SlotCase kSlotCases[] = {
    {936, 1, "\xB0\xB2\xD7\xB0"},  // 安装
    {936, 8, "\xCD\xEA\xB3\xC9"},  // 完成
    {936, 2, "\xC4\xE3\xC8\xB7\xB6\xA8\xD2\xAA\xCD\xCB\xB3\xF6\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2\xC2\xF0?"},
    {936, 21, "\xB0\xB2\xD7\xB0\xB4\xED\xCE\xF3\xA3\xAC\xCA\xFD\xBE\xDD\xBF\xC9\xC4\xDC\xB1\xBB\xC6\xC6\xBB\xB5!"},
    {936, 12, "\xB0\xEF\xD6\xFA.lnk"},            // 帮助.lnk
    {936, 13, "\xD0\xB6\xD4\xD8.lnk"},            // 卸载.lnk
    {936, 52, "\xC8\xED\xBC\xFE\xB0\xB2\xD7\xB0\xCD\xEA\xB3\xC9\xA1\xA3"},  // ends in a full-width stop
    {936, 14, " "},
    {950, 1, "\xA6\x77\xB8\xCB"},  // 安裝
    {950, 8, "\xA7\xB9\xA6\xA8"},  // 完成
    // 閱 has the trail byte 0x5C, which must survive as it is.
    {950, 25, "\xBD\xD0\xBE\x5C\xC5\xAA\xA4\x55\xAD\xB1\xAA\xBA\xA8\xF3\xC4\xB3\xA1\x41\xA5\x75\xA6\xB3\xB1\xB5"
              "\xA8\xFC\xB8\xD3\xA8\xF3\xC4\xB3\xA4\x7E\xAF\xE0\xC4\x7E\xC4\xF2\xA6\x77\xB8\xCB"},
    {950, 14, " "},
    {1252, 1, "Install"},
    {1252, 8, "Finsish"},
    {1252, 14, " "},
    {1252, 25, "Please read the following agreement, only accepts the agreement to be able to continue"},
    {1252, 28, "Welcome to intall Korvalend Server"},
    {437, 1, "Install"},
    {0, 8, "Finsish"},
};

TEST(LanguageTables, SlotBytes)
{
    for (const SlotCase& c : kSlotCases)
    {
        ASSERT_TRUE(SelectLanguage(c.nCodePage));
        ASSERT_NE(g_textSlots[c.nSlot], nullptr);
        EXPECT_EQ(std::string(g_textSlots[c.nSlot]), std::string(c.bytes))
            << "code page " << c.nCodePage << ", slot " << c.nSlot;
    }
}

TEST(LanguageTables, EmptySlotsInEveryTable)
{
    const int emptySlots[] = {0, 9, 10, 15, 20, 29, 30, 35, 40, 44, 50, 54, 99};
    for (int cp : {936, 950, 1252})
    {
        SelectLanguage(cp);
        for (int n : emptySlots)
        {
            ASSERT_NE(g_textSlots[n], nullptr) << cp << "/" << n;
            EXPECT_STREQ(g_textSlots[n], "") << cp << "/" << n;
        }
    }
}

TEST(LanguageTables, EveryTextFitsItsSlotWithZeroFill)
{
    for (int cp : {936, 950, 1252})
    {
        SelectLanguage(cp);
        for (int n = 0; n < 100; ++n)
        {
            const char* slot = g_textSlots[n];
            size_t len = strnlen(slot, 256);
            ASSERT_LT(len, 256u) << cp << "/" << n;
            for (size_t i = len; i < 256; ++i)
                ASSERT_EQ(slot[i], '\0') << cp << "/" << n << " byte " << i;
        }
    }
    SelectLanguage(1252);
    EXPECT_EQ(std::strlen(g_textSlots[25]), 86u);  // the longest text
}

TEST(LanguageTables, LicenceIdAndSwitching)
{
    const struct
    {
        int nCodePage;
        int nLicense;
    } cases[] = {{936, 142}, {950, 144}, {1252, 143}, {437, 143}, {0, 143}, {-936, 143}, {65001, 143}};
    for (const auto& c : cases)
    {
        g_nCodePage = 12345;
        SelectLanguage(c.nCodePage);
        EXPECT_EQ(g_nLicenseResId, c.nLicense) << c.nCodePage;
        EXPECT_EQ(g_nCodePage, 12345) << "SelectLanguage must leave the code page to its caller";
    }
    // A later selection rewrites every entry, slot 0 included.
    SelectLanguage(936);
    const char* zh0 = g_textSlots[0];
    SelectLanguage(1252);
    EXPECT_NE(g_textSlots[0], zh0);
    EXPECT_STREQ(g_textSlots[1], "Install");
}

// The wide texts the windows show are the same characters whatever the
// system's ANSI code page: each table is read in its own encoding.
TEST(LanguageTables, WideTextsReadEachTableInItsOwnCodePage)
{
    const struct
    {
        int nCodePage;
        unsigned int nTableCodePage;
        int nSlot;
        const wchar_t* text;
    } cases[] = {
        {936, 936, 1, L"\u5B89\u88C5"},                          // 安装
        {936, 936, 52, L"\u8F6F\u4EF6\u5B89\u88C5\u5B8C\u6210\u3002"},  // 软件安装完成。
        {950, 950, 1, L"\u5B89\u88DD"},                          // 安裝
        {950, 950, 25, L"\u8ACB\u95B1\u8B80\u4E0B\u9762\u7684\u5354\u8B70\uFF0C\u53EA\u6709\u63A5\u53D7"
                       L"\u8A72\u5354\u8B70\u624D\u80FD\u7E7C\u7E8C\u5B89\u88DD"},
        {1252, 1252, 8, L"Finsish"},
        {0, 1252, 1, L"Install"},
        {936, 936, 0, L""},
        // The installer's own: a link in the way of a file it writes.
        {936, 936, 55, L"\u6B64\u540D\u79F0\u662F\u6307\u5411\u5176\u4ED6\u6587\u4EF6\u6216\u6587"
                       L"\u4EF6\u5939\u7684\u94FE\u63A5\uFF08\u786C\u94FE\u63A5\u3001\u7B26\u53F7"
                       L"\u94FE\u63A5\u6216\u8054\u63A5\u70B9\uFF09\uFF0C\u5B89\u88C5\u7A0B\u5E8F"
                       L"\u4E0D\u4F1A\u901A\u8FC7\u5B83\u5199\u5165\u3002\u8BF7\u5220\u9664\u5B83"
                       L"\uFF0C\u7136\u540E\u9009\u62E9\u201C\u91CD\u8BD5\u201D\u3002"},
        {950, 950, 55, L"\u6B64\u540D\u7A31\u662F\u6307\u5411\u5176\u4ED6\u6A94\u6848\u6216\u8CC7"
                       L"\u6599\u593E\u7684\u9023\u7D50\uFF08\u786C\u9023\u7D50\u3001\u7B26\u865F"
                       L"\u9023\u7D50\u6216\u9023\u63A5\u9EDE\uFF09\uFF0C\u5B89\u88DD\u7A0B\u5F0F"
                       L"\u4E0D\u6703\u900F\u904E\u5B83\u5BEB\u5165\u3002\u8ACB\u522A\u9664\u5B83"
                       L"\uFF0C\u7136\u5F8C\u9078\u64C7\u300C\u91CD\u8A66\u300D\u3002"},
        {1252, 1252, 55, L"This name is a link to another file or folder (a hard link, a symbolic link or a junction), "
                         L"which Setup does not write through. Remove it, then choose Retry."},
    };
    for (const auto& c : cases)
    {
        SelectLanguage(c.nCodePage);
        EXPECT_EQ(TableCodePage(), c.nTableCodePage) << c.nCodePage;
        EXPECT_TRUE(TableText(c.nSlot) == c.text) << c.nCodePage << "/" << c.nSlot;
    }
    EXPECT_TRUE(TableText(100).empty());
    EXPECT_TRUE(TableText(-1).empty());
}

}  // namespace
