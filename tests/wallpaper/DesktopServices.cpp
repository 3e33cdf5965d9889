// GIO before Qt: Qt's "signals" keyword would break GIO's headers.
#include <gio/gio.h>

#include "DesktopServices.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

#include <QDeadlineTimer>

#include "platform/CSessionBus.h"
#include "support/StopProcess.h"
#include "support/Waiting.h"

namespace testsupport {

namespace {

// The destructor writes this into DBUS_SESSION_BUS_ADDRESS instead of unsetting it, so session-bus
// connections made later in the test process are aimed at this address rather than at whatever GIO
// would choose when the variable is absent.
constexpr const char* kNoBus = "unix:path=/nonexistent-zandoro-bus";

// The daemon config has one unix socket in a directory under `folder`, EXTERNAL authentication,
// and a default policy that lets any client send to, eavesdrop on and own any name; it lists no
// service directory.
std::string BusConfig(const std::string& folder)
{
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:dir=" + folder + "</listen>"
           "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
}

}

PrivateBus::PrivateBus()
{
    const std::string config = m_folder.file("bus.conf");
    WriteFile(config, BusConfig(m_folder.path()));
    // --nofork keeps the QProcess on the daemon itself, so StopProcess reaches it.
    // --print-address=1 writes the bus address, ended by a newline, to standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + QString::fromStdString(config), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    // On a failed start m_address stays empty: Running() is false and DBUS_SESSION_BUS_ADDRESS is
    // left alone.
    if (!m_daemon.waitForStarted(testsupport::kGenerousMs))
        return;
    QByteArray line;
    // The address can arrive in pieces, so reading goes on until a newline has come or a wait for
    // more output times out.
    while (!line.contains('\n') && m_daemon.waitForReadyRead(testsupport::kGenerousMs))
        line += m_daemon.readAllStandardOutput();
    m_address = line.trimmed().toStdString();
    if (!m_address.empty())
        setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
}

PrivateBus::~PrivateBus()
{
    // The started programs are stopped before the daemon whose bus they are on.
    for (auto& program : m_programs)
        StopProcess(*program);
    StopProcess(m_daemon);
    setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
}

bool PrivateBus::Start(const QString& program, const QStringList& arguments, const std::string& busName)
{
    auto process = std::make_unique<QProcess>();
    // The child's standard error goes to the test's own, so its complaints show in the test log.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    // A program that never starts is not kept in m_programs, and Start returns false without
    // asking the bus.
    if (!process->waitForStarted(testsupport::kGenerousMs))
        return false;
    m_programs.push_back(std::move(process));
    return WaitForName(busName);
}

bool PrivateBus::WaitForName(const std::string& name)
{
    // Asks the bus daemon, every 20 ms until the deadline, whether `name` has an owner. A failed
    // call leaves `owned` FALSE and counts as "not yet".
    const QDeadlineTimer deadline(testsupport::kGenerousMs);
    while (!deadline.hasExpired()) {
        platform::CSessionBus bus;
        std::string error;
        GVariant* reply = bus.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", g_variant_new("(s)", name.c_str()), "(b)", error);
        gboolean owned = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        if (owned)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

PrivateDisplay::PrivateDisplay(QSize size)
{
    // -displayfd 1 makes Xvfb pick a free display itself and write its number and a newline to
    // standard output. For QSize(1024, 768) the screen argument is "1024x768x24".
    m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height())});
    if (!m_xvfb.waitForStarted(testsupport::kGenerousMs))
        return;
    QByteArray number;
    while (!number.contains('\n') && m_xvfb.waitForReadyRead(testsupport::kGenerousMs))
        number += m_xvfb.readAllStandardOutput();
    // Without a whole line m_display stays empty: Running() is false and DISPLAY is left as it
    // was.
    if (!number.contains('\n'))
        return;
    // Output "99\n" becomes ":99".
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    setenv("DISPLAY", m_display.toLatin1().constData(), 1);
}

PrivateDisplay::~PrivateDisplay()
{
    StopProcess(m_xvfb);
    unsetenv("DISPLAY");
}

std::string RunOutput(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(program, arguments);
    // A crash or a timeout counts as not finished and reports exit code -1.
    const bool finished = process.waitForFinished(testsupport::kGenerousMs) && process.exitStatus() == QProcess::NormalExit;
    if (exitCode)
        *exitCode = finished ? process.exitCode() : -1;
    // With no `exitCode` pointer a nonzero exit also gives "". With a pointer, the output is
    // returned for any exit that finished, and the caller judges the code.
    if (!finished || (!exitCode && process.exitCode() != 0))
        return {};
    return process.readAllStandardOutput().trimmed().toStdString();
}

QString XfconfdProgram()
{
    std::error_code ignored;
    // The error_code overloads make a missing or unreadable /usr/lib an empty search instead of an
    // exception. The subfolders are visited in directory order, so with several matches the choice
    // is not fixed.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", ignored)) {
        const std::filesystem::path path = entry.path() / "xfce4/xfconf/xfconfd";
        if (std::filesystem::exists(path, ignored))
            return QString::fromStdString(path.string());
    }
    return std::filesystem::exists("/usr/libexec/xfconfd", ignored) ? QStringLiteral("/usr/libexec/xfconfd") : QString();
}

}
