// The code page conversions of framework/code_page.h through the system's own tables.
#include "framework/code_page.h"

#include <algorithm>

#include <windows.h>

// Equal sizes let u16string data be cast to wchar_t for the W calls below.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 either way");

std::wstring WidenLossy(const char* pszText, unsigned int nCodePage)
{
    if (!pszText || !*pszText)
        return std::wstring();
    // With length -1 the count includes the closing NUL, so 1 means empty text and 0 means
    // failure, such as an unknown code page; both return an empty string.
    int n = MultiByteToWideChar(nCodePage, 0, pszText, -1, nullptr, 0);
    if (n <= 1)
        return std::wstring();
    std::wstring text(size_t(n), L'\0');
    MultiByteToWideChar(nCodePage, 0, pszText, -1, &text[0], n);
    // This drops the NUL that the second call wrote.
    text.resize(size_t(n) - 1);
    return text;
}

std::string NarrowLossy(const wchar_t* pszText, unsigned int nCodePage)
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

bool WidenStrict(const std::string& text, unsigned int nCodePage, std::wstring& wide)
{
    wide.clear();
    if (text.empty())
        return true;
    int n = MultiByteToWideChar(nCodePage, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0)
        return false;
    wide.assign(size_t(n), L'\0');
    if (MultiByteToWideChar(nCodePage, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), &wide[0], n) != n)
    {
        wide.clear();
        return false;
    }
    return true;
}

bool NarrowRoundTrip(const std::u16string& text, unsigned int nCodePage, std::string* pOut)
{
    if (!pOut)
        return false;
    // Empty text returns here because a zero-length conversion would report failure.
    if (text.empty())
    {
        pOut->clear();
        return true;
    }
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
    int nWide = int(text.size());
    BOOL bUsedDefault = FALSE;
    // Without best-fit mapping, a character that has no exact form takes the default character,
    // which bUsedDefault reports.
    int n = WideCharToMultiByte(nCodePage, WC_NO_BEST_FIT_CHARS, wide, nWide, nullptr, 0, nullptr, &bUsedDefault);
    if (n <= 0 || bUsedDefault)
        return false;
    std::string out(size_t(n), '\0');
    if (WideCharToMultiByte(nCodePage, WC_NO_BEST_FIT_CHARS, wide, nWide, &out[0], n, nullptr, &bUsedDefault) != n ||
        bUsedDefault)
        return false;
    // Back again: only an exact form counts.
    std::wstring back(text.size() + 1, L'\0');
    // The buffer has one spare unit so that a longer decoding is seen as a count mismatch; the
    // result must then match unit for unit.
    if (MultiByteToWideChar(nCodePage, MB_ERR_INVALID_CHARS, out.data(), n, &back[0], int(back.size())) != nWide ||
        !std::equal(wide, wide + nWide, back.begin()))
        return false;
    pOut->swap(out);
    return true;
}
