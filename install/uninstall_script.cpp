#include "install/uninstall_script.h"

#include <windows.h>

#include "app/globals.h"
#include "install/folder_security.h"

namespace {
// Each line is handed to the system at once: a run that is killed leaves every
// line written so far in the file. A line the disk cannot take stays buffered
// for the next flush (ScriptOnDisk).
void WriteLine(const std::string& line)
{
    if (IsUninstallScriptOpen() && g_uninstallScript.WriteString(line + "\n"))
        g_uninstallScript.Flush();
}
}  // namespace

bool OpenUninstallScript(const std::string& installDir)
{
    std::string path = installDir + kScriptFileName;
    // A read-only or hidden script from an earlier installation must not stop this one.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Made as the framework's text file would make it (created or truncated, not
    // shared), with a program file's rights: nobody else may change the record.
    g_uninstallScript.Close();
    DWORD dwError = 0;
    HANDLE hFile = CreateProgramFile(path, dwError);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    g_uninstallScript.Attach(hFile, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText);
    return true;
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
    WriteLine("J0,2," + prefix + "\\" + g_szProductName + ",");
}

void WriteScriptValueLine(const std::string& prefix, const std::string& valueName)
{
    WriteLine("J0,2," + prefix + "\\" + g_szProductName + "\\" + valueName + ",");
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
