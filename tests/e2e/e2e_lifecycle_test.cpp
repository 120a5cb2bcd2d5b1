// A product's life off the straight road: setup.exe killed half-way, then set
// up again or uninstalled at once; a payload folder without an uninstaller; a
// folder that cannot be given a program folder's rights.
#include <algorithm>
#include <random>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/folder_rights.h"

namespace e2e {
namespace {

// The lines of a script, without their CR LF; a last line without one is kept
// with "<no CR LF>" after it.
std::vector<std::string> Lines(const std::string& script)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = script.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(script.substr(start, end - start));
    if (start < script.size())
        lines.push_back(script.substr(start) + "<no CR LF>");
    return lines;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::string listed;
    ListTree(folder, listed, false);
    std::vector<std::string> files;
    for (size_t at = 0, end; (end = listed.find('\n', at)) != std::string::npos; at = end + 1)
        files.push_back(listed.substr(at, end - at));
    std::sort(files.begin(), files.end());
    return files;
}

// setup_many.exe: the default files and hundreds of small ones, built from a
// folder (tests/e2e/make_payload_folder.py).
class KilledRunTest : public UninstallTest
{
protected:
    // The payload's files in the order the installer writes them: a payload
    // made from a folder has uninstall.exe first, then the others by name.
    std::vector<std::string> PayloadOrder()
    {
        std::vector<std::string> names;
        for (const std::string& path : FilesIn(Build() + "\\tests\\e2e\\folder-payloads\\many"))
        {
            std::string name = path.substr(path.rfind('\\') + 1);
            if (name != "uninstall.exe")
                names.push_back(name);
        }
        names.insert(names.begin(), "uninstall.exe");
        return names;
    }

    // Starts setup_many.exe into the default folder and kills it as soon as
    // the payload's nth file appears in it; the script it leaves is returned.
    std::string InstallKilledAt(size_t n)
    {
        const std::vector<std::string> order = PayloadOrder();
        EXPECT_GT(order.size(), 500u);
        Start("tests\\e2e\\setup_many.exe");
        GoToDestination();
        Click(12324);
        Answer(NextBox(), IDYES);
        const std::string nth = kDir + order[n - 1];
        EXPECT_TRUE(WaitUntil([&] { return FileExists(nth); }, 3 * kWait, 1)) << nth;
        TerminateProcess(m_process->handle(), 1);
        EXPECT_TRUE(m_process->WaitForExit(kWait));
        m_process.reset();
        return ReadFileBytes(kDir + "uninstall.ini");
    }

    // What any killed run must leave: a record cut short, with whole lines, in
    // which every file of its folder is named.
    void ExpectEveryFileRecorded(const std::string& script)
    {
        const std::vector<std::string> lines = Lines(script);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().find("<no CR LF>"), std::string::npos) << lines.back();
        EXPECT_EQ(script.find("\r\nA"), std::string::npos) << "the run ended before it was killed";
        for (const std::string& file : FilesIn(kDefaultFolder))
        {
            if (file == kDir + "uninstall.ini")
                continue;
            EXPECT_NE(std::find(lines.begin(), lines.end(), "P0," + file + ",0"), lines.end()) << file;
        }
    }

    // Where the run is killed: the nth file of the payload, n chosen by a
    // generator with a fixed seed, past uninstall.exe (which must be whole for
    // the uninstaller to run) and well before the end.
    size_t KillPoint(int nDraw)
    {
        std::mt19937 generator(20261213);
        std::uniform_int_distribution<size_t> pick(2, PayloadOrder().size() - 200);
        size_t n = 0;
        for (int i = 0; i <= nDraw; ++i)
            n = pick(generator);
        return n;
    }
};

TEST_F(KilledRunTest, KilledThenSetUpAgainThenUninstalledLeavesNothing)
{
    CreateDirectoryA("D:\\Program Files", nullptr);
    const std::string before = MachineState();
    ExpectEveryFileRecorded(InstallKilledAt(KillPoint(0)));

    // The same setup again, into the folder that is there now: no question.
    Start("tests\\e2e\\setup_many.exe");
    GoToDestination();
    Click(12324);
    ASSERT_TRUE(WaitForPage(kFinishPage));
    Click(12325);
    ASSERT_TRUE(m_process->WaitForExit(kWait));
    for (const std::string& name : PayloadOrder())
        ASSERT_TRUE(FileExists(kDir + name)) << name;

    StartUninstall(IDYES);
    EXPECT_EQ(FinalMessage(), "Uninstall succeed!");
    EXPECT_EQ(MachineState(), before);
}

