/*
 * Builds the product's Start-menu group and desktop shortcut through the shell's link object, and
 * records each link and the group in the uninstall script. CreateShortcuts finds the common
 * Programs and desktop folders, builds each target from the install folder and each link from the
 * folder plus the product table's names, and then appends the uninstaller's message block. It
 * joins g_strInstallDir and the target names with no separator, so the install folder must end in
 * a backslash; COM must already be initialised for CoCreateInstance to succeed.
 */
#include "install/shortcuts.h"

#include <string>

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "app/globals.h"
#include "app/product.h"
#include "framework/code_page.h"
#include "install/uninstall_script.h"

namespace {

bool SpecialFolder(int csidl, std::string& path)
{
    char buffer[MAX_PATH + 1] = {};
    // FALSE for the create flag means a missing special folder makes this fail instead of being
    // created.
    if (!SHGetSpecialFolderPathA(nullptr, buffer, csidl, FALSE))
        return false;
    path = buffer;
    return true;
}

}  // namespace

BOOL CreateShellLink(const char* pszTarget, const char* pszLink)
{
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return FALSE;
    link->SetPath(pszTarget);

    IPersistFile* file = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
    {
        link->Release();
        return FALSE;
    }
    // Read as the ANSI calls read it; a link path the system cannot convert is
    // not saved anywhere.
    std::wstring widePath = WidenLossy(pszLink, CP_ACP);
    if (!widePath.empty())
        file->Save(widePath.c_str(), 2);
    file->Release();
    link->Release();
    return TRUE;
}

BOOL CreateShortcuts()
{
    std::string programs;
    if (!SpecialFolder(CSIDL_COMMON_PROGRAMS, programs))
        return FALSE;
    // This makes exactly one separator come before the product name, whether or not the system's
    // path already ended in one.
    if (programs.empty() || programs.back() != '\\')
        programs += '\\';

    std::string group = programs + g_szProductName;
    CreateDirectoryA(group.c_str(), nullptr);  // an existing group is reused

    // The link names are the product's fixed ones, not the language tables' slots 11 to 13.
    for (const ProductShortcut& row : kShortcuts)
    {
        std::string target = g_strInstallDir + row.pszTarget;
        std::string link = group + "\\" + row.pszLink;
        CreateShellLink(target.c_str(), link.c_str());
        // Each link is recorded even when CreateShellLink failed, because its result is not looked
        // at.
        WriteScriptFileLine(link);
    }
    WriteScriptFolderLine(programs + g_szProductName);

    std::string desktop;
    // A failure here returns after the group links are made and recorded, but before the desktop
    // link and the message block are written.
    if (!SpecialFolder(CSIDL_DESKTOPDIRECTORY, desktop))
        return FALSE;
    std::string target = g_strInstallDir + kDesktopShortcut.pszTarget;
    std::string link = desktop + "\\" + kDesktopShortcut.pszLink;
    CreateShellLink(target.c_str(), link.c_str());
    WriteScriptFileLine(link);

    WriteMessageBlock();
    return TRUE;
}
