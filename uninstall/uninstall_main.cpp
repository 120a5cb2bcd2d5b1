// uninstall.exe: undoes an installation from the uninstall.ini beside it.
// Started from the installed-programs list or the Start menu, it asks first,
// then hands the work to a copy of itself in a private temporary folder, so
// that its own file and the script can be removed as well. It removes only what
// the installer makes; a script naming anything else is refused whole.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "framework/code_page.h"
#include "uninstall/removal_plan.h"
#include "uninstall/temp_copy.h"
#include "uninstall/uninstall_script.h"

namespace {

const char kFallbackTitle[] = "Uninstall";

// Like setup.exe: DLLs come from System32 only.
void RestrictDllSearch()
{
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefault)
        setDefault(0x00000800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */);
    SetDllDirectoryA("");
}

// The progress bar's class. comctl32 is not among the DLLs the system always
// takes from System32, so it is loaded from there by its full path rather than
// imported, which would look beside the program first.
void LoadCommonControls()
{
    wchar_t system[MAX_PATH + 1] = {};
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n > MAX_PATH)
        return;
    HMODULE comctl = LoadLibraryW((std::wstring(system) + L"\\comctl32.dll").c_str());
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    auto init = comctl ? reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")))
                       : nullptr;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
    if (init)
        init(&icc);
}

std::wstring ModulePath()
{
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;)
    {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

// The folder of a path, without its trailing backslash unless it is a drive root.
std::wstring FolderOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos)
        return std::wstring();
    return path.substr(0, slash == 2 ? 3 : slash);
}

std::wstring InFolder(const std::wstring& folder, const wchar_t* name)
{
    return folder + (folder.back() == L'\\' ? L"" : L"\\") + name;
}

// For showing a path: in the system's ANSI code page, as the A calls take it.
std::string Narrow(const std::wstring& text)
{
    return NarrowLossy(text, CP_ACP);
}

bool ReadFileBytes(const std::wstring& path, std::string& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD size = GetFileSize(h, nullptr);
    // A record of an installation is a few kilobytes; anything huge is not one.
    bool ok = size != INVALID_FILE_SIZE && size <= (1u << 20);
    if (ok)
    {
        bytes.assign(size, '\0');
        DWORD got = 0;
        ok = size == 0 || (ReadFile(h, &bytes[0], size, &got, nullptr) && got == size);
    }
    CloseHandle(h);
    return ok;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    std::wstring x = a, y = b;
    if (!x.empty())
        CharUpperBuffW(&x[0], DWORD(x.size()));
    if (!y.empty())
        CharUpperBuffW(&y[0], DWORD(y.size()));
    return x == y;
}

void Refuse(const std::string& headline, const std::string& why, const std::wstring& path)
{
    MessageBoxA(nullptr, (headline + " (" + why + "):\n" + Narrow(path) + "\n\nNothing was removed.").c_str(),
                kFallbackTitle, MB_OK | MB_ICONSTOP);
}

// Reads the script beside the program and checks every line; says what is wrong otherwise.
bool LoadScript(const std::wstring& dir, UninstallScript& script, RemovalPlan& plan)
{
    std::string bytes;
    std::wstring path = InFolder(dir, L"uninstall.ini");
    if (!ReadFileBytes(path, bytes))
    {
        MessageBoxA(nullptr, ("The record of the installation was not found:\n" + Narrow(path) + "\n\nNothing was removed.").c_str(),
                    kFallbackTitle, MB_OK | MB_ICONSTOP);
        return false;
    }
    std::string error;
    if (!ParseUninstallScript(bytes, script, error))
    {
        Refuse("The record of the installation is damaged", error, path);
        return false;
    }
    if (!PlanRemoval(script, MachinePlaces(dir), plan, error))
    {
        Refuse("The record of the installation names what this installation did not make", error, path);
        return false;
    }
    return true;
}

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

