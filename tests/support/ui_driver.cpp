/*
 * Starts a program and works its windows from outside through the Win32 calls that a user's
 * actions cause. Searches enumerate top-level or child windows with a callback that fills a search
 * struct and stops at the first match, and WaitUntil repeats a search until it succeeds or times
 * out. Messages to the other program go through SendTo and SendToW, which give up after kAnswerMs
 * and then yield 0. Message boxes are found as dialogs with a child of id 0xFFFF and read in both
 * ANSI and UTF-16. They are told apart by their buttons and by comparing screen pixels with the
 * system icons.
 */
#include "tests/support/ui_driver.h"

#include <fstream>

DrivenProcess::DrivenProcess(const std::string& commandLine)
{
    // CreateProcessA may write into the command-line buffer, so it gets a modifiable copy.
    std::string cmd = commandLine;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi))
        m_pi = {};
}

DrivenProcess::~DrivenProcess()
{
    if (m_pi.hProcess)
    {
        if (IsRunning())
        {
            // A process still running is ended with exit code 99 and given up to 10 seconds to go
            // before both handles are closed.
            TerminateProcess(m_pi.hProcess, 99);
            WaitForSingleObject(m_pi.hProcess, 10000);
        }
        CloseHandle(m_pi.hThread);
        CloseHandle(m_pi.hProcess);
    }
}

