// The wizard's texts read back through the wide calls, as the windows hold them.
// run-e2e.sh runs these tests in prefixes whose ANSI code page is 936, 1252 and
// 950: the Chinese texts of the table must come out the same in each.
#include <cstdlib>
#include <initializer_list>

#include "framework/code_page.h"
#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

// The zh-CN table's texts as the user must read them.
const wchar_t kCaptionW[] = L"安装 Ostrevan4.1C";
const wchar_t kSlot2W[] = L"你确定要退出安装程序吗?";
const wchar_t kSlot22W[] = L"无效的路径!";
const wchar_t kSlot23W[] = L"此路径不存在，是否新建?";
const wchar_t kSlot24W[] = L"你必须接受此协议才能继续!";
const wchar_t kDefaultFolderW[] = L"D:\\Program Files\\Ostrevan4.1C";

struct ItemCase
{
    int id;
    const wchar_t* text;
};

const ItemCase kWizardItems[] = {
    {12323, L"< 上一步"}, {12324, L"下一步 >"}, {2, L"取消"}, {12325, L"完成"}};
const ItemCase kLicenceItems[] = {{1006, L"欢迎安装"},
                                  {1018, L"请阅读下面的协议，只有接受该协议才能继续安装"},
                                  {1004, L"我接受此协议"},
                                  {1005, L"我不接受此协议"}};
const ItemCase kDestinationItems[] = {{1008, L"配置"},
                                      {1009, L"选择安装目录"},
                                      {1019, L"自动加载配置:"},
                                      {1012, L"安装目录 :"},
                                      {1013, kDefaultFolderW},
                                      {1014, L">>"}};
const ItemCase kProgressItems[] = {{1008, L"正在安装，请稍候"}, {1017, L"进度:"}, {1015, L"正在创建快截方式..."}};
const ItemCase kFinishItems[] = {{1008, L"安装完成"}, {1009, L"软件安装完成。"}};

class WizardTextTest : public SetupTest
{
protected:
    void SetUp() override
    {
        // A prefix whose locale is missing silently falls back to another code page.
        if (const char* want = std::getenv("E2E_CODE_PAGE"))
        {
            ASSERT_EQ(GetACP(), UINT(std::atoi(want))) << "the prefix's code page";
        }
        SetupTest::SetUp();
    }

    template <size_t N>
    void ExpectTexts(HWND hWnd, const ItemCase (&items)[N])
    {
        for (const ItemCase& item : items)
            EXPECT_EQ(ItemTextW(hWnd, item.id), item.text) << "control " << item.id;
    }

    void ExpectBox(const MessageBoxSeen& box, const std::wstring& caption, const std::wstring& text,
                   const char* icon, const char* buttons)
    {
        ASSERT_NE(box.hwnd, nullptr) << "no message box";
        EXPECT_EQ(box.captionW, caption);
        EXPECT_EQ(box.textW, text);
        EXPECT_EQ(MessageBoxIcon(box.hwnd), icon);
        EXPECT_EQ(MessageBoxButtons(box.hwnd), buttons);
    }

    void TryFolderW(const std::wstring& folder)
    {
        SetItemTextW(PageWindow(), 1013, folder);
        Click(12324);
    }

    // The licence box shows its first line, with nothing selected.
    void ExpectLicenceAtFirstLine()
    {
        HWND box = GetDlgItem(PageWindow(), 1003);
        EXPECT_EQ(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        DWORD start = 1, end = 1;
        SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, 0u);
    }

    // A folder name with a letter of this system's code page beyond ASCII.
    static std::wstring LocalName()
    {
        switch (GetACP())
        {
        case 936:
            return L"安装程序";
        case 950:
            return L"安裝程式";
        default:
            return L"Café";
        }
    }

    // A picture for people to look at; the page is given a moment to paint.
    void Snap(const std::string& name)
    {
        Sleep(500);
        SetupTest::Snap((name + "-" + std::to_string(GetACP())).c_str());
    }
};

