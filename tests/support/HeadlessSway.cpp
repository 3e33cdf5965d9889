/*
 * Runs a sway compositor on wlroots' headless backend for UI tests. Start prepares a private work
 * folder with the config, a home and a runtime folder, handed to an unprivileged user when the
 * test runs as root. It then launches sway with its output going to a log file and polls until the
 * Wayland socket, the IPC socket and every output appear. Helpers (swaymsg, grim, wtype) go
 * through StartAsUser with the environment Env builds, so they reach the same session. Stop, run
 * by the destructor, ends sway, then kills every process whose environment names the private
 * runtime folder; the destructor then removes the work folder.
 */
#include "support/HeadlessSway.h"

#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include "support/Waiting.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Wait for a process to exit after terminate or kill, shorter than kGenerousMs.
constexpr int kStopMs = 5000;

// The whole of a small file of /proc (its size reads as 0); empty when it
// cannot be read.
std::string ReadProcFile(const std::string& path)
{
    std::string content;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return content;
    char buffer[4096];
    std::size_t n;
    // /proc reports a size of 0, so the file is read in blocks until fread returns 0.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, n);
    std::fclose(file);
    return content;
}

// A folder the user can reach: TMPDIR when every user may pass through it,
// else /tmp. The test's own temporary root is private to root.
std::string SharedTemporaryBase()
{
    const char* base = std::getenv("TMPDIR");
    struct stat info {};
    // S_IXOTH: other users may pass through TMPDIR, which the switched user needs in order to
    // reach the work folder.
    if (base && base[0] && ::stat(base, &info) == 0 && (info.st_mode & S_IXOTH))
        return base;
    return "/tmp";
}

// Checks `done` every 50 ms; true as soon as it holds, false once more than limitMs have passed
// with it still false.
bool PollFor(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer since;
    since.start();
    while (!done()) {
        if (since.elapsed() > limitMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

}

HeadlessSway::HeadlessSway(std::vector<SwayOutput> outputs, QString extraConfig)
    : m_outputs(std::move(outputs))
    , m_extraConfig(std::move(extraConfig))
{
}

HeadlessSway::~HeadlessSway()
{
    Stop();
    // An empty work folder means PrepareFolders never created one, so there is nothing to remove.
    if (m_workDir.empty())
        return;
    std::error_code ignored;
    fs::remove_all(m_workDir, ignored);
}

QString HeadlessSway::MissingTools()
{
    QStringList missing;
    for (const char* tool : {"sway", "swaymsg", "grim", "wtype", "setpriv"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing.join(' ');
}

QStringList HeadlessSway::OutputNames() const
{
    QStringList names;
    for (std::size_t i = 0; i < m_outputs.size(); ++i)
        names << QStringLiteral("HEADLESS-%1").arg(i + 1);
    return names;
}

bool HeadlessSway::PrepareFolders()
{
    // Only root switches user; otherwise m_uid and m_gid stay unused and GiveToUser and AsUser
    // change nothing.
    m_switchUser = ::getuid() == 0;
    if (m_switchUser) {
        const char* wanted = std::getenv("ZANDORO_TEST_USER");
        // The user is ZANDORO_TEST_USER when it is set and non-empty, else "zandoro-test", falling
        // back to "nobody" when that does not exist.
        const passwd* user = getpwnam(wanted && wanted[0] ? wanted : "zandoro-test");
        if (!user)
            user = getpwnam("nobody");
        if (!user) {
            m_error = QStringLiteral("no unprivileged user to run sway as");
            return false;
        }
        m_uid = user->pw_uid;
        m_gid = user->pw_gid;
    }
    std::string pattern = SharedTemporaryBase() + "/zandoro-sway-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        m_error = QStringLiteral("cannot create a folder for the compositor");
        return false;
    }
    m_workDir = pattern;
    ::chmod(m_workDir.c_str(), 0755);
    m_runtimeDir = m_workDir + "/runtime";
    fs::create_directories(m_runtimeDir);
    ::chmod(m_runtimeDir.c_str(), 0700);
    fs::create_directories(m_workDir + "/home/.config");
    // The config is written before GiveToUser, so the file is handed over with the folder.
    std::ofstream(m_workDir + "/sway.conf") << Config().toStdString();
    GiveToUser(m_workDir);
    // WaitUntilReady waits for this path to exist, and Env passes it to clients as SWAYSOCK.
    m_swaySocket = QString::fromStdString(m_runtimeDir + "/sway-ipc.sock");
    return true;
}

void HeadlessSway::GiveToUser(const std::string& path) const
{
    if (!m_switchUser)
        return;
    std::error_code error;
    (void)::lchown(path.c_str(), m_uid, m_gid);
    if (!fs::is_directory(fs::symlink_status(path, error)))
        return;
    // The walk's errors land in `error` instead of being thrown from the constructor.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, error))
        (void)::lchown(entry.path().c_str(), m_uid, m_gid);
}

QString HeadlessSway::Config() const
{
    QString config = QStringLiteral("xwayland disable\ndefault_border none\nfocus_follows_mouse no\n");
    int x = 0;
    const QStringList names = OutputNames();
    for (std::size_t i = 0; i < m_outputs.size(); ++i) {
        const SwayOutput& output = m_outputs[i];
        config += QStringLiteral("output %1 mode %2x%3 position %4 0 scale %5\n")
                      .arg(names[int(i)])
                      .arg(output.size.width())
                      .arg(output.size.height())
                      .arg(x)
                      .arg(output.scale);
        // Outputs sit side by side in logical pixels: a 1600-wide output at scale 2 takes 800, so
        // the next starts at x=800.
        x += int(output.size.width() / output.scale);
    }
    // The caller's extra config comes after the outputs, so it can add to or override them.
    return config + m_extraConfig + '\n';
}

QProcessEnvironment HeadlessSway::Env() const
{
    // It starts empty, not from the system environment, so clients get only the variables set
    // here.
    QProcessEnvironment environment;
    const QString home = QString::fromStdString(m_workDir + "/home");
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("XDG_CACHE_HOME", home + "/.cache");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_runtimeDir));
    environment.insert("XDG_CURRENT_DESKTOP", "sway");
    environment.insert("XDG_SESSION_TYPE", "wayland");
    environment.insert("SWAYSOCK", m_swaySocket);
    // WAYLAND_DISPLAY is known only after WaitUntilReady found the socket; Env called earlier
    // lacks it.
    if (!m_waylandDisplay.isEmpty())
        environment.insert("WAYLAND_DISPLAY", m_waylandDisplay);
    environment.insert("PATH", "/usr/local/bin:/usr/bin:/bin");
    environment.insert("LANGUAGE", "en");
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("QT_QPA_PLATFORM", "wayland");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-zandoro-bus");
    // The sanitizer run's rules (no leak report at exit, stop at the first error)
    // hold for the programs started here as for every other the tests start.
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
        if (own.contains(name))
            environment.insert(name, own.value(name));
    return environment;
}

QStringList HeadlessSway::AsUser(const QString& program, const QStringList& arguments) const
{
    // Without a user switch the command is the program and its arguments unchanged.
    if (!m_switchUser)
        return QStringList{program} + arguments;
    // setpriv replaces itself with the program, so the process id is the program's.
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(m_uid),
                       QStringLiteral("--regid=%1").arg(m_gid), QStringLiteral("--clear-groups"), program}
           + arguments;
}

