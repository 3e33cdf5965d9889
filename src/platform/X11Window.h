#pragma once

#include <cstdint>

namespace platform {

// The size of the X window `id` on the display named by DISPLAY, asked of the X
// server itself (Qt reports a foreign window's size as 0 x 0). False when there
// is no X display or no such window, for instance after its owner destroyed it.
bool GetX11WindowSize(std::uint32_t id, int* width, int* height);

// The root window of the default screen of the display named by DISPLAY; 0 when
// there is no X display.
std::uint32_t GetX11RootWindow();

}

namespace platform {

// Sends every request the program's own X connection has queued (unmapping
// windows, giving back grabs) to the server now, so that the screen and the
// input are free before a longer piece of work. Nothing happens off X11.
void FlushWindowSystem();

}
