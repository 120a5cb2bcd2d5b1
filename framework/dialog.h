// CDialog: a window made from a dialog template, run modally or created as a child.
// Made through the W calls, so the dialog and its controls are Unicode windows.
#pragma once
#include <vector>

#include "framework/gdi.h"
#include "framework/window.h"

class CDialog : public CWnd
{
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Runs the dialog modally, owned by the parent (or the main window); returns the
    // result given to EndDialog, or -1 when the window could not be created.
    INT_PTR DoModal();
    // Creates the dialog from the template as a modeless window of pParentWnd (a child
    // window when the template says WS_CHILD). FALSE when it could not be created.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Ends a modal run with the result; a modeless dialog is hidden. The result is kept.
    void EndDialog(int nResult);
    // The result last given to EndDialog, -1 before.
    int GetEndResult() const { return m_nEndResult; }

    // Binds the controls first (UpdateData(FALSE)); TRUE lets the dialog manager set the focus.
    virtual BOOL OnInitDialog();
    // The IDOK and IDCANCEL commands: end the dialog with that result.
    virtual void OnOK();
    virtual void OnCancel();
    // DoModal's loop offers every message to the modal dialog first: TRUE takes it.
    virtual BOOL PreTranslateMessage(MSG* pMsg) { return FALSE; }

    // Lays the dialog out for nDpi as the dialog manager lays out a new one: the
    // template's font made for that DPI, each control of the template placed, sized and
    // given that font, the dialog sized to its template; then each control hears of it
    // (WM_DPICHANGED_AFTERPARENT). The dialog keeps its place.
    virtual void ScaleToDpi(UINT nDpi);
    // The DPI the dialog's layout is for: the dialog manager's, until ScaleToDpi.
    UINT GetLayoutDpi() const { return m_nLayoutDpi; }
    // The dialog's window size at nDpi (zero when its template cannot be read).
    SIZE GetWindowSizeForDpi(UINT nDpi) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Records the new DPI, lays the dialog out for it and moves it where Windows suggests.
    void OnDpiChanged(UINT nDpi, const RECT& rcSuggested) override;
    BOOL OnGetDpiScaledSize(UINT nDpi, SIZE* pSize) override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    static INT_PTR CALLBACK DlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Keyboard input goes to the innermost dialog first, so Enter and Escape inside
    // a child dialog reach that dialog, not the frame around it. Tab goes to the
    // outermost one, so that it moves through the whole window.
    static bool PreTranslateInput(MSG& msg);

    int m_nEndResult = -1;
    bool m_bModal = false;
    bool m_bEnded = false;
    // The controls the dialog manager made from the template, in its order, and what
    // each added to the size its template gave it (an etched line its edges), known
    // from the first ScaleToDpi on.
    struct TemplateControl
    {
        HWND hWnd;
        SIZE extra;
    };
    std::vector<TemplateControl> m_templateControls;
    bool m_bExtraKnown = false;
    UINT m_nLayoutDpi = 0;
    // The template's font at the layout's DPI, once ScaleToDpi made one (the dialog
    // manager owns the first).
    CFont m_font;
};
