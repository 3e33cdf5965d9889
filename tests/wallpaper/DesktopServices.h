#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QProcess>
#include <QSize>

#include "support/TempDir.h"

namespace testsupport {

// A session bus daemon of the test's own, with no service files (so nothing is
// started on demand), named in DBUS_SESSION_BUS_ADDRESS while it exists. Programs
// started through it run on that bus and are stopped, by process id, before it.
// Needs a QCoreApplication.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Running() const { return !m_address.empty(); }
    // Starts `program` and waits until it owns `busName` on this bus.
    bool Start(const QString& program, const QStringList& arguments, const std::string& busName);

private:
    bool WaitForName(const std::string& name);

    TempDir m_folder;
    QProcess m_daemon;
    std::string m_address;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

// Xvfb on a display it picks itself, named in DISPLAY while it exists.
class PrivateDisplay {
public:
    explicit PrivateDisplay(QSize size);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool Running() const { return !m_display.isEmpty(); }
    const QString& Display() const { return m_display; }

private:
    QProcess m_xvfb;
    QString m_display;
};

// Runs a program to its end (at most 20 s) with the process's environment; its
// standard output, trimmed, or "" when it failed.
std::string RunOutput(const QString& program, const QStringList& arguments, int* exitCode = nullptr);

// The first of the usual places of xfconfd that exists; "" when none does.
QString XfconfdProgram();

}
