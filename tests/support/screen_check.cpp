/*
 * Reads screen pixels into memory bitmaps to check how the wizard draws its pictures. FindPicture
 * copies the frame plus four columns to its right. It measures how far non-white pixels reach,
 * checks whether that strip stays white, and looks for any pixel outside the art's colour set.
 * HeaderIconOnScreen copies a square around the icon place. For each candidate size it rebuilds
 * what the band would look like with the module's icon drawn on it, and keeps the size whose
 * rebuild differs from the screen in the fewest pixels.
 */
#include "tests/support/screen_check.h"

#include <cstdlib>
#include <vector>

namespace {

// The colours of the licence picture's art (scripts/make-art.py).
const COLORREF kArtColours[] = {
    RGB(0, 0, 0),       RGB(0, 64, 32),     RGB(0, 96, 48),     RGB(0, 128, 64),    RGB(32, 144, 96),
    RGB(64, 160, 128),  RGB(96, 176, 144),  RGB(128, 192, 160), RGB(160, 208, 184), RGB(192, 224, 208),
    RGB(224, 240, 232), RGB(255, 255, 255), RGB(210, 160, 90),  RGB(190, 50, 40),   RGB(250, 250, 240),
    RGB(128, 128, 128)};
const COLORREF kWhite = RGB(255, 255, 255);

// A 32-bit top-down image in memory, with a DC to draw into it.
class Pixels
{
public:
    // Negative height makes the DIB top-down, so row y starts at index y * width in m_bits; the
    // bitmap is selected into the DC so GDI calls draw straight into the bits that At and Set
    // read.
    Pixels(int width, int height) : m_width(width), m_height(height)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Pixels()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    HDC dc() const { return m_dc; }
    // Copies the screen from (x, y).
    void FromScreen(int x, int y)
    {
        HDC screen = GetDC(nullptr);
        BitBlt(m_dc, 0, 0, m_width, m_height, screen, x, y, SRCCOPY);
        ReleaseDC(nullptr, screen);
        // GdiFlush makes the blit finish before At reads the bits directly.
        GdiFlush();
    }
    COLORREF At(int x, int y) const
    {
        // Each 32-bit pixel holds blue in the low byte, then green, then red; the top byte is
        // ignored, so the result is a COLORREF comparable with RGB().
        DWORD p = m_bits[size_t(y) * m_width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    void Set(int x, int y, COLORREF c)
    {
        m_bits[size_t(y) * m_width + x] = (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
    }

private:
    int m_width, m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    DWORD* m_bits = nullptr;
};

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    // Each channel may differ by up to tolerance; with 8, RGB(100, 100, 100) and RGB(108, 92, 100)
    // are near.
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The header band's colour in column i of a band w pixels wide.
COLORREF BandColour(int i, int w)
{
    // Each channel rises linearly over the first half of the band and is clamped to 255 after it;
    // for w = 200 and i = 50, r = 127, g = int(63.5 + 128) = 191 and b = int(95.5 + 64) = 159, and
    // from i = 100 on all three are 255.
    double sR = 2 * 255.0 / w, sG = 2 * 127.0 / w, sB = 2 * 191.0 / w;
    int r = int(i * sR), g = int(i * sG + 128.0), b = int(i * sB + 64.0);
    return RGB(r > 255 ? 255 : r, g > 255 ? 255 : g, b > 255 ? 255 : b);
}

RECT ScreenRect(HWND hWnd)
{
    RECT rc = {0, 0, 0, 0};
    GetWindowRect(hWnd, &rc);
    return rc;
}

}  // namespace

PictureOnScreen FindPicture(const RECT& frame)
{
    const int w = frame.right - frame.left, h = frame.bottom - frame.top, beside = 4;
    PictureOnScreen seen;
    if (w <= 0 || h <= 0)
        return seen;
    Pixels screen(w + beside, h);
    screen.FromScreen(frame.left, frame.top);
    // The scan stops at the first white pixel, so white inside the picture on its middle row or
    // column shortens the measure.
    while (seen.width < w + beside && screen.At(seen.width, h / 2) != kWhite)
        ++seen.width;
    while (seen.height < h && screen.At(w / 2, seen.height) != kWhite)
        ++seen.height;
    seen.whiteBeside = true;
    // Only every seventh row of the four extra columns is checked.
    for (int y = 0; y < h; y += 7)
        for (int x = w; x < w + beside; ++x)
            seen.whiteBeside = seen.whiteBeside && screen.At(x, y) == kWhite;
    // Stops at the first pixel that is not exactly one of the art colours, so one such pixel
    // anywhere in the frame makes smoothed true.
    for (int y = 0; y < h && !seen.smoothed; ++y)
        for (int x = 0; x < w && !seen.smoothed; ++x)
        {
            bool art = false;
            for (COLORREF c : kArtColours)
                art = art || screen.At(x, y) == c;
            seen.smoothed = !art;
        }
    return seen;
}

int HeaderIconOnScreen(HWND hPage, HMODULE hModule)
{
    HWND hBand = GetDlgItem(hPage, 1010), hPlace = GetDlgItem(hPage, 1007);
    if (!hBand || !hPlace)
        return 0;
    const RECT band = ScreenRect(hBand), place = ScreenRect(hPlace), page = ScreenRect(hPage);
    const int cx = place.left + (place.right - place.left) / 2, cy = place.top + (place.bottom - place.top) / 2;
    // A square around the icon place that holds the largest icon, inside the band and the page.
    RECT area = {cx - 36, cy - 36, cx + 36, cy + 36};
    // Clipping to the band keeps the rebuilt background inside what BandColour models, and
    // clipping to the page keeps the copy on the page.
    IntersectRect(&area, &area, &band);
    IntersectRect(&area, &area, &page);
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0)
        return 0;
    Pixels screen(w, h);
    screen.FromScreen(area.left, area.top);

    int best = 0;
    // For a 72 x 72 area this is 5184 / 50 = 103 pixels; a size wins only with strictly fewer
    // differing pixels than the best so far, so on a tie the smaller size stays.
    long fewest = long(w) * h / 50;  // a picture that differs more matches no size
    for (int size : {32, 40, 48, 56, 64})
    {
        HICON hIcon = static_cast<HICON>(LoadImageW(hModule, MAKEINTRESOURCEW(130), IMAGE_ICON, size, size, 0));
        if (!hIcon)
            continue;
        Pixels drawn(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                drawn.Set(x, y, BandColour(area.left + x - band.left, band.right - band.left));
        DrawIconEx(drawn.dc(), cx - size / 2 - area.left, cy - size / 2 - area.top, hIcon, size, size, 0, nullptr,
                   DI_NORMAL);
        GdiFlush();
        DestroyIcon(hIcon);
        long differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differ += !Near(drawn.At(x, y), screen.At(x, y), 8);
        if (differ < fewest)
        {
            fewest = differ;
            best = size;
        }
    }
    return best;
}
