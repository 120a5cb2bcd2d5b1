/*
 * Makes a folder link for tests and removes it again. MakeFolderLink first tries a junction,
 * written by hand as a mount-point reparse buffer. When that fails and Wine's path converter
 * exists, it runs /bin/ln in the Unix drive folder and polls until the link shows as a reparse
 * point. RemoveFolderLink takes the same two ways: RemoveDirectoryA when no Unix path is known,
 * else /bin/rm polled until the path is gone.
 */
#include "tests/support/folder_link.h"

#include <windows.h>
#include <winioctl.h>

#include <vector>

namespace {

// Wine's own: the Unix path of a Windows one, in the Unix encoding (UTF-8 here).
std::string UnixPath(const std::string& path)
{
    using Fn = char*(CDECL*)(const wchar_t*);
    // The converter is looked up at run time, so on plain Windows it is null and the function
    // returns an empty string.
    auto toUnix = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix)
        return std::string();
    wchar_t wide[MAX_PATH * 2] = {};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2);
    char* unixPath = toUnix(wide);
    if (!unixPath)
        return std::string();
    std::string result = unixPath;
    // The returned Unix path is released from the process heap after it is copied.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

// Runs a Unix program, as Wine lets a Windows one do, and waits until done
// says it has done its work. Wine tells neither the end nor the exit code of
// such a program.
template <typename Done>
bool RunUnix(const std::string& commandLine, Done done)
{
    // The program is the command's first word on drive Z:, so "/bin/ln -s a b" starts "Z:/bin/ln".
    const std::string program = "Z:" + commandLine.substr(0, commandLine.find(' '));
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    // Both handles are closed at once, because the only sign of completion used is done().
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // 300 polls 50 ms apart give the program about 15 seconds before this returns false.
    for (int i = 0; i < 300; ++i)
    {
        if (done())
            return true;
        Sleep(50);
    }
    return false;
}

bool IsLink(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A junction is an empty folder with a mount-point reparse buffer set on it, so the folder is made
// first and opened as a reparse point for writing.
bool MakeJunction(const std::string& link, const std::string& target)
{
    if (!CreateDirectoryA(link.c_str(), nullptr))
        return false;
    HANDLE h = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    wchar_t wideTarget[MAX_PATH * 2] = {};
    MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, wideTarget, MAX_PATH * 2);
    const std::wstring substitute = L"\\??\\" + std::wstring(wideTarget);
    std::vector<BYTE> buffer(2048);
    struct MountPoint
    {
        DWORD tag;
        WORD length, reserved, substituteOffset, substituteLength, printOffset, printLength;
        WCHAR names[1];
    }* mp = reinterpret_cast<MountPoint*>(buffer.data());
    mp->tag = IO_REPARSE_TAG_MOUNT_POINT;
    mp->substituteOffset = 0;
    mp->substituteLength = WORD(substitute.size() * 2);
    mp->printOffset = WORD(substitute.size() * 2 + 2);
    mp->printLength = 0;
    memcpy(mp->names, substitute.c_str(), substitute.size() * 2 + 2);
    mp->names[substitute.size() + 1] = 0;
    // The length counts the four offset words (8 bytes), the substitute and two terminators: 8 +
    // 16 + 4 = 28 for the example, and 36 bytes are sent with the 8-byte tag and length header.
    mp->length = WORD(8 + substitute.size() * 2 + 4);
    DWORD got = 0;
    bool made = h != INVALID_HANDLE_VALUE &&
                DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(), mp->length + 8, nullptr, 0, &got, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    if (!made)
        RemoveDirectoryA(link.c_str());
    return made;
}

}  // namespace

bool MakeFolderLink(const std::string& link, const std::string& target)
{
    if (MakeJunction(link, target))
        return true;
    const std::string unixLink = UnixPath(link), unixTarget = UnixPath(target);
    if (unixLink.empty() || unixTarget.empty())
        return false;
    // Both paths are quoted for the shell-free command line; success is the link appearing as a
    // reparse point.
    return RunUnix("/bin/ln -s \"" + unixTarget + "\" \"" + unixLink + "\"", [&] { return IsLink(link); });
}

bool RemoveFolderLink(const std::string& link)
{
    const std::string unixLink = UnixPath(link);
    // Without a Unix path, RemoveDirectoryA removes the junction and leaves its target untouched.
    if (unixLink.empty())
        return RemoveDirectoryA(link.c_str()) != FALSE;
    return RunUnix("/bin/rm \"" + unixLink + "\"",
                   [&] { return GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES; });
}
