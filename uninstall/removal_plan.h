// What the uninstaller may remove: only what this product's installer makes.
// Every line of the script is checked against that before anything is removed.
#pragma once
#include <string>
#include <vector>

#include "uninstall/uninstall_script.h"

// The folders the installer put things in, as this machine has them.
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

// The places of this machine for the install folder given.
Places MachinePlaces(const std::wstring& installDir);

// A path as the script names it, and as the system's wide calls take it.
struct Target
{
    std::string shown;
    std::wstring path;
};

struct RegistryName
{
    std::string key;    // under HKEY_LOCAL_MACHINE
    std::string value;  // empty: the key itself
};

struct RemovalPlan
{
    std::vector<Target> files;             // script order
    std::vector<Target> folders;           // script order; a drive root is never among them
    std::vector<RegistryName> values;      // script order
    std::vector<RegistryName> keys;        // script order
    bool bInstallFolderRecorded = false;   // a U line for the install folder (a drive root too)
    bool bGroupRecorded = false;           // a U line for the Start-menu group
    bool bDesktopRecorded = false;         // a P line for the desktop link
    bool bEntryRecorded = false;           // a J line for the uninstall entry's key
};

// Checks every J, P and U line of the script. True with the plan when each names
// something this installation makes; otherwise false, with the first offending
// line's number and what is wrong in error, and nothing may be removed.
bool PlanRemoval(const UninstallScript& script, const Places& places, RemovalPlan& plan, std::string& error);

// The uninstall entry's key under HKEY_LOCAL_MACHINE.
std::string UninstallEntryKey();
// The group folder under the Programs folder.
std::wstring GroupFolder(const Places& places);
