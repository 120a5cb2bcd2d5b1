/*
 * Shows a message box captioned with the application's title (empty when there is no application
 * object). Its owner is the main window, or the active window while the main window is disabled.
 * Narrow text is widened from the ANSI code page first.
 */
#include "framework/msgbox.h"

#include "framework/app.h"
#include "framework/code_page.h"

int AfxMessageBox(const wchar_t* pszText, UINT nType, UINT)
{
    CWinApp* app = AfxGetApp();
    const wchar_t* caption = app ? app->GetTitle() : L"";
    HWND owner = AfxGetMainHwnd();
    if (owner && !IsWindowEnabled(owner))
        owner = GetActiveWindow();
    return MessageBoxW(owner, pszText, caption, nType);
}

int AfxMessageBox(const char* pszText, UINT nType, UINT nIDHelp)
{
    return AfxMessageBox(WidenLossy(pszText, CP_ACP).c_str(), nType, nIDHelp);
}
