// The installed uninstall.exe driven from outside after a real installation.
#include <aclapi.h>
#include <sddl.h>

#include <fstream>

#include "framework/code_page.h"
#include "framework/system_error.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/folder_link.h"
#include "tests/support/folder_rights.h"

namespace e2e {
namespace {

// The script's lines, each with its CR LF.
std::vector<std::string> ScriptLines(const std::string& script)
{
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = script.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(script.substr(start, end - start + 2));
    return lines;
}

std::string FirstLines(const std::vector<std::string>& lines, size_t nCount)
{
    std::string bytes;
    for (size_t i = 0; i < nCount && i < lines.size(); ++i)
        bytes += lines[i];
    return bytes;
}

// The system's words for an error, as the uninstaller's last message has them.
std::string Reason(DWORD dwError)
{
    return NarrowLossy(SystemReason(dwError), CP_ACP);
}

// What Windows is to delete or rename at its next start.
std::string PendingAtNextStart()
{
    std::vector<BYTE> data(65536);
    DWORD size = DWORD(data.size());
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &h) !=
        ERROR_SUCCESS)
        return std::string();
    if (RegQueryValueExA(h, "PendingFileRenameOperations", nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS)
        size = 0;
    RegCloseKey(h);
    return std::string(reinterpret_cast<char*>(data.data()), size);
}

// Gives a folder this access list and no inherited one.
bool SetFolderRights(const std::string& path, const wchar_t* sddl)
{
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr))
        return false;
    BOOL bPresent = FALSE, bDefaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(sd, &bPresent, &dacl, &bDefaulted);
    DWORD dwError = SetNamedSecurityInfoA(const_cast<char*>(path.c_str()), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, dacl, nullptr);
    LocalFree(sd);
    return dwError == ERROR_SUCCESS;
}

// Gives a registry key under HKEY_LOCAL_MACHINE this access list.
bool SetKeyRights(const char* key, const wchar_t* sddl)
{
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr))
        return false;
    HKEY h;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, READ_CONTROL | WRITE_DAC, &h);
    if (result == ERROR_SUCCESS)
    {
        result = RegSetKeySecurity(h, DACL_SECURITY_INFORMATION, sd);
        RegCloseKey(h);
    }
    LocalFree(sd);
    return result == ERROR_SUCCESS;
}

// Starts a program with the limited half of this administrator's token, as
// Windows starts one for an administrator who has not agreed to elevate it.
bool StartLimited(const std::string& commandLine, PROCESS_INFORMATION& pi)
{
    HANDLE hToken = nullptr, hPrimary = nullptr;
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return false;
    const bool bLinked = GetTokenInformation(hToken, TokenLinkedToken, &linked, sizeof linked, &size);
    CloseHandle(hToken);
    if (!bLinked)
        return false;
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    const bool bLimited = GetTokenInformation(linked.LinkedToken, TokenElevationType, &type, sizeof type, &size) &&
                          type == TokenElevationTypeLimited &&
                          DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation,
                                           TokenPrimary, &hPrimary);
    CloseHandle(linked.LinkedToken);
    if (!bLimited)
        return false;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    const bool bStarted =
        CreateProcessAsUserA(hPrimary, nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(hPrimary);
    return bStarted;
}

// Starts the uninstaller on the script as it is and returns the text of the box
// it shows first, which it is expected to end with (a refusal).
std::string Refusal(const std::string& dir)
{
    DrivenProcess uninstall("\"" + dir + "uninstall.exe\"");
    MessageBoxSeen box = WaitForMessageBox(uninstall.pid(), kWait);
    EXPECT_EQ(box.caption, "Uninstall");
    Answer(box, IDOK);
    EXPECT_TRUE(uninstall.WaitForExit(kWait));
    return box.text;
}

