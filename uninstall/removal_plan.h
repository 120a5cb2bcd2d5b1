// What the uninstaller may remove: only what this product's installer makes.
// Every line of the script is checked against that, on the machine as it is,
// before anything is removed; the plan lists what the removal then acts on.
#pragma once
#include <string>
#include <vector>

#include "uninstall/machine.h"
#include "uninstall/places.h"
#include "uninstall/uninstall_script.h"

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
    // Script order, a drive root never among them. A record cut short that has
    // no line for the install folder, still the uninstaller's own, gets it last.
    std::vector<Target> folders;
    std::vector<RegistryName> values;      // script order
    std::vector<RegistryName> keys;        // script order
    Target script;                         // the script itself, removed once the registry is done
    bool bInstallFolderRecorded = false;   // a U line for the install folder (a drive root too)
    bool bGroupRecorded = false;           // a U line for the Start-menu group
    bool bDesktopRecorded = false;         // a P line for the desktop link
    bool bEntryRecorded = false;           // a J line for the uninstall entry's key
};

// Checks every J, P and U line of the script. True with the plan when each names
// something this installation makes; otherwise false, with the first offending
// line's number and what is wrong in error, and nothing may be removed.
bool PlanRemoval(const UninstallScript& script, const Places& places, CMachine& machine, RemovalPlan& plan,
                 std::string& error);

// The uninstall entry's key under HKEY_LOCAL_MACHINE.
std::string UninstallEntryKey();
// The group folder under the Programs folder.
std::wstring GroupFolder(const Places& places);
