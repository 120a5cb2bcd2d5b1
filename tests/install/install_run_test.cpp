// The install run's outcomes, each with what it leaves behind: installed files,
// script lines, temporary payload copies and the messages the user sees.
#include <algorithm>

#include "framework/code_page.h"
#include "install/folder_security.h"
#include "install/install_run.h"
#include "tests/install/install_test_env.h"
#include "tests/support/folder_rights.h"
#include "tests/support/msgbox_watcher.h"
#include "tests/support/zip_writer.h"

#include <commctrl.h>
#include <sddl.h>

namespace {

const std::string kJ1 = "J0,2,Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C\\DisplayName,";
const std::string kJ2 = "J0,2,Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C\\UninstallString,";
const std::string kJ3 = "J0,2,Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C,";

// The pauses the run makes after its files, counted instead of slept.
std::vector<DWORD> s_pauses;
void WINAPI CountPause(DWORD dwMilliseconds)
{
    s_pauses.push_back(dwMilliseconds);
}

// What the file-name line shows for a file: the table's text and the path.
std::wstring FileLine(const std::string& path)
{
    return TableText(4) + WidenLossy(path, CP_ACP);
}

class InstallRunTest : public InstallFolderTest
{
protected:
    void SetUp() override
    {
        InstallFolderTest::SetUp();
        m_tempBefore = PayloadTempFiles();
        s_pauses.clear();
        g_pfnFilePause = CountPause;
    }
    void TearDown() override
    {
        g_pfnFilePause = Sleep;
        InstallFolderTest::TearDown();
    }
    // No run leaves its temporary payload copy behind, whatever its outcome.
    void ExpectNoTempLeft() { EXPECT_EQ(PayloadTempFiles(), m_tempBefore); }
    // Painting held back during the file loop is given back on every way out.
    void ExpectControlsPainted()
    {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(m_host.hwnd(), 1015)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(m_host.hwnd(), 1016)));
    }

    std::vector<std::string> m_tempBefore;
    InstallHost m_host;
};

// Bytes that differ from megabyte to megabyte, so that pieces written out of
// place or twice would show.
std::string Patterned(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 7 + i / 1000003) % 251);
    return s;
}

TEST_F(InstallRunTest, WritesEveryFileWithProgressAndScriptLines)
{
    // e.txt is larger than one write piece, and so is the payload copy.
    const std::string big = Patterned(2 * 1024 * 1024 + 12345);
    std::string zip = MakeZip({{"a.txt", "alpha"}, {"b.bin", std::string("\0\1\2\xFF", 4)}, {"c.txt", ""},
                               {"d.txt", "delta\r\n"}, {"e.txt", big}});
    PayloadModule payload(&zip);
    ASSERT_TRUE(RunInstall(m_host.hwnd()));

    EXPECT_EQ(ReadFileBytes(g_strInstallDir + "a.txt"), "alpha");
    EXPECT_EQ(ReadFileBytes(g_strInstallDir + "b.bin"), std::string("\0\1\2\xFF", 4));
    EXPECT_TRUE(FileExists(g_strInstallDir + "c.txt"));
    EXPECT_EQ(ReadFileBytes(g_strInstallDir + "c.txt"), "");
    EXPECT_TRUE(ReadFileBytes(g_strInstallDir + "e.txt") == big);
    EXPECT_EQ(m_host.progress,
              (std::vector<std::string>{"range 0-5", "pos 0", "pos 1", "pos 2", "pos 3", "pos 4"}));
    EXPECT_EQ(m_host.Label(), g_textSlots[3]);
    EXPECT_EQ(s_pauses, (std::vector<DWORD>{10, 10, 10, 10, 10}));
    ExpectNoTempLeft();
    ExpectControlsPainted();

    std::vector<std::string> lines = ScriptLines();
    ASSERT_GE(lines.size(), 12u);
    std::vector<std::string> head(lines.begin(), lines.begin() + 12);
    std::string dir = g_strInstallDir;
    EXPECT_EQ(head, (std::vector<std::string>{kJ1, kJ2, kJ3, "P0," + dir + "a.txt,0", "P0," + dir + "b.bin,0",
                                              "P0," + dir + "c.txt,0", "P0," + dir + "d.txt,0",
                                              "P0," + dir + "e.txt,0", "P0," + dir + "SpecsList.ini,0",
                                              "P0," + dir + "Tarvexis.ini,0", "P0," + dir + "uninstall.ini,0",
                                              "U0," + dir.substr(0, dir.size() - 1) + ",0"}));
    EXPECT_EQ(lines.back(), "A81,Checking the installed program...");
}

