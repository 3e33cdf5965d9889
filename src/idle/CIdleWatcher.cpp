/*
 * Runs the idle watcher on one GLib main loop. Run opens the first idle source that answers
 * (Wayland, then GNOME's monitor, then X11), turns the idle minutes setting into a timeout for it,
 * then watches the settings folder and SIGTERM/SIGINT until Quit. The source's idle event goes to
 * OnIdle, which starts the saver unless one is running or an inhibitor holds it back; in that case
 * a retry timer asks again, and the active event cancels the timer. m_saver holds the spawned
 * child until its exit watch clears it, so OnIdle never spawns a second saver while the first
 * lives.
 */
#include "idle/CIdleWatcher.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <gio/gio.h>
#include <glib-unix.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "idle/CMutterIdleSource.h"
#include "idle/CWaylandIdleSource.h"
#include "idle/CX11IdleSource.h"
#include "idle/IdleInhibitors.h"
#include "idle/SaverProcesses.h"
#include "idle/SessionBus.h"

namespace idle {

namespace {

// While an inhibitor holds the saver back and the user stays idle, the watcher
// asks again this often (never more often than the idle time itself).
constexpr unsigned kRetryMs = 10000;

void Log(const std::string& text)
{
    std::fprintf(stderr, "zandoro-idle: %s\n", text.c_str());
    std::fflush(stderr);
}

}

// A minuteMs of 0 becomes 1, so a zero minute length cannot turn every setting into a zero
// timeout.
CIdleWatcher::CIdleWatcher(std::string saverPath, unsigned minuteMs)
    : m_saverPath(std::move(saverPath)), m_minuteMs(std::max(minuteMs, 1u))
{
}

CIdleWatcher::~CIdleWatcher()
{
    CancelRetry();
    // The source is released before the bus: the GNOME source's destructor still calls the monitor
    // over m_bus.
    m_source.reset();
    for (unsigned watch : m_signalWatches)
        if (watch)
            g_source_remove(watch);
    if (m_inotifyWatch)
        g_source_remove(m_inotifyWatch);
    if (m_inotify >= 0)
        close(m_inotify);
    if (m_bus)
        g_object_unref(m_bus);
    if (m_loop)
        g_main_loop_unref(m_loop);
}

int CIdleWatcher::Run()
{
    // The loop must exist before any source callback can call Quit on it.
    m_loop = g_main_loop_new(nullptr, FALSE);
    if (!OpenSource())
        return kNoIdleSource;
    m_timeoutMs = ReadTimeoutMs();
    Log(std::string("watching the session's idle time through ") + m_source->Name() + "; the saver (" +
        m_saverPath + ") starts after " + std::to_string(m_timeoutMs / 1000) + " s without input");
    m_source->SetTimeout(m_timeoutMs);
    WatchSettings();
    // The ids are kept so the destructor can remove the signal watches.
    m_signalWatches[0] = g_unix_signal_add(SIGTERM, &CIdleWatcher::OnTerminate, this);
    m_signalWatches[1] = g_unix_signal_add(SIGINT, &CIdleWatcher::OnTerminate, this);
    // Blocks until Quit. The code returned is the one Quit stored.
    g_main_loop_run(m_loop);
    return m_exitCode;
}

bool CIdleWatcher::OpenSource()
{
    // Both lambdas capture this, so the source must not outlive the watcher; the destructor resets
    // it early.
    IdleEvents events{[this] { OnIdle(); }, [this] { OnActive(); }};
    auto lost = [this] {
        Log("the idle source went away");
        Quit(kNoIdleSource);
    };
    std::string busError;
    // On failure m_bus stays null and busError holds the reason, which the report uses for the
    // GNOME attempt.
    m_bus = ConnectSessionBus(busError);
    std::string why;
    std::string report;
    // Each failed Open overwrites why, so its text is appended to the report before the next try.
    if ((m_source = CWaylandIdleSource::Open(events, lost, why)))
        return true;
    report += "\n  " + why;
    if ((m_source = CMutterIdleSource::Open(m_bus, events, lost, why)))
        return true;
    report += "\n  " + (m_bus ? why : busError);
    if ((m_source = CX11IdleSource::Open(events, lost, why))) {
        // Inhibited relies on this flag to cast m_source to CX11IdleSource.
        m_x11Source = true;
        return true;
    }
    report += "\n  " + why;
    Log("no idle source found, so the saver cannot be started after inactivity:" + report);
    return false;
}

unsigned CIdleWatcher::ReadTimeoutMs() const
{
    const app::SettingDef& setting = app::Settings::iStartWhenIdleMinutes;
    // A stored value outside the setting's range is clamped into it. Example: 5 minutes with
    // minuteMs 60000 gives 300000 ms.
    const int minutes = std::clamp(app::CSettingsStore::ReadInt(setting), setting.min, setting.max);
    return static_cast<unsigned>(minutes) * m_minuteMs;
}

void CIdleWatcher::WatchSettings()
{
    // The settings file is replaced by a rename, so its folder is watched, not the file.
    const std::filesystem::path file = app::CSettingsStore::GetSettingsFilePath();
    std::error_code error;
    // The folder is created so it can be watched before any settings file exists. A failure here
    // is ignored and shows up in the watch below.
    std::filesystem::create_directories(file.parent_path(), error);
    // IN_NONBLOCK lets the drain loop in OnSettingsEvent stop when the queue is empty instead of
    // blocking the main loop.
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0 ||
        inotify_add_watch(m_inotify, file.parent_path().c_str(),
                          IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM) < 0) {
        Log("cannot watch " + file.parent_path().string() + " for changed settings; the idle time stays as it is");
        return;
    }
    m_inotifyWatch = g_unix_fd_add(m_inotify, G_IO_IN, &CIdleWatcher::OnSettingsEvent, this);
}

