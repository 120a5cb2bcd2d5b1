#include "install/uninstall_script.h"

#include <windows.h>

#include "app/globals.h"

namespace {
void WriteLine(const std::string& line)
{
    if (IsUninstallScriptOpen())
        g_uninstallScript.WriteString(line + "\n");
}
}  // namespace

bool OpenUninstallScript(const std::string& installDir)
{
    std::string path = installDir + kScriptFileName;
    // A read-only or hidden script from an earlier installation must not stop this one.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return g_uninstallScript.Open(path.c_str(),
                                  CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText) != FALSE;
}

bool IsUninstallScriptOpen()
{
    return g_uninstallScript.IsOpen();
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
