#include "uninstall/machine.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "framework/long_path.h"

namespace {

DWORD Result(BOOL bDone)
{
    return bDone ? ERROR_SUCCESS : GetLastError();
}

// A folder's or file's rights that generic ones stand for.
DWORD MapGeneric(DWORD dwMask)
{
    if (dwMask & GENERIC_ALL)
        dwMask |= FILE_ALL_ACCESS;
    if (dwMask & GENERIC_WRITE)
        dwMask |= FILE_GENERIC_WRITE;
    if (dwMask & GENERIC_READ)
        dwMask |= FILE_GENERIC_READ;
    if (dwMask & GENERIC_EXECUTE)
        dwMask |= FILE_GENERIC_EXECUTE;
    return dwMask & ~(GENERIC_ALL | GENERIC_WRITE | GENERIC_READ | GENERIC_EXECUTE);
}

// A SID from its text form, freed with LocalFree.
struct Sid
{
    explicit Sid(const wchar_t* pszText) { ConvertStringSidToSidW(pszText, &p); }
    ~Sid()
    {
        if (p)
            LocalFree(p);
    }
    Sid(const Sid&) = delete;
    Sid& operator=(const Sid&) = delete;
    PSID p = nullptr;
};

// The account this process runs as: an administrator, once IsAdministrator says so.
std::vector<BYTE> RunningAccount()
{
    std::vector<BYTE> user;
    HANDLE hToken;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return user;
    DWORD size = 0;
    GetTokenInformation(hToken, ::TokenUser, nullptr, 0, &size);
    user.resize(size);
    if (size == 0 || !GetTokenInformation(hToken, ::TokenUser, user.data(), size, &size))
        user.clear();
    CloseHandle(hToken);
    return user;
}

}  // namespace

CSystemMachine::CSystemMachine()
{
    // Vista and later: XP has no way to remove a file through a handle that the
    // uninstaller may use, and it then refuses rather than remove by name.
    m_setInformation = reinterpret_cast<SetFileInformationByHandleFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetFileInformationByHandle")));
}

bool CSystemMachine::IsAdministrator()
{
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &administrators))
        return false;
    BOOL bMember = FALSE;
    const bool bAdministrator = CheckTokenMembership(nullptr, administrators, &bMember) && bMember;
    FreeSid(administrators);
    if (!bAdministrator)
        return false;
    // Windows leaves the group in a limited token as "deny only", which the
    // check above already tells; Wine does not, but says the token is limited.
    // XP knows no such question and has no split tokens.
    HANDLE hToken;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return false;
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    const bool bLimited = GetTokenInformation(hToken, TokenElevationType, &type, sizeof type, &size) &&
                          type == TokenElevationTypeLimited;
    CloseHandle(hToken);
    return !bLimited;
}

bool CSystemMachine::CanRemoveThroughHandles()
{
    return m_setInformation != nullptr;
}

DWORD CSystemMachine::GetAttributes(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str());
}

std::wstring CSystemMachine::GetLongPath(const std::wstring& path)
{
    return ::GetLongPath(path);
}

void CSystemMachine::NoteIfListedAsLink(const std::wstring& path, HANDLE h)
{
    // Asked after the open, so a link made since shows too.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        m_listedAsLinks.insert(h);
}

DWORD CSystemMachine::Identify(const std::wstring& path, FileIdentity& identity)
{
    // Reading attributes only: no sharing mode stands in the way of that.
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    NoteIfListedAsLink(path, h);
    DWORD dwError = IdentifyHandle(h, identity);
    Close(h);
    return dwError;
}

DWORD CSystemMachine::HoldFolder(const std::wstring& path, bool bRemove, HANDLE& hFolder)
{
    // Listing the folder is what makes the sharing mode count: a handle that
    // may only read attributes keeps nobody from renaming the folder.
    DWORD access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
    if (bRemove)
        access |= DELETE;
    hFolder = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hFolder == INVALID_HANDLE_VALUE)
    {
        hFolder = nullptr;
        return GetLastError();
    }
    NoteIfListedAsLink(path, hFolder);
    return ERROR_SUCCESS;
}

DWORD CSystemMachine::OpenToRemove(const std::wstring& path, HANDLE& h)
{
    h = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
    {
        h = nullptr;
        return GetLastError();
    }
    NoteIfListedAsLink(path, h);
    return ERROR_SUCCESS;
}

