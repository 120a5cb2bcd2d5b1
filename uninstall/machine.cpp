#include "uninstall/machine.h"

namespace {

DWORD Result(BOOL bDone)
{
    return bDone ? ERROR_SUCCESS : GetLastError();
}

}  // namespace

DWORD CSystemMachine::GetAttributes(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str());
}

std::wstring CSystemMachine::GetLongPath(const std::wstring& path)
{
    DWORD n = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (n == 0)
        return std::wstring();
    std::wstring buffer(n, L'\0');
    DWORD got = GetLongPathNameW(path.c_str(), &buffer[0], n);
    if (got == 0 || got >= n)
        return std::wstring();
    buffer.resize(got);
    return buffer;
}

DWORD CSystemMachine::RemoveFile(const std::wstring& path)
{
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return Result(DeleteFileW(path.c_str()));
}

DWORD CSystemMachine::RemoveFolder(const std::wstring& path)
{
    return Result(RemoveDirectoryW(path.c_str()));
}

DWORD CSystemMachine::RemoveAtNextStart(const std::wstring& path)
{
    return Result(MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
}

DWORD CSystemMachine::RemoveValue(const std::string& key, const std::string& value)
{
    HKEY h;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &h);
    if (result != ERROR_SUCCESS)
        return DWORD(result);
    result = RegDeleteValueA(h, value.c_str());
    RegCloseKey(h);
    return DWORD(result);
}

DWORD CSystemMachine::RemoveKey(const std::string& key)
{
    return DWORD(RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str()));
}

DWORD CSystemMachine::RemoveEmptyKey(const std::string& key)
{
    HKEY h;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h);
    if (result != ERROR_SUCCESS)
        return DWORD(result);
    DWORD subkeys = 1, values = 1;
    result = RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr);
    RegCloseKey(h);
    if (result != ERROR_SUCCESS)
        return DWORD(result);
    if (subkeys != 0 || values != 0)
        return ERROR_DIR_NOT_EMPTY;
    return DWORD(RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str()));
}
