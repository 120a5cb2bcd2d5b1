// Carrying out a removal plan on the machine: the files, then the registry
// values and keys, then the script, then the folders once they are empty. A
// file that will not go is offered again (the view asks), or left to Windows'
// next start. The result lists everything still there, each with the system's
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
    Kind kind = kFile;
    std::string shown;          // a path as the script names it; a key, or key\value
    DWORD dwError = 0;          // why it could not be removed, as the system said
    bool bNextStartAsked = false;  // a delete at Windows' next start was asked for
    DWORD dwNextStartError = 0;    // why Windows refused that; 0: it goes then

    bool GoesAtNextStart() const { return bNextStartAsked && dwNextStartError == 0; }
};

struct RemovalResult
{
    std::vector<Leftover> leftovers;  // in the order the removal met them
};

// Removes what the plan names, asking and showing through the view. self is
// the running program, which cannot remove its own file: a line naming it, or
// the script (removed after the registry), is passed over in the file loop.
RemovalResult CarryOutRemoval(const UninstallScript& script, const RemovalPlan& plan, const std::wstring& self,
                              CMachine& machine, CRemovalView& view);
