#include "uninstall/removal_report.h"

#include <vector>

#include "app/product.h"
#include "framework/code_page.h"
#include "framework/system_error.h"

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

// The system's words, as the message box takes them.
std::string Reason(DWORD dwError)
{
    return NarrowLossy(SystemReason(dwError), CP_ACP);
}

}  // namespace

std::string RemovalReport(const UninstallScript& script, const RemovalPlan& plan, const RemovalResult& result)
{
    if (!result.refusedFolder.empty())
    {
        return std::string(result.bRefusedAsLink ? "A folder the uninstaller works in is a link to another folder"
                                                 : "A folder the uninstaller works in changed after it was checked") +
               ":\n" + result.refusedFolder + "\n\nNothing was removed.";
    }
    // Each thing still there, with the system's reason, and what becomes of it
    // at Windows' next start.
    std::string text;
    bool bFolderKept = false;
    for (const Leftover& left : result.leftovers)
    {
        const bool bRegistry = left.kind == Leftover::kValue || left.kind == Leftover::kKey;
        text += (bRegistry ? "HKEY_LOCAL_MACHINE\\" : "") + left.shown + "\n    ";
        if (left.bRunning)
            text += "It is the uninstaller itself, still running.\n";
        else if (left.bChanged)
            text += std::string("It is not the ") + (left.kind == Leftover::kFolder ? "folder" : "file") +
                    " that was checked: something else was put there since, and was left alone.\n";
        else
            text += Reason(left.dwError) + "\n";
        if (left.GoesAtNextStart())
            text += "    " + script.Message(kMsgRemovedAfterRestart, left.shown) + "\n";
        else if (left.nextStart == Leftover::kNotSafe)
            text += "    It is not left to the next start of Windows: others than administrators can change the "
                    "folders on its way.\n";
        else if (left.nextStart == Leftover::kAsked)
            text += "    Windows will not remove it at its next start either: " + Reason(left.dwNextStartError) + "\n";
        bFolderKept = bFolderKept || (left.kind == Leftover::kFolder && left.dwError == ERROR_DIR_NOT_EMPTY &&
                                      !left.GoesAtNextStart());
    }
    if (!text.empty())
        text = "Not removed:\n" + text;
    if (bFolderKept)
        text += script.Message(kMsgFoldersKept) + "\n";
    if (!script.bComplete)
        text += UnrecordedNote(plan) + "\n";
    if (!text.empty())
        text += "\n";
    // The script's closing text only when all it names is gone.
    if (result.leftovers.empty())
        return text + script.Message(kMsgSucceeded);
    return text + script.Message(kMsgProductName) + " was not removed completely.";
}
