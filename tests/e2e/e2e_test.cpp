// setup.exe driven from outside, as a user would, in a Wine prefix where D: is a
// folder of the test's own; afterwards files, registry and shortcuts are checked.
#include <fstream>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/product_script.h"

namespace e2e {
namespace {

// Walks the default installation page by page, then checks everything it left behind: the
// byte-exact uninstall.ini, the installed files, both shortcuts, the Language value and the
// uninstall entry.
TEST_F(SetupTest, DefaultInstallationFromFirstPageToFinish)
{
    Start();
    EXPECT_EQ(WindowText(m_wizard), kCaption);
    // 12323, 12324 and 12325 are the property sheet's Back, Next and Finish button IDs, and 2 is
    // IDCANCEL; the same IDs are clicked later in these tests.
    EXPECT_EQ(ItemText(m_wizard, 12323), kBack);
    EXPECT_EQ(ItemText(m_wizard, 12324), kNext);
    EXPECT_EQ(ItemText(m_wizard, 2), kCancel);
    EXPECT_EQ(ItemText(m_wizard, 12325), kFinish);

    // Licence page: the agreement of the 936 table, exactly the resource's bytes.
    ExpectButtons("shown disabled | shown enabled | shown enabled | hidden enabled");
    // The edit control's text is compared with the raw bytes of the resource file, so any
    // conversion or trimming of the licence would fail here.
    EXPECT_EQ(ItemText(PageWindow(), 1003), ReadFileBytes(Build() + "\\res\\license_142.txt"));
    EXPECT_TRUE(IsChecked(PageWindow(), 1004));
    Snap("1-licence");

    GoToDestination();
    ExpectButtons("shown enabled | shown enabled | shown enabled | hidden enabled");
    EXPECT_EQ(ItemText(PageWindow(), 1013), kDefaultFolder);
    Snap("2-destination");

    // Escape and Enter typed in the folder box belong to the page, which ignores them.
    HWND edit = GetDlgItem(PageWindow(), 1013);
    // Each key gets a key-down and a key-up posted straight to the edit control, the way typing
    // would deliver them, so the page's own handling is what gets tested.
    for (WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)})
    {
        PostMessageA(edit, WM_KEYDOWN, key, 0x00010001);
        // The key-up lParam sets bits 30 and 31 (previous state down, key released), which a real
        // release carries.
        PostMessageA(edit, WM_KEYUP, key, 0xC0010001);
    }
    // Posted messages are handled later, so the pause gives the wizard time to react; only then
    // can the absence of a box, a page change or an exit mean anything.
    Sleep(1500);
    EXPECT_TRUE(NoMessageBox(m_process->pid()));
    EXPECT_EQ(Current(), kDestination);
    EXPECT_TRUE(m_process->IsRunning());

    Click(12324);
    MessageBoxSeen ask = NextBox();
    EXPECT_EQ(ask.caption, "Install");
    // The question puts the typed path, a blank line and the table's text together in one message.
    EXPECT_EQ(ask.text, std::string(kDefaultFolder) + "\n\n" + kSlot23);
    Answer(ask, IDYES);

    // The progress page passes quickly; a picture of it is taken when it can be.
    if (WaitUntil([&] { return Current() == kProgress || Current() == kFinishPage; }, kWait) && Current() == kProgress)
    {
        ExpectButtons("shown disabled | shown disabled | shown disabled | hidden enabled");
        Snap("3-progress");
    }
    // Whether or not the progress page was caught, the finish page must come; the finish page
    // appears in every later step, so the test stops if it never comes.
    ASSERT_TRUE(WaitForPage(kFinishPage));
    ExpectButtons("hidden enabled | hidden disabled | hidden enabled | shown enabled");
    EXPECT_EQ(ItemText(PageWindow(), 1008), kSlot51);
    EXPECT_EQ(ItemText(PageWindow(), 1009), kSlot52);
    Snap("4-finish");