// A small window that shows what is being removed.
class ProgressWindow
{
public:
    explicit ProgressWindow(const std::string& title)
    {
        LoadCommonControls();
        int x = (GetSystemMetrics(SM_CXSCREEN) - 420) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - 120) / 2;
        m_hWnd = CreateWindowExA(WS_EX_DLGMODALFRAME, "#32770", title.c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE, x, y,
                                 420, 110, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        m_hText = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 12, 12, 390, 18, m_hWnd,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
        m_hBar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 12, 40, 390, 18, m_hWnd, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        SendMessageA(m_hText, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
        Pump();
    }
    ~ProgressWindow() { DestroyWindow(m_hWnd); }
    HWND hwnd() const { return m_hWnd; }
    void Show(const std::string& text, int nPos, int nRange)
    {
        SetWindowTextA(m_hText, text.c_str());
        SendMessageA(m_hBar, PBM_SETRANGE32, 0, nRange);
        SendMessageA(m_hBar, PBM_SETPOS, WPARAM(nPos), 0);
        Pump();
    }

private:
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    HWND m_hWnd = nullptr;
    HWND m_hText = nullptr;
    HWND m_hBar = nullptr;
};

class Remover
{
public:
    Remover(const UninstallScript& script, const RemovalPlan& plan, const std::wstring& dir)
        : m_script(script), m_plan(plan), m_dir(dir), m_title(script.Message(48)), m_self(ModulePath())
    {
    }

    void Run()
    {
        ProgressWindow progress(m_title);
        m_owner = progress.hwnd();
        const std::wstring scriptPath = InFolder(m_dir, L"uninstall.ini");
        std::vector<Target> folders = m_plan.folders;
        // A record cut short has no line for the install folder, which is still
        // the uninstaller's own: it goes too once it is empty.
        if (!m_script.bComplete && !m_plan.bInstallFolderRecorded && m_dir.size() > 3)
            folders.push_back(Target{Narrow(m_dir), m_dir});
        int total = int(m_plan.files.size() + m_plan.values.size() + m_plan.keys.size() + folders.size()) + 1;
        int done = 0;

        // Files first, so that their folders can go afterwards; the script itself last.
        progress.Show(m_script.Message(42), done, total);
        for (const Target& file : m_plan.files)
        {
            ++done;
            if (SamePath(file.path, scriptPath) || SamePath(file.path, m_self))
                continue;
            progress.Show(m_script.Message(42) + "  " + file.shown, done, total);
            RemoveFile(file);
        }

        // Values before the keys that hold them.
        progress.Show(m_script.Message(54), done, total);
        for (const RegistryName& value : m_plan.values)
        {
            ++done;
            DeleteValue(value.key, value.value);
        }
        // The product keeps its user-interface language here, whether the script says so or not.
        DeleteValue(kLanguageKey, kLanguageValue);
        DeleteKeyIfEmpty(kLanguageKey);
        for (const RegistryName& key : m_plan.keys)
        {
            ++done;
            // Only a key without subkeys goes: whatever else was put below it stays.
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.key.c_str());
        }

        RemoveFile(Target{Narrow(scriptPath), scriptPath});
        ++done;

        // Folders only once they are empty: whatever else they hold stays.
        for (const Target& folder : folders)
        {
            ++done;
            progress.Show(m_script.Message(42) + "  " + folder.shown, done, total);
            if (RemoveDirectoryW(folder.path.c_str()) || !Exists(folder.path))
                continue;
            if (m_bScheduled)
                MoveFileExW(folder.path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
            else
                m_kept.push_back(folder.shown);
        }
        progress.Show(m_script.Message(50), total, total);
        m_owner = nullptr;
    }

