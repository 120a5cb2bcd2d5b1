#include "pages/license_page.h"

#include <string>

#include "app/globals.h"
#include "app/language.h"
#include "framework/app.h"
#include "framework/code_page.h"
#include "framework/data_exchange.h"

CLicensePage::CLicensePage(CWnd* pParentWnd) : CWizardPage(IDD_LICENSE_PAGE, pParentWnd)
{
}

void CLicensePage::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LICENSE_TITLE, m_wndTitle);
    DDX_Control(pDX, IDC_LICENSE_TEXT, m_wndLicense);
}

BOOL CLicensePage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    m_wndTitle.SetTransparent(true).SetFontSize(12).SetTextColor(RGB(127, 0, 255)).SetFontBold(true);
    CheckDlgButton(m_hWnd, IDC_ACCEPT, BST_CHECKED);

    // The licence resource carries no terminating NUL: exactly its bytes are shown,
    // read in the code page of the table it belongs to.
    HMODULE hModule = AfxGetResourceHandle();
    HRSRC hInfo = FindResourceA(hModule, MAKEINTRESOURCEA(g_nLicenseResId), "FILE");
    if (hInfo)
    {
        const char* data = static_cast<const char*>(LockResource(LoadResource(hModule, hInfo)));
        if (data)
        {
            std::string text(data, SizeofResource(hModule, hInfo));
            SetDlgItemTextW(m_hWnd, IDC_LICENSE_TEXT, WidenLossy(text, TableCodePage()).c_str());
        }
    }

    SetDlgItemTextW(m_hWnd, IDC_LICENSE_TITLE, TableText(kSlotWelcome).c_str());
    SetDlgItemTextW(m_hWnd, IDC_PROMPT, TableText(kSlotLicencePrompt).c_str());
    SetDlgItemTextW(m_hWnd, IDC_ACCEPT, TableText(kSlotAccept).c_str());
    SetDlgItemTextW(m_hWnd, IDC_REFUSE, TableText(kSlotRefuse).c_str());
    return TRUE;
}

LRESULT CLicensePage::OnWizardNext()
{
    if (IsDlgButtonChecked(m_hWnd, IDC_REFUSE) == BST_CHECKED)
    {
        MessageBoxW(m_hWnd, TableText(kSlotMustAccept).c_str(), WidenLossy(g_strCaption, CP_ACP).c_str(),
                    MB_OK | MB_ICONINFORMATION);
        return -1;
    }
    return 0;
}

BOOL CLicensePage::OnQueryCancel()
{
    return MessageBoxW(m_hWnd, TableText(kSlotCancelQuestion).c_str(), WidenLossy(g_strCaption, CP_ACP).c_str(),
                       MB_YESNO | MB_ICONQUESTION) != IDNO;
}

LRESULT CLicenseBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return Default() & ~LRESULT(DLGC_HASSETSEL);
    return CWnd::WindowProc(message, wParam, lParam);
}

void CLicensePage::OnSetActive()
{
    // Also after Back: the agreement is read from its start, whatever the user
    // scrolled to or selected before going on.
    HWND hBox = GetDlgItem(IDC_LICENSE_TEXT);
    ::SendMessageW(hBox, EM_SETSEL, 0, 0);
    ::SendMessageW(hBox, EM_SCROLLCARET, 0, 0);
}
