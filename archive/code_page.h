// Zip entry names flagged UTF-8 (general purpose bit 11, as Python's zipfile
// writes every name that is not ASCII): the rest of the program names files in
// code page 936, so such a name is taken in its code page 936 form, or not at
// all. The conversion itself is framework/code_page.h's.
#pragma once
#include <cstddef>
#include <string>

// True when the bytes are valid UTF-8 (shortest forms, no surrogates, nothing
// beyond U+10FFFF, no NUL) and every character has an exact code page 936 form,
// which then replaces *pOut. A best-fit stand-in (A for A with a grave accent)
// does not count: the result must convert back to the same characters.
bool Utf8ToCodePage936(const char* pUtf8, size_t nLen, std::string* pOut);
