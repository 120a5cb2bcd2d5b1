/*
 * Builds and runs the installer's four-page wizard: the license, destination, progress and finish
 * pages, added in that order. Before the base initialisation runs, the sheet's caption and its
 * Back, Next, Cancel and Finish labels are set from the language table, and SetPlaceholderID names
 * the control that hosts the pages.
 */
#include "pages/install_wizard.h"

#include <string>

#include "app/globals.h"
#include "app/install_app.h"
#include "app/language.h"
#include "framework/code_page.h"
#include "pages/destination_page.h"
#include "pages/finish_page.h"
#include "pages/license_page.h"
#include "pages/progress_page.h"

CInstallWizard::CInstallWizard(CWnd* pParentWnd) : CWizardSheet(IDD_WIZARD, pParentWnd)
{
}

BOOL CInstallWizard::OnInitDialog()
{
    // The caption is the table's install word, a space, and the product name read in the system's
    // ANSI code page.
    std::wstring caption = TableText(kSlotInstall) + L" " + WidenLossy(g_szProductName, CP_ACP);
    SetWindowText(caption.c_str());
    SetDlgItemTextW(m_hWnd, ID_WIZBACK, TableText(kSlotBack).c_str());
    SetDlgItemTextW(m_hWnd, ID_WIZNEXT, TableText(kSlotNext).c_str());
    SetDlgItemTextW(m_hWnd, IDCANCEL, TableText(kSlotCancel).c_str());
    SetDlgItemTextW(m_hWnd, ID_WIZFINISH, TableText(kSlotFinish).c_str());
    SetPlaceholderID(IDC_PAGE_PLACEHOLDER);
    CWizardSheet::OnInitDialog();
    return TRUE;
}

void RunInstallerWizard()
{
    // Constructed in this order, destroyed in the reverse one when the run is over.
    CInstallWizard wizard;
    CLicensePage licensePage;
    CDestinationPage destinationPage;
    CProgressPage progressPage;
    CFinishPage finishPage;

    wizard.AddPage(&licensePage, IDD_LICENSE_PAGE);
    wizard.AddPage(&destinationPage, IDD_DESTINATION_PAGE);
    wizard.AddPage(&progressPage, IDD_PROGRESS_PAGE);
    wizard.AddPage(&finishPage, IDD_FINISH_PAGE);

    // The folder browser finds the wizard as the main window and takes it as owner.
    CWinApp* app = AfxGetApp();
    if (app)
        app->m_pMainWnd = &wizard;
    wizard.DoModal();
    // This is cleared before the wizard goes out of scope, so the application is never left
    // pointing at a destroyed window.
    if (app)
        app->m_pMainWnd = nullptr;
}
