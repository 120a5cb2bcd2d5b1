#include "framework/long_path.h"

#include <windows.h>

std::wstring GetLongPath(const std::wstring& path)
{
    DWORD n = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (n == 0)
        return std::wstring();
    std::wstring buffer(n, L'\0');
    DWORD got = GetLongPathNameW(path.c_str(), &buffer[0], n);
    // The path may have changed between the two calls.
    if (got == 0 || got >= n)
        return std::wstring();
    buffer.resize(got);
    return buffer;
}
