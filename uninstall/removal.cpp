#include "uninstall/removal.h"

#include "app/product.h"
#include "uninstall/paths.h"

namespace {

class CRemoval
{
public:
    CRemoval(const UninstallScript& script, CMachine& machine, CRemovalView& view)
        : m_script(script), m_machine(machine), m_view(view)
    {
    }

    // Tried again for as long as the user answers Yes; one that stays is left
    // to Windows' next start. A file the machine no longer shows (or whose
    // attributes it cannot read) counts as gone.
    void RemoveFile(const Target& file)
    {
        DWORD dwError;
        for (;;)
        {
            dwError = m_machine.RemoveFile(file.path);
            if (dwError == ERROR_SUCCESS || !Exists(file.path))
                return;
            if (!m_view.AskRetry(m_script.Message(kMsgRetryRemove, file.shown)))
                break;
        }
        // In use: it goes when Windows next starts.
        Leftover left{Leftover::kFile, file.shown, dwError};
        left.bNextStartAsked = true;
        left.dwNextStartError = m_machine.RemoveAtNextStart(file.path);
        m_bScheduled = m_bScheduled || left.GoesAtNextStart();
        m_result.leftovers.push_back(left);
    }

    // Only once it is empty: whatever else it holds stays. Once a file waits for
    // the next start, so does its folder.
    void RemoveFolder(const Target& folder)
    {
        DWORD dwError = m_machine.RemoveFolder(folder.path);
        if (dwError == ERROR_SUCCESS || !Exists(folder.path))
            return;
        Leftover left{Leftover::kFolder, folder.shown, dwError};
        if (m_bScheduled)
        {
            left.bNextStartAsked = true;
            left.dwNextStartError = m_machine.RemoveAtNextStart(folder.path);
        }
        m_result.leftovers.push_back(left);
    }

    void RemoveValue(const RegistryName& value)
    {
        Registry(Leftover::kValue, value.key + "\\" + value.value, m_machine.RemoveValue(value.key, value.value));
    }

    // Only a key without subkeys goes: whatever else was put below it stays.
    void RemoveKey(const RegistryName& key)
    {
        Registry(Leftover::kKey, key.key, m_machine.RemoveKey(key.key));
    }

    void RemoveEmptyKey(const std::string& key)
    {
        DWORD dwError = m_machine.RemoveEmptyKey(key);
        if (dwError != ERROR_DIR_NOT_EMPTY)  // holding something else, it stays by design
            Registry(Leftover::kKey, key, dwError);
    }

    const RemovalResult& Result() const { return m_result; }

private:
    bool Exists(const std::wstring& path) { return m_machine.GetAttributes(path) != INVALID_FILE_ATTRIBUTES; }

    void Registry(Leftover::Kind kind, const std::string& shown, DWORD dwError)
    {
        if (dwError != ERROR_SUCCESS && dwError != ERROR_FILE_NOT_FOUND)
            m_result.leftovers.push_back(Leftover{kind, shown, dwError});
    }

    const UninstallScript& m_script;
    CMachine& m_machine;
    CRemovalView& m_view;
    bool m_bScheduled = false;  // some file waits for the next start
    RemovalResult m_result;
};

}  // namespace

RemovalResult CarryOutRemoval(const UninstallScript& script, const RemovalPlan& plan, const std::wstring& self,
                              CMachine& machine, CRemovalView& view)
{
    CRemoval removal(script, machine, view);
    const int nTotal = int(plan.files.size() + plan.values.size() + plan.keys.size() + plan.folders.size()) + 1;
    int nDone = 0;

    // Files first, so that their folders can go afterwards; the script itself last.
    const std::string removing = script.Message(kMsgRemovingFiles);
    view.ShowStep(removing, nDone, nTotal);
    for (const Target& file : plan.files)
    {
        ++nDone;
        // Compared as the file system compares names: without regard to case.
        if (SameName(file.path, plan.script.path) || SameName(file.path, self))
            continue;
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
    // The product keeps its user-interface language here, whether the script says so or not.
    removal.RemoveValue(RegistryName{kLanguageKey, kLanguageValue});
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
    view.ShowStep(script.Message(kMsgSucceeded), nTotal, nTotal);
    return removal.Result();
}
