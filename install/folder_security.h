// The rights of a program folder, given to an install folder the installer has made.
#pragma once
#include <string>

#include <windows.h>

// The security descriptor of a program folder, as SDDL: full control for
// administrators and SYSTEM, read and execute for users, passed on to all that
// is made inside, nothing inherited from the folders above. Owned by the
// administrators when bAdministratorsOwn, else by whoever creates the folder.
std::wstring ProgramFolderSecurity(bool bAdministratorsOwn);

// Called right after the destination page has created the install folder. A new
// folder inherits the rights of the drive's root, and the root of a second drive
// lets every user create and change files: anyone could then replace the
// product's programs or its uninstall script. The folder, still empty, is made
// anew with the rights of a program folder, so that nobody gets a hold on it
// with other rights; where it cannot be (someone holds it open, or put
// something in it), its rights are set in place. TRUE when the folder has them.
// A folder that existed before is not passed here and keeps its rights.
BOOL SecureCreatedFolder(const std::wstring& path);
BOOL SecureCreatedFolder(const std::string& path);  // in the system's ANSI code page
