/*
 * Keeps the program's single CWinApp in a file-level pointer, set by its constructor and cleared
 * by its destructor, so the Afx functions can reach it from anywhere. AfxWinMain records the
 * handle WinMain was given, derives a title when none was passed, registers the common control
 * classes, then runs InitInstance and either Run's message loop or ExitInstance directly. Resource
 * lookups fall back from a set resource module to the instance handle.
 */
#include "framework/app.h"

#include <commctrl.h>

#include "framework/code_page.h"
#include "framework/window.h"

namespace {
CWinApp* s_pApp = nullptr;
HINSTANCE s_hResource = nullptr;

// The file name of the program without folder and extension ("setup").
std::wstring ModuleTitle(HINSTANCE hInstance)
{
    wchar_t path[MAX_PATH + 1] = {};
    // The returned count sizes the string exactly; on failure it is 0 and the title comes out
    // empty.
    DWORD n = GetModuleFileNameW(hInstance, path, MAX_PATH);
    std::wstring name(path, n);
    std::wstring::size_type slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    std::wstring::size_type dot = name.rfind(L'.');
    // A name whose only dot comes first, such as ".setup", is kept whole rather than emptied.
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}
}  // namespace

CWinApp::CWinApp(const char* pszAppName)
    : m_strTitle(WidenLossy(pszAppName, CP_ACP)), m_bTitleGiven(pszAppName != nullptr)
{
    s_pApp = this;
    // The process module serves until AfxWinMain stores the handle it was given.
    m_hInstance = GetModuleHandleW(nullptr);
    if (!m_bTitleGiven)
        m_strTitle = ModuleTitle(m_hInstance);
}

CWinApp::~CWinApp()
{
    // Only the registered object clears the pointer, so destroying another instance leaves the
    // current one in place.
    if (s_pApp == this)
        s_pApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

int CWinApp::Run()
{
    MSG msg;
    // GetMessageW returns -1 on error, so the loop ends on WM_QUIT or on an error.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return ExitInstance();
}

CWinApp* AfxGetApp()
{
    return s_pApp;
}

HINSTANCE AfxGetInstanceHandle()
{
    return s_pApp ? s_pApp->m_hInstance : GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    return s_hResource ? s_hResource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hResource)
{
    s_hResource = hResource;
}

HWND AfxGetMainHwnd()
{
    return (s_pApp && s_pApp->m_pMainWnd) ? s_pApp->m_pMainWnd->GetSafeHwnd() : nullptr;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    app->m_hInstance = hInstance;
    // The title is derived again from the given handle in case it differs from the process module.
    if (!app->m_bTitleGiven)
        app->m_strTitle = ModuleTitle(hInstance);

    // Dialog templates may hold common controls (the progress bar): register them first.
    INITCOMMONCONTROLSEX icc = {};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&icc);

    // When InitInstance fails, ExitInstance still runs and its result is the exit code.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
