/*
 * Builds the wizard's licence page: on start it styles the title, checks "accept", and fills the
 * text box from the "FILE" resource g_nLicenseResId, decoded in the selected table's code page,
 * with the labels taken from the same table. Next and Cancel are answered here. The owner-drawn
 * picture is chosen by the window's DPI and cached in m_picture with its id in m_nPictureId, so it
 * is loaded again only when the DPI maps to another bitmap. CLicenseBox removes DLGC_HASSETSEL
 * from the edit's dialog code so that focusing it selects nothing.
 */
#include "pages/license_page.h"

#include <string>

#include "app/globals.h"
#include "app/language.h"
#include "framework/app.h"
#include "framework/code_page.h"
#include "framework/data_exchange.h"
#include "framework/dc.h"
#include "framework/dpi.h"

// Takes the smallest absolute DPI difference; since ~0u starts as the largest distance, the first
// entry always wins the first round. Because a tie replaces the current best (<=), the later,
// larger entry wins: 108 DPI is 12 from both 96 and 120 and gets IDB_LICENSE_125, and 168 DPI gets
// IDB_LICENSE_200.
UINT LicensePictureFor(UINT nDpi)
{
    static const struct
    {
        UINT nDpi;
        UINT nID;
    } pictures[] = {{96, IDB_LICENSE}, {120, IDB_LICENSE_125}, {144, IDB_LICENSE_150}, {192, IDB_LICENSE_200}};
    UINT nBest = IDB_LICENSE, nDistance = ~0u;
    for (const auto& picture : pictures)
    {
        // The larger value is subtracted from so that the unsigned difference cannot wrap.
        UINT distance = picture.nDpi > nDpi ? picture.nDpi - nDpi : nDpi - picture.nDpi;
        if (distance <= nDistance)
        {
            nBest = picture.nID;
            nDistance = distance;
        }
    }
    return nBest;
}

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
    // With "accept" already checked, Next goes on unless the user picks "refuse".
    CheckDlgButton(m_hWnd, IDC_ACCEPT, BST_CHECKED);

    // The licence resource carries no terminating NUL: exactly its bytes are shown,
    // read in the code page of the table it belongs to.
    HMODULE hModule = AfxGetResourceHandle();
    // If the resource is missing or cannot be locked, the text box keeps whatever its dialog
    // template holds.
    HRSRC hInfo = FindResourceA(hModule, MAKEINTRESOURCEA(g_nLicenseResId), "FILE");
    if (hInfo)
    {
        const char* data = static_cast<const char*>(LockResource(LoadResource(hModule, hInfo)));
        if (data)
        {
            // SizeofResource gives the length, because the data has no NUL to stop at.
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
    // Returning -1 keeps the wizard on this page and 0 lets it advance.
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
    // Any result other than IDNO lets the wizard close, including 0 when the box could not be
    // shown.
    return MessageBoxW(m_hWnd, TableText(kSlotCancelQuestion).c_str(), WidenLossy(g_strCaption, CP_ACP).c_str(),
                       MB_YESNO | MB_ICONQUESTION) != IDNO;
}

BOOL CLicensePage::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* pDrawItem)
{
    // Other owner-drawn control types go to the default handling.
    if (pDrawItem->CtlType != ODT_STATIC)
        return static_cast<BOOL>(Default());
    const UINT nID = LicensePictureFor(WindowDpi(m_hWnd));
    // m_nPictureId starts at 0, so the first draw always loads; later draws reload only after a
    // DPI change picks another id.
    if (nID != m_nPictureId)
    {
        m_picture.Attach(static_cast<HBITMAP>(
            ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nID), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
        m_nPictureId = nID;
    }
    BITMAP bm;
    // If there is no bitmap or it cannot be queried, the item is reported as drawn with nothing
    // painted.
    if (!m_picture || ::GetObjectW(m_picture, sizeof(bm), &bm) != sizeof(bm))
        return TRUE;

    // The place reaches below the page: the frame is the part the page shows.
    RECT frame = pDrawItem->rcItem, page;
    ::GetClientRect(m_hWnd, &page);
    ::MapWindowPoints(m_hWnd, pDrawItem->hwndItem, reinterpret_cast<POINT*>(&page), 2);
    ::IntersectRect(&frame, &frame, &page);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;

    CMemDC art(pDrawItem->hDC);
    art.SelectBitmap(m_picture);
    // At exactly the bitmap's size, a plain copy is used and no scaling is done.
    if (width == bm.bmWidth && height == bm.bmHeight)
    {
        ::BitBlt(pDrawItem->hDC, frame.left, frame.top, width, height, art, 0, 0, SRCCOPY);
        return TRUE;
    }
    // The stretch mode and brush origin are put back afterwards so that later drawing on this DC
    // is unaffected.
    int oldMode = ::SetStretchBltMode(pDrawItem->hDC, HALFTONE);
    POINT oldOrigin;
    ::SetBrushOrgEx(pDrawItem->hDC, 0, 0, &oldOrigin);  // HALFTONE asks for it
    ::StretchBlt(pDrawItem->hDC, frame.left, frame.top, width, height, art, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    ::SetBrushOrgEx(pDrawItem->hDC, oldOrigin.x, oldOrigin.y, nullptr);
    ::SetStretchBltMode(pDrawItem->hDC, oldMode);
    return TRUE;
}

LRESULT CLicenseBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The edit still gets the rest of its usual dialog code; only the select-all-on-focus bit is
    // removed.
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
