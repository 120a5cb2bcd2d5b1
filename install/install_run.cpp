#include "install/install_run.h"

#include <commctrl.h>

#include <vector>

#include "app/globals.h"
#include "app/language.h"
#include "app/product.h"
#include "archive/archive_reader.h"
#include "framework/app.h"
#include "framework/code_page.h"
#include "framework/msgbox.h"
#include "framework/system_error.h"
#include "install/earlier_files.h"
#include "install/folder_security.h"
#include "install/registry.h"
#include "install/shortcuts.h"
#include "install/uninstall_script.h"

namespace {

const int kFileLabelId = 1015;
const int kProgressId = 1016;

// Files besides the archive's that the uninstaller removes from the install folder.
const char* const kExtraFiles[] = {"SpecsList.ini", "Tarvexis.ini", kScriptFileName};

// Writes all of the bytes or reports failure; a short write is a failure.
// Large blocks go out in pieces of 1 MB: one write of hundreds of megabytes was
// measured twice as slow as the same bytes in 1 MB pieces, and very large
// single writes can fail outright on network shares.
bool WriteAll(HANDLE hFile, const unsigned char* data, size_t size)
{
    const DWORD kPiece = 1024 * 1024;
    while (size > 0)
    {
        DWORD chunk = size > kPiece ? kPiece : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(hFile, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Writes the bytes into the new file and closes it: 0, or the system's error
// code. A file that could not be written completely is removed again rather
// than left half-written.
DWORD WriteAndClose(HANDLE hFile, const std::string& path, const unsigned char* data, size_t size)
{
    DWORD dwError = WriteAll(hFile, data, size) ? 0 : GetLastError();
    if (!CloseHandle(hFile) && dwError == 0)
        dwError = GetLastError();
    if (dwError != 0)
        DeleteFileA(path.c_str());
    return dwError;
}

// An installed file: created (or replaced) with a program file's rights.
DWORD WriteNewFile(const std::string& path, const unsigned char* data, size_t size)
{
    DWORD dwError = 0;
    HANDLE hFile = CreateProgramFile(path, dwError);
    if (hFile == INVALID_HANDLE_VALUE)
        return dwError;
    return WriteAndClose(hFile, path, data, size);
}

// The temporary payload copy is deleted on every way out of the run.
struct TempFile
{
    ~TempFile()
    {
        if (!path.empty())
            DeleteFileA(path.c_str());
    }
    std::string path;
};

std::string TempFolder()
{
    DWORD n = GetTempPathA(0, nullptr);
    std::vector<char> buffer(n + 1);
    DWORD got = GetTempPathA(n + 1, buffer.data());
    return (got > 0 && got <= n) ? std::string(buffer.data(), got) : std::string();
}

// The run dispatches no messages, so the page's controls are repainted here,
// synchronously, each time they change.
void ShowStatus(HWND hPage, const std::wstring& text)
{
    HWND hLabel = GetDlgItem(hPage, kFileLabelId);
    if (hLabel)
    {
        SetWindowTextW(hLabel, text.c_str());
        UpdateWindow(hLabel);
    }
}

// The progress bar and the file line during the file loop. Every file's
// position and text reach the controls at once, but painting them for every
// small file costs more than writing the file: the bar paints itself at once on
// each new position, some 2.5 ms under Wine, and each painting after the
// controls were held back costs 4 to 6 ms. So painting is held back and done
// only when 250 ms have passed since the last (four times a second keeps the
// bar moving smoothly enough), once more when the loop ends, also on failure,
// and before any message box.
class FileDisplay
{
public:
    explicit FileDisplay(HWND hPage)
        : m_hProgress(GetDlgItem(hPage, kProgressId)), m_hLabel(GetDlgItem(hPage, kFileLabelId)),
          m_nLastPaint(GetTickCount() - kPeriodMs)
    {
        SetRedraw(false);
    }
    ~FileDisplay() { Release(); }
    FileDisplay(const FileDisplay&) = delete;
    FileDisplay& operator=(const FileDisplay&) = delete;

    void Show(int nPos, const std::wstring& text)
    {
        if (m_hProgress)
            SendMessageA(m_hProgress, PBM_SETPOS, WPARAM(nPos), 0);
        if (m_hLabel)
            SetWindowTextW(m_hLabel, text.c_str());
        if (m_bHeld && GetTickCount() - m_nLastPaint >= kPeriodMs)
        {
            SetRedraw(true);
            SetRedraw(false);
            m_nLastPaint = GetTickCount();
        }
    }

    // Paints the controls' current state and stops holding painting back.
    void Release()
    {
        if (m_bHeld)
            SetRedraw(true);
    }
    // Holds painting back again, after a message box.
    void Hold()
    {
        if (!m_bHeld)
            SetRedraw(false);
    }

private:
    static const DWORD kPeriodMs = 250;

    void SetRedraw(bool bOn)
    {
        for (HWND h : {m_hProgress, m_hLabel})
        {
            if (!h)
                continue;
            SendMessageA(h, WM_SETREDRAW, bOn, 0);
            if (bOn)
                RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
        m_bHeld = !bOn;
    }

    HWND m_hProgress;
    HWND m_hLabel;
    DWORD m_nLastPaint;
    bool m_bHeld = false;
};

// Every line recorded so far is in the file, asking Retry or Cancel while the
// disk cannot take them (a full disk): a record must be there before what it
// names is made. False for Cancel.
bool ScriptOnDisk(HWND hPage)
{
    for (DWORD dwError; (dwError = FlushScript()) != 0;)
    {
        if (!AskRetry(hPage, WidenLossy(g_strInstallDir + kScriptFileName, CP_ACP), dwError))
            return false;
    }
    return true;
}

bool IsFolderEntry(const std::string& name)
{
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

}  // namespace

bool AskRetry(HWND hOwner, const std::wstring& path, DWORD dwError)
{
    // A link under the file's name is no fault of the system's: it stays until
    // someone removes it, and the question says so.
    std::wstring reason = dwError == kErrorLinkedFile ? TableText(kSlotLinkedFile) : SystemReason(dwError);
    std::wstring text = path + L"\n\n" + reason;
    return MessageBoxW(hOwner, text.c_str(), WidenLossy(g_strCaption, CP_ACP).c_str(),
                       MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
}

namespace {
// A function of our own: the address of the system's Sleep, imported from its
// DLL, is not a constant the link-time optimiser can take.
void WINAPI PauseAfterFile(DWORD dwMilliseconds)
{
    Sleep(dwMilliseconds);
}
}  // namespace

void(WINAPI* g_pfnFilePause)(DWORD dwMilliseconds) = PauseAfterFile;

void SetProgressRange(HWND hPage, int nCount)
{
    HWND hProgress = GetDlgItem(hPage, kProgressId);
    if (!hProgress)
        return;
    if (nCount <= 0xFFFF)
        SendMessageA(hProgress, PBM_SETRANGE, 0, MAKELPARAM(0, nCount));
    else
        SendMessageA(hProgress, PBM_SETRANGE32, 0, nCount);
    UpdateWindow(hProgress);
}

bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    std::string component;
    for (size_t i = 0; i <= name.size(); ++i)
    {
        unsigned char c = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
        // A double-byte character's trail byte may be 0x5C; it is not a separator.
        if (c != 0 && IsDBCSLeadByte(c) && i + 1 < name.size())
        {
            component += name[i];
            component += name[++i];
            continue;
        }
        if (c == ':')
            return false;  // drive-qualified names and alternate streams
        if (c == 0 || c == '/' || c == '\\')
        {
            if (component == "..")
                return false;
            component.clear();
            continue;
        }
        component += char(c);
    }
    return true;
}

bool WriteResourceToFile(int nResourceId, std::string path)
{
    HMODULE hModule = AfxGetResourceHandle();
    HRSRC hInfo = FindResourceA(hModule, MAKEINTRESOURCEA(nResourceId & 0xFFFF), "FILE");
    if (!hInfo)
        return false;
    HGLOBAL hData = LoadResource(hModule, hInfo);
    const unsigned char* data = static_cast<const unsigned char*>(LockResource(hData));
    DWORD size = SizeofResource(hModule, hInfo);
    if (!data && size > 0)
        return false;
    HANDLE hFile = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return hFile != INVALID_HANDLE_VALUE && WriteAndClose(hFile, path, data, size) == 0;
}

namespace {

// Writes the payload's files into the install folder, each recorded first, as
// RunInstall says; named gets the name of each file written, nInstalled its bytes.
BOOL WritePayload(HWND hPage, std::vector<std::string>& named, ULONGLONG& nInstalled)
{
    std::string tempFolder = TempFolder();
    char tempName[MAX_PATH + 1] = {};
    TempFile payload;
    if (!tempFolder.empty() && GetTempFileNameA(tempFolder.c_str(), "KV", 0, tempName))
        payload.path = tempName;
    if (payload.path.empty() || !WriteResourceToFile(kPayloadResourceId, payload.path))
        return FALSE;

    CArchiveReader reader;
    reader.Close();
    if (!reader.Open(payload.path.c_str()))
        return FALSE;

    // An archive that cannot even be counted is damaged: say so instead of
    // reporting an installation of nothing as a success.
    int nCount = reader.GetCount();
    if (nCount < 0)
    {
        AfxMessageBox(reader.GetErrorText().c_str(), MB_OK, 0);
        return FALSE;
    }
    SetProgressRange(hPage, nCount);

    FileDisplay display(hPage);
    for (int nIndex = 0; nIndex < nCount; ++nIndex)
    {
        const unsigned char* data = nullptr;
        unsigned int size = 0;
        int bIsFile = 0;
        std::string name;
        if (!reader.GetEntry(nIndex, data, size, bIsFile, name))
        {
            display.Release();
            AfxMessageBox(reader.GetErrorText().c_str(), MB_OK, 0);
            return FALSE;
        }
        if (IsFolderEntry(name))
            continue;
        if (!IsSafeEntryName(name))
        {
            std::string text = "The archive entry \"" + name + "\" would be written outside the install folder.";
            display.Release();
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONSTOP, 0);
            return FALSE;
        }

        // The table's text and the path, each read in its own code page.
        std::string target = g_strInstallDir + name;
        display.Show(nIndex, TableText(kSlotCopyFile) + WidenLossy(target, CP_ACP));

        // Its line first; taken back when the file is not written after all.
        const ULONGLONG nLine = ScriptEnd();
        WriteScriptFileLine(target);
        if (FlushScript() != 0)
        {
            display.Release();
            if (!ScriptOnDisk(hPage))
            {
                TakeBackScriptTo(nLine);
                return FALSE;
            }
            display.Hold();
        }
        // A file held open by a running program, or a full disk: the user may
        // end the program or make room and try the same file again.
        for (;;)
        {
            DWORD dwError = WriteNewFile(target, data, size);
            if (dwError == 0)
                break;
            display.Release();
            if (!AskRetry(hPage, WidenLossy(target, CP_ACP), dwError))
            {
                TakeBackScriptTo(nLine);
                return FALSE;
            }
            display.Hold();
        }
        named.push_back(name);
        nInstalled += size;
        g_pfnFilePause(10);
    }
    display.Release();

    reader.Close();
    DeleteFileA(payload.path.c_str());
    payload.path.clear();
    return TRUE;
}

// Records again the files that an earlier installation into this folder left
// and that no line of this one names: the new script replaces the old one, and
// without their lines no uninstaller would ever remove them. Their bytes.
ULONGLONG CarryEarlierFiles(const std::vector<std::string>& named)
{
    ULONGLONG nBytes = 0;
    if (IsUninstallScriptOpen() && !EarlierScript().empty())
    {
        for (const EarlierFile& file : FilesToCarry(EarlierScript(), g_strInstallDir, named))
        {
            WriteScriptFileLine(file.path);
            nBytes += file.nSize;
        }
    }
    ForgetEarlierScript();
    return nBytes;
}

}  // namespace

BOOL RunInstall(HWND hPage)
{
    // No further tick may start a second run, also while a message box is open.
    KillTimer(hPage, 0);

    // Each thing made is recorded first, so that a run that stops anywhere (a
    // kill, a power cut) leaves nothing of its own that the uninstaller does
    // not know of: the entry's lines, then the entry.
    const ULONGLONG nStart = ScriptEnd();
    WriteScriptValueLine(kUninstallKeyPrefix, kDisplayNameValue);
    WriteScriptValueLine(kUninstallKeyPrefix, kUninstallStringValue);
    WriteScriptKeyLine(kUninstallKeyPrefix);
    if (!ScriptOnDisk(hPage))
    {
        TakeBackScriptTo(nStart);
        CarryEarlierFiles({kScriptFileName});
        return FALSE;
    }
    WriteUninstallEntry();

    // The names of the files the new script records, its own among them.
    std::vector<std::string> named = {kScriptFileName};
    ULONGLONG nInstalled = 0;  // bytes of the files written
    if (!WritePayload(hPage, named, nInstalled))
    {
        // A run that stops keeps the record of what an earlier one left, too.
        CarryEarlierFiles(named);
        return FALSE;
    }
    // After the payload's lines, before the extra files'.
    named.insert(named.end(), std::begin(kExtraFiles), std::end(kExtraFiles));
    nInstalled += CarryEarlierFiles(named);

    if (IsUninstallScriptOpen())
    {
        for (const char* extra : kExtraFiles)
            WriteScriptFileLine(g_strInstallDir + extra);
        WriteScriptFolderLine(g_strInstallDir.substr(0, g_strInstallDir.empty() ? 0 : g_strInstallDir.size() - 1));
    }

    ShowStatus(hPage, TableText(kSlotCreatingLinks));
    CreateShortcuts();

    // The record of the installation is complete only once it is on the disk:
    // the finish page must not claim it while its last lines cannot be written.
    if (!ScriptOnDisk(hPage))
        return FALSE;
    // Known only now: what the installed files, the record among them, take.
    WriteInstalledSize(nInstalled + ScriptEnd());
    return TRUE;
}
