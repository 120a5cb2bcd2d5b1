// The uninstaller's progress window and its retry question in a process of their
// own, at the display scale of the Wine prefix (run-dpi.sh sets LogPixels): its
// font made for the scale, its texts against their controls, measured with the
// controls' own fonts, the window against the screen; and the same after the
// WM_DPICHANGED of a move to a screen of another scale.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "framework/dpi.h"
#include "tests/support/product_script.h"
#include "uninstall/progress_window.h"
#include "uninstall/uninstall_script.h"

namespace {

// Drains this thread's message queue ten times, 10 ms apart (about 100 ms in all), so messages
// posted while the window handled WM_DPICHANGED are dispatched before it is measured.
void Pump()
{
    MSG msg;
    for (int i = 0; i < 10; ++i)
    {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

RECT ClientOf(HWND hWnd)
{
    RECT rc;
    GetClientRect(hWnd, &rc);
    return rc;
}

// The size a text needs in the control's font, drawn with the format given.
SIZE TextNeeds(HWND hCtl, const std::wstring& text, UINT format, int width)
{
    // DT_CALCRECT only measures. With DT_SINGLELINE the rectangle's right edge moves to the text's
    // width; with DT_WORDBREAK the text wraps at width and the bottom grows. The rectangle starts
    // at 0,0, so right and bottom are the size.
    HDC dc = GetDC(hCtl);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hCtl, WM_GETFONT, 0, 0)));
    RECT rc = {0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &rc, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(hCtl, dc);
    return {rc.right, rc.bottom};
}

std::wstring Wide(const std::string& text)
{
    std::wstring wide(text.size() + 1, L'\0');
    // The -1 length makes the count include the terminator, hence the minus 1. The buffer of
    // size+1 is enough because no byte yields more than one UTF-16 unit. The text is read as code
    // page 936.
    wide.resize(size_t(MultiByteToWideChar(936, 0, text.c_str(), -1, &wide[0], int(wide.size()))) - 1);
    return wide;
}

HWND FindChild(HWND hParent, const wchar_t* cls)
{
    return FindWindowExW(hParent, nullptr, cls, nullptr);
}

class ProgressWindowAtTheScale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        const std::string dir = "D:\\Program Files\\Ostrevan4.1C\\";
        ASSERT_TRUE(ParseUninstallScript(ExpectedProductScript(dir, "C:\\Programs", "C:\\Desktop"), m_script, error))
            << error;
        // LAYOUT_DPI is optional. When it is set, the run stops unless the system DPI matches it,
        // so a prefix at the wrong scale is not taken for a passing layout.
        m_nDpi = SystemWindowDpi(nullptr);
        if (const char* expected = std::getenv("LAYOUT_DPI"))
        {
            ASSERT_EQ(m_nDpi, UINT(std::atoi(expected))) << "the Wine prefix's LogPixels";
        }
    }

    // The window laid out for nDpi: its font, its texts and its size.
    void ExpectLayout(HWND hWnd, UINT nDpi)
    {
        HWND hText = FindChild(hWnd, L"Static"), hBar = FindChild(hWnd, L"msctls_progress32");
        ASSERT_TRUE(hText && hBar);
        LOGFONTW stock = {}, font = {};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hText, WM_GETFONT, 0, 0)), sizeof font, &font);
        // The stock font is reported at the system DPI, so the expected height is that height
        // scaled by nDpi/m_nDpi. For example, -12 at 96 becomes MulDiv(-12, 144, 96) = -18 at 144.
        EXPECT_EQ(font.lfHeight, MulDiv(stock.lfHeight, int(nDpi), int(m_nDpi))) << nDpi << " DPI";

        // Each step fits on its line; a path longer than the line is shortened in
        // its middle (SS_PATHELLIPSIS), not cut.
        const RECT line = ClientOf(hText);
        for (int message : {kMsgRemovingFiles, kMsgRemovingKeys, kMsgSucceeded})
        {
            // The client rectangle starts at 0,0, so right and bottom are the line's width and
            // height.
            SIZE need = TextNeeds(hText, Wide(m_script.Message(message)), DT_SINGLELINE | DT_NOPREFIX, line.right);
            EXPECT_LE(need.cx, line.right) << "message " << message << " at " << nDpi << " DPI";
            EXPECT_LE(need.cy, line.bottom) << "message " << message << " at " << nDpi << " DPI";
        }
        EXPECT_EQ(GetWindowLongW(hText, GWL_STYLE) & SS_ELLIPSISMASK, SS_PATHELLIPSIS);

        // The text and the bar inside the window, at the scale's size.
        RECT client = ClientOf(hWnd), text, bar;
        GetWindowRect(hText, &text);
        GetWindowRect(hBar, &bar);
        // A RECT is passed as its two corner POINTs, turning screen coordinates into the window's
        // client coordinates.
        MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&text), 2);
        MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&bar), 2);
        EXPECT_EQ(client.right, DpiScale(12 + 390 + 12, nDpi));
        EXPECT_EQ(bar.bottom - bar.top, DpiScale(18, nDpi));
        EXPECT_LT(text.bottom, bar.top);
        EXPECT_LE(bar.bottom, client.bottom);
        EXPECT_LE(text.right, client.right);

        RECT window, work;
        GetWindowRect(hWnd, &window);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        EXPECT_LE(window.right - window.left, work.right - work.left);
        EXPECT_LE(window.bottom - window.top, work.bottom - work.top);
    }

    UninstallScript m_script;
    UINT m_nDpi = 96;
};

