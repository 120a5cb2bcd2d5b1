// The licence page: the agreement under a coloured title; Next only once it is accepted.
#pragma once
#include "controls/styled_static.h"
#include "framework/gdi.h"
#include "res/resource.h"
#include "wizard/wizard_page.h"

// The licence text box. The dialog manager selects the whole text of an edit
// that it gives the focus, which scrolls it to the end; this box is never
// selected that way, so it keeps showing the licence from its first line.
class CLicenseBox : public CWnd
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The licence picture's bitmap made for the display scale nearest to nDpi (the larger
// one when two are as near).
UINT LicensePictureFor(UINT nDpi);

class CLicensePage : public CWizardPage
{
public:
    explicit CLicensePage(CWnd* pParentWnd = nullptr);

    // The one cancel question of the wizard: Yes lets it close, No keeps it open.
    BOOL OnQueryCancel() override;
    // -1 (stay, after saying why) while "do not accept" is selected, else 0.
    LRESULT OnWizardNext() override;
    // Each time the page is shown: the agreement from its first line, nothing selected.
    void OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // The picture (an owner-drawn static): the art made for the nearest of 100, 125,
    // 150 and 200 %, smoothly scaled to the part of its place that the page shows.
    BOOL OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* pDrawItem) override;

    CStyledStatic m_wndTitle;
    CLicenseBox m_wndLicense;

private:
    CBitmap m_picture;
    UINT m_nPictureId = 0;
};
