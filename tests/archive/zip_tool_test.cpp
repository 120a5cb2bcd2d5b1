// The reader on zip archives made by common tools (Python's zipfile, Info-ZIP),
// some damaged by changed bytes: zip64, CRC damage, encryption, UTF-8 names.
// make_tool_zips.py makes them at build time, beside the test program.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_reader.h"
#include "archive/code_page.h"
#include "archive/zip_access.h"
#include "tests/archive/archive_fixtures.h"
#include "tests/archive/test_files.h"
#include "tests/archive/tool_zip_contents.h"

namespace {

using tool_zips::App;
using tool_zips::kEntryText;
using tool_zips::kNameText;
using tool_zips::kShuoMing;
using tool_zips::kUnzipText;
using tool_zips::Readme;

const char kFirst[] = "first entry, intact\r\n";
const char kAfter[] = "after the damaged entry\r\n";

std::string ToolZip(const std::string& name)
{
    return fixtures::JoinPath(fixtures::JoinPath(ModuleFolder(), "tool-zips"), name);
}

struct Entry
{
    int result = -1;
    std::string name;
    std::string data;
    std::string error;
};

Entry Get(CArchiveReader& r, int index)
{
    Entry e;
    const unsigned char* p = nullptr;
    uint32_t size = 0;
    int isFile = 0;
    e.result = r.GetEntry(index, p, size, isFile, e.name);
    if (e.result == 1)
        e.data.assign(reinterpret_cast<const char*>(p), size);
    e.error = r.GetErrorText();
    return e;
}

TEST(ToolZips, Zip64FromInfoZipAndPython)
{
    for (const char* file : {"zip64-infozip.zip", "zip64-python.zip"})
    {
        SCOPED_TRACE(file);
        CArchiveReader r;
        ASSERT_EQ(r.Open(ToolZip(file)), 1);
        ASSERT_EQ(r.GetCount(), 3);
        const char* names[] = {"readme.txt", "app.bin", "empty.txt"};
        const std::string datas[] = {Readme(), App(), ""};
        for (int i = 0; i < 3; ++i)
        {
            Entry e = Get(r, i);
            ASSERT_EQ(e.result, 1) << i << ": " << e.error;
            EXPECT_EQ(e.name, names[i]);
            EXPECT_EQ(e.data, datas[i]);
        }
        // The access layer's sizes come from the zip64 fields, not their markers.
        HZIPARCHIVE h = OpenZipArchive(ToolZip(file).c_str());
        ASSERT_NE(h, nullptr);
        ZipEntryInfo ze;
        ASSERT_EQ(GetZipEntryInfo(h, 1, &ze), kZipOk);
        EXPECT_EQ(ze.unc_size, App().size());
        EXPECT_EQ(ze.comp_size, App().size());
        CloseZipArchive(h);
    }
}

// A stored entry with a changed byte, a deflated one with a changed byte, and
// a deflated one whose CRC field (in both headers) was changed: each fails as
// a whole, and the entries around it read.
TEST(ToolZips, CrcDamageFailsTheEntryOnly)
{
    const struct
    {
        const char* file;
        const char* first;
        std::string firstData;
    } cases[] = {{"crc-stored.zip", kShuoMing, Readme()},
                 {"crc-deflated.zip", "first.txt", kFirst},
                 {"crc-field.zip", "first.txt", kFirst}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        CArchiveReader r;
        ASSERT_EQ(r.Open(ToolZip(c.file)), 1);
        ASSERT_EQ(r.GetCount(), 3);
        Entry e = Get(r, 0);
        EXPECT_EQ(e.name, c.first);
        EXPECT_EQ(e.data, c.firstData);
        e = Get(r, 1);
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(e.error, kUnzipText);
        e = Get(r, 2);
        EXPECT_EQ(e.name, "after.txt");
        EXPECT_EQ(e.data, kAfter);
        // Read again, the damage shows again.
        EXPECT_EQ(Get(r, 1).result, 0);

        // The access layer delivers the bytes, then the CRC test fails.
        HZIPARCHIVE h = OpenZipArchive(ToolZip(c.file).c_str());
        ASSERT_NE(h, nullptr);
        std::vector<char> buf(Readme().size() + App().size());
        EXPECT_EQ(ExtractZipEntry(h, 1, buf.data(), uint32_t(buf.size())), kZipMore);
        EXPECT_EQ(ExtractZipEntry(h, 1, buf.data(), uint32_t(buf.size())), kZipCrcFailed);
        CloseZipArchive(h);
    }
}

TEST(ToolZips, EncryptedEntriesAreRefused)
{
    CArchiveReader r;
    ASSERT_EQ(r.Open(ToolZip("encrypted.zip")), 1);
    ASSERT_EQ(r.GetCount(), 4);
    EXPECT_EQ(Get(r, 0).data, kFirst);
    for (int i : {1, 2})  // deflated, stored
    {
        Entry e = Get(r, i);
        EXPECT_EQ(e.result, 0) << i;
        EXPECT_EQ(e.error, kUnzipText) << i;
    }
    EXPECT_EQ(Get(r, 3).data, kAfter);

    // Listed like any entry; only its bytes are refused.
    HZIPARCHIVE h = OpenZipArchive(ToolZip("encrypted.zip").c_str());
    ASSERT_NE(h, nullptr);
    ZipEntryInfo ze;
    ASSERT_EQ(GetZipEntryInfo(h, 1, &ze), kZipOk);
    EXPECT_STREQ(ze.name, "secret.txt");
    EXPECT_EQ(ze.unc_size, Readme().size());
    char buf[64];
    uint32_t got = 9;
    EXPECT_EQ(ExtractZipEntry(h, 1, buf, sizeof buf, &got), kZipEncrypted);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(ExtractZipEntry(h, 2, buf, sizeof buf, &got), kZipEncrypted);
    CloseZipArchive(h);
}

// Names flagged UTF-8 (as Python's zipfile writes every non-ASCII name) come out
// in code page 936; names without an exact form there fail with their own text.
TEST(ToolZips, Utf8NamesComeOutInCodePage936)
{
    const std::string zhong128 = [] {
        std::string s;
        for (int i = 0; i < 128; ++i)
            s += "\xD6\xD0";  // 中
        return s;
    }();
    const struct
    {
        const char* name;  // expected name, or null when the entry fails
        const char* error;
    } cases[] = {
        {kShuoMing, nullptr},
        {"plain.txt", nullptr},
        {"caf\xA8\xA6-\xA8\xA6.txt", nullptr},
        {nullptr, kNameText},  // Hangul
        {nullptr, kNameText},  // beyond the BMP
        {nullptr, kNameText},  // A-grave: a best-fit "A" does not count
        {"", nullptr},         // 259 bytes in code page 936: fits (filled in below)
        {nullptr, kEntryText}, // 260 bytes: too long, like any long name
        {nullptr, kNameText},  // not UTF-8
        {"\x80uro.txt", nullptr},
    };
    const char* datas[] = {"shuo ming", "plain", "accent", "", "", "", "259", "", "", "euro"};
    CArchiveReader r;
    ASSERT_EQ(r.Open(ToolZip("utf8-names.zip")), 1);
    ASSERT_EQ(r.GetCount(), 10);
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        Entry e = Get(r, i);
        if (cases[i].name)
        {
            ASSERT_EQ(e.result, 1) << e.error;
            EXPECT_EQ(e.name, i == 6 ? zhong128 + "abc" : std::string(cases[i].name));
            EXPECT_EQ(e.data, datas[i]);
        }
        else
        {
            EXPECT_EQ(e.result, 0);
            EXPECT_EQ(e.error, cases[i].error);
        }
    }

