// What the end-to-end tests share: the wizard's texts, the pages, and the
// fixtures that start setup.exe (and the installed uninstall.exe) from outside.
#pragma once
#include <shlobj.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/install_host.h"
#include "tests/support/product_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"

namespace e2e {

inline constexpr DWORD kWait = 60000;
inline constexpr char kDefaultFolder[] = "D:\\Program Files\\Ostrevan4.1C";

// GBK bytes of the zh-CN texts the wizard shows.
inline constexpr char kCaption[] = "\xB0\xB2\xD7\xB0 Ostrevan4.1C";  // 安装 Ostrevan4.1C
inline constexpr char kBack[] = "< \xC9\xCF\xD2\xBB\xB2\xBD";        // < 上一步
inline constexpr char kNext[] = "\xCF\xC2\xD2\xBB\xB2\xBD >";        // 下一步 >
inline constexpr char kCancel[] = "\xC8\xA1\xCF\xFB";                // 取消
inline constexpr char kFinish[] = "\xCD\xEA\xB3\xC9";                // 完成
inline constexpr char kSlot2[] =
    "\xC4\xE3\xC8\xB7\xB6\xA8\xD2\xAA\xCD\xCB\xB3\xF6\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2\xC2\xF0?";
inline constexpr char kSlot21[] =
    "\xB0\xB2\xD7\xB0\xB4\xED\xCE\xF3\xA3\xAC\xCA\xFD\xBE\xDD\xBF\xC9\xC4\xDC\xB1\xBB\xC6\xC6\xBB\xB5!";
inline constexpr char kSlot22[] = "\xCE\xDE\xD0\xA7\xB5\xC4\xC2\xB7\xBE\xB6!";  // 无效的路径!
inline constexpr char kSlot23[] =
    "\xB4\xCB\xC2\xB7\xBE\xB6\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xAC\xCA\xC7\xB7\xF1\xD0\xC2\xBD\xA8?";
inline constexpr char kSlot24[] =
    "\xC4\xE3\xB1\xD8\xD0\xEB\xBD\xD3\xCA\xDC\xB4\xCB\xD0\xAD\xD2\xE9\xB2\xC5\xC4\xDC\xBC\xCC\xD0\xF8!";
inline constexpr char kSlot51[] = "\xB0\xB2\xD7\xB0\xCD\xEA\xB3\xC9";  // 安装完成
inline constexpr char kSlot52[] = "\xC8\xED\xBC\xFE\xB0\xB2\xD7\xB0\xCD\xEA\xB3\xC9\xA1\xA3";

enum Page
{
    kNoPage,
    kLicence,
    kDestination,
    kProgress,
    kFinishPage
};

Page WhichPage(HWND hPage);
// The build folder (the e2e tests run from build\tests\e2e).
std::string Build();
// Where pictures of the pages go.
std::string Screens();
// "shown enabled" / "hidden disabled" for each of Back, Next, Cancel, Finish.
std::string ButtonStates(HWND hWizard);
void RemoveKey(HKEY root, const std::string& path);

// Everything an installation may touch, listed: files on D:, the Start-menu
// group, the desktop shortcut, the product's registry keys and values.
void ListTree(const std::string& folder, std::string& out, bool bRecursive = true);
std::string SubKeys(const char* path);
std::string MachineState();

// The uninstall entry's values, one line each in the order of their names:
// name, type and data; "<no key>" without the entry.
std::string EntryValues();
// A string of setup.exe's version resource ("ProductVersion", "CompanyName").
std::string SetupVersionString(const char* name);
// What each file in the folder has of a program file's rights; empty when all have them.
std::string FileRightsDiffer(const std::string& folder);
// The sizes of the files in the folder, added up.
ULONGLONG FolderBytes(const std::string& folder);

class SetupTest : public ::testing::Test
{
protected:
    void SetUp() override;

    void Start(const std::string& exe = "setup.exe");

    Page Current() { return WhichPage(ActivePage(m_wizard)); }
    bool WaitForPage(Page page) { return WaitUntil([&] { return Current() == page; }, kWait); }
    HWND PageWindow() { return ActivePage(m_wizard); }

    void Click(int id) { ClickButton(m_wizard, id); }

    MessageBoxSeen NextBox() { return WaitForMessageBox(m_process->pid(), kWait); }

    void GoToDestination();
    // Types the folder and presses Next.
    void TryFolder(const std::string& folder);
    void ExpectFolderFocused();
    // The sheet sets the buttons right after it shows a page: give it a moment.
    void ExpectButtons(const std::string& expected);

    void Snap(const char* name) { SaveWindowPicture(m_wizard, Screens() + "\\" + name + ".bmp"); }

    std::unique_ptr<DrivenProcess> m_process;
    HWND m_wizard = nullptr;
};

class UninstallTest : public SetupTest
{
protected:
    const std::string kDir = std::string(kDefaultFolder) + "\\";

    void InstallDefault();
    // The uninstall entry's command, as the installed-programs list reads it.
    std::string UninstallString();
    // Starts the uninstall entry's command and answers the uninstaller's first question.
    void StartUninstall(int nAnswer);
    // The closing message of the copy that does the work; icon: the icon it shows.
    std::string FinalMessage(std::string* icon = nullptr);

    std::unique_ptr<DrivenProcess> m_uninstall;
};

}  // namespace e2e
