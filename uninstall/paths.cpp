/*
 * Checks drive-letter paths and takes them apart into PathParts, builds paths back from them and
 * compares them name by name without regard to case. Split accepts a path only when every name
 * passes IsPlainName, so a parsed path has a single spelling. Join, SamePath, IsBelow and Parent
 * then work on the parts alone, with no file system access.
 */
#include "uninstall/paths.h"

#include <windows.h>

namespace {

// Upper-cases in place on the copy, using the system's own case mapping. An empty text is returned
// as it is, because &text[0] needs at least one character.
std::wstring Upper(std::wstring text)
{
    if (!text.empty())
        CharUpperBuffW(&text[0], DWORD(text.size()));
    return text;
}

// Names the system reads as devices, whatever extension follows.
bool IsDeviceName(const std::wstring& name)
{
    // The base is the part before the first dot, with trailing blanks cut. For example, "nul .txt"
    // gives "NUL ", then "NUL", which is a device.
    std::wstring base = Upper(name.substr(0, name.find(L'.')));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
    {
        if (base == device)
            return true;
    }
    // COM and LPT count only with exactly one more character from the set below. "COM0" fails that
    // test, and "COM10" fails the size check.
    if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0))
    {
        wchar_t c = base[3];
        return (c >= L'1' && c <= L'9') || c == 0xB9 || c == 0xB2 || c == 0xB3;
    }
    return false;
}

}  // namespace

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return NameKey(a) == NameKey(b);
}

std::wstring NameKey(const std::wstring& name)
{
    return Upper(name);
}

bool IsPlainName(const std::wstring& name)
{
    // Refuses empty names, "." and "..", and names ending in a dot or a blank, which the system
    // would trim.
    if (name.empty() || name == L"." || name == L".." || name.back() == L'.' || name.back() == L' ')
        return false;
    for (wchar_t c : name)
    {
        if (c < 0x20 || wcschr(L"<>:\"/\\|?*", c))
            return false;
    }
    return !IsDeviceName(name);
}

bool Split(const std::wstring& path, PathParts& parts, bool bRootAlone)
{
    // Reset first. A path refused later may still leave the drive and some names filled in, so
    // callers must go by the result.
    parts = PathParts();
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\' ||
        !((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')))
        return false;
    // Clearing bit 0x20 upper-cases an ASCII letter: 'd' becomes 'D'.
    parts.drive = wchar_t(path[0] & ~0x20);
    // "C:\" alone is accepted only with bRootAlone.
    if (path.size() == 3)
        return bRootAlone;
    size_t start = 3;
    for (;;)
    {
        size_t end = path.find(L'\\', start);
        // A doubled or trailing backslash yields an empty name, which IsPlainName refuses.
        std::wstring name = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!IsPlainName(name))
            return false;
        parts.names.push_back(name);
        if (end == std::wstring::npos)
            return true;
        start = end + 1;
    }
}

std::wstring Join(const PathParts& parts, size_t nCount)
{
    // nCount is capped at the number of names. With drive D and names {a, b}, nCount 0 gives "D:\"
    // and nCount 1 gives "D:\a".
    std::wstring path = std::wstring(1, parts.drive) + L":\\";
    for (size_t i = 0; i < nCount && i < parts.names.size(); ++i)
        path += (i ? L"\\" : L"") + parts.names[i];
    return path;
}

std::wstring Join(const PathParts& parts)
{
    return Join(parts, parts.names.size());
}

bool SamePath(const PathParts& a, const PathParts& b)
{
    if (a.drive != b.drive || a.names.size() != b.names.size())
        return false;
    for (size_t i = 0; i < a.names.size(); ++i)
    {
        if (!SameName(a.names[i], b.names[i]))
            return false;
    }
    return true;
}

bool IsBelow(const PathParts& path, const PathParts& folder, size_t nDepth)
{
    // A path is never below itself: it needs at least one name more than folder.
    if (path.drive != folder.drive || path.names.size() <= folder.names.size())
        return false;
    // With nDepth 1, only direct children qualify: D:\a\b is below D:\a, but D:\a\b\c is not.
    if (nDepth && path.names.size() > folder.names.size() + nDepth)
        return false;
    for (size_t i = 0; i < folder.names.size(); ++i)
    {
        if (!SameName(path.names[i], folder.names[i]))
            return false;
    }
    return true;
}

PathParts Parent(PathParts path)
{
    // A root has no names to drop, so its parent is itself.
    if (!path.names.empty())
        path.names.pop_back();
    return path;
}
