// The wizard sheet and page base, driven through scripted test pages. The sheet runs
// modelessly (its handlers are called as the buttons would call them) except where
// DoModal's result is the point; those runs end themselves from posted commands.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/app.h"
#include "framework/dpi.h"
#include "framework/msgbox.h"
#include "res/resource.h"
#include "tests/wizard/canvas.h"
#include "tests/wizard/test_ids.h"
#include "wizard/wizard_sheet.h"

namespace {

// Hook calls from every page land in this one log, in the order they happen. WizardTest::SetUp
// clears it, and tests clear it again before the step they check.
std::vector<std::string> g_log;

// A page whose hook results the test sets, and which logs every hook call as "name:hook".
class ScriptPage : public CWizardPage
{
public:
    ScriptPage(const char* name, UINT nTemplate) : CWizardPage(nTemplate), m_name(name) {}

    // The defaults let every move, finish and cancel go ahead. A test flips one result to make
    // that hook refuse.
    BOOL createResult = TRUE;
    BOOL killResult = TRUE;
    BOOL queryCancelResult = TRUE;
    BOOL finishResult = TRUE;
    LRESULT backResult = 0;
    LRESULT nextResult = 0;
    // What OnSetActive saw: the window shown and enabled, the page not yet marked active.
    bool shownAtSetActive = false;

    // The comma operator logs the call first and then returns the scripted result.
    BOOL OnCreatePage() override { return Log("create"), createResult; }
    void OnDestroyPage() override { Log("destroy"); }
    BOOL OnKillActive() override { return Log("kill"), killResult; }
    void OnSetActive() override
    {
        Log("set");
        // Records whether the page window was already visible and enabled, and whether m_bActive
        // was still false, at the moment OnSetActive ran.
        shownAtSetActive = (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VISIBLE) && ::IsWindowEnabled(m_hWnd) && !m_bActive;
    }
    BOOL OnQueryCancel() override { return Log("cancel?"), queryCancelResult; }
    LRESULT OnWizardBack() override { return Log("back"), backResult; }
    LRESULT OnWizardNext() override { return Log("next"), nextResult; }
    BOOL OnWizardFinish() override { return Log("finish"), finishResult; }

    // False before the page window has been created.
    bool Shown() const { return m_hWnd && (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VISIBLE); }

private:
    void Log(const char* hook) { g_log.push_back(m_name + ":" + hook); }
    std::string m_name;
};

class TestSheet : public CWizardSheet
{
public:
    TestSheet() : CWizardSheet(IDD_WIZARD) {}

    // Commands posted to the window once it is up (for modal runs).
    std::vector<WPARAM> script;

protected:
    BOOL OnInitDialog() override
    {
        // Set before the base handler runs, so the placeholder is known while the base handler
        // sets up the sheet.
        SetPlaceholderID(IDC_PAGE_PLACEHOLDER);
        CWizardSheet::OnInitDialog();
        // The commands are posted rather than sent. They run one by one from the modal loop once
        // the dialog is up, in the order given.
        for (WPARAM command : script)
            ::PostMessageA(m_hWnd, WM_COMMAND, command, 0);
        // A safety net only: a run the script does not end ends here instead of hanging.
        SetTimer(kWatchdog, 20000);
        return TRUE;
    }
    void OnTimer(UINT_PTR nIDEvent) override
    {
        // Timers other than the watchdog go on to the default handling.
        if (nIDEvent == kWatchdog)
            EndDialog(-2);
        else
            Default();
    }

private:
    enum : UINT_PTR
    {
        kWatchdog = 77
    };
};

// "Se" shown and enabled, "hd" hidden and disabled, ... for Back, Next, Cancel, Finish.
std::string Buttons(const CWnd& sheet)
{
    // For each button, gives two characters, separated by a space. For example, "Sd Se Se he"
    // means Back shown but disabled, Next and Cancel shown and enabled, and Finish hidden but
    // enabled.
    std::string out;
    for (int id : {ID_WIZBACK, ID_WIZNEXT, IDCANCEL, ID_WIZFINISH})
    {
        HWND h = sheet.GetDlgItem(id);
        if (!out.empty())
            out += ' ';
        out += (::GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) ? 'S' : 'h';
        out += ::IsWindowEnabled(h) ? 'e' : 'd';
    }
    return out;
}

class WizardTest : public ::testing::Test
{
protected:
    void SetUp() override { g_log.clear(); }
    void TearDown() override
    {
        // Destroys the sheet when a test has left it open. The sheet member is declared after the
        // pages, so it is destroyed before them.
        if (sheet.m_hWnd)
            sheet.DestroyWindow();
    }

    // Adds the pages with their own template ids and opens the sheet modelessly.
    void Open(std::vector<ScriptPage*> pages)
    {
        // Each page is added under its own template id, so FindPage and jumps by id can find it.
        for (ScriptPage* p : pages)
            sheet.AddPage(p, p->m_nDialogID);
        // A failing ASSERT here returns only from Open. The test body then goes on with no window.
        ASSERT_TRUE(sheet.Create(IDD_WIZARD, nullptr));
    }

