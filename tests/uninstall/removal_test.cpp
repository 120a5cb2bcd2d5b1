// The uninstaller's removal on a machine of the test's own: what it does in
// which order, its questions, what it leaves and why, and its last message.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "framework/code_page.h"
#include "framework/system_error.h"
#include "tests/support/product_script.h"
#include "tests/uninstall/fake_machine.h"
#include "uninstall/removal.h"
#include "uninstall/removal_plan.h"
#include "uninstall/removal_report.h"
#include "uninstall/uninstall_script.h"

namespace {

const char kEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C";
const char kLanguage[] = "SOFTWARE\\Korvalend Server";
const char kSucceeded[] = "Uninstall succeed!";
const char kFoldersKept[] =
    "The files created befor(or after) install, and future other application procedure or you will possibly need them";
// The running program when it is the temporary copy, outside the install folder.
const wchar_t kCopy[] = L"C:\\Temp\\Ostrevan-uninstall-0\\uninstall.exe";

// Answers the questions as the test says and writes down what it was shown.
class CRecordingView final : public CRemovalView
{
public:
    void ShowStep(const std::string& text, int nDone, int nTotal) override
    {
        steps.push_back(text + " " + std::to_string(nDone) + "/" + std::to_string(nTotal));
    }
    bool AskRetry(const std::string& question) override
    {
        questions.push_back(question);
        if (onAsk)
            onAsk();
        if (answers.empty())
        {
            ADD_FAILURE() << "not expected: " << question;
            return false;
        }
        bool bYes = answers.front();
        answers.erase(answers.begin());
        return bYes;
    }

    std::vector<bool> answers;  // true: Yes
    std::vector<std::string> questions, steps;
    std::function<void()> onAsk;  // what someone else does while the question shows
};

std::vector<std::string> Lines(const std::string& script)
{
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = script.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(script.substr(start, end - start + 2));
    return lines;
}

std::string Describe(const Leftover& left)
{
    static const char* const kKinds[] = {"file", "folder", "value", "key"};
    std::string text = std::string(kKinds[left.kind]) + " " + left.shown + " " + std::to_string(left.dwError);
    if (left.bChanged)
        text += " changed";
    if (left.bRunning)
        text += " running";
    if (left.nextStart == Leftover::kAsked)
        text += " next start " + std::to_string(left.dwNextStartError);
    else if (left.nextStart == Leftover::kNotSafe)
        text += " next start not safe";
    return text;
}

// The system's words for an error, as the last message has them.
std::string Reason(DWORD dwError)
{
    return NarrowLossy(SystemReason(dwError), CP_ACP);
}

std::vector<std::string> Describe(const RemovalResult& result)
{
    std::vector<std::string> lines;
    for (const Leftover& left : result.leftovers)
        lines.push_back(Describe(left));
    return lines;
}

// The product installed into C:\P on a machine of the test's own.
class RemovalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        machine = CFakeMachine();
        const std::wstring group = L"C:\\Programs\\Ostrevan4.1C";
        machine.folders = {L"C:\\P", L"C:\\Programs", group, L"C:\\Desktop"};
        for (const wchar_t* name : {L"Tarvexion.exe", L"Help.chm", L"uninstall.exe", L"SpecsList.ini",
                                    L"Tarvexion.dll", L"uninstall.ini"})
            machine.files.insert(std::wstring(L"C:\\P\\") + name);
        for (const char* link : {"Ostrevware.lnk", "\xB0\xEF\xD6\xFA.lnk", "\xD0\xB6\xD4\xD8.lnk"})
            machine.files.insert(group + L"\\" + WidenLossy(link, CP_ACP));
        machine.files.insert(L"C:\\Desktop\\Ostrevware.lnk");
        machine.keys = {kEntry, kLanguage};
        machine.values = {std::string(kEntry) + "\\DisplayName", std::string(kEntry) + "\\UninstallString",
                          std::string(kLanguage) + "\\Language"};
        places.installDir = L"C:\\P";
        places.programs = L"C:\\Programs";
        places.desktops = {L"C:\\Desktop"};
    }

    // The product's script, or its first nLines lines; planned on the machine as it is.
    void Plan(size_t nLines = 0)
    {
        std::vector<std::string> lines = Lines(ExpectedProductScript("C:\\P\\", "C:\\Programs", "C:\\Desktop"));
        std::string bytes;
        for (size_t i = 0; i < lines.size() && (nLines == 0 || i < nLines); ++i)
            bytes += lines[i];
        std::string error;
        ASSERT_TRUE(ParseUninstallScript(bytes, script, error)) << error;
        ASSERT_TRUE(PlanRemoval(script, places, machine, plan, error)) << error;
    }

    RemovalResult Remove(const std::wstring& self = kCopy)
    {
        machine.log.clear();
        return CarryOutRemoval(script, plan, self, machine, view);
    }

    CFakeMachine machine;
    CRecordingView view;
    Places places;
    UninstallScript script;
    RemovalPlan plan;
};

