// Reading back the rights of a file or folder, and what a program folder's look like here.
#pragma once
#include <string>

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
