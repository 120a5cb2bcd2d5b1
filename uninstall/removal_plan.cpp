#include "uninstall/removal_plan.h"

#include <windows.h>
#include <shlobj.h>

#include "framework/code_page.h"

namespace {

// A drive letter and the names below the root: the one spelling of a path this
// program works with.
struct PathParts
{
    wchar_t drive = 0;
    std::vector<std::wstring> names;
};

// The script's bytes as the system's ANSI code page reads them; empty when a
// byte sequence is not a character there, which no path of the installer's has.
std::wstring Wide(const std::string& text)
{
    std::wstring wide;
    WidenStrict(text, CP_ACP, wide);
    return wide;
}

std::wstring Upper(std::wstring text)
{
    if (!text.empty())
        CharUpperBuffW(&text[0], DWORD(text.size()));
    return text;
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return Upper(a) == Upper(b);
}

// Names the system reads as devices, whatever extension follows.
bool IsDeviceName(const std::wstring& name)
{
    std::wstring base = Upper(name.substr(0, name.find(L'.')));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
    {
        if (base == device)
            return true;
    }
    if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0))
    {
        wchar_t c = base[3];
        return (c >= L'1' && c <= L'9') || c == 0xB9 || c == 0xB2 || c == 0xB3;
    }
    return false;
}

// One name of a path. The system drops trailing dots and blanks, reads "." and
// ".." as steps, a colon as a stream and wildcards as patterns: a name with any
// of them is another spelling of some other path, and is not taken.
bool IsPlainName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L".." || name.back() == L'.' || name.back() == L' ')
        return false;
    for (wchar_t c : name)
    {
        if (c < 0x20 || wcschr(L"<>:\"/\\|?*", c))
            return false;
    }
    return !IsDeviceName(name);
}

