#include "uninstall/progress_window.h"

#include <commctrl.h>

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
    int x = (GetSystemMetrics(SM_CXSCREEN) - 420) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - 120) / 2;
    m_hWnd = CreateWindowExA(WS_EX_DLGMODALFRAME, "#32770", title.c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE, x, y,
                             420, 110, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    m_hText = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 12, 12, 390, 18, m_hWnd,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    m_hBar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 12, 40, 390, 18, m_hWnd, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    SendMessageA(m_hText, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
    Pump();
}

CProgressWindow::~CProgressWindow()
{
    DestroyWindow(m_hWnd);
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