TEST_F(RemovalTest, FilesThenRegistryThenScriptThenFolders)
{
    Plan();
    RemovalResult result = Remove();
    EXPECT_TRUE(result.leftovers.empty());
    // The shortcuts' names are not ASCII; the fake writes them as it can.
    const std::string help = "file C:\\Programs\\Ostrevan4.1C\\" +
                             CFakeMachine::Text(WidenLossy("\xB0\xEF\xD6\xFA.lnk", CP_ACP));
    const std::string uninstall = "file C:\\Programs\\Ostrevan4.1C\\" +
                                  CFakeMachine::Text(WidenLossy("\xD0\xB6\xD4\xD8.lnk", CP_ACP));
    const std::vector<std::string> expected = {
        "file C:\\P\\Tarvexion.exe",
        "file C:\\P\\Help.chm",
        "file C:\\P\\uninstall.exe",
        "file C:\\P\\SpecsList.ini",
        "file C:\\P\\Tarvexion.dll",
        // Named again, and never installed: nothing there to remove.
        "file C:\\Programs\\Ostrevan4.1C\\Ostrevware.lnk",
        help,
        uninstall,
        "file C:\\Desktop\\Ostrevware.lnk",
        std::string("value ") + kEntry + "\\DisplayName",
        std::string("value ") + kEntry + "\\UninstallString",
        "value SOFTWARE\\Korvalend Server\\Language",
        "empty key SOFTWARE\\Korvalend Server",
        "key SOFTWARE\\Ostrevan4.1C",
        std::string("key ") + kEntry,
        "file C:\\P\\uninstall.ini",
        "folder C:\\P",
        "folder C:\\Programs\\Ostrevan4.1C",
    };
    EXPECT_EQ(machine.log, expected);
    EXPECT_TRUE(machine.files.empty());
    EXPECT_EQ(machine.folders, (std::set<std::wstring>{L"C:\\Programs", L"C:\\Desktop"}));
    EXPECT_TRUE(machine.keys.empty());
    EXPECT_TRUE(machine.values.empty());
    EXPECT_TRUE(machine.atNextStart.empty());
    EXPECT_EQ(RemovalReport(script, plan, result), kSucceeded);
    EXPECT_EQ(machine.OpenHandles(), 0u) << "every folder let go";
    EXPECT_EQ(machine.nBadHandles, 0);
    // 12 files, 2 values, 2 keys, 2 folders and the script: 19 steps.
    ASSERT_EQ(view.steps.size(), 16u);
    EXPECT_EQ(view.steps.front(), "Removing files ... 0/19");
    EXPECT_EQ(view.steps[1], "Removing files ...  C:\\P\\Tarvexion.exe 1/19");
    EXPECT_EQ(view.steps[12], "Removing registry keys... 12/19");
    EXPECT_EQ(view.steps[13], "Removing files ...  C:\\P 18/19");
    EXPECT_EQ(view.steps.back(), "Uninstall succeed! 19/19");
}