// "X:\name\name": a drive letter, a colon, a backslash, plain names separated by
// single backslashes, no trailing backslash; with bRootAlone, "X:\" too.
bool Split(const std::wstring& path, PathParts& parts, bool bRootAlone)
{
    parts = PathParts();
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\' ||
        !((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')))
        return false;
    parts.drive = wchar_t(path[0] & ~0x20);
    if (path.size() == 3)
        return bRootAlone;
    size_t start = 3;
    for (;;)
    {
        size_t end = path.find(L'\\', start);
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
    std::wstring path = std::wstring(1, parts.drive) + L":\\";
    for (size_t i = 0; i < nCount && i < parts.names.size(); ++i)
        path += (i ? L"\\" : L"") + parts.names[i];
    return path;
}

std::wstring Join(const PathParts& parts)
{
    return Join(parts, parts.names.size());
}

// The path with the part that exists spelled as the system keeps it: long names
// instead of 8.3 ones, the names' own case. Two spellings of one folder then compare equal.
PathParts LongForm(const PathParts& parts)
{
    for (size_t k = parts.names.size() + 1; k-- > 0;)
    {
        std::wstring head = Join(parts, k);
        DWORD n = GetLongPathNameW(head.c_str(), nullptr, 0);
        if (n == 0)
            continue;
        std::wstring buffer(n, L'\0');
        DWORD got = GetLongPathNameW(head.c_str(), &buffer[0], n);
        if (got == 0 || got >= n)
            continue;
        buffer.resize(got);
        if (buffer.size() > 3 && buffer.back() == L'\\')
            buffer.pop_back();
        PathParts result;
        if (!Split(buffer, result, true))
            return parts;
        result.names.insert(result.names.end(), parts.names.begin() + k, parts.names.end());
        return result;
    }
    return parts;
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

// path lies below folder, nDepth names deeper at most (0: any depth).
bool IsBelow(const PathParts& path, const PathParts& folder, size_t nDepth = 0)
{
    if (path.drive != folder.drive || path.names.size() <= folder.names.size())
        return false;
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
    if (!path.names.empty())
        path.names.pop_back();
    return path;
}

// A folder between base and the file that is a junction or a link leads
// somewhere else: what lies behind it is not inside base.
bool LeadsElsewhere(const PathParts& path, const PathParts& base)
{
    for (size_t k = base.names.size() + 1; k < path.names.size(); ++k)
    {
        DWORD attributes = GetFileAttributesW(Join(path, k).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
    }
    return false;
}

bool IsFolder(const PathParts& path)
{
    DWORD attributes = GetFileAttributesW(Join(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 0x80 && y < 0x80 && (x | 0x20) == (y | 0x20) && (x | 0x20) >= 'a' && (x | 0x20) <= 'z'))
            return false;
    }
    return true;
}

std::wstring FolderOfShell(int nCsidl)
{
    wchar_t path[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathW(nullptr, nCsidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return path;
}

std::wstring RegistryText(HKEY hRoot, const std::wstring& key, const wchar_t* value)
{
    HKEY h;
    if (RegOpenKeyExW(hRoot, key.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
        return std::wstring();
    wchar_t data[MAX_PATH * 2] = {};
    DWORD size = sizeof data - sizeof(wchar_t), type = 0;
    LONG result = RegQueryValueExW(h, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(h);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    std::wstring text = data;
    if (type == REG_EXPAND_SZ)
    {
        wchar_t expanded[MAX_PATH * 2] = {};
        DWORD n = ExpandEnvironmentStringsW(text.c_str(), expanded, MAX_PATH * 2);
        text = (n > 0 && n <= MAX_PATH * 2) ? expanded : L"";
    }
    return text;
}

std::vector<std::wstring> SubKeyNames(HKEY hRoot, const std::wstring& key)
{
    std::vector<std::wstring> names;
    HKEY h;
    if (RegOpenKeyExW(hRoot, key.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &h) != ERROR_SUCCESS)
        return names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i)
    {
        DWORD n = 256;
        if (RegEnumKeyExW(h, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    RegCloseKey(h);
    return names;
}

std::string Refused(int nLine, const std::string& what, const std::string& path)
{
    return "line " + std::to_string(nLine) + " names " + what + ": " + path;
}

}  // namespace

std::string UninstallEntryKey()
{
    return std::string(kUninstallKeyPrefix) + "\\" + kProductName;
}

std::wstring GroupFolder(const Places& places)
{
    return places.programs + L"\\" + Wide(kProductName);
}

Places MachinePlaces(const std::wstring& installDir)
{
    Places places;
    places.installDir = installDir;
    places.programs = FolderOfShell(CSIDL_COMMON_PROGRAMS);
    // Any user's desktop: the one who installed may not be the one uninstalling
    // (an administrator's account used for the installation, say). The link
    // there is the product's own, by its fixed name.
    places.desktops.push_back(FolderOfShell(CSIDL_DESKTOPDIRECTORY));
    places.desktops.push_back(FolderOfShell(CSIDL_COMMON_DESKTOPDIRECTORY));
    const std::wstring profiles = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
    for (const std::wstring& sid : SubKeyNames(HKEY_LOCAL_MACHINE, profiles))
    {
        std::wstring home = RegistryText(HKEY_LOCAL_MACHINE, profiles + L"\\" + sid, L"ProfileImagePath");
        if (!home.empty())
            places.desktops.push_back(home + L"\\Desktop");
    }
    // Users signed in now, whose desktop may have been moved elsewhere.
    for (const std::wstring& user : SubKeyNames(HKEY_USERS, L""))
    {
        std::wstring desktop = RegistryText(
            HKEY_USERS, user + L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", L"Desktop");
        if (!desktop.empty())
            places.desktops.push_back(desktop);
    }
    return places;
}

bool PlanRemoval(const UninstallScript& script, const Places& places, RemovalPlan& plan, std::string& error)
{
    plan = RemovalPlan();
    PathParts dir, group;
    if (!Split(places.installDir, dir, true) || !Split(GroupFolder(places), group, false))
    {
        error = "the uninstaller's own folder cannot be told";
        return false;
    }
    dir = LongForm(dir);
    group = LongForm(group);
    const bool bRoot = dir.names.empty();
    std::vector<PathParts> desktops;
    for (const std::wstring& desktop : places.desktops)
    {
        PathParts parts;
        if (Split(desktop, parts, false))
            desktops.push_back(LongForm(parts));
    }

    const std::string entry = UninstallEntryKey();
    for (const ScriptLine& line : script.lines)
    {
        if (line.kind == 'J')
        {
            // Exactly the keys and values the installer writes, nothing below or beside them.
            const RegistryName keys[] = {{std::string(kProductKeyParent) + "\\" + kProductName, ""}, {entry, ""}};
            const RegistryName values[] = {
                {entry, kDisplayNameValue}, {entry, kUninstallStringValue}, {kLanguageKey, kLanguageValue}};
            bool bKnown = false;
            for (const RegistryName& key : keys)
            {
                if (SameText(line.path, key.key))
                {
                    plan.keys.push_back(key);
                    plan.bEntryRecorded = plan.bEntryRecorded || key.key == entry;
                    bKnown = true;
                }
            }
            for (const RegistryName& value : values)
            {
                if (SameText(line.path, value.key + "\\" + value.value))
                {
                    plan.values.push_back(value);
                    bKnown = true;
                }
            }
            if (!bKnown)
            {
                error = Refused(line.nLine, "a registry key or value that this installation did not make", line.path);
                return false;
            }
            continue;
        }

        std::wstring wide = Wide(line.path);
        Target target{line.path, wide};
        if (line.kind == 'U')
        {
            // The installer writes a drive root as "C:", without its backslash.
            if (wide.size() == 2 && wide[1] == L':' && bRoot && wchar_t(wide[0] & ~0x20) == dir.drive)
            {
                plan.bInstallFolderRecorded = true;
                continue;
            }
            PathParts folder;
            if (!Split(wide, folder, false))
            {
                error = Refused(line.nLine, "an unsafe path", line.path);
                return false;
            }
            folder = LongForm(folder);
            if (SamePath(folder, dir))
                plan.bInstallFolderRecorded = true;
            else if (SamePath(folder, group))
                plan.bGroupRecorded = true;
            else
            {
                error = Refused(line.nLine, "a folder that this installation did not make", line.path);
                return false;
            }
            plan.folders.push_back(target);
            continue;
        }

        PathParts file;
        if (!Split(wide, file, false))
        {
            error = Refused(line.nLine, "an unsafe path", line.path);
            return false;
        }
        file = LongForm(file);
        const std::wstring name = file.names.back();
        bool bGroupLink = false, bDesktopLink = false;
        if (SamePath(Parent(file), group))
        {
            for (const ProductShortcut& shortcut : kShortcuts)
                bGroupLink = bGroupLink || SameName(name, Wide(shortcut.pszLink));
        }
        if (!bGroupLink && SameName(name, Wide(kDesktopShortcut.pszLink)))
        {
            for (const PathParts& desktop : desktops)
                bDesktopLink = bDesktopLink || SamePath(Parent(file), desktop);
        }
        // A drive root holds the whole drive: there, only the files right in it.
        bool bInstalled = !bGroupLink && !bDesktopLink && IsBelow(file, dir, bRoot ? 1 : 0);
        if (!bGroupLink && !bDesktopLink && !bInstalled)
        {
            error = Refused(line.nLine, "a file outside the install folder and the product's shortcuts", line.path);
            return false;
        }
        if (bInstalled && LeadsElsewhere(file, dir))
        {
            error = Refused(line.nLine, "a path through a link to another folder", line.path);
            return false;
        }
        if (IsFolder(file))
        {
            error = Refused(line.nLine, "a folder where a file is expected", line.path);
            return false;
        }
        plan.bDesktopRecorded = plan.bDesktopRecorded || bDesktopLink;
        plan.files.push_back(target);
    }
    return true;
}
