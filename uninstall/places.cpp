/*
 * Gathers the folders where the product may have left things: the install folder, the all-users
 * Programs folder and a list of desktops. Desktops come from the shell for the current user and
 * for all users, from each profile path under ProfileList, and from the Shell Folders key of each
 * loaded user hive. MachinePlaces only collects these entries, so some may repeat or be empty.
 * ScriptPath names the uninstall script in the install folder.
 */
#include "uninstall/places.h"

#include <windows.h>
#include <shlobj.h>

#include "app/product.h"
#include "framework/code_page.h"

namespace {

std::wstring FolderOfShell(int nCsidl)
{
    wchar_t path[MAX_PATH + 1] = {};
    // When the shell cannot give the folder, the result is empty, and MachinePlaces still adds it.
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
    // One character is held back, so data stays terminated even when the stored string lacks its
    // own terminator.
    DWORD size = sizeof data - sizeof(wchar_t), type = 0;
    LONG result = RegQueryValueExW(h, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(h);
    // Only string types count. A missing key, a missing value or any other type gives empty text.
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    std::wstring text = data;
    if (type == REG_EXPAND_SZ)
    {
        wchar_t expanded[MAX_PATH * 2] = {};
        DWORD n = ExpandEnvironmentStringsW(text.c_str(), expanded, MAX_PATH * 2);
        // n counts the terminator. A failure, or a result longer than the buffer, gives empty text
        // rather than a cut path.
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
    // Registry key names are at most 255 characters, so 256 holds one with its terminator.
    wchar_t name[256];
    for (DWORD i = 0;; ++i)
    {
        DWORD n = 256;
        // Enumeration stops at the first error, the end of the list included.
        if (RegEnumKeyExW(h, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    RegCloseKey(h);
    return names;
}

}  // namespace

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
        // Profiles without a readable path are skipped. The Desktop under the profile folder is
        // where it sits when not moved; the next loop reads the actual place for users signed in
        // now.
        if (!home.empty())
            places.desktops.push_back(home + L"\\Desktop");
    }
    // Users signed in now, whose desktop may have been moved elsewhere.
    for (const std::wstring& user : SubKeyNames(HKEY_USERS, L""))
    {
        // HKEY_USERS lists only the hives that are loaded, so this reaches just those users.
        std::wstring desktop = RegistryText(
            HKEY_USERS, user + L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", L"Desktop");
        if (!desktop.empty())
            places.desktops.push_back(desktop);
    }
    return places;
}

std::wstring ScriptPath(const std::wstring& installDir)
{
    // A root such as "D:\" already ends in a backslash, so none is added: "D:\" + name, but
    // "D:\Dir" + "\" + name.
    const bool bRoot = !installDir.empty() && installDir.back() == L'\\';
    return installDir + (bRoot ? L"" : L"\\") + WidenLossy(kScriptFileName, CP_ACP);
}
