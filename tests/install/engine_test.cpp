// The uninstall script's lines and encoding, the registry writers, and the shortcuts.
#include <algorithm>
#include <cstring>

#include <shlobj.h>
#include <shobjidl.h>

#include "framework/code_page.h"
#include "install/registry.h"
#include "install/shortcuts.h"
#include "tests/install/install_test_env.h"
#include "tests/support/product_script.h"
#include "res/version.h"

namespace {

// The last argument FALSE asks for the path without creating the folder; the buffer holds MAX_PATH
// characters and a terminator.
std::string SpecialFolder(int csidl)
{
    char path[MAX_PATH + 1] = {};
    SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
    return path;
}

// Loads the .lnk through IPersistFile, its path widened with the ANSI code page, and asks the link
// for its target; any failed step leaves "<unreadable>", so a test's comparison fails with a
// readable value, and each interface obtained is released before returning.
std::string LinkTarget(const std::string& link)
{
    IShellLinkA* shellLink = nullptr;
    IPersistFile* file = nullptr;
    std::string target = "<unreadable>";
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&shellLink))))
    {
        if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
        {
            char path[MAX_PATH + 1] = {};
            if (SUCCEEDED(file->Load(WidenLossy(link, CP_ACP).c_str(), STGM_READ)) &&
                SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0)))
                target = path;
            file->Release();
        }
        shellLink->Release();
    }
    return target;
}

// Turns every outcome into a string a test can compare: "<no key>", "<no value>", "<type N>" for a
// value that is not REG_SZ, or the text itself, read into 1024 bytes.
std::string RegString(HKEY root, const char* key, const char* value)
{
    char data[1024] = {};
    DWORD size = sizeof data, type = 0;
    HKEY h;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<no key>";
    LONG r = RegQueryValueExA(h, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(h);
    if (r != ERROR_SUCCESS)
        return "<no value>";
    return type == REG_SZ ? std::string(data) : "<type " + std::to_string(type) + ">";
}

using ScriptTest = InstallFolderTest;

TEST_F(ScriptTest, LineFormatsAndMessageBlockBytes)
{
    WriteScriptKeyLine("SOFTWARE");
    WriteScriptValueLine(kUninstallKeyPrefix, "DisplayName");
    WriteScriptFileLine("C:\\a b,c\\x.txt");
    WriteScriptFolderLine("C:");
    WriteMessageBlock();
    // The key line adds the product's key to the root it is given, the value line joins key and
    // value name, and a file name keeps its space and comma as they are.
    std::string expected =
        "J0,2,SOFTWARE\\Ostrevan4.1C,\r\n"
        "J0,2,Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C\\DisplayName,\r\n"
        "P0,C:\\a b,c\\x.txt,0\r\n"
        "U0,C:,0\r\n" +
        ExpectedMessageBlock();
    // Closing first lets the file be read whole, message block included.
    g_uninstallScript.Close();
    EXPECT_EQ(ReadFileBytes(g_strInstallDir + "uninstall.ini"), expected);
}

TEST_F(ScriptTest, ReopeningReplacesAReadOnlyScriptCompletely)
{
    WriteScriptKeyLine("FIRST");
    g_uninstallScript.Close();
    // Read-only and hidden must not stop the reopen, which starts the script over: only SECOND is
    // left.
    SetFileAttributesA((g_strInstallDir + "uninstall.ini").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(OpenUninstallScript(g_strInstallDir));
    WriteScriptKeyLine("SECOND");
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"J0,2,SECOND\\Ostrevan4.1C,"}));
}

TEST_F(ScriptTest, WritersSkipSilentlyWithoutAScript)
{
    // With no script open the writers do nothing, and the file stays empty.
    g_uninstallScript.Close();
    WriteScriptFileLine("C:\\x");
    WriteMessageBlock();
    EXPECT_EQ(ReadFileBytes(g_strInstallDir + "uninstall.ini"), "");
}

