/*
 * The wizard's last page: when its dialog is created, it styles the title as large, bold,
 * dark-blue transparent text and fills the title and subtitle from the active language table.
 */
#include "pages/finish_page.h"

#include "app/language.h"
#include "framework/data_exchange.h"

CFinishPage::CFinishPage(CWnd* pParentWnd) : CHeaderPage(IDD_FINISH_PAGE, pParentWnd)
{
}

void CFinishPage::DoDataExchange(CDataExchange* pDX)
{
    CHeaderPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TITLE, m_wndTitle);
}

BOOL CFinishPage::OnInitDialog()
{
    CHeaderPage::OnInitDialog();
    m_wndTitle.SetTransparent(true).SetFontSize(12).SetTextColor(RGB(0, 0, 128)).SetFontBold(true);
    SetDlgItemTextW(m_hWnd, IDC_TITLE, TableText(kSlotFinishTitle).c_str());
    SetDlgItemTextW(m_hWnd, IDC_SUBTITLE, TableText(kSlotFinishSubtitle).c_str());
    return TRUE;
}
