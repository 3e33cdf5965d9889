// Opening an address from a worker: the desktop's opener (and a handler that
// stands in for it) runs on the window thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QDesktopServices>
#include <QObject>
#include <QThread>
#include <QUrl>

#include "platform/UrlOpener.h"
#include "support/TestApplication.h"

namespace {

// Registers itself as the desktop's handler for "http" addresses while it lives, and remembers the
// thread and address of the last call that reached its Open slot.
class ThreadRecorder : public QObject {
    Q_OBJECT

public:
    ThreadRecorder() { QDesktopServices::setUrlHandler("http", this, "Open"); }
    // Removing the handler here keeps later tests from calling into a destroyed recorder.
    ~ThreadRecorder() override { QDesktopServices::unsetUrlHandler("http"); }

    QThread* thread = nullptr;
    QString url;

public slots:
    void Open(const QUrl& opened)
    {
        thread = QThread::currentThread();
        url = opened.toString();
    }
};

TEST(UrlOpenerTest, AWorkersOpeningRunsOnTheWindowThread)
{
    testsupport::Application();
    ThreadRecorder recorder;
    // Stays 0 until the worker's call returns, so the main thread can tell when it has finished.
    std::atomic<int> result{0};
    std::thread worker([&result] { result = platform::OpenAddress(QStringLiteral("http://news.example/1")); });
    // The main thread waits here for the worker, with 10000 as the limit, while the worker's open
    // is still pending.
    EXPECT_TRUE(testsupport::SpinUntil([&result] { return result != 0; }, 10000));
    worker.join();
    EXPECT_EQ(result, platform::kOpenSucceeded);
    EXPECT_EQ(recorder.url, QStringLiteral("http://news.example/1"));
    // The handler must have run on the test's own thread, not on the worker's.
    EXPECT_EQ(recorder.thread, QThread::currentThread());
}

}

#include "UrlOpenerTest.moc"
