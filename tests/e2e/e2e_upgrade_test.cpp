// A product installed more than once into one folder: an upgrade to a changed
// set of files, and setup run again over the same ones, then one uninstall;
// and links someone put under the names of the files the installer writes.
#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

// Text slot 55: a link is in the way (此名称是指向其他文件或文件夹的链接……).
constexpr char kSlot55[] =
    "\xB4\xCB\xC3\xFB\xB3\xC6\xCA\xC7\xD6\xB8\xCF\xF2\xC6\xE4\xCB\xFB\xCE\xC4\xBC\xFE\xBB\xF2\xCE\xC4\xBC\xFE\xBC\xD0"
    "\xB5\xC4\xC1\xB4\xBD\xD3\xA3\xA8\xD3\xB2\xC1\xB4\xBD\xD3\xA1\xA2\xB7\xFB\xBA\xC5\xC1\xB4\xBD\xD3\xBB\xF2\xC1\xAA"
    "\xBD\xD3\xB5\xE3\xA3\xA9\xA3\xAC\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2\xB2\xBB\xBB\xE1\xCD\xA8\xB9\xFD\xCB\xFC\xD0\xB4"
    "\xC8\xEB\xA1\xA3\xC7\xEB\xC9\xBE\xB3\xFD\xCB\xFC\xA3\xAC\xC8\xBB\xBA\xF3\xD1\xA1\xD4\xF1\xA1\xB0\xD6\xD8\xCA\xD4"
    "\xA1\xB1\xA1\xA3";

std::vector<std::string> Lines(const std::string& script)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = script.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(script.substr(start, end - start));
    return lines;
}

class UpgradeTest : public UninstallTest
{
protected:
    // A setup.exe run into the folder that is there now: no question, straight
    // to the finish page.
    void InstallAgain(const std::string& exe)
    {
        Start(exe);
        GoToDestination();
        Click(12324);
        ASSERT_TRUE(WaitForPage(kFinishPage));
        Click(12325);
        ASSERT_TRUE(m_process->WaitForExit(kWait));
    }
};

// The default setup.exe, then setup_upgrade.exe, built from a folder that has
// the default files without Help.chm and one new file: the second script
// records Help.chm again, after its own files, and one uninstall removes
// everything both wrote.
TEST_F(UpgradeTest, AnUpgradeThenOneUninstallLeavesNothing)
{
    CreateDirectoryA("D:\\Program Files", nullptr);
    const std::string before = MachineState();
    InstallDefault();
    InstallAgain("tests\\e2e\\setup_upgrade.exe");

    EXPECT_EQ(ReadFileBytes(kDir + "small0000.txt"),
              ReadFileBytes(Build() + "\\tests\\e2e\\folder-payloads\\upgrade\\small0000.txt"));
    EXPECT_TRUE(FileExists(kDir + "Help.chm"));  // the first installation's
    const std::vector<std::string> lines = Lines(ReadFileBytes(kDir + "uninstall.ini"));
    ASSERT_GT(lines.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 14),
              (std::vector<std::string>{"P0," + kDir + "uninstall.exe,0", "P0," + kDir + "SpecsList.ini,0",
                                        "P0," + kDir + "Tarvexion.dll,0", "P0," + kDir + "Tarvexion.exe,0",
                                        "P0," + kDir + "small0000.txt,0", "P0," + kDir + "Help.chm,0",
                                        "P0," + kDir + "SpecsList.ini,0", "P0," + kDir + "Tarvexis.ini,0",
                                        "P0," + kDir + "uninstall.ini,0", "U0," + std::string(kDefaultFolder) + ",0"}));

    StartUninstall(IDYES);
    EXPECT_EQ(FinalMessage(), "Uninstall succeed!");
    EXPECT_EQ(MachineState(), before);
}

