// Keys typed as a user types them: through the X server (Debian's xdotool) to the
// window that has the keyboard focus, as the program under Wine receives real keys.
#pragma once
#include <string>

#include <windows.h>

// Gives the X display's keyboard focus to the top-level window, as a window manager
// does for the active window (there is none under Xvfb).
bool FocusXWindow(HWND hTop);
// Presses keys one after the other (xdotool's names: "Tab", "shift+Tab", "Return",
// "Escape", "space", "Down"), and returns once they are sent.
bool PressKeys(const std::string& keys);
// Types plain ASCII text.
bool TypeText(const std::string& text);
