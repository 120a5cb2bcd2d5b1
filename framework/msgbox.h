// The framework's message box: owned by the main window, captioned with the application's title.
#pragma once
#include <string>

#include <windows.h>

// Returns the button pressed (IDOK, IDYES, ...). The help context is accepted for
// the callers' sake; there is no help file to open.
int AfxMessageBox(const wchar_t* pszText, UINT nType = MB_OK, UINT nIDHelp = 0);
inline int AfxMessageBox(const std::wstring& text, UINT nType = MB_OK, UINT nIDHelp = 0)
{
    return AfxMessageBox(text.c_str(), nType, nIDHelp);
}
// The text in the system's ANSI code page: the framework's English texts and paths.
int AfxMessageBox(const char* pszText, UINT nType = MB_OK, UINT nIDHelp = 0);