TEST_F(ProgressWindowAtTheScale, TextsFitAndTheWindowFitsTheScreen)
{
    CProgressWindow window(m_script.Message(kMsgTitle));
    window.ShowStep(m_script.Message(kMsgRemovingFiles) + "  D:\\Program Files\\Ostrevan4.1C\\Tarvexion.dll", 3, 10);
    HWND hWnd = window.GetSafeHwnd();
    ExpectLayout(hWnd, m_nDpi);

    // In the middle of the screen.
    RECT rc, work;
    GetWindowRect(hWnd, &rc);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR((rc.left + rc.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((rc.top + rc.bottom) / 2, (work.top + work.bottom) / 2, 1);

    // The other scale always differs from the current one: 144, or 96 when the prefix is already
    // at 144.
    const UINT other = m_nDpi == 144 ? 96 : 144;
    // Only left and top are checked afterwards; right and bottom stay 0.
    RECT suggested = {40, 30, 0, 0};
    SendMessageW(hWnd, WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
    Pump();
    ExpectLayout(hWnd, other);
    GetWindowRect(hWnd, &rc);
    EXPECT_EQ(rc.left, 40) << "where Windows suggested";
    EXPECT_EQ(rc.top, 30);
    // Going back to the starting DPI checks that the layout returns to the first one, not just
    // that it changes once.
    SendMessageW(hWnd, WM_DPICHANGED, MAKEWPARAM(m_nDpi, m_nDpi), reinterpret_cast<LPARAM>(&suggested));
    Pump();
    ExpectLayout(hWnd, m_nDpi);
}

// What a thread of the test saw of the retry question while the window waited for it.
struct SeenBox
{
    // The measuring thread writes every field; the test reads them only after waiting for that
    // thread.
    HWND hOwner = nullptr;
    HWND hBox = nullptr;
    bool textFits = false;
    bool buttonsFit = false;
    bool onScreen = false;
    std::string detail;
};

BOOL CALLBACK FindOwnedBox(HWND hWnd, LPARAM lParam)
{
    SeenBox* seen = reinterpret_cast<SeenBox*>(lParam);
    wchar_t cls[16] = {};
    GetClassNameW(hWnd, cls, 16);
    // "#32770" is the dialog class a message box uses. Matching the owner picks the question of
    // this window only. Returning FALSE stops EnumWindows at the first match.
    if (IsWindowVisible(hWnd) && lstrcmpW(cls, L"#32770") == 0 && GetWindow(hWnd, GW_OWNER) == seen->hOwner)
    {
        seen->hBox = hWnd;
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI MeasureBox(void* parameter)
{
    SeenBox* seen = static_cast<SeenBox*>(parameter);
    // Polls for up to 300 × 50 ms = 15 s, because the box appears only once AskRetry runs on the
    // test's thread.
    for (int i = 0; i < 300 && !seen->hBox; ++i)
    {
        EnumWindows(FindOwnedBox, reinterpret_cast<LPARAM>(seen));
        Sleep(50);
    }
    if (!seen->hBox)
        return 0;
    // Gives the box time to finish laying itself out before it is measured.
    Sleep(300);
    // The child with id 0xFFFF is read as the question's text and wrapped at its own width.
    HWND hText = GetDlgItem(seen->hBox, 0xFFFF);
    wchar_t text[512] = {};
    GetWindowTextW(hText, text, 512);
    const RECT room = ClientOf(hText);
    SIZE need = TextNeeds(hText, text, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX, room.right);
    seen->textFits = need.cx <= room.right && need.cy <= room.bottom;
    seen->detail = "text needs " + std::to_string(need.cx) + " x " + std::to_string(need.cy) + ", has " +
                   std::to_string(room.right) + " x " + std::to_string(room.bottom);
    seen->buttonsFit = true;
    for (int id : {IDYES, IDNO})
    {
        SIZE ideal = {0, 0};
        HWND hButton = GetDlgItem(seen->hBox, id);
        SendMessageW(hButton, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal));
        RECT rc = ClientOf(hButton);
        // A button fits when its client area is at least the ideal size the button reports for its
        // text in its font.
        seen->buttonsFit = seen->buttonsFit && hButton && ideal.cx <= rc.right && ideal.cy <= rc.bottom;
    }
    RECT box, work;
    GetWindowRect(seen->hBox, &box);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    seen->onScreen = box.left >= work.left && box.top >= work.top && box.right <= work.right &&
                     box.bottom <= work.bottom;
    // Clicking No from here ends AskRetry's wait; the test expects it to return false.
    PostMessageW(seen->hBox, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    return 0;
}

TEST_F(ProgressWindowAtTheScale, RetryQuestionFitsTheScreen)
{
    CProgressWindow window(m_script.Message(kMsgTitle));
    SeenBox seen;
    seen.hOwner = window.GetSafeHwnd();
    HANDLE hThread = CreateThread(nullptr, 0, MeasureBox, &seen, 0, nullptr);
    ASSERT_NE(hThread, nullptr);
    const std::string file = "D:\\Program Files\\Ostrevan4.1C\\Tarvexion.exe";
    EXPECT_FALSE(window.AskRetry(m_script.Message(kMsgRetryRemove, file))) << "answered No";
    // Waits at most 30 s. The fields are read afterwards even if the thread is still running.
    WaitForSingleObject(hThread, 30000);
    CloseHandle(hThread);
    ASSERT_NE(seen.hBox, nullptr) << "no question owned by the window";
    EXPECT_TRUE(seen.textFits) << seen.detail;
    EXPECT_TRUE(seen.buttonsFit);
    EXPECT_TRUE(seen.onScreen);
}

}  // namespace