// Setup run again over the same files (a user who lost one, say) writes the
// very script a fresh installation writes, and one uninstall still removes all.
TEST_F(UpgradeTest, SetupAgainOverTheSameFilesWritesTheSameScript)
{
    CreateDirectoryA("D:\\Program Files", nullptr);
    const std::string before = MachineState();
    InstallDefault();
    const std::string fresh = ReadFileBytes(kDir + "uninstall.ini");
    EXPECT_EQ(fresh, ExpectedProductScript(kDir, ShellFolder(CSIDL_COMMON_PROGRAMS),
                                           ShellFolder(CSIDL_DESKTOPDIRECTORY)));
    DeleteFileA((kDir + "Help.chm").c_str());
    InstallAgain("setup.exe");
    EXPECT_EQ(ReadFileBytes(kDir + "uninstall.ini"), fresh);
    EXPECT_TRUE(FileExists(kDir + "Help.chm"));

    StartUninstall(IDYES);
    EXPECT_EQ(FinalMessage(), "Uninstall succeed!");
    EXPECT_EQ(MachineState(), before);
}

// Every user may create files on D:'s root, and so in a D:\Program Files that
// was there before. One of them puts, under a name the installer writes, a
// second name of a file of their own (a hard link, which Wine makes as Unix
// does): the installer, run as an administrator, must neither empty nor write
// nor give its rights to that file. It says what is in the way, and Retry
// goes on once the link is gone. (Symbolic links and junctions are reparse
// points, which Wine does not show: those are checked through a seam in the
// engine's tests.)
TEST_F(SetupTest, LinksPutUnderTheInstallersFileNamesLeaveTheirFilesAsTheyWere)
{
    const std::string dir = std::string(kDefaultFolder) + "\\";
    const std::string theirs = "D:\\theirs.txt";
    CreateDirectoryA("D:\\Program Files", nullptr);
    CreateDirectoryA(kDefaultFolder, nullptr);
    DeleteFileA(theirs.c_str());
    WriteFileBytes(theirs, "someone else's file");
    ASSERT_TRUE(CreateHardLinkA((dir + "uninstall.ini").c_str(), theirs.c_str(), nullptr));

    // The script's name, on the destination page: Cancel stays there.
    Start();
    GoToDestination();
    Click(12324);
    MessageBoxSeen ask = NextBox();
    EXPECT_EQ(ask.caption, "Install");
    EXPECT_EQ(ask.text, dir + "uninstall.ini\n\n" + kSlot55);
    EXPECT_EQ(MessageBoxIcon(ask.hwnd), "warning");
    EXPECT_EQ(MessageBoxButtons(ask.hwnd), "Retry Cancel");
    SaveWindowPicture(ask.hwnd, Screens() + "\\link-in-the-way.bmp");
    Answer(ask, IDCANCEL);
    EXPECT_TRUE(WaitForPage(kDestination));
    ExpectFolderFocused();
    EXPECT_EQ(ReadFileBytes(theirs), "someone else's file");

    // Asked again, the user removes it and chooses Retry; now a payload file's
    // name is taken the same way: Cancel fails the installation.
    Click(12324);
    ask = NextBox();
    EXPECT_EQ(ask.text, dir + "uninstall.ini\n\n" + kSlot55);
    ASSERT_TRUE(DeleteFileA((dir + "uninstall.ini").c_str()));
    ASSERT_TRUE(CreateHardLinkA((dir + "Help.chm").c_str(), theirs.c_str(), nullptr));
    Answer(ask, IDRETRY);
    ask = NextBox();
    EXPECT_EQ(ask.text, dir + "Help.chm\n\n" + kSlot55);
    Answer(ask, IDCANCEL);
    ask = NextBox();
    EXPECT_EQ(ask.text, kSlot21);
    Answer(ask, IDOK);
    ASSERT_TRUE(m_process->WaitForExit(kWait));
    EXPECT_EQ(ReadFileBytes(theirs), "someone else's file");
    EXPECT_EQ(ReadFileBytes(dir + "Help.chm"), "someone else's file");
    const std::string script = ReadFileBytes(dir + "uninstall.ini");
    EXPECT_NE(script.find("P0," + dir + "Tarvexion.exe,0\r\n"), std::string::npos) << script;
    EXPECT_EQ(script.find("Help.chm"), std::string::npos) << script;
    DeleteFileA(theirs.c_str());
}

}  // namespace
}  // namespace e2e
