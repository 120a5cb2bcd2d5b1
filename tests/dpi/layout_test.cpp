// The installer's wizard in a process of its own, at the display scale of the Wine
// prefix it runs in (LogPixels): every text against its control, measured with the
// control's own font; the licence picture and the header icon as they show on the
// screen; the window and its icons; and the same again after WM_DPICHANGED, which
// Windows sends when the window moves to a screen of another scale.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/language.h"
#include "framework/dpi.h"
#include "framework/code_page.h"
#include "pages/destination_page.h"
#include "pages/finish_page.h"
#include "pages/install_wizard.h"
#include "pages/license_page.h"
#include "pages/progress_page.h"
#include "tests/support/screen_check.h"

namespace {

void Pump(DWORD ms = 200)
{
    DWORD start = GetTickCount();
    do
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    } while (GetTickCount() - start < ms);
    GdiFlush();
}

std::wstring ClassOf(HWND hWnd)
{
    wchar_t cls[32] = {};
    GetClassNameW(hWnd, cls, 32);
    return cls;
}

std::string Describe(HWND hCtl)
{
    std::wstring text(256, L'\0');
    text.resize(size_t(GetWindowTextW(hCtl, &text[0], 256)));
    return "control " + std::to_string(GetDlgCtrlID(hCtl)) + " (" + NarrowLossy(ClassOf(hCtl), CP_UTF8) + ", \"" +
           NarrowLossy(text, CP_UTF8) + "\")";
}

// The size the control's text needs, measured with the font the control draws it
// with, as the control lays it out; and the room it has. False for controls that
// show no text of their own (pictures, frames, progress bars, list boxes).
bool TextNeeds(HWND hCtl, SIZE& need, SIZE& room)
{
    std::wstring text(1024, L'\0');
    text.resize(size_t(GetWindowTextW(hCtl, &text[0], 1024)));
    const std::wstring cls = ClassOf(hCtl);
    const DWORD style = DWORD(GetWindowLongW(hCtl, GWL_STYLE));
    RECT client;
    GetClientRect(hCtl, &client);
    room = {client.right, client.bottom};
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hCtl, WM_GETFONT, 0, 0));
    HDC dc = GetDC(hCtl);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    bool measured = true;
    if (lstrcmpiW(cls.c_str(), L"Static") == 0)
    {
        const DWORD type = style & SS_TYPEMASK;
        if (text.empty() || (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP))
        {
            measured = false;
        }
        else
        {
            // One line when centred vertically (as both the static and the label control
            // draw a text without line breaks) or not wrapped; else wrapped at words.
            const bool oneLine = (style & SS_CENTERIMAGE) || type == SS_LEFTNOWORDWRAP;
            UINT format = DT_CALCRECT | DT_EXPANDTABS | (oneLine ? DT_SINGLELINE : DT_WORDBREAK);
            if (style & SS_NOPREFIX)
                format |= DT_NOPREFIX;
            RECT rc = {0, 0, client.right, 0};
            DrawTextW(dc, text.c_str(), -1, &rc, format);
            need = {rc.right, rc.bottom};
        }
    }
    else if (lstrcmpiW(cls.c_str(), L"Button") == 0)
    {
        const DWORD type = style & BS_TYPEMASK;
        if (text.empty() || type == BS_GROUPBOX || type == BS_OWNERDRAW)
        {
            measured = false;
        }
        else
        {
            // The button's own measure: its text, its margins and, for a radio button,
            // its circle.
            SIZE ideal = {0, 0};
            measured = SendMessageW(hCtl, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) != 0;
            need = ideal;
        }
    }
    else if (lstrcmpiW(cls.c_str(), L"Edit") == 0 && !(style & ES_MULTILINE))
    {
        // A line of text; a longer one scrolls.
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        need = {0, tm.tmHeight};
    }
    else
    {
        measured = false;
    }
    SelectObject(dc, old);
    ReleaseDC(hCtl, dc);
    return measured;
}

