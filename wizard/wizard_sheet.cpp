#include "wizard/wizard_sheet.h"

#include <algorithm>
#include <utility>

#include "framework/app.h"
#include "framework/dpi.h"
#include "res/resource.h"

namespace {
// A control the user can reach: shown (with everything around it) and enabled.
bool IsUsable(HWND hWnd)
{
    return hWnd && ::IsWindowVisible(hWnd) && ::IsWindowEnabled(hWnd);
}

// A button shown by the sheet, whether or not the sheet itself shows yet.
bool IsShownButton(HWND hButton)
{
    return hButton && (::GetWindowLongW(hButton, GWL_STYLE) & WS_VISIBLE);
}
}  // namespace

static_assert(ID_WIZBACK == 12323 && ID_WIZNEXT == 12324 && ID_WIZFINISH == 12325, "wizard button ids");

CWizardSheet::CWizardSheet(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd)
{
}

CWizardSheet::~CWizardSheet() = default;

void CWizardSheet::AddPage(CWizardPage* pPage, UINT nID)
{
    m_pageList.push_back(pPage);
    pPage->m_nDialogID = nID;
}

CWizardPage* CWizardSheet::GetFirstPage() const
{
    return m_pageList.empty() ? nullptr : m_pageList.front();
}

CWizardPage* CWizardSheet::GetLastPage() const
{
    return m_pageList.empty() ? nullptr : m_pageList.back();
}

CWizardPage* CWizardSheet::GetActivePage() const
{
    for (CWizardPage* pPage : m_pageList)
        if (pPage->m_bActive)
            return pPage;
    return nullptr;
}

CWizardPage* CWizardSheet::FindPage(int nID) const
{
    for (CWizardPage* pPage : m_pageList)
        if (static_cast<int>(pPage->m_nDialogID) == nID)
            return pPage;
    return nullptr;
}

BOOL CWizardSheet::SetActivePage(CWizardPage* pPage)
{
    if (!pPage)
        return FALSE;
    if (!pPage->m_bCreated)
    {
        if (!pPage->Create(LOWORD(pPage->m_nDialogID), this))
            return FALSE;
        pPage->m_bCreated = TRUE;
        pPage->m_pSheet = this;
        // Its controls join the sheet's Tab order.
        pPage->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
        // Made after the sheet's DPI changed, it is laid out for the sheet's.
        UINT nDpi = GetLayoutDpi();
        if (nDpi && pPage->GetLayoutDpi() != nDpi)
            pPage->ScaleToDpi(nDpi);
        if (!pPage->OnCreatePage())
            return FALSE;
    }
    if (!DeactivateActivePage())
        return FALSE;

    PlacePage(pPage);
    HWND hPage = pPage->m_hWnd;
    ::EnableWindow(hPage, TRUE);
    ::ShowWindow(hPage, SW_SHOW);
    ::InvalidateRect(hPage, nullptr, TRUE);
    ::UpdateWindow(hPage);
    pPage->OnSetActive();
    pPage->m_bActive = TRUE;
    return TRUE;
}

