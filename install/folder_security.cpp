#include "install/folder_security.h"

#include <aclapi.h>
#include <sddl.h>

#include "framework/code_page.h"

namespace {

// FA: full control; 0x1200a9: read and execute (FILE_GENERIC_READ | FILE_GENERIC_EXECUTE);
// P: nothing inherited from above. The ACE flags say what is passed on.
std::wstring ProgramSecurity(bool bAdministratorsOwn, const std::wstring& aceFlags)
{
    return std::wstring(bAdministratorsOwn ? L"O:BA" : L"") + L"D:P(A;" + aceFlags + L";FA;;;BA)(A;" + aceFlags +
           L";FA;;;SY)(A;" + aceFlags + L";0x1200a9;;;BU)";
}

bool RunsAsAdministrator()
{
    PSID administrators = nullptr;
    if (!ConvertStringSidToSidW(L"BA", &administrators))
        return false;
    BOOL bMember = FALSE;
    if (!CheckTokenMembership(nullptr, administrators, &bMember))
        bMember = FALSE;
    LocalFree(administrators);
    return bMember != FALSE;
}

// A security descriptor made from SDDL, freed with LocalFree.
class Descriptor
{
public:
    explicit Descriptor(const std::wstring& sddl)
    {
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &m_sd, nullptr))
            m_sd = nullptr;
    }
    ~Descriptor()
    {
        if (m_sd)
            LocalFree(m_sd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    PSECURITY_DESCRIPTOR get() const { return m_sd; }

private:
    PSECURITY_DESCRIPTOR m_sd = nullptr;
};

// ERROR_SUCCESS, or why the folder was not made.
DWORD CreateWith(const std::wstring& path, bool bAdministratorsOwn)
{
    Descriptor sd(ProgramFolderSecurity(bAdministratorsOwn));
    SECURITY_ATTRIBUTES sa = {sizeof sa, sd.get(), FALSE};
    if (!sd.get())
        return ERROR_INVALID_SECURITY_DESCR;
    return CreateDirectoryW(path.c_str(), &sa) ? ERROR_SUCCESS : GetLastError();
}

// The descriptor's access list and owner, set on a folder or file in place:
// through its handle when one is given, else by its path. ERROR_SUCCESS, or
// why not.
DWORD SetInPlace(const std::wstring& sddl, HANDLE hObject, const std::wstring& path)
{
    Descriptor sd(sddl);
    BOOL bPresent = FALSE, bDefaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    if (!sd.get() || !GetSecurityDescriptorDacl(sd.get(), &bPresent, &dacl, &bDefaulted) ||
        !GetSecurityDescriptorOwner(sd.get(), &owner, &bDefaulted))
        return ERROR_INVALID_SECURITY_DESCR;
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    if (owner)
        what |= OWNER_SECURITY_INFORMATION;
    if (hObject)
        return g_fileRightsCalls.pfnSetSecurityInfo(hObject, SE_FILE_OBJECT, what, owner, nullptr, dacl, nullptr);
    return SetNamedSecurityInfoW(const_cast<LPWSTR>(path.c_str()), SE_FILE_OBJECT, what, owner, nullptr, dacl,
                                 nullptr);
}

DWORD SetInPlace(const std::wstring& path, bool bAdministratorsOwn)
{
    return SetInPlace(ProgramFolderSecurity(bAdministratorsOwn), nullptr, path);
}

// The system's own calls, in functions of our own: the address of a function
// imported from a DLL is not a constant the link-time optimiser can take.
HANDLE WINAPI SystemCreateFile(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                               DWORD flags, HANDLE hTemplate)
{
    return CreateFileA(path, access, share, sa, disposition, flags, hTemplate);
}

DWORD WINAPI SystemSetSecurityInfo(HANDLE h, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID owner, PSID group,
                                   PACL dacl, PACL sacl)
{
    return SetSecurityInfo(h, type, what, owner, group, dacl, sacl);
}

BOOL WINAPI SystemGetFileInformation(HANDLE h, LPBY_HANDLE_FILE_INFORMATION pInfo)
{
    return GetFileInformationByHandle(h, pInfo);
}

// CreateFile with the rights of a program file, and the system's error code
// right after it (ERROR_ALREADY_EXISTS when the file was there). An existing
// file is opened as it is: not emptied, and a link at the name not followed.
HANDLE CreateWithRights(const std::string& path, DWORD access, bool bAdministratorsOwn, DWORD& dwError)
{
    Descriptor sd(ProgramFileSecurity(bAdministratorsOwn));
    if (!sd.get())
    {
        dwError = ERROR_INVALID_SECURITY_DESCR;
        return INVALID_HANDLE_VALUE;
    }
    SECURITY_ATTRIBUTES sa = {sizeof sa, sd.get(), FALSE};
    HANDLE h = g_fileRightsCalls.pfnCreateFile(path.c_str(), access, 0, &sa, OPEN_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    dwError = GetLastError();
    return h;
}

// ERROR_SUCCESS when the handle is open on a plain file that has no other name.
// A symbolic link or junction opened as itself, and a file with a second name
// (a hard link), would have this program write to or give its rights to what
// someone else chose.
DWORD CheckPlainFile(HANDLE h, bool bExisted)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!g_fileRightsCalls.pfnGetFileInformation(h, &info))
        return GetLastError();
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || info.nNumberOfLinks != 1)
        return kErrorLinkedFile;
    // What CREATE_ALWAYS gives for a folder, and for a hidden or system file it
    // would have had to replace.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (bExisted && (info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// What the file holds, from its start; empty when it is larger than kMaxEarlierBytes.
