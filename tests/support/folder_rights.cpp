/*
 * Reads back a file's or folder's owner and access list and compares them with a program folder's
 * or file's expected rights. SecurityOf yields SDDL text; on Windows it must equal a fixed string,
 * while under Wine only an Everyone entry or an inherited flag counts as a difference.
 * ProgramDescriptorDiffers checks a descriptor in memory instead, entry by entry, and reports
 * every difference it finds.
 */
#include "tests/support/folder_rights.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

std::string SecurityOf(const std::string& path)
{
    PSECURITY_DESCRIPTOR sd = nullptr;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    // Both parts are asked for, so the SDDL starts with "O:" then "D:"; any read failure yields
    // the empty string callers treat as unreadable.
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
        return std::string();
    LPSTR text = nullptr;
    std::string sddl;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(
            sd, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr))
    {
        sddl = text;
        LocalFree(text);
    }
    // The descriptor owns the owner and list pointers, so one LocalFree releases all three.
    LocalFree(sd);
    return sddl;
}

bool RunsUnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

namespace {
std::string ProgramRightsDiffer(const std::string& path, const std::string& expected)
{
    std::string sddl = SecurityOf(path);
    if (sddl.empty())
        return "no rights could be read";
    if (RunsUnderWine())
    {
        // ";;;WD)" ends an Everyone entry and "ID;" marks an inherited one; Wine's mapped bits can
        // show neither for a folder made with program rights.
        if (sddl.find(";;;WD)") != std::string::npos || sddl.find("ID;") != std::string::npos)
            return "Everyone has an entry, or an entry is inherited: " + sddl;
        return std::string();
    }
    return sddl == expected ? std::string() : sddl + " instead of " + expected;
}
}  // namespace

std::string ProgramFolderRightsDiffer(const std::string& path)
{
    // "P" protects the list from inheritance and OICI passes each entry to files and subfolders
    // created inside.
    return ProgramRightsDiffer(path, "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)");
}

std::string ProgramFileRightsDiffer(const std::string& path)
{
    // The same entries without inheritance flags, as a file has nothing beneath it.
    return ProgramRightsDiffer(path, "O:BAD:P(A;;FA;;;BA)(A;;FA;;;SY)(A;;0x1200a9;;;BU)");
}

std::string ProgramDescriptorDiffers(PSECURITY_DESCRIPTOR sd, BYTE aceFlags, bool bAdministratorsOwn)
{
    if (!sd)
        return "no descriptor";
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(sd, &control, &revision))
        return "no control bits";
    std::string differs;
    // Differences are gathered as "; "-ended phrases, e.g. "rights inherited from the folder;
    // entry 2 differs; ", and only unreadable parts return early.
    if (!(control & SE_DACL_PROTECTED))
        differs += "rights inherited from the folder; ";
    PSID owner = nullptr;
    BOOL bDefaulted = FALSE, bPresent = FALSE;
    if (!GetSecurityDescriptorOwner(sd, &owner, &bDefaulted))
        return "no owner could be read";
    if (bAdministratorsOwn && !(owner && IsWellKnownSid(owner, WinBuiltinAdministratorsSid)))
        differs += "not owned by the administrators; ";
    // Without bAdministratorsOwn, any owner at all is reported.
    if (!bAdministratorsOwn && owner)
        differs += "an owner is given; ";
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(sd, &bPresent, &dacl, &bDefaulted) || !bPresent || !dacl)
        return differs + "no access list";
    const struct
    {
        WELL_KNOWN_SID_TYPE who;
        ACCESS_MASK rights;
    } expected[] = {
        {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
        {WinLocalSystemSid, FILE_ALL_ACCESS},
        {WinBuiltinUsersSid, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE},
    };
    // The entries must come in this order; a wrong count returns before any entry is compared.
    if (dacl->AceCount != 3)
        return differs + std::to_string(dacl->AceCount) + " entries instead of 3";
    for (DWORD i = 0; i < 3; ++i)
    {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
            ace->Header.AceFlags != aceFlags || ace->Mask != expected[i].rights ||
            !IsWellKnownSid(&ace->SidStart, expected[i].who))
            differs += "entry " + std::to_string(i) + " differs; ";
    }
    return differs;
}

bool RunsAsAdministrator()
{
    PSID administrators = nullptr;
    // "BA" is the SDDL alias for the administrators group.
    if (!ConvertStringSidToSidA("BA", &administrators))
        return false;
    BOOL bMember = FALSE;
    // A null token checks the calling thread's own token; a failed check counts as not a member.
    if (!CheckTokenMembership(nullptr, administrators, &bMember))
        bMember = FALSE;
    LocalFree(administrators);
    return bMember != FALSE;
}
