#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace benchsupport {

// ~/.cache/zandoro-bench (or $XDG_CACHE_HOME/zandoro-bench), followed by `sub`
// when given; created on demand. Pictures made once are kept there.
std::filesystem::path WorkFolder(const std::string& sub = {});

// The steady clock in nanoseconds; comparable across processes of one boot.
std::int64_t NowNs();

// The calling process's peak resident memory in KiB (VmHWM, which starts afresh
// with the program image; ru_maxrss would carry the peak of the process a child
// was forked from). 0 when it cannot be read.
long PeakResidentKb();

}
