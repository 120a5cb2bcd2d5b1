// setup.exe around payloads that common tools made and that were then damaged
// (tests/archive/make_tool_zips.py): each installation must stop at the bad
// entry with the archive's message and the failure message, install nothing
// damaged and record nothing damaged.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/archive/tool_zip_contents.h"
#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

using tool_zips::kNameText;
using tool_zips::kShuoMing;
using tool_zips::kUnzipText;
using tool_zips::Readme;

struct PayloadCase
{
    const char* exe;        // in build\tests\e2e
    const char* what;       // the damage, for the test's name
    const char* archiveText;
    const char* installed;  // the entry before the bad one, which is installed
    std::string installedData;
};

void PrintTo(const PayloadCase& c, std::ostream* os)
{
    *os << c.what;
}

class PayloadTest : public SetupTest, public ::testing::WithParamInterface<PayloadCase>
{
};

TEST_P(PayloadTest, StopsAtTheBadEntryAndInstallsNothingDamaged)
{
    const PayloadCase& c = GetParam();
    Start(std::string("tests\\e2e\\") + c.exe + ".exe");
    GoToDestination();
    Click(12324);
    Answer(NextBox(), IDYES);  // create the folder
    MessageBoxSeen archive = NextBox();
    EXPECT_EQ(archive.caption, c.exe);
    EXPECT_EQ(archive.text, c.archiveText);
    Answer(archive, IDOK);
    MessageBoxSeen failed = NextBox();
    EXPECT_EQ(failed.caption, "Install");
    EXPECT_EQ(failed.text, kSlot21);
    EXPECT_EQ(PageWindows(m_wizard).size(), 3u) << "the finish page was never made";
    Answer(failed, IDOK);
    ASSERT_TRUE(m_process->WaitForExit(kWait));

    // In the folder: the entry before the bad one, intact, and the script.
    const std::string dir = std::string(kDefaultFolder) + "\\";
    std::string listed;
    ListTree(kDefaultFolder, listed);
    std::vector<std::string> files;
    for (size_t at = 0, end; (end = listed.find('\n', at)) != std::string::npos; at = end + 1)
        files.push_back(listed.substr(at, end - at));
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected = {dir + c.installed, dir + "uninstall.ini"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    EXPECT_EQ(ReadFileBytes(dir + c.installed), c.installedData);

    // Recorded: that file only, under the same name.
    std::string script = ReadFileBytes(dir + "uninstall.ini");
    const std::string line = "\r\nP0," + dir + c.installed + ",0\r\n";
    EXPECT_NE(script.find(line), std::string::npos) << script;
    size_t nFileLines = 0;
    for (size_t at = script.find("\nP0,"); at != std::string::npos; at = script.find("\nP0,", at + 1))
        ++nFileLines;
    EXPECT_EQ(nFileLines, 1u) << script;
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, PayloadTest,
    ::testing::Values(PayloadCase{"setup_crc_stored", "StoredBadCrc", kUnzipText, kShuoMing, Readme()},
                      PayloadCase{"setup_crc_deflated", "DeflatedBadCrc", kUnzipText, "first.txt",
                                  "first entry, intact\r\n"},
                      PayloadCase{"setup_encrypted", "Encrypted", kUnzipText, "first.txt", "first entry, intact\r\n"},
                      PayloadCase{"setup_name_not_gbk", "NameNotInCodePage936", kNameText, "first.txt",
                                  "first entry, intact\r\n"}),
    [](const ::testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace e2e
