// A machine of the test's own for the uninstaller's plan and removal: files,
// folders, registry keys and values held in sets, each file and folder with a
// number of its own, handles that hold folders as Windows does, failures given
// by the test, and every act written down in the order it came.
#pragma once
#include <deque>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "uninstall/machine.h"

class CFakeMachine final : public CMachine
{
public:
    // What is there. Paths without a trailing backslash; registry values as "key\value".
    std::set<std::wstring> files, folders;
    // Folders that are junctions or links to elsewhere (among the folders too).
    std::set<std::wstring> links;
    std::set<std::string> keys, values;
    // The rights others than administrators have on a folder (RightsOfOthers).
    std::map<std::wstring, DWORD> othersRights;
    bool bAdministrator = true;
    bool bHandles = true;  // Windows can remove through a handle (not XP)
    // The errors an act gives, one for each attempt, before it does what it
    // is asked: failures["file C:\\P\\a.dll"] = {ERROR_ACCESS_DENIED}. The
    // keys are the log's lines (below), and "open <path>" for opening a file
    // or folder to remove it, "hold <path>" for holding a folder.
    std::map<std::string, std::deque<DWORD>> failures;
    // Every act, as "file <path>", "folder <path>", "next start <path>",
    // "value <key>\<value>", "key <key>", "empty key <key>".
    std::vector<std::string> log;
    // What Windows is to delete at its next start.
    std::vector<std::wstring> atNextStart;

    bool IsAdministrator() override { return bAdministrator; }
    bool CanRemoveThroughHandles() override { return bHandles; }

