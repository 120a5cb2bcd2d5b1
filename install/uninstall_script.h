// The uninstall script uninstall.ini: its opening and the writers of each kind of line.
#pragma once
#include <string>

#include <windows.h>

#include "app/product.h"

// Opens the shared script as <installDir><kScriptFileName> (installDir ends in a
// backslash): clears the attributes an earlier installation may have left, then
// creates or empties it, with a program file's rights, keeping what it held for
// EarlierScript. A link put under its name is neither followed nor changed
// (kErrorLinkedFile). The result is the open's, with the system's reason in
// pError; callers may ignore it.
bool OpenUninstallScript(const std::string& installDir, DWORD* pError = nullptr);

// The bytes of the script the last OpenUninstallScript replaced, as they were:
// the record of an earlier installation into the same folder, if any. Forget
// drops them once the install run has carried what it needs.
const std::string& EarlierScript();
void ForgetEarlierScript();

// True for the registry path of a J line this installer writes: the product's
// key, the uninstall entry's key and its DisplayName and UninstallString values.
bool IsRecordedRegistryPath(const std::string& path);

// True while the script is open; every writer below tests it and otherwise skips.
bool IsUninstallScriptOpen();

// Every writer hands its line to the system at once, so that a run that stops
// anywhere leaves what it recorded. FlushScript tries again to write what the
// disk could not take: 0 when every line is in the file (or no script is
// open), otherwise the system's reason.
DWORD FlushScript();
// Where the next line goes; TakeBackScriptTo cuts the script back there, to
// take back the line of a file that was not written after all.
ULONGLONG ScriptEnd();
void TakeBackScriptTo(ULONGLONG nEnd);

// "J0,2,<prefix>\<product>,": a registry key.
void WriteScriptKeyLine(const std::string& prefix);
// "J0,2,<prefix>\<product>\<value>,": a registry value.
void WriteScriptValueLine(const std::string& prefix, const std::string& valueName);
// "P0,<path>,0": a file.
void WriteScriptFileLine(const std::string& path);
// "U0,<path>,0": a folder, given without a trailing backslash.
void WriteScriptFolderLine(const std::string& path);

// The uninstaller's 20 message lines (kUninstallMessages), A10 (the product name) first.
void WriteMessageBlock();