TEST_F(UninstallTest, RemovesEverythingTheInstallationMade)
{
    // The folder above the install folder is the destination page's, which no
    // script line names: it is there before, as on most machines.
    CreateDirectoryA("D:\\Program Files", nullptr);
    // Started unquoted, the uninstall entry's command would run this first.
    ASSERT_TRUE(CopyFileA((Build() + "\\setup.exe").c_str(), "D:\\Program.exe", FALSE));
    std::string before = MachineState();
    InstallDefault();
    ASSERT_NE(MachineState(), before);
    EXPECT_EQ(UninstallString(), "\"" + kDir + "uninstall.exe\"");
    // What the installed-programs list shows: version and maker as setup.exe's
    // version resource names them, the size of the installed files (the
    // record among them) in KB.
    EXPECT_EQ(EntryValues(), "DisplayIcon sz " + kDir + "Tarvexion.exe,0\n"
                             "DisplayName sz Ostrevan4.1C\n"
                             "DisplayVersion sz " + SetupVersionString("ProductVersion") + "\n"
                             "EstimatedSize dword " + std::to_string((FolderBytes(kDefaultFolder) + 1023) / 1024) + "\n"
                             "InstallLocation sz " + kDir + "\n"
                             "NoModify dword 1\n"
                             "NoRepair dword 1\n"
                             "Publisher sz " + SetupVersionString("CompanyName") + "\n"
                             "UninstallString sz \"" + kDir + "uninstall.exe\"\n");
    EXPECT_EQ(SetupVersionString("CompanyName"), "Korvalend");
    // Every installed file, uninstall.ini too, has a program file's rights.
    EXPECT_EQ(FileRightsDiffer(kDefaultFolder), "");
    StartUninstall(IDYES);
    EXPECT_EQ(FinalMessage(), "Uninstall succeed!");
    EXPECT_EQ(MachineState(), before);
    EXPECT_EQ(EntryValues(), "<no key>");
    HKEY h;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend Server", 0, KEY_READ, &h), ERROR_SUCCESS);
    DeleteFileA("D:\\Program.exe");
}

TEST_F(UninstallTest, NoAtTheQuestionLeavesEverything)
{
    InstallDefault();
    std::string installed = MachineState();
    StartUninstall(IDNO);
    Sleep(1000);
    EXPECT_EQ(MachineState(), installed);
}

TEST_F(UninstallTest, FolderWithAUserFileStays)
{
    InstallDefault();
    {
        std::ofstream notes(kDir + "notes.txt");
        notes << "mine";
    }
    StartUninstall(IDYES);
    std::string text = FinalMessage();
    EXPECT_NE(text.find(std::string(kDefaultFolder) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("possibly need them"), std::string::npos) << text;
    EXPECT_EQ(ReadFileBytes(kDir + "notes.txt"), "mine");
    EXPECT_FALSE(FileExists(kDir + "Tarvexion.exe"));
    EXPECT_FALSE(FileExists(kDir + "uninstall.exe"));
    EXPECT_FALSE(FileExists(kDir + "uninstall.ini"));
}

TEST_F(UninstallTest, FileInUseIsLeftForTheNextStart)
{
    InstallDefault();
    std::string dll = kDir + "Tarvexion.dll";
    HANDLE held = CreateFileA(dll.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    StartUninstall(IDYES);
    MessageBoxSeen retry = WaitForMessageBoxTitled("Uninstall", kWait);
    EXPECT_EQ(retry.text, "Can't remove " + dll + ",retry?");
    Answer(retry, IDNO);
    std::string text = FinalMessage();
    EXPECT_NE(text.find(dll + " will be removed after restart"), std::string::npos) << text;
    CloseHandle(held);

    char pending[8192] = {};
    DWORD size = sizeof pending;
    HKEY h;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                            &h),
              ERROR_SUCCESS);
    RegQueryValueExA(h, "PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(pending), &size);
    RegCloseKey(h);
    std::string names(pending, size);
    EXPECT_NE(names.find("Tarvexion.dll"), std::string::npos);
    EXPECT_FALSE(FileExists(kDir + "Tarvexion.exe"));
}

TEST_F(UninstallTest, DamagedScriptIsReportedAndNothingRemoved)
{
    InstallDefault();
    std::string script = ReadFileBytes(kDir + "uninstall.ini");
    const std::vector<std::string> lines = ScriptLines(script);
    const struct
    {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"garbage\r\n" + script, "line 1 is not the first line of an installation of Ostrevan4.1C"},
        {script.substr(0, script.size() - 2), "line 38 does not end with CR LF"},
        {lines[0] + "Q0,x,0\r\n" + FirstLines(lines, 38).substr(lines[0].size()), "line 2 is of no known kind"},
        {std::string(2000, 'A') + "\r\n", "too long"},
        // Cut short while its message block was being written: not a record cut short.
        {FirstLines(lines, 21), "the message block is incomplete"},
    };
    for (const auto& c : cases)
    {
        WriteFileBytes(kDir + "uninstall.ini", c.bytes);
        std::string state = MachineState();
        std::string text = Refusal(kDir);
        EXPECT_NE(text.find("The record of the installation is damaged ("), std::string::npos) << text;
        EXPECT_NE(text.find(c.why), std::string::npos) << text;
        EXPECT_NE(text.find("Nothing was removed."), std::string::npos) << text;
        EXPECT_EQ(MachineState(), state);
    }
    DeleteFileA((kDir + "uninstall.ini").c_str());
    EXPECT_NE(Refusal(kDir).find("was not found"), std::string::npos);
}

