// The uninstaller's window while it removes: the step and a progress bar; its
// retry question is a message box it owns.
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

private:
    std::string m_title;
    HWND m_hWnd = nullptr;
    HWND m_hText = nullptr;
    HWND m_hBar = nullptr;
};
