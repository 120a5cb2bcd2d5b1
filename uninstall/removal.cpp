#include "uninstall/removal.h"

#include "app/product.h"
#include "uninstall/paths.h"

namespace {

// Rights by which someone could put something else where a path leads before
// Windows next starts: in the folder holding a file, making, removing or
// renaming what is in it; in each folder further up (and above a folder),
// removing or renaming what is in it; each folder on the way but a drive's
// root, being removed or renamed itself; and anywhere, changing who may do
// all that. Making new folders in a folder further up (users may, in C:\)
// puts nothing in the way.
constexpr DWORD kChangeOwnRights = WRITE_DAC | WRITE_OWNER;
constexpr DWORD kChangeEntries = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | kChangeOwnRights;
constexpr DWORD kRemoveEntries = FILE_DELETE_CHILD | kChangeOwnRights;

class CRemoval
{
public:
    CRemoval(const UninstallScript& script, const RemovalPlan& plan, CMachine& machine, CRemovalView& view)
        : m_script(script), m_plan(plan), m_machine(machine), m_view(view), m_held(plan.held.size())
    {
    }

    ~CRemoval()
    {
        for (size_t i = m_held.size(); i-- > 0;)
        {
            if (m_held[i].h)
                m_machine.Close(m_held[i].h);
        }
    }

    CRemoval(const CRemoval&) = delete;
    CRemoval& operator=(const CRemoval&) = delete;

    // Holds every folder of the plan, the one above first, so that none can be
    // renamed or replaced from now on. False when one is a link or is no
    // longer the folder the plan looked at: then nothing may be removed.
    bool HoldFolders()
    {
        for (size_t i = 0; i < m_plan.held.size(); ++i)
        {
            const HeldFolder& folder = m_plan.held[i];
            Held& held = m_held[i];
            if (folder.nParent != kNoFolder && (m_held[folder.nParent].bAbsent || m_held[folder.nParent].dwError))
            {
                // What is in a folder that is not there, or not held, shares its fate.
                held.bAbsent = m_held[folder.nParent].bAbsent;
                held.dwError = m_held[folder.nParent].dwError;
                continue;
            }
            DWORD dwError = m_machine.HoldFolder(folder.path, folder.bRemove, held.h);
            if (dwError != ERROR_SUCCESS && folder.bRemove && !IsNotFound(dwError))
            {
                // Someone has it open and will not share its removal: held all the
                // same, it stays at the end with this reason.
                held.dwRemoveError = dwError;
                dwError = m_machine.HoldFolder(folder.path, false, held.h);
            }
            if (IsNotFound(dwError) && IsNotFound(folder.dwFound))
            {
                held.bAbsent = true;  // not there then, not there now
                continue;
            }
            if (dwError != ERROR_SUCCESS && !IsNotFound(dwError))
            {
                held.h = nullptr;
                held.dwError = dwError;
                continue;
            }
            FileIdentity identity;
            if (dwError == ERROR_SUCCESS)
                dwError = m_machine.IdentifyHandle(held.h, identity);
            if (dwError == ERROR_SUCCESS && identity.IsLink())
                return Refuse(folder, true);
            // Gone since, there only now, or another folder in its place.
            if (dwError != ERROR_SUCCESS || folder.dwFound != ERROR_SUCCESS || !identity.SameAs(folder.identity) ||
                !identity.IsFolder())
                return Refuse(folder, false);
        }
        return true;
    }

    // Tried again for as long as the user answers Yes; one that stays is left
    // to Windows' next start where that is safe. Only a file that is not there
    // counts as gone.
    void RemoveFile(const Target& file)
    {
        const Held& folder = m_held[file.nFolder];
        if (folder.bAbsent)
            return;
        if (folder.dwError)
        {
            m_result.leftovers.push_back(Leftover{Leftover::kFile, file.shown, folder.dwError});
            return;
        }
        DWORD dwError;
        for (;;)
        {
            HANDLE h = nullptr;
            dwError = m_machine.OpenToRemove(file.path, h);
            if (IsNotFound(dwError))
                return;
            if (dwError == ERROR_SUCCESS)
            {
                FileIdentity identity;
                dwError = m_machine.IdentifyHandle(h, identity);
                if (dwError == ERROR_SUCCESS &&
                    (file.dwFound != ERROR_SUCCESS || !identity.SameAs(file.identity) || identity.IsFolder()))
                {
                    // Put there since the plan looked: not this product's file.
                    m_machine.Close(h);
                    Leftover left{Leftover::kFile, file.shown};
                    left.bChanged = true;
                    m_result.leftovers.push_back(left);
                    return;
                }
                if (dwError == ERROR_SUCCESS)
                    dwError = m_machine.RemoveThrough(h);
                m_machine.Close(h);
                if (dwError == ERROR_SUCCESS)
                    return;
            }
            if (!m_view.AskRetry(m_script.Message(kMsgRetryRemove, file.shown)))
                break;
        }
        // In use: it may go when Windows next starts.
        Leftover left{Leftover::kFile, file.shown, dwError};
        LeaveToNextStart(left, file.path, SafeForNextStart(file.nFolder, false));
        m_result.leftovers.push_back(left);
    }

