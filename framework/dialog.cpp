#include "framework/dialog.h"

#include <cstring>

#include "framework/app.h"
#include "framework/dpi.h"

namespace {

// What a DIALOGEX template says about the layout: the dialog's size and font, and
// each control's place, in dialog units.
struct DialogLayout
{
    short cx = 0, cy = 0;
    WORD pointSize = 0, weight = 0;
    BYTE italic = 0, charset = DEFAULT_CHARSET;
    const wchar_t* face = L"";  // in the resource
    std::vector<RECT> controls;  // left, top, width, height
};

// A reader of a resource's bytes that never reads past its end.
class TemplateReader
{
public:
    TemplateReader(const BYTE* data, DWORD size) : m_data(data), m_size(size) {}
    bool ok() const { return m_ok; }
    template <typename T>
    T Read()
    {
        T value{};
        if (m_pos + sizeof(T) > m_size)
            m_ok = false;
        else
            std::memcpy(&value, m_data + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return value;
    }
    // A string ended by a NUL, where it lies in the resource.
    const wchar_t* ReadString()
    {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(m_data + m_pos);
        while (m_ok && Read<wchar_t>())
        {
        }
        return m_ok ? text : L"";
    }
    // A name or a number: 0 none, 0xFFFF and a number, else a string.
    void SkipNameOrNumber()
    {
        WORD first = Read<WORD>();
        if (first == 0xFFFF)
            Read<WORD>();
        else if (first != 0)
            ReadString();
    }
    void Skip(size_t n) { m_pos += n; }
    void AlignToDword() { m_pos = (m_pos + 3) & ~size_t(3); }

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

bool ReadDialogLayout(UINT nIDTemplate, DialogLayout& layout)
{
    HINSTANCE hInstance = AfxGetInstanceHandle();
    HRSRC hInfo = ::FindResourceW(hInstance, MAKEINTRESOURCEW(nIDTemplate), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    const BYTE* data = hInfo ? static_cast<const BYTE*>(::LockResource(::LoadResource(hInstance, hInfo))) : nullptr;
    if (!data)
        return false;
    TemplateReader in(data, ::SizeofResource(hInstance, hInfo));
    if (in.Read<WORD>() != 1 || in.Read<WORD>() != 0xFFFF)
        return false;  // the program's templates are all DIALOGEX
    in.Skip(8);        // help id, extended style
    DWORD style = in.Read<DWORD>();
    WORD count = in.Read<WORD>();
    in.Skip(4);  // x, y
    layout.cx = in.Read<short>();
    layout.cy = in.Read<short>();
    in.SkipNameOrNumber();  // menu
    in.SkipNameOrNumber();  // class
    in.ReadString();        // caption
    if (!(style & DS_SETFONT))
        return false;
    layout.pointSize = in.Read<WORD>();
    layout.weight = in.Read<WORD>();
    layout.italic = in.Read<BYTE>();
    layout.charset = in.Read<BYTE>();
    layout.face = in.ReadString();
    for (WORD i = 0; i < count && in.ok(); ++i)
    {
        in.AlignToDword();
        in.Skip(12);  // help id, extended style, style
        RECT rc;
        rc.left = in.Read<short>();
        rc.top = in.Read<short>();
        rc.right = in.Read<short>();
        rc.bottom = in.Read<short>();
        in.Skip(4);  // id
        in.SkipNameOrNumber();  // class
        in.SkipNameOrNumber();  // text
        in.Skip(in.Read<WORD>());  // creation data
        layout.controls.push_back(rc);
    }
    return in.ok();
}

// The template's font made for nDpi, as the dialog manager makes it.
HFONT CreateDialogFont(const DialogLayout& layout, UINT nDpi)
{
    return ::CreateFontW(-MulDiv(layout.pointSize, static_cast<int>(nDpi), 72), 0, 0, 0, layout.weight,
                         layout.italic, FALSE, FALSE, layout.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, layout.face);
}

// The dialog units of a font: a quarter of its average character width across, an
// eighth of its height down, measured as the dialog manager measures them.
SIZE BaseUnits(HFONT hFont)
{
    HDC hScreen = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(hScreen, hFont);
    SIZE extent = {0, 0};
    ::GetTextExtentPoint32W(hScreen, L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 52, &extent);
    ::SelectObject(hScreen, old);
    ::ReleaseDC(nullptr, hScreen);
    SIZE units = {(extent.cx / 26 + 1) / 2, extent.cy};
    return units;
}

bool IsDialogWindow(HWND hWnd)
{
    wchar_t cls[8] = {};
    ::GetClassNameW(hWnd, cls, 8);
    return lstrcmpW(cls, L"#32770") == 0;
}

}  // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

INT_PTR CDialog::DoModal()
{
    HWND hOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : AfxGetMainHwnd();
    m_nEndResult = -1;
    m_bModal = true;
    m_bEnded = false;
    HWND hWnd = ::CreateDialogParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), hOwner,
                                     &CDialog::DlgProc, reinterpret_cast<LPARAM>(this));
    if (!hWnd)
    {
        m_bModal = false;
        return -1;
    }
    bool bOwnerEnabled = hOwner && hOwner != hWnd && ::IsWindowEnabled(hOwner);
    if (bOwnerEnabled)
        ::EnableWindow(hOwner, FALSE);
    if (!m_bEnded)
        ::ShowWindow(hWnd, SW_SHOW);