std::string ReadWhole(HANDLE h)
{
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(h, &size) || size.QuadPart <= 0 || ULONGLONG(size.QuadPart) > kMaxEarlierBytes)
        return std::string();
    std::string bytes(size_t(size.QuadPart), '\0');
    size_t done = 0;
    while (done < bytes.size())
    {
        DWORD got = 0;
        if (!ReadFile(h, &bytes[done], DWORD(bytes.size() - done), &got, nullptr) || got == 0)
            return std::string();
        done += got;
    }
    return bytes;
}

// Empties the file whose handle is open for writing.
DWORD Empty(HANDLE h)
{
    LARGE_INTEGER start = {};
    return SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && SetEndOfFile(h) ? ERROR_SUCCESS : GetLastError();
}

}  // namespace

FileRightsCalls g_fileRightsCalls = {SystemCreateFile, SystemSetSecurityInfo, SystemGetFileInformation};

std::wstring ProgramFolderSecurity(bool bAdministratorsOwn)
{
    // OICI: inherited by the files and folders inside.
    return ProgramSecurity(bAdministratorsOwn, L"OICI");
}

std::wstring ProgramFileSecurity(bool bAdministratorsOwn)
{
    return ProgramSecurity(bAdministratorsOwn, L"");
}

BOOL SecureCreatedFolders(const std::vector<std::wstring>& created, SecureFailure* pFailure)
{
    SecureFailure failure;
    auto fail = [&failure](const std::wstring& path, DWORD dwError) {
        if (failure.dwError == 0)
            failure = SecureFailure{path, dwError};
    };
    for (const std::wstring& path : created)
    {
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (path.size() <= 3 || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            fail(path, attributes == INVALID_FILE_ATTRIBUTES ? ERROR_PATH_NOT_FOUND : ERROR_DIRECTORY);
    }
    if (failure.dwError != 0)
    {
        if (pFailure)
            *pFailure = failure;
        return FALSE;
    }
    const bool bAdministrator = RunsAsAdministrator();
    // Taken away from the bottom up while they are still empty, then made anew
    // from the top down: nobody can hold one with the drive's rights meanwhile.
    size_t nKept = created.size();
    while (nKept > 0 && RemoveDirectoryW(created[nKept - 1].c_str()))
        --nKept;
    for (size_t i = 0; i < created.size(); ++i)
    {
        const std::wstring& path = created[i];
        if (i >= nKept)
        {
            DWORD error = CreateWith(path, bAdministrator);
            // Owned by the administrators only where this program may give them the folder.
            if (error == ERROR_INVALID_OWNER)
                error = CreateWith(path, false);
            if (error == ERROR_SUCCESS)
                continue;
            // Someone else made it in between: it is set in place below, if it can be.
            if (error != ERROR_ALREADY_EXISTS)
            {
                fail(path, error);
                continue;
            }
        }
        // Not empty (the folders above the last one removed), or taken in between.
        DWORD error = SetInPlace(path, bAdministrator);
        if (error != ERROR_SUCCESS && bAdministrator && SetInPlace(path, false) == ERROR_SUCCESS)
            error = ERROR_SUCCESS;
        if (error != ERROR_SUCCESS)
            fail(path, error);
    }
    if (pFailure)
        *pFailure = failure;
    return failure.dwError == 0;
}

BOOL SecureCreatedFolder(const std::wstring& path)
{
    return SecureCreatedFolders({path});
}

BOOL SecureCreatedFolder(const std::string& path)
{
    // The folder the ANSI calls made, read as they read its name.
    std::wstring wide = WidenLossy(path, CP_ACP);
    return wide.empty() ? FALSE : SecureCreatedFolder(wide);
}

HANDLE CreateProgramFile(const std::string& path, DWORD& dwError, std::string* pEarlier)
{
    if (pEarlier)
        pEarlier->clear();
    const bool bAdministrator = RunsAsAdministrator();
    // The rights of a file that is replaced are set through this handle.
    bool bOwner = bAdministrator;
    DWORD access = GENERIC_WRITE | WRITE_DAC | (bOwner ? WRITE_OWNER : 0) | (pEarlier ? GENERIC_READ : 0);
    HANDLE h = CreateWithRights(path, access, bOwner, dwError);
    // Owned by the administrators only where this program may give them the file.
    if (h == INVALID_HANDLE_VALUE && dwError == ERROR_INVALID_OWNER)
    {
        bOwner = false;
        h = CreateWithRights(path, access, bOwner, dwError);
    }
    // An existing file that does not let this program give it away: its rights
    // are set all the same.
    if (h == INVALID_HANDLE_VALUE && dwError == ERROR_ACCESS_DENIED && (access & WRITE_OWNER))
    {
        bOwner = false;
        access &= ~DWORD(WRITE_OWNER);
        h = CreateWithRights(path, access, bOwner, dwError);
    }
    if (h == INVALID_HANDLE_VALUE)
    {
        // A junction or a link to a folder cannot be opened as a file at all:
        // say what it is, rather than that access is denied.
        if (dwError == ERROR_ACCESS_DENIED && CheckNotLinked(path) == kErrorLinkedFile)
            dwError = kErrorLinkedFile;
        return h;
    }
    const bool bExisted = dwError == ERROR_ALREADY_EXISTS;
    // Nothing is changed before the handle shows a plain file of this name alone.
    DWORD error = CheckPlainFile(h, bExisted);
    if (error == ERROR_SUCCESS && bExisted)
    {
        if (pEarlier)
            *pEarlier = ReadWhole(h);
        // Given the rights before it is emptied: a file that cannot be given
        // them keeps what it held.
        error = SetInPlace(ProgramFileSecurity(bOwner), h, std::wstring());
        if (error == ERROR_INVALID_OWNER && bOwner)
            error = SetInPlace(ProgramFileSecurity(false), h, std::wstring());
        if (error == ERROR_SUCCESS)
            error = Empty(h);
    }
    if (error != ERROR_SUCCESS)
    {
        CloseHandle(h);
        dwError = error;
        if (pEarlier)
            pEarlier->clear();
        return INVALID_HANDLE_VALUE;
    }
    dwError = 0;
    return h;
}

DWORD CheckNotLinked(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Nothing there, or nothing this can see: the open that follows checks again.
    if (h == INVALID_HANDLE_VALUE)
        return ERROR_SUCCESS;
    DWORD error = CheckPlainFile(h, false);
    CloseHandle(h);
    return error == kErrorLinkedFile ? error : ERROR_SUCCESS;
}
