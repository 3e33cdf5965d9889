#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace util {

// Files written all or nothing. The content goes to a new temporary file in the
// target's folder, is flushed to the disk, and only then takes the target's name;
// the folder is flushed after the rename too. After a crash or a power cut the
// name holds the old content or all of the new one, never a part.

// Writes the temporary file at the path it is given (opening it for writing and
// truncating it, so the file stays the same). May throw: the temporary file is then
// removed and the exception passed on.
using FileFiller = std::function<void(const std::string& temporaryPath)>;

// Replaces the file at `path`, or creates it, with what `fill` writes; the file gets
// exactly the permissions `mode`. False with `error` set to a sentence naming the
// file and the fault; `path` is unchanged then and no temporary file remains.
bool ReplaceFile(const std::string& path, mode_t mode, const FileFiller& fill, std::string& error);
bool ReplaceFile(const std::string& path, mode_t mode, std::string_view bytes, std::string& error);

// The variant that never replaces, in two steps relative to an open folder, for
// callers that choose the final name later (under a lock of their own):
// Writes `bytes` to a new file named `prefix` followed by 16 random hex digits, with
// the mode the umask leaves of 0666, and flushes it. Returns the new name, or "" with
// `error` set to the system's text; nothing remains then.
std::string WriteTemporaryFileAt(int folderFd, const std::string& prefix, std::string_view bytes, std::string& error);
// Gives the file `from` the name `to` inside the folder unless a file has that name,
// then flushes the folder. False with errno set (EEXIST when `to` is taken); `from`
// is left as it was then.
bool RenameWithoutReplacingAt(int folderFd, const std::string& from, const std::string& to);

}