TEST_F(WizardTextTest, LicenceShowsItsFirstLineWithNothingSelected)
{
    Start();
    ExpectButtons("shown disabled | shown enabled | shown enabled | hidden enabled");
    ExpectLicenceAtFirstLine();
    // The licence resource is GBK: it is read as GBK whatever the system.
    std::string licence = ReadFileBytes(Build() + "\\res\\license_142.txt");
    EXPECT_EQ(ItemTextW(PageWindow(), 1003), WidenLossy(licence, 936));
    Snap("licence");

    // Read on and selected from, then left: the way back shows the start again.
    HWND box = GetDlgItem(PageWindow(), 1003);
    SendMessageW(box, EM_LINESCROLL, 0, 8);
    SendMessageW(box, EM_SETSEL, 10, 40);
    ASSERT_GT(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    GoToDestination();
    Click(12323);
    ASSERT_TRUE(WaitForPage(kLicence));
    ExpectButtons("shown disabled | shown enabled | shown enabled | hidden enabled");
    ExpectLicenceAtFirstLine();

    Click(2);
    Answer(NextBox(), IDYES);
    EXPECT_TRUE(m_process->WaitForExit(kWait));
}

TEST_F(WizardTextTest, EveryPageAndMessageBoxReadsAsTheTable)
{
    Start();
    EXPECT_EQ(WindowTextW(m_wizard), kCaptionW);
    ExpectTexts(m_wizard, kWizardItems);
    ExpectTexts(PageWindow(), kLicenceItems);

    ClickButton(PageWindow(), 1005);
    ASSERT_TRUE(WaitUntil([&] { return IsChecked(PageWindow(), 1005); }, 10000));
    Click(12324);
    MessageBoxSeen refused = NextBox();
    ExpectBox(refused, L"Install", kSlot24W, "information", "OK");
    Answer(refused, IDOK);
    ClickButton(PageWindow(), 1004);
    ASSERT_TRUE(WaitUntil([&] { return IsChecked(PageWindow(), 1004); }, 10000));

    GoToDestination();
    ExpectTexts(PageWindow(), kDestinationItems);
    Snap("destination");

    TryFolderW(L"folder");
    MessageBoxSeen invalid = NextBox();
    ExpectBox(invalid, L"Install", kSlot22W, "stop", "OK");
    Answer(invalid, IDOK);

    // The question joins a path of the system's code page and a text of the table.
    const std::wstring local = L"D:\\" + LocalName();
    TryFolderW(local);
    MessageBoxSeen ask = NextBox();
    ExpectBox(ask, L"Install", local + L"\n\n" + kSlot23W, "question", "Yes No");
    Answer(ask, IDNO);

    // The framework's own message: English, with the path, captioned with the program's name.
    const std::wstring bad = L"1:\\" + LocalName();
    TryFolderW(bad);
    Answer(NextBox(), IDYES);
    MessageBoxSeen failed = NextBox();
    ExpectBox(failed, L"setup", L"Could not create folder:\n" + bad, "none", "OK");
    Answer(failed, IDOK);

    Click(2);
    MessageBoxSeen cancel = NextBox();
    ExpectBox(cancel, L"Install", kSlot2W, "question", "Yes No");
    Answer(cancel, IDNO);

    TryFolderW(kDefaultFolderW);
    Answer(NextBox(), IDYES);
    ASSERT_TRUE(WaitForPage(kFinishPage));
    ExpectTexts(PageWindow(), kFinishItems);
    Snap("finish");
    // The progress page stays, hidden, until the wizard closes.
    HWND progress = nullptr;
    for (HWND page : PageWindows(m_wizard))
        if (WhichPage(page) == kProgress)
            progress = page;
    ASSERT_NE(progress, nullptr);
    ExpectTexts(progress, kProgressItems);
    EXPECT_EQ(WindowTextW(m_wizard), kCaptionW);
    ExpectTexts(m_wizard, kWizardItems);

    Click(12325);
    EXPECT_TRUE(m_process->WaitForExit(kWait));
}

}  // namespace
}  // namespace e2e
