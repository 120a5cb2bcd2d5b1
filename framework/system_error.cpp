/*
 * Turns an error code into the system's text for it via FormatMessageW, which allocates a buffer
 * that is freed here. The text loses its trailing line break and spaces, and "Error <n>" stands in
 * when nothing is left.
 */
#include "framework/system_error.h"

std::wstring SystemReason(DWORD dwError)
{
    wchar_t* pText = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, dwError, 0, reinterpret_cast<wchar_t*>(&pText), 0, nullptr);
    std::wstring reason;
    if (n > 0 && pText)
        reason.assign(pText, n);
    if (pText)
        LocalFree(pText);
    while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L' '))
        reason.pop_back();
    if (reason.empty())
    {
        wchar_t code[32];
        wsprintfW(code, L"Error %lu", dwError);
        reason = code;
    }
    return reason;
}
