#include "platform/RunOnWorkerThread.h"

#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace platform {

namespace {

constexpr int kNiceStep = 5;

}

void RunOnWorkerThread(const std::function<void()>& work)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::thread worker([&work, &loop] {
        // A little below the window thread, so that its timers and painting get a
        // core first when the work (and the threads it starts, which inherit this)
        // keeps every core busy.
        const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
        ::setpriority(PRIO_PROCESS, thread, ::getpriority(PRIO_PROCESS, thread) + kNiceStep);
        work();
        // Queued: delivered by the loop below, also when it starts after this.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

}
