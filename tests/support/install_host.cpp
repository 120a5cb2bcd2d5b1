/*
 * Supplies the progress page's window for install runs and file, registry and error helpers around
 * them. InstallHost builds a popup with label 1015 and bar 1016, each subclassed through a "host"
 * window property so the static window procedures can find the instance and record messages before
 * passing them on. PayloadModule copies a resource DLL to a fresh temporary name, optionally
 * replaces its FILE 139 resource, and hands the loaded copy to AfxSetResourceHandle until
 * destroyed.
 */
#include "tests/support/install_host.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "framework/app.h"
#include "tests/support/temp_dir.h"

InstallHost::InstallHost()
{
    InitCommonControls();
    m_hWnd = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 120, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    // The label is a wide window and is subclassed with the W function, so WM_SETTEXT arrives with
    // wide text for labels.
    HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 480, 20, m_hWnd, HMENU(1015),
                                 GetModuleHandleA(nullptr), nullptr);
    // The property is set before subclassing, so the first message the new procedure sees finds
    // its host.
    SetPropA(label, "host", this);
    m_oldLabelProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(label, GWLP_WNDPROC, LONG_PTR(LabelProc)));
    HWND bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 10, 40, 480, 20, m_hWnd, HMENU(1016),
                               GetModuleHandleA(nullptr), nullptr);
    SetPropA(bar, "host", this);
    m_oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(bar, GWLP_WNDPROC, LONG_PTR(ProgressProc)));
}

InstallHost::~InstallHost()
{
    // Destroying the popup also destroys both child controls.
    DestroyWindow(m_hWnd);
}

std::string InstallHost::Label() const
{
    char text[1024] = {};
    // Text is read back through the ANSI function, at most 1023 characters.
    GetDlgItemTextA(m_hWnd, 1015, text, sizeof text);
    return text;
}

LRESULT CALLBACK InstallHost::ProgressProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    InstallHost* host = static_cast<InstallHost*>(GetPropA(hWnd, "host"));
    // PBM_SETRANGE packs minimum and maximum into lParam's low and high words: MAKELPARAM(0, 5)
    // gives "range 0-5"; PBM_SETRANGE32 carries them in wParam and lParam.
    if (msg == PBM_SETRANGE)
        host->progress.push_back("range " + std::to_string(LOWORD(lParam)) + "-" + std::to_string(HIWORD(lParam)));
    else if (msg == PBM_SETRANGE32)
        host->progress.push_back("range " + std::to_string(wParam) + "-" + std::to_string(lParam));
    else if (msg == PBM_SETPOS)
        host->progress.push_back("pos " + std::to_string(wParam));
    // Every message is forwarded, so the bar still updates as usual.
    return CallWindowProcA(host->m_oldProc, hWnd, msg, wParam, lParam);
}

LRESULT CALLBACK InstallHost::LabelProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    InstallHost* host = static_cast<InstallHost*>(GetPropA(hWnd, "host"));
    // A null text is recorded as empty.
    if (msg == WM_SETTEXT)
        host->labels.push_back(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"");
    return CallWindowProcW(host->m_oldLabelProc, hWnd, msg, wParam, lParam);
}

PayloadModule::PayloadModule(const std::string* bytes)
{
    static int s_counter = 0;
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    // Process id and a per-process counter keep names apart, e.g. "payload_1234_2.dll" for the
    // second instance.
    m_path = std::string(temp) + "payload_" + std::to_string(GetCurrentProcessId()) + "_" +
             std::to_string(++s_counter) + ".dll";
    CopyFileA((ModuleFolder() + "\\payload_host.dll").c_str(), m_path.c_str(), FALSE);
    if (bytes)
    {
        HANDLE update = BeginUpdateResourceA(m_path.c_str(), FALSE);
        // With bytes, the copy's FILE 139 resource in the neutral language is replaced; without,
        // the copy stays as shipped.
        UpdateResourceA(update, "FILE", MAKEINTRESOURCEA(139), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                        const_cast<char*>(bytes->data()), DWORD(bytes->size()));
        EndUpdateResourceA(update, FALSE);
    }
    // Loaded as a data file only, so none of its code runs.
    m_hModule = LoadLibraryExA(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    AfxSetResourceHandle(m_hModule);
}

PayloadModule::~PayloadModule()
{
    // The resource handle is cleared before the module is freed, and the module freed before the
    // file, since a loaded file cannot be deleted.
    AfxSetResourceHandle(nullptr);
    if (m_hModule)
        FreeLibrary(m_hModule);
    DeleteFileA(m_path.c_str());
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates any existing file.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    // The handle is closed before the second check, as a failing ASSERT returns from this
    // function.
    CloseHandle(h);
    ASSERT_EQ(written, bytes.size()) << path;
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> PayloadTempFiles()
{
    std::vector<std::string> names;
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((std::string(temp) + "KV*.tmp").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE)
    {
        // Only bare names are collected, without the temporary folder.
        do
            names.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return names;
}

std::string KeyValues(HKEY root, const char* key)
{
    HKEY h;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<no key>";
    std::vector<std::string> lines;
    for (DWORD i = 0;; ++i)
    {
        char name[256];
        BYTE data[1024] = {};
        // One byte of the zeroed buffer is kept back, so string data stored without a terminator
        // still ends in a zero.
        DWORD n = sizeof name, size = sizeof data - 1, type = 0;
        if (RegEnumValueA(h, i, name, &n, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        std::string line = std::string(name) + " ";
        const char* text = reinterpret_cast<char*>(data);
        if (type == REG_DWORD && size == 4)
            line += "dword " + std::to_string(*reinterpret_cast<DWORD*>(data));
        else if (type == REG_SZ)
            line += "sz " + std::string(text) + (size == std::strlen(text) + 1 ? "" : " <size>");
        else
            line += "type " + std::to_string(type);
        lines.push_back(line + "\n");
    }
    RegCloseKey(h);
    // Whole lines are sorted, and since each starts with its value's name the order is by name on
    // every system.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line;
    return out;
}

std::string SystemText(DWORD dwError)
{
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, dwError, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // When no message exists, text stays null and the result is empty.
    std::string reason = text ? text : "";
    LocalFree(text);
    // Trailing line breaks and spaces are trimmed, so "Access is denied.\r\n" becomes "Access is
    // denied.".
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}