TEST_F(KilledRunTest, KilledThenUninstalledAtOnceRemovesEveryFileItWrote)
{
    CreateDirectoryA("D:\\Program Files", nullptr);
    const std::string before = MachineState();
    const std::string script = InstallKilledAt(KillPoint(1));
    ExpectEveryFileRecorded(script);
    // The uninstaller came first, so it is there whole to be run.
    EXPECT_TRUE(ReadFileBytes(kDir + "uninstall.exe") == ReadFileBytes(Build() + "\\payload\\uninstall.exe"));
    EXPECT_EQ(Lines(script)[4], "P0," + kDir + "uninstall.exe,0");

    m_uninstall.reset(new DrivenProcess(UninstallString()));
    MessageBoxSeen ask = WaitForMessageBox(m_uninstall->pid(), kWait);
    EXPECT_EQ(ask.text, "The installation of Ostrevan4.1C did not finish.\n\nAre you sure you want uninstall Ostrevan4.1C?");
    Answer(ask, IDYES);
    ASSERT_TRUE(m_uninstall->WaitForExit(kWait));
    std::string text = FinalMessage();
    EXPECT_NE(text.find("may remain"), std::string::npos) << text;
    EXPECT_NE(text.find("Uninstall succeed!"), std::string::npos) << text;
    EXPECT_EQ(MachineState(), before);
}

// A payload folder without uninstall.exe (setup_bare.exe): the build put the
// project's own in front, so the product can be uninstalled like any other.
TEST_F(UninstallTest, PayloadFolderWithoutTheUninstallerGetsTheProjectsOwn)
{
    CreateDirectoryA("D:\\Program Files", nullptr);
    const std::string before = MachineState();
    Start("tests\\e2e\\setup_bare.exe");
    GoToDestination();
    Click(12324);
    Answer(NextBox(), IDYES);
    ASSERT_TRUE(WaitForPage(kFinishPage));
    Click(12325);
    ASSERT_TRUE(m_process->WaitForExit(kWait));

    EXPECT_TRUE(ReadFileBytes(kDir + "uninstall.exe") == ReadFileBytes(Build() + "\\payload\\uninstall.exe"));
    const std::vector<std::string> lines = Lines(ReadFileBytes(kDir + "uninstall.ini"));
    ASSERT_GT(lines.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 9),
              (std::vector<std::string>{"P0," + kDir + "uninstall.exe,0", "P0," + kDir + "Help.chm,0",
                                        "P0," + kDir + "SpecsList.ini,0", "P0," + kDir + "Tarvexion.dll,0",
                                        "P0," + kDir + "Tarvexion.exe,0"}));
    StartUninstall(IDYES);
    EXPECT_EQ(FinalMessage(), "Uninstall succeed!");
    EXPECT_EQ(MachineState(), before);
}

// setup_insecure.exe cannot give the folders it makes a program folder's
// rights the first two times: the user is asked, with the system's reason,
// before anything is written.
TEST_F(SetupTest, FolderThatCannotBeSecuredIsAskedAboutBeforeAnyFileIsWritten)
{
    const bool bHadProgramFiles = FileExists("D:\\Program Files");
    Start("tests\\e2e\\setup_insecure.exe");
    GoToDestination();
    const std::string expected = std::string(kDefaultFolder) + "\n\n" + SystemText(ERROR_ACCESS_DENIED);

    // Cancel: back on the page, and the folders it made are gone again.
    Click(12324);
    Answer(NextBox(), IDYES);
    MessageBoxSeen ask = NextBox();
    EXPECT_EQ(ask.caption, "Install");
    EXPECT_EQ(ask.text, expected);
    EXPECT_EQ(MessageBoxIcon(ask.hwnd), "warning");
    EXPECT_EQ(MessageBoxButtons(ask.hwnd), "Retry Cancel");
    SaveWindowPicture(ask.hwnd, Screens() + "\\folder-not-secured.bmp");
    Answer(ask, IDCANCEL);
    EXPECT_EQ(Current(), kDestination);
    ExpectFolderFocused();
    EXPECT_FALSE(FileExists(kDefaultFolder));
    EXPECT_EQ(FileExists("D:\\Program Files"), bHadProgramFiles);
    HKEY h;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend Server", 0, KEY_READ, &h), ERROR_SUCCESS);

    // Retry, once the folders can be secured: the installation goes on.
    Click(12324);
    Answer(NextBox(), IDYES);
    ask = NextBox();
    EXPECT_EQ(ask.text, expected);
    EXPECT_FALSE(FileExists(std::string(kDefaultFolder) + "\\uninstall.ini")) << "written before the answer";
    Answer(ask, IDRETRY);
    ASSERT_TRUE(WaitForPage(kFinishPage));
    Click(12325);
    ASSERT_TRUE(m_process->WaitForExit(kWait));
    EXPECT_EQ(ProgramFolderRightsDiffer(kDefaultFolder), "");
    EXPECT_EQ(FileRightsDiffer(kDefaultFolder), "");
}

}  // namespace
}  // namespace e2e
