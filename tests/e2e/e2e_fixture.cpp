/*
 * Helpers and fixtures for the end-to-end tests, which drive setup.exe and the installed
 * uninstaller from outside their process. Pages of the wizard are told apart by which control ids
 * they hold. The machine's state (files on D:, the Start-menu group, the desktop and the product's
 * registry keys) is flattened into text so two snapshots compare as strings. SetupTest::SetUp
 * clears earlier installs, and Start must run before the other members because they use m_wizard
 * and m_process. UninstallTest installs to the default folder, then runs the registered uninstall
 * command and answers its boxes.
 */
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>
#include <vector>

#include "tests/support/folder_rights.h"

namespace e2e {

Page WhichPage(HWND hPage)
{
    // The checks run in order, so a page holding several of these ids counts as the first one
    // matched. A page holding none of them counts as the finish page.
    if (!hPage)
        return kNoPage;
    if (GetDlgItem(hPage, 1003))
        return kLicence;
    if (GetDlgItem(hPage, 1014))
        return kDestination;
    if (GetDlgItem(hPage, 1016))
        return kProgress;
    return kFinishPage;
}

std::string Build()
{
    std::string folder = ModuleFolder();  // build\tests\e2e
    // Drops the last two folder names. For "X\build\tests\e2e", the inner rfind finds the '\'
    // before "e2e"; searching again from just before it finds the one before "tests", leaving
    // "X\build".
    return folder.substr(0, folder.rfind('\\', folder.rfind('\\') - 1));
}

std::string Screens()
{
    std::string dir = ModuleFolder() + "\\screens";
    // If the folder already exists, the call fails and is ignored.
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

std::string ButtonStates(HWND hWizard)
{
    std::string s;
    for (int id : {12323, 12324, 2, 12325})
    {
        HWND b = GetDlgItem(hWizard, id);
        s += std::string(IsShown(b) ? "shown " : "hidden ") + (IsWindowEnabled(b) ? "enabled" : "disabled");
        // A separator goes after every button but the last, so a result looks like "shown enabled
        // | shown enabled | shown enabled | hidden disabled".
        if (id != 12325)
            s += " | ";
    }
    return s;
}

void RemoveKey(HKEY root, const std::string& path)
{
    RegDeleteKeyA(root, path.c_str());
}

void SetupTest::SetUp()
{
    // Each run starts from a machine without the product.
    RemoveTree(kDefaultFolder);
    // Removes the default folder, the two other install folders, both registry keys, the
    // Start-menu group and the desktop shortcut, so each test starts from the same machine.
    RemoveTree("D:\\Inst1");
    RemoveTree("D:\\Inst2");
    RemoveKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend Server");
    RemoveKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C");
    RemoveTree(ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Ostrevan4.1C");
    DeleteFileA((ShellFolder(CSIDL_DESKTOPDIRECTORY) + "\\Ostrevware.lnk").c_str());
}

void SetupTest::Start(const std::string& exe)
{
    // The path is quoted so spaces in the build folder stay inside one argument.
    m_process.reset(new DrivenProcess("\"" + Build() + "\\" + exe + "\""));
    ASSERT_TRUE(m_process->started()) << exe;
    m_wizard = WaitForTopWindow(m_process->pid(), 12323, kWait);
    ASSERT_NE(m_wizard, nullptr) << "no wizard window";
    ASSERT_TRUE(WaitUntil([&] { return WhichPage(ActivePage(m_wizard)) == kLicence; }, kWait));
}

void SetupTest::GoToDestination()
{
    Click(12324);
    ASSERT_TRUE(WaitForPage(kDestination));
}

void SetupTest::TryFolder(const std::string& folder)
{
    // Does not wait for the result; callers check the page, a message box or the focus afterwards.
    SetItemText(PageWindow(), 1013, folder);
    Click(12324);
}

void SetupTest::ExpectFolderFocused()
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Polls the focus in the wizard's own GUI thread for up to 10 s, because the wizard
            // sets the focus asynchronously after rejecting a folder.
            return GetGUIThreadInfo(GetWindowThreadProcessId(m_wizard, nullptr), &info) &&
                   info.hwndFocus == GetDlgItem(PageWindow(), 1013);
        },
        10000));
    DWORD start = 0, end = 0;
    SendMessageA(info.hwndFocus, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    // The whole text must be selected: from 0 to its length.
    EXPECT_EQ(end, DWORD(WindowText(info.hwndFocus).size()));
}

void SetupTest::ExpectButtons(const std::string& expected)
{
    // The result of the wait is ignored; the EXPECT that follows reports the states actually seen
    // when they never match.
    WaitUntil([&] { return ButtonStates(m_wizard) == expected; }, 10000);
    EXPECT_EQ(ButtonStates(m_wizard), expected);
}

