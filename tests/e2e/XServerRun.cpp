/*
 * Runs a private Xvfb for end-to-end tests, plus helpers to start openbox on it, run a tool to its
 * end and compare colours. Env() names a display only after Start succeeds, and the destructor
 * stops the server.
 */
#include "XServerRun.h"

#include <cstdlib>

#include "support/StopProcess.h"

namespace e2e {

PrivateXServer::~PrivateXServer()
{
    testsupport::StopProcess(m_xvfb);
}

bool PrivateXServer::Start(QSize size)
{
    m_xvfb.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height())});
    if (!m_xvfb.waitForStarted(e2e::kGenerousMs))
        return false;
    QByteArray number;
    // With -displayfd 1, Xvfb writes the display number it chose as one line on stdout. Reading
    // stops at that newline or when a wait times out.
    while (!number.contains('\n') && m_xvfb.waitForReadyRead(e2e::kGenerousMs))
        number += m_xvfb.readAllStandardOutput();
    if (!number.contains('\n'))
        return false;
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("DISPLAY"), m_display);
    // Qt programs started with this environment use the X11 platform.
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return true;
}

bool StartOpenbox(QProcess& windowManager, const QProcessEnvironment& env)
{
    windowManager.setProcessEnvironment(env);
    // --sm-disable keeps openbox from connecting to a session manager.
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    return windowManager.waitForStarted(kGenerousMs);
}

bool RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    return process.waitForFinished(e2e::kGenerousMs) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

int Distance(QRgb a, QRgb b)
{
    // For example, (10, 20, 30) against black gives 60; the result ranges from 0 to 765.
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

}