    // The program running now cannot remove its own file: it goes at the next
    // start, where that is safe.
    void LeaveRunningProgram(const Target& file)
    {
        Leftover left{Leftover::kFile, file.shown};
        left.bRunning = true;
        if (!m_held[file.nFolder].dwError)
            LeaveToNextStart(left, file.path, SafeForNextStart(file.nFolder, false));
        m_result.leftovers.push_back(left);
    }

    // Only once it is empty: whatever else it holds stays. Once a file waits for
    // the next start, so does its folder.
    void RemoveFolder(const Target& target)
    {
        Held& held = m_held[target.nFolder];
        if (held.bAbsent)
            return;
        DWORD dwError = held.dwError ? held.dwError : held.dwRemoveError;
        if (dwError == ERROR_SUCCESS)
        {
            dwError = m_machine.RemoveThrough(held.h);
            if (dwError == ERROR_SUCCESS)
            {
                // It goes as its last handle closes.
                m_machine.Close(held.h);
                held.h = nullptr;
                held.bAbsent = true;
                return;
            }
        }
        Leftover left{Leftover::kFolder, target.shown, dwError};
        if (m_bScheduled && !held.dwError)
            LeaveToNextStart(left, target.path, SafeForNextStart(target.nFolder, true));
        m_result.leftovers.push_back(left);
    }

    // True when it is gone.
    bool RemoveValue(const RegistryName& value)
    {
        return Registry(Leftover::kValue, value.key + "\\" + value.value, m_machine.RemoveValue(value.key, value.value));
    }

    // Only a key without subkeys goes: whatever else was put below it stays.
    // Its values go with it, also those that would not go on their own.
    void RemoveKey(const RegistryName& key)
    {
        DWORD dwError = m_machine.RemoveKey(key.key);
        if (dwError == ERROR_SUCCESS)
        {
            const std::string prefix = key.key + "\\";
            for (auto it = m_result.leftovers.begin(); it != m_result.leftovers.end();)
            {
                if (it->kind == Leftover::kValue && it->shown.compare(0, prefix.size(), prefix) == 0)
                    it = m_result.leftovers.erase(it);
                else
                    ++it;
            }
        }
        Registry(Leftover::kKey, key.key, dwError);
    }

    // A key the script does not name, which goes once nothing is left in it.
    void RemoveEmptyKey(const std::string& key)
    {
        DWORD dwError = m_machine.RemoveEmptyKey(key);
        if (dwError != ERROR_DIR_NOT_EMPTY)  // holding something else, it stays by design
            Registry(Leftover::kKey, key, dwError);
    }

    RemovalResult& Result() { return m_result; }

private:
    struct Held
    {
        HANDLE h = nullptr;
        bool bAbsent = false;      // not there: nothing in it to remove
        DWORD dwError = 0;         // could not be held: nothing in it is removed
        DWORD dwRemoveError = 0;   // held, but may not be removed
        bool bRightsKnown = false;
        DWORD dwOthers = 0;        // the rights others have on it
    };

    bool Refuse(const HeldFolder& folder, bool bLink)
    {
        m_result.refusedFolder = folder.shown;
        m_result.bRefusedAsLink = bLink;
        return false;
    }

    DWORD Others(size_t nFolder)
    {
        Held& held = m_held[nFolder];
        if (!held.bRightsKnown)
        {
            // Rights that cannot be read count as the worst.
            if (!held.h || m_machine.RightsOfOthers(held.h, held.dwOthers) != ERROR_SUCCESS)
                held.dwOthers = FILE_ALL_ACCESS;
            held.bRightsKnown = true;
        }
        return held.dwOthers;
    }