// Each line is in the file the moment it is written, so that a run killed
// after it leaves it; the line of a file that was not written after all can be
// taken back.
TEST_F(ScriptTest, EachLineIsInTheFileAtOnceAndTheLastCanBeTakenBack)
{
    const std::string path = g_strInstallDir + "uninstall.ini";
    // Asks the file system, not the writer, for the size, so it shows what really reached the
    // disk.
    auto onDisk = [&] {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
        return ULONGLONG(data.nFileSizeLow);
    };
    const std::string first = "J0,2,SOFTWARE\\Ostrevan4.1C,\r\n";
    WriteScriptKeyLine("SOFTWARE");
    EXPECT_EQ(onDisk(), first.size());
    // The key line is 29 bytes with its CR LF, so the script's end stands at 29, the point the
    // next line can be cut back to.
    const ULONGLONG nEnd = ScriptEnd();
    EXPECT_EQ(nEnd, first.size());
    WriteScriptFileLine("C:\\not written.txt");
    EXPECT_EQ(onDisk(), first.size() + std::string("P0,C:\\not written.txt,0\r\n").size());
    // Cuts the file line off again, back to 29 bytes.
    TakeBackScriptTo(nEnd);
    EXPECT_EQ(onDisk(), first.size());
    EXPECT_EQ(FlushScript(), 0u);
    WriteScriptFileLine("C:\\written.txt");
    // The line taken back does not come back with the next write.
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"J0,2,SOFTWARE\\Ostrevan4.1C,", "P0,C:\\written.txt,0"}));
}

// The text file's length with what it still buffers, and cutting it back in
// the buffer or in the file; a file taken over goes on where its handle stands.
TEST_F(ScriptTest, TextFileLengthAndCuttingBack)
{
    const std::string path = m_dir.path() + "\\text.txt";
    // Six bytes go through the raw handle before CStdioFile takes it over, so its position starts
    // at 6.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, "head\r\n", 6, &written, nullptr);
    CStdioFile file;
    file.Attach(h, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText);
    EXPECT_EQ(file.GetPosition(), 6u);
    // In text mode each "\n" is written as CR LF: "one\ntwo\n" becomes 10 bytes, 6 + 10 = 16.
    file.WriteString("one\ntwo\n");  // buffered
    EXPECT_EQ(file.GetPosition(), 16u);
    // Growing past the current length is refused; 11 = 6 + "one\r\n", so only "two\r\n" is cut.
    EXPECT_FALSE(file.SetLength(17));
    EXPECT_TRUE(file.SetLength(11));  // "two" taken back from the buffer
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(file.GetPosition(), 11u);
    // "three\r\n" is 7 bytes, 11 + 7 = 18; after the flush the cut back to 11 happens in the file
    // itself.
    file.WriteString("three\n");
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(file.GetPosition(), 18u);
    EXPECT_TRUE(file.SetLength(11));  // "three" taken back from the file itself
    EXPECT_EQ(file.GetPosition(), 11u);
    file.WriteString("four\n");
    file.Close();
    EXPECT_EQ(ReadFileBytes(path), "head\r\none\r\nfour\r\n");
}

