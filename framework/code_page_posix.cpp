// The round-trip conversion of framework/code_page.h through iconv, for the
// native (Linux) build of the archive code: the code page by its iconv name
// "CP<number>" (CP936 for 936).
#include "framework/code_page.h"

#include <iconv.h>

namespace {

// All of the input through iconv, with nothing converted irreversibly, or false.
bool Iconv(const std::string& to, const std::string& from, const std::string& in, std::string* pOut)
{
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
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

}  // namespace

bool NarrowRoundTrip(const std::u16string& text, unsigned int nCodePage, std::string* pOut)
{
    if (!pOut)
        return false;
    // UTF-16 in this machine's byte order, as char16_t holds it.
    const char* pUtf16 = "UTF-16LE";
    const char16_t probe = 1;
    if (*reinterpret_cast<const unsigned char*>(&probe) != 1)
        pUtf16 = "UTF-16BE";
    const std::string codePage = "CP" + std::to_string(nCodePage);
    std::string in(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)), out, back;
    if (!Iconv(codePage, pUtf16, in, &out) || !Iconv(pUtf16, codePage, out, &back) || back != in)
        return false;
    pOut->swap(out);
    return true;
}