gboolean CIdleWatcher::OnSettingsEvent(int fd, GIOCondition, void* self)
{
    alignas(inotify_event) char buffer[4096];
    // Drains every queued event; a burst of them still leads to one reread.
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    static_cast<CIdleWatcher*>(self)->OnSettingsChanged();
    return G_SOURCE_CONTINUE;
}

void CIdleWatcher::OnSettingsChanged()
{
    const unsigned timeoutMs = ReadTimeoutMs();
    // Events for other files in the folder end here, because the timeout is unchanged.
    if (timeoutMs == m_timeoutMs)
        return;
    m_timeoutMs = timeoutMs;
    Log("the idle time is now " + std::to_string(timeoutMs / 1000) + " s");
    // The pending retry was bounded by the old timeout, so it is dropped before the source is
    // rearmed.
    CancelRetry();
    m_source->SetTimeout(timeoutMs);
}

void CIdleWatcher::OnIdle()
{
    if (m_saver != 0)
        return;
    // Covers a saver on screen that this watcher did not start.
    if (SaverRunning(m_saverPath)) {
        Log("idle, but a saver is on screen already");
        return;
    }
    if (Inhibited()) {
        Log("idle, but an inhibitor holds the saver back");
        // The retry runs OnIdle again while the user stays idle; OnActive cancels it.
        ScheduleRetry();
        return;
    }
    StartSaver();
}

void CIdleWatcher::OnActive()
{
    CancelRetry();
}

bool CIdleWatcher::Inhibited()
{
    if (m_source->HonoursInhibitors())
        return false;
    if (!m_x11Source)
        return GnomeSessionInhibitsIdle(m_bus);
    bool answered = false;
    // answered stays false when no desktop service replied. Only then does a full-screen active
    // window count as an inhibitor.
    const bool inhibited = DesktopInhibitsIdle(m_bus, answered);
    if (answered)
        return inhibited;
    return static_cast<CX11IdleSource*>(m_source.get())->ActiveWindowIsFullScreen();
}

void CIdleWatcher::StartSaver()
{
    gchar* argv[] = {const_cast<gchar*>(m_saverPath.c_str()), const_cast<gchar*>("-s"), nullptr};
    GError* error = nullptr;
    GPid pid = 0;
    // Without G_SPAWN_SEARCH_PATH the saver path is used as given, not looked up in PATH.
    // DO_NOT_REAP_CHILD leaves the reaping to the child watch below.
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &error)) {
        Log("cannot start " + m_saverPath + ": " + error->message);
        g_error_free(error);
        return;
    }
    m_saver = pid;
    Log("started the saver (process " + std::to_string(pid) + ")");
    // The child watch clears m_saver when the saver exits, which lets the next idle event start it
    // again.
    g_child_watch_add(pid, &CIdleWatcher::OnSaverEnded, this);
}

void CIdleWatcher::OnSaverEnded(GPid pid, int, void* self)
{
    auto* watcher = static_cast<CIdleWatcher*>(self);
    g_spawn_close_pid(pid);
    watcher->m_saver = 0;
    Log("the saver ended (process " + std::to_string(pid) + ")");
}

void CIdleWatcher::ScheduleRetry()
{
    CancelRetry();
    // Example: a 5000 ms timeout retries every 5000 ms; a 300000 ms timeout retries every 10000
    // ms.
    m_retry = g_timeout_add(std::min(kRetryMs, m_timeoutMs), &CIdleWatcher::OnRetry, this);
}

void CIdleWatcher::CancelRetry()
{
    if (m_retry)
        g_source_remove(m_retry);
    m_retry = 0;
}

int CIdleWatcher::OnRetry(void* self)
{
    auto* watcher = static_cast<CIdleWatcher*>(self);
    // Zeroed first because returning G_SOURCE_REMOVE ends this timer. Otherwise ScheduleRetry
    // inside OnIdle would remove an id that is already gone.
    watcher->m_retry = 0;
    watcher->OnIdle();
    return G_SOURCE_REMOVE;
}

int CIdleWatcher::OnTerminate(void* self)
{
    static_cast<CIdleWatcher*>(self)->Quit(kEnded);
    // Kept as CONTINUE so the id stays live for the destructor's g_source_remove.
    return G_SOURCE_CONTINUE;
}

void CIdleWatcher::Quit(int code)
{
    m_exitCode = code;
    g_main_loop_quit(m_loop);
}

}
