// The label control, painted through WM_PRINTCLIENT into a memory DC and compared pixel
// for pixel with the same drawing done by plain GDI calls.
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "controls/styled_static.h"
#include "framework/data_exchange.h"
#include "framework/dialog.h"
#include "framework/dpi.h"
#include "tests/wizard/canvas.h"
#include "tests/wizard/test_ids.h"

namespace {

// Opens up the label's state for the tests.
class TestLabel : public CStyledStatic
{
public:
    using CStyledStatic::m_bFlashPhase;
    using CStyledStatic::m_crText;
    using CStyledStatic::m_font;
    using CStyledStatic::m_lf;
    using CStyledStatic::m_nFlashMode;
};

// The host dialog binds its statics by data exchange, as the pages do, and records notifications.
class HostDialog : public CDialog
{
public:
    // Uses the IDD_TEST_LABELS template, the same one SetUp passes to Create, so the dialog holds
    // the two statics that DoDataExchange binds.
    HostDialog() : CDialog(IDD_TEST_LABELS) {}

    // Bound to IDC_TEST_LABEL. Most tests use this one. label2 is used only where a second,
    // untouched label is needed: the flashing and DPI tests.
    TestLabel label;
    TestLabel label2;
    // Parallel records: entry i of notes and entry i of noteIds come from the same WM_NOTIFY. The
    // header is copied out of lParam because the pointer is read only during OnNotify.
    std::vector<NMHDR> notes;
    std::vector<WPARAM> noteIds;

protected:
    // Subclasses each static into its TestLabel on the first exchange. DataExchangeBindsOnce
    // checks that later UpdateData calls keep the same handle.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_TEST_LABEL, label);
        DDX_Control(pDX, IDC_TEST_LABEL2, label2);
    }
    // Reports every notification as handled, with result 0, after recording it.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        notes.push_back(*reinterpret_cast<NMHDR*>(lParam));
        noteIds.push_back(wParam);
        *pResult = 0;
        return TRUE;
    }
};

// The label's client size and the canvas size. Render and Expected::Draw both yield kW * kH = 4800
// pixels, indexed as y * kW + x.
const int kW = 120, kH = 40;
// The canvas fill for pixels the label leaves alone. It must differ from every colour a test
// expects the label to paint, or Count(px, kPaper) would be meaningless.
const COLORREF kPaper = RGB(1, 2, 3);

// What the label should look like, drawn with GDI directly.
struct Expected
{
    // These defaults describe an untouched label, as NewLabelDrawsWindowTextOnButtonFace checks.
    // Tests change only the fields their setters affect.
    std::wstring text = L"Label";
    COLORREF back = ::GetSysColor(COLOR_BTNFACE);
    // When false, Draw starts from kPaper, the same fill Render uses, so a transparent label is
    // compared over identical paper.
    bool opaque = true;
    COLORREF textColor = ::GetSysColor(COLOR_WINDOWTEXT);
    LOGFONTA lf = DefaultFont();
    UINT format = DT_WORDBREAK;
    // Draws a copy of the text in RGB(108, 28, 28), offset by this many pixels on both axes,
    // before the main text.
    int shadow = 0;  // +1, -1 or 0 for none
    bool rotate = false;

    // Reads the stock GUI font's LOGFONTA. FontFollowsTheDisplaysScale takes its lfHeight as the
    // system font height that a label with no size set scales from.
    static LOGFONTA DefaultFont()
    {
        LOGFONTA lf;
        ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
        return lf;
    }

