#include "config/CHyperLinkThread.h"

#include <atomic>
#include <string>
#include <thread>

#include <QApplication>

#include "platform/MessageBox.h"
#include "platform/UrlOpener.h"

namespace config {

namespace {

std::atomic<int> g_running{0};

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
    ++g_running;
    std::thread([thread] {
        thread.Run();
        --g_running;
    }).detach();
}

int CHyperLinkThread::RunningCount()
{
    return g_running.load();
}

std::string CHyperLinkThread::FailureText(int result)
{
    return "Can't open link:\n\n" + platform::OpenFailureReason(result);
}

}