    // The templates give the four installer pages: license, destination, progress and finish. The
    // progress page is the one on which Back, Next and Cancel are disabled.
    ScriptPage a{"A", IDD_LICENSE_PAGE};
    ScriptPage b{"B", IDD_DESTINATION_PAGE};
    ScriptPage c{"C", IDD_PROGRESS_PAGE};
    ScriptPage d{"D", IDD_FINISH_PAGE};
    TestSheet sheet;
};

using Log = std::vector<std::string>;

TEST_F(WizardTest, InstallerButtonStatesThroughAllFourPages)
{
    Open({&a, &b, &c, &d});
    struct Step
    {
        const char* action;
        ScriptPage* active;
        const char* buttons;
    };
    // Back, Next, Cancel, Finish: the installer's table, then Back from 136 and the
    // progress page's own OnNext to the last page.
    const Step steps[] = {
        {"start", &a, "Sd Se Se he"},  {"next", &b, "Se Se Se he"}, {"back", &a, "Sd Se Se he"},
        {"next", &b, "Se Se Se he"},   {"next", &c, "Sd Sd Sd he"}, {"next", &d, "he hd he Se"},
    };
    // The "start" step does nothing. It checks the state left by Create, with the first page
    // active and Back disabled.
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.action);
        if (std::string(s.action) == "next")
            sheet.OnNext();
        else if (std::string(s.action) == "back")
            sheet.OnBack();
        // After each step, exactly one page is visible, and it is the active one.
        EXPECT_EQ(sheet.GetActivePage(), s.active);
        EXPECT_EQ(Buttons(sheet), s.buttons);
        for (ScriptPage* p : {&a, &b, &c, &d})
            EXPECT_EQ(p->Shown(), p == s.active) << "page shown";
    }
    // The page was already visible and enabled when OnSetActive ran, and m_bActive was set only
    // after it.
    EXPECT_TRUE(d.shownAtSetActive);
    // AddPage gives each page a pointer back to its sheet.
    EXPECT_EQ(b.m_pSheet, &sheet);
}

TEST_F(WizardTest, ProgressPageAsLastPageEndsWithFinishOnly)
{
    Open({&a, &b, &c});
    // Two Nexts lead from A to C, the progress page. Because it is also the last page, Back and
    // Next are hidden and Finish is shown.
    sheet.OnNext();
    sheet.OnNext();
    EXPECT_EQ(sheet.GetActivePage(), &c);
    EXPECT_EQ(Buttons(sheet), "hd hd he Se");
}

TEST_F(WizardTest, OnePageWizardStartsWithFinish)
{
    Open({&a});
    EXPECT_EQ(sheet.GetActivePage(), &a);
    // A single page is both first and last. Back and Next are shown but disabled, and Finish is
    // shown and enabled next to Cancel.
    EXPECT_EQ(Buttons(sheet), "Sd Sd Se Se");
    // Next and Back with no page to go to leave the buttons and the active page as they were.
    sheet.OnNext();  // no neighbour: nothing changes
    sheet.OnBack();
    EXPECT_EQ(Buttons(sheet), "Sd Sd Se Se");
    ::SendMessageA(sheet.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_WIZFINISH, BN_CLICKED), 0);
    // Finish sent through WM_COMMAND, as a click would send it, sets the end result to
    // ID_WIZFINISH.
    EXPECT_EQ(sheet.GetEndResult(), ID_WIZFINISH);
}

TEST_F(WizardTest, PagesArePlacedAtThePlaceholderAndCreatedOnce)
{
    Open({&a, &b});
    // Create makes and activates only the first page. B is not created until it is reached.
    EXPECT_EQ(g_log, (Log{"A:create", "A:set"}));
    RECT ph, page;
    ::GetWindowRect(sheet.GetDlgItem(IDC_PAGE_PLACEHOLDER), &ph);
    ::GetWindowRect(a.m_hWnd, &page);
    EXPECT_EQ(page.left, ph.left);
    EXPECT_EQ(page.top, ph.top);
    // The placeholder lies away from the screen origin, so the two equalities above cannot pass
    // because both values are zero.
    EXPECT_NE(ph.left, 0);
    // WS_EX_CONTROLPARENT lets dialog keyboard navigation step into the controls of the child
    // page.
    EXPECT_TRUE(sheet.GetExStyle() & WS_EX_CONTROLPARENT);
    EXPECT_NE(sheet.SendMessage(WM_GETICON, ICON_BIG), 0);
    EXPECT_NE(sheet.SendMessage(WM_GETICON, ICON_SMALL), 0);

    g_log.clear();
    sheet.OnNext();
    sheet.OnBack();
    sheet.OnNext();
    // A move runs in this order: the current page's next or back hook, then the target's creation
    // if it is new, then the current page's kill, then the target's set. B is created only once,
    // so the second Next logs no B:create.
    EXPECT_EQ(g_log, (Log{"A:next", "B:create", "A:kill", "B:set", "B:back", "B:kill", "A:set", "A:next",
                          "A:kill", "B:set"}));
    EXPECT_TRUE(a.m_bCreated);
    EXPECT_FALSE(a.m_bActive);
    // Leaving a page hides it, but it stays enabled and created, with m_bActive cleared.
    EXPECT_TRUE(::IsWindowEnabled(a.m_hWnd)) << "a hidden page stays enabled";
}

