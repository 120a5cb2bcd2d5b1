#include "uninstall/progress_window.h"

#include <commctrl.h>

#include "framework/dpi.h"

namespace {

// The progress bar's class. comctl32 is not among the DLLs the system always
// takes from System32, so it is loaded from there by its full path rather than
// imported, which would look beside the program first.
void LoadCommonControls()
{
    wchar_t system[MAX_PATH + 1] = {};
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n > MAX_PATH)
        return;
    HMODULE comctl = LoadLibraryW((std::wstring(system) + L"\\comctl32.dll").c_str());
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    auto init = comctl
                    ? reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")))
                    : nullptr;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
    if (init)
        init(&icc);
}

// The removal dispatches no messages of its own: the window is kept painted here.
void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

CProgressWindow::CProgressWindow(const std::string& title) : m_title(title)
{
    LoadCommonControls();
    HINSTANCE hInstance = GetModuleHandleA(nullptr);
    m_hWnd = CreateWindowExA(WS_EX_DLGMODALFRAME, "#32770", title.c_str(), WS_POPUP | WS_CAPTION, 0, 0, 0, 0, nullptr,
                             nullptr, hInstance, nullptr);
    // A long path is shortened in its middle rather than cut off.
    m_hText = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_PATHELLIPSIS, 0, 0, 0, 0,
                              m_hWnd, nullptr, hInstance, nullptr);
    m_hBar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd, nullptr, hInstance,
                             nullptr);
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pfnDialog = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CProgressWindow::WindowProc)));
    Layout(SystemWindowDpi(m_hWnd));
    // In the middle of the screen it is on.
    RECT rc, work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    GetWindowRect(m_hWnd, &rc);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &info))
        work = info.rcWork;
    SetWindowPos(m_hWnd, nullptr, work.left + (work.right - work.left - (rc.right - rc.left)) / 2,
                 work.top + (work.bottom - work.top - (rc.bottom - rc.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(m_hWnd, SW_SHOW);
    Pump();
}

CProgressWindow::~CProgressWindow()
{
    DestroyWindow(m_hWnd);
    if (m_hFont)
        DeleteObject(m_hFont);
}

void CProgressWindow::Layout(UINT nDpi)
{
    // The system's font for messages, made for the DPI (the stock one is the system's).
    LOGFONTA lf = {};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfHeight = MulDiv(lf.lfHeight, int(nDpi), int(SystemWindowDpi(nullptr)));
    lf.lfWidth = 0;
    HFONT hFont = CreateFontIndirectA(&lf);
    SendMessageA(m_hText, WM_SETFONT, WPARAM(hFont), FALSE);
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = hFont;

    HDC hDC = GetDC(m_hText);
    HGDIOBJ old = SelectObject(hDC, hFont);
    TEXTMETRICA tm = {};
    GetTextMetricsA(hDC, &tm);
    SelectObject(hDC, old);
    ReleaseDC(m_hText, hDC);

    // 12 pixels of margin at 100 %, a line of text, 10 pixels, the bar 18 high.
    const int margin = DpiScale(12, nDpi), width = DpiScale(390, nDpi), line = tm.tmHeight;
    const int barTop = margin + line + DpiScale(10, nDpi), barHeight = DpiScale(18, nDpi);
    SetWindowPos(m_hText, nullptr, margin, margin, width, line, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(m_hBar, nullptr, margin, barTop, width, barHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rc = {0, 0, 2 * margin + width, barTop + barHeight + margin};
    AdjustWindowRectForDpi(&rc, DWORD(GetWindowLongA(m_hWnd, GWL_STYLE)), DWORD(GetWindowLongA(m_hWnd, GWL_EXSTYLE)),
                           nDpi);
    SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CALLBACK CProgressWindow::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CProgressWindow*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (message == WM_DPICHANGED && self)
    {
        self->Layout(HIWORD(wParam));
        if (const RECT* suggested = reinterpret_cast<const RECT*>(lParam))
            SetWindowPos(hWnd, nullptr, suggested->left, suggested->top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    return self ? CallWindowProcA(self->m_pfnDialog, hWnd, message, wParam, lParam)
                : DefWindowProcA(hWnd, message, wParam, lParam);
}

void CProgressWindow::ShowStep(const std::string& text, int nDone, int nTotal)
{
    SetWindowTextA(m_hText, text.c_str());
    SendMessageA(m_hBar, PBM_SETRANGE32, 0, nTotal);
    SendMessageA(m_hBar, PBM_SETPOS, WPARAM(nDone), 0);
    Pump();
}

bool CProgressWindow::AskRetry(const std::string& question)
{
    return MessageBoxA(m_hWnd, question.c_str(), m_title.c_str(), MB_YESNO | MB_ICONWARNING) == IDYES;
}
