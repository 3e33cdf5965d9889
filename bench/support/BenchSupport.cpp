/*
 * Small helpers shared by the benchmarks: a per-user cache folder, a steady-clock timestamp, and
 * the peak resident memory read from /proc.
 */
#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace benchsupport {

std::filesystem::path WorkFolder(const std::string& sub)
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path folder =
        cache && *cache ? std::filesystem::path(cache) : std::filesystem::path(home ? home : ".") / ".cache";
    folder /= "zandoro-bench";
    if (!sub.empty())
        folder /= sub;
    std::filesystem::create_directories(folder);
    return folder;
}

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long PeakResidentKb()
{
    long peakKb = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // Stops at the first line that parses as VmHWM; peakKb stays 0 when no line matches.
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld kB", &peakKb) == 1)
                break;
        std::fclose(status);
    }
    return peakKb;
}

}