TEST_F(InstallRunTest, FileLineAndPauseForEachFileNoneForFolders)
{
    // Each file's line names its full target after the table's text, in the
    // order written, and the run pauses once after each file; folder entries
    // show nothing and take no pause.
    std::string zip = MakeZip({{"sub/", ""}, {"a.txt", "x"}, {"sub2/", ""}, {"\xB0\xEF\xD6\xFA.txt", "y"}});
    PayloadModule payload(&zip);
    ASSERT_TRUE(RunInstall(m_host.hwnd()));
    std::string dir = g_strInstallDir;
    EXPECT_TRUE(m_host.labels == (std::vector<std::wstring>{FileLine(dir + "a.txt"),
                                                            FileLine(dir + "\xB0\xEF\xD6\xFA.txt"), TableText(3)}));
    EXPECT_TRUE(m_host.labels[0] == L"\u590D\u5236\u6587\u4EF6:" + WidenLossy(dir, CP_ACP) + L"a.txt");  // 复制文件:
    EXPECT_EQ(s_pauses, (std::vector<DWORD>{10, 10}));
    EXPECT_EQ(m_host.progress, (std::vector<std::string>{"range 0-4", "pos 1", "pos 3"}));
}

TEST_F(InstallRunTest, FolderOnlyAndEmptyArchivesSucceedWithoutFiles)
{
    struct Case
    {
        std::vector<ZipItem> items;
        const char* range;
    } cases[] = {{{{"sub/", ""}, {"sub/deeper/", ""}}, "range 0-2"}, {{}, "range 0-0"}};
    for (const Case& c : cases)
    {
        m_host.progress.clear();
        std::string zip = MakeZip(c.items);
        PayloadModule payload(&zip);
        ASSERT_TRUE(RunInstall(m_host.hwnd()));
        EXPECT_EQ(m_host.progress, (std::vector<std::string>{c.range}));
        EXPECT_FALSE(FileExists(g_strInstallDir + "sub"));
    }
    EXPECT_TRUE(s_pauses.empty());
    ExpectNoTempLeft();
}

TEST_F(InstallRunTest, MissingOrUnreadablePayloadFailsSilently)
{
    std::string notAnArchive = "this is not an archive at all";
    const std::string* payloads[] = {nullptr, &notAnArchive};
    for (const std::string* bytes : payloads)
    {
        PayloadModule payload(bytes);
        MessageBoxWatcher watcher;
        EXPECT_FALSE(RunInstall(m_host.hwnd()));
        EXPECT_TRUE(watcher.Seen().empty());
    }
    ExpectNoTempLeft();
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{kJ1, kJ2, kJ3, kJ1, kJ2, kJ3}));
}

TEST_F(InstallRunTest, UnreadableEntryShowsTheReadersTextAndKeepsEarlierFiles)
{
    std::string zip = MakeZip({{"first.txt", "one"}, {"second.txt", "two"}, {"third.txt", "three"}});
    // Break the local header of the second entry: its data can no longer be found.
    size_t second = zip.find("PK\x03\x04", 4);
    ASSERT_NE(second, std::string::npos);
    zip[second + 2] = 'X';
    PayloadModule payload(&zip);
    MessageBoxWatcher watcher;
    EXPECT_FALSE(RunInstall(m_host.hwnd()));
    std::vector<SeenMessageBox> seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Could not unzip file at the specified position from the archive !");
    EXPECT_EQ(seen[0].caption, "install_run_test");
    EXPECT_EQ(ReadFileBytes(g_strInstallDir + "first.txt"), "one");
    EXPECT_FALSE(FileExists(g_strInstallDir + "second.txt"));
    ExpectNoTempLeft();
    ExpectControlsPainted();
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{kJ1, kJ2, kJ3, "P0," + g_strInstallDir + "first.txt,0"}));
}

// Many small files: the controls are painted only now and then, but receive
// every position and the last file's text, and are painted when the run ends.
TEST_F(InstallRunTest, ManySmallFilesReachTheControlsOneByOne)
{
    std::vector<ZipItem> items;
    std::vector<std::string> expected = {"range 0-60"};
    for (int i = 0; i < 60; ++i)
    {
        items.push_back({"f" + std::to_string(i) + ".txt", std::string(size_t(i), 'x')});
        expected.push_back("pos " + std::to_string(i));
    }
    std::string zip = MakeZip(items);
    PayloadModule payload(&zip);
    ASSERT_TRUE(RunInstall(m_host.hwnd()));
    EXPECT_EQ(m_host.progress, expected);
    EXPECT_EQ(ReadFileBytes(g_strInstallDir + "f59.txt"), std::string(59, 'x'));
    ExpectControlsPainted();
}

