// The uninstaller's removal on a machine of the test's own: what it does in
// which order, its questions, what it leaves and why, and its last message.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "framework/code_page.h"
#include "tests/support/product_script.h"
#include "tests/uninstall/fake_machine.h"
#include "uninstall/removal.h"
#include "uninstall/removal_plan.h"
#include "uninstall/removal_report.h"
#include "uninstall/uninstall_script.h"

namespace {

// Spelled "Software" as the plan's value entries have it; the fake holds keys as these exact
// strings.
const char kEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevan4.1C";
const char kLanguage[] = "SOFTWARE\\Korvalend Server";
// RemovalReport's texts are compared byte for byte with these.
const char kSucceeded[] = "Uninstall succeed!";
const char kFoldersKept[] =
    "The files created befor(or after) install, and future other application procedure or you will possibly need them";
// The running program when it is the temporary copy, outside the install folder.
const wchar_t kCopy[] = L"C:\\Temp\\Ostrevan-uninstall-0\\uninstall.exe";

// Answers the questions as the test says and writes down what it was shown.
class CRecordingView final : public CRemovalView
{
public:
    // Records each step as "text done/total".
    void ShowStep(const std::string& text, int nDone, int nTotal) override
    {
        steps.push_back(text + " " + std::to_string(nDone) + "/" + std::to_string(nTotal));
    }
    // Answers are used from the front; a question beyond the given answers fails the test and is
    // answered No.
    bool AskRetry(const std::string& question) override
    {
        questions.push_back(question);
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
};

// Keeps the CR LF on each line, unlike the Lines in removal_plan_test, so lines can be
// concatenated directly.
std::vector<std::string> Lines(const std::string& script)
{
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = script.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(script.substr(start, end - start + 2));
    return lines;
}

std::string Describe(const Leftover& left)
{
    // left.kind picks the word: 0 file, 1 folder, 2 value, 3 key; dwError is the Windows error,
    // such as 145, ERROR_DIR_NOT_EMPTY, for a folder that stays.
    static const char* const kKinds[] = {"file", "folder", "value", "key"};
    std::string text = std::string(kKinds[left.kind]) + " " + left.shown + " " + std::to_string(left.dwError);
    // The next-start part appears only when removal at the next start was asked; 0 there means the
    // request was accepted.
    if (left.bNextStartAsked)
        text += " next start " + std::to_string(left.dwNextStartError);
    return text;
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
        // The loop in WhatWillNotGoIsAskedAboutLeftAndReported calls SetUp again, so the machine
        // is replaced first.
        machine = CFakeMachine();
        const std::wstring group = L"C:\\Programs\\Ostrevan4.1C";
        machine.folders = {L"C:\\P", L"C:\\Programs", group, L"C:\\Desktop"};
        for (const wchar_t* name : {L"Tarvexion.exe", L"Help.chm", L"uninstall.exe", L"SpecsList.ini",
                                    L"Tarvexion.dll", L"uninstall.ini"})
            machine.files.insert(std::wstring(L"C:\\P\\") + name);
        // Shortcut names are ANSI bytes widened the same way the script's paths are.
        for (const char* link : {"Ostrevware.lnk", "\xB0\xEF\xD6\xFA.lnk", "\xD0\xB6\xD4\xD8.lnk"})
            machine.files.insert(group + L"\\" + WidenLossy(link, CP_ACP));
        machine.files.insert(L"C:\\Desktop\\Ostrevware.lnk");
        machine.keys = {kEntry, kLanguage};
        // Values are held as "key\name".
        machine.values = {std::string(kEntry) + "\\DisplayName", std::string(kEntry) + "\\UninstallString",
                          std::string(kLanguage) + "\\Language"};
        places.installDir = L"C:\\P";
        places.programs = L"C:\\Programs";
        places.desktops = {L"C:\\Desktop"};
    }

