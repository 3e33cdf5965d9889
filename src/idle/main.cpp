// zandoro-idle: starts "zandoro-saver -s" after the minutes without input that
// the saver's settings name (iStartWhenIdleMinutes), and again after each later
// idle period. One per user; ends on SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/CSettingsStore.h"
#include "idle/CIdleWatcher.h"
#include "idle/CWatcherLock.h"
#include "idle/SaverProcesses.h"
#include "util/Folders.h"

namespace {

constexpr unsigned kMinuteMs = 60000;

const char* const kUsage =
    "Usage: zandoro-idle\n"
    "Starts the Zandoro screen saver (zandoro-saver -s) after the minutes without\n"
    "input set in its settings, on Wayland (ext-idle-notify-v1, org_kde_kwin_idle),\n"
    "GNOME (org.gnome.Mutter.IdleMonitor) and X11 (MIT-SCREEN-SAVER).\n"
    "Exit codes: 0 ended by a signal, 1 usage, 2 no idle source, 3 xscreensaver\n"
    "runs, 4 another zandoro-idle runs, 5 zandoro-saver not found.\n";

// The length of a settings minute: tests shorten it through
// ZANDORO_IDLE_TEST_MINUTE_MS (milliseconds, 1 to 60000).
unsigned MinuteMs()
{
    const char* text = std::getenv("ZANDORO_IDLE_TEST_MINUTE_MS");
    if (!text || !text[0])
        return kMinuteMs;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end != '\0' || value == 0 || value > kMinuteMs)
        return kMinuteMs;
    return static_cast<unsigned>(value);
}

}

int main(int argc, char** argv)
{
    using idle::CIdleWatcher;
    // Started detached by the settings dialog, stderr may be a pipe nobody reads
    // any more: a log line must not end the watcher.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc > 1) {
        const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        std::fputs(kUsage, help ? stdout : stderr);
        return help ? CIdleWatcher::kEnded : CIdleWatcher::kUsage;
    }
    if (idle::XScreenSaverRunning()) {
        std::fputs("zandoro-idle: xscreensaver runs in this session and would fight over the screen with\n"
                   "this watcher. Choose Zandoro in xscreensaver's settings instead, or stop xscreensaver\n"
                   "and start zandoro-idle again.\n",
                   stderr);
        return CIdleWatcher::kXScreenSaverRuns;
    }
    const std::string saver = idle::FindSaverProgram(util::GetLongModuleFilePath());
    if (saver.empty()) {
        std::fputs("zandoro-idle: zandoro-saver is neither beside this program nor on PATH\n", stderr);
        return CIdleWatcher::kNoSaver;
    }
    // The saver's settings are named after its program file.
    app::CSettingsStore::SetProfileName(app::CSettingsStore::ProfileNameOf(saver));
    idle::CWatcherLock lock;
    std::string error;
    if (!lock.Acquire(error)) {
        std::fprintf(stderr, "zandoro-idle: %s\n", error.c_str());
        return CIdleWatcher::kAlreadyRunning;
    }
    CIdleWatcher watcher(saver, MinuteMs());
    return watcher.Run();
}