TEST_F(InstallRunTest, TargetThatCannotBeWrittenIsNamedWithTheReasonAndCancelEndsTheRun)
{
    // A file another program holds open without sharing, a folder where the file
    // should go, and a file in a folder the run does not create. (A read-only file
    // would do on Windows; Wine running as root writes over read-only files.)
    std::string held = g_strInstallDir + "held.txt";
    HANDLE hHeld = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    CreateDirectoryA((g_strInstallDir + "taken.txt").c_str(), nullptr);

    const struct
    {
        std::vector<ZipItem> items;
        std::string target;
        DWORD dwError;
    } cases[] = {
        {{{"ok.txt", "fine"}, {"held.txt", "new"}}, "held.txt", ERROR_SHARING_VIOLATION},
        {{{"ok.txt", "fine"}, {"taken.txt", "new"}}, "taken.txt", ERROR_ACCESS_DENIED},
        {{{"ok.txt", "fine"}, {"sub/", ""}, {"sub/file.txt", "nested"}}, "sub/file.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases)
    {
        DeleteFileA((g_strInstallDir + "ok.txt").c_str());
        std::string zip = MakeZip(c.items);
        PayloadModule payload(&zip);
        MessageBoxWatcher watcher(IDCANCEL);
        EXPECT_FALSE(RunInstall(m_host.hwnd())) << c.target;
        std::vector<SeenMessageBox> seen = watcher.Seen();
        ASSERT_EQ(seen.size(), 1u) << c.target;
        EXPECT_EQ(seen[0].caption, "Install");
        EXPECT_EQ(seen[0].text, g_strInstallDir + c.target + "\n\n" + SystemText(c.dwError));
        EXPECT_EQ(ReadFileBytes(g_strInstallDir + "ok.txt"), "fine");
    }
    CloseHandle(hHeld);
    EXPECT_EQ(ReadFileBytes(held), "");
    EXPECT_FALSE(FileExists(g_strInstallDir + "sub"));
    ExpectNoTempLeft();
    ExpectControlsPainted();
    std::vector<std::string> lines = ScriptLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "P0," + g_strInstallDir + "ok.txt,0"), 3);
    EXPECT_EQ(lines.size(), 12u);  // three runs of three J lines and one P line
}

TEST_F(InstallRunTest, RetryOnceTheFileIsFreeGivesTheSameInstallation)
{
    const std::vector<ZipItem> items = {{"a.txt", "one"}, {"held.txt", "new"}, {"c.txt", "three"}};
    std::string zip = MakeZip(items);
    PayloadModule payload(&zip);

    // The same payload into a folder where nothing is in the way.
    std::string reference;
    {
        TempDir other;
        g_uninstallScript.Close();
        g_strInstallDir = other.path() + "\\";
        ASSERT_TRUE(OpenUninstallScript(g_strInstallDir));
        ASSERT_TRUE(RunInstall(m_host.hwnd()));
        g_uninstallScript.Close();
        reference = ReadFileBytes(g_strInstallDir + "uninstall.ini");
        for (size_t at; (at = reference.find(other.path())) != std::string::npos;)
            reference.replace(at, other.path().size(), "<dir>");
        g_strInstallDir = m_dir.path() + "\\";
        ASSERT_TRUE(OpenUninstallScript(g_strInstallDir));
    }
    std::vector<std::wstring> referenceLabels = m_host.labels;
    m_host.labels.clear();
    s_pauses.clear();

    // Held open by another program until the user, asked, closes it and retries.
    std::string held = g_strInstallDir + "held.txt";
    HANDLE hHeld = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    MessageBoxWatcher watcher([&](const SeenMessageBox&) {
        CloseHandle(hHeld);
        return IDRETRY;
    });
    ASSERT_TRUE(RunInstall(m_host.hwnd()));
    std::vector<SeenMessageBox> seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, held + "\n\n" + SystemText(ERROR_SHARING_VIOLATION));

    for (const ZipItem& item : items)
        EXPECT_EQ(ReadFileBytes(g_strInstallDir + item.name), item.data) << item.name;
    g_uninstallScript.Close();
    std::string script = ReadFileBytes(g_strInstallDir + "uninstall.ini");
    for (size_t at; (at = script.find(m_dir.path())) != std::string::npos;)
        script.replace(at, m_dir.path().size(), "<dir>");
    EXPECT_EQ(script, reference);
    ASSERT_EQ(m_host.labels.size(), referenceLabels.size());
    EXPECT_EQ(s_pauses, (std::vector<DWORD>{10, 10, 10}));
    ExpectNoTempLeft();
    ExpectControlsPainted();
}

TEST_F(InstallRunTest, EntryNamesLeavingTheInstallFolderAreRefused)
{
    const char* names[] = {"../evil.txt", "..\\evil.txt", "sub/../../evil.txt", "a/b/..", "C:evil.txt",
                           "/evil.txt", "\\evil.txt", "evil.txt:stream", "c:\\evil.txt"};
    for (const char* name : names)
    {
        std::string zip = MakeZip({{"good.txt", "g"}, {name, "bad"}});
        PayloadModule payload(&zip);
        MessageBoxWatcher watcher;
        EXPECT_FALSE(RunInstall(m_host.hwnd())) << name;
        std::vector<SeenMessageBox> seen = watcher.Seen();
        ASSERT_EQ(seen.size(), 1u) << name;
        EXPECT_NE(seen[0].text.find(std::string("\"") + name + "\""), std::string::npos) << seen[0].text;
    }
    std::string parent = m_dir.path().substr(0, m_dir.path().find_last_of('\\') + 1);
    EXPECT_FALSE(FileExists(parent + "evil.txt"));
    EXPECT_FALSE(FileExists("C:\\evil.txt"));
    EXPECT_FALSE(FileExists(g_strInstallDir + "evil.txt"));
    ExpectNoTempLeft();
}