void CWizardSheet::PlacePage(CWizardPage* pPage)
{
    // Without the placeholder the page goes to the client area's corner.
    RECT rc = {0, 0, 0, 0};
    if (HWND hPlaceholder = GetDlgItem(static_cast<int>(m_nPlaceholderID)))
    {
        ::GetWindowRect(hPlaceholder, &rc);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    }
    ::SetWindowPos(pPage->m_hWnd, nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWizardSheet::DeactivateActivePage()
{
    CWizardPage* pPage = GetActivePage();
    if (!pPage)
        return TRUE;
    if (!pPage->OnKillActive())
        return FALSE;
    // The focus must not stay behind on a control about to be hidden (the progress
    // page keeps it itself): no control has it until the next page gives it a place.
    HWND hFocus = ::GetFocus();
    if (hFocus && (hFocus == pPage->m_hWnd || ::IsChild(pPage->m_hWnd, hFocus)))
        ::SetFocus(nullptr);
    ::ShowWindow(pPage->m_hWnd, SW_HIDE);
    pPage->m_bActive = FALSE;
    return TRUE;
}

BOOL CWizardSheet::ActivateFirstPage()
{
    CWizardPage* pFirst = GetFirstPage();
    if (!pFirst)
        return FALSE;
    if (!DeactivateActivePage())
        return FALSE;
    EnableBack(FALSE);
    if (m_pageList.size() > 1)
    {
        ShowFinish(FALSE);
        EnableNext(TRUE);
    }
    else
    {
        ShowFinish(TRUE);
        EnableNext(FALSE);
    }
    if (!SetActivePage(pFirst))
        return FALSE;
    UpdateKeyboardTargets();
    return TRUE;
}

BOOL CWizardSheet::DestroyPage(CWizardPage* pPage)
{
    if (!pPage->m_bCreated)
        return TRUE;
    if (!pPage->OnKillActive())
        return FALSE;
    pPage->OnDestroyPage();
    pPage->DestroyWindow();
    pPage->m_bCreated = FALSE;
    return TRUE;
}

void CWizardSheet::OnBack()
{
    CWizardPage* pActive = GetActivePage();
    if (!pActive)
        return;
    LRESULT result = pActive->OnWizardBack();
    if (result == -1)
        return;
    CWizardPage* pTarget = nullptr;
    if (result == 0)
    {
        auto it = std::find(m_pageList.begin(), m_pageList.end(), pActive);
        if (it == m_pageList.begin())
            return;
        pTarget = *(it - 1);
    }
    else
    {
        pTarget = FindPage(static_cast<int>(result));
    }
    if (!pTarget || !SetActivePage(pTarget))
        return;
    if (pTarget == GetFirstPage())
    {
        EnableBack(FALSE);
        ShowFinish(FALSE);
    }
    EnableNext(TRUE);
    UpdateKeyboardTargets();
}

void CWizardSheet::OnNext()
{
    CWizardPage* pActive = GetActivePage();
    if (!pActive)
        return;
    LRESULT result = pActive->OnWizardNext();
    if (result == -1)
        return;
    CWizardPage* pTarget = nullptr;
    if (result == 0)
    {
        auto it = std::find(m_pageList.begin(), m_pageList.end(), pActive);
        if (it == m_pageList.end() || it + 1 == m_pageList.end())
            return;
        pTarget = *(it + 1);
    }
    else
    {
        pTarget = FindPage(static_cast<int>(result));
    }
    if (!pTarget || !SetActivePage(pTarget))
        return;
    EnableBack(TRUE);
    // The progress page works alone: nobody may leave it while it installs.
    if (pTarget->m_nDialogID == IDD_PROGRESS_PAGE)
    {
        EnableBack(FALSE);
        EnableNext(FALSE);
        EnableCancel(FALSE);
    }
    if (pTarget == GetLastPage())
    {
        EnableFinish(TRUE);
        ShowFinish(TRUE);
        ShowCancel(FALSE);
        ShowBack(FALSE);
        ShowNext(FALSE);
        EnableCancel(TRUE);
    }
    UpdateKeyboardTargets();
}

void CWizardSheet::OnFinish()
{
    CWizardPage* pActive = GetActivePage();
    if (!pActive || !pActive->OnKillActive())
        return;
    for (CWizardPage* pPage : m_pageList)
        if (pPage->m_bCreated && !pPage->OnWizardFinish())
            return;
    UpdateData(TRUE);
    EndDialog(ID_WIZFINISH);
}

void CWizardSheet::OnCancel()
{
    for (CWizardPage* pPage : m_pageList)
        if (pPage->m_bCreated && !pPage->OnQueryCancel())
            return;
    CDialog::OnCancel();
}

BOOL CWizardSheet::PreTranslateMessage(MSG* pMsg)
{
    // The dialog manager would send IDCANCEL whatever Cancel's state: while the
    // progress page installs, and on the finish page, after the installation.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    {
        HWND hCancel = GetDlgItem(IDCANCEL);
        if (!hCancel || !IsShownButton(hCancel) || !::IsWindowEnabled(hCancel))
            return TRUE;
    }
    return FALSE;
}

void CWizardSheet::UpdateKeyboardTargets()
{
    const int nForward = IsShownButton(GetDlgItem(ID_WIZFINISH)) ? ID_WIZFINISH : ID_WIZNEXT;
    HWND hForward = GetDlgItem(nForward);
    if (hForward)
        SendMessage(DM_SETDEFID, static_cast<WPARAM>(nForward));
    // Before the window shows, the dialog manager gives the focus (to the first control).
    if (!::IsWindowVisible(m_hWnd))
        return;
    HWND hFocus = ::GetFocus();
    if (hFocus && hFocus != m_hWnd && !::IsChild(m_hWnd, hFocus))
        return;  // another window's, such as a message box
    if (hFocus && IsUsable(hFocus))
        return;
    CWizardPage* pActive = GetActivePage();
    HWND hTarget = IsUsable(hForward) ? hForward : nullptr;
    if (!hTarget && pActive)
    {
        HWND hFirst = ::GetNextDlgTabItem(pActive->m_hWnd, nullptr, FALSE);
        if (IsUsable(hFirst) && (::GetWindowLongW(hFirst, GWL_STYLE) & WS_TABSTOP))
            hTarget = hFirst;
    }
    // With nothing to press (the progress page), the page itself keeps the keys, which
    // it ignores; the sheet would hand its focus back to the button it last had.
    if (!hTarget && pActive && IsUsable(pActive->m_hWnd))
        hTarget = pActive->m_hWnd;
    if (hTarget)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hTarget), TRUE);
}

