// The file system and the registry as the uninstaller looks at them and acts on
// them: a handful of calls behind an interface, so that a test can hand the
// plan and the removal a machine of its own (a delete refused, a value that
// will not go, a folder swapped for a link between two calls). CSystemMachine
// is Windows itself. Every act reports the system's error code, never only
// success or failure: what could not be done is reported with its reason.
//
// Files and folders are acted on through handles: a folder is held open so
// that nobody can rename or replace it, a file is opened without following a
// link, checked to be the one the plan looked at, and removed through that
// same handle, never by looking its name up again.
#pragma once
#include <set>
#include <string>

#include <windows.h>

// Which file or folder a handle is open on, and what it is.
struct FileIdentity
{
    DWORD dwVolume = 0;     // the volume's serial number
    ULONGLONG nFile = 0;    // the file's number on that volume
    DWORD dwAttributes = 0;

    bool SameAs(const FileIdentity& other) const { return dwVolume == other.dwVolume && nFile == other.nFile; }
    bool IsFolder() const { return (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    bool IsLink() const { return (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
};

// What nothing was there to open.
inline bool IsNotFound(DWORD dwError)
{
    return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND;
}

class CMachine
{
public:
    virtual ~CMachine() = default;

    // Before anything: the rights and the calls the removal needs.
    // The process has the administrator's rights: a member of Administrators,
    // and not the limited half of a split administrator's token.
    virtual bool IsAdministrator() = 0;
    // Windows can remove a file through a handle (Vista and later).
    virtual bool CanRemoveThroughHandles() = 0;

    // Looking, for the plan.
    // The attributes of what the path names; INVALID_FILE_ATTRIBUTES when they
    // cannot be read (nothing there, or no access).
    virtual DWORD GetAttributes(const std::wstring& path) = 0;
    // The path spelled as the system keeps it: long names instead of 8.3 ones,
    // in their own case. Empty when it cannot tell (the path does not exist).
    virtual std::wstring GetLongPath(const std::wstring& path) = 0;
    // Which file or folder the path names, opened without following a link at
    // its end (a link is the link itself). ERROR_FILE_NOT_FOUND or
    // ERROR_PATH_NOT_FOUND when nothing is there.
    virtual DWORD Identify(const std::wstring& path, FileIdentity& identity) = 0;

    // Handles, for the removal. Each open gives ERROR_SUCCESS and a handle to be
    // closed with Close, or the system's error code.
    // A folder held: opened without following a link, and without letting
    // anyone else remove, rename or replace it while it is held (reading and
    // writing inside it stay possible). bRemove: with the right to remove it too.
    virtual DWORD HoldFolder(const std::wstring& path, bool bRemove, HANDLE& hFolder) = 0;
    // A file or folder to be removed, opened without following a link.
    virtual DWORD OpenToRemove(const std::wstring& path, HANDLE& h) = 0;
    virtual void Close(HANDLE h) = 0;
    // Which file or folder the handle is open on.
    virtual DWORD IdentifyHandle(HANDLE h, FileIdentity& identity) = 0;
    // The rights on the folder that anyone may have besides the administrators,
    // SYSTEM, Windows' own installer service and the account running this
    // program: those its access list allows them, and all of them for an owner
    // who is someone else. Generic rights come mapped to a folder's rights.
    virtual DWORD RightsOfOthers(HANDLE hFolder, DWORD& dwRights) = 0;
    // Removes what the handle is open on, read-only or not; a folder only when
    // empty. It goes when the last handle on it is closed.
    virtual DWORD RemoveThrough(HANDLE h) = 0;

    // Asks Windows to delete the file or folder when it next starts. Windows
    // looks the path up again then: the caller asks only where nobody but an
    // administrator can change the folders on the way.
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
    CSystemMachine();

    bool IsAdministrator() override;
    bool CanRemoveThroughHandles() override;
    DWORD GetAttributes(const std::wstring& path) override;
    std::wstring GetLongPath(const std::wstring& path) override;
    DWORD Identify(const std::wstring& path, FileIdentity& identity) override;
    DWORD HoldFolder(const std::wstring& path, bool bRemove, HANDLE& hFolder) override;
    DWORD OpenToRemove(const std::wstring& path, HANDLE& h) override;
    void Close(HANDLE h) override;
    DWORD IdentifyHandle(HANDLE h, FileIdentity& identity) override;
    DWORD RightsOfOthers(HANDLE hFolder, DWORD& dwRights) override;
    DWORD RemoveThrough(HANDLE h) override;
    DWORD RemoveAtNextStart(const std::wstring& path) override;
    DWORD RemoveValue(const std::string& key, const std::string& value) override;
    DWORD RemoveKey(const std::string& key) override;
    DWORD RemoveEmptyKey(const std::string& key) override;

private:
    using SetFileInformationByHandleFn = BOOL(WINAPI*)(HANDLE, int, void*, DWORD);
    SetFileInformationByHandleFn m_setInformation = nullptr;  // Vista and later
    // Handles opened on a path that the system lists as a link, where the
    // handle itself shows none: Wine opens its links to other folders as those
    // folders, whatever it is asked.
    std::set<HANDLE> m_listedAsLinks;
    void NoteIfListedAsLink(const std::wstring& path, HANDLE h);
};
