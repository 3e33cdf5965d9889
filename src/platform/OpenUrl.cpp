#include "platform/OpenUrl.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

bool OpenUrl(const std::string& url)
{
    const QUrl address = QUrl::fromUserInput(QString::fromLatin1(url.data(), static_cast<qsizetype>(url.size())));
    if (url.empty() || !address.isValid())
        return false;
    return QDesktopServices::openUrl(address);
}

}