bool DrivenProcess::WaitForExit(DWORD timeoutMs)
{
    // False without a process, on timeout or on a failed wait.
    return m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

bool DrivenProcess::IsRunning() const
{
    // A zero-time wait that times out means the process object is not yet signalled, that is, the
    // process has not exited.
    return m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
}

namespace {
// A message to another program's window waits at most this long: a program
// that has stopped answering fails the test instead of stopping the driver.
const UINT kAnswerMs = 30000;

LRESULT SendTo(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    // On timeout or failure the result is 0, the same as a window that answers 0, so callers get
    // empty text, zero length or an unchecked box.
    if (!SendMessageTimeoutA(hWnd, nMsg, wParam, lParam, SMTO_NORMAL, kAnswerMs, &result))
        return 0;
    return LRESULT(result);
}

LRESULT SendToW(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(hWnd, nMsg, wParam, lParam, SMTO_NORMAL, kAnswerMs, &result))
        return 0;
    return LRESULT(result);
}

struct TopSearch
{
    DWORD pid;
    int nChildId;
    bool messageBox;
    HWND found;
};

BOOL CALLBACK FindTop(HWND hWnd, LPARAM lParam)
{
    TopSearch* s = reinterpret_cast<TopSearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    // Windows of other processes and hidden ones are skipped; returning TRUE continues the
    // enumeration.
    if (pid != s->pid || !IsWindowVisible(hWnd))
        return TRUE;
    char cls[32] = {};
    GetClassNameA(hWnd, cls, sizeof cls);
    if (s->messageBox)
    {
        // A message box: a dialog with the message text, and not the wizard.
        if (std::string(cls) == "#32770" && GetDlgItem(hWnd, 0xFFFF) && !GetDlgItem(hWnd, 12323))
        {
            s->found = hWnd;
            // Returning FALSE stops EnumWindows, so the first match in its enumeration order is
            // the one found.
            return FALSE;
        }
    }
    else if (GetDlgItem(hWnd, s->nChildId))
    {
        s->found = hWnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND WaitForTopWindow(DWORD pid, int nChildId, DWORD timeoutMs)
{
    // s.found stays null when WaitUntil times out, and that null is the result.
    TopSearch s{pid, nChildId, false, nullptr};
    WaitUntil(
        [&] {
            EnumWindows(FindTop, reinterpret_cast<LPARAM>(&s));
            return s.found != nullptr;
        },
        timeoutMs);
    return s.found;
}

// Polls EnumWindows with the callback until it fills *found, then reads the box.
MessageBoxSeen WaitForBox(WNDENUMPROC find, LPARAM search, HWND* found, DWORD timeoutMs)
{
    WaitUntil(
        [&] {
            EnumWindows(find, search);
            return *found != nullptr;
        },
        timeoutMs);
    MessageBoxSeen seen;
    // Texts are read only once a box is found; otherwise every field keeps its empty default.
    if (*found)
    {
        seen.hwnd = *found;
        seen.caption = WindowText(*found);
        seen.text = ItemText(*found, 0xFFFF);
        seen.captionW = WindowTextW(*found);
        seen.textW = ItemTextW(*found, 0xFFFF);
    }
    return seen;
}

MessageBoxSeen WaitForMessageBox(DWORD pid, DWORD timeoutMs)
{
    // A search with messageBox set ignores nChildId.
    TopSearch s{pid, 0, true, nullptr};
    return WaitForBox(FindTop, reinterpret_cast<LPARAM>(&s), &s.found, timeoutMs);
}

namespace {
struct TitledSearch
{
    std::string caption;
    HWND found;
};
BOOL CALLBACK FindTitled(HWND hWnd, LPARAM lParam)
{
    TitledSearch* s = reinterpret_cast<TitledSearch*>(lParam);
    char cls[32] = {};
    GetClassNameA(hWnd, cls, sizeof cls);
    // No process is checked here, so a box of any program with exactly this caption matches.
    if (IsWindowVisible(hWnd) && std::string(cls) == "#32770" && GetDlgItem(hWnd, 0xFFFF) &&
        WindowText(hWnd) == s->caption)
    {
        s->found = hWnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

MessageBoxSeen WaitForMessageBoxTitled(const std::string& caption, DWORD timeoutMs)
{
    TitledSearch s{caption, nullptr};
    return WaitForBox(FindTitled, reinterpret_cast<LPARAM>(&s), &s.found, timeoutMs);
}

void Answer(const MessageBoxSeen& box, int nButton)
{
    if (!box.hwnd)
        return;
    HWND hButton = GetDlgItem(box.hwnd, nButton);
    // The click is posted rather than sent, so the driver does not wait inside the box's modal
    // loop; without a button of that id, the command goes to the box itself as if that button had
    // been clicked.
    if (hButton)
        PostMessageA(hButton, BM_CLICK, 0, 0);
    else
        PostMessageA(box.hwnd, WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED), 0);
    // Waits up to 10 seconds for the box to be destroyed or hidden, and returns either way.
    WaitUntil([&] { return !IsWindow(box.hwnd) || !IsWindowVisible(box.hwnd); }, 10000);
}

bool NoMessageBox(DWORD pid)
{
    TopSearch s{pid, 0, true, nullptr};
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&s));
    return s.found == nullptr;
}

std::string WindowText(HWND hWnd)
{
    // The buffer holds n characters plus the terminator; WM_GETTEXT returns the count copied, e.g.
    // 5 for "Setup" into a buffer of 6, and the string is cut to that. A reply of 0 after a
    // timeout leaves it empty.
    int n = int(SendTo(hWnd, WM_GETTEXTLENGTH, 0, 0));
    std::string text(size_t(n) + 1, '\0');
    LRESULT got = SendTo(hWnd, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(size_t(got) < text.size() ? size_t(got) : 0);
    return text;
}

std::string ItemText(HWND hDlg, int nId)
{
    HWND hItem = GetDlgItem(hDlg, nId);
    // A missing control gives the text "<no control>" instead of an empty string, so a test can
    // tell it from an empty control.
    return hItem ? WindowText(hItem) : std::string("<no control>");
}

void SetItemText(HWND hDlg, int nId, const std::string& text)
{
    SendTo(GetDlgItem(hDlg, nId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring WindowTextW(HWND hWnd)
{
    // Same steps as WindowText through the W calls, so characters outside the ANSI code page
    // survive.
    int n = int(SendToW(hWnd, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(size_t(n) + 1, L'\0');
    LRESULT got = SendToW(hWnd, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(size_t(got) < text.size() ? size_t(got) : 0);
    return text;
}

std::wstring ItemTextW(HWND hDlg, int nId)
{
    HWND hItem = GetDlgItem(hDlg, nId);
    return hItem ? WindowTextW(hItem) : std::wstring(L"<no control>");
}

void SetItemTextW(HWND hDlg, int nId, const std::wstring& text)
{
    SendToW(GetDlgItem(hDlg, nId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

namespace {
BOOL CALLBACK FindIconStatic(HWND hWnd, LPARAM lParam)
{
    wchar_t cls[16] = {};
    GetClassNameW(hWnd, cls, 16);
    // The first Static child with the SS_ICON style ends the search; its handle goes to the HWND
    // that lParam points at.
    if (lstrcmpiW(cls, L"Static") == 0 && (GetWindowLongW(hWnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
    {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Pixels as 0xRRGGBB, top row first, of a w x h picture that draw() paints into a DC.
template <typename Draw>
std::vector<DWORD> Picture(int w, int h, Draw draw)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // Negative height gives a top-down DIB, so rows come out top row first.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    draw(mem);
    // GdiFlush makes draw's GDI work finish before the bits are copied.
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + size_t(w) * h);
    for (DWORD& p : pixels)
        p &= 0xFFFFFF;
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return pixels;
}

// How well the screen's pixels show the icon: the share of the icon's opaque
// pixels (those it paints alike on black and on white) that the screen has.
double IconLikeness(const std::vector<DWORD>& screen, HICON hIcon, int w, int h)
{
    auto drawOn = [&](COLORREF back) {
        return Picture(w, h, [&](HDC dc) {
            RECT rc = {0, 0, w, h};
            HBRUSH brush = CreateSolidBrush(back);
            FillRect(dc, &rc, brush);
            DeleteObject(brush);
            DrawIconEx(dc, 0, 0, hIcon, w, h, 0, nullptr, DI_NORMAL);
        });
    };
    // A pixel the icon covers fully comes out the same on both backgrounds; a transparent or
    // blended one differs.
    std::vector<DWORD> black = drawOn(RGB(0, 0, 0)), white = drawOn(RGB(255, 255, 255));
    size_t opaque = 0, same = 0;
    for (size_t i = 0; i < screen.size(); ++i)
    {
        if (black[i] != white[i])
            continue;
        ++opaque;
        same += screen[i] == black[i];
    }
    // Fewer opaque pixels than an eighth of the area give 0, e.g. under 128 for a 32 x 32 picture,
    // so a nearly empty icon cannot match by chance.
    return opaque < screen.size() / 8 ? 0.0 : double(same) / double(opaque);
}
}  // namespace

std::string MessageBoxIcon(HWND hBox)
{
    HWND hIconStatic = nullptr;
    EnumChildWindows(hBox, FindIconStatic, reinterpret_cast<LPARAM>(&hIconStatic));
    // No icon control, a hidden one or one without an icon gives "none" without reading any
    // pixels.
    if (!hIconStatic || !IsWindowVisible(hIconStatic) || !SendToW(hIconStatic, STM_GETICON, 0, 0))
        return "none";
    RECT rc;
    GetClientRect(hIconStatic, &rc);
    // Two POINTs overlay the RECT, so both corners move to screen coordinates for the copy.
    MapWindowPoints(hIconStatic, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0)
        return "none";
    const struct
    {
        LPCSTR id;
        const char* name;
    } icons[] = {{IDI_HAND, "stop"}, {IDI_QUESTION, "question"}, {IDI_EXCLAMATION, "warning"},
                 {IDI_ASTERISK, "information"}};
    // Until the box has painted its icon.
    std::string found = "unknown";
    // Polls every 100 ms for up to 10 seconds; if no icon reaches the threshold in time, the
    // result is "unknown".
    WaitUntil(
        [&] {
            std::vector<DWORD> screen = Picture(w, h, [&](HDC dc) {
                HDC hScreen = GetDC(nullptr);
                BitBlt(dc, 0, 0, w, h, hScreen, rc.left, rc.top, SRCCOPY);
                ReleaseDC(nullptr, hScreen);
            });
            double best = 0.0;
            for (const auto& icon : icons)
            {
                double likeness = IconLikeness(screen, LoadIconA(nullptr, icon.id), w, h);
                if (likeness > best)
                {
                    best = likeness;
                    // found changes only when an icon beats the best likeness so far, and becomes
                    // a name only at 0.95 or above; a later, better icon below 0.95 resets it to
                    // "unknown".
                    found = likeness >= 0.95 ? icon.name : "unknown";
                }
            }
            return found != "unknown";
        },
        10000, 100);
    return found;
}

std::string MessageBoxButtons(HWND hBox)
{
    const struct
    {
        int id;
        const char* name;
    } buttons[] = {{IDOK, "OK"},         {IDYES, "Yes"},       {IDNO, "No"},         {IDABORT, "Abort"},
                   {IDRETRY, "Retry"},   {IDIGNORE, "Ignore"}, {IDCANCEL, "Cancel"}};
    std::string shown;
    for (const auto& b : buttons)
    {
        HWND hButton = GetDlgItem(hBox, b.id);
        // Only buttons that exist and are visible count; the table's order decides the output
        // order.
        if (hButton && IsWindowVisible(hButton))
            shown += std::string(shown.empty() ? "" : " ") + b.name;
    }
    return shown;
}

bool IsShown(HWND hWnd)
{
    // Reads the window's own WS_VISIBLE bit, unlike IsWindowVisible, which also needs every parent
    // visible, so a page counts as shown even while its wizard is hidden.
    return (GetWindowLongA(hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void ClickButton(HWND hDlg, int nId)
{
    // Posted, so this returns before the click is handled.
    PostMessageA(GetDlgItem(hDlg, nId), BM_CLICK, 0, 0);
}

bool IsChecked(HWND hDlg, int nId)
{
    // A timeout reads as 0, which counts as unchecked.
    return SendTo(GetDlgItem(hDlg, nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

namespace {
struct PageSearch
{
    std::vector<HWND> pages;
};
BOOL CALLBACK CollectPages(HWND hWnd, LPARAM lParam)
{
    char cls[32] = {};
    GetClassNameA(hWnd, cls, sizeof cls);
    if (std::string(cls) == "#32770")
        reinterpret_cast<PageSearch*>(lParam)->pages.push_back(hWnd);
    return TRUE;
}
}  // namespace

std::vector<HWND> PageWindows(HWND hWizard)
{
    PageSearch s;
    // EnumChildWindows also visits grandchildren, so dialogs nested inside a page are collected
    // here and dropped by the parent check below.
    EnumChildWindows(hWizard, CollectPages, reinterpret_cast<LPARAM>(&s));
    std::vector<HWND> direct;
    for (HWND h : s.pages)
        if (GetParent(h) == hWizard)
            direct.push_back(h);
    return direct;
}

HWND ActivePage(HWND hWizard)
{
    // The first page with WS_VISIBLE set, in enumeration order; null when none has it.
    for (HWND h : PageWindows(hWizard))
        if (IsShown(h))
            return h;
    return nullptr;
}

bool SaveWindowPicture(HWND hWnd, const std::string& path)
{
    RECT rc;
    if (!GetWindowRect(hWnd, &rc))
        return false;
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // Positive height gives a bottom-up DIB, the row order a BMP file stores, so the bits are
    // written out as they are.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    // Copies from the screen, so whatever lies over the window is in the picture.
    BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
    GdiFlush();
    // Each row is padded to a multiple of 4 bytes: width 101 needs 303 bytes and gets 304.
    size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    BITMAPFILEHEADER fh = {};
    // 0x4D42 is "BM" in little-endian order, the BMP file signature.
    fh.bfType = 0x4D42;
    // Pixel data follows the two headers directly, with no colour table for 24 bits.
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = DWORD(fh.bfOffBits + stride * h);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.write(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof bi.bmiHeader);
    out.write(static_cast<const char*>(bits), std::streamsize(stride * h));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    // True only when opening the file and every write succeeded.
    return bool(out);
}
