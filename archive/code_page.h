// UTF-8 names to code page 936 (GBK), the encoding the rest of the program uses
// for names. Plain C++: the Windows build converts with the system's tables,
// the native build with iconv's CP936.
#pragma once
#include <cstddef>
#include <string>

// True when the bytes are valid UTF-8 (shortest forms, no surrogates, nothing
// beyond U+10FFFF, no NUL) and every character has an exact code page 936 form,
// which then replaces *pOut. A best-fit stand-in (A for A with a grave accent)
// does not count: the result must convert back to the same characters.
bool Utf8ToCodePage936(const char* pUtf8, size_t nLen, std::string* pOut);