TEST_F(RemovalTest, WhatWillNotGoIsAskedAboutLeftAndReported)
{
    const std::string dll = "C:\\P\\Tarvexion.dll";
    const std::string retry = "Can't remove " + dll + ",retry?";
    const std::string incomplete = "\nOstrevan4.1C was not removed completely.";
    const std::string folderStays = "C:\\P\n    " + Reason(ERROR_DIR_NOT_EMPTY) + "\n";
    const std::string folderWaits = folderStays + "    C:\\P will be removed after restart\n";
    const struct
    {
        const char* what;
        std::function<void(CFakeMachine&)> arrange;
        std::vector<bool> answers;
        size_t nQuestions;                   // each the retry question for the dll
        std::vector<std::string> leftovers;  // Describe()d
        std::string report;
    } cases[] = {
        {"a delete refused once, then retried",
         [&](CFakeMachine& m) { m.failures["file " + dll] = {ERROR_ACCESS_DENIED}; }, {true}, 1, {}, kSucceeded},
        {"a file in use, answered No: it goes at the next start, and so does its folder",
         [&](CFakeMachine& m) { m.failures["open " + dll] = {ERROR_SHARING_VIOLATION}; },
         {false}, 1, {"file " + dll + " 32 next start 0", "folder C:\\P 145 next start 0"},
         "Not removed:\n" + dll + "\n    " + Reason(ERROR_SHARING_VIOLATION) + "\n    " + dll +
             " will be removed after restart\n" + folderWaits + incomplete},
        {"refused twice, Yes and then No", [&](CFakeMachine& m) { m.failures["file " + dll] = {5, 5}; },
         {true, false}, 2, {"file " + dll + " 5 next start 0", "folder C:\\P 145 next start 0"},
         "Not removed:\n" + dll + "\n    " + Reason(5) + "\n    " + dll + " will be removed after restart\n" +
             folderWaits + incomplete},
        // Once taken for "already gone".
        {"access denied when opening it is no file gone",
         [&](CFakeMachine& m) { m.failures["open " + dll] = {ERROR_ACCESS_DENIED}; },
         {false}, 1, {"file " + dll + " 5 next start 0", "folder C:\\P 145 next start 0"},
         "Not removed:\n" + dll + "\n    " + Reason(5) + "\n    " + dll + " will be removed after restart\n" +
             folderWaits + incomplete},
        // Once dropped from the last message.
        {"a file Windows will not delete at its next start either",
         [&](CFakeMachine& m) {
             m.failures["file " + dll] = {ERROR_ACCESS_DENIED};
             m.failures["next start " + dll] = {ERROR_ACCESS_DENIED};
         },
         {false}, 1, {"file " + dll + " 5 next start 5", "folder C:\\P 145"},
         "Not removed:\n" + dll + "\n    " + Reason(5) + "\n    Windows will not remove it at its next start either: " +
             Reason(5) + "\n" + folderStays + kFoldersKept + "\n" + incomplete},
        {"a folder others may change: the file is not left to the next start",
         [&](CFakeMachine& m) {
             m.failures["open " + dll] = {ERROR_SHARING_VIOLATION};
             m.othersRights[L"C:\\P"] = FILE_ADD_FILE;
         },
         {false}, 1, {"file " + dll + " 32 next start not safe", "folder C:\\P 145"},
         "Not removed:\n" + dll + "\n    " + Reason(ERROR_SHARING_VIOLATION) +
             "\n    It is not left to the next start of Windows: others than administrators can change the folders on "
             "its way.\n" +
             folderStays + kFoldersKept + "\n" + incomplete},
        {"a file of the user's keeps its folder", [](CFakeMachine& m) { m.files.insert(L"C:\\P\\notes.txt"); },
         {}, 0, {"folder C:\\P 145"}, "Not removed:\n" + folderStays + kFoldersKept + "\n" + incomplete},
        {"folders that stay are all named",
         [](CFakeMachine& m) {
             m.files.insert(L"C:\\P\\notes.txt");
             m.files.insert(L"C:\\Programs\\Ostrevan4.1C\\mine.lnk");
         },
         {}, 0, {"folder C:\\P 145", "folder C:\\Programs\\Ostrevan4.1C 145"},
         "Not removed:\n" + folderStays + "C:\\Programs\\Ostrevan4.1C\n    " + Reason(145) + "\n" + kFoldersKept +
             "\n" + incomplete},
        {"a file already gone is no failure", [](CFakeMachine& m) { m.files.erase(L"C:\\P\\Help.chm"); },
         {}, 0, {}, kSucceeded},
        // Once left out of the last message.
        {"a value that will not go",
         [](CFakeMachine& m) { m.failures["value SOFTWARE\\Korvalend Server\\Language"] = {ERROR_ACCESS_DENIED}; },
         {}, 0, {"value SOFTWARE\\Korvalend Server\\Language 5"},
         "Not removed:\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalend Server\\Language\n    " + Reason(5) + "\n" +
             incomplete},
        {"a key with a subkey someone else put there",
         [](CFakeMachine& m) { m.keys.insert(std::string(kEntry) + "\\Other"); },
         {}, 0, {std::string("key ") + kEntry + " 5"},
         std::string("Not removed:\nHKEY_LOCAL_MACHINE\\") + kEntry + "\n    " + Reason(5) + "\n" + incomplete},
        {"a value that will not go on its own goes with its key",
         [](CFakeMachine& m) { m.failures[std::string("value ") + kEntry + "\\DisplayName"] = {ERROR_ACCESS_DENIED}; },
         {}, 0, {}, kSucceeded},
        {"the language key holding another program's value stays, as it should",
         [](CFakeMachine& m) { m.values.insert(std::string(kLanguage) + "\\Other"); },
         {}, 0, {}, kSucceeded},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        c.arrange(machine);
        view = CRecordingView();
        view.answers = c.answers;
        Plan();
        RemovalResult result = Remove();
        EXPECT_EQ(view.questions, std::vector<std::string>(c.nQuestions, retry));
        EXPECT_TRUE(view.answers.empty()) << "questions not asked";
        EXPECT_EQ(Describe(result), c.leftovers);
        EXPECT_EQ(RemovalReport(script, plan, result), c.report);
        EXPECT_FALSE(machine.files.count(L"C:\\P\\Tarvexion.exe"));
        EXPECT_EQ(machine.OpenHandles(), 0u);
    }
}

