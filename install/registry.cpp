/*
 * Wraps one registry key handle: SetRootKey picks one of four predefined roots, Open creates or
 * opens a subkey under it and keeps the handle in m_hKey, the setters write values through that
 * handle, and Close or the destructor releases it. The two free writers use it under
 * HKEY_LOCAL_MACHINE to record the code page and the product's uninstall entry. Open has to
 * succeed before the setters are called, because they use m_hKey as it stands.
 */
#include "install/registry.h"

#include "app/globals.h"
#include "app/product.h"
#include "install/uninstall_script.h"

CRegistryKey::~CRegistryKey()
{
    Close();
}

BOOL CRegistryKey::SetRootKey(HKEY hRootKey)
{
    // Any other handle is refused, and the root keeps its earlier value, which is
    // HKEY_CURRENT_USER by default.
    if (hRootKey != HKEY_CLASSES_ROOT && hRootKey != HKEY_CURRENT_USER && hRootKey != HKEY_LOCAL_MACHINE &&
        hRootKey != HKEY_USERS)
        return FALSE;
    m_hRootKey = hRootKey;
    return TRUE;
}

BOOL CRegistryKey::Open(std::string path, BOOL bCreate)
{
    // Closing first means a failed Open leaves m_hKey null instead of still holding the earlier
    // key.
    Close();
    HKEY hKey = nullptr;
    LONG result;
    if (bCreate)
    {
        DWORD disposition = 0;
        result = RegCreateKeyExA(m_hRootKey, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &hKey, &disposition);
    }
    else
    {
        result = RegOpenKeyExA(m_hRootKey, path.c_str(), 0, KEY_READ | KEY_WRITE, &hKey);
    }
    if (result != ERROR_SUCCESS)
        return FALSE;
    m_hKey = hKey;
    return TRUE;
}

BOOL CRegistryKey::SetString(std::string name, std::string value)
{
    if (value.size() > 254)
        return FALSE;
    // The byte count includes the terminating zero, so a 254-character value is written as 255
    // bytes, and a 255-character value is refused above.
    return RegSetValueExA(m_hKey, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD(value.size() + 1)) == ERROR_SUCCESS;
}

BOOL CRegistryKey::SetNumber(std::string name, DWORD value)
{
    return RegSetValueExA(m_hKey, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

void CRegistryKey::Close()
{
    if (m_hKey)
    {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
}

BOOL WriteLanguageValue(int nCodePage)
{
    CRegistryKey key;
    key.SetRootKey(HKEY_LOCAL_MACHINE);
    if (key.Open(kLanguageKey, TRUE))
    {
        key.SetNumber(kLanguageValue, DWORD(nCodePage));
        key.Close();
    }
    // This is TRUE whether or not the key could be opened.
    return TRUE;
}

BOOL WriteUninstallEntry()
{
    CRegistryKey key;
    key.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!key.Open(std::string(kUninstallKeyPrefix) + "\\" + g_szProductName, TRUE))
        return FALSE;
    // The results of the value writes are not checked, so TRUE only means that the key opened.
    key.SetString(kDisplayNameValue, g_szProductName);
    // Quoted: the system would otherwise try each space-separated beginning of an
    // unquoted path as a program first (D:\Program.exe for D:\Program Files\...).
    key.SetString(kUninstallStringValue, "\"" + g_strInstallDir + kUninstallerFileName + "\"");
    key.Close();
    return TRUE;
}