    // Fills the canvas first, then draws in TRANSPARENT mode, so only glyph pixels change. The
    // font is created from lf and deleted after use. The result compares element by element with
    // Render().
    std::vector<uint32_t> Draw() const
    {
        Canvas canvas(kW, kH, opaque ? back : kPaper);
        HDC dc = canvas.dc();
        HFONT font = ::CreateFontIndirectA(&lf);
        HGDIOBJ old = ::SelectObject(dc, font);
        ::SetBkMode(dc, TRANSPARENT);
        RECT rc = {0, 0, kW, kH};
        // The rotated path ignores format and shadow. It draws on the baseline with the origin
        // moved to (60, 20), so the text starts at the centre and turns with lf's escapement.
        if (rotate)
        {
            ::SetTextColor(dc, textColor);
            ::SetTextAlign(dc, TA_BASELINE);
            ::SetViewportOrgEx(dc, kW / 2, kH / 2, nullptr);
            ::TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
        }
        else
        {
            // The shadow goes first so the main text covers their overlap. With shadow = -1 the
            // rectangle becomes (-1, -1, 119, 39).
            if (shadow)
            {
                RECT rs = rc;
                ::OffsetRect(&rs, shadow, shadow);
                ::SetTextColor(dc, RGB(108, 28, 28));
                ::DrawTextW(dc, text.c_str(), -1, &rs, format);
            }
            ::SetTextColor(dc, textColor);
            ::DrawTextW(dc, text.c_str(), -1, &rc, format);
        }
        ::SelectObject(dc, old);
        ::DeleteObject(font);
        return canvas.Pixels();
    }
};