void HeadlessSway::StartAsUser(QProcess& process, const QString& program, const QStringList& arguments,
                               const QProcessEnvironment& environment) const
{
    // An empty environment stands for Env().
    process.setProcessEnvironment(environment.isEmpty() ? Env() : environment);
    process.setWorkingDirectory(QString::fromStdString(m_workDir));
    QStringList command = AsUser(program, arguments);
    // The first element is the program QProcess starts: setpriv or the program itself.
    const QString first = command.takeFirst();
    process.start(first, command);
}

bool HeadlessSway::RunAsUser(const QString& program, const QStringList& arguments, QByteArray* output) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    StartAsUser(process, program, arguments);
    // On timeout the process is killed and the call returns false; whatever it wrote is still
    // handed to `output`.
    const bool finished = process.waitForFinished(kGenerousMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(kStopMs);
    }
    if (output)
        *output = process.readAll();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool HeadlessSway::Start()
{
    if (!PrepareFolders())
        return false;
    QProcessEnvironment environment = Env();
    // Headless backend, pixman software rendering, no input devices, and one output per
    // SwayOutput.
    environment.insert("WLR_BACKENDS", "headless");
    environment.insert("WLR_RENDERER", "pixman");
    environment.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    environment.insert("WLR_HEADLESS_OUTPUTS", QString::number(m_outputs.size()));
    // Env adds WAYLAND_DISPLAY once one is known; sway itself is started without it.
    environment.remove("WAYLAND_DISPLAY");
    // A file, not a pipe: nobody reads a pipe while a test waits, and a full one
    // would stop the compositor.
    m_sway.setProcessChannelMode(QProcess::MergedChannels);
    m_sway.setStandardOutputFile(QString::fromStdString(m_workDir + "/sway.log"));
    StartAsUser(m_sway, "sway", {"-c", QString::fromStdString(m_workDir + "/sway.conf")}, environment);
    if (!m_sway.waitForStarted(kGenerousMs)) {
        m_error = QStringLiteral("sway did not start: ") + m_sway.errorString();
        return false;
    }
    return WaitUntilReady();
}

