// Carrying out a removal plan on the machine: the folders it works in held
// first, then the files, the registry values and keys, the script, and the
// folders once they are empty. Each file or folder is removed through a handle
// opened without following a link, once it shows to be the one the plan looked
// at. A file that will not go is offered again (the view asks), or left to
// Windows' next start where only administrators can change the folders on its
// way. The result lists everything still there, each with the system's
// reason; the window layer shows it (removal_report.h says how).
#pragma once
#include <string>
#include <vector>

#include "uninstall/machine.h"
#include "uninstall/removal_plan.h"
#include "uninstall/uninstall_script.h"

// What the removal shows and asks while it works.
class CRemovalView
{
public:
    // What is being done, as step nDone of nTotal.
    virtual void ShowStep(const std::string& text, int nDone, int nTotal) = 0;
    // A file could not be removed: the script's question for it. True to try again.
    virtual bool AskRetry(const std::string& question) = 0;

protected:
    ~CRemovalView() = default;
};

// One thing the removal could not remove.
struct Leftover
{
    enum Kind
    {
        kFile,
        kFolder,
        kValue,
        kKey,
    };
    enum NextStart
    {
        kNotAsked,
        kAsked,    // a delete at Windows' next start was asked for
        kNotSafe,  // not asked for: others than administrators can change a folder on its way
    };
    Kind kind = kFile;
    std::string shown;          // a path as the script names it; a key, or key\value
    DWORD dwError = 0;          // why it could not be removed, as the system said
    bool bChanged = false;      // not the file or folder the plan looked at: left alone
    bool bRunning = false;      // the uninstaller's own file, running
    NextStart nextStart = kNotAsked;
    DWORD dwNextStartError = 0;  // kAsked: why Windows refused that; 0: it goes then

    bool GoesAtNextStart() const { return nextStart == kAsked && dwNextStartError == 0; }
};

struct RemovalResult
{
    // Nothing was removed: a folder the removal was to work in is a link to
    // another folder, or no longer the folder the plan looked at. Empty when
    // the removal went ahead.
    std::string refusedFolder;
    bool bRefusedAsLink = false;
    std::vector<Leftover> leftovers;  // in the order the removal met them
};

// Why the removal cannot be done here, as the user is told; empty when it can.
// Asked before anything is removed: without the administrator's rights, or on
// a Windows that cannot remove a file through the handle it was checked on
// (XP), nothing is removed at all.
std::string ReasonNotToRemove(CMachine& machine);

// Removes what the plan names, asking and showing through the view. self is
// the running program, which cannot remove its own file: a line naming it is
// left to the next start; the script is removed after the registry.
RemovalResult CarryOutRemoval(const UninstallScript& script, const RemovalPlan& plan, const std::wstring& self,
                              CMachine& machine, CRemovalView& view);
