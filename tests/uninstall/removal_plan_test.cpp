// The uninstaller's reading of uninstall.ini: the form of a script, a script cut
// short, and the check that every line names only what the installer makes.
#include <windows.h>
#include <shlobj.h>
#include <winioctl.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "framework/code_page.h"
#include "tests/support/product_script.h"
#include "tests/support/temp_dir.h"
#include "uninstall/removal_plan.h"
#include "uninstall/temp_copy.h"
#include "uninstall/uninstall_script.h"

namespace {

// Widens through the ANSI code page (CP_ACP), the page the test's narrow paths and shortcut names
// are written in, so expected wide paths match the ones the plan builds from the same bytes.
std::wstring Wide(const std::string& text)
{
    return WidenLossy(text, CP_ACP);
}

// Gives the 8.3 spelling where the system has one; the path comes back unchanged when
// GetShortPathNameA fails (returns 0) or reports a size larger than the buffer.
std::string ShortPath(const std::string& path)
{
    char shortPath[MAX_PATH + 1] = {};
    DWORD n = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
    // A result above MAX_PATH is the size GetShortPathNameA needed, not a length written into
    // shortPath, so it is treated like a failure.
    return n > 0 && n <= MAX_PATH ? shortPath : path;
}

// Lines of a script split at CR LF, and put together again.
std::vector<std::string> Lines(const std::string& script)
{
    std::vector<std::string> lines;
    // Only text followed by CR LF becomes a line, and the CR LF is dropped; a trailing fragment
    // without one is discarded, and "" gives no lines. Example: "a\r\nb\r\nc" gives {"a", "b"}.
    for (size_t start = 0, end; (end = script.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(script.substr(start, end - start));
    return lines;
}

// Rebuilds the first nCount lines, each ending in CR LF; an nCount past the end takes every line,
// so Joined(lines, lines.size()) gives back a script that Lines split completely.
std::string Joined(const std::vector<std::string>& lines, size_t nCount)
{
    std::string bytes;
    for (size_t i = 0; i < nCount && i < lines.size(); ++i)
        bytes += lines[i] + "\r\n";
    return bytes;
}

// Every prefix of the 38-line product script is parsed: 1 to 18 lines are accepted as a record cut
// short before its message block, 19 to 37 are refused because the block has begun but not
// finished, and only all 38 give a complete script.
TEST(ScriptForm, ACompleteScriptAndEveryCutBeforeItsMessageBlock)
{
    const std::vector<std::string> lines =
        Lines(ExpectedProductScript("D:\\Program Files\\Ostrevan4.1C\\", "C:\\Programs", "C:\\Desktop"));
    // The count fixes the form the branches below rely on: 18 removal lines, then 20 message
    // lines.
    ASSERT_EQ(lines.size(), 38u);
    for (size_t n = 1; n <= lines.size(); ++n)
    {
        UninstallScript script;
        std::string error;
        bool ok = ParseUninstallScript(Joined(lines, n), script, error);
        if (n <= 18)
        {
            // Cut short: no message block at all; the built-in texts stand in.
            ASSERT_TRUE(ok) << n << ": " << error;
            EXPECT_FALSE(script.bComplete) << n;
            EXPECT_EQ(script.lines.size(), n);
            // With no message block, message 43, with message 10 as its fallback, must still give
            // the built-in confirmation question.
            EXPECT_EQ(script.Message(43, script.Message(10)), "Are you sure you want uninstall Ostrevan4.1C?");
        }
        else if (n < 38)
        {
            EXPECT_FALSE(ok) << n;
            EXPECT_EQ(error, "the message block is incomplete") << n;
        }
        else
        {
            ASSERT_TRUE(ok) << error;
            EXPECT_TRUE(script.bComplete);
            // A complete script keeps only the 18 removal lines in lines; the 20 message lines do
            // not appear there.
            EXPECT_EQ(script.lines.size(), 18u);
            EXPECT_EQ(script.lines[4].kind, 'P');
            EXPECT_EQ(script.lines[4].nLine, 5);
            EXPECT_EQ(script.lines[4].path, "D:\\Program Files\\Ostrevan4.1C\\Tarvexion.exe");
            // Message 52 puts its argument into the text; removal_test builds its retry question
            // from the same wording.
            EXPECT_EQ(script.Message(52, "x"), "Can't remove x,retry?");
        }
    }
}

// Each case gives bytes and the exact error text, so a change of wording in the parser must be
// made here too.
TEST(ScriptForm, DamagedScriptsAreRefused)
{
    const std::string full = ExpectedProductScript("D:\\P\\", "C:\\Programs", "C:\\Desktop");
    const std::vector<std::string> lines = Lines(full);
    const std::string first = lines[0] + "\r\n";
    std::vector<std::string> swapped = lines;
    std::swap(swapped[20], swapped[21]);
    std::vector<std::string> otherProduct = lines;
    otherProduct[18] = "A10,Other";
    // The cases show the parser's rules: every line ends in CR LF (a bare LF or none is refused),
    // stays under a length limit that 1100 bytes exceeds, holds no NUL, has a known kind with its
    // fields filled, the first line is the product's own, and nothing may follow the message
    // block.
    const struct
    {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"", "it is empty"},
        {"garbage\r\n" + full, "line 1 is not the first line of an installation of Ostrevan4.1C"},
        {"J0,2,SOFTWARE\\Other,\r\n", "line 1 is not the first line of an installation of Ostrevan4.1C"},
        {full.substr(0, full.size() - 2), "line 38 does not end with CR LF"},
        {first + "P0,D:\\P\\x,0", "line 2 does not end with CR LF"},
        {first + "P0,D:\\P\\x,0\n", "line 2 does not end with CR LF"},
        {first + "X0,D:\\P\\x,0\r\n", "line 2 is of no known kind"},
        {first + "P0,D:\\P\\x\r\n", "line 2 is of no known kind"},
        {first + "P0,,0\r\n", "line 2 is of no known kind"},
        {first + "J0,2,\r\n", "line 2 is of no known kind"},
        {first + "A1x,text\r\n", "line 2 is not a message"},
        {first + std::string(1100, 'P') + "\r\n", "line 2 is too long"},
        {first + std::string("P0,D:\\P\\a\0b,0\r\n", 15), "line 2 holds a NUL byte"},
        {full + "P0,D:\\P\\x,0\r\n", "line 39 follows the message block"},
        {full + "A10,Ostrevan4.1C\r\n", "line 39: the message block is damaged"},
        {Joined(swapped, swapped.size()), "line 21: the message block is damaged"},
        {Joined(otherProduct, otherProduct.size()), "line 19 names another product"},
    };
    for (const auto& c : cases)
    {
        UninstallScript script;
        std::string error;
        // Streaming c.error identifies which case failed.
        EXPECT_FALSE(ParseUninstallScript(c.bytes, script, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// A machine of the test's own: install folder, Programs folder with the group, a desktop.
class RemovalPlanTest : public ::testing::Test
{
protected:
    // Parents are listed before their subfolders because CreateDirectoryA makes one level at a
    // time; Other and Elsewhere exist so refusals are tested against real folders, not missing
    // ones.
    void SetUp() override
    {
        root = m_temp.path();
        for (const char* folder : {"\\Program Files", "\\Program Files\\Ostrevan4.1C", "\\Program Files\\Other",
                                   "\\Programs", "\\Programs\\Ostrevan4.1C", "\\Desktop", "\\Elsewhere",
                                   "\\Program Files\\Ostrevan4.1C\\sub"})
            CreateDirectoryA((root + folder).c_str(), nullptr);
        // dir keeps its trailing backslash, the form ExpectedProductScript takes; installDir drops
        // it.
        dir = root + "\\Program Files\\Ostrevan4.1C\\";
        programs = root + "\\Programs";
        desktop = root + "\\Desktop";
        places.installDir = Wide(dir.substr(0, dir.size() - 1));
        places.programs = Wide(programs);
        // One desktop here; MachinePlaces supplies both the user's and the common desktop.
        places.desktops = {Wide(desktop)};
    }

    // The product's script with one line put in after the first.
    std::string WithLine(const std::string& line)
    {
        std::string script = ExpectedProductScript(dir, programs, desktop);
        size_t second = script.find("\r\n") + 2;
        return script.insert(second, line + "\r\n");
    }

    // A parse failure is recorded as a test failure, not as a refusal, so a case the plan must
    // refuse cannot pass by being refused at parse time.
    bool Plan(const std::string& bytes, RemovalPlan& plan, std::string& error)
    {
        UninstallScript script;
        if (!ParseUninstallScript(bytes, script, error))
        {
            ADD_FAILURE() << "not a script: " << error;
            return false;
        }
        // CSystemMachine lets PlanRemoval look at the real file system, so the folders from SetUp
        // and any junction are seen.
        return PlanRemoval(script, places, m_machine, plan, error);
    }

    TempDir m_temp;
    CSystemMachine m_machine;
    std::string root, dir, programs, desktop;
    Places places;
};

TEST_F(RemovalPlanTest, TheProductsOwnScriptIsTakenWhole)
{
    RemovalPlan plan;
    std::string error;
    ASSERT_TRUE(Plan(ExpectedProductScript(dir, programs, desktop), plan, error)) << error;
    // Each list keeps the script's order: the install folder's files first, then the group's
    // shortcuts, with the desktop shortcut last at index 11.
    ASSERT_EQ(plan.files.size(), 12u);
    EXPECT_EQ(plan.files[0].shown, dir + "Tarvexion.exe");
    EXPECT_EQ(plan.files[0].path, Wide(dir + "Tarvexion.exe"));
    // The expected path is widened from the same bytes through the ANSI page, so the plan must
    // widen the script's paths the same way.
    EXPECT_EQ(plan.files[9].path, Wide(programs + "\\Ostrevan4.1C\\\xB0\xEF\xD6\xFA.lnk"));
    EXPECT_EQ(plan.files[11].shown, desktop + "\\Ostrevware.lnk");
    ASSERT_EQ(plan.folders.size(), 2u);
    // Folders are shown without a trailing backslash, though the script gave the install folder
    // with one.
    EXPECT_EQ(plan.folders[0].shown, dir.substr(0, dir.size() - 1));
    EXPECT_EQ(plan.folders[1].shown, programs + "\\Ostrevan4.1C");
    ASSERT_EQ(plan.values.size(), 2u);
    EXPECT_EQ(plan.values[1].key, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C");
    // A value entry splits its line into key and value name; a key entry has an empty value name.
    EXPECT_EQ(plan.values[1].value, "UninstallString");
    ASSERT_EQ(plan.keys.size(), 2u);
    EXPECT_EQ(plan.keys[0].key, "SOFTWARE\\Ostrevan4.1C");
    EXPECT_EQ(plan.keys[0].value, "");
    // All four flags hold only for a whole record; ACutShortScriptSaysWhatItRecorded shows the
    // line count at which each one is set.
    EXPECT_TRUE(plan.bInstallFolderRecorded && plan.bGroupRecorded && plan.bDesktopRecorded && plan.bEntryRecorded);
}

TEST_F(RemovalPlanTest, OtherSpellingsOfTheSameFoldersAreTheirs)
{
    const std::string shortDir = ShortPath(dir.substr(0, dir.size() - 1)) + "\\";
    // The test needs an 8.3 name that differs from the long one; where short names are off,
    // ShortPath returns the path unchanged and this assertion stops the test with its message.
    ASSERT_NE(shortDir, dir) << "the system gives no short names here";
    std::string lower = dir;
    // Lowers the copy in place, so the plan must compare folders without regard to case.
    CharLowerBuffA(&lower[0], DWORD(lower.size()));
    const struct
    {
        std::string scriptDir;  // spelling in the script
        std::string placesDir;  // spelling the uninstaller was started from
    } cases[] = {{shortDir, dir}, {dir, shortDir}, {lower, dir}};
    for (const auto& c : cases)
    {
        places.installDir = Wide(c.placesDir.substr(0, c.placesDir.size() - 1));
        RemovalPlan plan;
        std::string error;
        EXPECT_TRUE(Plan(ExpectedProductScript(c.scriptDir, ShortPath(programs), desktop), plan, error))
            << c.scriptDir << " / " << c.placesDir << ": " << error;
    }
}

TEST_F(RemovalPlanTest, ScriptsNamingAnythingElseAreRefusedAtTheirLine)
{
    // Without its backslash, the install folder itself, or a sibling such as
    // "...Ostrevan4.1Cx\a.exe", begins with the folder's text and must still be refused as outside
    // it.
    const std::string noSlash = dir.substr(0, dir.size() - 1);
    const std::string group = programs + "\\Ostrevan4.1C";
    // The other folder in its 8.3 spelling must still be found to be outside.
    const std::string otherShort = ShortPath(root + "\\Program Files\\Other");
    // Folder lines for the install folder's parent, its subfolder or the Programs folder are
    // refused as not made by this installation; paths with "..", ".", trailing dots or spaces,
    // streams, wildcards, device names, control bytes, device or UNC prefixes, relative forms,
    // doubled backslashes or a lead byte with nothing after it are refused as unsafe.
    const struct
    {
        std::string line;
        const char* error;  // what line 2 names
    } cases[] = {
        // Files and folders elsewhere on the machine.
        {"P0,C:\\windows\\win.ini,0", "a file outside the install folder and the product's shortcuts"},
        {"P0," + root + "\\Program Files\\Other\\x.dll,0", "a file outside the install folder and the product's shortcuts"},
        {"P0," + otherShort + "\\x.dll,0", "a file outside the install folder and the product's shortcuts"},
        {"P0," + noSlash + ",0", "a file outside the install folder and the product's shortcuts"},
        {"P0," + noSlash + "x\\a.exe,0", "a file outside the install folder and the product's shortcuts"},
        {"P0," + dir + "sub,0", "a folder where a file is expected"},
        {"U0,C:\\BaitEmptyFolder,0", "a folder that this installation did not make"},
        {"U0," + root + "\\Program Files,0", "a folder that this installation did not make"},
        {"U0," + dir + "sub,0", "a folder that this installation did not make"},
        {"U0," + programs + ",0", "a folder that this installation did not make"},
        {"U0,C:,0", "an unsafe path"},
        // Registry keys and values that are not the product's.
        {"J0,2,SOFTWARE\\BaitVendor,", "a registry key or value that this installation did not make"},
        {"J0,2,SOFTWARE\\BaitVendor\\Bait,", "a registry key or value that this installation did not make"},
        {"J0,2,SOFTWARE\\Ostrevan4.1C\\Sub,", "a registry key or value that this installation did not make"},
        {"J0,2,SOFTWARE\\Korvalend Server,", "a registry key or value that this installation did not make"},
        {"J0,2,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other,",
         "a registry key or value that this installation did not make"},
        {"J0,2,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C\\Other,",
         "a registry key or value that this installation did not make"},
        {"J0,2,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C\\,",
         "a registry key or value that this installation did not make"},
        {"J0,2,SYSTEM\\CurrentControlSet,", "a registry key or value that this installation did not make"},
        // Paths that step out of the folder or are other spellings of other paths.
        {"P0," + dir + "..\\..\\Elsewhere\\x,0", "an unsafe path"},
        {"P0," + dir + ".\\x,0", "an unsafe path"},
        {"P0," + dir + "sub\\..\\..\\x,0", "an unsafe path"},
        {"P0," + dir + "x.,0", "an unsafe path"},
        {"P0," + dir + "x ,0", "an unsafe path"},
        {"P0," + dir + "sub.\\x,0", "an unsafe path"},
        {"P0," + dir + "x::$DATA,0", "an unsafe path"},
        {"P0," + dir + "x:stream,0", "an unsafe path"},
        {"P0," + dir + "a\\\\b,0", "an unsafe path"},
        {"P0," + dir + "a/../../x,0", "an unsafe path"},
        {"P0," + dir + "*.exe,0", "an unsafe path"},
        {"P0," + dir + "NUL,0", "an unsafe path"},
        {"P0," + dir + "con.txt,0", "an unsafe path"},
        {"P0," + dir + "x\x01,0", "an unsafe path"},
        {"P0,\\\\?\\" + dir + "x,0", "an unsafe path"},
        {"P0,\\\\.\\" + dir + "x,0", "an unsafe path"},
        {"P0,\\\\localhost\\C$\\x,0", "an unsafe path"},
        {"P0,x.exe,0", "an unsafe path"},
        {"P0,\\x.exe,0", "an unsafe path"},
        {"P0," + dir + "\x81,0", "an unsafe path"},  // a lead byte with no trail byte
        // Links that are not the product's shortcuts.
        {"P0," + programs + "\\Ostrevware.lnk,0", "a file outside the install folder and the product's shortcuts"},
        {"P0," + programs + "\\Other\\Ostrevware.lnk,0",
         "a file outside the install folder and the product's shortcuts"},
        {"P0," + group + "\\Other.lnk,0", "a file outside the install folder and the product's shortcuts"},
        {"P0," + group + "\\sub\\Ostrevware.lnk,0", "a file outside the install folder and the product's shortcuts"},
        {"P0," + desktop + "\\Other.lnk,0", "a file outside the install folder and the product's shortcuts"},
        {"P0," + desktop + "\\\xD0\xB6\xD4\xD8.lnk,0", "a file outside the install folder and the product's shortcuts"},
        {"P0," + root + "\\Elsewhere\\Ostrevware.lnk,0",
         "a file outside the install folder and the product's shortcuts"},
    };
    for (const auto& c : cases)
    {
        RemovalPlan plan;
        std::string error;
        EXPECT_FALSE(Plan(WithLine(c.line), plan, error)) << c.line;
        // The path is cut back out of the line: "J0,2," is 5 characters with a trailing "," of 1,
        // while "P0," or "U0," is 3 with a trailing ",0" of 2. Example: "U0,C:,0" gives "C:,0" and
        // then "C:".
        std::string path = c.line.substr(c.line[0] == 'J' ? 5 : 3);
        path = path.substr(0, path.size() - (c.line[0] == 'J' ? 1 : 2));
        // Every refusal reads "line N names <what>: <path as the script wrote it>".
        EXPECT_EQ(error, std::string("line 2 names ") + c.error + ": " + path) << c.line;
    }
}

TEST_F(RemovalPlanTest, TheSameThingsInOtherCaseOrOrderAreTaken)
{
    const std::string group = programs + "\\Ostrevan4.1C";
    // Key names in another case are accepted; the language key's Language value passes though the
    // key itself is refused, and a known value name under the uninstall entry passes where "Other"
    // does not.
    const char* const lines[] = {
        "J0,2,software\\ostrevan4.1c,",
        "J0,2,SOFTWARE\\Korvalend Server\\Language,",
        "J0,2,SOFTWARE\\MICROSOFT\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C\\displayname,",
    };
    for (const char* line : lines)
    {
        RemovalPlan plan;
        std::string error;
        EXPECT_TRUE(Plan(WithLine(line), plan, error)) << line << ": " << error;
    }
    RemovalPlan plan;
    std::string error;
    // A file in a subfolder deeper than the installer makes is still inside the install folder.
    ASSERT_TRUE(Plan(WithLine("P0," + dir + "sub\\deeper\\file.txt,0") + "", plan, error)) << error;
    // The shortcut's name is matched without regard to case.
    ASSERT_TRUE(Plan(WithLine("P0," + group + "\\OSTREVWARE.LNK,0"), plan, error)) << error;
}

TEST_F(RemovalPlanTest, AFolderThatIsALinkToElsewhereIsNotInside)
{
    // A junction made by someone who could write into the install folder.
    std::string link = dir + "escape";
    std::wstring target = L"\\??\\" + Wide(root + "\\Elsewhere");
    if (!CreateDirectoryA(link.c_str(), nullptr))
        FAIL() << "no folder";
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder, and FILE_FLAG_OPEN_REPARSE_POINT
    // opens the folder itself; write access lets the reparse data be set.
    HANDLE h = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    std::vector<BYTE> buffer(1024);
    // The mount-point form of the reparse buffer: tag, data length, a reserved word, then byte
    // offsets and lengths into names, which holds the substitute name and then the print name,
    // each ending in a NUL.
    struct MountPoint
    {
        DWORD tag;
        WORD length, reserved, substituteOffset, substituteLength, printOffset, printLength;
        WCHAR names[1];
    }* mp = reinterpret_cast<MountPoint*>(buffer.data());
    mp->tag = IO_REPARSE_TAG_MOUNT_POINT;
    mp->substituteOffset = 0;
    // Lengths are in bytes without the NUL; the empty print name starts 2 bytes after the
    // substitute's NUL.
    mp->substituteLength = WORD(target.size() * 2);
    mp->printOffset = WORD(target.size() * 2 + 2);
    mp->printLength = 0;
    memcpy(mp->names, target.c_str(), target.size() * 2 + 2);
    // The NUL that ends the empty print name.
    mp->names[target.size() + 1] = 0;
    // The data length counts from after the 8-byte header: 8 bytes of offsets and lengths, the
    // substitute, and 4 bytes for the two NULs. A 20-character target gives 8 + 40 + 4 = 52.
    mp->length = WORD(8 + target.size() * 2 + 4);
    DWORD got = 0;
    bool made = h != INVALID_HANDLE_VALUE &&
                DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(), mp->length + 8, nullptr, 0, &got, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    if (!made || !(GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT))
    {
        // Wine makes no junctions, but shows its links to Unix folders as such
        // (the desktop, often): a folder holding one stands in for the install folder.
        RemoveDirectoryA(link.c_str());
        char desktopPath[MAX_PATH + 1] = {};
        SHGetSpecialFolderPathA(nullptr, desktopPath, CSIDL_DESKTOPDIRECTORY, FALSE);
        link = desktopPath;
        DWORD attributes = GetFileAttributesA(link.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            GTEST_SKIP() << "this system makes no junctions and has no link to try";
        // The folder holding the desktop link becomes the install folder, so the link is a
        // subfolder of it that is a reparse point.
        places.installDir = Wide(link.substr(0, link.rfind('\\')));
    }
    RemovalPlan plan;
    std::string error;
    // x.dll need not exist; the refusal comes from a folder on the way being a link.
    EXPECT_FALSE(Plan(WithLine("P0," + link + "\\x.dll,0"), plan, error));
    EXPECT_EQ(error, "line 2 names a path through a link to another folder: " + link + "\\x.dll");
    // The same file named through the folder itself is the install folder's.
    places.installDir = Wide(link);
    EXPECT_TRUE(Plan("J0,2,SOFTWARE\\Ostrevan4.1C,\r\nP0," + link + "\\x.dll,0\r\n", plan, error)) << error;
    // Only a junction the test made is removed; removing a junction takes away the link, not its
    // target.
    if (made)
        RemoveDirectoryA(link.c_str());
}

TEST_F(RemovalPlanTest, ADriveRootInstallFolderHoldsOnlyTheFilesRightInIt)
{
    // What the installer writes for C:\ is the folder line "U0,C:,0".
    places.installDir = L"C:\\";
    const std::string head = "J0,2,SOFTWARE\\Ostrevan4.1C,\r\n";
    RemovalPlan plan;
    std::string error;
    ASSERT_TRUE(Plan(head + "P0,C:\\Tarvexion.exe,0\r\nP0,C:\\uninstall.ini,0\r\nU0,C:,0\r\n", plan, error)) << error;
    EXPECT_EQ(plan.files.size(), 2u);
    EXPECT_TRUE(plan.bInstallFolderRecorded);
    EXPECT_TRUE(plan.folders.empty());  // a drive root is never removed

    const struct
    {
        const char* line;
        const char* error;
    } cases[] = {
        {"P0,C:\\windows\\win.ini,0",
         "line 2 names a file outside the install folder and the product's shortcuts: C:\\windows\\win.ini"},
        {"U0,D:,0", "line 2 names an unsafe path: D:"},
        {"U0,C:\\,0", "line 2 names an unsafe path: C:\\"},
        {"P0,D:\\x,0", "line 2 names a file outside the install folder and the product's shortcuts: D:\\x"},
    };
    for (const auto& c : cases)
    {
        // plan and error are reused; each refusal overwrites error before it is compared.
        EXPECT_FALSE(Plan(head + c.line + "\r\n", plan, error)) << c.line;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(RemovalPlanTest, ACutShortScriptSaysWhatItRecorded)
{
    const std::vector<std::string> lines = Lines(ExpectedProductScript(dir, programs, desktop));
    // Each flag turns true once the prefix reaches the line that records its item: 4 lines already
    // record the entry, 7 still lack the install folder, and 13, 17 and 18 add the folder, the
    // group and the desktop link.
    const struct
    {
        size_t nLines;
        bool bEntry, bFolder, bGroup, bDesktop;
    } cases[] = {
        {1, false, false, false, false},
        {4, true, false, false, false},
        {7, true, false, false, false},
        {13, true, true, false, false},
        {17, true, true, true, false},
        {18, true, true, true, true},
    };
    for (const auto& c : cases)
    {
        RemovalPlan plan;
        std::string error;
        ASSERT_TRUE(Plan(Joined(lines, c.nLines), plan, error)) << c.nLines << ": " << error;
        EXPECT_EQ(plan.bEntryRecorded, c.bEntry) << c.nLines;
        EXPECT_EQ(plan.bInstallFolderRecorded, c.bFolder) << c.nLines;
        EXPECT_EQ(plan.bGroupRecorded, c.bGroup) << c.nLines;
        EXPECT_EQ(plan.bDesktopRecorded, c.bDesktop) << c.nLines;
    }
    // Cut short or not, a foreign line refuses the script.
    RemovalPlan plan;
    std::string error;
    EXPECT_FALSE(Plan(Joined(lines, 5) + "P0,C:\\windows\\win.ini,0\r\n", plan, error));
    // Only the start is compared; the rest gives the reason and the path.
    EXPECT_EQ(error.substr(0, 14), "line 6 names a");
}

TEST(MachinePlaces, DesktopsOfThisUserAndOfAllUsers)
{
    Places places = MachinePlaces(L"C:\\x");
    EXPECT_EQ(places.installDir, L"C:\\x");
    wchar_t path[MAX_PATH + 1] = {};
    // The Programs folder must be the common one, of all users.
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, 0, path)));
    EXPECT_EQ(places.programs, path);
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY})
    {
        ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, path)));
        // Both desktops must be present, in any order; std::find compares each wstring with the
        // wchar_t buffer.
        EXPECT_NE(std::find(places.desktops.begin(), places.desktops.end(), path), places.desktops.end()) << csidl;
    }
}

TEST(TemporaryCopy, EachCopyInANewFolderStartedFromThere)
{
    wchar_t self[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring first, second;
    HANDLE h1 = nullptr, h2 = nullptr;
    // Starts a copy of this test program with a filter that matches no test, so each copy exits
    // soon with code 0; first gets the copy's path and h1 its process.
    ASSERT_TRUE(StartTemporaryCopy(self, L"--gtest_filter=NoSuchTest", first, h1));
    ASSERT_TRUE(StartTemporaryCopy(self, L"--gtest_filter=NoSuchTest", second, h2));
    // Each call makes its own folder; CopyFolder gives the folder that holds a copy.
    EXPECT_NE(CopyFolder(first), CopyFolder(second));
    for (HANDLE h : {h1, h2})
    {
        EXPECT_EQ(WaitForSingleObject(h, 60000), WAIT_OBJECT_0);
        // Starts at 99 so a failed GetExitCodeProcess is not read as 0.
        DWORD code = 99;
        GetExitCodeProcess(h, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(h);
    }
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    for (const std::wstring& copy : {first, second})
    {
        // Each copy is in the temp folder, in a folder whose name begins with the prefix, and is
        // named uninstall.exe.
        EXPECT_EQ(copy.compare(0, wcslen(temp), temp), 0);
        EXPECT_EQ(copy.substr(wcslen(temp), 19), L"Ostrevan-uninstall-");
        EXPECT_EQ(copy.substr(copy.size() - 14), L"\\uninstall.exe");
        // Both processes have exited, so their files can be deleted and then the emptied folders
        // removed.
        EXPECT_TRUE(DeleteFileW(copy.c_str()));
        EXPECT_TRUE(RemoveDirectoryW(CopyFolder(copy).c_str()));
    }
}

}  // namespace
