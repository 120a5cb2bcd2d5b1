// Measures installations under Wine for scripts/bench, one per process:
//   install_bench setup <setup.exe>   walks the wizard with the default answers
//       (the install folder must exist, so no question interrupts the clock) and
//       times Next on the destination page until the finish page shows
//   install_bench run <command line>  times a program from start to exit
// Prints one line: "ms=<milliseconds> peak=<bytes> [private=<bytes>] exit=<code>".
// peak is the process's peak working set as the system reports it (under Wine,
// the peak resident size of the whole emulated process); private, for setup.exe,
// the largest private memory seen while it installed.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "tests/support/ui_driver.h"

namespace {
const DWORD kWait = 600000;

double Now()
{
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / double(freq.QuadPart);
}

bool PageHas(HWND wizard, int id)
{
    HWND page = ActivePage(wizard);
    return page && GetDlgItem(page, id);
}

// The finish page: its message line, none of the other pages' own controls,
// and the sheet's Finish button usable.
bool OnFinishPage(HWND wizard)
{
    HWND page = ActivePage(wizard);
    HWND finish = GetDlgItem(wizard, 12325);
    return page && GetDlgItem(page, 1009) && !GetDlgItem(page, 1003) && !GetDlgItem(page, 1014) &&
           !GetDlgItem(page, 1016) && finish && IsWindowVisible(finish) && IsWindowEnabled(finish);
}

// The clock's resolution is the poll period.
const DWORD kPollMs = 10;

SIZE_T PeakWorkingSet(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    return GetProcessMemoryInfo(process, &pmc, sizeof pmc) ? pmc.PeakWorkingSetSize : 0;
}

// Private memory now (Wine reports the resident anonymous memory); sampled at
// every poll, its largest value is the peak of what the process itself holds.
SIZE_T PrivateBytes(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    return GetProcessMemoryInfo(process, &pmc, sizeof pmc) ? pmc.PagefileUsage : 0;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "install_bench: %s\n", what);
    return 1;
}

int TimeSetup(const std::string& exe)
{
    DrivenProcess setup("\"" + exe + "\"");
    if (!setup.started())
        return Fail("setup.exe did not start");
    HWND wizard = WaitForTopWindow(setup.pid(), 12323, kWait);
    if (!wizard || !WaitUntil([&] { return PageHas(wizard, 1003); }, kWait, kPollMs))
        return Fail("the wizard did not appear");
    ClickButton(wizard, 12324);
    if (!WaitUntil([&] { return PageHas(wizard, 1014); }, kWait, kPollMs))
        return Fail("no destination page");

    double start = Now();
    ClickButton(wizard, 12324);
    SIZE_T nPrivate = 0;
    bool done = WaitUntil(
        [&] {
            SIZE_T n = PrivateBytes(setup.handle());
            if (n > nPrivate)
                nPrivate = n;
            if (!NoMessageBox(setup.pid()))
                return true;
            return OnFinishPage(wizard);
        },
        kWait, kPollMs);
    double ms = Now() - start;
    MessageBoxSeen box = WaitForMessageBox(setup.pid(), 0);
    if (box.hwnd)
    {
        std::fprintf(stderr, "install_bench: setup.exe shows \"%s\": \"%s\"\n", box.caption.c_str(),
                     box.text.c_str());
        return 1;
    }
    if (!done || !OnFinishPage(wizard))
        return Fail("no finish page");
    SIZE_T peak = PeakWorkingSet(setup.handle());
    ClickButton(wizard, 12325);
    if (!setup.WaitForExit(kWait))
        return Fail("setup.exe did not end after Finish");
    DWORD code = 0;
    GetExitCodeProcess(setup.handle(), &code);
    std::printf("ms=%.1f peak=%lu private=%lu exit=%lu\n", ms, (unsigned long)peak, (unsigned long)nPrivate,
                (unsigned long)code);
    return 0;
}

int TimeProgram(const std::string& commandLine)
{
    double start = Now();
    DrivenProcess program(commandLine);
    if (!program.started())
        return Fail("the program did not start");
    if (!program.WaitForExit(kWait))
        return Fail("the program did not end");
    double ms = Now() - start;
    DWORD code = 0;
    GetExitCodeProcess(program.handle(), &code);
    std::printf("ms=%.1f peak=%lu exit=%lu\n", ms, (unsigned long)PeakWorkingSet(program.handle()),
                (unsigned long)code);
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "setup")
        return TimeSetup(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "run")
        return TimeProgram(argv[2]);
    return Fail("usage: install_bench setup <setup.exe> | run <command line>");
}