// Windows looks a path up again at its next start, after the uninstaller has
// let go of the folders: it is asked to only where nobody but an administrator
// can put something else on the way.
TEST_F(RemovalTest, TheNextStartOnlyWhereOthersCannotChangeTheWay)
{
    const std::wstring link = L"C:\\Programs\\Ostrevan4.1C\\Ostrevware.lnk";
    const struct
    {
        const wchar_t* folder;  // where others have the rights
        DWORD dwRights;
        bool bSafe;
    } cases[] = {
        {L"C:\\Programs\\Ostrevan4.1C", FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, true},
        {L"C:\\Programs\\Ostrevan4.1C", FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA, true},
        {L"C:\\Programs\\Ostrevan4.1C", FILE_ADD_FILE, false},
        {L"C:\\Programs\\Ostrevan4.1C", FILE_ADD_SUBDIRECTORY, false},
        {L"C:\\Programs\\Ostrevan4.1C", FILE_DELETE_CHILD, false},
        {L"C:\\Programs\\Ostrevan4.1C", DELETE, false},
        {L"C:\\Programs\\Ostrevan4.1C", WRITE_DAC, false},
        {L"C:\\Programs\\Ostrevan4.1C", WRITE_OWNER, false},
        // Further up, adding is harmless: what is on the way cannot be removed.
        {L"C:\\Programs", FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY, true},
        {L"C:\\Programs", FILE_DELETE_CHILD, false},
        {L"C:\\Programs", DELETE, false},
        {L"C:\\Programs", WRITE_DAC, false},
        // What Windows gives users in C:\ by default; a root cannot be renamed.
        {L"C:\\", FILE_ADD_SUBDIRECTORY | FILE_ADD_FILE | DELETE, true},
        {L"C:\\", FILE_DELETE_CHILD, false},
        {L"C:\\", WRITE_OWNER, false},
        {L"C:\\P", FILE_ALL_ACCESS, true},  // not on the way
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(CFakeMachine::Text(c.folder) + " " + std::to_string(c.dwRights));
        SetUp();
        machine.othersRights[c.folder] = c.dwRights;
        machine.failures["open " + CFakeMachine::Text(link)] = {ERROR_SHARING_VIOLATION};
        view = CRecordingView();
        view.answers = {false};
        Plan();
        RemovalResult result = Remove();
        ASSERT_FALSE(result.leftovers.empty());
        EXPECT_EQ(Describe(result.leftovers[0]), "file " + CFakeMachine::Text(link) + " 32 next start " +
                                                     (c.bSafe ? "0" : "not safe"));
        EXPECT_EQ(machine.atNextStart.size(), c.bSafe ? 2u : 0u) << "the link and, after it, its group";
    }
    // Once a file waits for the next start, so do the folders that stay: the
    // group (holding a link of the user's here) only where others cannot
    // rename it or remove it from its folder.
    const struct
    {
        const wchar_t* folder;
        DWORD dwRights;
        bool bSafe;
    } folders[] = {
        {L"C:\\Programs\\Ostrevan4.1C", FILE_ADD_FILE | FILE_DELETE_CHILD, true},  // what is in it is not on the way
        {L"C:\\Programs\\Ostrevan4.1C", DELETE, false},
        {L"C:\\Programs\\Ostrevan4.1C", WRITE_DAC, false},
        {L"C:\\Programs", FILE_ADD_FILE, true},
        {L"C:\\Programs", FILE_DELETE_CHILD, false},
    };
    for (const auto& c : folders)
    {
        SCOPED_TRACE(CFakeMachine::Text(c.folder) + " " + std::to_string(c.dwRights) + " (folder)");
        SetUp();
        machine.othersRights[c.folder] = c.dwRights;
        machine.files.insert(L"C:\\Programs\\Ostrevan4.1C\\mine.lnk");
        machine.failures["open C:\\P\\Tarvexion.dll"] = {ERROR_SHARING_VIOLATION};
        view = CRecordingView();
        view.answers = {false};
        Plan();
        RemovalResult result = Remove();
        ASSERT_EQ(result.leftovers.size(), 3u);
        EXPECT_TRUE(result.leftovers[0].GoesAtNextStart());
        EXPECT_EQ(Describe(result.leftovers[2]), std::string("folder C:\\Programs\\Ostrevan4.1C 145 next start ") +
                                                     (c.bSafe ? "0" : "not safe"));
    }
}

