/*
 * Supplies window DPI and DPI-scaled metrics, looking up newer user32 functions by name at each
 * call and falling back to the screen's DPI and unscaled values when they are absent. WindowDpi
 * prefers a value stored as a property on the top-level window, which NoteWindowDpi sets and
 * ForgetWindowDpi removes, and otherwise asks the system. KeepOwnDialogScaling turns off the
 * dialog manager's own rescaling so the caller can lay dialogs out itself.
 */
#include "framework/dpi.h"

namespace {
// The window property that holds the DPI a WM_DPICHANGED gave a top-level window.
const wchar_t kDpiProp[] = L"Ostrevan.Dpi";

// A user32 function of a later Windows, or null.
template <typename Fn>
Fn UserFunction(const char* pszName)
{
    // GetProcAddress gives null when this Windows lacks the function, so callers test the result
    // and fall back.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), pszName)));
}

UINT SystemDpi()
{
    HDC hScreen = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(hScreen, LOGPIXELSY);
    ::ReleaseDC(nullptr, hScreen);
    // 96 is used when the screen reports no usable value.
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}
}  // namespace

UINT SystemWindowDpi(HWND hWnd)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    if (auto getDpi = UserFunction<GetDpiForWindowFn>("GetDpiForWindow"))
        if (UINT dpi = hWnd ? getDpi(hWnd) : 0)
            return dpi;
    return SystemDpi();
}

UINT WindowDpi(HWND hWnd)
{
    HWND hTop = hWnd ? ::GetAncestor(hWnd, GA_ROOT) : nullptr;
    // A missing property reads as 0, which is never a real DPI, so it means nothing has been
    // noted.
    if (UINT noted = hTop ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(::GetPropW(hTop, kDpiProp))) : 0)
        return noted;
    return SystemWindowDpi(hWnd);
}

void NoteWindowDpi(HWND hTop, UINT nDpi)
{
    ::SetPropW(hTop, kDpiProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(nDpi)));
}

void ForgetWindowDpi(HWND hTop)
{
    ::RemovePropW(hTop, kDpiProp);
}

int SystemMetricForDpi(int nIndex, UINT nDpi)
{
    using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
    if (auto metric = UserFunction<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi"))
        return metric(nIndex, nDpi);
    // The metric is scaled from the screen's DPI; for example, 32 at 96 becomes MulDiv(32, 144,
    // 96) = 48 at 144.
    return MulDiv(::GetSystemMetrics(nIndex), static_cast<int>(nDpi), static_cast<int>(SystemDpi()));
}

void AdjustWindowRectForDpi(RECT* pRect, DWORD dwStyle, DWORD dwExStyle, UINT nDpi)
{
    using AdjustFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    if (auto adjust = UserFunction<AdjustFn>("AdjustWindowRectExForDpi"))
    {
        if (adjust(pRect, dwStyle, FALSE, dwExStyle, nDpi))
            return;
    }
    ::AdjustWindowRectEx(pRect, dwStyle, FALSE, dwExStyle);
}

void KeepOwnDialogScaling(HWND hDlg)
{
    using SetBehaviorFn = BOOL(WINAPI*)(HWND, int, int);
    const int kDisableAll = 1;  // DDC_DISABLE_ALL
    if (auto setBehavior = UserFunction<SetBehaviorFn>("SetDialogDpiChangeBehavior"))
        setBehavior(hDlg, kDisableAll, kDisableAll);
}