void CWizardSheet::SetIcons(UINT nDpi)
{
    HINSTANCE hInstance = AfxGetInstanceHandle();
    CIcon bigIcon, smallIcon;
    bigIcon.Load(hInstance, IDI_WIZARD, SystemMetricForDpi(SM_CXICON, nDpi), SystemMetricForDpi(SM_CYICON, nDpi));
    smallIcon.Load(hInstance, IDI_WIZARD, SystemMetricForDpi(SM_CXSMICON, nDpi), SystemMetricForDpi(SM_CYSMICON, nDpi));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon.GetSafeHandle()));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon.GetSafeHandle()));
    // The window no longer shows the icons of the DPI before: they can go.
    m_iconBig = std::move(bigIcon);
    m_iconSmall = std::move(smallIcon);
}

void CWizardSheet::ScaleToDpi(UINT nDpi)
{
    CDialog::ScaleToDpi(nDpi);
    SetIcons(nDpi);
    for (CWizardPage* pPage : m_pageList)
    {
        if (!pPage->m_bCreated)
            continue;
        pPage->ScaleToDpi(nDpi);
        PlacePage(pPage);
    }
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

BOOL CWizardSheet::OnInitDialog()
{
    SetIcons(WindowDpi(m_hWnd));
    CDialog::OnInitDialog();
    // Lets the dialog manager's Tab navigation reach the controls of the pages.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    ActivateFirstPage();
    return TRUE;
}

BOOL CWizardSheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED || lParam == 0)
    {
        switch (LOWORD(wParam))
        {
        case ID_WIZBACK:
            OnBack();
            return TRUE;
        case ID_WIZNEXT:
            OnNext();
            return TRUE;
        case ID_WIZFINISH:
            OnFinish();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CWizardSheet::OnDestroy()
{
    // A refusal leaves that page to be destroyed with the sheet's window, as a child.
    for (CWizardPage* pPage : m_pageList)
        DestroyPage(pPage);
    CDialog::OnDestroy();
}

void CWizardSheet::EnableButton(int nID, BOOL bEnable)
{
    if (HWND hButton = GetDlgItem(nID))
        ::EnableWindow(hButton, bEnable);
}

void CWizardSheet::ShowButton(int nID, BOOL bShow)
{
    if (HWND hButton = GetDlgItem(nID))
        ::ShowWindow(hButton, bShow ? SW_SHOWNORMAL : SW_HIDE);
}
