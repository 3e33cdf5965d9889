#include "XServerRun.h"

#include <cstdlib>

namespace e2e {

PrivateXServer::~PrivateXServer()
{
    if (m_xvfb.state() == QProcess::NotRunning)
        return;
    m_xvfb.terminate();
    if (!m_xvfb.waitForFinished(3000)) {
        m_xvfb.kill();
        m_xvfb.waitForFinished(3000);
    }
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
    while (!number.contains('\n') && m_xvfb.waitForReadyRead(e2e::kGenerousMs))
        number += m_xvfb.readAllStandardOutput();
    if (!number.contains('\n'))
        return false;
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("DISPLAY"), m_display);
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return true;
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
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

}
