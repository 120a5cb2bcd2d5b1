#include "tests/support/folder_rights.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

std::string SecurityOf(const std::string& path)
{
    PSECURITY_DESCRIPTOR sd = nullptr;
    PSID owner = nullptr;
    PACL dacl = nullptr;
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
    LocalFree(sd);
    return sddl;
}

bool RunsUnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

std::string ProgramFolderRightsDiffer(const std::string& path)
{
    std::string sddl = SecurityOf(path);
    if (sddl.empty())
        return "no rights could be read";
    if (RunsUnderWine())
    {
        if (sddl.find(";;;WD)") != std::string::npos || sddl.find("ID;") != std::string::npos)
            return "Everyone has an entry, or an entry is inherited: " + sddl;
        return std::string();
    }
    const std::string expected = "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
    return sddl == expected ? std::string() : sddl + " instead of " + expected;
}
