// Display scale: the DPI a window is drawn for, and the calls of later Windows that
// follow it, looked up at run time so that the program still starts on Windows XP.
#pragma once
#include <windows.h>

// The messages of per-monitor scaling (Windows 8.1 and 10), which the headers give
// only to programs built for those systems.
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

// The DPI the window is drawn for: what the last WM_DPICHANGED told its top-level
// window (see NoteWindowDpi), else what Windows says of the window.
UINT WindowDpi(HWND hWnd);
// What Windows says of the window: its monitor's DPI under per-monitor scaling
// (GetDpiForWindow, Windows 10 1607 on), else the system's. The dialog manager lays
// a new dialog out for it.
UINT SystemWindowDpi(HWND hWnd);
// Records the DPI a WM_DPICHANGED gave the top-level window; ForgetWindowDpi removes
// the record before the window goes.
void NoteWindowDpi(HWND hTop, UINT nDpi);
void ForgetWindowDpi(HWND hTop);
// A length of n pixels at 96 DPI (100 %), at nDpi.
inline int DpiScale(int n, UINT nDpi)
{
    return MulDiv(n, static_cast<int>(nDpi), 96);
}
// A system metric (SM_CXICON...) at nDpi: GetSystemMetricsForDpi where Windows has
// it, else the system's metric scaled from the system's DPI.
int SystemMetricForDpi(int nIndex, UINT nDpi);
// The window rectangle around a client rectangle at nDpi (AdjustWindowRectExForDpi
// where Windows has it, else AdjustWindowRectEx at the system's DPI).
void AdjustWindowRectForDpi(RECT* pRect, DWORD dwStyle, DWORD dwExStyle, UINT nDpi);
// Tells the dialog manager of Windows 10 1703 on to leave the dialog's layout and
// fonts alone when its DPI changes: the program lays it out itself.
void KeepOwnDialogScaling(HWND hDlg);