bool HeadlessSway::WaitUntilReady()
{
    const QDir runtime(QString::fromStdString(m_runtimeDir));
    const bool socketsThere = PollFor([&] {
        // sway exiting ends the poll early; the check after the poll reports that case.
        if (m_sway.state() == QProcess::NotRunning)
            return true;
        const QStringList displays = runtime.entryList({"wayland-*"}, QDir::System | QDir::Files);
        for (const QString& name : displays)
            if (!name.endsWith(".lock"))
                m_waylandDisplay = name;
        return !m_waylandDisplay.isEmpty() && fs::exists(m_swaySocket.toStdString());
    }, kGenerousMs);
    if (!socketsThere || m_sway.state() == QProcess::NotRunning) {
        m_error = QStringLiteral("sway did not come up: ") + QString::fromLocal8Bit(Log());
        return false;
    }
    // Every output on, at the size asked for.
    const QStringList names = OutputNames();
    const bool outputsOn = PollFor([&] {
        // Message returns empty on failure, so the poll retries; the name is matched in quotes so
        // "HEADLESS-1" does not match inside "HEADLESS-10".
        const QByteArray outputs = Message({"-t", "get_outputs", "--raw"});
        for (const QString& name : names)
            if (!outputs.contains(("\"" + name + "\"").toUtf8()))
                return false;
        return true;
    }, kGenerousMs);
    if (!outputsOn) {
        m_error = QStringLiteral("sway did not switch its outputs on: ") + QString::fromLocal8Bit(Log());
        return false;
    }
    return true;
}

std::vector<pid_t> HeadlessSway::Processes() const
{
    std::vector<pid_t> found;
    if (m_runtimeDir.empty())
        return found;
    // Every process of the session has the private runtime folder in its environment.
    const std::string marker = std::string("XDG_RUNTIME_DIR=") + m_runtimeDir + '\0';
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        // Entries that are not all digits, like "self", are not processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = std::stoi(name);
        // The test process itself is skipped.
        if (pid == ::getpid())
            continue;
        const std::string environment = '\0' + ReadProcFile("/proc/" + name + "/environ");
        if (environment.find('\0' + marker) != std::string::npos)
            found.push_back(pid);
    }
    return found;
}

QString HeadlessSway::CommandLine(pid_t pid)
{
    std::string line = ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline");
    // cmdline is NUL-separated with a trailing NUL: "sway\0-c\0f\0" becomes "sway -c f".
    while (!line.empty() && line.back() == '\0')
        line.pop_back();
    std::replace(line.begin(), line.end(), '\0', ' ');
    return QString::fromLocal8Bit(line.c_str());
}

void HeadlessSway::Stop()
{
    // terminate first, kill when it is not gone within kStopMs.
    if (m_sway.state() != QProcess::NotRunning) {
        m_sway.terminate();
        if (!m_sway.waitForFinished(kStopMs)) {
            m_sway.kill();
            m_sway.waitForFinished(kStopMs);
        }
    }
    // Its clients and helpers (the background drawer, which is no child of
    // sway's) end with the display; whatever did not is ended now.
    for (pid_t left : Processes())
        ::kill(left, SIGKILL);
}

QByteArray HeadlessSway::Log() const
{
    QFile log(QString::fromStdString(m_workDir + "/sway.log"));
    // Empty when the log cannot be opened, e.g. before Start.
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

pid_t HeadlessSway::Pid() const
{
    // QProcess reports 0 when no process is running.
    return static_cast<pid_t>(m_sway.processId());
}

QByteArray HeadlessSway::Message(const QStringList& arguments) const
{
    QProcess process;
    StartAsUser(process, "swaymsg", arguments);
    // Failure, timeout or a nonzero exit gives an empty result.
    if (!process.waitForFinished(kGenerousMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(kStopMs);
        return {};
    }
    return process.readAllStandardOutput();
}

QImage HeadlessSway::Screenshot(const QString& name) const
{
    const std::string file = m_workDir + "/shot-" + name.toStdString() + ".png";
    std::error_code ignored;
    // An earlier file is removed first, so the image loaded below is one that grim wrote in this
    // call.
    fs::remove(file, ignored);
    if (!RunAsUser("grim", {"-o", name, QString::fromStdString(file)}))
        return {};
    // A null QImage when the file cannot be read.
    return QImage(QString::fromStdString(file));
}

bool HeadlessSway::Type(const QStringList& arguments) const
{
    // True only when wtype exited normally with code 0.
    return RunAsUser("wtype", arguments);
}

}
