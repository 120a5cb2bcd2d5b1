#include "install/uninstall_script.h"

#include <windows.h>

#include "app/globals.h"
#include "install/folder_security.h"

namespace {
// What the script that this one replaced held: an earlier installation's record.
std::string s_earlier;

// "<prefix>\<product>": the registry key a J line names.
std::string KeyPath(const std::string& prefix)
{
    return prefix + "\\" + g_szProductName;
}

// Each line is handed to the system at once: a run that is killed leaves every
// line written so far in the file. A line the disk cannot take stays buffered
// for the next flush (ScriptOnDisk).
void WriteLine(const std::string& line)
{
    if (IsUninstallScriptOpen() && g_uninstallScript.WriteString(line + "\n"))
        g_uninstallScript.Flush();
}
}  // namespace

bool OpenUninstallScript(const std::string& installDir, DWORD* pError)
{
    std::string path = installDir + kScriptFileName;
    g_uninstallScript.Close();
    s_earlier.clear();
    // A link put under the script's name is left alone, its target's attributes too.
    DWORD dwError = CheckNotLinked(path);
    HANDLE hFile = INVALID_HANDLE_VALUE;
    if (dwError == ERROR_SUCCESS)
    {
        // A read-only or hidden script from an earlier installation must not stop this one.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        // Made as the framework's text file would make it (created or emptied,
        // not shared), with a program file's rights: nobody else may change the
        // record. What an earlier installation recorded is read first, through
        // the same handle.
        hFile = CreateProgramFile(path, dwError, &s_earlier);
    }
    if (pError)
        *pError = dwError;
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    g_uninstallScript.Attach(hFile, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText);
    return true;
}

const std::string& EarlierScript()
{
    return s_earlier;
}

void ForgetEarlierScript()
{
    s_earlier.clear();
}

bool IsRecordedRegistryPath(const std::string& path)
{
    const std::string entry = KeyPath(kUninstallKeyPrefix);
    return path == KeyPath(kProductKeyParent) || path == entry || path == entry + "\\" + kDisplayNameValue ||
           path == entry + "\\" + kUninstallStringValue;
}

bool IsUninstallScriptOpen()
{
    return g_uninstallScript.IsOpen();
}

DWORD FlushScript()
{
    if (!IsUninstallScriptOpen() || g_uninstallScript.Flush())
        return 0;
    return g_uninstallScript.GetError();
}

ULONGLONG ScriptEnd()
{
    return IsUninstallScriptOpen() ? g_uninstallScript.GetPosition() : 0;
}

void TakeBackScriptTo(ULONGLONG nEnd)
{
    if (IsUninstallScriptOpen())
        g_uninstallScript.SetLength(nEnd);
}

void WriteScriptKeyLine(const std::string& prefix)
{
    WriteLine("J0,2," + KeyPath(prefix) + ",");
}

void WriteScriptValueLine(const std::string& prefix, const std::string& valueName)
{
    WriteLine("J0,2," + KeyPath(prefix) + "\\" + valueName + ",");
}

void WriteScriptFileLine(const std::string& path)
{
    WriteLine("P0," + path + ",0");
}

void WriteScriptFolderLine(const std::string& path)
{
    WriteLine("U0," + path + ",0");
}

void WriteMessageBlock()
{
    if (!IsUninstallScriptOpen())
        return;
    for (const UninstallMessageText& message : kUninstallMessages)
    {
        // The first is the product's name; the "%s" in the others is written as it stands.
        const char* text = message.nNumber == kMsgProductName ? g_szProductName : message.pszText;
        WriteLine("A" + std::to_string(int(message.nNumber)) + "," + text);
    }
}