TEST(Registry, RootsAndValueLimits)
{
    // A new key's root is HKEY_CURRENT_USER, and a refused root leaves it so.
    CRegistryKey key;
    EXPECT_FALSE(key.SetRootKey(HKEY_CURRENT_CONFIG));
    EXPECT_EQ(key.m_hRootKey, HKEY_CURRENT_USER);
    EXPECT_FALSE(key.SetRootKey(reinterpret_cast<HKEY>(0x1234)));
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    {
        EXPECT_TRUE(key.SetRootKey(root));
        EXPECT_EQ(key.m_hRootKey, root);
    }
    // The loop ends on HKEY_CURRENT_USER, so the keys opened here are under it; FALSE opens only
    // an existing key, TRUE creates it.
    EXPECT_FALSE(key.Open("Software\\OstrevanTest\\Missing", FALSE));
    ASSERT_TRUE(key.Open("Software\\OstrevanTest", TRUE));
    // 254 characters are accepted and 255 refused, and a refused string is not written at all.
    EXPECT_TRUE(key.SetString("v254", std::string(254, 'x')));
    EXPECT_FALSE(key.SetString("v255", std::string(255, 'x')));
    key.Close();
    EXPECT_EQ(RegString(HKEY_CURRENT_USER, "Software\\OstrevanTest", "v254"), std::string(254, 'x'));
    EXPECT_EQ(RegString(HKEY_CURRENT_USER, "Software\\OstrevanTest", "v255"), "<no value>");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\OstrevanTest");
}

TEST(Registry, LanguageValueAndUninstallEntry)
{
    g_strInstallDir = "C:\\Program Files\\Ostrevan4.1C\\";
    EXPECT_TRUE(WriteLanguageValue(936));
    EXPECT_TRUE(WriteUninstallEntry());
    g_strInstallDir.clear();

    HKEY h;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend Server", 0, KEY_READ, &h), ERROR_SUCCESS);
    // The language value must be a DWORD holding the code page, 936 here.
    DWORD value = 0, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueExA(h, "Language", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(value, 936u);

    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C";
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, key, "DisplayName"), "Ostrevan4.1C");
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, key, "UninstallString"),
              "\"C:\\Program Files\\Ostrevan4.1C\\uninstall.exe\"");

    // The 254-byte limit holds for the value with its quotes.
    const struct
    {
        size_t dirLength;
        bool bWritten;
    } lengths[] = {{252 - 13, true}, {253 - 13, false}};
    for (const auto& c : lengths)
    {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
        // "C:\" is 3 characters and the closing backslash 1, so dirLength - 4 letters make the
        // folder exactly dirLength long.
        g_strInstallDir = "C:\\" + std::string(c.dirLength - 4, 'd') + "\\";
        ASSERT_EQ(g_strInstallDir.size(), c.dirLength);
        EXPECT_TRUE(WriteUninstallEntry());
        EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, key, "UninstallString"),
                  c.bWritten ? "\"" + g_strInstallDir + "uninstall.exe\"" : std::string("<no value>"))
            << c.dirLength;
        EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, key, "DisplayName"), "Ostrevan4.1C");
    }
    g_strInstallDir.clear();
}

// What the installed-programs list shows of the product: its icon, version,
// maker, folder, size, and no Modify or Repair.
TEST(Registry, TheEntryDescribesTheProductForTheInstalledProgramsList)
{
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C";
    // Starts from no key, so the failed size write below can show that it creates none.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
    // Without an entry there is nothing to give a size to, and none is made for it.
    EXPECT_FALSE(WriteInstalledSize(5000));
    EXPECT_EQ(KeyValues(HKEY_LOCAL_MACHINE, key), "<no key>");

    // A comma in the folder's name is not taken for the icon's index.
    g_strInstallDir = "D:\\Apps, Tools\\Ostrevan4.1C\\";
    ASSERT_TRUE(WriteUninstallEntry());
    const std::string head = "DisplayIcon sz D:\\Apps, Tools\\Ostrevan4.1C\\Tarvexion.exe,0\n"
                             "DisplayName sz Ostrevan4.1C\n"
                             "DisplayVersion sz " PRODUCT_VERSION_TEXT "\n";
    const std::string tail = "InstallLocation sz D:\\Apps, Tools\\Ostrevan4.1C\\\n"
                             "NoModify dword 1\n"
                             "NoRepair dword 1\n"
                             "Publisher sz " PRODUCT_PUBLISHER "\n"
                             "UninstallString sz \"D:\\Apps, Tools\\Ostrevan4.1C\\uninstall.exe\"\n";
    EXPECT_EQ(KeyValues(HKEY_LOCAL_MACHINE, key), head + tail);
    EXPECT_EQ(std::string(PRODUCT_VERSION_TEXT), "4.1.0.0");
    EXPECT_EQ(std::string(PRODUCT_PUBLISHER), "Korvalend");

    // In KB, rounded up; written last, at the end of the run.
    const struct
    {
        ULONGLONG nBytes;
        DWORD nKilobytes;
    } sizes[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {5000, 5}, {ULONGLONG(0xFFFFFFFF) * 1024, 0xFFFFFFFF},
                 {ULONGLONG(0xFFFFFFFF) * 1024 + 1, 0xFFFFFFFF}};
    for (const auto& c : sizes)
    {
        // Each write replaces the one EstimatedSize value, which KeyValues lists between
        // DisplayVersion and InstallLocation.
        EXPECT_TRUE(WriteInstalledSize(c.nBytes));
        EXPECT_EQ(KeyValues(HKEY_LOCAL_MACHINE, key),
                  head + "EstimatedSize dword " + std::to_string(c.nKilobytes) + "\n" + tail)
            << c.nBytes;
    }
    g_strInstallDir.clear();
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
}