// Each test gets a newly created host dialog, built in SetUp and destroyed in TearDown, so label
// state does not carry over between tests.
class LabelTest : public ::testing::Test
{
protected:
    // The label is sized to kW x kH so its client area matches the canvas pixel for pixel. An
    // ASSERT here ends the test before any body runs against a missing window.
    void SetUp() override
    {
        ASSERT_TRUE(host.Create(IDD_TEST_LABELS, nullptr));
        ASSERT_NE(host.label.m_hWnd, nullptr);
        ::SetWindowPos(host.label.m_hWnd, nullptr, 0, 0, kW, kH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void TearDown() override { host.DestroyWindow(); }

    // The label painted onto a canvas that holds kPaper.
    std::vector<uint32_t> Render()
    {
        // The canvas is prefilled with kPaper. WM_PRINTCLIENT with PRF_CLIENT makes the label
        // paint its client area into this memory DC, so no screen is needed.
        Canvas canvas(kW, kH, kPaper);
        host.label.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
        return canvas.Pixels();
    }
    // Packs the colour red-high, as 0x00RRGGBB, to compare with the pixel values. For example,
    // RGB(1, 2, 3) becomes 0x010203.
    static int Count(const std::vector<uint32_t>& px, COLORREF c)
    {
        uint32_t v = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        int n = 0;
        for (uint32_t p : px)
            n += p == v;
        return n;
    }
    // Replaces the whole style. Any earlier bits such as SS_NOTIFY, WS_BORDER or SS_CENTERIMAGE
    // are dropped, leaving only WS_CHILD | WS_VISIBLE and the given style.
    void SetStyle(DWORD style)
    {
        ::SetWindowLongA(host.label.m_hWnd, GWL_STYLE, static_cast<LONG>(WS_CHILD | WS_VISIBLE | style));
    }

    HostDialog host;
};

TEST_F(LabelTest, NewLabelDrawsWindowTextOnButtonFace)
{
    Expected e;
    std::vector<uint32_t> px = Render();
    EXPECT_EQ(px, e.Draw());
    // A count of zero means every one of the 4800 pixels was painted over the paper.
    EXPECT_EQ(Count(px, kPaper), 0) << "an opaque label fills its whole client area";
    // At least one pixel is not the face colour, so the equality above is not two blank images.
    EXPECT_LT(Count(px, e.back), kW * kH) << "some text was drawn";
}

TEST_F(LabelTest, TransparentDrawsOnlyTheText)
{
    host.label.SetTransparent(true).SetTextColor(RGB(255, 0, 0));
    Expected e;
    e.opaque = false;
    e.textColor = RGB(255, 0, 0);
    std::vector<uint32_t> px = Render();
    EXPECT_EQ(px, e.Draw());
    // More than 2400 of the 4800 pixels keep the paper, so the label painted no background.
    EXPECT_GT(Count(px, kPaper), kW * kH / 2);
    EXPECT_GT(Count(px, RGB(255, 0, 0)), 0);
}

TEST_F(LabelTest, ColoursAndShadowInBothDirections)
{
    struct Case
    {
        bool shadow;
        bool belowRight;
        int offset;
    };
    std::vector<std::vector<uint32_t>> seen;
    // The same label is reused across cases. Each pass sets all three properties again, so offsets
    // 0, +1 and -1 follow only from SetTextShadow's two flags.
    for (const Case& k : {Case{false, false, 0}, Case{true, true, 1}, Case{true, false, -1}})
    {
        SCOPED_TRACE(k.offset);
        host.label.SetBkColor(RGB(0, 0, 255)).SetTextColor(RGB(255, 255, 0)).SetTextShadow(k.shadow, k.belowRight);
        Expected e;
        e.back = RGB(0, 0, 255);
        e.textColor = RGB(255, 255, 0);
        e.shadow = k.offset;
        std::vector<uint32_t> px = Render();
        EXPECT_EQ(px, e.Draw());
        EXPECT_GT(Count(px, RGB(255, 255, 0)), 0);
        // The shadow colour appears exactly when a shadow is on.
        EXPECT_EQ(Count(px, RGB(108, 28, 28)) > 0, k.shadow);
        seen.push_back(px);
    }
    // Neighbouring images differ, so shadow on versus off and below-right versus above-left are
    // each visible.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
}

TEST_F(LabelTest, AlignmentFollowsTheStyle)
{
    struct Case
    {
        DWORD style;
        const wchar_t* text;
        UINT format;
    };
    // The expected format for each style. With SS_CENTERIMAGE, a text without line breaks is drawn
    // single-line and centred vertically, while "alpha\r\nbeta" gets DT_CENTER only.
    const Case cases[] = {
        {SS_LEFT, L"alpha beta gamma delta epsilon", DT_WORDBREAK},
        {SS_RIGHT, L"alpha beta gamma delta epsilon", DT_RIGHT},
        {SS_CENTER, L"alpha beta gamma delta epsilon", DT_CENTER},
        {SS_LEFTNOWORDWRAP, L"alpha beta gamma delta epsilon", 0},
        {SS_LEFT | SS_CENTERIMAGE, L"alpha", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {SS_LEFT | SS_CENTERIMAGE, L"alpha\r\nbeta", DT_CENTER},
        {SS_RIGHT | SS_CENTERIMAGE, L"alpha", 0x25},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.text);
        SCOPED_TRACE(k.style);
        // SetStyle drops the previous case's bits before the text is set and rendered.
        SetStyle(k.style);
        host.label.SetText(k.text);
        Expected e;
        e.text = k.text;
        e.format = k.format;
        EXPECT_EQ(Render(), e.Draw());
        // The cases are told apart: the format matters for this text.
        Expected other = e;
        // A second format is picked that differs from this one. Requiring different images shows
        // this text tells the two formats apart, so the match above is not by chance.
        other.format = k.format == DT_WORDBREAK ? DT_RIGHT : DT_WORDBREAK;
        EXPECT_NE(e.Draw(), other.Draw());
    }
}

TEST_F(LabelTest, TextOutsideTheAnsiCodePageIsDrawn)
{
    ASSERT_EQ(GetACP(), 936u) << "the byte case needs code page 936";
    // Hangul and a Hungarian letter: code page 936 has neither, so the byte calls
    // would turn them into question marks.
    const std::wstring text = L"\uD55C\uAD6D \u0151";
    // Covers both paths, DrawText when unrotated and TextOut at the centre when rotated.
    for (bool rotate : {false, true})
    {
        SCOPED_TRACE(rotate);
        host.label.SetTextAngle(0, rotate).SetText(text.c_str());
        // The wide text comes back unchanged, so no conversion through the ANSI code page took
        // place.
        EXPECT_EQ(host.label.GetWindowTextW(), text);
        Expected e;
        e.text = text;
        e.rotate = rotate;
        EXPECT_EQ(Render(), e.Draw());
        Expected asBytes = e;
        asBytes.text = L"?? ?";
        EXPECT_NE(e.Draw(), asBytes.Draw()) << "the two drawings are told apart";
    }
    // A byte text is read in the system's code page: GBK here.
    host.label.SetText("\xB0\xB2\xD7\xB0");
    // Four GBK bytes become two UTF-16 characters.
    EXPECT_EQ(host.label.GetWindowTextW(), L"\u5B89\u88C5");  // 安装
}

TEST_F(LabelTest, RotatedTextStartsAtTheCentre)
{
    // The angle is in degrees and stored in tenths: 90 becomes an escapement of 900, as set on
    // e.lf below.
    host.label.SetTextAngle(90, true);
    SetStyle(SS_RIGHT);  // alignment is not used when rotating
    Expected e;
    e.lf.lfEscapement = e.lf.lfOrientation = 900;
    e.rotate = true;
    std::vector<uint32_t> px = Render();
    EXPECT_EQ(px, e.Draw());
    // At 90 degrees the text runs upwards from the centre: nothing is drawn below it.
    for (int y = kH / 2 + 1; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(px[y * kW + x], px[0]) << x << "," << y;
    // Turning rotation off puts the escapement back to 0, and the image then differs from the
    // rotated one.
    host.label.SetTextAngle(0, false);
    EXPECT_EQ(host.label.m_lf.lfEscapement, 0);
    EXPECT_NE(Render(), px);
}

TEST_F(LabelTest, TextFlashingAlternatesAcrossTicks)
{
    struct Case
    {
        bool backColour;
        COLORREF firstPhaseText;
    };
    // With a blue background, the first phase draws the text in blue, so it vanishes. With the
    // default background it draws the text in black.
    for (const Case& k : {Case{true, RGB(0, 0, 255)}, Case{false, RGB(0, 0, 0)}})
    {
        SCOPED_TRACE(k.backColour);
        // SetUp sized only label, so label2 is sized here and given the same "Label" text that
        // Expected assumes.
        TestLabel& l = k.backColour ? host.label : host.label2;
        if (&l == &host.label2)
        {
            ::SetWindowPos(l.m_hWnd, nullptr, 0, 0, kW, kH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            l.SetText("Label");
        }
        if (k.backColour)
            l.SetBkColor(RGB(0, 0, 255));
        l.SetTextColor(RGB(255, 0, 0)).FlashText(true);
        Expected on;
        on.back = k.backColour ? RGB(0, 0, 255) : ::GetSysColor(COLOR_BTNFACE);
        on.textColor = RGB(255, 0, 0);
        Expected off = on;
        off.textColor = k.firstPhaseText;

        // Renders l itself rather than host.label, so the label2 case captures its own pixels.
        auto render = [&] {
            Canvas canvas(kW, kH, kPaper);
            l.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
            return canvas.Pixels();
        };
        // Before any tick the phase is 0, which shows the "off" colours. Odd ticks then show the
        // set text colour.
        EXPECT_EQ(render(), off.Draw()) << "phase 0";
        for (int tick = 1; tick <= 4; ++tick)
        {
            // Timer id 1 is the id the flashing code uses; KillTimer below checks it.
            l.SendMessage(WM_TIMER, 1, 0);
            EXPECT_EQ(render(), (tick % 2) ? on.Draw() : off.Draw()) << "tick " << tick;
        }
        if (k.backColour)
        {
            // All 4800 pixels are blue: blue text on a blue fill leaves no visible glyph.
            EXPECT_EQ(Count(off.Draw(), RGB(0, 0, 255)), kW * kH) << "text in the background colour vanishes";
        }

        // Stopping: the timer is gone and the phase no longer matters.
        l.FlashText(false);
        // KillTimer returning false shows that timer 1 no longer exists after stopping.
        EXPECT_EQ(l.m_nFlashMode, 0);
        EXPECT_FALSE(::KillTimer(l.m_hWnd, 1));
        EXPECT_EQ(render(), on.Draw());
        l.SendMessage(WM_TIMER, 1, 0);
        // After stopping, a stray WM_TIMER no longer flips the image.
        EXPECT_EQ(render(), on.Draw());
    }
}

TEST_F(LabelTest, FlashingStartsATimerThatEitherStopCallEnds)
{
    TestLabel& l = host.label;
    l.FlashText(true);
    // FlashText sets mode 1 and FlashBackground sets mode 2. The timer is killed by hand here so
    // the WM_TIMER below moves the phase without a live timer.
    EXPECT_EQ(l.m_nFlashMode, 1);
    EXPECT_TRUE(::KillTimer(l.m_hWnd, 1)) << "timer 1 was running";
    l.SendMessage(WM_TIMER, 1, 0);
    l.FlashBackground(true);
    EXPECT_EQ(l.m_nFlashMode, 2);
    // Starting background flashing after a tick puts the phase back to 0.
    EXPECT_EQ(l.m_bFlashPhase, 0) << "restarting resets the phase";
    l.FlashBackground(false);
    EXPECT_EQ(l.m_nFlashMode, 0);
    EXPECT_FALSE(::KillTimer(l.m_hWnd, 1));
    // Stopping the other kind of flashing still ends text flashing: mode 0 and no timer.
    l.FlashText(true);
    l.FlashBackground(false);
    EXPECT_EQ(l.m_nFlashMode, 0);
    EXPECT_FALSE(::KillTimer(l.m_hWnd, 1));
}

TEST_F(LabelTest, BackgroundFlashingAlternatesTheTwoBrushes)
{
    // The first phase shows the set blue brush, and each tick swaps it with the button-face brush.
    host.label.SetBkColor(RGB(0, 0, 255)).SetTextColor(RGB(255, 255, 255)).FlashBackground(true);
    Expected blue;
    blue.back = RGB(0, 0, 255);
    blue.textColor = RGB(255, 255, 255);
    Expected face = blue;
    face.back = ::GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(Render(), blue.Draw());
    host.label.SendMessage(WM_TIMER, 1, 0);
    EXPECT_EQ(Render(), face.Draw());
    host.label.SendMessage(WM_TIMER, 1, 0);
    EXPECT_EQ(Render(), blue.Draw());
    // Stops the timer before TearDown destroys the window.
    host.label.FlashBackground(false);
}

TEST_F(LabelTest, LinkClickNotifiesTheParent)
{
    // Turning the link on adds SS_NOTIFY, and turning it off removes it again.
    host.label.SetLink(true, false);
    EXPECT_TRUE(host.label.GetStyle() & SS_NOTIFY);
    // A click at client point (3, 3) yields exactly one WM_NOTIFY to the host. Its wParam and
    // idFrom are the label's ID, and it carries the code checked below.
    host.label.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.noteIds[0], static_cast<WPARAM>(IDC_TEST_LABEL));
    EXPECT_EQ(host.notes[0].hwndFrom, host.label.m_hWnd);
    EXPECT_EQ(host.notes[0].idFrom, static_cast<UINT_PTR>(IDC_TEST_LABEL));
    EXPECT_EQ(host.notes[0].code, 0x8200u);
    host.label.SetLink(false, false);
    EXPECT_FALSE(host.label.GetStyle() & SS_NOTIFY);
}

TEST_F(LabelTest, LinkCursor)
{
    // For WM_SETCURSOR, the low word is the hit-test code and the high word is the mouse message
    // that caused it.
    LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    HCURSOR hand = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32649));  // IDC_HAND
    ASSERT_NE(hand, nullptr);
    host.label.SetLinkCursor(hand);
    // TRUE means the label set the cursor itself, and GetCursor confirms it is the link cursor.
    EXPECT_EQ(host.label.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(host.label.m_hWnd), hit), TRUE);
    EXPECT_EQ(::GetCursor(), hand);
}

