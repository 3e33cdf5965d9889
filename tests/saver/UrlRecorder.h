#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace testsupport {

// Takes the place of the desktop's URL opener for http and https while it
// exists, and records what the program asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    UrlRecorder()
    {
        QDesktopServices::setUrlHandler("http", this, "Open");
        QDesktopServices::setUrlHandler("https", this, "Open");
    }
    ~UrlRecorder() override
    {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }

    QStringList opened;

public slots:
    void Open(const QUrl& url) { opened << url.toString(); }
};

}
