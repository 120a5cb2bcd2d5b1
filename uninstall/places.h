// The folders the installer put things in, as this machine has them: the
// install folder, the Programs folder of all users and the desktops.
#pragma once
#include <string>
#include <vector>

struct Places
{
    // The install folder: the folder holding uninstall.exe and uninstall.ini,
    // without a trailing backslash except for a drive root ("C:\").
    std::wstring installDir;
    // The Programs folder of all users; the product's group is a folder in it.
    std::wstring programs;
    // Desktop folders the product's link may be on: the installer puts it on the
    // desktop of the user who ran it, who need not be the one uninstalling.
    std::vector<std::wstring> desktops;
};

// The places of this machine for the install folder given, from its shell
// folders and its users' profiles.
Places MachinePlaces(const std::wstring& installDir);

// The uninstall script in the install folder.
std::wstring ScriptPath(const std::wstring& installDir);