TEST_F(LabelTest, FontSettersChangeOnlyTheirFields)
{
    TestLabel& l = host.label;
    l.SetFontBold(false);
    // SetFontBold(false) gives weight 400, and true gives 700.
    EXPECT_EQ(l.m_lf.lfWeight, 400);
    l.SetFontName("Arial").SetFontItalic(true).SetFontUnderline(true).SetFontBold(true).SetTextAngle(30, false);
    LOGFONTA before = l.m_lf;
    EXPECT_EQ(before.lfWeight, 700);
    EXPECT_EQ(before.lfEscapement, 300);

    l.SetFontSize(12);
    LOGFONTA after = l.m_lf;
    HDC screen = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // The size is in points, scaled as dpi * 10 * size / 720. At 96 DPI, 12 points give -(96 * 120
    // / 720) = -16. The negative value asks for character height.
    EXPECT_EQ(after.lfHeight, -(dpi * 120 / 720));
    EXPECT_EQ(after.lfWidth, 0);
    // Height and width are copied back so the memcmp covers every other LOGFONTA field.
    after.lfHeight = before.lfHeight;
    after.lfWidth = before.lfWidth;
    EXPECT_EQ(std::memcmp(&after, &before, sizeof(after)), 0) << "nothing else changed";
    EXPECT_STREQ(after.lfFaceName, "Arial");

    LOGFONTA made;
    ASSERT_TRUE(l.m_font.GetLogFont(&made));
    // Only the bytes before lfFaceName are compared, because bytes after the name's terminator
    // need not match. The name is then compared as a string.
    EXPECT_EQ(std::memcmp(&made, &l.m_lf, offsetof(LOGFONTA, lfFaceName)), 0) << "the font is rebuilt from it";
    EXPECT_STREQ(made.lfFaceName, l.m_lf.lfFaceName);
}

