// The uninstaller's window while it removes: the step and a progress bar; its
// retry question is a message box it owns. It is drawn at its screen's scale.
#pragma once
#include <string>

#include <windows.h>

#include "uninstall/removal.h"

class CProgressWindow final : public CRemovalView
{
public:
    explicit CProgressWindow(const std::string& title);
    ~CProgressWindow();
    CProgressWindow(const CProgressWindow&) = delete;
    CProgressWindow& operator=(const CProgressWindow&) = delete;

    void ShowStep(const std::string& text, int nDone, int nTotal) override;
    bool AskRetry(const std::string& question) override;

    HWND GetSafeHwnd() const { return m_hWnd; }

private:
    // Sizes the font, the text, the bar and the window for nDpi.
    void Layout(UINT nDpi);
    // The dialog class's own procedure, but for WM_DPICHANGED: a move to a screen of
    // another scale lays the window out again.
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::string m_title;
    HWND m_hWnd = nullptr;
    HWND m_hText = nullptr;
    HWND m_hBar = nullptr;
    HFONT m_hFont = nullptr;
    WNDPROC m_pfnDialog = nullptr;
};
