// The real setup.exe at the display scale of its prefix (100 % here; 125 to 200 % in
// tests/dpi/run-dpi.sh, which sets E2E_DPI): the licence picture fills its frame,
// the header icon shows at the scale's icon size, the window fits the screen; an
// installation leaves pictures of its pages (screens/scale-DPI-*.png).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/screen_check.h"

namespace e2e {
namespace {

UINT ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    UINT dpi = UINT(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return dpi;
}

RECT WindowRectOf(HWND hWnd)
{
    RECT rc = {0, 0, 0, 0};
    GetWindowRect(hWnd, &rc);
    return rc;
}

// setup.exe's resources, for the icon's images.
class SetupResources
{
public:
    SetupResources() : m_module(LoadLibraryExA((Build() + "\\setup.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~SetupResources()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    HMODULE get() const { return m_module; }

private:
    HMODULE m_module;
};

class ScaleTest : public SetupTest
{
};

TEST_F(ScaleTest, PicturesAndWindowAtTheDisplayScale)
{
    const UINT dpi = ScreenDpi();
    if (const char* want = std::getenv("E2E_DPI"))
    {
        ASSERT_EQ(dpi, UINT(std::atoi(want))) << "the Wine prefix's LogPixels";
    }
    Start();

    // The window fits the screen, with room for Windows' taskbar (48 pixels at 100 %).
    RECT rc = WindowRectOf(m_wizard), work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("setup.exe at %u DPI: the window %ld x %ld on a screen of %d x %d\n", dpi, rc.right - rc.left,
                rc.bottom - rc.top, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_LE(rc.right - rc.left, work.right - work.left);
    EXPECT_LE(rc.bottom - rc.top, work.bottom - work.top - MulDiv(48, int(dpi), 96));

    // The licence picture fills the part of its place that the page shows.
    HWND page = PageWindow();
    RECT frame = WindowRectOf(GetDlgItem(page, 0xFFFF)), pageRect = WindowRectOf(page);
    IntersectRect(&frame, &frame, &pageRect);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    PictureOnScreen seen;
    WaitUntil(  // until the page has painted
        [&] {
            seen = FindPicture(frame);
            return seen.width == width && seen.height == height && seen.whiteBeside;
        },
        kWait);
    EXPECT_EQ(seen.width, width);
    EXPECT_EQ(seen.height, height);
    EXPECT_TRUE(seen.whiteBeside);
    const std::string prefix = "scale-" + std::to_string(dpi) + "-";
    Snap((prefix + "1-licence").c_str());

    // The header icon at the system's icon size for the scale: 32 at 100 %.
    GoToDestination();
    SetupResources resources;
    ASSERT_NE(resources.get(), nullptr);
    const int size = MulDiv(32, int(dpi), 96);
    auto iconShows = [&] {
        return WaitUntil([&] { return HeaderIconOnScreen(PageWindow(), resources.get()) == size; }, 10000);
    };
    EXPECT_TRUE(iconShows()) << "the header icon shows at " << HeaderIconOnScreen(PageWindow(), resources.get())
                             << ", not " << size;
    Snap((prefix + "2-destination").c_str());

    // On to the end, with pictures of the pages.
    Click(12324);
    Answer(NextBox(), IDYES);
    if (WaitUntil([&] { return Current() == kProgress || Current() == kFinishPage; }, kWait) && Current() == kProgress)
        Snap((prefix + "3-progress").c_str());
    ASSERT_TRUE(WaitForPage(kFinishPage));
    EXPECT_TRUE(iconShows()) << "on the finish page";
    Snap((prefix + "4-finish").c_str());
    Click(12325);
    ASSERT_TRUE(m_process->WaitForExit(kWait));
}

}  // namespace
}  // namespace e2e
