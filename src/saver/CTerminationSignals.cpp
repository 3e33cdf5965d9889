#include "saver/CTerminationSignals.h"

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace saver {

namespace {

// The write end of the self-pipe: the signal handler may only write a byte; the
// event loop reads it and calls the function.
int g_signalFds[2] = {-1, -1};

std::function<void()>& Handler()
{
    static std::function<void()> handler;
    return handler;
}

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalFds[0], &byte, 1);
}

// SIGHUP comes when the terminal that started the saver closes: an end like the
// others, not a reason to lose the index and the pruning.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

bool SetAction(void (*action)(int))
{
    struct sigaction sa {};
    sa.sa_handler = action;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    bool installed = true;
    for (const int signal : kEndSignals)
        installed = sigaction(signal, &sa, nullptr) == 0 && installed;
    return installed;
}

bool CreateNotifier()
{
    if (g_signalFds[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalFds) != 0) {
        g_signalFds[0] = g_signalFds[1] = -1;
        return false;
    }
    // Lives as long as the application object.
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        while (::read(g_signalFds[1], buffer, sizeof buffer) > 0) {
        }
        if (Handler())
            Handler()();
    });
    return true;
}

}

bool CTerminationSignals::Install(std::function<void()> onSignal)
{
    if (!onSignal) {
        Handler() = nullptr;
        return SetAction(SIG_DFL);
    }
    if (!QCoreApplication::instance() || !CreateNotifier())
        return false;
    Handler() = std::move(onSignal);
    return SetAction(OnSignal);
}

}