    // A failing name leaves the entries around it readable.
    CArchiveReader r2;
    ASSERT_EQ(r2.Open(ToolZip("name-not-gbk.zip")), 1);
    EXPECT_EQ(Get(r2, 0).data, kFirst);
    EXPECT_EQ(Get(r2, 1).error, kNameText);
    EXPECT_EQ(Get(r2, 2).data, kAfter);
}

// Names without the flag come out as stored, whatever their bytes.
TEST_F(FilesTest, NamesWithoutTheUtf8FlagComeOutAsStored)
{
    fixtures::ZipItem gbk;
    gbk.name = kShuoMing;
    gbk.data = "gbk";
    fixtures::ZipItem utf8Bytes;
    utf8Bytes.name = "\xE8\xAF\xB4\xE6\x98\x8E.txt";  // UTF-8 bytes, no flag
    utf8Bytes.data = "raw";
    CArchiveReader r;
    ASSERT_EQ(r.Open(Put("raw.zip", fixtures::Zip({gbk, utf8Bytes}).bytes)), 1);
    EXPECT_EQ(Get(r, 0).name, kShuoMing);
    EXPECT_EQ(Get(r, 1).name, utf8Bytes.name);
}

TEST(CodePage936, Utf8Conversion)
{
    const struct
    {
        std::string utf8;
        const char* result;  // null: refused
    } cases[] = {
        {"", ""},
        {"plain/name.txt", "plain/name.txt"},
        {"\xE8\xAF\xB4\xE6\x98\x8E", "\xCB\xB5\xC3\xF7"},  // 说明
        {"\xC2\xB7\xE2\x80\x94", "\xA1\xA4\xA1\xAA"},      // middle dot, em dash
        {"\xE2\x82\xAC", "\x80"},                          // euro sign
        {"\xED\x95\x9C", nullptr},                         // Hangul
        {"\xC3\x80", nullptr},                             // A-grave
        {"\xF0\x9F\x98\x80", nullptr},                     // U+1F600
        {"\xC0\xAF", nullptr},                             // overlong "/"
        {"\xE0\x80\xAF", nullptr},                         // overlong "/"
        {"\xED\xA0\x80", nullptr},                         // a surrogate
        {"\xF4\x90\x80\x80", nullptr},                     // beyond U+10FFFF
        {"\xE8\xAF", nullptr},                             // cut short
        {"\xAF", nullptr},                                 // a lone continuation byte
        {"\xFF", nullptr},
        {std::string("a\0b", 3), nullptr},                 // NUL inside
    };
    for (const auto& c : cases)
    {
        std::string out = "untouched";
        bool ok = Utf8ToCodePage936(c.utf8.data(), c.utf8.size(), &out);
        EXPECT_EQ(ok, c.result != nullptr) << c.utf8;
        EXPECT_EQ(out, c.result ? c.result : "untouched") << c.utf8;
    }
}

}  // namespace
