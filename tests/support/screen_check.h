// What the wizard shows on the screen, read back pixel by pixel: the licence
// picture, and the size of the header icon. Works on another program's windows.
#pragma once
#include <windows.h>

struct PictureOnScreen
{
    // How far the picture reaches from the frame's top-left corner, along its middle
    // row and down its middle column, before the page's white.
    int width = 0;
    int height = 0;
    // The page is white right beside the frame.
    bool whiteBeside = false;
    // The picture holds colours between those of the art's 16: it was scaled smoothly.
    bool smoothed = false;
};

// The licence picture in the frame (screen coordinates) it should fill.
PictureOnScreen FindPicture(const RECT& frame);

// The size at which the header icon shows on the page: the one of 32, 40, 48, 56 and
// 64 whose image (from the module's icon 130), drawn on the band centred on the icon
// place, looks like the screen; 0 when none does.
int HeaderIconOnScreen(HWND hPage, HMODULE hModule);
