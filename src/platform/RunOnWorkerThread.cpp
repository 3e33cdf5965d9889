#include "platform/RunOnWorkerThread.h"

#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace platform {

void RunOnWorkerThread(const std::function<void()>& work)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::thread worker([&work, &loop] {
        work();
        // Queued: delivered by the loop below, also when it starts after this.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

}
