#pragma once

#include <memory>
#include <string>

#include <glib.h>

#include "idle/IIdleSource.h"

typedef struct _GDBusConnection GDBusConnection;

namespace idle {

// The watcher's whole run: finds an idle source, runs the saver ("-s") when the
// session has been idle for the configured minutes, and arms itself again after
// the saver ends. Everything happens on one GLib main loop: the source's events,
// the saver's end, changes of the settings file and the termination signals.
class CIdleWatcher {
public:
    // Exit codes of the program.
    enum ExitCode {
        kEnded = 0,          // SIGTERM or SIGINT
        kUsage = 1,
        kNoIdleSource = 2,   // no source at start, or the one in use went away
        kXScreenSaverRuns = 3,
        kAlreadyRunning = 4,
        kNoSaver = 5,
    };

    // `saverPath`: the saver program. `minuteMs`: the length of one minute of the
    // setting (60000; tests shorten it).
    CIdleWatcher(std::string saverPath, unsigned minuteMs);
    ~CIdleWatcher();
    CIdleWatcher(const CIdleWatcher&) = delete;
    CIdleWatcher& operator=(const CIdleWatcher&) = delete;

    // Runs until a termination signal or the loss of the idle source; the exit code.
    int Run();

private:
    bool OpenSource();
    unsigned ReadTimeoutMs() const;
    void WatchSettings();
    void OnSettingsChanged();
    void OnIdle();
    void OnActive();
    bool Inhibited();
    void StartSaver();
    void ScheduleRetry();
    void CancelRetry();
    void Quit(int code);
    static int OnRetry(void* self);
    static int OnTerminate(void* self);
    static gboolean OnSettingsEvent(int fd, GIOCondition condition, void* self);
    static void OnSaverEnded(GPid pid, int status, void* self);

    std::string m_saverPath;
    unsigned m_minuteMs;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_bus = nullptr;
    std::unique_ptr<IIdleSource> m_source;
    bool m_x11Source = false;
    unsigned m_timeoutMs = 0;
    GPid m_saver = 0;
    unsigned m_retry = 0;
    int m_inotify = -1;
    unsigned m_inotifyWatch = 0;
    unsigned m_signalWatches[2] = {0, 0};
    int m_exitCode = kEnded;
};

}