    std::string Report() const
    {
        std::string text;
        for (const std::string& file : m_later)
            text += m_script.Message(47, file) + "\n";
        if (!m_kept.empty())
        {
            for (const std::string& folder : m_kept)
                text += folder + "\n";
            text += m_script.Message(53) + "\n";
        }
        if (!m_script.bComplete)
            text += UnrecordedNote(m_plan) + "\n";
        if (!text.empty())
            text += "\n";
        return text + m_script.Message(50);
    }

private:
    void RemoveFile(const Target& file)
    {
        for (;;)
        {
            SetFileAttributesW(file.path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (DeleteFileW(file.path.c_str()) || !Exists(file.path))
                return;
            if (MessageBoxA(m_owner, m_script.Message(52, file.shown).c_str(), m_title.c_str(),
                            MB_YESNO | MB_ICONWARNING) != IDYES)
                break;
        }
        // In use: it goes when Windows next starts.
        if (MoveFileExW(file.path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        {
            m_later.push_back(file.shown);
            m_bScheduled = true;
        }
    }

    static void DeleteValue(const std::string& key, const std::string& value)
    {
        HKEY h;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &h) != ERROR_SUCCESS)
            return;
        RegDeleteValueA(h, value.c_str());
        RegCloseKey(h);
    }

    static void DeleteKeyIfEmpty(const std::string& key)
    {
        HKEY h;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
            return;
        DWORD subkeys = 1, values = 1;
        RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(h);
        if (subkeys == 0 && values == 0)
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    }

    const UninstallScript& m_script;
    const RemovalPlan& m_plan;
    std::wstring m_dir;
    std::string m_title;
    std::wstring m_self;  // the running program cannot remove itself
    HWND m_owner = nullptr;
    bool m_bScheduled = false;
    std::vector<std::string> m_later;
    std::vector<std::string> m_kept;
};

void RemoveAndReport(const UninstallScript& script, const RemovalPlan& plan, const std::wstring& dir)
{
    Remover remover(script, plan, dir);
    remover.Run();
    MessageBoxA(nullptr, remover.Report().c_str(), script.Message(48).c_str(), MB_OK | MB_ICONINFORMATION);
}

// The copy in the temporary folder: waits for the program it was copied from,
// checks the script again, removes everything, and leaves itself and its folder
// to be removed at the next start.
int RunWorker(DWORD parentPid, const std::wstring& dir)
{
    if (HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, parentPid))
    {
        WaitForSingleObject(parent, 30000);
        CloseHandle(parent);
    }
    UninstallScript script;
    RemovalPlan plan;
    if (!LoadScript(dir, script, plan))
        return 1;
    RemoveAndReport(script, plan, dir);
    const std::wstring self = ModulePath();
    MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    MoveFileExW(CopyFolder(self).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    RestrictDllSearch();
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> args(argv, argv + (argv ? argc : 0));
    LocalFree(argv);
    if (args.size() == 4 && args[1] == L"/worker")
    {
        std::wstring dir = args[3];
        if (dir.size() == 2 && dir[1] == L':')
            dir += L'\\';  // a drive root, passed as "C:"
        return RunWorker(DWORD(wcstoul(args[2].c_str(), nullptr, 10)), dir);
    }

    const std::wstring self = ModulePath();
    const std::wstring dir = FolderOf(self);
    UninstallScript script;
    RemovalPlan plan;
    if (!LoadScript(dir, script, plan))
        return 1;
    std::string question = script.Message(43, script.Message(10));
    if (!script.bComplete)
        question = "The installation of " + script.Message(10) + " did not finish.\n\n" + question;
    if (MessageBoxA(nullptr, question.c_str(), script.Message(48).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;

    // Hand over to a copy outside the install folder, which can remove this file.
    // The folder goes without a trailing backslash, which would escape the quote.
    std::wstring folderArg = dir.size() == 3 ? dir.substr(0, 2) : dir;
    std::wstring arguments = L"/worker " + std::to_wstring(GetCurrentProcessId()) + L" \"" + folderArg + L"\"";
    std::wstring copy;
    HANDLE hWorker = nullptr;
    if (StartTemporaryCopy(self, arguments, copy, hWorker))
    {
        CloseHandle(hWorker);
        return 0;
    }
    // No copy could be started: do the work here; this file goes at the next start.
    Remover remover(script, plan, dir);
    remover.Run();
    MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    MessageBoxA(nullptr, remover.Report().c_str(), script.Message(48).c_str(), MB_OK | MB_ICONINFORMATION);
    return 0;
}
