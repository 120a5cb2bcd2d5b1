// Installations off the happy path, driven from outside: over a running copy
// of the product, and into a drive root.
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/folder_rights.h"

namespace e2e {
namespace {

const char* const kFiles[] = {"Tarvexion.exe", "Help.chm", "uninstall.exe", "SpecsList.ini", "Tarvexion.dll"};

// The product's main window, once its program shows it.
HWND ProductWindow(DWORD pid)
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = FindWindowA("TarvexionMain", nullptr);
            DWORD owner = 0;
            if (found)
                GetWindowThreadProcessId(found, &owner);
            return found && owner == pid && IsWindowVisible(found);
        },
        kWait);
    return found;
}

class ReinstallTest : public UninstallTest
{
protected:
    // Starts setup.exe again over the installed product and presses Next on
    // the destination page (the folder exists: no question); returns the
    // question about the first file that cannot be written.
    MessageBoxSeen ReinstallUntilAsked()
    {
        Start();
        GoToDestination();
        Click(12324);
        return NextBox();
    }
};

TEST_F(ReinstallTest, RunningProductIsNamedWithTheReasonAndRetriedOnceClosed)
{
    InstallDefault();
    const std::string script = ReadFileBytes(kDir + "uninstall.ini");
    ASSERT_EQ(script, ExpectedProductScript(kDir, ShellFolder(CSIDL_COMMON_PROGRAMS),
                                            ShellFolder(CSIDL_DESKTOPDIRECTORY)));
    std::vector<std::string> files;
    for (const char* name : kFiles)
        files.push_back(ReadFileBytes(kDir + name));

    DrivenProcess product("\"" + kDir + "Tarvexion.exe\"");
    HWND hProduct = ProductWindow(product.pid());
    ASSERT_NE(hProduct, nullptr);

    // Cancel: the run ends as any failed installation does.
    MessageBoxSeen ask = ReinstallUntilAsked();
    EXPECT_EQ(ask.caption, "Install");
    const std::string named = kDir + "Tarvexion.exe\n\n";
    EXPECT_EQ(ask.text.substr(0, named.size()), named) << ask.text;
    EXPECT_GT(ask.text.size(), named.size()) << "no reason given";
    SaveWindowPicture(ask.hwnd, Screens() + "\\reinstall-retry.bmp");
    EXPECT_TRUE(GetDlgItem(ask.hwnd, IDRETRY) && GetDlgItem(ask.hwnd, IDCANCEL));
    Answer(ask, IDCANCEL);
    MessageBoxSeen failed = NextBox();
    EXPECT_EQ(failed.text, kSlot21);
    Answer(failed, IDOK);
    ASSERT_TRUE(m_process->WaitForExit(kWait));
    EXPECT_EQ(ReadFileBytes(kDir + "Tarvexion.dll"), files.back());

    // Retry after the program was closed: the same installation as the first.
    ask = ReinstallUntilAsked();
    EXPECT_EQ(ask.text.substr(0, named.size()), named) << ask.text;
    PostMessageA(hProduct, WM_CLOSE, 0, 0);
    ASSERT_TRUE(product.WaitForExit(kWait));
    Answer(ask, IDRETRY);
    ASSERT_TRUE(WaitForPage(kFinishPage));
    Click(12325);
    ASSERT_TRUE(m_process->WaitForExit(kWait));
    EXPECT_EQ(ReadFileBytes(kDir + "uninstall.ini"), script);
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(ReadFileBytes(kDir + kFiles[i]) == files[i]) << kFiles[i];
}

