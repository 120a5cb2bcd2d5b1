// Answers the message boxes a test provokes, the way a user would: records each
// one's caption and text as it appears, and presses a button.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

struct SeenMessageBox
{
    std::string caption;
    std::string text;
};

// Watches the calling thread, where the code under test shows its boxes inside
// their own modal loops: a hook sees each box as it is activated. No second
// thread is needed, and the emulated Wine of some build machines has crashed
// in later tests of a process once a watching thread had come and gone.
class MessageBoxWatcher
{
public:
    // nAnswer: the button id to press (IDOK, IDYES, IDNO, ...).
    explicit MessageBoxWatcher(int nAnswer = IDOK);
    // The answer chosen per box, by what it says; the function may also act
    // first, as a user would (close a program, make room) before Retry.
    explicit MessageBoxWatcher(std::function<int(const SeenMessageBox&)> answer);
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    std::vector<SeenMessageBox> Seen() const { return m_seen; }

private:
    static LRESULT CALLBACK CbtProc(int nCode, WPARAM wParam, LPARAM lParam);
    void Activated(HWND hWnd);

    static MessageBoxWatcher* s_pActive;
    std::function<int(const SeenMessageBox&)> m_answer;
    HHOOK m_hHook = nullptr;
    std::vector<SeenMessageBox> m_seen;
    std::vector<HWND> m_answered;
};