// The font follows the DPI of the label's display, as a move to a screen of another
// scale changes it (WM_DPICHANGED on the top-level window, then
// WM_DPICHANGED_AFTERPARENT on the label).
TEST_F(LabelTest, FontFollowsTheDisplaysScale)
{
    TestLabel& l = host.label;
    TestLabel& other = host.label2;
    const LONG systemHeight = Expected::DefaultFont().lfHeight;
    const UINT systemDpi = WindowDpi(host.m_hWnd);
    l.SetFontBold(true).SetFontSize(12);
    EXPECT_EQ(l.m_lf.lfHeight, -LONG(systemDpi * 120 / 720));

    struct Case
    {
        UINT dpi;
        LONG pointHeight;  // a 12-point font
    };
    // Each height is -(dpi * 120 / 720). For example, 144 DPI gives -24 and 168 DPI gives -28.
    const Case cases[] = {{144, -24}, {120, -20}, {168, -28}, {192, -32}, {96, -16}};
    for (const Case& k : cases)
    {
        // Records the new DPI for the host, then sends WM_DPICHANGED_AFTERPARENT to each label
        // directly, as the system would after the top-level change.
        NoteWindowDpi(host.m_hWnd, k.dpi);
        l.SendMessage(WM_DPICHANGED_AFTERPARENT);
        other.SendMessage(WM_DPICHANGED_AFTERPARENT);
        EXPECT_EQ(l.m_lf.lfHeight, k.pointHeight) << k.dpi;
        EXPECT_EQ(l.m_lf.lfWeight, 700) << "only the size changes";
        // The system's font is scaled from the system's DPI.
        EXPECT_EQ(other.m_lf.lfHeight, MulDiv(systemHeight, int(k.dpi), int(systemDpi))) << k.dpi;
        LOGFONTA made;
        ASSERT_TRUE(l.m_font.GetLogFont(&made));
        EXPECT_EQ(made.lfHeight, k.pointHeight) << "the font is rebuilt";

        // A size given at that DPI is measured there.
        l.SetFontSize(10);
        // A size set after the move uses the noted DPI. At 144 DPI, 10 points give -20.
        EXPECT_EQ(l.m_lf.lfHeight, -LONG(k.dpi * 100 / 720)) << k.dpi;
        // Restores 12 points, because the next case's expected height assumes it.
        l.SetFontSize(12);
    }
    ForgetWindowDpi(host.m_hWnd);
}

