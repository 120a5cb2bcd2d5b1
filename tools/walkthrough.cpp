// Walks setup.exe through its four pages with the default answers, as a user
// would, and keeps what it saw: a picture of every page, the uninstall script,
// the registry values and the list of installed files.
//   walkthrough <setup.exe> <output folder>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/ui_driver.h"

namespace {
// Two minutes in milliseconds: the limit for every wait below, from the wizard appearing to
// setup.exe exiting.
const DWORD kWait = 120000;

// Whether the page that ActivePage returns holds a control with this id. It is false when there is
// no page. The pages are told apart only by such ids.
bool PageHas(HWND wizard, int id)
{
    HWND page = ActivePage(wizard);
    return page && GetDlgItem(page, id);
}

// Reads one value as a line for the report. A REG_DWORD appears as its number and any other type
// as text. When the key or the value cannot be read, the line says "(missing)", so every value
// asked for gets a line.
std::string RegText(HKEY root, const char* key, const char* value)
{
    HKEY h;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "(missing)";
    // Zeroed so that text shorter than the buffer stays terminated.
    BYTE data[1024] = {};
    DWORD size = sizeof data, type = 0;
    LONG r = RegQueryValueExA(h, value, nullptr, &type, data, &size);
    RegCloseKey(h);
    if (r != ERROR_SUCCESS)
        return "(missing)";
    if (type == REG_DWORD)
        return "REG_DWORD " + std::to_string(*reinterpret_cast<DWORD*>(data));
    return "REG_SZ " + std::string(reinterpret_cast<char*>(data));
}

// Writes one line per entry directly inside folder, subfolders included, with the low 32 bits of
// its size. It does not recurse, and it writes nothing when the folder cannot be listed.
void ListFiles(const std::string& folder, std::ofstream& out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do
    {
        // Skips every name that begins with a dot, which takes out "." and "..".
        if (fd.cFileName[0] != '.')
            out << folder << "\\" << fd.cFileName << "  " << fd.nFileSizeLow << " bytes\r\n";
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

// Prints the reason to stderr and gives exit code 1, so each failing step ends main with a single
// return.
int Fail(const char* what)
{
    std::fprintf(stderr, "walkthrough: %s\n", what);
    return 1;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: walkthrough <setup.exe> <output folder>");
    std::string out = argv[2];
    // The result is not checked, so an output folder that already exists is reused.
    CreateDirectoryA(out.c_str(), nullptr);

    // Quoted so that a path with blanks stays one program name.
    DrivenProcess setup(std::string("\"") + argv[1] + "\"");
    HWND wizard = WaitForTopWindow(setup.pid(), 12323, kWait);
    // Both waits share kWait. The wizard counts as shown only once its page holds control 1003.
    if (!wizard || !WaitUntil([&] { return PageHas(wizard, 1003); }, kWait))
        return Fail("the wizard did not appear");
    Sleep(500);
    SaveWindowPicture(wizard, out + "\\1-licence.bmp");

    // The same button, 12324, is pressed on each page. The wait below tells by control 1014 that
    // the next page came up.
    ClickButton(wizard, 12324);
    if (!WaitUntil([&] { return PageHas(wizard, 1014); }, kWait))
        return Fail("no destination page");
    Sleep(500);
    SaveWindowPicture(wizard, out + "\\2-destination.bmp");

    ClickButton(wizard, 12324);
    // The message box is optional. When none appears within kWait, ask.hwnd is empty and the
    // walkthrough goes on without its picture.
    MessageBoxSeen ask = WaitForMessageBox(setup.pid(), kWait);
    if (ask.hwnd)
    {
        SaveWindowPicture(ask.hwnd, out + "\\2b-create-folder.bmp");
        Answer(ask, IDYES);
    }
    // The progress page may pass too quickly to be caught. sawProgress limits it to one picture,
    // and a missed one is no failure.
    bool sawProgress = false;
    WaitUntil(
        [&] {
            if (PageHas(wizard, 1016) && !sawProgress)
            {
                SaveWindowPicture(wizard, out + "\\3-progress.bmp");
                sawProgress = true;
            }
            // The wait is done once the page with 1009 shows and the one with 1014 no longer does.
            return PageHas(wizard, 1009) && !PageHas(wizard, 1014);
        },
        kWait);
    // The wait's own result is ignored. This check decides, so a timeout ends here.
    if (!PageHas(wizard, 1009))
        return Fail("no finish page");
    Sleep(500);
    SaveWindowPicture(wizard, out + "\\4-finish.bmp");
    // setup.exe must exit within kWait after this press before the installed result is read.
    ClickButton(wizard, 12325);
    if (!setup.WaitForExit(kWait))
        return Fail("setup.exe did not end after Finish");

    // The walkthrough never changes the destination, so results are read from this fixed folder.
    const std::string dir = "D:\\Program Files\\Ostrevan4.1C";
    // FALSE lets the copy overwrite an earlier uninstall.ini in the output folder. A failed copy
    // is not reported.
    CopyFileA((dir + "\\uninstall.ini").c_str(), (out + "\\uninstall.ini").c_str(), FALSE);
    // Binary mode, so the "\r\n" endings are written as they stand.
    std::ofstream report(out + "\\installed.txt", std::ios::binary);
    report << "Files in " << dir << ":\r\n";
    ListFiles(dir, report);
    report << "\r\nHKLM\\SOFTWARE\\Korvalend Server  Language = "
           << RegText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvalend Server", "Language") << "\r\n";
    // Each value is read on its own, so one that is missing gives "(missing)" and the rest are
    // still listed.
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C";
    for (const char* value : {"DisplayName", "UninstallString", "DisplayIcon", "DisplayVersion", "Publisher",
                              "InstallLocation", "EstimatedSize", "NoModify", "NoRepair"})
        report << "HKLM\\" << key << "  " << value << " = " << RegText(HKEY_LOCAL_MACHINE, key, value) << "\r\n";
    std::printf("walkthrough: installed; results in %s\n", out.c_str());
    return 0;
}
