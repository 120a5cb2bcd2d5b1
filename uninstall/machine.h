// The file system and the registry as the uninstaller looks at them and acts on
// them: a handful of calls behind an interface, so that a test can hand the
// plan and the removal a machine of its own (a delete refused, a value that
// will not go, a path that changes between two calls). CSystemMachine is
// Windows itself. Every act reports the system's error code, never only
// success or failure: what could not be done is reported with its reason.
#pragma once
#include <string>

#include <windows.h>

class CMachine
{
public:
    virtual ~CMachine() = default;

    // Looking, for the plan.
    // The attributes of what the path names; INVALID_FILE_ATTRIBUTES when they
    // cannot be read (nothing there, or no access).
    virtual DWORD GetAttributes(const std::wstring& path) = 0;
    // The path spelled as the system keeps it: long names instead of 8.3 ones,
    // in their own case. Empty when it cannot tell (the path does not exist).
    virtual std::wstring GetLongPath(const std::wstring& path) = 0;

    // Acting, for the removal: each returns ERROR_SUCCESS or the system's error
    // code (ERROR_FILE_NOT_FOUND and the like when there is nothing to remove).
    // A file, read-only or not.
    virtual DWORD RemoveFile(const std::wstring& path) = 0;
    // A folder, only an empty one.
    virtual DWORD RemoveFolder(const std::wstring& path) = 0;
    // Asks Windows to delete the file or folder when it next starts.
    virtual DWORD RemoveAtNextStart(const std::wstring& path) = 0;
    // Under HKEY_LOCAL_MACHINE: a value of a key.
    virtual DWORD RemoveValue(const std::string& key, const std::string& value) = 0;
    // A key with its values, only one without subkeys.
    virtual DWORD RemoveKey(const std::string& key) = 0;
    // A key only while it holds no value and no subkey: ERROR_DIR_NOT_EMPTY
    // when it holds some.
    virtual DWORD RemoveEmptyKey(const std::string& key) = 0;
};

class CSystemMachine final : public CMachine
{
public:
    DWORD GetAttributes(const std::wstring& path) override;
    std::wstring GetLongPath(const std::wstring& path) override;
    DWORD RemoveFile(const std::wstring& path) override;
    DWORD RemoveFolder(const std::wstring& path) override;
    DWORD RemoveAtNextStart(const std::wstring& path) override;
    DWORD RemoveValue(const std::string& key, const std::string& value) override;
    DWORD RemoveKey(const std::string& key) override;
    DWORD RemoveEmptyKey(const std::string& key) override;
};
