/*
 * Implements the label's behaviour. Each setter changes one piece of state (the LOGFONT m_lf, a
 * brush, the text colour or a flag), rebuilds m_font when m_lf changed, and asks for a repaint;
 * before the window exists, only the state changes and the first paint picks it up. Paint reads
 * all of that state on every call and picks text placement from the window's static styles. The
 * flash timer only flips m_bFlashPhase and repaints, so what flashing looks like is decided
 * entirely in Paint. m_nFontDpi records the DPI that m_lf's height was computed for, so SetDpi can
 * rescale from it.
 */
#include "controls/styled_static.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <shellapi.h>

#include "framework/code_page.h"
#include "framework/dpi.h"

// The font starts as the stock GUI font at the system DPI with m_nPointSize 0, so a later SetDpi
// scales this height proportionally instead of recomputing it from a point size.
CStyledStatic::CStyledStatic() : m_crText(::GetSysColor(COLOR_WINDOWTEXT)), m_nFontDpi(SystemWindowDpi(nullptr))
{
    m_hSysBrush.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    std::memset(&m_lf, 0, sizeof(m_lf));
    // The system's font is made for the system's DPI.
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_lf), &m_lf);
    m_font.CreateFontIndirect(&m_lf);
}

CStyledStatic::~CStyledStatic() = default;

// Paints synchronously (RDW_UPDATENOW), so a font or colour change shows before the caller
// continues.
void CStyledStatic::RedrawNow()
{
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CStyledStatic::Invalidate(BOOL bErase)
{
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, bErase);
}

// Every edit to m_lf must be followed by this, or m_font keeps drawing with the old attributes.
void CStyledStatic::RebuildFont()
{
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_lf);
}

CStyledStatic& CStyledStatic::SetBkColor(COLORREF crColor)
{
    m_hBackBrush.CreateSolidBrush(crColor);
    Invalidate(FALSE);
    return *this;
}

CStyledStatic& CStyledStatic::SetTextColor(COLORREF crColor)
{
    m_crText = crColor;
    RedrawNow();
    return *this;
}

CStyledStatic& CStyledStatic::SetText(const char* pszText)
{
    // Widens from the ANSI code page and defers to the UTF-16 overload, which stores the text.
    return SetText(WidenLossy(pszText, CP_ACP).c_str());
}

CStyledStatic& CStyledStatic::SetText(const wchar_t* pszText)
{
    // The text lives only in the window, so without one it is dropped.
    if (m_hWnd)
        SetWindowText(pszText);
    Invalidate(FALSE);
    return *this;
}

CStyledStatic& CStyledStatic::SetFontBold(bool bBold)
{
    m_lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    RebuildFont();
    RedrawNow();
    return *this;
}

CStyledStatic& CStyledStatic::SetFontName(const char* pszFaceName)
{
    // A null name is treated as empty.
    CopyFaceName(m_lf, pszFaceName ? pszFaceName : "");
    RebuildFont();
    RedrawNow();
    return *this;
}

CStyledStatic& CStyledStatic::SetFontUnderline(bool bUnderline)
{
    m_lf.lfUnderline = static_cast<BYTE>(bUnderline);
    RebuildFont();
    RedrawNow();
    return *this;
}

CStyledStatic& CStyledStatic::SetFontItalic(bool bItalic)
{
    m_lf.lfItalic = static_cast<BYTE>(bItalic);
    RebuildFont();
    RedrawNow();
    return *this;
}

namespace {
// The height of a font of nPointSize points at nDpi, as a point font measured there has it.
LONG PointFontHeight(int nPointSize, UINT nDpi)
{
    // Negative, so LOGFONT matches the character height rather than the cell height. Example: 9
    // points at 96 DPI gives 96*9*10/720 = 12, so -12; at 144 DPI it gives -18. Integer division
    // truncates: 8 points at 96 DPI gives 10, not 10.67.
    return -std::abs(static_cast<int>(nDpi) * nPointSize * 10 / 720);
}
}  // namespace

CStyledStatic& CStyledStatic::SetFontSize(int nPointSize)
{
    m_nPointSize = nPointSize;
    m_nFontDpi = m_hWnd ? WindowDpi(m_hWnd) : SystemWindowDpi(nullptr);
    m_lf.lfHeight = PointFontHeight(nPointSize, m_nFontDpi);
    // Zero lets the font mapper pick a width that keeps the face's proportions.
    m_lf.lfWidth = 0;
    RebuildFont();
    RedrawNow();
    return *this;
}