void ListTree(const std::string& folder, std::string& out, bool bRecursive)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do
    {
        std::string name = fd.cFileName;
        // In a do-while loop, continue jumps to the loop's condition, so FindNextFileA still
        // advances past "." and "..". Skipping them keeps the recursion from looping.
        if (name == "." || name == "..")
            continue;
        // Adds one full path per line, and directories are listed as well as files. A folder that
        // cannot be opened adds nothing.
        out += folder + "\\" + name + "\n";
        if (bRecursive && (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ListTree(folder + "\\" + name, out);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

std::string SubKeys(const char* path)
{
    std::string out;
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<no key>";
    char name[256];
    for (DWORD i = 0;; ++i)
    {
        // Reset on each pass, because RegEnumKeyExA overwrites it with the length of the name it
        // returned.
        DWORD n = sizeof name;
        // Any failure ends the loop, including the end of the subkeys.
        if (RegEnumKeyExA(h, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        out += std::string(path) + "\\" + name + "\n";
    }
    RegCloseKey(h);
    return out;
}

std::string MachineState()
{
    std::string state;
    ListTree("D:", state);
    ListTree(ShellFolder(CSIDL_COMMON_PROGRAMS), state);
    // Wine may map the desktop to the whole home folder: its top level is enough.
    ListTree(ShellFolder(CSIDL_DESKTOPDIRECTORY), state, false);
    // The order of the parts is fixed so two snapshots can be compared line for line.
    state += SubKeys("SOFTWARE");
    state += SubKeys("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    return state;
}

std::string EntryValues()
{
    return KeyValues(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C");
}

std::string SetupVersionString(const char* name)
{
    std::string exe = Build() + "\\setup.exe";
    DWORD handle = 0, size = GetFileVersionInfoSizeA(exe.c_str(), &handle);
    std::vector<char> info(size);
    char* value = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoA(exe.c_str(), 0, size, info.data()) ||
        !VerQueryValueA(info.data(), (std::string("\\StringFileInfo\\040904B0\\") + name).c_str(),
                        reinterpret_cast<void**>(&value), &length))
        return "<none>";
    // value points into info, so it is copied into the returned string before info is freed.
    return value;
}

std::string FileRightsDiffer(const std::string& folder)
{
    std::string listed, differs;
    ListTree(folder, listed, false);
    // Splits ListTree's output at each newline. Only the folder's top level is checked, subfolders
    // included.
    for (size_t at = 0, end; (end = listed.find('\n', at)) != std::string::npos; at = end + 1)
    {
        std::string path = listed.substr(at, end - at);
        std::string why = ProgramFileRightsDiffer(path);
        if (!why.empty())
            differs += path + ": " + why + "\n";
    }
    return differs;
}

ULONGLONG FolderBytes(const std::string& folder)
{
    ULONGLONG total = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do
    {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            total += (ULONGLONG(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return total;
}

void UninstallTest::InstallDefault()
{
    Start();
    GoToDestination();
    // Accepts the default folder with Next, then answers Yes to the box that follows. The last
    // click, id 12325, is Finish in ButtonStates' order.
    Click(12324);
    Answer(NextBox(), IDYES);
    ASSERT_TRUE(WaitForPage(kFinishPage));
    Click(12325);
    ASSERT_TRUE(m_process->WaitForExit(kWait));
}

std::string UninstallTest::UninstallString()
{
    char text[512] = {};
    // One byte is held back and the buffer starts zeroed, so the text is always terminated.
    DWORD size = sizeof text - 1;
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C", 0,
                      KEY_READ, &h) != ERROR_SUCCESS)
        return std::string();
    RegQueryValueExA(h, "UninstallString", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(h);
    return text;
}

void UninstallTest::StartUninstall(int nAnswer)
{
    // As the installed-programs list starts it: the value is the whole command line.
    m_uninstall.reset(new DrivenProcess(UninstallString()));
    ASSERT_TRUE(m_uninstall->started());
    MessageBoxSeen ask = WaitForMessageBox(m_uninstall->pid(), kWait);
    EXPECT_EQ(ask.caption, "Uninstall");
    EXPECT_EQ(ask.text, "Are you sure you want uninstall Ostrevan4.1C?");
    Answer(ask, nAnswer);
    ASSERT_TRUE(m_uninstall->WaitForExit(kWait));
}

std::string UninstallTest::FinalMessage(std::string* icon)
{
    MessageBoxSeen done = WaitForMessageBoxTitled("Uninstall", kWait);
    if (icon)
        *icon = MessageBoxIcon(done.hwnd);
    Answer(done, IDOK);
    Sleep(1000);  // the copy ends after its last message
    return done.text;
}

}  // namespace e2e
