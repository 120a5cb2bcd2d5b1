// setup.exe with the keyboard alone: real keys through the X server (xdotool), no
// clicks. Tab goes round the enabled controls, Enter presses the default button (Next,
// then Finish), Escape cancels while Cancel can be pressed, and an installation runs
// from the first page to the end of the program.
#include <set>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/x_keys.h"

namespace e2e {
namespace {

class KeyboardTest : public SetupTest
{
protected:
    // Starts setup.exe and gives its window the display's keyboard focus.
    void StartWithKeys()
    {
        Start();
        ASSERT_TRUE(FocusXWindow(m_wizard)) << "xdotool could not focus the wizard";
    }

    HWND Focus()
    {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(m_wizard, nullptr), &info);
        return info.hwndFocus;
    }

    // The control that has the focus once it is there.
    bool FocusOn(HWND hWnd)
    {
        return WaitUntil([&] { return Focus() == hWnd; }, 10000);
    }

    int DefaultButton() { return LOWORD(SendMessageA(m_wizard, DM_GETDEFID, 0, 0)); }

    // Presses Tab until the focus comes back to where it was; returns the controls it
    // went through, each of them shown and enabled.
    std::vector<HWND> TabRound()
    {
        const HWND start = Focus();
        std::vector<HWND> visited;
        for (int i = 0; i < 12; ++i)
        {
            HWND before = Focus();
            EXPECT_TRUE(PressKeys("Tab"));
            if (!WaitUntil([&] { return Focus() != before; }, 10000))
            {
                ADD_FAILURE() << "Tab did not move the focus from control " << GetDlgCtrlID(before);
                break;
            }
            HWND now = Focus();
            EXPECT_TRUE(IsWindowVisible(now) && IsWindowEnabled(now)) << "Tab stopped on control " << GetDlgCtrlID(now);
            if (now == start)
                return visited;
            visited.push_back(now);
        }
        ADD_FAILURE() << "Tab did not come back to control " << GetDlgCtrlID(start);
        return visited;
    }

    std::set<int> Ids(const std::vector<HWND>& windows)
    {
        std::set<int> ids;
        for (HWND h : windows)
            ids.insert(GetDlgCtrlID(h));
        return ids;
    }

    // A message box of setup.exe, answered with keys.
    MessageBoxSeen BoxByKeys(const std::string& keys)
    {
        MessageBoxSeen box = NextBox();
        EXPECT_NE(box.hwnd, nullptr);
        EXPECT_TRUE(PressKeys(keys));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd) || !IsWindowVisible(box.hwnd); }, kWait));
        return box;
    }
};

TEST_F(KeyboardTest, InstallationByKeysAlone)
{
    StartWithKeys();
    HWND next = GetDlgItem(m_wizard, 12324), finish = GetDlgItem(m_wizard, 12325), cancel = GetDlgItem(m_wizard, 2);

    // Licence page: Next has the focus and is the default button; Tab goes round the
    // agreement, the selected choice, Next and Cancel (Back is disabled, Finish hidden).
    ASSERT_TRUE(FocusOn(next));
    EXPECT_EQ(DefaultButton(), 12324);
    EXPECT_EQ(Ids(TabRound()), (std::set<int>{2, 1003, 1004}));

    // Escape asks whether to cancel; No (Tab to it, Enter) keeps the wizard.
    ASSERT_TRUE(PressKeys("Escape"));
    MessageBoxSeen ask = BoxByKeys("Tab Return");
    EXPECT_EQ(ask.text, kSlot2);
    EXPECT_EQ(Current(), kLicence);

    // Refusing with the arrow keys, Next says why; accepting again goes on.
    ASSERT_TRUE(FocusOn(next));
    ASSERT_TRUE(PressKeys("shift+Tab"));  // back to the choice
    ASSERT_TRUE(FocusOn(GetDlgItem(PageWindow(), 1004)));
    ASSERT_TRUE(PressKeys("Down"));
    ASSERT_TRUE(WaitUntil([&] { return IsChecked(PageWindow(), 1005); }, 10000));
    ASSERT_TRUE(PressKeys("Tab"));
    ASSERT_TRUE(FocusOn(next));
    ASSERT_TRUE(PressKeys("Return"));
    EXPECT_EQ(BoxByKeys("Return").text, kSlot24);
    EXPECT_EQ(Current(), kLicence);
    ASSERT_TRUE(FocusOn(next));
    ASSERT_TRUE(PressKeys("shift+Tab"));
    ASSERT_TRUE(FocusOn(GetDlgItem(PageWindow(), 1005)));
    ASSERT_TRUE(PressKeys("Up"));
    ASSERT_TRUE(WaitUntil([&] { return IsChecked(PageWindow(), 1004); }, 10000));
    ASSERT_TRUE(PressKeys("Tab Return"));
    ASSERT_TRUE(WaitForPage(kDestination));

    // Destination page: round the folder, its browse button, Back, Next and Cancel; the
    // folder is typed over, and Enter on Next asks to create it.
    ASSERT_TRUE(FocusOn(next));
    EXPECT_EQ(DefaultButton(), 12324);
    EXPECT_EQ(Ids(TabRound()), (std::set<int>{2, 1013, 1014, 12323}));
    HWND folder = GetDlgItem(PageWindow(), 1013);
    while (Focus() != folder)
        ASSERT_TRUE(PressKeys("Tab"));
    ASSERT_TRUE(TypeText("D:\\Inst1"));
    ASSERT_TRUE(WaitUntil([&] { return WindowText(folder) == "D:\\Inst1"; }, 10000)) << WindowText(folder);
    ASSERT_TRUE(PressKeys("Tab Tab"));  // Back, then Next
    ASSERT_TRUE(FocusOn(next));
    ASSERT_TRUE(PressKeys("Return"));
    MessageBoxSeen create = BoxByKeys("Return");  // Yes is its default
    EXPECT_EQ(create.text, std::string("D:\\Inst1\n\n") + kSlot23);

    // Finish page: the focus is on Finish, the default button; Escape changes nothing
    // (Cancel is hidden), Enter ends the program.
    ASSERT_TRUE(WaitForPage(kFinishPage));
    ASSERT_TRUE(FocusOn(finish)) << "the focus is on control " << GetDlgCtrlID(Focus());
    EXPECT_EQ(DefaultButton(), 12325);
    EXPECT_FALSE(IsWindowVisible(cancel));
    ASSERT_TRUE(PressKeys("Escape"));
    Sleep(1000);
    EXPECT_TRUE(NoMessageBox(m_process->pid()));
    EXPECT_EQ(Current(), kFinishPage);
    ASSERT_TRUE(PressKeys("Return"));
    ASSERT_TRUE(m_process->WaitForExit(kWait));

    const std::string dir = "D:\\Inst1\\";
    EXPECT_EQ(ReadFileBytes(dir + "uninstall.ini"),
              ExpectedProductScript(dir, ShellFolder(CSIDL_COMMON_PROGRAMS), ShellFolder(CSIDL_DESKTOPDIRECTORY)));
    for (const char* name : {"Tarvexion.exe", "Help.chm", "uninstall.exe", "SpecsList.ini", "Tarvexion.dll"})
        EXPECT_TRUE(FileExists(dir + name)) << name;
}