    // The product's script, or its first nLines lines; planned on the machine as it is.
    void Plan(size_t nLines = 0)
    {
        // An ASSERT in this helper ends only the helper, not the test; nLines of 0 takes the whole
        // script.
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
        // Clears the log so it holds only what the removal did.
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
    // Files go in script order, then values, then the language key once emptied, then the
    // product's keys; uninstall.ini goes after all registry work and before the folders, and C:\P
    // can only go once it is empty.
    const std::vector<std::string> expected = {
        "file C:\\P\\Tarvexion.exe",
        "file C:\\P\\Help.chm",
        "file C:\\P\\uninstall.exe",
        "file C:\\P\\SpecsList.ini",
        "file C:\\P\\Tarvexion.dll",
        "file C:\\P\\SpecsList.ini",
        "file C:\\P\\Tarvexis.ini",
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
    // Only the folders the installation made are removed; Programs and Desktop stay.
    EXPECT_EQ(machine.folders, (std::set<std::wstring>{L"C:\\Programs", L"C:\\Desktop"}));
    EXPECT_TRUE(machine.keys.empty());
    EXPECT_TRUE(machine.values.empty());
    EXPECT_TRUE(machine.atNextStart.empty());
    EXPECT_EQ(RemovalReport(script, plan, result), kSucceeded);
    // 12 files, 2 values, 2 keys, 2 folders and the script: 19 steps.
    ASSERT_EQ(view.steps.size(), 16u);
    // The registry is shown as one step, at 12/19, so fewer lines are shown than counted steps;
    // the counter still runs to the total.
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
    // Error numbers seen: 32 sharing violation, 5 access denied, 145 folder not empty. A file left
    // to the next start leaves its folder to the next start too, but when the file's own
    // next-start request fails the folder is only reported.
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
         [&](CFakeMachine& m) { m.failures["file " + dll] = {ERROR_SHARING_VIOLATION}; },
         {false}, 1, {"file " + dll + " 32 next start 0", "folder C:\\P 145 next start 0"},
         dll + " will be removed after restart\n\n" + kSucceeded},
        {"refused twice, Yes and then No", [&](CFakeMachine& m) { m.failures["file " + dll] = {5, 5}; },
         {true, false}, 2, {"file " + dll + " 5 next start 0", "folder C:\\P 145 next start 0"},
         dll + " will be removed after restart\n\n" + kSucceeded},
        // The last message does not name the file yet; the result does.
        {"a file Windows will not delete at its next start either",
         [&](CFakeMachine& m) {
             m.failures["file " + dll] = {ERROR_ACCESS_DENIED};
             // Failures are keyed by log text; here the next-start request fails as well.
             m.failures["next start " + dll] = {ERROR_ACCESS_DENIED};
         },
         {false}, 1, {"file " + dll + " 5 next start 5", "folder C:\\P 145"},
         std::string("C:\\P\n") + kFoldersKept + "\n\n" + kSucceeded},
        {"a file of the user's keeps its folder", [](CFakeMachine& m) { m.files.insert(L"C:\\P\\notes.txt"); },
         {}, 0, {"folder C:\\P 145"}, std::string("C:\\P\n") + kFoldersKept + "\n\n" + kSucceeded},
        {"folders that stay are all named",
         [](CFakeMachine& m) {
             m.files.insert(L"C:\\P\\notes.txt");
             m.files.insert(L"C:\\Programs\\Ostrevan4.1C\\mine.lnk");
         },
         {}, 0, {"folder C:\\P 145", "folder C:\\Programs\\Ostrevan4.1C 145"},
         std::string("C:\\P\nC:\\Programs\\Ostrevan4.1C\n") + kFoldersKept + "\n\n" + kSucceeded},
        {"a file already gone is no failure", [](CFakeMachine& m) { m.files.erase(L"C:\\P\\Help.chm"); },
         {}, 0, {}, kSucceeded},
        // The registry's leftovers are in the result; the last message does not name them yet.
        {"a value that will not go",
         [](CFakeMachine& m) { m.failures["value SOFTWARE\\Korvalend Server\\Language"] = {ERROR_ACCESS_DENIED}; },
         {}, 0, {"value SOFTWARE\\Korvalend Server\\Language 5"}, kSucceeded},
        {"a key with a subkey someone else put there",
         [](CFakeMachine& m) { m.keys.insert(std::string(kEntry) + "\\Other"); },
         {}, 0, {std::string("key ") + kEntry + " 5"}, kSucceeded},
        {"the language key holding another program's value stays, as it should",
         [](CFakeMachine& m) { m.values.insert(std::string(kLanguage) + "\\Other"); },
         {}, 0, {}, kSucceeded},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fixture's SetUp ran once for the whole test, so each case starts over on a fresh
        // machine.
        SetUp();
        c.arrange(machine);
        // A fresh view, so questions and answers from earlier cases do not carry over.
        view = CRecordingView();
        view.answers = c.answers;
        Plan();
        RemovalResult result = Remove();
        // Every question asked must be the retry question for the dll.
        EXPECT_EQ(view.questions, std::vector<std::string>(c.nQuestions, retry));
        EXPECT_TRUE(view.answers.empty()) << "questions not asked";
        EXPECT_EQ(Describe(result), c.leftovers);
        EXPECT_EQ(RemovalReport(script, plan, result), c.report);
        // Whatever the case, the first file is still removed.
        EXPECT_FALSE(machine.files.count(L"C:\\P\\Tarvexion.exe"));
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
    // The script file is still removed, once.
    EXPECT_EQ(std::count(machine.log.begin(), machine.log.end(), "file C:\\P\\uninstall.ini"), 1);
    // The program's own file keeps the folder; the caller leaves the file to the next start.
    EXPECT_EQ(Describe(result), std::vector<std::string>{"folder C:\\P 145"});
}

TEST_F(RemovalTest, ARecordCutShortTakesTheInstallFolderAndSaysWhatItCouldNotRecord)
{
    // Up to the extra files: no line for the install folder, the group or the desktop link.
    Plan(12);
    ASSERT_FALSE(script.bComplete);
    ASSERT_FALSE(plan.folders.empty());
    // The install folder is still planned, as the last folder, though its folder line was never
    // reached.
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
    // The fake marks C:\P\sub as a link, so the plan refuses a path through it with the message a
    // real junction gets.
    machine.links.insert(L"C:\\P\\sub");
    std::string bytes = "J0,2,SOFTWARE\\Ostrevan4.1C,\r\nP0,C:\\P\\sub\\x.dll,0\r\n";
    std::string error;
    ASSERT_TRUE(ParseUninstallScript(bytes, script, error)) << error;
    EXPECT_FALSE(PlanRemoval(script, places, machine, plan, error));
    EXPECT_EQ(error, "line 2 names a path through a link to another folder: C:\\P\\sub\\x.dll");
    // Planning only looks: nothing on the machine is changed or logged.
    EXPECT_TRUE(machine.log.empty()) << "the plan only looks";
}

}  // namespace
