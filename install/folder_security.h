// The rights of a program folder and of a program file: the install folders the
// installer has made, and every file the install run writes.
#pragma once
#include <string>
#include <vector>

#include <windows.h>
#include <aclapi.h>

// The security descriptor of a program folder, as SDDL: full control for
// administrators and SYSTEM, read and execute for users, passed on to all that
// is made inside, nothing inherited from the folders above. Owned by the
// administrators when bAdministratorsOwn, else by whoever creates the folder.
std::wstring ProgramFolderSecurity(bool bAdministratorsOwn);
// The same rights for a file: nothing to pass on, nothing inherited.
std::wstring ProgramFileSecurity(bool bAdministratorsOwn);

// The first folder that could not be given the rights, and the system's reason.
struct SecureFailure
{
    std::wstring path;
    DWORD dwError = 0;
};

// Called right after the destination page has created the install folder and
// the folders above it that were missing, given highest first. A new folder
// inherits the rights of the drive's root, and the root of a second drive lets
// every user create and change files: anyone could then replace the product's
// programs or its uninstall script, or rename a folder above them away and put
// others in its place. The folders, still empty but for each other, are made
// anew with the rights of a program folder, so that nobody gets a hold on one
// with other rights; where one cannot be (someone holds it open, or put
// something in it), its rights are set in place. TRUE when all have them;
// otherwise pFailure, if given, names the first that has not.
// Folders that existed before are not passed here and keep their rights.
BOOL SecureCreatedFolders(const std::vector<std::wstring>& created, SecureFailure* pFailure = nullptr);
// The same for the install folder alone.
BOOL SecureCreatedFolder(const std::wstring& path);
BOOL SecureCreatedFolder(const std::string& path);  // in the system's ANSI code page

// Creates (or replaces) a file for writing, without sharing, with a program
// file's rights: in a folder that already existed, or a drive root, a new file
// would otherwise take rights that may let every user change it, and anyone
// could replace the product's programs or its uninstall script. A new file has
// them from its creation on; an existing one that is replaced keeps its old
// rights, so they are set through the handle.
// Where users may create files, one of them may have put a link under the
// file's name, to make this program overwrite another file: the name is opened
// without following a link and without emptying what is there, and only a
// plain file (checked through the handle: no symbolic link or junction, no
// folder, no second name) is given the rights and emptied; anything else is
// left as it is, with kErrorLinkedFile. An existing hidden or system file is
// refused with ERROR_ACCESS_DENIED, as replacing it would be.
// pEarlier, when given, receives what the file held before it was emptied,
// read through the same handle (empty when it held more than kMaxEarlierBytes).
// INVALID_HANDLE_VALUE, with the system's reason in dwError, when the file
// cannot be made or given them. The path is in the system's ANSI code page.
HANDLE CreateProgramFile(const std::string& path, DWORD& dwError, std::string* pEarlier = nullptr);
inline constexpr unsigned long long kMaxEarlierBytes = 16 * 1024 * 1024;

// What CreateProgramFile gives for a name that is a link: a code of this
// program's own (bit 29 marks codes that are not the system's).
inline constexpr DWORD kErrorLinkedFile = 0x20000000 | 0x4C4E;

// ERROR_SUCCESS when nothing or a plain file is at the path, kErrorLinkedFile
// for a link, looked at without following it; for a check before something
// that takes a name (SetFileAttributes) rather than a handle.
DWORD CheckNotLinked(const std::string& path);

// The system calls that CreateProgramFile makes; a test may put its own in, to
// see exactly what is handed to the system, or to show it a link.
struct FileRightsCalls
{
    HANDLE(WINAPI* pfnCreateFile)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    DWORD(WINAPI* pfnSetSecurityInfo)(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL, PACL);
    BOOL(WINAPI* pfnGetFileInformation)(HANDLE, LPBY_HANDLE_FILE_INFORMATION);
};
extern FileRightsCalls g_fileRightsCalls;