TEST_F(WizardTest, HookResultsChooseTheTarget)
{
    Open({&a, &b, &c, &d});
    struct Case
    {
        const char* name;
        ScriptPage* from;
        bool next;
        LRESULT result;
        ScriptPage* to;
        const char* buttons;
        Log log;
    };
    // What a hook result does: -1 keeps the current page. An id that no page has keeps it too. 0
    // moves to the neighbour, and stays put when there is none. A page's template id jumps to that
    // page, even the current one, which is then killed and set again. Reaching A by Next leaves
    // Back enabled, while reaching it by Back disables Back.
    const Case cases[] = {
        {"next -1 stays", &a, true, -1, &a, "Sd Se Se he", {"A:next"}},
        {"back -1 stays", &b, false, -1, &b, "Se Se Se he", {"B:back"}},
        {"unknown id stays", &b, true, 999, &b, "Se Se Se he", {"B:next"}},
        {"back 0 on first stays", &a, false, 0, &a, "Sd Se Se he", {"A:back"}},
        {"next to an earlier id enables Back", &b, true, IDD_LICENSE_PAGE, &a, "Se Se Se he",
         {"B:next", "B:kill", "A:set"}},
        {"back to the first id", &b, false, IDD_LICENSE_PAGE, &a, "Sd Se Se he", {"B:back", "B:kill", "A:set"}},
        {"own id re-activates", &b, true, IDD_DESTINATION_PAGE, &b, "Se Se Se he", {"B:next", "B:kill", "B:set"}},
        {"back own id", &b, false, IDD_DESTINATION_PAGE, &b, "Se Se Se he", {"B:back", "B:kill", "B:set"}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Start from a known place: the first page, then Next if the case starts on B.
        for (ScriptPage* p : {&a, &b, &c, &d})
            p->nextResult = p->backResult = 0;
        // Goes back to A from whichever page the previous case left active.
        sheet.ActivateFirstPage();
        if (k.from == &b)
            sheet.OnNext();
        ASSERT_EQ(sheet.GetActivePage(), k.from);
        g_log.clear();
        (k.next ? k.from->nextResult : k.from->backResult) = k.result;
        if (k.next)
            sheet.OnNext();
        else
            sheet.OnBack();
        EXPECT_EQ(sheet.GetActivePage(), k.to);
        EXPECT_TRUE(k.to->Shown());
        EXPECT_EQ(Buttons(sheet), k.buttons);
        EXPECT_EQ(g_log, k.log);
    }
}

TEST_F(WizardTest, RefusalsKeepThePreviousPage)
{
    Open({&a, &b, &c});
    // B refuses creation. A stays active and shown, and B is marked created but stays hidden.
    b.createResult = FALSE;
    sheet.OnNext();
    EXPECT_EQ(g_log.back(), "B:create");
    EXPECT_EQ(sheet.GetActivePage(), &a);
    EXPECT_TRUE(a.Shown());
    EXPECT_TRUE(b.m_bCreated);
    EXPECT_FALSE(b.Shown());
    EXPECT_EQ(Buttons(sheet), "Sd Se Se he");

    // Created already: the second try does not create again.
    g_log.clear();
    sheet.OnNext();
    // B is already marked created, so the second try skips OnCreatePage and goes straight to the
    // kill and set.
    EXPECT_EQ(g_log, (Log{"A:next", "A:kill", "B:set"}));
    EXPECT_EQ(sheet.GetActivePage(), &b);

    g_log.clear();
    b.killResult = FALSE;
    sheet.OnNext();
    // C is created before B is asked to let go. When B refuses, C stays created but hidden, and B
    // stays active.
    EXPECT_EQ(g_log, (Log{"B:next", "C:create", "B:kill"}));
    EXPECT_EQ(sheet.GetActivePage(), &b);
    EXPECT_TRUE(b.Shown());
    EXPECT_FALSE(c.Shown());
    EXPECT_EQ(Buttons(sheet), "Se Se Se he");
    // Restored so that B can be killed and destroyed when the fixture tears down.
    b.killResult = TRUE;
}

TEST_F(WizardTest, PageWithoutTemplateCannotBeActivated)
{
    ScriptPage missing{"M", IDD_DESTINATION_PAGE};
    sheet.AddPage(&a, IDD_LICENSE_PAGE);
    // The id names a template that does not exist, so the page can never be created.
    sheet.AddPage(&missing, 999);  // the id names the template too, and there is none
    ASSERT_TRUE(sheet.Create(IDD_WIZARD, nullptr));
    g_log.clear();
    sheet.OnNext();
    // The move stops at the failed creation. OnCreatePage is never called and A is not killed, so
    // A stays as it was.
    EXPECT_EQ(g_log, (Log{"A:next"}));
    EXPECT_FALSE(missing.m_bCreated);
    EXPECT_EQ(sheet.GetActivePage(), &a);
    EXPECT_TRUE(a.Shown());
    EXPECT_EQ(Buttons(sheet), "Sd Se Se he");
    // Destroyed here because missing is a local of the test body and is gone before TearDown runs.
    sheet.DestroyWindow();  // while the local page lives
}

TEST_F(WizardTest, EmptySheetOpensAndIgnoresTheButtons)
{
    ASSERT_TRUE(sheet.Create(IDD_WIZARD, nullptr));
    EXPECT_EQ(sheet.GetFirstPage(), nullptr);
    EXPECT_EQ(sheet.GetActivePage(), nullptr);
    // With no pages there is no first page, so ActivateFirstPage returns FALSE.
    EXPECT_FALSE(sheet.ActivateFirstPage());
    for (int id : {ID_WIZNEXT, ID_WIZBACK, ID_WIZFINISH})
        ::SendMessageA(sheet.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    // Next, Back and Finish do nothing, and the end result stays at -1.
    EXPECT_EQ(sheet.GetEndResult(), -1);
    ::SendMessageA(sheet.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // Cancel still ends the sheet, even with no pages.
    EXPECT_EQ(sheet.GetEndResult(), IDCANCEL);
}

TEST_F(WizardTest, FinishRefusedByHiddenCreatedPage)
{
    Open({&a, &b, &c, &d});
    sheet.OnNext();
    a.finishResult = FALSE;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        g_log.clear();
        ::SendMessageA(sheet.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_WIZFINISH, BN_CLICKED), 0);
        // Finish first kills the active page, B, then asks the created pages in order. A is hidden
        // but created, and its refusal stops the finish before B is asked.
        EXPECT_EQ(g_log, (Log{"B:kill", "A:finish"}));
        EXPECT_EQ(sheet.GetActivePage(), &b);
        EXPECT_TRUE(b.Shown());
        // A refused finish leaves B active and shown and the end result at -1. The loop runs
        // twice, so a second attempt behaves the same way.
        EXPECT_EQ(sheet.GetEndResult(), -1);
    }
    a.finishResult = TRUE;
    g_log.clear();
    sheet.OnFinish();
    // C and D were never created, so they are not asked. Finishing ends with ID_WIZFINISH once
    // each created page agrees.
    EXPECT_EQ(g_log, (Log{"B:kill", "A:finish", "B:finish"}));  // C and D were never created
    EXPECT_EQ(sheet.GetEndResult(), ID_WIZFINISH);
}

TEST_F(WizardTest, FinishRefusedByActivePageKillActive)
{
    Open({&a, &b});
    a.killResult = FALSE;
    sheet.OnFinish();
    // The active page's refused kill stops the finish before any page's OnWizardFinish is asked.
    EXPECT_EQ(g_log.back(), "A:kill");
    EXPECT_EQ(sheet.GetEndResult(), -1);
    a.killResult = TRUE;
}

TEST_F(WizardTest, CancelAsksCreatedPagesInOrderAndStopsAtFirstRefusal)
{
    Open({&a, &b, &c, &d});
    sheet.OnNext();
    sheet.OnNext();
    b.queryCancelResult = FALSE;
    g_log.clear();
    ::SendMessageA(sheet.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // Cancel asks the created pages in the order they were added. It stops at B's refusal and
    // never asks C, and no page is killed.
    EXPECT_EQ(g_log, (Log{"A:cancel?", "B:cancel?"}));
    EXPECT_EQ(sheet.GetEndResult(), -1);
    // A refused cancel leaves C, the active page, in place.
    EXPECT_EQ(sheet.GetActivePage(), &c);

    b.queryCancelResult = TRUE;
    g_log.clear();
    ::SendMessageA(sheet.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(g_log, (Log{"A:cancel?", "B:cancel?", "C:cancel?"}));
    EXPECT_EQ(sheet.GetEndResult(), IDCANCEL);
}

TEST_F(WizardTest, TeardownSkipsAPageThatRefusesKillActive)
{
    Open({&a, &b, &c, &d});
    sheet.OnNext();
    sheet.OnNext();
    b.killResult = FALSE;
    g_log.clear();
    sheet.DestroyWindow();
    // Each created page, in order, is asked to let go and then destroyed. B refuses, so it gets no
    // OnDestroyPage. D was never created and gets no calls at all.
    EXPECT_EQ(g_log, (Log{"A:kill", "A:destroy", "B:kill", "C:kill", "C:destroy"}));
    EXPECT_FALSE(a.m_bCreated);
    // B keeps m_bCreated because its destroy hook was skipped.
    EXPECT_TRUE(b.m_bCreated);
    EXPECT_FALSE(c.m_bCreated);
    EXPECT_FALSE(d.m_bCreated);
    EXPECT_TRUE(c.m_bActive) << "teardown leaves the active flag";
    // B's window went with the sheet's, as its child; its object let go of it.
    EXPECT_EQ(b.m_hWnd, nullptr);
}

TEST_F(WizardTest, TwoPagesWithTheSameIdFindTheFirst)
{
    ScriptPage b2{"B2", IDD_DESTINATION_PAGE};
    sheet.AddPage(&a, IDD_LICENSE_PAGE);
    sheet.AddPage(&b, IDD_DESTINATION_PAGE);
    sheet.AddPage(&b2, IDD_DESTINATION_PAGE);
    ASSERT_TRUE(sheet.Create(IDD_WIZARD, nullptr));
    // With two pages under one id, FindPage returns the one added first. An unknown id gives
    // nullptr.
    EXPECT_EQ(sheet.FindPage(IDD_DESTINATION_PAGE), &b);
    EXPECT_EQ(sheet.FindPage(12345), nullptr);
    a.nextResult = IDD_DESTINATION_PAGE;
    // A's result of IDD_DESTINATION_PAGE jumps to B, the first page with that id, and not to B2.
    sheet.OnNext();
    EXPECT_EQ(sheet.GetActivePage(), &b);
    b.nextResult = 0;
    sheet.OnNext();
    // B's result of 0 moves on to the next page in order, B2, even though B2 has the same id.
    EXPECT_EQ(sheet.GetActivePage(), &b2);
    // B2 is the last page, so it gets the last page's buttons, although its template is the
    // destination page's.
    EXPECT_EQ(Buttons(sheet), "he he he Se");
    // Destroyed here because b2 is a local of the test body.
    sheet.DestroyWindow();
}

TEST_F(WizardTest, EnterAndEscapeInsideAPageChangeNothing)
{
    Open({&a, &b, &c, &d});
    sheet.OnNext();
    HWND edit = b.GetDlgItem(IDC_TEST_EDIT);
    ::SetFocus(edit);
    g_log.clear();
    const std::string before = Buttons(sheet);
    for (WPARAM key : {VK_RETURN, VK_ESCAPE})
    {
        // The dialog manager turns the keys into IDOK and IDCANCEL for the page.
        MSG msg = {edit, WM_KEYDOWN, key, 0, 0, {0, 0}};
        // IsDialogMessage returns TRUE, so the page's dialog manager took both keys.
        EXPECT_TRUE(::IsDialogMessageA(b.m_hWnd, &msg));
    }
    ::SendMessageA(b.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ::SendMessageA(b.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // IDOK and IDCANCEL sent to the page call no hook. Neither the page's end result nor the
    // sheet's is set, and the buttons do not change.
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(sheet.GetActivePage(), &b);
    EXPECT_TRUE(b.Shown());
    EXPECT_EQ(b.GetEndResult(), -1);
    EXPECT_EQ(sheet.GetEndResult(), -1);
    EXPECT_EQ(Buttons(sheet), before);
}

// The keyboard after each move: Enter presses the forward button (Next, then Finish on
// the last page), which is the default button; the focus never stays on a button that
// was hidden or disabled.
TEST_F(WizardTest, KeyboardFollowsTheButtons)
{
    Open({&a, &b, &c, &d});
    ::ShowWindow(sheet.m_hWnd, SW_SHOW);
    // The Back, Next and Finish buttons of the sheet, whose focus and default state are checked
    // after each move.
    HWND back = sheet.GetDlgItem(ID_WIZBACK), next = sheet.GetDlgItem(ID_WIZNEXT),
         finish = sheet.GetDlgItem(ID_WIZFINISH);
    // DM_GETDEFID returns the default button's id in the low word.
    auto defaultButton = [&] { return LOWORD(sheet.SendMessage(DM_GETDEFID)); };
    ::SetFocus(next);

    sheet.OnNext();  // to B: Next keeps the focus
    EXPECT_EQ(::GetFocus(), next);
    EXPECT_EQ(defaultButton(), ID_WIZNEXT);

    ::SetFocus(back);
    sheet.OnBack();  // to A, where Back is disabled
    // The focus was on Back, which is disabled on A, so it moved to Next.
    EXPECT_EQ(::GetFocus(), next);
    EXPECT_EQ(defaultButton(), ID_WIZNEXT);

    sheet.OnNext();
    sheet.OnNext();  // to C, the progress page: nothing to press, the page's own control
    // On C, Back, Next and Cancel are all disabled, so the focus goes into the page's own edit
    // control.
    EXPECT_EQ(::GetFocus(), c.GetDlgItem(IDC_TEST_EDIT));

    sheet.OnNext();  // to D, the last page: Finish
    EXPECT_EQ(::GetFocus(), finish);
    EXPECT_EQ(defaultButton(), ID_WIZFINISH);
    // The default push button style moved from Next to Finish, along with the default id.
    EXPECT_EQ(::GetWindowLongA(finish, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(::GetWindowLongA(next, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(WizardTest, EscapeOnlyWhileCancelCanBePressed)
{
    Open({&a, &b});
    auto escapeTaken = [&](HWND target, WPARAM key) {
        MSG msg = {target, WM_KEYDOWN, key, 0, 0, {0, 0}};
        // True when the sheet takes the message itself instead of letting it go on to the dialog
        // manager.
        return sheet.PreTranslateMessage(&msg) != FALSE;
    };
    HWND inPage = a.GetDlgItem(IDC_TEST_EDIT);
    // While Cancel can be pressed, Escape is not taken, whether it comes from a page control or
    // from the sheet.
    EXPECT_FALSE(escapeTaken(inPage, VK_ESCAPE)) << "Cancel enabled: the dialog manager's";
    EXPECT_FALSE(escapeTaken(sheet.m_hWnd, VK_ESCAPE));
    sheet.EnableCancel(FALSE);
    // With Cancel disabled, the sheet takes Escape from a page control and from a sheet button
    // alike, so it never reaches the dialog manager.
    EXPECT_TRUE(escapeTaken(inPage, VK_ESCAPE));
    EXPECT_TRUE(escapeTaken(sheet.GetDlgItem(ID_WIZNEXT), VK_ESCAPE));
    EXPECT_FALSE(escapeTaken(inPage, VK_RETURN)) << "other keys pass";
    sheet.EnableCancel(TRUE);
    sheet.ShowCancel(FALSE);
    // A hidden Cancel has the same effect as a disabled one.
    EXPECT_TRUE(escapeTaken(sheet.m_hWnd, VK_ESCAPE));
}

// What a move to a screen of another scale does to the sheet: its layout, its pages,
// its icons; and a page made afterwards is made for the new scale.
TEST_F(WizardTest, DpiChangeLaysOutTheSheetAndItsPages)
{
    Open({&a, &b, &c});
    // The other DPI always differs from the current one: 96 when the window is at 144, and 144
    // otherwise.
    const UINT dpi = WindowDpi(sheet.m_hWnd), other = dpi == 144 ? 96 : 144;
    // Returns the width of the sheet's big or small icon. GetIconInfo makes bitmaps that the
    // caller must delete, so both are deleted.
    auto iconSize = [&](WPARAM which) {
        ICONINFO info = {};
        ::GetIconInfo(reinterpret_cast<HICON>(sheet.SendMessage(WM_GETICON, which)), &info);
        BITMAP bm = {};
        ::GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        return bm.bmWidth;
    };
    // Returns the lfHeight of the font the control is using.
    auto fontHeight = [&](HWND hCtl) {
        LOGFONTA lf = {};
        ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(hCtl, WM_GETFONT, 0, 0)), sizeof lf, &lf);
        return lf.lfHeight;
    };
    EXPECT_EQ(iconSize(ICON_BIG), SystemMetricForDpi(SM_CXICON, dpi));
    EXPECT_EQ(iconSize(ICON_SMALL), SystemMetricForDpi(SM_CXSMICON, dpi));
    RECT before;
    ::GetWindowRect(sheet.m_hWnd, &before);

    RECT suggested = {10, 20, 30, 40};
    // The suggested rectangle is 20 x 20. The sheet takes only its top-left corner and computes
    // its size for the new DPI.
    sheet.SendMessage(WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(sheet.GetLayoutDpi(), other);
    EXPECT_EQ(a.GetLayoutDpi(), other);
    EXPECT_EQ(iconSize(ICON_BIG), SystemMetricForDpi(SM_CXICON, other));
    EXPECT_EQ(iconSize(ICON_SMALL), SystemMetricForDpi(SM_CXSMICON, other));
    // The templates' 8-point font, made for the new DPI, in the sheet and in the page.
    EXPECT_EQ(fontHeight(sheet.GetDlgItem(ID_WIZNEXT)), -MulDiv(8, int(other), 72));
    EXPECT_EQ(fontHeight(a.GetDlgItem(IDC_TEST_EDIT)), -MulDiv(8, int(other), 72));
    RECT now, ph, page;
    ::GetWindowRect(sheet.m_hWnd, &now);
    EXPECT_EQ(now.left, 10) << "where Windows suggested";
    EXPECT_EQ(now.top, 20);
    SIZE size = sheet.GetWindowSizeForDpi(other);
    EXPECT_EQ(now.right - now.left, size.cx);
    EXPECT_EQ(now.bottom - now.top, size.cy);
    // The new size differs from the old one, so the sheet really was laid out again at the new
    // DPI.
    EXPECT_NE(size.cx, before.right - before.left);
    ::GetWindowRect(sheet.GetDlgItem(IDC_PAGE_PLACEHOLDER), &ph);
    ::GetWindowRect(a.m_hWnd, &page);
    // The page was moved along with its placeholder.
    EXPECT_EQ(page.left, ph.left) << "the page stays on the placeholder";
    EXPECT_EQ(page.top, ph.top);

    sheet.OnNext();  // B is made now, for the new DPI
    EXPECT_EQ(b.GetLayoutDpi(), other);
    EXPECT_EQ(fontHeight(b.GetDlgItem(IDC_TEST_EDIT)), -MulDiv(8, int(other), 72));
    // Asked before a change, the sheet gives its size at the new DPI.
    SIZE asked = {0, 0};
    // Asked for the sheet's size at its original DPI, the handler returns TRUE and gives back the
    // window size it had before the change.
    EXPECT_TRUE(sheet.SendMessage(WM_GETDPISCALEDSIZE, dpi, reinterpret_cast<LPARAM>(&asked)));
    EXPECT_EQ(asked.cx, before.right - before.left);
    EXPECT_EQ(asked.cy, before.bottom - before.top);
}

TEST_F(WizardTest, CtlColorPaintsPageAndControlsWhite)
{
    Open({&a, &b});
    Canvas canvas(4, 4, RGB(0, 0, 0));
    const COLORREF kText = RGB(1, 2, 3), kBack = RGB(4, 5, 6);
    struct Case
    {
        UINT message;
        bool coloured;
    };
    // Every message returns the page's white brush. The control messages also set black text on a
    // white background, while WM_CTLCOLORDLG and WM_CTLCOLORMSGBOX leave the DC's colours alone.
    const Case cases[] = {{WM_CTLCOLORSTATIC, true},   {WM_CTLCOLOREDIT, true}, {WM_CTLCOLORLISTBOX, true},
                          {WM_CTLCOLORSCROLLBAR, true}, {WM_CTLCOLORBTN, true},  {WM_CTLCOLORDLG, false},
                          {WM_CTLCOLORMSGBOX, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.message);
        ::SetTextColor(canvas.dc(), kText);
        ::SetBkColor(canvas.dc(), kBack);
        ::SetBkMode(canvas.dc(), OPAQUE);
        LRESULT brush = ::SendMessageA(a.m_hWnd, k.message, reinterpret_cast<WPARAM>(canvas.dc()),
                                       reinterpret_cast<LPARAM>(a.GetDlgItem(IDC_TITLE)));
        EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), a.m_brushWhite.GetSafeHandle());
        EXPECT_EQ(::GetTextColor(canvas.dc()), k.coloured ? RGB(0, 0, 0) : kText);
        EXPECT_EQ(::GetBkColor(canvas.dc()), k.coloured ? RGB(255, 255, 255) : kBack);
        EXPECT_EQ(::GetBkMode(canvas.dc()), OPAQUE);
    }
    LOGBRUSH lb;
    ASSERT_EQ(::GetObjectA(a.m_brushWhite, sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
    EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));
    LOGFONTA lf;
    ASSERT_TRUE(a.m_fontBold.GetLogFont(&lf));
    // The bold font is 16 pixels high (a negative lfHeight is the character height) with weight
    // 700.
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
}

TEST_F(WizardTest, DoModalReturnsTheEndingCommand)
{
    struct Case
    {
        std::vector<WPARAM> script;
        INT_PTR result;
    };
    // The commands are posted with a zero high word, which is BN_CLICKED. Three Nexts reach the
    // last page before Finish. IDOK alone ends the sheet with IDOK.
    const Case cases[] = {
        {{ID_WIZNEXT, ID_WIZNEXT, ID_WIZNEXT, ID_WIZFINISH}, ID_WIZFINISH},
        {{ID_WIZNEXT, IDCANCEL}, IDCANCEL},
        {{IDOK}, IDOK},
    };
    for (const Case& k : cases)
    {
        // Fresh pages and a fresh sheet for each run, because a finished modal run destroys them.
        ScriptPage p1{"A", IDD_LICENSE_PAGE}, p2{"B", IDD_DESTINATION_PAGE}, p3{"C", IDD_PROGRESS_PAGE},
            p4{"D", IDD_FINISH_PAGE};
        TestSheet modal;
        for (ScriptPage* p : {&p1, &p2, &p3, &p4})
            modal.AddPage(p, p->m_nDialogID);
        modal.script = k.script;
        g_log.clear();
        EXPECT_EQ(modal.DoModal(), k.result);
        // Every created page window went away with the sheet's.
        for (ScriptPage* p : {&p1, &p2, &p3, &p4})
        {
            // After DoModal returns, no page is marked created and none keeps a window handle.
            EXPECT_FALSE(p->m_bCreated);
            EXPECT_EQ(p->m_hWnd, nullptr);
        }
        EXPECT_EQ(modal.m_hWnd, nullptr);
    }
}

// The header band, painted into a memory DC of the page's size.
// Hangul and a Hungarian letter: code page 936 has neither, so a window that takes
// its texts through the byte calls would keep question marks of them.
const wchar_t kForeign[] = L"\uD55C\uAD6D \u0151";

TEST_F(WizardTest, TextsOutsideTheAnsiCodePageReadBackUnchanged)
{
    // The expectations below rely on the system code page being 936.
    ASSERT_EQ(GetACP(), 936u);
    Open({&a, &b});
    // The sheet and its pages are bound to their objects; the controls are the dialog manager's.
    const HWND windows[] = {sheet.m_hWnd, sheet.GetDlgItem(ID_WIZNEXT), a.m_hWnd, a.GetDlgItem(IDC_TITLE),
                            a.GetDlgItem(IDC_TEST_EDIT)};
    for (HWND hWnd : windows)
    {
        ::SetWindowTextW(hWnd, kForeign);
        wchar_t text[64] = {};
        ::GetWindowTextW(hWnd, text, 64);
        EXPECT_EQ(std::wstring(text), kForeign) << ::GetDlgCtrlID(hWnd);
    }
    sheet.SetWindowText(L"\u5B89\u88C5");  // 安装
    // The wide text reads back as it was set.
    EXPECT_EQ(sheet.GetWindowTextW(), L"\u5B89\u88C5");
    // The byte form is checked against its encoding in the system code page.
    EXPECT_EQ(sheet.GetWindowText(), "\xB0\xB2\xD7\xB0") << "the byte form is in the system's code page";
}

// Records each message box this thread shows ("caption|text", read through the W
// calls) and closes it with OK.
std::vector<std::wstring> g_boxes;
// A CBT hook procedure. On activation of a dialog-class window that has a control with id 0xFFFF,
// it records the window's caption and the text of that control. The "recorded" property makes sure
// a box is recorded only once.
LRESULT CALLBACK RecordBox(int nCode, WPARAM wParam, LPARAM lParam)
{
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    wchar_t cls[16] = {};
    if (nCode == HCBT_ACTIVATE && ::GetClassNameW(hWnd, cls, 16) && lstrcmpW(cls, L"#32770") == 0 &&
        ::GetDlgItem(hWnd, 0xFFFF) && !::GetPropW(hWnd, L"recorded"))
    {
        ::SetPropW(hWnd, L"recorded", hWnd);
        wchar_t caption[256] = {}, text[256] = {};
        ::GetWindowTextW(hWnd, caption, 256);
        ::GetDlgItemTextW(hWnd, 0xFFFF, text, 256);
        g_boxes.push_back(std::wstring(caption) + L"|" + text);
        ::PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    // Always passes the event on to the next hook.
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

TEST(FrameworkMessageBox, ShowsTextsOutsideTheAnsiCodePage)
{
    ASSERT_EQ(GetACP(), 936u);
    // The application object must exist for AfxMessageBox to caption the box.
    CWinApp app;  // its title, the program's name, captions the box
    g_boxes.clear();
    // The hook is installed only on this thread, where AfxMessageBox runs.
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, RecordBox, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(AfxMessageBox(kForeign), IDOK);
    // A byte text (the framework's own, with a path) is read in the system's code page.
    EXPECT_EQ(AfxMessageBox("Could not create folder:\nD:\\\xB0\xB2\xD7\xB0"), IDOK);
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(g_boxes, (std::vector<std::wstring>{std::wstring(L"wizard_test|") + kForeign,
                                                   L"wizard_test|Could not create folder:\nD:\\\u5B89\u88C5"}));
}

class HeaderBandTest : public ::testing::Test
{
protected:
    // A plain dialog made from the wizard template hosts the page, which is created as its child
    // from the given template.
    void Open(UINT nTemplate)
    {
        ASSERT_TRUE(host.Create(IDD_WIZARD, nullptr));
        page = std::make_unique<CWizardPage>(nTemplate);
        ASSERT_TRUE(page->Create(nTemplate, &host));
    }
    void Place(int id, int x, int y, int cx, int cy)
    {
        ::SetWindowPos(page->GetDlgItem(id), nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void TearDown() override
    {
        // The page is destroyed before its host. Both checks allow TearDown to run more than once.
        if (page && page->m_hWnd)
            page->DestroyWindow();
        if (host.m_hWnd)
            host.DestroyWindow();
    }

    CDialog host{IDD_WIZARD};
    std::unique_ptr<CWizardPage> page;
    // The canvas is filled with kPaper. The tests count pixels of kIcon as the icon's.
    static constexpr COLORREF kPaper = RGB(1, 2, 3);
    static constexpr COLORREF kIcon = RGB(10, 20, 200);
};

TEST_F(HeaderBandTest, GradientColumnsAndCentredIcon)
{
    Open(IDD_DESTINATION_PAGE);
    // The band is 100 x 10 at (3, 2), so it covers x 3 to 102 and y 2 to 11.
    Place(IDC_HEADER_BAND, 3, 2, 100, 10);
    Place(IDC_HEADER_ICON, 40, 40, 20, 20);
    Canvas canvas(200, 100, kPaper);
    CDC dc(canvas.dc());
    page->DrawHeaderBand(&dc);

    struct Column
    {
        int i;
        COLORREF color;
    };
    // The gradient runs from RGB(0, 128, 64) toward white over the first half of the band. Column
    // 25 is at about halfway, and from column 51 on the band is plain white.
    const Column columns[] = {{0, RGB(0, 128, 64)},    {1, RGB(5, 130, 67)},    {25, RGB(127, 191, 159)},
                              {50, RGB(254, 255, 255)}, {51, RGB(255, 255, 255)}, {99, RGB(255, 255, 255)}};
    for (const Column& col : columns)
        for (int y : {2, 11})
            EXPECT_EQ(canvas.At(3 + col.i, y), col.color) << "column " << col.i << " row " << y;
    for (int i = 51; i < 100; ++i)
        EXPECT_EQ(canvas.At(3 + i, 6), RGB(255, 255, 255)) << i;
    // Right and bottom edges are exclusive.
    EXPECT_EQ(canvas.At(2, 5), kPaper);
    EXPECT_EQ(canvas.At(103, 5), kPaper);
    EXPECT_EQ(canvas.At(10, 1), kPaper);
    EXPECT_EQ(canvas.At(10, 12), kPaper);
    // The 32 x 32 icon centred on the 20 x 20 place: from (34, 34) to (65, 65).
    EXPECT_EQ(canvas.At(34, 34), kIcon);
    EXPECT_EQ(canvas.At(65, 65), kIcon);
    EXPECT_EQ(canvas.At(33, 34), kPaper);
    EXPECT_EQ(canvas.At(66, 65), kPaper);
    EXPECT_EQ(canvas.At(34, 66), kPaper);
    EXPECT_EQ(canvas.Count(kIcon), 32 * 32);
}

// The icon at the system's icon size for the page's DPI: 48 at 150 %.
TEST_F(HeaderBandTest, IconAtTheScalesIconSize)
{
    Open(IDD_DESTINATION_PAGE);
    Place(IDC_HEADER_BAND, 3, 2, 0, 10);
    Place(IDC_HEADER_ICON, 40, 40, 20, 20);
    for (UINT dpi : {144u, 120u, 192u})
    {
        // Gives the host a scale, and the page draws at that scale.
        NoteWindowDpi(host.m_hWnd, dpi);
        const int size = SystemMetricForDpi(SM_CXICON, dpi);
        Canvas canvas(200, 100, kPaper);
        CDC dc(canvas.dc());
        page->DrawHeaderBand(&dc);
        EXPECT_EQ(canvas.Count(kIcon), size * size) << dpi;
        // Centred on the place: (50, 50) less half the icon.
        EXPECT_EQ(canvas.At(50 - size / 2, 50 - size / 2), kIcon) << dpi;
        EXPECT_EQ(canvas.At(50 - size / 2 - 1, 50 - size / 2), kPaper) << dpi;
    }
    // Clears the noted scale so that later tests see the window's real DPI.
    ForgetWindowDpi(host.m_hWnd);
}

TEST_F(HeaderBandTest, WideBandKeepsColoursOfItsFullWidth)
{
    Open(IDD_DESTINATION_PAGE);
    // The band starts at x = -1, so canvas column 0 shows band column 1. Drawing is clipped to the
    // canvas.
    Place(IDC_HEADER_BAND, -1, 0, 400, 5);
    Place(IDC_HEADER_ICON, 100, 60, 20, 20);
    Canvas canvas(150, 100, kPaper);
    CDC dc(canvas.dc());
    page->DrawHeaderBand(&dc);
    EXPECT_EQ(canvas.At(0, 0), RGB(1, 128, 64));  // column 1 of 400
    EXPECT_EQ(canvas.At(1, 4), RGB(2, 129, 65));
    // Column 100 of this 400-wide band gets the same colour as column 25 of the 100-wide band
    // above. The gradient goes by the fraction of the band's width, not by a fixed number of
    // pixels.
    EXPECT_EQ(canvas.At(99, 2), RGB(127, 191, 159));
    // The band is 5 rows high, covering rows 0 to 4, so row 5 keeps the paper.
    EXPECT_EQ(canvas.At(0, 5), kPaper);
}

TEST_F(HeaderBandTest, ZeroWidthBandStillGetsTheIcon)
{
    Open(IDD_DESTINATION_PAGE);
    Place(IDC_HEADER_BAND, 3, 2, 0, 10);
    Place(IDC_HEADER_ICON, 40, 40, 20, 20);
    Canvas canvas(200, 100, kPaper);
    CDC dc(canvas.dc());
    page->DrawHeaderBand(&dc);
    EXPECT_EQ(canvas.Count(kIcon), 32 * 32);
    // A zero-width band paints nothing at all, and the icon alone changes the canvas.
    EXPECT_EQ(canvas.Count(kPaper), 200 * 100 - 32 * 32);
}

TEST_F(HeaderBandTest, MissingControls)
{
    {
        // The band is still drawn when the icon place is missing.
        Open(IDD_TEST_BAND_ONLY);  // no icon place: the band only
        Place(IDC_HEADER_BAND, 0, 0, 100, 10);
        Canvas canvas(200, 100, kPaper);
        CDC dc(canvas.dc());
        page->DrawHeaderBand(&dc);
        EXPECT_EQ(canvas.At(0, 0), RGB(0, 128, 64));
        EXPECT_EQ(canvas.Count(kIcon), 0);
        // Every pixel outside the band's 100 x 10 keeps the paper.
        EXPECT_EQ(canvas.Count(kPaper), 200 * 100 - 100 * 10);
        // Called here so the page and host are destroyed before the second Open reuses them. The
        // fixture calls TearDown again after the test, and its checks make that second call
        // harmless.
        TearDown();
    }
    {
        // The icon is still drawn when the band is missing.
        Open(IDD_TEST_ICON_ONLY);  // no band: the icon only
        Place(IDC_HEADER_ICON, 40, 40, 20, 20);
        Canvas canvas(200, 100, kPaper);
        CDC dc(canvas.dc());
        page->DrawHeaderBand(&dc);
        EXPECT_EQ(canvas.At(34, 34), kIcon);
        EXPECT_EQ(canvas.Count(kIcon), 32 * 32);
        EXPECT_EQ(canvas.Count(kPaper), 200 * 100 - 32 * 32);
    }
}

}  // namespace