TEST_F(InstallRunTest, DriveRootAsInstallFolder)
{
    g_strInstallDir = "C:\\";
    std::string zip = MakeZip({{"ostrevan_root_test.txt", "root"}});
    PayloadModule payload(&zip);
    ASSERT_TRUE(RunInstall(m_host.hwnd()));
    EXPECT_EQ(ReadFileBytes("C:\\ostrevan_root_test.txt"), "root");
    DeleteFileA("C:\\ostrevan_root_test.txt");
    std::vector<std::string> lines = ScriptLines();
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 8),
              (std::vector<std::string>{"P0,C:\\ostrevan_root_test.txt,0", "P0,C:\\SpecsList.ini,0",
                                        "P0,C:\\Tarvexis.ini,0", "P0,C:\\uninstall.ini,0", "U0,C:,0"}));
}

TEST_F(InstallRunTest, ProgressRangeBeyond16Bits)
{
    // Entry counts past 65535 keep their full value (the 16-bit range message would cut them).
    const struct
    {
        int nCount;
        const char* range;
    } cases[] = {{0, "range 0-0"}, {5, "range 0-5"}, {65535, "range 0-65535"}, {65536, "range 0-65536"},
                 {70000, "range 0-70000"}};
    for (const auto& c : cases)
    {
        m_host.progress.clear();
        SetProgressRange(m_host.hwnd(), c.nCount);
        EXPECT_EQ(m_host.progress, (std::vector<std::string>{c.range}));
    }
    HWND bar = GetDlgItem(m_host.hwnd(), 1016);
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 70000);
}

// What the install run hands the system for the rights of each file it writes:
// the descriptor given at creation, and the one set on a file it replaces.
struct RightsCall
{
    std::string path;          // CreateFile's; empty for a descriptor set on a handle
    std::string differs;       // from a program file's rights; empty when exactly those
    DWORD dwDisposition = 0;   // CreateFile's
    DWORD dwFlags = 0;         // CreateFile's flags and attributes
    SECURITY_INFORMATION what = 0;  // SetSecurityInfo's
    ULONGLONG nScriptOnDisk = 0;  // the size of the install folder's uninstall.ini at that moment
};

