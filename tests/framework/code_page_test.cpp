// The three policies of the code page conversions, on code pages named
// explicitly, so that the answers do not depend on the system's own.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/code_page.h"

namespace {

const char kShuoMing936[] = "\xCB\xB5\xC3\xF7";  // 说明 in code page 936
const wchar_t kShuoMing[] = L"\u8BF4\u660E";

TEST(CodePage, WideningStrictlyFailsWhereLossilyAStandInComes)
{
    const struct
    {
        std::string bytes;
        unsigned int nCodePage;
        const wchar_t* strict;  // null: refused
    } cases[] = {
        {"", 936, L""},
        {"plain", 936, L"plain"},
        {kShuoMing936, 936, kShuoMing},
        {"a\x81", 936, nullptr},         // a lead byte with no trail byte
        {"\x81\x20", 936, nullptr},      // a lead byte with a trail byte it does not take
        {"\xA3\xBF", 936, L"\uFF1F"},    // the full-width question mark of the uninstaller's message 80
        {"\xE9", 1252, L"\u00E9"},
    };
    for (const auto& c : cases)
    {
        std::wstring strict = L"untouched";
        EXPECT_EQ(WidenStrict(c.bytes, c.nCodePage, strict), c.strict != nullptr)
            << c.nCodePage << ": " << c.bytes.size() << " bytes";
        EXPECT_TRUE(strict == (c.strict ? c.strict : L"")) << c.nCodePage << ": " << c.bytes.size() << " bytes";

        // Lossily, every byte stays in the text: a character, or a stand-in for it.
        std::wstring lossy = WidenLossy(c.bytes, c.nCodePage);
        if (c.strict)
            EXPECT_TRUE(lossy == c.strict) << c.nCodePage << ": " << c.bytes.size() << " bytes";
        else
            EXPECT_FALSE(lossy.empty()) << c.nCodePage << ": " << c.bytes.size() << " bytes";
    }
    EXPECT_TRUE(WidenLossy(nullptr, 936).empty());
    // The lossy widening stops at a NUL, like the ANSI calls it stands for.
    EXPECT_TRUE(WidenLossy(std::string("ab\0cd", 5), 936) == L"ab");
}

TEST(CodePage, NarrowingLossilyOrRoundTripChecked)
{
    const struct
    {
        std::u16string text;
        unsigned int nCodePage;
        const char* exact;  // null: no exact form
    } cases[] = {
        {u"", 936, ""},
        {u"plain", 936, "plain"},
        {u"\u8BF4\u660E", 936, kShuoMing936},
        {u"\u20AC", 936, "\x80"},        // the euro sign
        {u"\u00C0", 936, nullptr},       // A-grave: no form, only a best fit
        {u"\uD55C", 936, nullptr},       // Hangul
        {u"\U0001F600", 936, nullptr},   // beyond the BMP
        {u"\u00E9", 1252, "\xE9"},
        {u"\u8BF4", 1252, nullptr},
    };
    for (const auto& c : cases)
    {
        std::string exact = "untouched";
        EXPECT_EQ(NarrowRoundTrip(c.text, c.nCodePage, &exact), c.exact != nullptr) << c.nCodePage;
        EXPECT_EQ(exact, c.exact ? c.exact : "untouched") << c.nCodePage;

        std::wstring wide(c.text.begin(), c.text.end());
        std::string lossy = NarrowLossy(wide, c.nCodePage);
        if (c.exact)
            EXPECT_EQ(lossy, c.exact);
        else
            EXPECT_FALSE(lossy.empty()) << "a stand-in, not nothing";
    }
    EXPECT_EQ(NarrowLossy(nullptr, 936), "");
}

}  // namespace
