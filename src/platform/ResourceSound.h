#pragma once

#include <functional>
#include <string>

namespace platform {

// Plays the wave resource `id` (resources/resources.txt) asynchronously through
// QSoundEffect. The bytes are written once per process to a private file in the
// user's cache folder, which QSoundEffect then reads. Silent, and false, when the
// resource does not exist, the file cannot be written, there is no audio output
// device or the effect cannot play; true when playback was started. Never the
// system's default sound instead. Needs a QCoreApplication; window thread only.
bool PlayResourceSound(int id);

// The file PlayResourceSound plays for `id`, written when missing or different;
// an empty text when the resource does not exist or the file cannot be written.
std::string ResourceSoundFile(int id);

// Installs a hook that sees every request instead of the sound device (tests);
// an empty function restores real playback. The hook's result is the result.
void SetSoundHook(std::function<bool(int id)> hook);

}