    DWORD GetAttributes(const std::wstring& path) override
    {
        if (files.count(path))
            return FILE_ATTRIBUTE_ARCHIVE;
        if (folders.count(path) || (path.size() == 3 && path[1] == L':' && path[2] == L'\\'))  // drive roots are there
            return FILE_ATTRIBUTE_DIRECTORY | (links.count(path) ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
        return INVALID_FILE_ATTRIBUTES;
    }

    std::wstring GetLongPath(const std::wstring& path) override
    {
        return GetAttributes(path) == INVALID_FILE_ATTRIBUTES ? std::wstring() : Spelled(path);
    }

    DWORD Identify(const std::wstring& path, FileIdentity& identity) override
    {
        if (GetAttributes(path) == INVALID_FILE_ATTRIBUTES)
            return ERROR_FILE_NOT_FOUND;
        identity = IdentityOf(path);
        return ERROR_SUCCESS;
    }

    DWORD HoldFolder(const std::wstring& path, bool bRemove, HANDLE& hFolder) override
    {
        if (DWORD dwError = Fail("hold " + Text(path)))
            return dwError;
        const DWORD attributes = GetAttributes(path);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return ERROR_FILE_NOT_FOUND;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return ERROR_DIRECTORY;
        return Open(Spelled(path), bRemove ? kHoldToRemove : kHold, hFolder);
    }

    DWORD OpenToRemove(const std::wstring& path, HANDLE& h) override
    {
        if (DWORD dwError = Fail("open " + Text(path)))
            return dwError;
        if (GetAttributes(path) == INVALID_FILE_ATTRIBUTES)
            return ERROR_FILE_NOT_FOUND;
        return Open(Spelled(path), kRemove, h);
    }

    void Close(HANDLE h) override
    {
        auto it = m_open.find(h);
        if (it == m_open.end())
        {
            ++nBadHandles;
            return;
        }
        if (it->second.bRemoveAtClose)
        {
            files.erase(it->second.path);
            folders.erase(it->second.path);
        }
        m_open.erase(it);
    }

    DWORD IdentifyHandle(HANDLE h, FileIdentity& identity) override
    {
        auto it = m_open.find(h);
        if (it == m_open.end())
            return ERROR_INVALID_HANDLE;
        identity = it->second.identity;
        return ERROR_SUCCESS;
    }

    DWORD RightsOfOthers(HANDLE hFolder, DWORD& dwRights) override
    {
        auto it = m_open.find(hFolder);
        if (it == m_open.end())
            return ERROR_INVALID_HANDLE;
        auto rights = othersRights.find(it->second.path);
        dwRights = rights == othersRights.end() ? 0 : rights->second;
        return ERROR_SUCCESS;
    }

    DWORD RemoveThrough(HANDLE h) override
    {
        auto it = m_open.find(h);
        if (it == m_open.end())
            return ERROR_INVALID_HANDLE;
        Opened& opened = it->second;
        if (opened.kind == kHold)
            return ERROR_ACCESS_DENIED;  // held without the right to remove
        const bool bFolder = opened.identity.IsFolder();
        if (DWORD dwError = Act((bFolder ? "folder " : "file ") + Text(opened.path)))
            return dwError;
        // The handle stays on what it was opened on, wherever that is now.
        if (!IdentityOf(opened.path).SameAs(opened.identity) || GetAttributes(opened.path) == INVALID_FILE_ATTRIBUTES)
            return ERROR_FILE_NOT_FOUND;
        if (bFolder && (Holds(files, opened.path) || Holds(folders, opened.path)))
            return ERROR_DIR_NOT_EMPTY;
        opened.bRemoveAtClose = true;
        return ERROR_SUCCESS;
    }

    DWORD RemoveAtNextStart(const std::wstring& path) override
    {
        if (DWORD dwError = Act("next start " + Text(path)))
            return dwError;
        atNextStart.push_back(path);
        return ERROR_SUCCESS;
    }

    DWORD RemoveValue(const std::string& key, const std::string& value) override
    {
        if (DWORD dwError = Act("value " + key + "\\" + value))
            return dwError;
        return values.erase(key + "\\" + value) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }

    DWORD RemoveKey(const std::string& key) override
    {
        if (DWORD dwError = Act("key " + key))
            return dwError;
        if (!keys.count(key))
            return ERROR_FILE_NOT_FOUND;
        if (Holds(keys, key))
            return ERROR_ACCESS_DENIED;  // as Windows refuses a key with subkeys
        keys.erase(key);
        for (auto it = values.begin(); it != values.end();)
            it = it->compare(0, key.size() + 1, key + "\\") == 0 ? values.erase(it) : std::next(it);
        return ERROR_SUCCESS;
    }

    DWORD RemoveEmptyKey(const std::string& key) override
    {
        if (DWORD dwError = Act("empty key " + key))
            return dwError;
        if (!keys.count(key))
            return ERROR_FILE_NOT_FOUND;
        if (Holds(keys, key) || Holds(values, key))
            return ERROR_DIR_NOT_EMPTY;
        keys.erase(key);
        return ERROR_SUCCESS;
    }

    // What someone else does. Renames a folder with all that is in it, as
    // Windows does unless it is held (then ERROR_SHARING_VIOLATION). Files and
    // folders keep their numbers.
    DWORD Rename(const std::wstring& from, const std::wstring& to)
    {
        if (IsHeld(from))
            return ERROR_SHARING_VIOLATION;
        for (std::set<std::wstring>* set : {&files, &folders, &links})
        {
            std::set<std::wstring> moved;
            for (auto it = set->begin(); it != set->end();)
            {
                if (*it == from || IsIn(*it, from))
                {
                    std::wstring path = to + it->substr(from.size());
                    if (set != &links)
                    {
                        m_ids[path] = IdentityOf(*it).nFile;
                        m_ids.erase(*it);
                    }
                    moved.insert(path);
                    it = set->erase(it);
                }
                else
                    ++it;
            }
            set->insert(moved.begin(), moved.end());
        }
        return ERROR_SUCCESS;
    }

    // Puts a link to another folder where nothing is now.
    void MakeLink(const std::wstring& path)
    {
        folders.insert(path);
        links.insert(path);
        m_ids[path] = ++m_nLastId;
    }

    bool IsHeld(const std::wstring& path) const
    {
        for (const auto& opened : m_open)
        {
            if (opened.second.kind != kRemove && opened.second.path == path)
                return true;
        }
        return false;
    }
    size_t OpenHandles() const { return m_open.size(); }
    int nBadHandles = 0;  // closed twice, or never opened

    // Paths in the tests are ASCII.
    static std::string Text(const std::wstring& path) { return std::string(path.begin(), path.end()); }

private:
    enum Kind
    {
        kHold,
        kHoldToRemove,
        kRemove,
    };
    struct Opened
    {
        std::wstring path;
        Kind kind;
        FileIdentity identity;
        bool bRemoveAtClose = false;
    };

    DWORD Open(const std::wstring& path, Kind kind, HANDLE& h)
    {
        h = reinterpret_cast<HANDLE>(++m_nLastHandle);
        m_open[h] = Opened{path, kind, IdentityOf(path)};
        return ERROR_SUCCESS;
    }

    // Each file and folder has a number of its own from the first time it is looked at.
    FileIdentity IdentityOf(const std::wstring& path)
    {
        FileIdentity identity;
        identity.dwVolume = 0x1234;
        auto it = m_ids.find(path);
        if (it == m_ids.end())
            it = m_ids.emplace(path, ++m_nLastId).first;
        identity.nFile = it->second;
        identity.dwAttributes = GetAttributes(path);
        return identity;
    }

    // The spelling the machine keeps: the tests use its own.
    std::wstring Spelled(const std::wstring& path) const { return path; }

    static bool IsIn(const std::wstring& path, const std::wstring& folder)
    {
        return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
               (folder.back() == L'\\' || path[folder.size()] == L'\\');
    }

    DWORD Fail(const std::string& line)
    {
        auto it = failures.find(line);
        if (it == failures.end() || it->second.empty())
            return ERROR_SUCCESS;
        DWORD dwError = it->second.front();
        it->second.pop_front();
        return dwError;
    }

    DWORD Act(const std::string& line)
    {
        log.push_back(line);
        return Fail(line);
    }

    template <typename Set>
    static bool Holds(const Set& set, const typename Set::value_type& folder)
    {
        for (const auto& name : set)
        {
            if (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 &&
                name[folder.size()] == '\\')
                return true;
        }
        return false;
    }

    std::map<HANDLE, Opened> m_open;
    std::map<std::wstring, ULONGLONG> m_ids;
    uintptr_t m_nLastHandle = 0x100;
    ULONGLONG m_nLastId = 0;
};