// Others measure the text with the font the label draws it with.
TEST_F(LabelTest, FontAnswersWithTheDrawingFont)
{
    TestLabel& l = host.label;
    l.SetFontSize(20);
    // WM_GETFONT on the label returns the font it draws with, not the dialog's font.
    EXPECT_EQ(reinterpret_cast<HFONT>(l.SendMessage(WM_GETFONT)), l.m_font.GetSafeHandle());
    EXPECT_NE(reinterpret_cast<HFONT>(host.SendMessage(WM_GETFONT)), l.m_font.GetSafeHandle());
}

TEST_F(LabelTest, LongFaceNamesAreCutToFit)
{
    TestLabel& l = host.label;
    struct Case
    {
        std::string name;
        std::string kept;
    };
    const std::string a30(30, 'A');
    // lfFaceName holds 32 bytes with its terminator, so at most 31 name bytes survive. Thirty 'A's
    // plus a GBK pair would need bytes 30 and 31; only byte 30 is free, so the whole pair is
    // dropped. Twenty-nine 'E's plus the pair make exactly 31 bytes and fit.
    const Case cases[] = {
        {std::string(31, 'B'), std::string(31, 'B')},
        {std::string(32, 'C'), std::string(31, 'C')},
        {std::string(300, 'D'), std::string(31, 'D')},
        // A double-byte character (code page 936) that would straddle the end is left out whole.
        {a30 + "\xCB\xCE", a30},
        {std::string(29, 'E') + "\xCB\xCE", std::string(29, 'E') + "\xCB\xCE"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name.size());
        LOGFONTA before = l.m_lf;
        l.SetFontName(k.name.c_str());
        EXPECT_EQ(std::string(l.m_lf.lfFaceName), k.kept);
        EXPECT_EQ(l.m_lf.lfFaceName[31], '\0');
        // Fields before the face name are untouched by SetFontName.
        EXPECT_EQ(std::memcmp(&before, &l.m_lf, offsetof(LOGFONTA, lfFaceName)), 0);
        LOGFONTA made;
        ASSERT_TRUE(l.m_font.GetLogFont(&made));
        EXPECT_EQ(std::string(made.lfFaceName), k.kept);
    }
}

