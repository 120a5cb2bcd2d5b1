#include "install/folder_security.h"

#include <aclapi.h>
#include <sddl.h>

#include "framework/code_page.h"

namespace {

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

bool SetInPlace(const std::wstring& path, bool bAdministratorsOwn)
{
    Descriptor sd(ProgramFolderSecurity(bAdministratorsOwn));
    BOOL bPresent = FALSE, bDefaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    if (!sd.get() || !GetSecurityDescriptorDacl(sd.get(), &bPresent, &dacl, &bDefaulted) ||
        !GetSecurityDescriptorOwner(sd.get(), &owner, &bDefaulted))
        return false;
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    if (owner)
        what |= OWNER_SECURITY_INFORMATION;
    return SetNamedSecurityInfoW(const_cast<LPWSTR>(path.c_str()), SE_FILE_OBJECT, what, owner, nullptr, dacl,
                                 nullptr) == ERROR_SUCCESS;
}

}  // namespace

std::wstring ProgramFolderSecurity(bool bAdministratorsOwn)
{
    // FA: full control; 0x1200a9: read and execute (FILE_GENERIC_READ | FILE_GENERIC_EXECUTE);
    // OICI: inherited by files and folders inside; P: nothing inherited from above.
    return std::wstring(bAdministratorsOwn ? L"O:BA" : L"") +
           L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
}

BOOL SecureCreatedFolders(const std::vector<std::wstring>& created)
{
    for (const std::wstring& path : created)
    {
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (path.size() <= 3 || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return FALSE;
    }
    const bool bAdministrator = RunsAsAdministrator();
    // Taken away from the bottom up while they are still empty, then made anew
    // from the top down: nobody can hold one with the drive's rights meanwhile.
    size_t nKept = created.size();
    while (nKept > 0 && RemoveDirectoryW(created[nKept - 1].c_str()))
        --nKept;
    BOOL bAll = TRUE;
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
                bAll = FALSE;
                continue;
            }
        }
        // Not empty (the folders above the last one removed), or taken in between.
        if (!SetInPlace(path, bAdministrator) && !(bAdministrator && SetInPlace(path, false)))
            bAll = FALSE;
    }
    return bAll;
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
