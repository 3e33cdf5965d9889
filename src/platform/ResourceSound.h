#pragma once

#include <functional>
#include <string>

namespace platform {

// Plays the wave resource `id` (resources/resources.txt) asynchronously through
// the desktop's event-sound library (libcanberra). The bytes are written once per
// process to a private file in the user's cache folder, which the library then
// reads. Silent, and false, when the resource does not exist, the file cannot be
// written, the user turned event sounds off, there is no sound driver or device,
// or the sound cannot be played; true when playback was started. Never the
// system's default sound instead. Window thread only.
bool PlayResourceSound(int id);

// The file PlayResourceSound plays for `id`, written when missing or different;
// an empty text when the resource does not exist or the file cannot be written.
std::string ResourceSoundFile(int id);

// Whether the desktop's "event sounds" setting allows them: the GSettings key
// event-sounds of GNOME's sound schema, of MATE's or Cinnamon's on those desktops
// (`currentDesktop` is XDG_CURRENT_DESKTOP). True where the schema is missing.
bool EventSoundsEnabled(const std::string& currentDesktop);

// Installs a hook that sees every request instead of the sound device (tests);
// an empty function restores real playback. The hook's result is the result.
void SetSoundHook(std::function<bool(int id)> hook);

}
