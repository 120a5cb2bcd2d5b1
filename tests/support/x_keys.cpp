#include "tests/support/x_keys.h"

#include <fstream>

namespace {
// Runs xdotool with the arguments and waits for it. Wine starts a Unix program
// without a handle to wait on, so the shell around it leaves its exit code in a file.
bool Xdotool(const std::string& arguments)
{
    static int s_nRun = 0;
    const std::string flag = "/tmp/ostrevan-xdotool-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++s_nRun);
    std::string windowsFlag = "Z:" + flag;
    for (char& c : windowsFlag)
        if (c == '/')
            c = '\\';
    DeleteFileA(windowsFlag.c_str());
    std::string command = "/bin/sh -c \"xdotool " + arguments + "; echo $? > " + flag + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    if (pi.hProcess)
        CloseHandle(pi.hProcess);
    if (pi.hThread)
        CloseHandle(pi.hThread);
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(50))
    {
        std::ifstream in(windowsFlag);
        int rc = -1;
        if (in >> rc)
        {
            in.close();
            DeleteFileA(windowsFlag.c_str());
            return rc == 0;
        }
    }
    return false;
}
}  // namespace

bool FocusXWindow(HWND hTop)
{
    // Wine keeps the X window of each top-level window in this property.
    HANDLE xWindow = GetPropA(hTop, "__wine_x11_whole_window");
    return xWindow && Xdotool("windowfocus --sync " + std::to_string(reinterpret_cast<UINT_PTR>(xWindow)));
}

bool PressKeys(const std::string& keys)
{
    return Xdotool("key --delay 50 " + keys);
}

bool TypeText(const std::string& text)
{
    return Xdotool("type --delay 50 '" + text + "'");
}