TEST_F(UninstallTest, InstallationCancelledAtAFileCanStillBeUninstalled)
{
    // Another program holds the payload's last file open in an existing folder.
    CreateDirectoryA("D:\\Program Files", nullptr);
    CreateDirectoryA(kDefaultFolder, nullptr);
    const std::string dll = kDir + "Tarvexion.dll";
    HANDLE hHeld = CreateFileA(dll.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    const std::string before = MachineState();

    Start();
    GoToDestination();
    Click(12324);
    MessageBoxSeen ask = NextBox();
    EXPECT_EQ(ask.text.find(dll + "\n\n"), 0u) << ask.text;
    Answer(ask, IDCANCEL);
    MessageBoxSeen failed = NextBox();
    EXPECT_EQ(failed.text, kSlot21);
    Answer(failed, IDOK);
    ASSERT_TRUE(m_process->WaitForExit(kWait));
    CloseHandle(hHeld);

    // The record the failed run left: its first lines, no message block.
    const std::string script = ReadFileBytes(kDir + "uninstall.ini");
    const std::string full = ExpectedProductScript(kDir, ShellFolder(CSIDL_COMMON_PROGRAMS),
                                                   ShellFolder(CSIDL_DESKTOPDIRECTORY));
    ASSERT_LT(script.size(), full.size());
    EXPECT_EQ(script, full.substr(0, script.size()));
    EXPECT_NE(script.find("\r\nP0," + kDir + "SpecsList.ini,0\r\n"), std::string::npos) << script;
    EXPECT_EQ(script.find("Tarvexion.dll"), std::string::npos) << script;

    // The uninstaller still removes what the run made, and says what it cannot know.
    m_uninstall.reset(new DrivenProcess(UninstallString()));
    MessageBoxSeen question = WaitForMessageBox(m_uninstall->pid(), kWait);
    EXPECT_NE(question.text.find("did not finish"), std::string::npos) << question.text;
    Answer(question, IDYES);
    ASSERT_TRUE(m_uninstall->WaitForExit(kWait));
    std::string text = FinalMessage();
    EXPECT_NE(text.find("may remain"), std::string::npos) << text;
    // The other program's file keeps the install folder, which is said, and so
    // the uninstallation did not succeed in full.
    EXPECT_EQ(text.find("Not removed:\n" + std::string(kDefaultFolder) + "\n"), 0u) << text;
    EXPECT_EQ(text.find("Uninstall succeed!"), std::string::npos) << text;
    EXPECT_EQ(MachineState(), before);
    EXPECT_EQ(ReadFileBytes(dll), "");
}

TEST_F(UninstallTest, DriveRootAsInstallFolderAndItsUninstallation)
{
    // Nothing of an earlier run that stopped: the files are new ones.
    for (const char* name : kFiles)
        DeleteFileA((std::string("C:\\") + name).c_str());
    DeleteFileA("C:\\uninstall.ini");
    Start();
    GoToDestination();
    TryFolder("C:\\");
    ASSERT_TRUE(WaitForPage(kFinishPage));
    Click(12325);
    ASSERT_TRUE(m_process->WaitForExit(kWait));

    std::string script = ReadFileBytes("C:\\uninstall.ini");
    EXPECT_EQ(script, ExpectedProductScript("C:\\", ShellFolder(CSIDL_COMMON_PROGRAMS),
                                            ShellFolder(CSIDL_DESKTOPDIRECTORY)));
    EXPECT_NE(script.find("\r\nU0,C:,0\r\n"), std::string::npos);
    for (const char* name : kFiles)
        EXPECT_TRUE(FileExists(std::string("C:\\") + name)) << name;
    EXPECT_EQ(UninstallString(), "\"C:\\uninstall.exe\"");
    // In the root, where every user may create and change files, the product's
    // files have a program file's rights.
    for (const char* name : kFiles)
        EXPECT_EQ(ProgramFileRightsDiffer(std::string("C:\\") + name), "") << name;
    EXPECT_EQ(ProgramFileRightsDiffer("C:\\uninstall.ini"), "");

    // The uninstaller removes the product's files from the root, and the root stays.
    StartUninstall(IDYES);
    EXPECT_EQ(FinalMessage(), "Uninstall succeed!");
    for (const char* name : kFiles)
        EXPECT_FALSE(FileExists(std::string("C:\\") + name)) << name;
    EXPECT_FALSE(FileExists("C:\\uninstall.ini"));
    EXPECT_TRUE(FileExists("C:\\windows"));
    EXPECT_FALSE(FileExists(ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Ostrevan4.1C"));
    for (const char* name : kFiles)
        DeleteFileA((std::string("C:\\") + name).c_str());
    DeleteFileA("C:\\uninstall.ini");
}

}  // namespace
}  // namespace e2e
