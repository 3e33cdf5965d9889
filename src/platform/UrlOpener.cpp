/*
 * Opens an address either with a given program or with the desktop's URL opener, and turns the
 * result into the classic shell's numbers and English messages. Local paths are checked first so
 * that a missing folder or file can be reported. Calls from worker threads are handed over to the
 * window thread, where Qt's opener runs.
 */
#include "platform/UrlOpener.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include "platform/StartProcess.h"

namespace platform {

namespace {

// The desktop's opener and the handlers tests install are the window thread's
// (a handler is a QObject of that thread): a worker hands the call over and waits
// for its answer. Should the application go before it runs, the answer is no.
bool OpenOnWindowThread(const QUrl& url)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return QDesktopServices::openUrl(url);
    bool opened = false;
    QMetaObject::invokeMethod(
        application, [&opened, url] { opened = QDesktopServices::openUrl(url); }, Qt::BlockingQueuedConnection);
    return opened;
}

}

int OpenAddress(const QString& address, const QString& program)
{
    // A blank or whitespace-only address is reported as a missing file.
    if (address.trimmed().isEmpty())
        return kOpenFileNotFound;
    if (!program.isEmpty())
        return StartDetachedProcess(program, {address}) ? kOpenSucceeded : kOpenFileNotFound;

    // fromUserInput reads "example.org" as an http address and "/tmp/a.txt" as a local file.
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid())
        return kOpenFileNotFound;
    if (url.isLocalFile()) {
        const QFileInfo file(url.toLocalFile());
        // The folder is checked first, so a file in a missing folder reports the path rather than
        // the file.
        if (!file.absoluteDir().exists())
            return kOpenPathNotFound;
        if (!file.exists())
            return kOpenFileNotFound;
    }
    // Non-local addresses and existing local files both reach the opener; a false answer means
    // nothing on the desktop handles the address.
    return OpenOnWindowThread(url) ? kOpenSucceeded : kOpenNoAssociation;
}

std::string OpenFailureReason(int result)
{
    switch (result) {
    case 0:
        return "The operating system is out\nof memory or resources.";
    case 2:
        return "The specified file was not found.";
    case 3:
        return "The specified path was not found.";
    case 5:
        return "The operating system denied\naccess to the specified file.";
    case 8:
        return "There was not enough memory to complete the operation.";
    case 11:
        return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26:
        return "A sharing violation occurred. ";
    case 27:
        return "The filename association is\nincomplete or invalid.";
    case 28:
        return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29:
        return "The DDE transaction failed.";
    case 30:
        return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
    case 31:
        return "There is no application associated\nwith the given filename extension.";
    case 32:
        return "The specified dynamic-link library was not found.";
    default:
        break;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "Unknown Error (%d) occurred.", result);
    return text;
}

}
