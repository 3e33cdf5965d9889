#include "platform/OpenUrl.h"

#include <QString>

#include "platform/UrlOpener.h"

namespace platform {

bool OpenUrl(const std::string& url)
{
    return OpenAddress(QString::fromLatin1(url.data(), static_cast<qsizetype>(url.size()))) == kOpenSucceeded;
}

}