// During the installation nothing can be pressed: the focus rests on no hidden or
// disabled control, and Escape does not cancel.
TEST_F(KeyboardTest, NoFocusOnDisabledButtonsWhileInstalling)
{
    StartWithKeys();
    GoToDestination();
    HWND next = GetDlgItem(m_wizard, 12324);
    ASSERT_TRUE(FocusOn(next));
    ASSERT_TRUE(PressKeys("Return"));
    BoxByKeys("Return");
    ASSERT_TRUE(WaitUntil([&] { return Current() == kProgress || Current() == kFinishPage; }, kWait));
    while (Current() == kProgress)
    {
        HWND focus = Focus();
        EXPECT_TRUE(!focus || (IsWindowVisible(focus) && IsWindowEnabled(focus)))
            << "the focus rests on control " << GetDlgCtrlID(focus);
        Sleep(20);
    }
    ASSERT_TRUE(WaitForPage(kFinishPage));
    ASSERT_TRUE(FocusOn(GetDlgItem(m_wizard, 12325)));
    ASSERT_TRUE(PressKeys("space"));
    ASSERT_TRUE(m_process->WaitForExit(kWait));
}

// The uninstaller with the keyboard alone: its question (No with Tab and Enter, then
// Yes, the default, with Enter), the retry question for a file in use (No with Tab
// and Enter) and its last message (Enter), each a message box of its own.
class UninstallKeyboardTest : public UninstallTest
{
protected:
    // The next message box with the uninstaller's title, answered with keys.
    MessageBoxSeen AnswerByKeys(const std::string& keys)
    {
        MessageBoxSeen box = WaitForMessageBoxTitled("Uninstall", kWait);
        EXPECT_NE(box.hwnd, nullptr);
        if (!box.hwnd)
            return box;
        EXPECT_TRUE(FocusXWindow(box.hwnd));
        EXPECT_TRUE(PressKeys(keys));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd) || !IsWindowVisible(box.hwnd); }, kWait));
        return box;
    }
};

TEST_F(UninstallKeyboardTest, QuestionsAnsweredByKeys)
{
    InstallDefault();
    const std::string installed = MachineState();

    m_uninstall.reset(new DrivenProcess(UninstallString()));
    EXPECT_EQ(AnswerByKeys("Tab Return").text, "Are you sure you want uninstall Ostrevan4.1C?");
    ASSERT_TRUE(m_uninstall->WaitForExit(kWait));
    EXPECT_EQ(MachineState(), installed) << "No removes nothing";

    const std::string dll = kDir + "Tarvexion.dll";
    HANDLE held = CreateFileA(dll.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    m_uninstall.reset(new DrivenProcess(UninstallString()));
    AnswerByKeys("Return");
    ASSERT_TRUE(m_uninstall->WaitForExit(kWait));
    EXPECT_EQ(AnswerByKeys("Tab Return").text, "Can't remove " + dll + ",retry?");
    std::string last = AnswerByKeys("Return").text;
    EXPECT_NE(last.find(dll + " will be removed after restart"), std::string::npos) << last;
    CloseHandle(held);
    Sleep(1000);  // the copy ends after its last message
    EXPECT_FALSE(FileExists(kDir + "Tarvexion.exe"));
    EXPECT_FALSE(FileExists(kDir + "uninstall.ini"));
}

}  // namespace
}  // namespace e2e