    Click(12325);
    // The installer must have exited before its output is read, or the files checked below may
    // still be open or incomplete.
    ASSERT_TRUE(m_process->WaitForExit(kWait));

    std::string dir = std::string(kDefaultFolder) + "\\";
    // Both the shortcut folders are looked up on this machine, so the expected script follows the
    // prefix's own shell folders.
    EXPECT_EQ(ReadFileBytes(dir + "uninstall.ini"),
              ExpectedProductScript(dir, ShellFolder(CSIDL_COMMON_PROGRAMS), ShellFolder(CSIDL_DESKTOPDIRECTORY)));
    for (const char* name : {"Tarvexion.exe", "Help.chm", "uninstall.exe", "SpecsList.ini", "Tarvexion.dll"})
        EXPECT_TRUE(FileExists(dir + name)) << name;
    EXPECT_TRUE(FileExists(ShellFolder(CSIDL_DESKTOPDIRECTORY) + "\\Ostrevware.lnk"));
    EXPECT_TRUE(FileExists(ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Ostrevan4.1C\\\xD0\xB6\xD4\xD8.lnk"));

    HKEY h;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend Server", 0, KEY_READ, &h), ERROR_SUCCESS);
    // value starts at 0 and the query's result goes unchecked, so a missing Language value shows
    // up as 0 at the check below.
    DWORD value = 0, size = sizeof value;
    RegQueryValueExA(h, "Language", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(h);
    EXPECT_EQ(value, 936u);
    char text[512] = {};
    // size still holds what the DWORD query left in it and must be reset to the buffer's length
    // before the string query.
    size = sizeof text;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C",
                            0, KEY_READ, &h),
              ERROR_SUCCESS);
    RegQueryValueExA(h, "UninstallString", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(h);
    EXPECT_STREQ(text, ("\"" + dir + "uninstall.exe\"").c_str());
}

TEST_F(SetupTest, LicenceMustBeAcceptedAndCancelAsksFirst)
{
    Start();
    // The click is posted, so the radio button is polled until it reports checked, for at most
    // 10000 ms.
    ClickButton(PageWindow(), 1005);
    ASSERT_TRUE(WaitUntil([&] { return IsChecked(PageWindow(), 1005); }, 10000));
    Click(12324);
    MessageBoxSeen refused = NextBox();
    EXPECT_EQ(refused.caption, "Install");
    EXPECT_EQ(refused.text, kSlot24);
    EXPECT_EQ(MessageBoxIcon(refused.hwnd), "information");
    EXPECT_EQ(MessageBoxButtons(refused.hwnd), "OK");
    Answer(refused, IDOK);
    // After the refusal is dismissed, the wizard stays on the licence page instead of moving on.
    EXPECT_EQ(Current(), kLicence);

    // Cancel on the licence page, answered No: the wizard stays.
    Click(2);
    MessageBoxSeen ask = NextBox();
    EXPECT_EQ(ask.text, kSlot2);
    EXPECT_EQ(MessageBoxIcon(ask.hwnd), "question");
    EXPECT_EQ(MessageBoxButtons(ask.hwnd), "Yes No");
    Answer(ask, IDNO);
    EXPECT_EQ(Current(), kLicence);

    ClickButton(PageWindow(), 1004);
    ASSERT_TRUE(WaitUntil([&] { return IsChecked(PageWindow(), 1004); }, 10000));
    GoToDestination();

    // Cancel on the destination page asks the licence page's question.
    Click(2);
    ask = NextBox();
    EXPECT_EQ(ask.text, kSlot2);
    Answer(ask, IDNO);
    EXPECT_EQ(Current(), kDestination);
    Click(2);
    Answer(NextBox(), IDYES);
    ASSERT_TRUE(m_process->WaitForExit(kWait));
    // Cancelling before the install question is answered must leave neither the folder nor the
    // product's key.
    EXPECT_FALSE(FileExists(kDefaultFolder));
    HKEY h;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend Server", 0, KEY_READ, &h), ERROR_SUCCESS);

    // Cancelled on the first page.
    Start();
    Click(2);
    Answer(NextBox(), IDYES);
    EXPECT_TRUE(m_process->WaitForExit(kWait));
}

TEST_F(SetupTest, InvalidFoldersAreRefusedAndFocused)
{
    Start();
    GoToDestination();
    // Refused in turn: empty, blanks only, relative, rooted with no drive, UNC, a doubled
    // backslash inside, after the drive, and inside a padded path.
    const char* invalid[] = {"", "   ", "folder", "\\folder", "\\\\server\\share", "D:\\a\\\\b", "D:\\\\",
                             " D:\\x\\\\ "};
    for (const char* folder : invalid)
    {
        TryFolder(folder);
        MessageBoxSeen box = NextBox();
        EXPECT_EQ(box.caption, "Install") << folder;
        EXPECT_EQ(box.text, kSlot22) << "[" << folder << "]";
        EXPECT_EQ(MessageBoxIcon(box.hwnd), "stop");
        EXPECT_EQ(MessageBoxButtons(box.hwnd), "OK");
        Answer(box, IDOK);
        EXPECT_EQ(Current(), kDestination);
        // After each refusal the folder box gets the focus back, so the next TryFolder types into
        // the same control.
        ExpectFolderFocused();
    }

    // 1:\x passes the drive test, is missing, and cannot be created.
    TryFolder("1:\\x");
    MessageBoxSeen ask = NextBox();
    EXPECT_EQ(ask.text, std::string("1:\\x\n\n") + kSlot23);
    EXPECT_EQ(MessageBoxIcon(ask.hwnd), "question");
    EXPECT_EQ(MessageBoxButtons(ask.hwnd), "Yes No");
    Answer(ask, IDYES);
    MessageBoxSeen failed = NextBox();
    // This box comes from the framework and not the table, so its caption is the program's name
    // and its text is English.
    EXPECT_EQ(failed.caption, "setup");
    EXPECT_EQ(failed.text, "Could not create folder:\n1:\\x");
    EXPECT_EQ(MessageBoxIcon(failed.hwnd), "none");
    EXPECT_EQ(MessageBoxButtons(failed.hwnd), "OK");
    Answer(failed, IDOK);
    ExpectFolderFocused();

    // No is an answer too: nothing is created.
    TryFolder("D:\\Inst1");
    Answer(NextBox(), IDNO);
    EXPECT_EQ(Current(), kDestination);
    EXPECT_FALSE(FileExists("D:\\Inst1"));
    ExpectFolderFocused();
}

TEST_F(SetupTest, TrailingBackslashAndBlanksAreTidied)
{
    const struct
    {
        const char* typed;
        const char* dir;
    } cases[] = {{"D:\\Inst1\\", "D:\\Inst1\\"}, {"  D:\\Inst2 \t", "D:\\Inst2\\"}};
    for (const auto& c : cases)
    {
        Start();
        GoToDestination();
        TryFolder(c.typed);
        Answer(NextBox(), IDYES);
        ASSERT_TRUE(WaitForPage(kFinishPage)) << c.typed;
        Click(12325);
        ASSERT_TRUE(m_process->WaitForExit(kWait));
        std::string script = ReadFileBytes(std::string(c.dir) + "uninstall.ini");
        EXPECT_NE(script.find(std::string("\r\nP0,") + c.dir + "Tarvexion.exe,0\r\n"), std::string::npos) << c.typed;
        // No doubled backslash may appear anywhere in the script, which would happen if the
        // folder's backslash and a joining one were both kept.
        EXPECT_EQ(script.find("\\\\"), std::string::npos) << c.typed;
    }
}

TEST_F(SetupTest, AnExistingPlainFileIsTakenAsTheFolder)
{
    std::string file = "D:\\plainfile";
    // The empty file is created and closed at once, so the installer meets a plain file, not an
    // open one, where it expects a folder.
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
    Start();
    GoToDestination();
    TryFolder(file);
    // It exists, so there is no question; no file can be made inside it: the
    // first one is named, and Cancel ends the installation.
    MessageBoxSeen ask = NextBox();
    EXPECT_EQ(ask.caption, "Install");
    // Only the start of the text is fixed (find returns 0): the file path followed by a blank
    // line, with whatever the rest is.
    EXPECT_EQ(ask.text.find(file + "\\Tarvexion.exe\n\n"), 0u) << ask.text;
    // Cancel on the failed file ends the run with kSlot21, and the process exits without reaching
    // the finish page.
    Answer(ask, IDCANCEL);
    MessageBoxSeen box = NextBox();
    EXPECT_EQ(box.caption, "Install");
    EXPECT_EQ(box.text, kSlot21);
    EXPECT_EQ(MessageBoxIcon(box.hwnd), "stop");
    EXPECT_EQ(MessageBoxButtons(box.hwnd), "OK");
    Answer(box, IDOK);
    EXPECT_TRUE(m_process->WaitForExit(kWait));
    DeleteFileA(file.c_str());
}

TEST_F(SetupTest, DamagedPayloadReportsTheArchiveErrorThenFails)
{
    // A build whose payload is damaged, started in place of setup.exe. Its caption below is its
    // own program name.
    Start("tests\\e2e\\setup_damaged.exe");
    GoToDestination();
    Click(12324);
    Answer(NextBox(), IDYES);
    MessageBoxSeen archive = NextBox();
    EXPECT_EQ(archive.caption, "setup_damaged");
    EXPECT_EQ(archive.text, "Could not unzip file at the specified position from the archive !");
    Answer(archive, IDOK);
    MessageBoxSeen failed = NextBox();
    EXPECT_EQ(failed.caption, "Install");
    EXPECT_EQ(failed.text, kSlot21);
    // Licence, destination and progress pages only: the finish page was never made.
    EXPECT_EQ(PageWindows(m_wizard).size(), 3u);
    Answer(failed, IDOK);
    EXPECT_TRUE(m_process->WaitForExit(kWait));
    // Extraction stops at the damaged entry: the first file is in place, and a later one never
    // arrives.
    EXPECT_TRUE(FileExists(std::string(kDefaultFolder) + "\\Tarvexion.exe"));
    EXPECT_FALSE(FileExists(std::string(kDefaultFolder) + "\\Help.chm"));
}

// Run by the test script after it has removed drive D: from the prefix.
TEST(NoDriveD, DefaultFolderCannotBeCreated)
{
    if (GetDriveTypeA("D:\\") != DRIVE_NO_ROOT_DIR)
        GTEST_SKIP() << "drive D: exists in this run";
    DrivenProcess process("\"" + Build() + "\\setup.exe\"");
    // The wizard is found as the process's top window that has item 12323, since there is no
    // fixture here to find it.
    HWND wizard = WaitForTopWindow(process.pid(), 12323, kWait);
    ASSERT_NE(wizard, nullptr);
    ClickButton(wizard, 12324);
    // Next is clicked before the page is checked, and the click is posted, so the active page is
    // polled until it is the destination page.
    ASSERT_TRUE(WaitUntil([&] { return WhichPage(ActivePage(wizard)) == kDestination; }, kWait));
    ClickButton(wizard, 12324);
    Answer(WaitForMessageBox(process.pid(), kWait), IDYES);
    MessageBoxSeen failed = WaitForMessageBox(process.pid(), kWait);
    // With no drive D:, the default folder fails when it is created, after Yes, and the wizard
    // stays on the destination page.
    EXPECT_EQ(failed.text, std::string("Could not create folder:\n") + kDefaultFolder);
    Answer(failed, IDOK);
    EXPECT_EQ(WhichPage(ActivePage(wizard)), kDestination);
}

}  // namespace
}  // namespace e2e
