// What an earlier installation into the same folder left: the files its
// uninstall.ini recorded that are still there, for the new script to record
// again, so that one uninstall removes what every installation wrote.
#pragma once
#include <string>
#include <vector>

struct EarlierFile
{
    std::string path;          // as the earlier script wrote it
    std::wstring name;         // the file's name as the system keeps it (no 8.3 form)
    unsigned long long nSize = 0;
};

// The files that the earlier script (its bytes) recorded in the install folder
// (installDir, in the system's ANSI code page, ending in a backslash), that are
// there now and that no name in named stands for (names of files in the install
// folder that the new script records), each once, in the script's order.
// The script is taken only whole, and only when the uninstaller's reader accepts
// it and every line is one that this installer writes for this folder: its
// registry lines the installer's own, its folder lines the install folder or a
// group named for the product, its file lines files right in the install folder
// or the product's links, every path a plain one in the system's ANSI code page
// (as the uninstaller takes paths). Otherwise nothing is carried, and pError,
// if given, says why.
std::vector<EarlierFile> FilesToCarry(const std::string& earlier, const std::string& installDir,
                                      const std::vector<std::string>& named, std::string* pError = nullptr);