    // Our own loop rather than the dialog manager's, which would hand Enter and
    // Escape pressed inside a page to the frame's default and Cancel buttons.
    MSG msg;
    while (!m_bEnded)
    {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0)
        {
            if (got == 0)
                ::PostQuitMessage(int(msg.wParam));
            break;
        }
        if (!PreTranslateMessage(&msg) && !PreTranslateInput(msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

    if (bOwnerEnabled)
        ::EnableWindow(hOwner, TRUE);
    if (hOwner && ::GetActiveWindow() == hWnd)
        ::SetActiveWindow(hOwner);
    if (::IsWindow(hWnd))
        ::DestroyWindow(hWnd);
    m_bModal = false;
    return m_nEndResult;
}

bool CDialog::PreTranslateInput(MSG& msg)
{
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST)
        return false;
    // Child dialogs that join their parent's Tab order (WS_EX_CONTROLPARENT) are
    // passed over for Tab.
    const bool bTab = msg.wParam == VK_TAB;
    HWND hOuter = nullptr;
    for (HWND h = msg.hwnd; h; h = ::GetParent(h))
    {
        const bool bChild = (::GetWindowLongW(h, GWL_STYLE) & WS_CHILD) != 0;
        if (IsDialogWindow(h))
        {
            if (bTab && bChild && (::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT))
                hOuter = h;
            else if (::IsDialogMessageW(h, &msg))
                return true;
        }
        if (!bChild)
            break;
    }
    return hOuter && ::IsDialogMessageW(hOuter, &msg);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    if (m_hWnd)
        return FALSE;
    m_nIDTemplate = nIDTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    m_nEndResult = -1;
    HWND hParent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    HWND hWnd = ::CreateDialogParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(nIDTemplate), hParent,
                                     &CDialog::DlgProc, reinterpret_cast<LPARAM>(this));
    return hWnd != nullptr;
}

void CDialog::EndDialog(int nResult)
{
    m_nEndResult = nResult;
    if (m_bModal)
    {
        // The modal loop notices at its next message; the window goes when it returns.
        m_bEnded = true;
        if (m_hWnd)
        {
            ::ShowWindow(m_hWnd, SW_HIDE);
            ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
        }
        return;
    }
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

// The dialog manager calls this procedure. At WM_INITDIALOG the window is bound to its
// object and from then on its messages come in through CWnd's procedure, with the dialog
// manager as the default processing (where this procedure answers FALSE to everything).
INT_PTR CALLBACK CDialog::DlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    if (FromHandle(hWnd))
        return TRUE;  // the default processing of WM_INITDIALOG: let the manager set the focus
    CDialog* pDlg = reinterpret_cast<CDialog*>(lParam);
    if (!pDlg || !pDlg->SubclassWindow(hWnd))
        return TRUE;
    return pDlg->Dispatch(message, wParam, lParam);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        // Before OnInitDialog, which may add windows of its own.
        m_templateControls.clear();
        m_bExtraKnown = false;
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
            m_templateControls.push_back({h, {0, 0}});
        m_nLayoutDpi = SystemWindowDpi(m_hWnd);
        KeepOwnDialogScaling(m_hWnd);
        return OnInitDialog();
    }
    if (message == WM_NCDESTROY)
        ForgetWindowDpi(m_hWnd);
    return CWnd::WindowProc(message, wParam, lParam);
}

