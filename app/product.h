// The product facts both programs must agree on; in app/ because the installer's shared state is made from them.
// uninstall.exe and the tests compile this header as well: a fact changed here changes in both programs.
#pragma once

// The product's display name: install folder, Start-menu group, uninstall entry, captions.
#define PRODUCT_NAME_TEXT "Ostrevan4.1C"
inline constexpr char kProductName[] = PRODUCT_NAME_TEXT;

// Registry keys and values, all under HKEY_LOCAL_MACHINE. The script's first
// line names the product's key, "<kProductKeyParent>\<kProductName>".
inline constexpr char kProductKeyParent[] = "SOFTWARE";
// The product's user-interface language: the code page, a REG_DWORD.
inline constexpr char kLanguageKey[] = "SOFTWARE\\Korvalend Server";
inline constexpr char kLanguageValue[] = "Language";
// The entry in the installed-programs list: "<kUninstallKeyPrefix>\<kProductName>".
inline constexpr char kUninstallKeyPrefix[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char kDisplayNameValue[] = "DisplayName";
inline constexpr char kUninstallStringValue[] = "UninstallString";

// Files in the install folder.
inline constexpr char kScriptFileName[] = "uninstall.ini";
inline constexpr char kUninstallerFileName[] = "uninstall.exe";

// The shortcuts. The group, a folder named kProductName in the Programs folder
// of all users, holds one link for each row; the desktop gets the first row's.
// Link names are fixed bytes in code page 936, handed to the system as ANSI text.
struct ProductShortcut
{
    const char* pszTarget;  // a file in the install folder
    const char* pszLink;
};
inline constexpr ProductShortcut kShortcuts[] = {
    {"Tarvexion.exe", "Ostrevware.lnk"},
    {"Help.chm", "\xB0\xEF\xD6\xFA.lnk"},              // 帮助.lnk
    {kUninstallerFileName, "\xD0\xB6\xD4\xD8.lnk"},  // 卸载.lnk
};
inline constexpr const ProductShortcut& kDesktopShortcut = kShortcuts[0];

// The uninstaller's messages: the script's A lines carry them by these numbers,
// in this order, as its message block. The uninstaller refuses a block that is
// not exactly this sequence, and shows these texts when a script has no block.
enum UninstallMessage
{
    kMsgProductName = 10,
    kMsgOk = 13,
    kMsgCannotCopy = 36,
    kMsgRemovingFiles = 42,
    kMsgConfirm = 43,  // %s: the product's name
    kMsgRemove = 44,
    kMsgRemoveAll = 45,
    kMsgClose = 46,
    kMsgRemovedAfterRestart = 47,  // %s: a file
    kMsgTitle = 48,
    kMsgCannotProcess = 49,
    kMsgSucceeded = 50,
    kMsgStillDelete = 51,
    kMsgRetryRemove = 52,  // %s: a file
    kMsgFoldersKept = 53,  // follows the folders that stay
    kMsgRemovingKeys = 54,
    kMsgDeletingIniRecords = 55,
    kMsgWaiting = 58,
    kMsgConfirmTerminate = 80,
    kMsgChecking = 81,
};
struct UninstallMessageText
{
    UninstallMessage nNumber;
    const char* pszText;  // a "%s" in it is the uninstaller's to fill in
};
inline constexpr UninstallMessageText kUninstallMessages[] = {
    {kMsgProductName, PRODUCT_NAME_TEXT},
    {kMsgOk, "OK"},
    {kMsgCannotCopy, "Can't copy file %s to %s"},
    {kMsgRemovingFiles, "Removing files ..."},
    {kMsgConfirm, "Are you sure you want uninstall %s?"},
    {kMsgRemove, "Remove"},
    {kMsgRemoveAll, "Remove all"},
    {kMsgClose, "Close"},
    {kMsgRemovedAfterRestart, "%s will be removed after restart"},
    {kMsgTitle, "Uninstall"},
    {kMsgCannotProcess, "Can't process %s"},
    {kMsgSucceeded, "Uninstall succeed!"},
    {kMsgStillDelete, "Future other application procedure or you will possibly need %s.Do you still delete them?"},
    {kMsgRetryRemove, "Can't remove %s,retry?"},
    {kMsgFoldersKept,
     "The files created befor(or after) install, and future other application procedure or you will possibly need "
     "them"},
    {kMsgRemovingKeys, "Removing registry keys..."},
    {kMsgDeletingIniRecords, "Deleting records in INI files..."},
    {kMsgWaiting, "Waiting..."},
    {kMsgConfirmTerminate, "Are you sure you want terminate the uninstall\xA3\xBF"},  // a full-width "?" (GBK)
    {kMsgChecking, "Checking the installed program..."},
};
