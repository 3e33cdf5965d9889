#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>

#include "support/Waiting.h"

namespace e2e {

using testsupport::kGenerousMs;

// Xvfb on a display it picks itself (it writes the number when it is ready),
// stopped by its process id when the object goes. Env() is the process's
// environment with DISPLAY naming it and Qt's X11 platform.
class PrivateXServer {
public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts a screen of `size` at 24 bits; false when Xvfb did not come up.
    bool Start(QSize size);
    const QString& Display() const { return m_display; }
    const QProcessEnvironment& Env() const { return m_env; }

private:
    QProcess m_xvfb;
    QString m_display;
    QProcessEnvironment m_env;
};

// Starts openbox in `windowManager` on the display of `env`; false when the
// process did not start. Callers that need it managing windows wait for that.
bool StartOpenbox(QProcess& windowManager, const QProcessEnvironment& env);

// Runs `program` with `env` to its end (at most 10 s); true when it exited with 0.
bool RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& env);

// The sum of the three channel differences.
int Distance(QRgb a, QRgb b);

}