TEST_F(RemovalTest, TheRunningProgramAndTheScriptAreNotTakenAmongTheFiles)
{
    // No temporary copy could be started: the program in the install folder does the work.
    Plan();
    RemovalResult result = Remove(L"c:\\p\\UNINSTALL.EXE");
    EXPECT_TRUE(machine.files.count(L"C:\\P\\uninstall.exe"));
    EXPECT_FALSE(machine.files.count(L"C:\\P\\uninstall.ini"));
    EXPECT_EQ(std::count(machine.log.begin(), machine.log.end(), "file C:\\P\\uninstall.exe"), 0);
    EXPECT_EQ(std::count(machine.log.begin(), machine.log.end(), "file C:\\P\\uninstall.ini"), 1);
    // The program's own file goes at the next start, and keeps its folder till then.
    EXPECT_EQ(Describe(result), (std::vector<std::string>{"file C:\\P\\uninstall.exe 0 running next start 0",
                                                          "folder C:\\P 145 next start 0"}));
    EXPECT_EQ(machine.atNextStart, (std::vector<std::wstring>{L"C:\\P\\uninstall.exe", L"C:\\P"}));
    EXPECT_EQ(RemovalReport(script, plan, result),
              "Not removed:\nC:\\P\\uninstall.exe\n    It is the uninstaller itself, still running.\n"
              "    C:\\P\\uninstall.exe will be removed after restart\nC:\\P\n    " +
                  Reason(ERROR_DIR_NOT_EMPTY) +
                  "\n    C:\\P will be removed after restart\n\nOstrevan4.1C was not removed completely.");
}

