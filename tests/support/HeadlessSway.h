#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

namespace testsupport {

// One output of the headless compositor, placed left to right in the order given.
// Its name is HEADLESS-1, HEADLESS-2, ... in that order; `size` is in device
// pixels, so a scale of 2 gives a logical screen of half of it.
struct SwayOutput {
    QSize size{1600, 1200};
    double scale = 1.0;
};

// A real sway compositor on wlroots' headless backend with software rendering,
// owned by the object: Start() brings it up and waits until its sockets answer,
// the destructor stops it and every process of its session (its clients, the
// background drawer it starts), by process id, on every path. sway refuses to run as root, so when the test runs as root the
// compositor, its clients and the tools that talk to it (grim, wtype, swaymsg)
// run as an unprivileged user (ZANDORO_TEST_USER, else "zandoro-test", else
// "nobody"; scripts/test.sh creates "zandoro-test"), with a private runtime
// folder owned by that user. Everything the user must read or run goes into
// WorkDir() (or a folder given with GiveToUser()), never into a root-only folder.
class HeadlessSway {
public:
    explicit HeadlessSway(std::vector<SwayOutput> outputs = {SwayOutput{}}, QString extraConfig = {});
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    // The programs a run needs that are not installed, space-separated; empty
    // when all are there (a test skips otherwise).
    static QString MissingTools();

    // Starts the compositor and waits until every output is on; false with
    // Error() saying why.
    bool Start();
    const QString& Error() const { return m_error; }
    // What the compositor wrote so far (its log).
    QByteArray Log() const;
    pid_t Pid() const;

    // A folder for this run owned by the user (its home is WorkDir()/home).
    const std::string& WorkDir() const { return m_workDir; }
    // Hands `path` and everything below it to the user.
    void GiveToUser(const std::string& path) const;

    // A client's whole environment: the user's home and runtime folder,
    // WAYLAND_DISPLAY, SWAYSOCK, XDG_CURRENT_DESKTOP=sway, Qt's wayland platform,
    // no X display and no session bus. Nothing of the test process leaks in.
    QProcessEnvironment Env() const;
    const QString& WaylandDisplay() const { return m_waylandDisplay; }
    const QString& SwaySocket() const { return m_swaySocket; }

    // Starts `program` as the user with `environment` (Env() when empty).
    void StartAsUser(QProcess& process, const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& environment = {}) const;
    // Runs `program` as the user to its end; true when it exited with 0.
    // `output` receives its standard output and error.
    bool RunAsUser(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) const;

    // swaymsg with `arguments`; its output, empty when it failed.
    QByteArray Message(const QStringList& arguments) const;
    // A screenshot of output `name` (grim) at device pixels; null when it failed.
    QImage Screenshot(const QString& name) const;
    // wtype with `arguments` (e.g. {"-k", "Escape"} or {"text"}): typed through
    // the compositor's virtual keyboard, to whichever window has the focus.
    bool Type(const QStringList& arguments) const;

    // Every process of the session, sway included: those with its private runtime
    // folder in their environment.
    std::vector<pid_t> Processes() const;
    // The command line of process `pid`, its arguments joined by spaces.
    static QString CommandLine(pid_t pid);

    // The output names, in the order of the constructor's list.
    QStringList OutputNames() const;

private:
    bool PrepareFolders();
    QString Config() const;
    bool WaitUntilReady();
    void Stop();
    QStringList AsUser(const QString& program, const QStringList& arguments) const;

    std::vector<SwayOutput> m_outputs;
    QString m_extraConfig;
    QString m_error;
    std::string m_workDir;
    std::string m_runtimeDir;
    QString m_waylandDisplay;
    QString m_swaySocket;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_switchUser = false;
    QProcess m_sway;
};

}
