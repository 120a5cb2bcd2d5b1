// The rights of a program folder, given to an install folder the installer has made.
#pragma once
#include <string>
#include <vector>

#include <windows.h>

// The security descriptor of a program folder, as SDDL: full control for
// administrators and SYSTEM, read and execute for users, passed on to all that
// is made inside, nothing inherited from the folders above. Owned by the
// administrators when bAdministratorsOwn, else by whoever creates the folder.
std::wstring ProgramFolderSecurity(bool bAdministratorsOwn);

// Called right after the destination page has created the install folder and
// the folders above it that were missing, given highest first. A new folder
// inherits the rights of the drive's root, and the root of a second drive lets
// every user create and change files: anyone could then replace the product's
// programs or its uninstall script, or rename a folder above them away and put
// others in its place. The folders, still empty but for each other, are made
// anew with the rights of a program folder, so that nobody gets a hold on one
// with other rights; where one cannot be (someone holds it open, or put
// something in it), its rights are set in place. TRUE when all have them.
// Folders that existed before are not passed here and keep their rights.
BOOL SecureCreatedFolders(const std::vector<std::wstring>& created);
// The same for the install folder alone.
BOOL SecureCreatedFolder(const std::wstring& path);
BOOL SecureCreatedFolder(const std::string& path);  // in the system's ANSI code page
