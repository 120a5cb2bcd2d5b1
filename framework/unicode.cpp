/*
 * Converts between byte strings in a given code page and UTF-16 by asking each conversion call
 * twice: first for the length including the terminator, then for the characters.
 */
#include "framework/unicode.h"

std::wstring Widen(const char* pszText, UINT nCodePage)
{
    if (!pszText || !*pszText)
        return std::wstring();
    int n = MultiByteToWideChar(nCodePage, 0, pszText, -1, nullptr, 0);
    // A result of 0 means failure and 1 means only the terminator, so both yield an empty string.
    if (n <= 1)
        return std::wstring();
    std::wstring text(size_t(n), L'\0');
    MultiByteToWideChar(nCodePage, 0, pszText, -1, &text[0], n);
    // The terminator is dropped: "abc" gives n = 4 and leaves 3 characters.
    text.resize(size_t(n) - 1);
    return text;
}

std::string Narrow(const wchar_t* pszText, UINT nCodePage)
{
    if (!pszText || !*pszText)
        return std::string();
    int n = WideCharToMultiByte(nCodePage, 0, pszText, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return std::string();
    std::string text(size_t(n), '\0');
    WideCharToMultiByte(nCodePage, 0, pszText, -1, &text[0], n, nullptr, nullptr);
    text.resize(size_t(n) - 1);
    return text;
}
