/*
 * Answers message boxes shown on the constructing thread. A thread CBT hook sends every window
 * activation to the one active watcher, which recognises a message box by its dialog class and
 * static 0xFFFF, records its caption and text once per window, and posts the chosen button as a
 * click.
 */
#include "tests/support/msgbox_watcher.h"

#include <algorithm>

namespace {
std::string Text(HWND hWnd)
{
    char buffer[4096] = {};
    GetWindowTextA(hWnd, buffer, sizeof buffer);
    return buffer;
}
}  // namespace

MessageBoxWatcher* MessageBoxWatcher::s_pActive = nullptr;

MessageBoxWatcher::MessageBoxWatcher(int nAnswer)
    : MessageBoxWatcher([nAnswer](const SeenMessageBox&) { return nAnswer; })
{
}

MessageBoxWatcher::MessageBoxWatcher(std::function<int(const SeenMessageBox&)> answer)
    : m_answer(std::move(answer)), m_hHook(SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId()))
{
    s_pActive = this;
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    if (m_hHook)
        UnhookWindowsHookEx(m_hHook);
    // Only one watcher is served at a time; its destruction leaves none active.
    s_pActive = nullptr;
}

LRESULT CALLBACK MessageBoxWatcher::CbtProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_ACTIVATE && s_pActive)
        s_pActive->Activated(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

void MessageBoxWatcher::Activated(HWND hWnd)
{
    char cls[16] = {};
    GetClassNameA(hWnd, cls, sizeof cls);
    // A dialog without control 0xFFFF, which holds a message box's text, is left alone.
    if (std::string(cls) != "#32770" || !GetDlgItem(hWnd, 0xFFFF))
        return;
    // A box activated again, e.g. after focus returns, is not answered twice.
    if (std::find(m_answered.begin(), m_answered.end(), hWnd) != m_answered.end())
        return;
    m_answered.push_back(hWnd);
    m_seen.push_back({Text(hWnd), Text(GetDlgItem(hWnd, 0xFFFF))});
    int nAnswer = m_answer(m_seen.back());
    // Posted: the box handles it in its own loop once it is fully shown.
    PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(nAnswer, BN_CLICKED), 0);
}
