// CWnd: a C++ object bound to a window handle, its messages dispatched to virtual handlers.
// Windows are bound as Unicode windows, so texts reach them in UTF-16 unchanged
// whatever the system's ANSI code page.
#pragma once
#include <string>

#include <windows.h>

class CDC;
class CDataExchange;

class CWnd
{
public:
    CWnd() = default;
    // Gives a still living window its own procedure back; never destroys the window.
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object this layer bound to the window, or null.
    static CWnd* FromHandle(HWND hWnd);

    // Routes an existing window's messages through this object. FALSE when there is no
    // window, or when this object or the window is already bound.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(int nID, CWnd* pParent);
    // Unbinds and returns the window, which keeps living with its own procedure.
    HWND UnsubclassWindow();

    // Runs DoDataExchange: FALSE puts data into the controls (and binds them), TRUE reads it back.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    BOOL DestroyWindow();
    HWND GetDlgItem(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    // Both return FALSE when the style was already as asked. nFlags, when given, go to
    // SetWindowPos (SWP_FRAMECHANGED makes a changed frame take effect).
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    // The window text in UTF-16, and in the system's ANSI code page (for paths).
    std::wstring GetWindowTextW() const;
    std::string GetWindowText() const;
    void SetWindowText(const wchar_t* pszText) { ::SetWindowTextW(m_hWnd, pszText); }
    // The text in the system's ANSI code page.
    void SetWindowText(const char* pszText) { ::SetWindowTextA(m_hWnd, pszText); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }

    // Timers of this window; their ticks arrive as WM_TIMER at OnTimer.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse) { return ::SetTimer(m_hWnd, nIDEvent, nElapse, nullptr); }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

    HWND m_hWnd = nullptr;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) {}
    // Called once the window is bound to this object (SubclassWindow), before any of its messages.
    virtual void PreSubclassWindow() {}

    // The one way in for the window's messages: the switch calls the OnXxx handlers
    // below; everything else goes to the default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Passes the message being handled on to the default processing.
    LRESULT Default();
    // The default processing: the window's own procedure (a control's class, the dialog
    // manager), or DefWindowProc for a window that had none.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    virtual void OnPaint() { Default(); }
    // A request to paint the client area into the given device context (WM_PRINTCLIENT).
    virtual void OnPrintClient(HDC hDC, UINT nFlags) { Default(); }
    virtual void OnTimer(UINT_PTR nIDEvent) { Default(); }
    // nCtlColor is the kind of control asking (CTLCOLOR_STATIC, ...); pWnd is its
    // object when this layer bound it, else null.
    virtual HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    // TRUE: handled. FALSE: the default processing gets the command.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) { return FALSE; }
    // TRUE: handled, *pResult is the message's result. FALSE: default processing.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) { return FALSE; }
    virtual void OnDestroy() { Default(); }
    virtual void OnLButtonDown(UINT nFlags, POINT point) { Default(); }
    // TRUE: the cursor was set here.
    virtual BOOL OnSetCursor(HWND hWnd, UINT nHitTest, UINT message) { return static_cast<BOOL>(Default()); }
    // A top-level window hands the change on to every window inside it, which Windows
    // itself does not do.
    virtual void OnSysColorChange();
    // An owner-drawn control of this window asks to be drawn (WM_DRAWITEM). TRUE: drawn here.
    virtual BOOL OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* pDrawItem) { return static_cast<BOOL>(Default()); }
    // The font the window draws its text with (WM_GETFONT).
    virtual HFONT OnGetFont() { return reinterpret_cast<HFONT>(Default()); }
    // A top-level window's DPI changed (WM_DPICHANGED): nDpi is the new one, and the
    // rectangle where Windows suggests the window go.
    virtual void OnDpiChanged(UINT nDpi, const RECT& rcSuggested) { Default(); }
    // Asked before a DPI change: FALSE, or TRUE with the window's size at nDpi in *pSize.
    virtual BOOL OnGetDpiScaledSize(UINT nDpi, SIZE* pSize) { return static_cast<BOOL>(Default()); }
    // The DPI of the window's top-level window changed (WM_DPICHANGED_AFTERPARENT).
    virtual void OnDpiChangedAfterParent() { Default(); }

private:
    struct CurrentMessage
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    friend class CDialog;
    static LRESULT CALLBACK StdWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void Detach();

    WNDPROC m_pfnSuper = nullptr;
    CurrentMessage m_current = {};
};
