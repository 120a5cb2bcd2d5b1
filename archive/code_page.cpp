#include "archive/code_page.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace {

// Strict UTF-8 decoding into code points; false for anything else.
bool DecodeUtf8(const unsigned char* p, size_t n, std::vector<uint32_t>* pOut)
{
    size_t i = 0;
    while (i < n)
    {
        uint32_t c = p[i];
        size_t nMore;
        uint32_t nMin;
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
        pOut->push_back(c);
        i += nMore + 1;
    }
    return true;
}

#ifdef _WIN32

bool ToCodePage936(const std::vector<uint32_t>& chars, const char*, size_t, std::string* pOut)
{
    std::vector<wchar_t> wide;
    for (uint32_t c : chars)
    {
        if (c >= 0x10000)
        {
            c -= 0x10000;
            wide.push_back(wchar_t(0xD800 + (c >> 10)));
            wide.push_back(wchar_t(0xDC00 + (c & 0x3FF)));
        }
        else
        {
            wide.push_back(wchar_t(c));
        }
    }
    int nWide = int(wide.size());
    BOOL bUsedDefault = FALSE;
    int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), nWide, nullptr, 0, nullptr, &bUsedDefault);
    if (n <= 0 || bUsedDefault)
        return false;
    std::string out(size_t(n), '\0');
    if (WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), nWide, &out[0], n, nullptr, &bUsedDefault) != n ||
        bUsedDefault)
        return false;
    // Back again: only an exact form counts.
    std::vector<wchar_t> back(wide.size() + 1);
    if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, out.data(), n, back.data(), int(back.size())) != nWide ||
        !std::equal(wide.begin(), wide.end(), back.begin()))
        return false;
    pOut->swap(out);
    return true;
}

#else

// All of the input through iconv, or false.
bool Iconv(const char* pTo, const char* pFrom, const std::string& in, std::string* pOut)
{
    iconv_t cd = iconv_open(pTo, pFrom);
    if (cd == iconv_t(-1))
        return false;
    std::string out(in.size() * 4 + 8, '\0');
    char* pIn = const_cast<char*>(in.data());
    size_t nIn = in.size();
    char* pOutAt = &out[0];
    size_t nOut = out.size();
    size_t r = iconv(cd, &pIn, &nIn, &pOutAt, &nOut);
    bool ok = r != size_t(-1) && nIn == 0;
    // Nothing converted irreversibly (iconv counts those in its result).
    ok = ok && r == 0;
    if (ok)
        ok = iconv(cd, nullptr, nullptr, &pOutAt, &nOut) != size_t(-1);
    iconv_close(cd);
    if (!ok)
        return false;
    out.resize(out.size() - nOut);
    pOut->swap(out);
    return true;
}

bool ToCodePage936(const std::vector<uint32_t>&, const char* pUtf8, size_t nLen, std::string* pOut)
{
    std::string in(pUtf8, nLen), out, back;
    if (!Iconv("CP936", "UTF-8", in, &out) || !Iconv("UTF-8", "CP936", out, &back) || back != in)
        return false;
    pOut->swap(out);
    return true;
}

#endif

}  // namespace

bool Utf8ToCodePage936(const char* pUtf8, size_t nLen, std::string* pOut)
{
    if (!pOut || (nLen > 0 && !pUtf8))
        return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pUtf8);
    std::vector<uint32_t> chars;
    if (!DecodeUtf8(p, nLen, &chars))
        return false;
    if (chars.size() == nLen)  // ASCII only: the same bytes in both
    {
        pOut->assign(pUtf8, nLen);
        return true;
    }
    return ToCodePage936(chars, pUtf8, nLen, pOut);
}
