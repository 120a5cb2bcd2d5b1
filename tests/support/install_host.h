// Hosts the install run the way the progress page does: a window with the
// file-name line 1015 and the progress bar 1016, whose messages are recorded.
// Also swaps in payload archives, as a copy of a small resource-only DLL.
#pragma once
#include <string>
#include <vector>

#include <windows.h>

class InstallHost
{
public:
    InstallHost();
    ~InstallHost();
    InstallHost(const InstallHost&) = delete;
    InstallHost& operator=(const InstallHost&) = delete;

    HWND hwnd() const { return m_hWnd; }
    std::string Label() const;

    // Every PBM_SETRANGE / PBM_SETRANGE32 / PBM_SETPOS the bar received, as text:
    // "range 0-5", "pos 3".
    std::vector<std::string> progress;
    // Every text the file-name line was given, in order, as the wide text it
    // shows (whatever painting was held back meanwhile).
    std::vector<std::wstring> labels;

private:
    static LRESULT CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK LabelProc(HWND, UINT, WPARAM, LPARAM);
    HWND m_hWnd = nullptr;
    WNDPROC m_oldProc = nullptr;
    WNDPROC m_oldLabelProc = nullptr;
};

// Makes the program's resources come from a module holding exactly this payload
// (resource "FILE" 139), or no payload at all when bytes is null. Undone on destruction.
class PayloadModule
{
public:
    explicit PayloadModule(const std::string* bytes);
    ~PayloadModule();
    PayloadModule(const PayloadModule&) = delete;
    PayloadModule& operator=(const PayloadModule&) = delete;

private:
    std::string m_path;
    HMODULE m_hModule = nullptr;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Writes a whole file anew; the test fails when it cannot.
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// Files in the temporary folder whose names start with "KV".
std::vector<std::string> PayloadTempFiles();

// Every value of a key, one line each in the order of their names (Wine lists
// them so, Windows in the order written): name, type and data (strings as
// text, marked " <size>" when their recorded size is not the text's; DWORDs
// as numbers). "<no key>" when the key cannot be opened.
std::string KeyValues(HKEY root, const char* key);
// The system's sentence for an error in the ANSI code page, without its line
// break, as the installer's messages show it.
std::string SystemText(DWORD dwError);
