// The uninstaller's copy of itself outside the install folder, which can then
// remove the uninstaller's own file.
#pragma once
#include <string>

#include <windows.h>

// Writes a copy of the program file into a new folder of its own in the
// temporary folder and starts it from there with the arguments (a command-line
// tail). The folder is made under a new random name that must not exist yet and
// gives access to the user, administrators and SYSTEM only; the copy is created
// new in it and held open against writing until the process has started, so
// neither it nor a DLL beside it can be put there by anyone else. True with the
// copy's path and the process handle (the caller closes it) when it started.
bool StartTemporaryCopy(const std::wstring& program, const std::wstring& arguments, std::wstring& copy,
                        HANDLE& hProcess);

// The folder of the copy, for removing it with the copy once that has ended.
std::wstring CopyFolder(const std::wstring& copy);