using ShortcutTest = InstallFolderTest;

TEST_F(ShortcutTest, GroupAndDesktopShortcutsPointIntoTheInstallFolder)
{
    ASSERT_TRUE(CreateShortcuts());
    std::string programs = SpecialFolder(CSIDL_COMMON_PROGRAMS);
    // The shell's path may lack a trailing backslash, so one is added before the group's name.
    if (programs.back() != '\\')
        programs += '\\';
    std::string group = programs + "Ostrevan4.1C";
    std::string desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    const std::string dir = g_strInstallDir;

    const struct
    {
        std::string link, target;
    } links[] = {
        {group + "\\Ostrevware.lnk", dir + "Tarvexion.exe"},
        {group + "\\\xB0\xEF\xD6\xFA.lnk", dir + "Help.chm"},       // 帮助.lnk
        {group + "\\\xD0\xB6\xD4\xD8.lnk", dir + "uninstall.exe"},  // 卸载.lnk
        {desktop + "\\Ostrevware.lnk", dir + "Tarvexion.exe"},
    };
    for (const auto& l : links)
    {
        EXPECT_TRUE(FileExists(l.link)) << l.link;
        EXPECT_EQ(LinkTarget(l.link), l.target) << l.link;
    }
    // The Chinese names are real file names under code page 936.
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((WidenLossy(group, CP_ACP) + L"\\*.lnk").c_str(), &fd);
    bool foundHelp = false;
    if (find != INVALID_HANDLE_VALUE)
    {
        do
            foundHelp = foundHelp || std::wstring(fd.cFileName) == L"\u5E2E\u52A9.lnk";
        while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    EXPECT_TRUE(foundHelp);

    std::vector<std::string> lines = ScriptLines();
    // Three links in the group, the group's folder recorded after them, the desktop link, then the
    // lines beginning "A" up to the last, 25 lines in all.
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "P0," + links[0].link + ",0");
    EXPECT_EQ(lines[1], "P0," + links[1].link + ",0");
    EXPECT_EQ(lines[2], "P0," + links[2].link + ",0");
    EXPECT_EQ(lines[3], "U0," + group + ",0");
    EXPECT_EQ(lines[4], "P0," + links[3].link + ",0");
    EXPECT_EQ(lines[5], "A10,Ostrevan4.1C");
    EXPECT_EQ(lines[24], "A81,Checking the installed program...");

    // A second run reuses the group and replaces the links.
    ASSERT_TRUE(OpenUninstallScript(g_strInstallDir));
    EXPECT_TRUE(CreateShortcuts());
    EXPECT_EQ(LinkTarget(links[2].link), links[2].target);
}

}  // namespace
