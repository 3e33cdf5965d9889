#pragma once

namespace platform {

// The version class the program's feature decisions are keyed by (0..7; window
// effects, the Stretch wallpaper style, the system hand cursor, the monitor
// enumeration). This platform has every one of those facilities: always 7.
int GetWindowsVersionClass();

// Bits per pixel of the primary screen; 32 when there is no screen to ask.
int GetDisplayBitsPerPixel();

}
