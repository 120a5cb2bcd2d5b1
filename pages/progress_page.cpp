/*
 * Runs the installation from a 10 ms timer rather than from OnInitDialog, so that the page is
 * already shown when the work starts. The first tick raises m_nTicks from 0 to 1, and the next
 * tick calls RunInstall synchronously with this page as its window. On success the parent sheet's
 * OnNext moves on; on failure a message is shown, then OnFinish.
 */
#include "pages/progress_page.h"

#include "app/globals.h"
#include "app/language.h"
#include "framework/code_page.h"
#include "framework/data_exchange.h"
#include "install/install_run.h"
#include "wizard/wizard_sheet.h"

CProgressPage::CProgressPage(CWnd* pParentWnd) : CHeaderPage(IDD_PROGRESS_PAGE, pParentWnd)
{
}

void CProgressPage::DoDataExchange(CDataExchange* pDX)
{
    CHeaderPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_wndProgress);
    DDX_Control(pDX, IDC_TITLE, m_wndTitle);
}

BOOL CProgressPage::OnInitDialog()
{
    CHeaderPage::OnInitDialog();
    m_wndTitle.SetTransparent(true).SetFontSize(12).SetTextColor(RGB(0, 0, 128)).SetFontBold(true);
    SetDlgItemTextW(m_hWnd, IDC_TITLE, TableText(kSlotProgressTitle).c_str());
    SetDlgItemTextW(m_hWnd, IDC_PROGRESS_CAPTION, TableText(kSlotProgressCaption).c_str());
    SetDlgItemTextW(m_hWnd, IDC_FILE_NAME, TableText(kSlotFileNameCaption).c_str());
    // By the second tick the sheet has shown this page and disabled its buttons.
    SetTimer(0, 10);
    // The count must start at 0 so that installing waits one full tick.
    m_nTicks = 0;
    return TRUE;
}

void CProgressPage::OnTimer(UINT_PTR nIDEvent)
{
    if (m_nTicks == 1)
    {
        // If the parent is not a CWizardSheet, the result is still reported on failure but no page
        // change follows.
        CWizardSheet* pSheet = dynamic_cast<CWizardSheet*>(CWnd::FromHandle(GetParent()));
        if (RunInstall(m_hWnd))
        {
            if (pSheet)
                pSheet->OnNext();
        }
        else
        {
            MessageBoxW(m_hWnd, TableText(kSlotSetupFailed).c_str(), WidenLossy(g_strCaption, CP_ACP).c_str(),
                        MB_OK | MB_ICONHAND);
            if (pSheet)
                pSheet->OnFinish();
        }
    }
    else if (m_nTicks < 200)
    {
        ++m_nTicks;
    }
    // WM_TIMER is passed on to default handling after counting.
    Default();
}