void CSystemMachine::Close(HANDLE h)
{
    m_listedAsLinks.erase(h);
    CloseHandle(h);
}

DWORD CSystemMachine::IdentifyHandle(HANDLE h, FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info))
        return GetLastError();
    identity.dwVolume = info.dwVolumeSerialNumber;
    identity.nFile = (ULONGLONG(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.dwAttributes = info.dwFileAttributes;
    if (m_listedAsLinks.count(h))
        identity.dwAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    return ERROR_SUCCESS;
}

DWORD CSystemMachine::RightsOfOthers(HANDLE hFolder, DWORD& dwRights)
{
    dwRights = 0;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    DWORD dwError = GetSecurityInfo(hFolder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                    &owner, nullptr, &dacl, nullptr, &sd);
    if (dwError != ERROR_SUCCESS)
        return dwError;
    const std::vector<BYTE> user = RunningAccount();
    Sid system(L"S-1-5-18"), administrators(L"S-1-5-32-544"),
        installer(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464");
    auto trusted = [&](PSID sid) {
        if (!sid || !IsValidSid(sid))
            return false;
        for (PSID known : {system.p, administrators.p, installer.p})
        {
            if (known && EqualSid(sid, known))
                return true;
        }
        return !user.empty() && EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
    };
    // An owner may always change who may do what.
    if (!trusted(owner))
        dwRights |= FILE_ALL_ACCESS;
    if (!dacl)
    {
        dwRights |= FILE_ALL_ACCESS;  // no access list: everyone may do anything
    }
    else
    {
        // Denials are not weighed against what is allowed: a right allowed to
        // someone else counts, so the answer errs on the side of "others can".
        for (DWORD i = 0; i < dacl->AceCount; ++i)
        {
            ACE_HEADER* ace = nullptr;
            if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || (ace->AceFlags & INHERIT_ONLY_ACE))
                continue;
            if (ace->AceType == ACCESS_ALLOWED_ACE_TYPE || ace->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
            {
                auto allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace);
                if (!trusted(&allowed->SidStart))
                    dwRights |= MapGeneric(allowed->Mask);
            }
            else if (ace->AceType == ACCESS_ALLOWED_OBJECT_ACE_TYPE ||
                     ace->AceType == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE)
            {
                // Not used on files; whoever it names, its rights count.
                dwRights |= MapGeneric(reinterpret_cast<ACCESS_ALLOWED_OBJECT_ACE*>(ace)->Mask);
            }
        }
    }
    LocalFree(sd);
    return ERROR_SUCCESS;
}

DWORD CSystemMachine::RemoveThrough(HANDLE h)
{
    if (!m_setInformation)
        return ERROR_CALL_NOT_IMPLEMENTED;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info))
        return GetLastError();
    // A read-only file is not removed until it is writable again.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        FILE_BASIC_INFO basic = {};  // times of 0 stay as they are
        basic.FileAttributes = info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY;
        if (basic.FileAttributes == 0)
            basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!m_setInformation(h, FileBasicInfo, &basic, sizeof basic))
            return GetLastError();
    }
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return Result(m_setInformation(h, FileDispositionInfo, &disposition, sizeof disposition));
}

DWORD CSystemMachine::RemoveAtNextStart(const std::wstring& path)
{
    return Result(MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
}

DWORD CSystemMachine::RemoveValue(const std::string& key, const std::string& value)
{
    HKEY h;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &h);
    if (result != ERROR_SUCCESS)
        return DWORD(result);
    result = RegDeleteValueA(h, value.c_str());
    RegCloseKey(h);
    return DWORD(result);
}

DWORD CSystemMachine::RemoveKey(const std::string& key)
{
    return DWORD(RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str()));
}

DWORD CSystemMachine::RemoveEmptyKey(const std::string& key)
{
    HKEY h;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h);
    if (result != ERROR_SUCCESS)
        return DWORD(result);
    DWORD subkeys = 1, values = 1;
    result = RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr);
    RegCloseKey(h);
    if (result != ERROR_SUCCESS)
        return DWORD(result);
    if (subkeys != 0 || values != 0)
        return ERROR_DIR_NOT_EMPTY;
    return DWORD(RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str()));
}
