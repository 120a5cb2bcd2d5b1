// Text conversion: the program's byte strings, each read in the code page it
// was written in, to and from the UTF-16 that the wide Win32 calls take.
#pragma once
#include <string>

#include <windows.h>

// The bytes read in the code page (CP_ACP: the system's ANSI code page).
std::wstring Widen(const char* pszText, UINT nCodePage);
inline std::wstring Widen(const std::string& text, UINT nCodePage)
{
    return Widen(text.c_str(), nCodePage);
}

// The text in the code page; a character the code page lacks becomes its
// default character.
std::string Narrow(const wchar_t* pszText, UINT nCodePage);
inline std::string Narrow(const std::wstring& text, UINT nCodePage)
{
    return Narrow(text.c_str(), nCodePage);
}
