// uninstall.exe: undoes an installation from the uninstall.ini beside it.
// Started from the installed-programs list or the Start menu, it asks first,
// then hands the work to a copy of itself in a private temporary folder, so
// that its own file and the script can be removed as well. It removes only what
// the installer makes; a script naming anything else is refused whole.
// Here are the program's messages and its hand-off; reading the script, the
// plan and the removal are the layers below (uninstall_script.h,
// removal_plan.h, removal.h).
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/product.h"
#include "framework/code_page.h"
#include "uninstall/machine.h"
#include "uninstall/places.h"
#include "uninstall/progress_window.h"
#include "uninstall/removal.h"
#include "uninstall/removal_plan.h"
#include "uninstall/removal_report.h"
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

// For showing a path: in the system's ANSI code page, as the A calls take it.
std::string Shown(const std::wstring& path)
{
    return NarrowLossy(path, CP_ACP);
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

void Refuse(const std::string& headline, const std::string& why, const std::wstring& path)
{
    MessageBoxA(nullptr, (headline + " (" + why + "):\n" + Shown(path) + "\n\nNothing was removed.").c_str(),
                kFallbackTitle, MB_OK | MB_ICONSTOP);
}

// Reads the script beside the program and checks every line; says what is wrong otherwise.
bool LoadScript(const std::wstring& dir, CMachine& machine, UninstallScript& script, RemovalPlan& plan)
{
    std::string bytes;
    const std::wstring path = ScriptPath(dir);
    if (!ReadFileBytes(path, bytes))
    {
        const std::string text =
            "The record of the installation was not found:\n" + Shown(path) + "\n\nNothing was removed.";
        MessageBoxA(nullptr, text.c_str(), kFallbackTitle, MB_OK | MB_ICONSTOP);
        return false;
    }
    std::string error;
    if (!ParseUninstallScript(bytes, script, error))
    {
        Refuse("The record of the installation is damaged", error, path);
        return false;
    }
    if (!PlanRemoval(script, MachinePlaces(dir), machine, plan, error))
    {
        Refuse("The record of the installation names what this installation did not make", error, path);
        return false;
    }
    return true;
}

// The removal under its progress window, which is gone before the last message.
RemovalResult Remove(const UninstallScript& script, const RemovalPlan& plan, CMachine& machine)
{
    CProgressWindow progress(script.Message(kMsgTitle));
    return CarryOutRemoval(script, plan, ModulePath(), machine, progress);
}

void ShowReport(const UninstallScript& script, const RemovalPlan& plan, const RemovalResult& result)
{
    MessageBoxA(nullptr, RemovalReport(script, plan, result).c_str(), script.Message(kMsgTitle).c_str(),
                MB_OK | MB_ICONINFORMATION);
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
    CSystemMachine machine;
    UninstallScript script;
    RemovalPlan plan;
    if (!LoadScript(dir, machine, script, plan))
        return 1;
    ShowReport(script, plan, Remove(script, plan, machine));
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
    CSystemMachine machine;
    UninstallScript script;
    RemovalPlan plan;
    if (!LoadScript(dir, machine, script, plan))
        return 1;
    std::string question = script.Message(kMsgConfirm, script.Message(kMsgProductName));
    if (!script.bComplete)
        question = "The installation of " + script.Message(kMsgProductName) + " did not finish.\n\n" + question;
    if (MessageBoxA(nullptr, question.c_str(), script.Message(kMsgTitle).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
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
    RemovalResult result = Remove(script, plan, machine);
    MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    ShowReport(script, plan, result);
    return 0;
}
