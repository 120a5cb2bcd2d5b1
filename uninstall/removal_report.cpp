#include "uninstall/removal_report.h"

#include <vector>

#include "app/product.h"

namespace {

// What a record cut short cannot say: the run stopped before it recorded these.
std::string UnrecordedNote(const RemovalPlan& plan)
{
    std::vector<std::string> parts;
    if (!plan.bEntryRecorded)
        parts.push_back("the entry in the list of installed programs");
    if (!plan.bGroupRecorded)
        parts.push_back("the Start-menu group and its shortcuts");
    if (!plan.bDesktopRecorded)
        parts.push_back("the shortcut on the desktop");
    std::string text = "The installation did not finish, so its record is incomplete.";
    if (!parts.empty())
    {
        text += " These were not recorded and may remain: ";
        for (size_t i = 0; i < parts.size(); ++i)
            text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
        text += ".";
    }
    return text;
}

}  // namespace

std::string RemovalReport(const UninstallScript& script, const RemovalPlan& plan, const RemovalResult& result)
{
    // Named here: a file that goes at the next start, and a folder that stays
    // (one waiting for the next start with its files is not). The registry's
    // leftovers and a delete Windows would not schedule are in the result only.
    std::string text, kept;
    for (const Leftover& left : result.leftovers)
    {
        if (left.kind == Leftover::kFile && left.GoesAtNextStart())
            text += script.Message(kMsgRemovedAfterRestart, left.shown) + "\n";
        else if (left.kind == Leftover::kFolder && !left.bNextStartAsked)
            kept += left.shown + "\n";
    }
    if (!kept.empty())
        text += kept + script.Message(kMsgFoldersKept) + "\n";
    if (!script.bComplete)
        text += UnrecordedNote(plan) + "\n";
    if (!text.empty())
        text += "\n";
    return text + script.Message(kMsgSucceeded);
}
