#pragma once

#include <string>

namespace platform {

// Whether the program is to do without motion (cross-fades, panel fades, the
// activity lights, window effects): iReduceMotion 1 says yes, 2 no, and 0 (or
// any other value) follows DesktopReducesMotion(). Read at every call.
bool MotionReduced();

// The desktop's own wish for less motion. In a KDE session (XDG_CURRENT_DESKTOP)
// an AnimationDurationFactor of 0 in the [KDE] group of kdeglobals in the user's
// configuration folder; in any other session GNOME's and GTK's
// org.gnome.desktop.interface enable-animations set to false. False where the
// desktop keeps no such setting (no file, no schema, no value).
bool DesktopReducesMotion();

// The [KDE] AnimationDurationFactor of a kdeglobals file's text asks for no
// animation: a number that is 0. A missing or unreadable value asks for nothing.
bool KdeGlobalsReduceMotion(const std::string& kdeglobals);

}