SIZE CDialog::GetWindowSizeForDpi(UINT nDpi) const
{
    SIZE size = {0, 0};
    DialogLayout layout;
    if (!m_hWnd || !ReadDialogLayout(m_nIDTemplate, layout))
        return size;
    CFont font;
    font.Attach(CreateDialogFont(layout, nDpi));
    SIZE units = BaseUnits(font);
    RECT rc = {0, 0, MulDiv(layout.cx, units.cx, 4), MulDiv(layout.cy, units.cy, 8)};
    AdjustWindowRectForDpi(&rc, GetStyle(), GetExStyle(), nDpi);
    size.cx = rc.right - rc.left;
    size.cy = rc.bottom - rc.top;
    return size;
}

void CDialog::ScaleToDpi(UINT nDpi)
{
    DialogLayout layout;
    if (!m_hWnd || !ReadDialogLayout(m_nIDTemplate, layout) || layout.controls.size() != m_templateControls.size())
        return;
    const size_t count = m_templateControls.size();
    if (!m_bExtraKnown)
    {
        // Still as the dialog manager made them.
        CFont made;
        made.Attach(CreateDialogFont(layout, m_nLayoutDpi));
        SIZE units = BaseUnits(made);
        for (size_t i = 0; i < count; ++i)
        {
            RECT rc;
            ::GetWindowRect(m_templateControls[i].hWnd, &rc);
            m_templateControls[i].extra.cx = (rc.right - rc.left) - MulDiv(layout.controls[i].right, units.cx, 4);
            m_templateControls[i].extra.cy = (rc.bottom - rc.top) - MulDiv(layout.controls[i].bottom, units.cy, 8);
        }
        m_bExtraKnown = true;
    }
    CFont font;
    font.Attach(CreateDialogFont(layout, nDpi));
    SIZE units = BaseUnits(font);
    for (size_t i = 0; i < count; ++i)
    {
        HWND hCtl = m_templateControls[i].hWnd;
        if (!::IsWindow(hCtl))
            continue;
        const RECT& rc = layout.controls[i];
        int cx = MulDiv(rc.right, units.cx, 4) + m_templateControls[i].extra.cx;
        int cy = MulDiv(rc.bottom, units.cy, 8) + m_templateControls[i].extra.cy;
        // An icon static takes the size of its icon, which is the system's icon size.
        wchar_t cls[8] = {};
        ::GetClassNameW(hCtl, cls, 8);
        DWORD style = static_cast<DWORD>(::GetWindowLongW(hCtl, GWL_STYLE));
        if (lstrcmpiW(cls, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON &&
            !(style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)))
        {
            cx = SystemMetricForDpi(SM_CXICON, nDpi);
            cy = SystemMetricForDpi(SM_CYICON, nDpi);
        }
        ::SetWindowPos(hCtl, nullptr, MulDiv(rc.left, units.cx, 4), MulDiv(rc.top, units.cy, 8), cx, cy,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(hCtl, WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), FALSE);
    }
    // The controls now use the new font: the one made before can go.
    m_font = std::move(font);
    m_nLayoutDpi = nDpi;

    RECT rc = {0, 0, MulDiv(layout.cx, units.cx, 4), MulDiv(layout.cy, units.cy, 8)};
    AdjustWindowRectForDpi(&rc, GetStyle(), GetExStyle(), nDpi);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const TemplateControl& control : m_templateControls)
        if (::IsWindow(control.hWnd))
            ::SendMessageW(control.hWnd, WM_DPICHANGED_AFTERPARENT, 0, 0);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void CDialog::OnDpiChanged(UINT nDpi, const RECT& rcSuggested)
{
    NoteWindowDpi(m_hWnd, nDpi);
    ScaleToDpi(nDpi);
    ::SetWindowPos(m_hWnd, nullptr, rcSuggested.left, rcSuggested.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CDialog::OnGetDpiScaledSize(UINT nDpi, SIZE* pSize)
{
    SIZE size = GetWindowSizeForDpi(nDpi);
    if (!size.cx || !pSize)
        return static_cast<BOOL>(Default());
    *pSize = size;
    return TRUE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED && lParam != 0)
        return FALSE;
    switch (LOWORD(wParam))
    {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // Like a data-exchange dialog: read the controls back, then end.
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