// Someone who can write to the install folder adds lines for things that are
// not the product's: the script is refused whole and nothing at all is removed.
TEST_F(UninstallTest, ScriptNamingAnythingElseIsRefusedWhole)
{
    InstallDefault();
    const std::string programs = ShellFolder(CSIDL_COMMON_PROGRAMS);
    // The baits: a file and an empty folder elsewhere, a key and value not the
    // product's, a file reached with "..", a link outside the group.
    WriteFileBytes("C:\\windows\\bait.txt", "bait");
    CreateDirectoryA("C:\\BaitEmptyFolder", nullptr);
    WriteFileBytes("D:\\Program Files\\bait.txt", "bait");
    ASSERT_TRUE(CopyFileA((programs + "\\Ostrevan4.1C\\Ostrevware.lnk").c_str(), (programs + "\\Ostrevware.lnk").c_str(),
                          FALSE));
    HKEY h;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\BaitVendor", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(h, "Bait", 0, REG_SZ, reinterpret_cast<const BYTE*>("bait"), 5);
    RegCloseKey(h);

    const std::string script = ReadFileBytes(kDir + "uninstall.ini");
    const std::vector<std::string> lines = ScriptLines(script);
    ASSERT_EQ(lines.size(), 38u);
    const struct
    {
        std::string line;
        std::string why;
    } cases[] = {
        {"P0,C:\\windows\\bait.txt,0",
         "a file outside the install folder and the product's shortcuts: C:\\windows\\bait.txt"},
        {"U0,C:\\BaitEmptyFolder,0", "a folder that this installation did not make: C:\\BaitEmptyFolder"},
        {"J0,2,SOFTWARE\\BaitVendor\\Bait,",
         "a registry key or value that this installation did not make: SOFTWARE\\BaitVendor\\Bait"},
        {"J0,2,SOFTWARE\\BaitVendor,",
         "a registry key or value that this installation did not make: SOFTWARE\\BaitVendor"},
        {"P0," + kDir + "..\\bait.txt,0", "an unsafe path: " + kDir + "..\\bait.txt"},
        {"P0," + programs + "\\Ostrevware.lnk,0",
         "a file outside the install folder and the product's shortcuts: " + programs + "\\Ostrevware.lnk"},
    };
    const std::string state = MachineState();
    std::string all;
    for (const auto& c : cases)
    {
        // Right before the message block, as line 19.
        WriteFileBytes(kDir + "uninstall.ini", FirstLines(lines, 18) + c.line + "\r\n" + script.substr(FirstLines(lines, 18).size()));
        std::string text = Refusal(kDir);
        EXPECT_EQ(text, "The record of the installation names what this installation did not make (line 19 names " +
                            c.why + "):\n" + kDir + "uninstall.ini\n\nNothing was removed.");
        EXPECT_EQ(MachineState(), state) << c.line;
        all += c.line + "\r\n";
    }
    // All of them at once, after the first line: the first of them is named.
    WriteFileBytes(kDir + "uninstall.ini", lines[0] + all + script.substr(lines[0].size()));
    EXPECT_NE(Refusal(kDir).find("(line 2 names " + cases[0].why + ")"), std::string::npos);
    EXPECT_EQ(MachineState(), state);

    // The product's own script still removes the product, and only the product.
    WriteFileBytes(kDir + "uninstall.ini", script);
    StartUninstall(IDYES);
    EXPECT_EQ(FinalMessage(), "Uninstall succeed!");
    EXPECT_FALSE(FileExists(kDefaultFolder));
    EXPECT_FALSE(FileExists(programs + "\\Ostrevan4.1C"));
    EXPECT_EQ(ReadFileBytes("C:\\windows\\bait.txt"), "bait");
    EXPECT_EQ(ReadFileBytes("D:\\Program Files\\bait.txt"), "bait");
    EXPECT_TRUE(FileExists("C:\\BaitEmptyFolder"));
    EXPECT_TRUE(FileExists(programs + "\\Ostrevware.lnk"));
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\BaitVendor", 0, KEY_READ, &h), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(h, "Bait", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(h);

    DeleteFileA("C:\\windows\\bait.txt");
    DeleteFileA("D:\\Program Files\\bait.txt");
    RemoveDirectoryA("C:\\BaitEmptyFolder");
    DeleteFileA((programs + "\\Ostrevware.lnk").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\BaitVendor");
}

// An installation that stopped early left its first lines and no message block.
TEST_F(UninstallTest, ScriptCutShortRemovesWhatItRecordsAndSaysWhatItCannotKnow)
{
    CreateDirectoryA("D:\\Program Files", nullptr);
    std::string before = MachineState();
    InstallDefault();
    // A run that stopped after the payload's files made no shortcuts and wrote
    // its key lines and the files' lines only.
    const std::vector<std::string> lines = ScriptLines(ReadFileBytes(kDir + "uninstall.ini"));
    WriteFileBytes(kDir + "uninstall.ini", FirstLines(lines, 9));
    RemoveTree(ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Ostrevan4.1C");
    DeleteFileA((ShellFolder(CSIDL_DESKTOPDIRECTORY) + "\\Ostrevware.lnk").c_str());

    m_uninstall.reset(new DrivenProcess(UninstallString()));
    MessageBoxSeen ask = WaitForMessageBox(m_uninstall->pid(), kWait);
    EXPECT_EQ(ask.caption, "Uninstall");
    EXPECT_EQ(ask.text, "The installation of Ostrevan4.1C did not finish.\n\nAre you sure you want uninstall Ostrevan4.1C?");
    Answer(ask, IDYES);
    ASSERT_TRUE(m_uninstall->WaitForExit(kWait));
    EXPECT_EQ(FinalMessage(),
              "The installation did not finish, so its record is incomplete. These were not recorded and may remain: "
              "the Start-menu group and its shortcuts and the shortcut on the desktop.\n\nUninstall succeed!");
    EXPECT_EQ(MachineState(), before);
    HKEY h;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend Server", 0, KEY_READ, &h), ERROR_SUCCESS);
}

// What will not go is named in the last message with the system's reason,
// which is then not the script's success text: a file another program holds,
// in a folder that everyone may change (so it is not left to the next start
// either), and a value the key's rights keep.
TEST_F(UninstallTest, WhatCannotBeRemovedIsNamedWithTheSystemsReason)
{
    InstallDefault();
    const std::string dll = kDir + "Tarvexion.dll";
    ASSERT_TRUE(SetFolderRights(kDefaultFolder, L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FA;;;WD)"));
    ASSERT_TRUE(SetKeyRights("SOFTWARE\\Korvalend Server", L"D:P(D;;0x2;;;WD)(A;;KA;;;WD)"));  // no KEY_SET_VALUE
    HANDLE held = CreateFileA(dll.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string pending = PendingAtNextStart();

    StartUninstall(IDYES);
    MessageBoxSeen retry = WaitForMessageBoxTitled("Uninstall", kWait);
    EXPECT_EQ(retry.text, "Can't remove " + dll + ",retry?");
    // Meanwhile the uninstaller holds the folders on the way: none can be renamed.
    for (const std::string& folder : {std::string(kDefaultFolder), std::string("D:\\Program Files")})
    {
        EXPECT_FALSE(MoveFileA(folder.c_str(), (folder + ".moved").c_str())) << folder;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION)) << folder;
    }
    Answer(retry, IDNO);
    std::string icon;
    EXPECT_EQ(FinalMessage(&icon),
              "Not removed:\n" + dll + "\n    " + Reason(ERROR_SHARING_VIOLATION) +
                  "\n    It is not left to the next start of Windows: others than administrators can change the folders "
                  "on its way.\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalend Server\\Language\n    " +
                  Reason(ERROR_ACCESS_DENIED) + "\n" + kDefaultFolder + "\n    " + Reason(ERROR_DIR_NOT_EMPTY) +
                  "\nThe files created befor(or after) install, and future other application procedure or you will "
                  "possibly need them\n\nOstrevan4.1C was not removed completely.");
    EXPECT_EQ(icon, "warning");
    CloseHandle(held);
    EXPECT_EQ(PendingAtNextStart(), pending);
    EXPECT_TRUE(FileExists(dll));
    EXPECT_FALSE(FileExists(kDir + "Tarvexion.exe"));
    EXPECT_FALSE(FileExists(kDir + "uninstall.ini"));
    EXPECT_EQ(UninstallString(), "") << "the entry went";
    HKEY h;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend Server", 0, KEY_READ, &h), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(h, "Language", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(h);
    RemoveKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend Server");
}

// Someone who may rename the install folder puts a link to another folder in
// its place after the uninstaller checked the script and before it removes
// anything: it notices, removes nothing, and says so. The uninstaller is the
// test build that pauses there.
TEST_F(UninstallTest, AnInstallFolderSwappedForALinkBeforeTheRemovalIsRefused)
{
    InstallDefault();
    const std::string bait = "D:\\Bait", moved = std::string(kDefaultFolder) + ".moved";
    const char* const names[] = {"Tarvexion.exe", "Help.chm", "SpecsList.ini", "Tarvexion.dll", "uninstall.ini"};
    ASSERT_TRUE(CreateDirectoryA(bait.c_str(), nullptr));
    for (const char* name : names)
        WriteFileBytes(bait + "\\" + name, "bait");
    ASSERT_TRUE(CopyFileA((Build() + "\\tests\\e2e\\uninstall_seam.exe").c_str(), (kDir + "uninstall.exe").c_str(),
                          FALSE));
    const std::string state = MachineState();

    StartUninstall(IDYES);
    MessageBoxSeen pause = WaitForMessageBoxTitled("Uninstall test seam", kWait);
    const bool bMoved = MoveFileA(kDefaultFolder, moved.c_str());
    EXPECT_TRUE(bMoved) << GetLastError();
    const bool bLinked = bMoved && MakeFolderLink(kDefaultFolder, bait);
    EXPECT_TRUE(bLinked);
    Answer(pause, IDOK);
    std::string icon;
    EXPECT_EQ(FinalMessage(&icon), "A folder the uninstaller works in is a link to another folder:\n" +
                                       std::string(kDefaultFolder) + "\n\nNothing was removed.");
    EXPECT_EQ(icon, "warning");
    for (const char* name : names)
        EXPECT_EQ(ReadFileBytes(bait + "\\" + name), "bait") << name;

    // With the swap undone, the machine is as it was: nothing was removed.
    if (bLinked)
    {
        EXPECT_TRUE(RemoveFolderLink(kDefaultFolder));
    }
    if (bMoved)
    {
        EXPECT_TRUE(MoveFileA(moved.c_str(), kDefaultFolder)) << GetLastError();
    }
    EXPECT_EQ(MachineState(), state);
    RemoveTree(bait);
}

// Started without the administrator's rights (here with the limited token of
// the administrator running the tests), it says so and removes nothing.
TEST_F(UninstallTest, WithoutTheAdministratorsRightsItSaysSoAndRemovesNothing)
{
    InstallDefault();
    const std::string state = MachineState();
    PROCESS_INFORMATION pi = {};
    if (!StartLimited(UninstallString(), pi))
        GTEST_SKIP() << "this system gives no limited token to start it with";
    MessageBoxSeen box = WaitForMessageBox(pi.dwProcessId, kWait);
    EXPECT_EQ(box.caption, "Uninstall");
    EXPECT_EQ(box.text, "Uninstalling Ostrevan4.1C needs the administrator's rights, and the uninstaller was started "
                        "without them. Start it again as an administrator.\n\nNothing was removed.");
    EXPECT_EQ(MessageBoxIcon(box.hwnd), "stop");
    Answer(box, IDOK);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, kWait), WAIT_OBJECT_0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(MachineState(), state);
}

TEST_F(UninstallTest, CreatedFoldersHaveAProgramFoldersRightsAnExistingOneKeepsItsOwn)
{
    InstallDefault();
    EXPECT_EQ(ProgramFolderRightsDiffer(kDefaultFolder), "");

    CreateDirectoryA("D:\\Inst1", nullptr);
    const std::string rights = SecurityOf("D:\\Inst1");
    ASSERT_NE(rights, "");
    ASSERT_NE(ProgramFolderRightsDiffer("D:\\Inst1"), "") << "a plain folder has them already: nothing to test";
    Start();
    GoToDestination();
    TryFolder("D:\\Inst1");
    ASSERT_TRUE(WaitForPage(kFinishPage));
    Click(12325);
    ASSERT_TRUE(m_process->WaitForExit(kWait));
    EXPECT_TRUE(FileExists("D:\\Inst1\\uninstall.ini"));
    EXPECT_EQ(SecurityOf("D:\\Inst1"), rights);
    // The files in it have a program file's rights all the same.
    EXPECT_EQ(FileRightsDiffer("D:\\Inst1"), "");
    WriteFileBytes("D:\\Inst1\\plain.txt", "plain");
    EXPECT_NE(ProgramFileRightsDiffer("D:\\Inst1\\plain.txt"), "") << "a plain file has them: nothing was tested";

    // Two folders made at once: the one above the install folder gets the rights too.
    Start();
    GoToDestination();
    TryFolder("D:\\Inst2\\Product");
    Answer(NextBox(), IDYES);
    ASSERT_TRUE(WaitForPage(kFinishPage));
    Click(12325);
    ASSERT_TRUE(m_process->WaitForExit(kWait));
    EXPECT_TRUE(FileExists("D:\\Inst2\\Product\\uninstall.ini"));
    EXPECT_EQ(ProgramFolderRightsDiffer("D:\\Inst2"), "");
    EXPECT_EQ(ProgramFolderRightsDiffer("D:\\Inst2\\Product"), "");
}

// Listing of HKEY_LOCAL_MACHINE\Software as 64-bit Windows keeps it, 32-bit
// programs' keys under WOW6432Node included: keys, value names and data.
void ListKeys(const std::string& path, std::string& out)
{
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &h) != ERROR_SUCCESS)
        return;
    out += path + "\n";
    char name[512];
    std::vector<BYTE> data(65536);
    for (DWORD i = 0;; ++i)
    {
        DWORD n = sizeof name, size = DWORD(data.size()), type = 0;
        if (RegEnumValueA(h, i, name, &n, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            break;
        out += "  " + std::string(name) + " " + std::to_string(type) + " " +
               std::string(reinterpret_cast<char*>(data.data()), size) + "\n";
    }
    std::vector<std::string> subkeys;
    for (DWORD i = 0;; ++i)
    {
        DWORD n = sizeof name;
        if (RegEnumKeyExA(h, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subkeys.push_back(name);
    }
    RegCloseKey(h);
    for (const std::string& key : subkeys)
    {
        // The classes are shared with the rest of the system and large; nothing installs there.
        if (path.find('\\') == std::string::npos && key == "Classes")
            continue;
        ListKeys(path + "\\" + key, out);
    }
}

std::string Value64(const std::string& key, const char* name)
{
    HKEY h;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &h) != ERROR_SUCCESS)
        return "<no key>";
    char data[512] = {};
    DWORD size = sizeof data - 1, type = 0;
    LONG result = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(h);
    if (result != ERROR_SUCCESS)
        return "<no value>";
    return type == REG_DWORD ? std::to_string(*reinterpret_cast<DWORD*>(data)) : std::string(data);
}

using Win64Test = UninstallTest;

// Run by the test script in a 64-bit prefix: the whole round trip, with the
// values where 64-bit Windows keeps them for a 32-bit program.
TEST_F(Win64Test, InstallAndUninstallLeaveTheMachineAsItWas)
{
    BOOL bWow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &bWow64) || !bWow64)
        GTEST_SKIP() << "not a 64-bit system";
    const bool bHadProgramFiles = FileExists("D:\\Program Files");
    std::string before = MachineState();
    std::string software;
    ListKeys("Software", software);

    InstallDefault();
    EXPECT_EQ(ReadFileBytes(kDir + "uninstall.ini"),
              ExpectedProductScript(kDir, ShellFolder(CSIDL_COMMON_PROGRAMS), ShellFolder(CSIDL_DESKTOPDIRECTORY)));
    for (const char* name : {"Tarvexion.exe", "Help.chm", "uninstall.exe", "SpecsList.ini", "Tarvexion.dll"})
        EXPECT_TRUE(FileExists(kDir + name)) << name;
    for (const char* link : {"\\Ostrevware.lnk", "\\\xB0\xEF\xD6\xFA.lnk", "\\\xD0\xB6\xD4\xD8.lnk"})
        EXPECT_TRUE(FileExists(ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Ostrevan4.1C" + link)) << link;
    EXPECT_TRUE(FileExists(ShellFolder(CSIDL_DESKTOPDIRECTORY) + "\\Ostrevware.lnk"));
    const std::string entry = "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C";
    EXPECT_EQ(Value64("Software\\WOW6432Node\\Korvalend Server", "Language"), "936");
    EXPECT_EQ(Value64(entry, "DisplayName"), "Ostrevan4.1C");
    EXPECT_EQ(Value64(entry, "UninstallString"), "\"" + kDir + "uninstall.exe\"");
    EXPECT_EQ(Value64(entry, "DisplayIcon"), kDir + "Tarvexion.exe,0");
    EXPECT_EQ(Value64(entry, "NoRepair"), "1");
    // Nothing in the 64-bit programs' part.
    EXPECT_EQ(Value64("Software\\Korvalend Server", "Language"), "<no key>");
    EXPECT_EQ(Value64("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C", "DisplayName"),
              "<no key>");
    std::string installed;
    ListKeys("Software", installed);
    CharLowerBuffA(&installed[0], DWORD(installed.size()));
    EXPECT_NE(installed.find("\nsoftware\\wow6432node\\korvalend server\n  language 4 "), std::string::npos)
        << installed.substr(0, 2000);

    StartUninstall(IDYES);
    EXPECT_EQ(FinalMessage(), "Uninstall succeed!");
    // The destination page made D:\Program Files above the install folder; it is
    // left, empty.
    if (!bHadProgramFiles)
    {
        EXPECT_TRUE(RemoveDirectoryA("D:\\Program Files"));
    }
    EXPECT_EQ(MachineState(), before);
    std::string after;
    ListKeys("Software", after);
    EXPECT_EQ(after, software);
}

}  // namespace
}  // namespace e2e
