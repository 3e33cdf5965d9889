/*
 * Implements the core's message and quit services on Qt: messages go to a modal box with no owner
 * window, and quit requests are posted to the event loop instead of ending it at once.
 */
#include "platform/CAppServices.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/MessageBox.h"

namespace platform {

namespace {
// Set by the first request of this event-loop run; later ones change nothing.
bool g_quitPosted = false;
}

void CAppServices::ShowMessage(const std::string& text, app::MessageIcon icon)
{
    ShowMessageBox(nullptr, text, "", icon, MessageButtons::Ok);
}

void CAppServices::RequestQuit(int exitCode)
{
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no event loop to end; while a request is already
    // queued, later codes are dropped.
    if (!application || g_quitPosted)
        return;
    g_quitPosted = true;
    QMetaObject::invokeMethod(application, [exitCode] {
        // Cleared when the queued call runs, so a later run of the event loop can be asked to quit
        // again.
        g_quitPosted = false;
        QCoreApplication::exit(exitCode);
    }, Qt::QueuedConnection);
}

}