// The size of a file on the disk now, without opening it (the run holds the
// script open without sharing).
ULONGLONG SizeOnDisk(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
std::vector<RightsCall> s_rightsCalls;

HANDLE WINAPI RecordCreate(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                           DWORD flags, HANDLE hTemplate)
{
    RightsCall call;
    call.path = path;
    call.differs = ProgramDescriptorDiffers(sa ? sa->lpSecurityDescriptor : nullptr, 0, RunsAsAdministrator());
    call.dwDisposition = disposition;
    call.dwFlags = flags;
    call.nScriptOnDisk = SizeOnDisk(g_strInstallDir + "uninstall.ini");
    s_rightsCalls.push_back(call);
    return CreateFileA(path, access, share, sa, disposition, flags, hTemplate);
}

DWORD WINAPI RecordSet(HANDLE h, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID owner, PSID group, PACL dacl,
                       PACL sacl)
{
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    if (what & OWNER_SECURITY_INFORMATION)
        SetSecurityDescriptorOwner(&sd, owner, FALSE);
    if (what & DACL_SECURITY_INFORMATION)
        SetSecurityDescriptorDacl(&sd, TRUE, dacl, FALSE);
    if (what & PROTECTED_DACL_SECURITY_INFORMATION)
        SetSecurityDescriptorControl(&sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    RightsCall call;
    call.differs = ProgramDescriptorDiffers(&sd, 0, RunsAsAdministrator());
    call.what = what;
    s_rightsCalls.push_back(call);
    return SetSecurityInfo(h, type, what, owner, group, dacl, sacl);
}

class FileRightsTest : public InstallRunTest
{
protected:
    void SetUp() override
    {
        InstallRunTest::SetUp();
        m_saved = g_fileRightsCalls;
        g_fileRightsCalls = {RecordCreate, RecordSet, m_saved.pfnGetFileInformation};
        s_rightsCalls.clear();
    }
    void TearDown() override
    {
        g_fileRightsCalls = m_saved;
        InstallRunTest::TearDown();
    }
    FileRightsCalls m_saved = {};
};

// Every file the run writes, uninstall.ini among them, gets a program file's
// rights wherever the install folder is: one that existed before (whose own
// rights stay), a drive root, one the destination page made. A file that was
// there already is replaced and given them too.
TEST_F(FileRightsTest, EveryFileGetsAProgramFilesRightsWhereverTheFolderIs)
{
    const std::string made = m_dir.path() + "\\made";
    ASSERT_TRUE(CreateDirectoryA(made.c_str(), nullptr));
    ASSERT_TRUE(SecureCreatedFolder(made));
    const std::string existingRights = SecurityOf(m_dir.path());
    const std::string mine = "ostrevan_rights_a.txt", again = "ostrevan_rights_b.txt";
    std::string zip = MakeZip({{mine, "new"}, {again, "replaced"}});
    PayloadModule payload(&zip);

    for (const std::string& dir : {m_dir.path() + "\\", std::string("C:\\"), made + "\\"})
    {
        // A file of the same name from before, with the folder's rights.
        HANDLE h = CreateFileA((dir + again).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << dir;
        CloseHandle(h);
        // The script is there already in the test's own folder, opened by the fixture.
        const bool bScriptThere = FileExists(dir + "uninstall.ini");
        s_rightsCalls.clear();
        g_strInstallDir = dir;
        ASSERT_TRUE(OpenUninstallScript(dir)) << dir;
        ASSERT_TRUE(RunInstall(m_host.hwnd())) << dir;
        g_uninstallScript.Close();

        // Each file made with the rights, and a file that was there given them.
        std::vector<std::string> calls;
        for (const RightsCall& call : s_rightsCalls)
        {
            EXPECT_EQ(call.differs, "") << dir << " " << call.path;
            if (call.path.empty())
            {
                EXPECT_EQ(call.what, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION |
                                         (RunsAsAdministrator() ? OWNER_SECURITY_INFORMATION : 0))
                    << dir;
                calls.push_back("set");
                continue;
            }
            // Opened as it is, not emptied before the handle shows a plain file.
            EXPECT_EQ(call.dwDisposition, DWORD(OPEN_ALWAYS)) << call.path;
            calls.push_back(call.path);
        }
        std::vector<std::string> expected = {dir + "uninstall.ini", dir + mine, dir + again, "set"};
        if (bScriptThere)
            expected.insert(expected.begin() + 1, "set");
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(ReadFileBytes(dir + again), "replaced");

        // The rights as the system keeps them. Wine keeps Unix permission bits
        // only: a file made with these rights has no entry for Everyone there,
        // while rights set on a file in place read back as they were.
        for (const std::string& name : {std::string("uninstall.ini"), mine, again})
        {
            const bool bReplaced = name == again || (name == "uninstall.ini" && bScriptThere);
            if (!RunsUnderWine() || !bReplaced)
            {
                EXPECT_EQ(ProgramFileRightsDiffer(dir + name), "") << dir + name;
            }
        }
    }
    EXPECT_EQ(SecurityOf(m_dir.path()), existingRights);
    for (const char* name : {"ostrevan_rights_a.txt", "ostrevan_rights_b.txt", "uninstall.ini"})
        DeleteFileA((std::string("C:\\") + name).c_str());
}

// A run killed at any moment leaves every file it wrote recorded: each file's
// line is in the file on the disk (not in a buffer) before the file is made.
TEST_F(FileRightsTest, EachFilesLineIsOnTheDiskBeforeTheFileIsMade)
{
    std::vector<ZipItem> items;
    for (int i = 0; i < 40; ++i)
        items.push_back({"file" + std::to_string(i) + ".txt", std::string(size_t(i), 'x')});
    std::string zip = MakeZip(items);
    PayloadModule payload(&zip);
    ASSERT_TRUE(RunInstall(m_host.hwnd()));
    const std::string dir = g_strInstallDir;
    std::vector<std::string> lines = ScriptLines();

    // The bytes of the script up to and including each file's line.
    ULONGLONG nRecorded = 0;
    size_t nLine = 0;
    std::vector<std::string> seen;
    for (const RightsCall& call : s_rightsCalls)
    {
        if (call.path.empty() || call.path == dir + "uninstall.ini")
            continue;
        while (nLine < lines.size() && lines[nLine] != "P0," + call.path + ",0")
            nRecorded += lines[nLine++].size() + 2;
        ASSERT_LT(nLine, lines.size()) << call.path << " is not recorded";
        nRecorded += lines[nLine++].size() + 2;
        EXPECT_EQ(call.nScriptOnDisk, nRecorded) << call.path;
        seen.push_back(call.path);
    }
    EXPECT_EQ(seen.size(), items.size());
}

// The file a test says is a link, by its file id: what the seam reports for it.
struct PretendLink
{
    bool bOn = false;
    DWORD dwVolume = 0, dwIndexHigh = 0, dwIndexLow = 0;
    DWORD dwLinks = 1;        // the number of names to report
    DWORD dwAttributes = 0;   // attributes to add
};
PretendLink s_link;

BOOL WINAPI ReportLink(HANDLE h, LPBY_HANDLE_FILE_INFORMATION pInfo)
{
    if (!GetFileInformationByHandle(h, pInfo))
        return FALSE;
    if (s_link.bOn && pInfo->dwVolumeSerialNumber == s_link.dwVolume && pInfo->nFileIndexHigh == s_link.dwIndexHigh &&
        pInfo->nFileIndexLow == s_link.dwIndexLow)
    {
        pInfo->nNumberOfLinks = s_link.dwLinks;
        pInfo->dwFileAttributes |= s_link.dwAttributes;
    }
    return TRUE;
}

// From now on the file at the path is reported as a link of this kind.
void PretendIsLink(const std::string& path, DWORD dwLinks, DWORD dwAttributes)
{
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    BY_HANDLE_FILE_INFORMATION info = {};
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    CloseHandle(h);
    s_link = {true, info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, dwLinks, dwAttributes};
}

// A link someone put under a file's name, where users may create files: the
// installer, run as an administrator, would empty and overwrite the file it
// leads to and give it a program file's rights. The name is checked through
// the handle first; a link is left as it is, and the user is told what it is.
// Symbolic links and junctions are reparse points, which Wine does not show;
// the seam shows them, as it shows a second name.
class LinkedFileTest : public FileRightsTest
{
protected:
    void SetUp() override
    {
        FileRightsTest::SetUp();
        g_fileRightsCalls.pfnGetFileInformation = ReportLink;
        s_link = PretendLink();
    }
    void TearDown() override
    {
        s_link = PretendLink();
        FileRightsTest::TearDown();
    }
};

TEST_F(LinkedFileTest, AnInstalledFileThatIsALinkIsNotWrittenThroughAndRetryWritesItOnceItIsGone)
{
    const std::string linked = g_strInstallDir + "linked.txt";
    const std::string question = linked + "\n\n" + g_textSlots[kSlotLinkedFile];
    const struct
    {
        const char* what;
        DWORD dwLinks, dwAttributes;
    } kinds[] = {{"a second name", 2, 0}, {"a symbolic link or junction", 1, FILE_ATTRIBUTE_REPARSE_POINT}};
    for (const auto& kind : kinds)
    {
        DeleteFileA((g_strInstallDir + "first.txt").c_str());
        WriteFileBytes(linked, "someone else's");
        PretendIsLink(linked, kind.dwLinks, kind.dwAttributes);
        std::string zip = MakeZip({{"first.txt", "1"}, {"linked.txt", "new"}});
        PayloadModule payload(&zip);
        s_rightsCalls.clear();
        {
            MessageBoxWatcher watcher(IDCANCEL);
            EXPECT_FALSE(RunInstall(m_host.hwnd())) << kind.what;
            ASSERT_EQ(watcher.Seen().size(), 1u) << kind.what;
            EXPECT_EQ(watcher.Seen()[0].text, question) << kind.what;
        }
        EXPECT_EQ(ReadFileBytes(linked), "someone else's") << kind.what;
        // Opened without following a link and without emptying it; no rights set on it.
        for (const RightsCall& call : s_rightsCalls)
        {
            EXPECT_TRUE(call.path.empty() || call.path == g_strInstallDir + "first.txt" || call.path == linked)
                << call.path;
            EXPECT_EQ(call.dwFlags & FILE_FLAG_OPEN_REPARSE_POINT, DWORD(FILE_FLAG_OPEN_REPARSE_POINT)) << call.path;
        }
        EXPECT_EQ(std::count_if(s_rightsCalls.begin(), s_rightsCalls.end(),
                                [](const RightsCall& call) { return call.path.empty(); }),
                  0)
            << kind.what << ": rights set on a file that was there";

        // The user removes the link, then chooses Retry.
        MessageBoxWatcher watcher([](const SeenMessageBox&) {
            s_link.bOn = false;
            return IDRETRY;
        });
        EXPECT_TRUE(RunInstall(m_host.hwnd())) << kind.what;
        EXPECT_EQ(watcher.Seen().size(), 1u) << kind.what;
        EXPECT_EQ(ReadFileBytes(linked), "new") << kind.what;
        DeleteFileA(linked.c_str());
    }
    std::vector<std::string> lines = ScriptLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "P0," + linked + ",0"), 2);  // the runs that wrote it
}

// A junction (or a link to a folder) cannot be opened as a file at all; the
// question says what it is rather than that access is denied, which a plain
// folder in a file's place still gives.
TEST_F(LinkedFileTest, AJunctionInAFilesPlaceIsNamedAsALink)
{
    const std::string junction = g_strInstallDir + "junction.txt";
    ASSERT_TRUE(CreateDirectoryA(junction.c_str(), nullptr));
    PretendIsLink(junction, 1, FILE_ATTRIBUTE_REPARSE_POINT);
    std::string zip = MakeZip({{"junction.txt", "new"}});
    PayloadModule payload(&zip);
    MessageBoxWatcher watcher(IDCANCEL);
    EXPECT_FALSE(RunInstall(m_host.hwnd()));
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].text, junction + "\n\n" + g_textSlots[kSlotLinkedFile]);
    EXPECT_EQ(GetFileAttributesA(junction.c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(LinkedFileTest, AScriptThatIsALinkIsLeftAsItWas)
{
    const std::string script = g_strInstallDir + "uninstall.ini";
    for (DWORD dwAttributes : {DWORD(0), DWORD(FILE_ATTRIBUTE_REPARSE_POINT)})
    {
        g_uninstallScript.Close();
        SetFileAttributesA(script.c_str(), FILE_ATTRIBUTE_NORMAL);
        WriteFileBytes(script, "someone else's");
        SetFileAttributesA(script.c_str(), FILE_ATTRIBUTE_READONLY);
        PretendIsLink(script, dwAttributes ? 1 : 2, dwAttributes);
        DWORD dwError = 0;
        EXPECT_FALSE(OpenUninstallScript(g_strInstallDir, &dwError));
        EXPECT_EQ(dwError, kErrorLinkedFile);
        EXPECT_FALSE(IsUninstallScriptOpen());
        EXPECT_EQ(ReadFileBytes(script), "someone else's");
        // Not even its attributes changed: they are the file's it leads to.
        EXPECT_EQ(GetFileAttributesA(script.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
        // Gone, the script is made as usual, and what it held is the earlier record.
        s_link.bOn = false;
        EXPECT_TRUE(OpenUninstallScript(g_strInstallDir, &dwError));
        EXPECT_EQ(dwError, 0u);
        EXPECT_EQ(EarlierScript(), "someone else's");
    }
    g_uninstallScript.Close();
    EXPECT_EQ(ReadFileBytes(script), "");
}

// Wine shows hard links as they are: a file the installer would write that has
// a second name outside the install folder, made the way a user would, stays
// as it was, the script too.
TEST_F(InstallRunTest, HardLinksIntoTheInstallFolderLeaveTheirFilesAsTheyWere)
{
    const std::string outside = m_tmp.path() + "\\outside.txt", outsideScript = m_tmp.path() + "\\outside.ini";
    WriteFileBytes(outside, "not the installer's");
    WriteFileBytes(outsideScript, "not a script");
    ASSERT_TRUE(CreateHardLinkA((g_strInstallDir + "linked.txt").c_str(), outside.c_str(), nullptr));

    std::string zip = MakeZip({{"linked.txt", "new"}});
    PayloadModule payload(&zip);
    MessageBoxWatcher watcher(IDCANCEL);
    EXPECT_FALSE(RunInstall(m_host.hwnd()));
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].text, g_strInstallDir + "linked.txt\n\n" + g_textSlots[kSlotLinkedFile]);
    EXPECT_EQ(ReadFileBytes(outside), "not the installer's");

    g_uninstallScript.Close();
    const std::string script = g_strInstallDir + "uninstall.ini";
    ASSERT_TRUE(DeleteFileA(script.c_str()));
    ASSERT_TRUE(CreateHardLinkA(script.c_str(), outsideScript.c_str(), nullptr));
    DWORD dwError = 0;
    EXPECT_FALSE(OpenUninstallScript(g_strInstallDir, &dwError));
    EXPECT_EQ(dwError, kErrorLinkedFile);
    EXPECT_EQ(ReadFileBytes(outsideScript), "not a script");
}

TEST(EntryNames, SafetyRules)
{
    SelectLanguage(936);
    const struct
    {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.txt", true},
        {"sub/a.txt", true},
        {"sub\\a.txt", true},
        {"..a", true},
        {"a..", true},
        {"./a", true},
        {"\xB0\xEF\xD6\xFA.txt", true},  // 帮助.txt
        // 0x81 0x5C is one GBK character; its second byte is no separator.
        {"\x81\x5C..", true},
        {"", false},
        {"..", false},
        {"../a", false},
        {"a/../../b", false},
        {"a\\..\\..\\b", false},
        {"C:a", false},
        {"a:b", false},
        {"/a", false},
        {"\\a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

}  // namespace

namespace {

// Run by tests/install/run-full-disk.sh, which maps drive T: to a 64 KB tmpfs.
class FullDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetDriveTypeA("T:\\") == DRIVE_NO_ROOT_DIR)
            GTEST_SKIP() << "no small drive T: in this run";
        CoInitialize(nullptr);
        SelectLanguage(936);
        m_tempBefore = PayloadTempFiles();
    }
    void TearDown() override
    {
        g_uninstallScript.Close();
        g_strInstallDir.clear();
        RemoveTree("T:\\inst");
        CoUninitialize();
    }
    std::vector<std::string> m_tempBefore;
    InstallHost m_host;
};

TEST_F(FullDisk, ShortWriteOfAnInstalledFileAsksAndCancelFailsTheRun)
{
    CreateDirectoryA("T:\\inst", nullptr);
    g_strInstallDir = "T:\\inst\\";
    ASSERT_TRUE(OpenUninstallScript(g_strInstallDir));
    std::string zip = MakeZip({{"small.txt", "fits"}, {"big.bin", std::string(200000, 'b')}, {"after.txt", "x"}});
    PayloadModule payload(&zip);
    MessageBoxWatcher watcher(IDCANCEL);
    EXPECT_FALSE(RunInstall(m_host.hwnd()));
    std::vector<SeenMessageBox> seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text.find("T:\\inst\\big.bin\n\n"), 0u) << seen[0].text;
    EXPECT_EQ(ReadFileBytes("T:\\inst\\small.txt"), "fits");
    EXPECT_FALSE(FileExists("T:\\inst\\big.bin"));  // no half-written file is left
    EXPECT_FALSE(FileExists("T:\\inst\\after.txt"));
    EXPECT_EQ(PayloadTempFiles(), m_tempBefore);
    g_uninstallScript.Close();
    std::string script = ReadFileBytes("T:\\inst\\uninstall.ini");
    EXPECT_NE(script.find("P0,T:\\inst\\small.txt,0\r\n"), std::string::npos);
    EXPECT_EQ(script.find("big.bin"), std::string::npos);
}

// Fills drive T: so that only nLeft bytes stay free; the file is removed with
// the test's folder or when the user "makes room".
void FillDiskLeaving(const std::string& path, ULONGLONG nLeft)
{
    ULARGE_INTEGER avail = {}, total = {}, free = {};
    ASSERT_TRUE(GetDiskFreeSpaceExA("T:\\", &avail, &total, &free));
    ASSERT_GT(avail.QuadPart, nLeft);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string bytes(size_t(avail.QuadPart - nLeft), 'f');
    DWORD written = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(h);
    ASSERT_EQ(written, bytes.size());
}

TEST_F(FullDisk, RoomMadeAtTheQuestionLetsTheRunFinishWithTheWholeRecord)
{
    CreateDirectoryA("T:\\inst", nullptr);
    g_strInstallDir = "T:\\inst\\";
    ASSERT_TRUE(OpenUninstallScript(g_strInstallDir));
    FillDiskLeaving("T:\\inst\\filler", 8192);
    std::string zip = MakeZip({{"small.txt", "fits"}, {"mid.bin", std::string(20000, 'm')}, {"after.txt", "x"}});
    PayloadModule payload(&zip);
    MessageBoxWatcher watcher([](const SeenMessageBox&) {
        DeleteFileA("T:\\inst\\filler");
        return IDRETRY;
    });
    ASSERT_TRUE(RunInstall(m_host.hwnd()));
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].text.find("T:\\inst\\mid.bin\n\n"), 0u) << watcher.Seen()[0].text;
    EXPECT_EQ(ReadFileBytes("T:\\inst\\mid.bin"), std::string(20000, 'm'));
    // The record reached the disk before the run reported success.
    ULONGLONG nOnDisk = SizeOnDisk("T:\\inst\\uninstall.ini");
    g_uninstallScript.Close();
    std::string script = ReadFileBytes("T:\\inst\\uninstall.ini");
    EXPECT_NE(script.find("J0,2,Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C\\DisplayName,\r\n"
                          "J0,2,Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C\\UninstallString,\r\n"
                          "J0,2,Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C,\r\n"
                          "P0,T:\\inst\\small.txt,0\r\nP0,T:\\inst\\mid.bin,0\r\nP0,T:\\inst\\after.txt,0\r\n"),
              std::string::npos)
        << script;
    EXPECT_EQ(script.size() - script.rfind("A81,"), std::string("A81,Checking the installed program...\r\n").size());
    EXPECT_EQ(nOnDisk, script.size());
}