// Every text of the visible controls of the window fits.
void ExpectTextsFit(HWND hParent, const std::string& where)
{
    for (HWND hCtl = GetWindow(hParent, GW_CHILD); hCtl; hCtl = GetWindow(hCtl, GW_HWNDNEXT))
    {
        if (!(GetWindowLongW(hCtl, GWL_STYLE) & WS_VISIBLE) || ClassOf(hCtl) == L"#32770")
            continue;
        SIZE need = {0, 0}, room = {0, 0};
        if (!TextNeeds(hCtl, need, room))
            continue;
        EXPECT_TRUE(need.cx <= room.cx && need.cy <= room.cy)
            << where << ": " << Describe(hCtl) << " needs " << need.cx << " x " << need.cy << ", has " << room.cx
            << " x " << room.cy;
    }
}

RECT WindowRectOf(HWND hWnd)
{
    RECT rc;
    GetWindowRect(hWnd, &rc);
    return rc;
}

// A control's rectangle in its parent's client coordinates.
RECT PlaceOf(HWND hCtl)
{
    RECT rc = WindowRectOf(hCtl);
    MapWindowPoints(nullptr, GetParent(hCtl), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

class WizardLayout : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_nCodePage = 936;
        SelectLanguage(936);
    }

    void SetUp() override
    {
        m_wizard.AddPage(&m_licence, IDD_LICENSE_PAGE);
        m_wizard.AddPage(&m_destination, IDD_DESTINATION_PAGE);
        m_wizard.AddPage(&m_progress, IDD_PROGRESS_PAGE);
        m_wizard.AddPage(&m_finish, IDD_FINISH_PAGE);
        ASSERT_TRUE(m_wizard.Create(IDD_WIZARD, nullptr));
        ShowWindow(m_wizard.m_hWnd, SW_SHOW);
        Pump();
        m_nDpi = WindowDpi(m_wizard.m_hWnd);
        // The run script sets the prefix's scale; a prefix left at another one is no test.
        if (const char* expected = std::getenv("LAYOUT_DPI"))
        {
            ASSERT_EQ(m_nDpi, UINT(std::atoi(expected))) << "the Wine prefix's LogPixels";
        }
    }

    void TearDown() override
    {
        if (m_wizard.m_hWnd)
            m_wizard.DestroyWindow();
    }

    // Shows a page the way the wizard does; the progress page installs nothing.
    void Show(CWizardPage& page)
    {
        ASSERT_TRUE(m_wizard.SetActivePage(&page));
        if (&page == &m_progress)
            KillTimer(m_progress.m_hWnd, 0);
        Pump();
    }

    // What a move to a screen of nDpi does.
    void ChangeDpi(UINT nDpi)
    {
        RECT rc = WindowRectOf(m_wizard.m_hWnd);
        SendMessageW(m_wizard.m_hWnd, WM_DPICHANGED, MAKEWPARAM(nDpi, nDpi), reinterpret_cast<LPARAM>(&rc));
        Pump();
    }

    void ExpectEveryPageFits(const std::string& where)
    {
        CWizardPage* pages[] = {&m_licence, &m_destination, &m_progress, &m_finish};
        for (CWizardPage* page : pages)
        {
            Show(*page);
            ExpectTextsFit(page->m_hWnd, where + ", page " + std::to_string(page->m_nDialogID));
        }
        // The buttons, which show on one page or another.
        for (int id : {ID_WIZBACK, ID_WIZNEXT, IDCANCEL, ID_WIZFINISH})
        {
            SIZE need = {0, 0}, room = {0, 0};
            HWND hButton = m_wizard.GetDlgItem(id);
            ASSERT_TRUE(TextNeeds(hButton, need, room));
            EXPECT_TRUE(need.cx <= room.cx && need.cy <= room.cy)
                << where << ": " << Describe(hButton) << " needs " << need.cx << " x " << need.cy << ", has "
                << room.cx << " x " << room.cy;
        }
    }

    // The labels' fonts are measured at the window's DPI.
    void ExpectLabelFonts(UINT nDpi)
    {
        for (HWND hTitle : {m_licence.GetDlgItem(IDC_LICENSE_TITLE), m_destination.GetDlgItem(IDC_TITLE),
                            m_progress.GetDlgItem(IDC_TITLE), m_finish.GetDlgItem(IDC_TITLE)})
        {
            if (!hTitle)
                continue;  // a page not made yet
            LOGFONTW lf = {};
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hTitle, WM_GETFONT, 0, 0)), sizeof lf, &lf);
            EXPECT_EQ(lf.lfHeight, -LONG(nDpi * 120 / 720)) << Describe(hTitle) << " at " << nDpi << " DPI";
            EXPECT_EQ(lf.lfWeight, FW_BOLD);
        }
    }

    // The picture fills the part of its place that the page shows, drawn smoothly
    // from the art made for the scale; the header icon shows at the scale's icon size.
    void ExpectPictures(UINT nDpi, const std::string& where)
    {
        Show(m_licence);
        HWND hPicture = m_licence.GetDlgItem(0xFFFF);
        RECT frame = WindowRectOf(hPicture), page = WindowRectOf(m_licence.m_hWnd);
        IntersectRect(&frame, &frame, &page);
        const int width = frame.right - frame.left, height = frame.bottom - frame.top;
        PictureOnScreen seen;
        for (int i = 0; i < 50; ++i)  // until the page has painted
        {
            seen = FindPicture(frame);
            if (seen.width == width && seen.height == height && seen.whiteBeside)
                break;
            Pump(100);
        }
        EXPECT_EQ(seen.width, width) << where;
        EXPECT_EQ(seen.height, height) << where;
        EXPECT_TRUE(seen.whiteBeside) << where << ": the page shows white right of the picture";
        BITMAP bm = {};
        HBITMAP art = static_cast<HBITMAP>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(LicensePictureFor(nDpi)), IMAGE_BITMAP, 0, 0, 0));
        GetObjectW(art, sizeof bm, &bm);
        DeleteObject(art);
        if (bm.bmWidth != seen.width || bm.bmHeight != seen.height)
        {
            EXPECT_TRUE(seen.smoothed) << where << ": scaled with no colours between the art's 16";
        }

        Show(m_destination);
        const int size = SystemMetricForDpi(SM_CXICON, nDpi);
        int shown = 0;
        for (int i = 0; i < 50 && shown != size; ++i)  // until the page has painted
        {
            shown = HeaderIconOnScreen(m_destination.m_hWnd, GetModuleHandleW(nullptr));
            if (shown != size)
                Pump(100);
        }
        EXPECT_EQ(shown, size) << where;
    }

    // The icons the window gives Windows, in the sizes it asks for at the scale.
    void ExpectWindowIcons(UINT nDpi)
    {
        for (auto which : {std::make_pair(ICON_BIG, SM_CXICON), std::make_pair(ICON_SMALL, SM_CXSMICON)})
        {
            HICON hIcon = reinterpret_cast<HICON>(SendMessageW(m_wizard.m_hWnd, WM_GETICON, which.first, 0));
            ICONINFO info = {};
            ASSERT_TRUE(GetIconInfo(hIcon, &info));
            BITMAP bm = {};
            GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            EXPECT_EQ(bm.bmWidth, SystemMetricForDpi(which.second, nDpi)) << "icon " << which.first << " at " << nDpi;
        }
    }

    CInstallWizard m_wizard;
    CLicensePage m_licence;
    CDestinationPage m_destination;
    CProgressPage m_progress;
    CFinishPage m_finish;
    UINT m_nDpi = 96;
};

