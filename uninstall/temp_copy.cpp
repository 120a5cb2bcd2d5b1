/*
 * Starts a copy of the given program from a new folder under the temporary folder, which only the
 * current user, administrators and SYSTEM may touch. The program's bytes are read, a folder with a
 * random name is created with that security, and the copy is written with CREATE_NEW. The copy is
 * then reopened for reading while the process is started from it. On success the process handle is
 * returned. On any failure, what was made is deleted, hProcess stays null and false is returned.
 * CopyFolder gives the caller the folder of a copy, to clean up later.
 */
#include "uninstall/temp_copy.h"

#include <sddl.h>

#include <vector>

extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);  // RtlGenRandom

namespace {

bool ReadWhole(const std::wstring& path, std::vector<char>& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size = {};
    // The size must be above zero and below 64 << 20 = 67,108,864 bytes, so one ReadFile with a
    // DWORD length takes it all.
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20);
    if (ok)
    {
        bytes.resize(size_t(size.QuadPart));
        DWORD got = 0;
        // A short read counts as a failure.
        ok = ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got == bytes.size();
    }
    CloseHandle(h);
    return ok;
}

std::wstring TempFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, path);
    // n counts the characters without the terminator; a value above MAX_PATH means the buffer was
    // too small. The path ends in a backslash, so a name can be appended directly.
    return (n > 0 && n <= MAX_PATH) ? std::wstring(path, n) : std::wstring();
}

std::wstring RandomName()
{
    unsigned char random[8] = {};
    if (!SystemFunction036(random, sizeof random))
    {
        // Not expected; the exclusive creation below still refuses any existing name.
        DWORD mix[2] = {GetTickCount() ^ GetCurrentProcessId(), DWORD(GetCurrentThreadId()) * 2654435761u};
        memcpy(random, mix, sizeof random);
    }
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring name = L"Ostrevan-uninstall-";
    // Eight bytes become sixteen hex digits, high nibble first: 0x3A gives "3a".
    for (unsigned char b : random)
    {
        name += kHex[b >> 4];
        name += kHex[b & 15];
    }
    return name;
}

// Full control for the user running this program, administrators and SYSTEM;
// nothing inherited from the temporary folder.
PSECURITY_DESCRIPTOR PrivateSecurity()
{
    std::wstring user;
    HANDLE hToken = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
    {
        std::vector<BYTE> buffer(256);
        DWORD n = 0;
        if (GetTokenInformation(hToken, TokenUser, buffer.data(), DWORD(buffer.size()), &n))
        {
            LPWSTR sid = nullptr;
            if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid))
            {
                user = sid;
                LocalFree(sid);
            }
        }
        CloseHandle(hToken);
    }
    // Without the user's SID there is no security descriptor, and the caller then gives up rather
    // than create the folder with default access.
    if (user.empty())
        return nullptr;
    // "P" protects the DACL from inheritance. OICI passes each entry to the files and folders made
    // inside, FA is full access, and BA and SY are administrators and SYSTEM.
    std::wstring sddl = L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
        return nullptr;
    return sd;
}

}  // namespace

std::wstring CopyFolder(const std::wstring& copy)
{
    // With no backslash, find_last_of gives npos and the whole string is returned.
    return copy.substr(0, copy.find_last_of(L'\\'));
}

bool StartTemporaryCopy(const std::wstring& program, const std::wstring& arguments, std::wstring& copy,
                        HANDLE& hProcess)
{
    hProcess = nullptr;
    std::vector<char> bytes;
    std::wstring temp = TempFolder();
    PSECURITY_DESCRIPTOR sd = PrivateSecurity();
    if (temp.empty() || !sd || !ReadWhole(program, bytes))
    {
        if (sd)
            LocalFree(sd);
        return false;
    }
    SECURITY_ATTRIBUTES sa = {sizeof sa, sd, FALSE};

    // A new folder: a name that exists already, whoever made it, is never used.
    std::wstring folder;
    // At most 16 names are tried; any error other than the name existing already ends the
    // attempts.
    for (int attempt = 0; attempt < 16 && folder.empty(); ++attempt)
    {
        std::wstring candidate = temp + RandomName();
        if (CreateDirectoryW(candidate.c_str(), &sa))
            folder = candidate;
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (folder.empty())
    {
        LocalFree(sd);
        return false;
    }

    copy = folder + L"\\uninstall.exe";
    HANDLE hWrite = CreateFileW(copy.c_str(), GENERIC_WRITE, 0, &sa, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The descriptor is freed here, once the last creation that uses it is done.
    LocalFree(sd);
    if (hWrite == INVALID_HANDLE_VALUE)
    {
        RemoveDirectoryW(folder.c_str());
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(hWrite, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    // The write handle is closed before the copy is reopened, since its share mode of 0 would
    // refuse the reopen. ok needs both the write and the close to succeed.
    ok = CloseHandle(hWrite) && ok;
    // Held with read access only and shared for reading only: nobody can write,
    // rename or delete the copy until the process runs from it.
    HANDLE hHold = ok ? CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                      : INVALID_HANDLE_VALUE;
    if (hHold != INVALID_HANDLE_VALUE)
    {
        // The path is quoted, so spaces in the temporary folder do not split it. The command is
        // passed as &cmd[0] because CreateProcessW may write into that buffer.
        std::wstring cmd = L"\"" + copy + L"\" " + arguments;
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        // Started by its full path as application name: nothing is searched for.
        if (CreateProcessW(copy.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
        {
            CloseHandle(pi.hThread);
            hProcess = pi.hProcess;
        }
        CloseHandle(hHold);
    }
    // The copy is deleted before its folder, since RemoveDirectoryW removes only an empty folder.
    if (!hProcess)
    {
        DeleteFileW(copy.c_str());
        RemoveDirectoryW(folder.c_str());
        return false;
    }
    return true;
}
