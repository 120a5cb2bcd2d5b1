// Installations into a folder that an earlier one used: the new script records
// again the files the earlier ones left and that the new payload does not
// write, each once, after the payload's lines; it takes nothing from a script
// that the uninstaller would refuse.
#include <algorithm>

#include <shlobj.h>

#include "install/earlier_files.h"
#include "install/install_run.h"
#include "tests/install/install_test_env.h"
#include "tests/support/msgbox_watcher.h"
#include "tests/support/product_script.h"
#include "tests/support/zip_writer.h"

namespace {

const char kFirstLine[] = "J0,2,SOFTWARE\\Ostrevan4.1C,";
const char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C";

void WINAPI NoPause(DWORD) {}

// Lines joined as the installer writes them, each ending in CR LF.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// "<dir>" in each line stands for the install folder (ending in a backslash).
std::vector<std::string> InFolder(std::vector<std::string> lines, const std::string& dir)
{
    for (std::string& line : lines)
    {
        for (size_t at; (at = line.find("<dir>")) != std::string::npos;)
            line.replace(at, 5, dir);
    }
    return lines;
}

DWORD EstimatedSize()
{
    DWORD value = 0, size = sizeof value;
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return 0;
    RegQueryValueExA(h, "EstimatedSize", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(h);
    return value;
}

class UpgradeTest : public InstallFolderTest
{
protected:
    void SetUp() override
    {
        InstallFolderTest::SetUp();
        g_pfnFilePause = NoPause;
    }
    void TearDown() override
    {
        g_pfnFilePause = Sleep;
        InstallFolderTest::TearDown();
    }

    // One installation as the wizard makes it: the destination page's commit
    // (the script opened, its first line), then the run.
    BOOL Install(const std::vector<ZipItem>& items)
    {
        EXPECT_TRUE(OpenUninstallScript(g_strInstallDir));
        WriteScriptKeyLine(kProductKeyParent);
        std::string zip = MakeZip(items);
        PayloadModule payload(&zip);
        return RunInstall(m_host.hwnd());
    }

    std::string Script()
    {
        g_uninstallScript.Close();
        return ReadFileBytes(g_strInstallDir + kScriptFileName);
    }

    // The file lines between the uninstall entry's and the install folder's:
    // the payload's, those carried over, then the extra files'.
    std::vector<std::string> FileLines()
    {
        std::vector<std::string> lines = ScriptLines();
        const std::string folderLine = "U0," + g_strInstallDir.substr(0, g_strInstallDir.size() - 1) + ",0";
        auto begin = std::find(lines.begin(), lines.end(), std::string("J0,2,") + kEntryKey + ",");
        auto end = std::find(lines.begin(), lines.end(), folderLine);
        if (begin == lines.end() || end < begin)
            return {"<no entry or folder line>"};
        return std::vector<std::string>(begin + 1, end);
    }

    std::string P(const std::string& name) const { return "P0," + g_strInstallDir + name + ",0"; }
    std::vector<std::string> Extras() const { return {P("SpecsList.ini"), P("Tarvexis.ini"), P("uninstall.ini")}; }

    InstallHost m_host;
};

// Three payloads one after the other into one folder: every file any of them
// wrote that is still there is recorded, each once, and the files the newest
// payload writes come first, as in a fresh script.
TEST_F(UpgradeTest, EachInstallationRecordsWhatTheEarlierOnesLeft)
{
    ASSERT_TRUE(Install({{"a.txt", "a1"}, {"b.txt", "b1"}, {"c.txt", "c1"}}));
    ASSERT_TRUE(Install({{"b.txt", "b2"}, {"d.txt", "d2"}}));
    std::vector<std::string> expected = {P("b.txt"), P("d.txt"), P("a.txt"), P("c.txt")};
    std::vector<std::string> extras = Extras();
    expected.insert(expected.end(), extras.begin(), extras.end());
    EXPECT_EQ(FileLines(), expected);
    EXPECT_EQ(ReadFileBytes(g_strInstallDir + "a.txt"), "a1");
    EXPECT_EQ(ReadFileBytes(g_strInstallDir + "b.txt"), "b2");

    // One of the earlier files is gone meanwhile, another is written again.
    DeleteFileA((g_strInstallDir + "c.txt").c_str());
    ASSERT_TRUE(Install({{"a.txt", "a3"}}));
    expected = {P("a.txt"), P("b.txt"), P("d.txt")};
    expected.insert(expected.end(), extras.begin(), extras.end());
    EXPECT_EQ(FileLines(), expected);

    // The rest of the script is a fresh one's: links, group, desktop, messages.
    std::string script = Script();
    const std::string tail = ExpectedProductScript(g_strInstallDir, ShellFolder(CSIDL_COMMON_PROGRAMS),
                                                   ShellFolder(CSIDL_DESKTOPDIRECTORY));
    const std::string fromFolderLine = tail.substr(tail.find("U0,"));
    EXPECT_EQ(script.substr(script.find("U0,")), fromFolderLine);
}

TEST_F(UpgradeTest, InstallingTheSamePayloadAgainGivesTheSameScript)
{
    const std::vector<ZipItem> items = {{"Tarvexion.exe", "exe"}, {"Help.chm", "chm"}, {"SpecsList.ini", "ini"}};
    ASSERT_TRUE(Install(items));
    const std::string fresh = Script();
    ASSERT_TRUE(Install(items));
    EXPECT_EQ(Script(), fresh);
    // A read-only, hidden script left by the first is read all the same.
    SetFileAttributesA((g_strInstallDir + kScriptFileName).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(Install({{"Tarvexion.exe", "exe"}}));
    std::vector<std::string> expected = {P("Tarvexion.exe"), P("Help.chm")};
    std::vector<std::string> extras = Extras();
    expected.insert(expected.end(), extras.begin(), extras.end());
    EXPECT_EQ(FileLines(), expected);
}

// A run that stops (here the user cancels at a file another program holds)
// still records the earlier files, so that an uninstall removes them too.
TEST_F(UpgradeTest, ARunThatStopsStillRecordsTheEarlierFiles)
{
    ASSERT_TRUE(Install({{"a.txt", "a1"}, {"held.txt", "h1"}, {"c.txt", "c1"}}));
    HANDLE hHeld = CreateFileA((g_strInstallDir + "held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    {
        MessageBoxWatcher watcher(IDCANCEL);
        EXPECT_FALSE(Install({{"new.txt", "n"}, {"held.txt", "h2"}, {"c.txt", "c2"}}));
        EXPECT_EQ(watcher.Seen().size(), 1u);
    }
    CloseHandle(hHeld);
    EXPECT_EQ(ScriptLines(), InFolder({kFirstLine, std::string("J0,2,") + kEntryKey + "\\DisplayName,",
                                       std::string("J0,2,") + kEntryKey + "\\UninstallString,",
                                       std::string("J0,2,") + kEntryKey + ",", "P0,<dir>new.txt,0",
                                       "P0,<dir>a.txt,0", "P0,<dir>held.txt,0", "P0,<dir>c.txt,0"},
                                      g_strInstallDir));
}

// The entry's size counts the files carried over too: they are the product's.
TEST_F(UpgradeTest, TheSizeCountsTheFilesCarriedOver)
{
    ASSERT_TRUE(Install({{"big.bin", std::string(300 * 1024, 'b')}}));
    ASSERT_TRUE(Install({{"small.txt", "s"}}));
    g_uninstallScript.Close();
    const ULONGLONG nBytes = 300 * 1024 + 1 + ReadFileBytes(g_strInstallDir + kScriptFileName).size();
    EXPECT_EQ(EstimatedSize(), DWORD((nBytes + 1023) / 1024));
}

// The earlier script as it may be found, and what of it is carried: the files
// old1.txt, old2.txt and SpecsList.ini are there, the new payload writes new.txt.
TEST_F(UpgradeTest, WhatIsCarriedFromEachKindOfEarlierScript)
{
    const std::string dir = g_strInstallDir;
    const std::string group = ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Ostrevan4.1C";
    const std::string desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
    for (const char* name : {"old1.txt", "old2.txt", "SpecsList.ini", "new.txt"})
        WriteFileBytes(dir + name, name);
    ASSERT_TRUE(CreateDirectoryA((dir + "folder").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((dir + "sub").c_str(), nullptr));
    WriteFileBytes(dir + "sub\\deeper.txt", "deeper");

    const std::vector<std::string> entry = {
        kFirstLine, std::string("J0,2,") + kEntryKey + "\\DisplayName,",
        std::string("J0,2,") + kEntryKey + "\\UninstallString,", std::string("J0,2,") + kEntryKey + ","};
    auto with = [&](std::vector<std::string> lines) {
        lines.insert(lines.begin(), entry.begin(), entry.end());
        return lines;
    };
    const std::string block = ExpectedMessageBlock();
    const struct
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> carried;  // names
        const char* refusal;               // part of the reason nothing is carried
    } cases[] = {
        {"a whole script",
         Joined(InFolder(with({"P0,<dir>old1.txt,0", "P0,<dir>new.txt,0", "P0,<dir>SpecsList.ini,0",
                               "P0,<dir>SpecsList.ini,0", "P0,<dir>Tarvexis.ini,0", "P0,<dir>uninstall.ini,0",
                               "U0," + dir.substr(0, dir.size() - 1) + ",0", "P0," + group + "\\Ostrevware.lnk,0",
                               "P0," + group + "\\\xB0\xEF\xD6\xFA.lnk,0", "P0," + group + "\\\xD0\xB6\xD4\xD8.lnk,0",
                               "U0," + group + ",0", "P0," + desktop + "\\Ostrevware.lnk,0"}),
                         dir)) +
             block,
         {"old1.txt"},
         nullptr},
        {"lines repeated, in other cases",
         Joined(InFolder(with({"P0,<dir>old1.txt,0", "P0,<dir>old2.txt,0", "P0,<dir>old1.txt,0",
                               "P0,<dir>OLD1.TXT,0", "P0,<dir>NEW.TXT,0", "P0,<dir>Old2.Txt,0"}),
                         dir)) +
             block,
         {"old1.txt", "old2.txt"},
         nullptr},
        {"cut short: no message block",
         Joined(InFolder(with({"P0,<dir>old2.txt,0", "P0,<dir>old1.txt,0"}), dir)),
         {"old2.txt", "old1.txt"},
         nullptr},
        {"cut short before the entry's lines", Joined({kFirstLine}), {}, nullptr},
        {"files that are gone", Joined(InFolder(with({"P0,<dir>gone.txt,0", "P0,<dir>old1.txt,0"}), dir)) + block,
         {"old1.txt"},
         nullptr},
        {"a file outside the install folder",
         Joined(InFolder(with({"P0,<dir>old1.txt,0", "P0,C:\\windows\\win.ini,0"}), dir)) + block,
         {},
         "line 6 names a file outside the install folder"},
        {"a file in a folder beside it",
         Joined(InFolder(with({"P0,<dir>old1.txt,0", "P0,<dir>..\\old1.txt,0"}), dir)) + block,
         {},
         "line 6 names an unsafe path"},
        {"a file in a subfolder, which this installer never writes",
         Joined(InFolder(with({"P0,<dir>old1.txt,0", "P0,<dir>sub\\deeper.txt,0"}), dir)) + block,
         {},
         "line 6 names a file outside the install folder"},
        {"a folder where a file is expected",
         Joined(InFolder(with({"P0,<dir>old1.txt,0", "P0,<dir>folder,0"}), dir)) + block,
         {},
         "line 6 names a folder where a file is expected"},
        {"another registry key",
         Joined(InFolder(with({"P0,<dir>old1.txt,0", "J0,2,SOFTWARE\\Microsoft\\Windows,"}), dir)) + block,
         {},
         "line 6 names a registry key"},
        {"another folder",
         Joined(InFolder(with({"P0,<dir>old1.txt,0", "U0,C:\\windows,0"}), dir)) + block,
         {},
         "line 6 names a folder that this installer does not make"},
        {"another product's script",
         Joined(InFolder({"J0,2,SOFTWARE\\Other,", "P0,<dir>old1.txt,0"}, dir)),
         {},
         "line 1 is not the first line"},
        {"a line of no known kind", Joined(InFolder(with({"P0,<dir>old1.txt,0", "X0,<dir>old2.txt,0"}), dir)) + block,
         {},
         "line 6 is of no known kind"},
        {"a last line without CR LF", Joined(InFolder(with({"P0,<dir>old1.txt,0"}), dir)) + "P0," + dir + "old2.txt,0",
         {},
         "line 6 does not end with CR LF"},
        {"a message block cut short", Joined(InFolder(with({"P0,<dir>old1.txt,0"}), dir)) + block.substr(0, 40),
         {},
         "does not end with CR LF"},
        {"an incomplete message block",
         Joined(InFolder(with({"P0,<dir>old1.txt,0"}), dir)) + block.substr(0, block.find("A42")),
         {},
         "the message block is incomplete"},
        // Written in UTF-8, as an editor might save it: the euro sign's last byte
        // is no character of code page 936.
        {"another code page", Joined(InFolder(with({"P0,<dir>old1.txt,0", "P0,<dir>\xE2\x82\xAC.txt,0"}), dir)) + block,
         {},
         "line 6 names an unsafe path"},
        {"nothing at all", "", {}, "it is empty"},
    };
    const std::vector<std::string> named = {"new.txt", "uninstall.ini", "SpecsList.ini", "Tarvexis.ini"};
    for (const auto& c : cases)
    {
        std::string error;
        std::vector<EarlierFile> files = FilesToCarry(c.bytes, dir, named, &error);
        std::vector<std::string> carried;
        for (const EarlierFile& file : files)
        {
            carried.push_back(file.path.substr(dir.size()));
            EXPECT_EQ(file.nSize, ReadFileBytes(file.path).size()) << c.what;
        }
        EXPECT_EQ(carried, c.carried) << c.what;
        if (c.refusal)
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.what << ": " << error;
        else
            EXPECT_EQ(error, "") << c.what;
    }
}

// Other spellings of the same folder and files count as the same: the earlier
// installation may have been given the folder in another case or in 8.3 form.
TEST_F(UpgradeTest, OtherSpellingsOfTheFolderAndTheFiles)
{
    const std::string dir = m_dir.path() + "\\Long Folder Name\\";
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    WriteFileBytes(dir + "Earlier File.txt", "e");
    WriteFileBytes(dir + "New File.txt", "n");
    char shortDir[MAX_PATH + 1] = {}, shortNew[MAX_PATH + 1] = {};
    ASSERT_GT(GetShortPathNameA(dir.c_str(), shortDir, sizeof shortDir), 0u);
    ASSERT_GT(GetShortPathNameA((dir + "New File.txt").c_str(), shortNew, sizeof shortNew), 0u);
    std::string upper = dir;
    CharUpperBuffA(&upper[0], DWORD(upper.size()));
    const std::string bytes = Joined({kFirstLine, "P0," + std::string(shortNew) + ",0",
                                      "P0," + std::string(shortDir) + "Earlier File.txt,0",
                                      "P0," + upper + "EARLIER FILE.TXT,0",
                                      "U0," + upper.substr(0, upper.size() - 1) + ",0"}) +
                              ExpectedMessageBlock();
    std::string error;
    std::vector<EarlierFile> files = FilesToCarry(bytes, dir, {"New File.txt", "uninstall.ini"}, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, std::string(shortDir) + "Earlier File.txt");
    EXPECT_TRUE(files[0].name == L"Earlier File.txt");
}

// A drive root as the install folder: its line is "U0,C:,0", and only files
// right in it are the installation's.
TEST_F(UpgradeTest, ADriveRootAsTheInstallFolder)
{
    const std::string name = "ostrevan_upgrade_root_test.txt";
    WriteFileBytes("C:\\" + name, "root");
    const std::string bytes =
        Joined({kFirstLine, "P0,C:\\" + name + ",0", "P0,C:\\uninstall.ini,0", "U0,C:,0"}) + ExpectedMessageBlock();
    std::string error;
    std::vector<EarlierFile> files = FilesToCarry(bytes, "C:\\", {"uninstall.ini"}, &error);
    DeleteFileA(("C:\\" + name).c_str());
    EXPECT_EQ(error, "");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, "C:\\" + name);
    // Elsewhere the same lines are another folder's.
    EXPECT_TRUE(FilesToCarry(bytes, g_strInstallDir, {}, &error).empty());
    EXPECT_NE(error.find("line 2 names a file outside the install folder"), std::string::npos) << error;
}

}  // namespace