TEST_F(WizardLayout, EveryTextFitsItsControl)
{
    ExpectEveryPageFits(std::to_string(m_nDpi) + " DPI");
    ExpectLabelFonts(m_nDpi);
}

TEST_F(WizardLayout, PicturesAtTheScalesSize)
{
    ExpectPictures(m_nDpi, std::to_string(m_nDpi) + " DPI");
    ExpectWindowIcons(m_nDpi);
}

TEST_F(WizardLayout, WindowFitsTheScreen)
{
    RECT rc = WindowRectOf(m_wizard.m_hWnd), work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    std::printf("the wizard at %u DPI: %d x %d; the screen %d x %d\n", m_nDpi, width, height,
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_LE(width, work.right - work.left);
    EXPECT_LE(height, work.bottom - work.top);
    // Windows keeps a taskbar 48 pixels high at 100 % at the bottom of the screen.
    EXPECT_LE(height, GetSystemMetrics(SM_CYSCREEN) - DpiScale(48, m_nDpi));
}

// Windows sends WM_DPICHANGED when the window moves to a screen of another scale.
TEST_F(WizardLayout, MoveToAScreenOfAnotherScale)
{
    // Every page made before the move, so that each is laid out again.
    for (CWizardPage* page : std::vector<CWizardPage*>{&m_licence, &m_destination, &m_progress, &m_finish})
        Show(*page);
    Show(m_licence);
    // The wizard on the screen, everything in it in its parent.
    auto placeOf = [&](HWND hWnd) { return hWnd == m_wizard.m_hWnd ? WindowRectOf(hWnd) : PlaceOf(hWnd); };
    std::vector<std::pair<HWND, RECT>> before = {{m_wizard.m_hWnd, WindowRectOf(m_wizard.m_hWnd)}};
    for (HWND hWnd : {m_wizard.m_hWnd, m_licence.m_hWnd, m_destination.m_hWnd, m_progress.m_hWnd, m_finish.m_hWnd})
        for (HWND hCtl = GetWindow(hWnd, GW_CHILD); hCtl; hCtl = GetWindow(hCtl, GW_HWNDNEXT))
            before.push_back({hCtl, placeOf(hCtl)});

    const UINT other = m_nDpi == 144 ? 96 : 144;
    const std::string where = "moved from " + std::to_string(m_nDpi) + " to " + std::to_string(other) + " DPI";
    ChangeDpi(other);
    EXPECT_EQ(WindowDpi(m_wizard.m_hWnd), other);
    RECT rc = WindowRectOf(m_wizard.m_hWnd);
    SIZE expected = m_wizard.GetWindowSizeForDpi(other);
    EXPECT_EQ(rc.right - rc.left, expected.cx) << where;
    EXPECT_EQ(rc.bottom - rc.top, expected.cy) << where;
    EXPECT_NE(rc.right - rc.left, before[0].second.right - before[0].second.left) << where;
    ExpectEveryPageFits(where);
    ExpectLabelFonts(other);
    ExpectPictures(other, where);
    ExpectWindowIcons(other);

    // Back on the first screen, everything is where the dialog manager put it.
    ChangeDpi(m_nDpi);
    for (const auto& item : before)
    {
        HWND hWnd = item.first;
        RECT now = placeOf(hWnd);
        EXPECT_TRUE(EqualRect(&now, &item.second))
            << Describe(hWnd) << " is at " << now.left << "," << now.top << " " << now.right - now.left << " x "
            << now.bottom - now.top << ", was at " << item.second.left << "," << item.second.top << " "
            << item.second.right - item.second.left << " x " << item.second.bottom - item.second.top;
    }
    ExpectLabelFonts(m_nDpi);
}

// A page the wizard makes after the move (here the finish page) is made for the new scale.
TEST_F(WizardLayout, PageMadeAfterAMove)
{
    const UINT other = m_nDpi == 144 ? 96 : 144;
    ChangeDpi(other);
    Show(m_finish);
    EXPECT_EQ(m_finish.GetLayoutDpi(), other);
    RECT page = WindowRectOf(m_finish.m_hWnd), placeholder = WindowRectOf(m_wizard.GetDlgItem(IDC_PAGE_PLACEHOLDER));
    EXPECT_EQ(page.left, placeholder.left);
    EXPECT_EQ(page.top, placeholder.top);
    ExpectTextsFit(m_finish.m_hWnd, "finish page made at " + std::to_string(other) + " DPI");
    ExpectLabelFonts(other);
}

}  // namespace