    // Windows looks the path up again at its next start, long after this
    // program has let go of the folders: only where no one but an
    // administrator can put something else on the way. For a file, nFolder is
    // the folder holding it; for a folder (bFolder), the folder itself.
    bool SafeForNextStart(size_t nFolder, bool bFolder)
    {
        bool bFirst = true;
        for (size_t i = nFolder; i != kNoFolder; i = m_plan.held[i].nParent, bFirst = false)
        {
            DWORD dwRisky = bFirst ? (bFolder ? kChangeOwnRights : kChangeEntries) : kRemoveEntries;
            if (m_plan.held[i].nParent != kNoFolder)
                dwRisky |= DELETE;  // a drive's root cannot be renamed
            if (Others(i) & dwRisky)
                return false;
        }
        return true;
    }

    void LeaveToNextStart(Leftover& left, const std::wstring& path, bool bSafe)
    {
        if (!bSafe)
        {
            left.nextStart = Leftover::kNotSafe;
            return;
        }
        left.nextStart = Leftover::kAsked;
        left.dwNextStartError = m_machine.RemoveAtNextStart(path);
        m_bScheduled = m_bScheduled || left.GoesAtNextStart();
    }

    bool Registry(Leftover::Kind kind, const std::string& shown, DWORD dwError)
    {
        if (dwError == ERROR_SUCCESS || IsNotFound(dwError))
            return true;
        m_result.leftovers.push_back(Leftover{kind, shown, dwError});
        return false;
    }

    const UninstallScript& m_script;
    const RemovalPlan& m_plan;
    CMachine& m_machine;
    CRemovalView& m_view;
    std::vector<Held> m_held;  // as the plan's held folders
    bool m_bScheduled = false;  // some file waits for the next start
    RemovalResult m_result;
};

}  // namespace

std::string ReasonNotToRemove(CMachine& machine)
{
    const std::string product = kProductName;
    if (!machine.IsAdministrator())
        return "Uninstalling " + product +
               " needs the administrator's rights, and the uninstaller was started without them. Start it again as "
               "an administrator.\n\nNothing was removed.";
    if (!machine.CanRemoveThroughHandles())
        return "This version of Windows cannot remove a file through the handle on which the uninstaller checked it "
               "(SetFileInformationByHandle came with Windows Vista), and the uninstaller removes nothing it has not "
               "checked.\n\nNothing was removed.";
    return std::string();
}

RemovalResult CarryOutRemoval(const UninstallScript& script, const RemovalPlan& plan, const std::wstring& self,
                              CMachine& machine, CRemovalView& view)
{
    CRemoval removal(script, plan, machine, view);
    if (!removal.HoldFolders())
        return removal.Result();
    FileIdentity selfIdentity;
    const bool bSelfKnown = machine.Identify(self, selfIdentity) == ERROR_SUCCESS;
    const int nTotal = int(plan.files.size() + plan.values.size() + plan.keys.size() + plan.folders.size()) + 1;
    int nDone = 0;

    // Files first, so that their folders can go afterwards; the script itself last.
    const std::string removing = script.Message(kMsgRemovingFiles);
    view.ShowStep(removing, nDone, nTotal);
    for (const Target& file : plan.files)
    {
        ++nDone;
        // Compared as the file system compares names: without regard to case;
        // and the very file, whatever its spelling.
        if (SameName(file.path, plan.script.path))
            continue;
        if (SameName(file.path, self) ||
            (bSelfKnown && file.dwFound == ERROR_SUCCESS && file.identity.SameAs(selfIdentity)))
        {
            removal.LeaveRunningProgram(file);
            continue;
        }
        view.ShowStep(removing + "  " + file.shown, nDone, nTotal);
        removal.RemoveFile(file);
    }

    // Values before the keys that hold them.
    view.ShowStep(script.Message(kMsgRemovingKeys), nDone, nTotal);
    for (const RegistryName& value : plan.values)
    {
        ++nDone;
        removal.RemoveValue(value);
    }
    // The product keeps its user-interface language here, whether the script
    // says so or not; the key goes with it when nothing else is in it.
    if (removal.RemoveValue(RegistryName{kLanguageKey, kLanguageValue}))
        removal.RemoveEmptyKey(kLanguageKey);
    for (const RegistryName& key : plan.keys)
    {
        ++nDone;
        removal.RemoveKey(key);
    }

    removal.RemoveFile(plan.script);
    ++nDone;

    for (const Target& folder : plan.folders)
    {
        ++nDone;
        view.ShowStep(removing + "  " + folder.shown, nDone, nTotal);
        removal.RemoveFolder(folder);
    }
    const RemovalResult& result = removal.Result();
    view.ShowStep(result.leftovers.empty() ? script.Message(kMsgSucceeded) : removing, nTotal, nTotal);
    return result;
}
