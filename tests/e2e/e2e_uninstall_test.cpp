// The installed uninstall.exe driven from outside after a real installation.
#include <fstream>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

TEST_F(UninstallTest, RemovesEverythingTheInstallationMade)
{
    // The folder above the install folder is the destination page's, which no
    // script line names: it is there before, as on most machines.
    CreateDirectoryA("D:\\Program Files", nullptr);
    std::string before = MachineState();
    InstallDefault();
    ASSERT_NE(MachineState(), before);
    StartUninstall(IDYES);
    EXPECT_EQ(FinalMessage(), "Uninstall succeed!");
    EXPECT_EQ(MachineState(), before);
    HKEY h;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend Server", 0, KEY_READ, &h), ERROR_SUCCESS);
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
    const struct
    {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"garbage\r\n" + script, "line 1 is of no known kind"},
        {script.substr(0, script.size() - 2), "does not end with CR LF"},
        {"P0,D:\\Program Files\\..\\x,0\r\n" + script, "unsafe path"},
        {std::string(2000, 'A') + "\r\n", "too long"},
    };
    for (const auto& c : cases)
    {
        {
            std::ofstream out(kDir + "uninstall.ini", std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        std::string state = MachineState();
        DrivenProcess uninstall("\"" + kDir + "uninstall.exe\"");
        MessageBoxSeen box = WaitForMessageBox(uninstall.pid(), kWait);
        EXPECT_NE(box.text.find("damaged"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(c.why), std::string::npos) << box.text;
        Answer(box, IDOK);
        EXPECT_TRUE(uninstall.WaitForExit(kWait));
        EXPECT_EQ(MachineState(), state);
    }
    DeleteFileA((kDir + "uninstall.ini").c_str());
    DrivenProcess uninstall("\"" + kDir + "uninstall.exe\"");
    MessageBoxSeen box = WaitForMessageBox(uninstall.pid(), kWait);
    EXPECT_NE(box.text.find("was not found"), std::string::npos) << box.text;
    Answer(box, IDOK);
}

}  // namespace
}  // namespace e2e