TEST_F(LabelTest, SystemColourChangeRefreshesOnlyTheDefaultBackground)
{
    const int elements[] = {COLOR_BTNFACE, COLOR_WINDOWTEXT};
    const COLORREF saved[] = {::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOWTEXT)};
    // Built before SetSysColors, so it holds the colours from before the change.
    Expected old;  // the colours of before the change
    const COLORREF changed[] = {RGB(0, 200, 0), RGB(0, 0, 200)};
    ASSERT_TRUE(::SetSysColors(2, elements, changed));
    // The host is a top-level window: it hands the message on to its controls.
    host.SendMessage(WM_SYSCOLORCHANGE);
    Expected now = old;
    now.back = RGB(0, 200, 0);
    std::vector<uint32_t> px = Render();
    ::SetSysColors(2, elements, saved);
    EXPECT_EQ(px, now.Draw());
    // The text colour stays as it was when the label read it; only the default background follows
    // the new system colour.
    EXPECT_EQ(host.label.m_crText, old.textColor);
}

TEST_F(LabelTest, SettersChainOnTheSameControl)
{
    CStyledStatic& l = host.label;
    // Checked at compile time: each setter returns CStyledStatic&, so a chain has the same type at
    // every link.
    static_assert(std::is_same<decltype(l.SetBkColor(0)), CStyledStatic&>::value, "setters return the control");
    CStyledStatic& end = l.SetBkColor(RGB(1, 1, 1))
                             .SetTextColor(RGB(2, 2, 2))
                             .SetText("Chain")
                             .SetFontBold(true)
                             .SetFontName("Arial")
                             .SetFontUnderline(false)
                             .SetFontItalic(false)
                             .SetFontSize(10)
                             .SetSunken(true)
                             .SetBorder(true)
                             .SetTransparent(false)
                             .FlashText(false)
                             .FlashBackground(false)
                             .SetLink(false, false)
                             .SetLinkCursor(nullptr)
                             .SetTextShadow(false, false)
                             .SetTextAngle(0, false);
    // The end of a 17-call chain is the same object it started from.
    EXPECT_EQ(&end, &l);
    EXPECT_EQ(l.GetWindowText(), "Chain");
    EXPECT_TRUE(l.GetExStyle() & WS_EX_STATICEDGE);
    EXPECT_TRUE(l.GetStyle() & WS_BORDER);
    l.SetSunken(false).SetBorder(false);
    EXPECT_FALSE(l.GetExStyle() & WS_EX_STATICEDGE);
    EXPECT_FALSE(l.GetStyle() & WS_BORDER);
}

