// Reading back the rights of a file or folder, and what a program folder's and
// a program file's look like here.
#pragma once
#include <string>

#include <windows.h>

// The owner and access list of a file or folder as SDDL; empty when unreadable.
std::string SecurityOf(const std::string& path);

// True under Wine, which keeps no access lists of files: it maps them to Unix
// permission bits and shows those as an owner's entry and one for Everyone.
bool RunsUnderWine();

// The folder has a program folder's rights as this system keeps them; empty, or
// what differs. On Windows: exactly full control for administrators and SYSTEM,
// read and execute for users, nothing inherited. Under Wine, for a folder made
// with them: no entry for Everyone (a plain folder has one) and nothing inherited.
std::string ProgramFolderRightsDiffer(const std::string& path);

// The same for a file the install run wrote. On Windows: exactly full control
// for administrators and SYSTEM, read and execute for users, nothing inherited,
// owned by the administrators. Under Wine, for a file made with them: no entry
// for Everyone (a plain file has one) and nothing inherited.
std::string ProgramFileRightsDiffer(const std::string& path);

// Empty when the descriptor holds a program's rights exactly: a protected access
// list of full control for administrators and SYSTEM and read and execute for
// users, each entry with these inheritance flags, and the administrators as
// owner when bAdministratorsOwn, else no owner; otherwise what differs.
std::string ProgramDescriptorDiffers(PSECURITY_DESCRIPTOR sd, BYTE aceFlags, bool bAdministratorsOwn);

// True when this process runs with the administrators' rights.
bool RunsAsAdministrator();
