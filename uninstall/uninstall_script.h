// Reading uninstall.ini: the lines an installation left, checked for their form
// before anything is trusted. Bytes in, lines out: no I/O and no window, so
// that whatever reads a script (setup.exe too) takes it the same way.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "app/product.h"

// One J, P or U line.
struct ScriptLine
{
    int nLine = 0;      // 1 for the first line of the file
    char kind = 0;      // 'J' registry path, 'P' file, 'U' folder
    std::string path;   // as written, in the system's ANSI code page
};

struct UninstallScript
{
    std::vector<ScriptLine> lines;  // in script order
    // A lines, number and text, in script order; the built-in texts when the script has none.
    std::vector<std::pair<int, std::string>> messages;
    // False when the installation stopped before it wrote the message block:
    // the lines then record only part of what it made.
    bool bComplete = false;

    // The message's text with its first "%s" filled in; empty for an unknown number.
    std::string Message(int nNumber, const std::string& fill = std::string()) const;
};

// Parses the bytes of an uninstall script. A script must start with the product's
// key line, end every line with CR LF, and either end with the installer's whole
// message block or have no message line at all (an installation cut short). On
// failure returns false with the first problem in error ("line 3 ..."); nothing
// of the script is trusted then.
bool ParseUninstallScript(const std::string& bytes, UninstallScript& script, std::string& error);
