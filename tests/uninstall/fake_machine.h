// A machine of the test's own for the uninstaller's plan and removal: files,
// folders, registry keys and values held in sets, failures given by the test,
// and every act written down in the order it came.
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
    // The errors an act gives, one for each attempt, before it does what it
    // is asked: failures["file C:\\P\\a.dll"] = {ERROR_ACCESS_DENIED}. The
    // keys are the log's lines (below).
    std::map<std::string, std::deque<DWORD>> failures;
    // Every act, as "file <path>", "folder <path>", "next start <path>",
    // "value <key>\<value>", "key <key>", "empty key <key>".
    std::vector<std::string> log;
    // What Windows is to delete at its next start.
    std::vector<std::wstring> atNextStart;

    DWORD GetAttributes(const std::wstring& path) override
    {
        if (files.count(path))
            return FILE_ATTRIBUTE_ARCHIVE;
        if (folders.count(path))
            return FILE_ATTRIBUTE_DIRECTORY | (links.count(path) ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
        return INVALID_FILE_ATTRIBUTES;
    }

    std::wstring GetLongPath(const std::wstring& path) override
    {
        return GetAttributes(path) == INVALID_FILE_ATTRIBUTES ? std::wstring() : path;
    }

    DWORD RemoveFile(const std::wstring& path) override
    {
        if (DWORD dwError = Act("file " + Text(path)))
            return dwError;
        return files.erase(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }

    DWORD RemoveFolder(const std::wstring& path) override
    {
        if (DWORD dwError = Act("folder " + Text(path)))
            return dwError;
        if (!folders.count(path))
            return ERROR_FILE_NOT_FOUND;
        if (Holds(files, path) || Holds(folders, path))
            return ERROR_DIR_NOT_EMPTY;
        folders.erase(path);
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

    // Paths in the tests are ASCII.
    static std::string Text(const std::wstring& path) { return std::string(path.begin(), path.end()); }

private:
    DWORD Act(const std::string& line)
    {
        log.push_back(line);
        auto it = failures.find(line);
        if (it == failures.end() || it->second.empty())
            return ERROR_SUCCESS;
        DWORD dwError = it->second.front();
        it->second.pop_front();
        return dwError;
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
};
