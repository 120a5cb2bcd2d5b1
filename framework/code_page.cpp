/*
 * Strictly validates UTF-8 while decoding it to UTF-16, copies pure ASCII input unchanged, and
 * otherwise hands the UTF-16 text to the platform's NarrowRoundTrip.
 */
#include "framework/code_page.h"

#include <cstdint>

namespace {

// Strict UTF-8 decoding into UTF-16 code units; false for anything else.
bool DecodeUtf8(const unsigned char* p, size_t n, std::u16string* pOut)
{
    size_t i = 0;
    while (i < n)
    {
        uint32_t c = p[i];
        size_t nMore;
        uint32_t nMin;
        // Each length has a minimum value, which rejects overlong forms: C0 80 decodes to 0, but a
        // two-byte form needs at least 0x80, so it fails.
        if (c < 0x80)
        {
            nMore = 0;
            nMin = 0;
        }
        else if ((c & 0xE0) == 0xC0)
        {
            nMore = 1;
            nMin = 0x80;
            c &= 0x1F;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            nMore = 2;
            nMin = 0x800;
            c &= 0x0F;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            nMore = 3;
            nMin = 0x10000;
            c &= 0x07;
        }
        else
        {
            return false;
        }
        // This compares against the bytes left without overflow, because i < n; for example, a
        // lone E2 as the last byte has 0 bytes after it but needs 2.
        if (nMore > n - i - 1)
            return false;
        for (size_t k = 1; k <= nMore; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        if (c < nMin || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0)
            return false;
        if (c >= 0x10000)
        {
            // For example, U+1F600 leaves 0xF600, which gives D800+0x3D = D83D and DC00+0x200 =
            // DE00.
            c -= 0x10000;
            pOut->push_back(char16_t(0xD800 + (c >> 10)));
            pOut->push_back(char16_t(0xDC00 + (c & 0x3FF)));
        }
        else
        {
            pOut->push_back(char16_t(c));
        }
        i += nMore + 1;
    }
    return true;
}

}  // namespace

bool Utf8ToCodePageRoundTrip(const char* pUtf8, size_t nLen, unsigned int nCodePage, std::string* pOut)
{
    if (!pOut || (nLen > 0 && !pUtf8))
        return false;
    std::u16string text;
    if (!DecodeUtf8(reinterpret_cast<const unsigned char*>(pUtf8), nLen, &text))
        return false;
    // Every non-ASCII character takes more UTF-8 bytes than UTF-16 units (2 or 3 bytes to 1 unit,
    // 4 to 2), so equal counts mean every byte was below 0x80.
    if (text.size() == nLen)  // ASCII only: the same bytes in both
    {
        pOut->assign(pUtf8, nLen);
        return true;
    }
    return NarrowRoundTrip(text, nCodePage, pOut);
}