TEST_F(FullDisk, RecordThatCannotReachTheDiskFailsTheRunUnlessRoomIsMade)
{
    const char kEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C";
    for (int nAnswer : {IDCANCEL, IDRETRY})
    {
        RemoveTree("T:\\inst");
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEntry);
        CreateDirectoryA("T:\\inst", nullptr);
        g_strInstallDir = "T:\\inst\\";
        ASSERT_TRUE(OpenUninstallScript(g_strInstallDir));
        // No room even for the record's first lines: nothing may be made
        // before they are on the disk, not even the uninstall entry.
        FillDiskLeaving("T:\\inst\\filler", 0);
        std::string zip = MakeZip({{"only.txt", "x"}});
        PayloadModule payload(&zip);
        bool bEntryBeforeAnswer = true;
        MessageBoxWatcher watcher([&](const SeenMessageBox&) {
            HKEY h;
            bEntryBeforeAnswer = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEntry, 0, KEY_READ, &h) == ERROR_SUCCESS;
            if (bEntryBeforeAnswer)
                RegCloseKey(h);
            if (nAnswer == IDRETRY)
                DeleteFileA("T:\\inst\\filler");
            return nAnswer;
        });
        EXPECT_EQ(RunInstall(m_host.hwnd()), nAnswer == IDRETRY) << nAnswer;
        ASSERT_EQ(watcher.Seen().size(), 1u);
        EXPECT_EQ(watcher.Seen()[0].text, "T:\\inst\\uninstall.ini\n\n" + SystemText(ERROR_DISK_FULL));
        EXPECT_FALSE(bEntryBeforeAnswer) << "the entry was made before it was recorded";
        HKEY h;
        bool bEntry = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEntry, 0, KEY_READ, &h) == ERROR_SUCCESS;
        if (bEntry)
            RegCloseKey(h);
        EXPECT_EQ(bEntry, nAnswer == IDRETRY);
        ULONGLONG nOnDisk = SizeOnDisk("T:\\inst\\uninstall.ini");
        g_uninstallScript.Close();
        std::string script = ReadFileBytes("T:\\inst\\uninstall.ini");
        if (nAnswer == IDRETRY)
        {
            const std::string last = "A81,Checking the installed program...\r\n";
            ASSERT_GT(script.size(), last.size());
            EXPECT_EQ(script.substr(script.size() - last.size()), last);
            EXPECT_EQ(nOnDisk, script.size());
            EXPECT_EQ(ReadFileBytes("T:\\inst\\only.txt"), "x");
        }
        else
        {
            EXPECT_EQ(nOnDisk, 0u);
            EXPECT_EQ(script, "");
            EXPECT_FALSE(FileExists("T:\\inst\\only.txt"));
        }
    }
}

}  // namespace
