#include "config/CHyperLinkThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include <QApplication>

#include "platform/MessageBox.h"
#include "platform/UrlOpener.h"

namespace config {

namespace {

std::mutex g_mutex;
std::condition_variable g_ended;
int g_running = 0;

// The box belongs to the window thread: the worker hands it over with a queued call.
void ReportFailure(int result)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return;
    const std::string text = CHyperLinkThread::FailureText(result);
    QMetaObject::invokeMethod(
        application,
        [text] {
            QApplication::beep();
            platform::ShowMessageBox(nullptr, text, "", app::MessageIcon::Exclamation);
        },
        Qt::QueuedConnection);
}

}

int CHyperLinkThread::Run() const
{
    const int result = platform::OpenAddress(m_address, m_parameter);
    if (result <= 32)
        ReportFailure(result);
    return result;
}

void CHyperLinkThread::Start(const CHyperLinkThread& thread)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        ++g_running;
    }
    // The desktop's opener belongs to the window thread (a worker's call would
    // only be handed back to it) and starts the browser without waiting for it:
    // the opening runs here.
    thread.Run();
    std::lock_guard<std::mutex> lock(g_mutex);
    --g_running;
    g_ended.notify_all();
}

int CHyperLinkThread::RunningCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_running;
}

bool CHyperLinkThread::WaitUntilIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    return g_ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_running == 0; });
}

std::string CHyperLinkThread::FailureText(int result)
{
    return "Can't open link:\n\n" + platform::OpenFailureReason(result);
}

}