CStyledStatic& CStyledStatic::SetDpi(UINT nDpi)
{
    // A zero DPI is ignored, as is the DPI the font is already made for.
    if (nDpi == m_nFontDpi || nDpi == 0)
        return *this;
    if (m_nPointSize)
    {
        // A point size is measured again rather than scaled, so repeated DPI changes do not
        // accumulate rounding.
        m_lf.lfHeight = PointFontHeight(m_nPointSize, nDpi);
    }
    else
    {
        // A font taken from the system is scaled in proportion, e.g. height -12 going from 96 to
        // 144 DPI becomes -18.
        m_lf.lfHeight = MulDiv(m_lf.lfHeight, static_cast<int>(nDpi), static_cast<int>(m_nFontDpi));
        m_lf.lfWidth = MulDiv(m_lf.lfWidth, static_cast<int>(nDpi), static_cast<int>(m_nFontDpi));
    }
    m_nFontDpi = nDpi;
    RebuildFont();
    RedrawNow();
    return *this;
}

void CStyledStatic::PreSubclassWindow()
{
    // The constructor built the font for the system DPI; once bound, it follows the window's own
    // display.
    SetDpi(WindowDpi(m_hWnd));
}

void CStyledStatic::OnDpiChangedAfterParent()
{
    SetDpi(WindowDpi(m_hWnd));
}

CStyledStatic& CStyledStatic::SetSunken(bool bSunken)
{
    if (m_hWnd)
        ModifyStyleEx(bSunken ? 0 : WS_EX_STATICEDGE, bSunken ? WS_EX_STATICEDGE : 0, SWP_FRAMECHANGED);
    return *this;
}

CStyledStatic& CStyledStatic::SetBorder(bool bBorder)
{
    if (m_hWnd)
        ModifyStyle(bBorder ? 0 : WS_BORDER, bBorder ? WS_BORDER : 0, SWP_FRAMECHANGED);
    return *this;
}

CStyledStatic& CStyledStatic::SetTransparent(bool bTransparent)
{
    m_bTransparent = bTransparent;
    if (m_hWnd)
    {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        ::UpdateWindow(m_hWnd);
    }
    return *this;
}

void CStyledStatic::StartOrStopFlash(bool bFlash, int nMode)
{
    // The old timer is stopped first, so a new flash restarts its period at phase 0.
    if (m_bTimerSet && m_hWnd)
        KillTimer(kFlashTimer);
    if (bFlash)
    {
        m_bFlashPhase = 0;
        m_bTimerSet = 1;
        // Without a window there is nothing to tick; a thread timer would leak.
        if (m_hWnd)
            SetTimer(kFlashTimer, kFlashPeriod);
        m_nFlashMode = nMode;
    }
    else
    {
        // The phase is left as it is; Paint ignores it while the mode is 0.
        m_nFlashMode = 0;
    }
}

CStyledStatic& CStyledStatic::FlashText(bool bFlash)
{
    StartOrStopFlash(bFlash, 1);
    return *this;
}

CStyledStatic& CStyledStatic::FlashBackground(bool bFlash)
{
    StartOrStopFlash(bFlash, 2);
    return *this;
}

CStyledStatic& CStyledStatic::SetLink(bool bLink, bool bOpenOnClick)
{
    // A static control hears mouse clicks only with SS_NOTIFY.
    if (m_hWnd)
        ModifyStyle(bLink ? 0 : SS_NOTIFY, bLink ? SS_NOTIFY : 0);
    m_bOpenOnClick = bOpenOnClick;
    return *this;
}

CStyledStatic& CStyledStatic::SetLinkCursor(HCURSOR hCursor)
{
    m_hLinkCursor = hCursor;
    return *this;
}

CStyledStatic& CStyledStatic::SetTextShadow(bool bShadow, bool bBelowRight)
{
    m_bShadow = bShadow;
    m_bShadowBelowRight = bBelowRight;
    RedrawNow();
    return *this;
}

CStyledStatic& CStyledStatic::SetTextAngle(int nDegrees, bool bRotate)
{
    // LOGFONT angles are in tenths of a degree: 90 degrees is 900.
    m_lf.lfEscapement = nDegrees * 10;
    m_lf.lfOrientation = nDegrees * 10;
    m_bRotate = bRotate;
    RebuildFont();
    RedrawNow();
    return *this;
}

void CStyledStatic::OnPaint()
{
    CPaintDC dc(m_hWnd);
    Paint(dc.m_hDC);
}

void CStyledStatic::OnPrintClient(HDC hDC, UINT nFlags)
{
    Paint(hDC);
}