// Someone who can rename the install folder, or a folder above one the
// uninstaller works in, puts a link to elsewhere (or another folder) in its
// place after the plan looked: the removal holds every such folder first,
// finds the change, and removes nothing at all.
TEST_F(RemovalTest, AFolderSwappedBetweenThePlanAndTheRemovalStopsItBeforeAnything)
{
    const struct
    {
        const wchar_t* folder;
        bool bLink;    // a link put in its place, or another folder
        const char* refused;
    } cases[] = {
        {L"C:\\P", true, "C:\\P"},
        {L"C:\\P", false, "C:\\P"},
        {L"C:\\Programs", true, "C:\\Programs"},
        {L"C:\\Programs\\Ostrevan4.1C", false, "C:\\Programs\\Ostrevan4.1C"},
        {L"C:\\Desktop", true, "C:\\Desktop"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(CFakeMachine::Text(c.folder) + (c.bLink ? " link" : " folder"));
        SetUp();
        Plan();
        const std::set<std::wstring> files = machine.files;
        ASSERT_EQ(machine.Rename(c.folder, std::wstring(c.folder) + L".old"), DWORD(ERROR_SUCCESS));
        if (c.bLink)
            machine.MakeLink(c.folder);
        else
            machine.folders.insert(c.folder);
        RemovalResult result = Remove();
        EXPECT_EQ(result.refusedFolder, c.refused);
        EXPECT_EQ(result.bRefusedAsLink, c.bLink);
        EXPECT_TRUE(result.leftovers.empty());
        EXPECT_TRUE(machine.log.empty()) << "nothing removed: " << machine.log.front();
        EXPECT_TRUE(view.questions.empty());
        EXPECT_EQ(machine.OpenHandles(), 0u);
        EXPECT_EQ(RemovalReport(script, plan, result),
                  std::string("A folder the uninstaller works in ") +
                      (c.bLink ? "is a link to another folder" : "changed after it was checked") + ":\n" + c.refused +
                      "\n\nNothing was removed.");
    }
    // Gone since the plan looked: renamed away, and nothing in its place.
    SetUp();
    Plan();
    ASSERT_EQ(machine.Rename(L"C:\\Programs\\Ostrevan4.1C", L"C:\\Programs\\Elsewhere"), DWORD(ERROR_SUCCESS));
    RemovalResult result = Remove();
    EXPECT_EQ(result.refusedFolder, "C:\\Programs\\Ostrevan4.1C");
    EXPECT_TRUE(machine.log.empty());
}

TEST_F(RemovalTest, WhileItWorksNoFolderOnTheWayCanBeRenamed)
{
    machine.failures["open C:\\P\\Tarvexion.dll"] = {ERROR_SHARING_VIOLATION};
    std::vector<DWORD> renamed;
    view.onAsk = [&] {
        for (const wchar_t* folder : {L"C:\\", L"C:\\P", L"C:\\Programs", L"C:\\Programs\\Ostrevan4.1C", L"C:\\Desktop"})
        {
            EXPECT_TRUE(machine.IsHeld(folder)) << CFakeMachine::Text(folder);
            renamed.push_back(machine.Rename(folder, std::wstring(folder) + L"x"));
        }
    };
    view.answers = {true};  // the dll goes on the second try
    Plan();
    RemovalResult result = Remove();
    EXPECT_EQ(renamed, std::vector<DWORD>(5, ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(result.leftovers.empty());
    EXPECT_TRUE(machine.files.empty());
    EXPECT_EQ(machine.OpenHandles(), 0u);
    EXPECT_EQ(machine.Rename(L"C:\\Programs", L"C:\\Programs2"), DWORD(ERROR_SUCCESS)) << "let go at the end";
}

TEST_F(RemovalTest, AFilePutThereSinceThePlanIsLeftAlone)
{
    Plan();
    // The dll replaced by another file of that name; a file the plan did not find made.
    ASSERT_EQ(machine.Rename(L"C:\\P\\Tarvexion.dll", L"C:\\P\\old.dll"), DWORD(ERROR_SUCCESS));
    machine.files.erase(L"C:\\P\\old.dll");
    machine.files.insert(L"C:\\P\\Tarvexion.dll");
    machine.files.insert(L"C:\\P\\Tarvexis.ini");
    RemovalResult result = Remove();
    EXPECT_TRUE(view.questions.empty()) << "nothing to try again";
    EXPECT_EQ(Describe(result), (std::vector<std::string>{"file C:\\P\\Tarvexion.dll 0 changed",
                                                          "file C:\\P\\Tarvexis.ini 0 changed", "folder C:\\P 145"}));
    EXPECT_TRUE(machine.files.count(L"C:\\P\\Tarvexion.dll"));
    EXPECT_TRUE(machine.files.count(L"C:\\P\\Tarvexis.ini"));
    EXPECT_TRUE(machine.atNextStart.empty());
    const std::string changed =
        "\n    It is not the file that was checked: something else was put there since, and was left alone.\n";
    EXPECT_EQ(RemovalReport(script, plan, result),
              "Not removed:\nC:\\P\\Tarvexion.dll" + changed + "C:\\P\\Tarvexis.ini" + changed + "C:\\P\n    " +
                  Reason(ERROR_DIR_NOT_EMPTY) + "\n" + kFoldersKept + "\n\nOstrevan4.1C was not removed completely.");
}

TEST_F(RemovalTest, AFolderThatCannotBeHeldKeepsWhatIsInIt)
{
    machine.failures["hold C:\\Desktop"] = {ERROR_ACCESS_DENIED};
    Plan();
    RemovalResult result = Remove();
    EXPECT_EQ(Describe(result), std::vector<std::string>{"file C:\\Desktop\\Ostrevware.lnk 5"});
    EXPECT_TRUE(machine.files.count(L"C:\\Desktop\\Ostrevware.lnk"));
    EXPECT_EQ(machine.files.size(), 1u);
}

TEST(RemovalReadiness, WithoutTheRightsOrTheCallsNothingStarts)
{
    CFakeMachine machine;
    EXPECT_EQ(ReasonNotToRemove(machine), "");
    machine.bAdministrator = false;
    EXPECT_EQ(ReasonNotToRemove(machine),
              "Uninstalling Ostrevan4.1C needs the administrator's rights, and the uninstaller was started without "
              "them. Start it again as an administrator.\n\nNothing was removed.");
    machine.bAdministrator = true;
    machine.bHandles = false;
    EXPECT_EQ(ReasonNotToRemove(machine),
              "This version of Windows cannot remove a file through the handle on which the uninstaller checked it "
              "(SetFileInformationByHandle came with Windows Vista), and the uninstaller removes nothing it has not "
              "checked.\n\nNothing was removed.");
    EXPECT_TRUE(machine.log.empty());
}

TEST_F(RemovalTest, ARecordCutShortTakesTheInstallFolderAndSaysWhatItCouldNotRecord)
{
    // Up to the extra files: no line for the install folder, the group or the desktop link.
    Plan(12);
    ASSERT_FALSE(script.bComplete);
    ASSERT_FALSE(plan.folders.empty());
    EXPECT_EQ(plan.folders.back().path, L"C:\\P");
    RemovalResult result = Remove();
    EXPECT_TRUE(result.leftovers.empty());
    EXPECT_FALSE(machine.folders.count(L"C:\\P"));
    EXPECT_TRUE(machine.folders.count(L"C:\\Programs\\Ostrevan4.1C"));  // not recorded: left alone
    EXPECT_EQ(RemovalReport(script, plan, result),
              "The installation did not finish, so its record is incomplete. These were not recorded and may remain: "
              "the Start-menu group and its shortcuts and the shortcut on the desktop.\n\nUninstall succeed!");
}

TEST_F(RemovalTest, APlanOnTheFakeRefusesAPathThroughALinkedFolder)
{
    machine.folders.insert(L"C:\\P\\sub");
    machine.links.insert(L"C:\\P\\sub");
    std::string bytes = "J0,2,SOFTWARE\\Ostrevan4.1C,\r\nP0,C:\\P\\sub\\x.dll,0\r\n";
    std::string error;
    ASSERT_TRUE(ParseUninstallScript(bytes, script, error)) << error;
    EXPECT_FALSE(PlanRemoval(script, places, machine, plan, error));
    EXPECT_EQ(error, "line 2 names a path through a link to another folder: C:\\P\\sub\\x.dll");
    EXPECT_TRUE(machine.log.empty()) << "the plan only looks";
}

}  // namespace