TEST_F(LabelTest, DataExchangeBindsOnce)
{
    HWND bound = host.label.m_hWnd;
    EXPECT_EQ(CWnd::FromHandle(bound), &host.label);
    host.UpdateData(FALSE);
    host.UpdateData(TRUE);
    EXPECT_EQ(host.label.m_hWnd, bound);
    CStatic missing;
    CDataExchange dx(&host, FALSE);
    // A control ID missing from the dialog makes DDX_Control return false and leaves the CStatic
    // unbound.
    EXPECT_FALSE(DDX_Control(&dx, 4321, missing));
    EXPECT_EQ(missing.m_hWnd, nullptr);
}

TEST(GdiObjects, OwnTheirHandleAndMove)
{
    CBrush first;
    ASSERT_TRUE(first.CreateSolidBrush(RGB(1, 2, 3)));
    HBRUSH handle = first;
    CBrush second(std::move(first));
    // A move takes the handle away from its source, which then reports null.
    EXPECT_EQ(first.GetSafeHandle(), nullptr);
    EXPECT_EQ(second.GetSafeHandle(), handle);
    {
        CBrush third;
        third = std::move(second);
        EXPECT_EQ(::GetObjectType(handle), static_cast<DWORD>(OBJ_BRUSH));
    }
    // GetObjectType returns 0 once the handle is deleted, which happens when third, its last
    // holder, leaves scope.
    EXPECT_EQ(::GetObjectType(handle), 0u) << "deleted with its last holder";
    static_assert(!std::is_copy_constructible<CFont>::value, "GDI holders are not copied");
}

TEST_F(LabelTest, ScreenPaintMatchesPrintedImage)
{
    host.label.SetBkColor(RGB(0, 0, 255)).SetTextColor(RGB(255, 255, 0));
    ::SetWindowPos(host.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    ::RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Canvas canvas(kW, kH, kPaper);
    HDC screen = ::GetDC(host.label.m_hWnd);
    ::BitBlt(canvas.dc(), 0, 0, kW, kH, screen, 0, 0, SRCCOPY);
    ::ReleaseDC(host.label.m_hWnd, screen);
    // The screen copy must equal the WM_PRINTCLIENT image, so both paint routes draw the same
    // pixels.
    EXPECT_EQ(canvas.Pixels(), Render());
}

}  // namespace