void CStyledStatic::Paint(HDC hTarget)
{
    RECT rcClient;
    ::GetClientRect(m_hWnd, &rcClient);
    const std::wstring text = GetWindowTextW();
    const int width = rcClient.right - rcClient.left;
    const int height = rcClient.bottom - rcClient.top;

    // An opaque label is drawn off-screen and copied in one step, so it does not flicker.
    CBitmap bitmap;  // declared first, so it is deleted after the memory DC
    std::optional<CMemDC> memDC;
    HDC hDC = hTarget;
    if (!m_bTransparent)
    {
        memDC.emplace(hTarget);
        bitmap.CreateCompatibleBitmap(hTarget, width, height);
        memDC->SelectBitmap(bitmap);
        hDC = memDC->m_hDC;
    }

    // Text is drawn without its own background box, over the fill or, when transparent, over
    // whatever the erase left.
    int oldMode = ::SetBkMode(hDC, TRANSPARENT);
    COLORREF oldColor = ::SetTextColor(hDC, m_crText);
    HGDIOBJ oldFont = ::SelectObject(hDC, m_font);

    if (!m_bTransparent)
    {
        HBRUSH hFill = m_hBackBrush ? m_hBackBrush.GetSafeHandle() : m_hSysBrush.GetSafeHandle();
        // Background flashing: the second phase shows the default background.
        if (m_nFlashMode == 2 && m_bFlashPhase && m_hBackBrush)
            hFill = m_hSysBrush;
        ::FillRect(hDC, &rcClient, hFill);
    }

    // Text flashing: the first phase draws the text in the background colour.
    LOGBRUSH lb = {};
    // lb starts zeroed, so without a background colour, text flashing draws the text in black.
    if (m_hBackBrush)
        ::GetObjectA(m_hBackBrush, sizeof(lb), &lb);
    if (m_bFlashPhase == 0 && m_nFlashMode == 1)
        ::SetTextColor(hDC, lb.lbColor);

    DWORD style = GetStyle();
    // The checks run in order and each match overwrites format, so SS_CENTERIMAGE takes precedence
    // over SS_CENTER, which takes precedence over SS_RIGHT.
    UINT format = 0;
    if ((style & 0x0C) == 0)
        format = DT_WORDBREAK;
    if (style & SS_RIGHT)
        format = DT_RIGHT;
    if (style & SS_CENTER)
        format = DT_CENTER;
    if (style & SS_CENTERIMAGE)
    {
        format = DT_CENTER;
        // Vertical centring needs DT_SINGLELINE, which would join lines, so it is used only for
        // text without a line break.
        if (text.find(L"\r\n") == std::wstring::npos)
            format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    }

    if (m_bRotate)
    {
        // The rotated path places the baseline at the client centre and ignores format and the
        // shadow.
        UINT oldAlign = ::SetTextAlign(hDC, TA_BASELINE);
        POINT oldOrigin;
        ::GetViewportOrgEx(hDC, &oldOrigin);
        ::SetViewportOrgEx(hDC, width / 2, height / 2, nullptr);
        ::TextOutW(hDC, 0, 0, text.c_str(), static_cast<int>(text.size()));
        ::SetViewportOrgEx(hDC, oldOrigin.x, oldOrigin.y, nullptr);
        ::SetTextAlign(hDC, oldAlign);
    }
    else
    {
        if (m_bShadow)
        {
            // The shadow is drawn before the text so the text covers it; the text colour is
            // restored afterwards.
            COLORREF textColor = ::SetTextColor(hDC, RGB(108, 28, 28));
            RECT rcShadow = rcClient;
            int offset = m_bShadowBelowRight ? 1 : -1;
            ::OffsetRect(&rcShadow, offset, offset);
            ::DrawTextW(hDC, text.c_str(), static_cast<int>(text.size()), &rcShadow, format);
            ::SetTextColor(hDC, textColor);
        }
        RECT rcText = rcClient;
        ::DrawTextW(hDC, text.c_str(), static_cast<int>(text.size()), &rcText, format);
    }

    ::SetBkMode(hDC, oldMode);
    ::SelectObject(hDC, oldFont);
    ::SetTextColor(hDC, oldColor);

    // The finished off-screen image replaces the whole client area in one copy.
    if (!m_bTransparent)
        ::BitBlt(hTarget, 0, 0, width, height, hDC, 0, 0, SRCCOPY);
}

void CStyledStatic::OnTimer(UINT_PTR nIDEvent)
{
    // The timer only flips the phase; Paint decides what each phase shows.
    m_bFlashPhase = !m_bFlashPhase;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
    Default();
}

void CStyledStatic::OnLButtonDown(UINT nFlags, POINT point)
{
    if (m_bOpenOnClick)
    {
        // The label's own text is handed to the shell as the thing to open.
        std::wstring text = GetWindowTextW();
        ::ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    else
    {
        NMHDR nm;
        nm.hwndFrom = m_hWnd;
        nm.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
        nm.code = kNotifyClicked;
        ::SendMessageW(GetParent(), WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
    // The default procedure still sees the click after it is handled here.
    Default();
}

BOOL CStyledStatic::OnSetCursor(HWND hWnd, UINT nHitTest, UINT message)
{
    // Returning TRUE keeps the default procedure from resetting the cursor.
    if (m_hLinkCursor)
    {
        ::SetCursor(m_hLinkCursor);
        return TRUE;
    }
    return static_cast<BOOL>(Default());
}

void CStyledStatic::OnSysColorChange()
{
    // The button-face brush is recreated so the default background follows the new system colours.
    m_hSysBrush.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    RedrawNow();
}
