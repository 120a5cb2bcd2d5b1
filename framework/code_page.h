// Text between a code page's bytes and UTF-16, for both programs: every
// conversion goes through here, and each function's name says what becomes of
// a byte or a character that the other side cannot hold.
//   Lossy       it becomes a stand-in, as the system's own ANSI calls do
//   Strict      the conversion fails
//   RoundTrip   the conversion fails unless the result converts back to the
//               very same characters (no best-fit stand-in)
// code_page.cpp is the same everywhere; the system's conversions are in
// code_page_win32.cpp, and in code_page_posix.cpp (iconv) for the native build
// of the archive code.
#pragma once
#include <cstddef>
#include <string>

#ifdef _WIN32

// Lossy, as the system's ANSI calls read bytes: a sequence the code page does
// not define becomes a stand-in character. The text ends at its first NUL. For
// text to show, and for a name that the program hands to the ANSI calls too,
// which read it the same way. Empty for empty text or a code page the system
// does not have.
std::wstring WidenLossy(const char* pszText, unsigned int nCodePage);
inline std::wstring WidenLossy(const std::string& text, unsigned int nCodePage)
{
    return WidenLossy(text.c_str(), nCodePage);
}

// Lossy, as the system's ANSI calls write text: a character the code page
// lacks becomes its best fit or the code page's default character ("?").
std::string NarrowLossy(const wchar_t* pszText, unsigned int nCodePage);
inline std::string NarrowLossy(const std::wstring& text, unsigned int nCodePage)
{
    return NarrowLossy(text.c_str(), nCodePage);
}

// Strict: all of the bytes, or false (and wide emptied) when one of their
// sequences is not a character of the code page.
bool WidenStrict(const std::string& text, unsigned int nCodePage, std::wstring& wide);

#endif

// Round-trip checked: true with the text in the code page when every character
// has an exact form there, which then replaces *pOut; false, *pOut untouched,
// otherwise (a best-fit stand-in, such as A for A with a grave accent, does not
// count). nCodePage is an ANSI code page, ASCII in its first 128 characters.
bool NarrowRoundTrip(const std::u16string& text, unsigned int nCodePage, std::string* pOut);

// The same for UTF-8 bytes, which must be strictly valid first: shortest forms,
// no surrogates, nothing beyond U+10FFFF and no NUL.
bool Utf8ToCodePageRoundTrip(const char* pUtf8, size_t nLen, unsigned int nCodePage, std::string* pOut);
