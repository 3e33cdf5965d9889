#pragma once

#include <string>

namespace testsupport {

// A private folder for a fuzz target's files, made once per process under the
// system's temporary folder (TMPDIR when set) and removed at exit. The ticker
// cache and the settings file of every input go there, never to the user's
// own folders.
const std::string& FuzzHome();

}
