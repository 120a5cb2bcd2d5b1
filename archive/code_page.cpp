/*
 * This binds the zip-name conversion to the framework's round-trip converter for code page 936.
 */
#include "archive/code_page.h"

#include "framework/code_page.h"

bool Utf8ToCodePage936(const char* pUtf8, size_t nLen, std::string* pOut)
{
    return Utf8ToCodePageRoundTrip(pUtf8, nLen, 936, pOut);
}
