/*
 * Binds a C++ object to an existing window. The object pointer is stored in a window property, and
 * the window procedure is replaced with StdWndProc, which finds the object through that property.
 * Dispatch records the message being handled so that Default can later hand that same message to
 * the saved procedure. WindowProc unpacks the parameters of a fixed set of messages and calls the
 * virtual OnXxx handlers. The binding ends when UnsubclassWindow runs, when the destructor runs,
 * or when WM_NCDESTROY has been handled.
 */
#include "framework/window.h"

#include <vector>

#include "framework/code_page.h"
#include "framework/data_exchange.h"
#include "framework/dc.h"
#include "framework/dpi.h"

namespace {
// The window property that carries a window's C++ object.
const wchar_t kObjectProp[] = L"Ostrevan.CWnd";

// Appends each window EnumChildWindows reports; returning TRUE continues the enumeration.
BOOL CALLBACK CollectChild(HWND hWnd, LPARAM lParam)
{
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}
}  // namespace

CWnd::~CWnd()
{
    // The window may already be gone; Dispatch clears m_hWnd on WM_NCDESTROY, so this normally
    // reaches only windows that are still alive.
    if (m_hWnd && ::IsWindow(m_hWnd))
        UnsubclassWindow();
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    // The property is set only by SubclassWindow, so windows this layer never bound give null.
    return hWnd ? static_cast<CWnd*>(::GetPropW(hWnd, kObjectProp)) : nullptr;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // An object binds one window, and a window can have only one object.
    if (!hWnd || m_hWnd || FromHandle(hWnd))
        return FALSE;
    // The property is set before the procedure is swapped, so the very first message that reaches
    // StdWndProc finds the object; if SetPropW fails, nothing has changed.
    if (!::SetPropW(hWnd, kObjectProp, this))
        return FALSE;
    m_hWnd = hWnd;
    // The W form makes it a Unicode window: an A procedure would pass every text
    // through the system's ANSI code page, even one set with SetWindowTextW.
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StdWndProc)));
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(int nID, CWnd* pParent)
{
    return pParent ? SubclassWindow(::GetDlgItem(pParent->m_hWnd, nID)) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    HWND hWnd = m_hWnd;
    if (!hWnd)
        return nullptr;
    // Puts back the procedure saved when the window was bound, then drops the property.
    if (m_pfnSuper)
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    Detach();
    return hWnd;
}

void CWnd::Detach()
{
    // The property is removed only while it still points here, so another object's binding is left
    // alone.
    if (m_hWnd && FromHandle(m_hWnd) == this)
        ::RemovePropW(m_hWnd, kObjectProp);
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    // The result is TRUE whatever the exchange did.
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = GetStyle();
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    // An unchanged style writes nothing and skips SetWindowPos. For example, removing WS_VISIBLE
    // from a window without it returns FALSE.
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(newStyle));
    // SWP_NOSIZE, SWP_NOMOVE and SWP_NOZORDER keep the window in place, so only the caller's
    // flags, such as SWP_FRAMECHANGED, have an effect.
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = GetExStyle();
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(newStyle));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

std::wstring CWnd::GetWindowTextW() const
{
    int n = ::GetWindowTextLengthW(m_hWnd);
    // The reported length can exceed the real one but never falls short; one more character makes
    // room for the terminator, and the buffer is cut to the count actually copied: "Hi" gives 2, a
    // 3-character buffer, then 2.
    std::wstring text(static_cast<size_t>(n > 0 ? n : 0) + 1, L'\0');
    n = ::GetWindowTextW(m_hWnd, &text[0], static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return text;
}

std::string CWnd::GetWindowText() const
{
    return NarrowLossy(GetWindowTextW(), CP_ACP);
}

LRESULT CALLBACK CWnd::StdWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = FromHandle(hWnd);
    // Messages for a window without the property get the plain default processing.
    if (!pWnd)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    return pWnd->Dispatch(message, wParam, lParam);
}

LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers may send messages to their own window; each keeps its own "current message".
    CurrentMessage saved = m_current;
    m_current = {message, wParam, lParam};
    LRESULT result = WindowProc(message, wParam, lParam);
    m_current = saved;
    // Detaching after WindowProc lets the handler and Default still reach the saved procedure for
    // WM_NCDESTROY; afterwards m_hWnd is null, so the destructor leaves the dead handle alone.
    if (message == WM_NCDESTROY)
        Detach();
    return result;
}

LRESULT CWnd::Default()
{
    // This is meaningful only inside a handler, while Dispatch holds the message in m_current.
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_PRINTCLIENT:
        OnPrintClient(reinterpret_cast<HDC>(wParam), static_cast<UINT>(lParam));
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    {
        CDC dc(reinterpret_cast<HDC>(wParam));
        HWND hCtl = reinterpret_cast<HWND>(lParam);
        // The control-color messages are consecutive, so the difference gives the CTLCOLOR_ value:
        // WM_CTLCOLORSTATIC (0x138) minus WM_CTLCOLORMSGBOX (0x132) is 6, CTLCOLOR_STATIC.
        return reinterpret_cast<LRESULT>(OnCtlColor(&dc, FromHandle(hCtl), message - WM_CTLCOLORMSGBOX));
    }
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 0;
        return Default();
    case WM_NOTIFY:
    {
        LRESULT result = 0;
        if (OnNotify(wParam, lParam, &result))
            return result;
        return Default();
    }
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_LBUTTONDOWN:
    {
        // The casts to short keep negative coordinates, for example 0xFFFB becomes -5, which occur
        // left of or above the client area.
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        OnLButtonDown(static_cast<UINT>(wParam), pt);
        return 0;
    }
    case WM_SETCURSOR:
        return OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_SYSCOLORCHANGE:
        OnSysColorChange();
        return 0;
    case WM_DRAWITEM:
        return OnDrawItem(static_cast<int>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(OnGetFont());
    case WM_DPICHANGED:
    {
        RECT rcSuggested;
        // The new DPI is taken from HIWORD(wParam), the vertical one. Without a suggested
        // rectangle, the window's current rectangle is passed instead.
        if (lParam)
            rcSuggested = *reinterpret_cast<const RECT*>(lParam);
        else
            ::GetWindowRect(m_hWnd, &rcSuggested);
        OnDpiChanged(HIWORD(wParam), rcSuggested);
        return 0;
    }
    case WM_GETDPISCALEDSIZE:
        return OnGetDpiScaledSize(static_cast<UINT>(wParam), reinterpret_cast<SIZE*>(lParam));
    case WM_DPICHANGED_AFTERPARENT:
        OnDpiChangedAfterParent();
        return 0;
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The brush comes from the default processing of the same message.
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnSysColorChange()
{
    // Only a top-level window forwards the message, so a child does not pass it on again.
    if (!(GetStyle() & WS_CHILD))
    {
        // Collected first: a handler may create or destroy windows.
        std::vector<HWND> children;
        ::EnumChildWindows(m_hWnd, CollectChild, reinterpret_cast<LPARAM>(&children));
        // Windows destroyed while an earlier child handled the message are skipped.
        for (HWND hChild : children)
            if (::IsWindow(hChild))
                ::SendMessageW(hChild, WM_SYSCOLORCHANGE, 0, 0);
    }
    Default();
}

BOOL DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Binding happens once; an already bound control returns TRUE, so repeated exchanges do not
    // fail on it.
    if (rControl.m_hWnd)
        return TRUE;
    return rControl.SubclassDlgItem(nIDC, pDX->m_pDlgWnd);
}
