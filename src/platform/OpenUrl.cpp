/*
 * Checks feed links with strict URL parsing and opens only absolute http or https addresses that
 * have a host, falling back to the configured home page under the same check.
 */
#include "platform/OpenUrl.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"

namespace platform {

namespace {

QUrl StrictUrl(const std::string& url)
{
    // StrictMode rejects malformed text where tolerant parsing would repair it, so isValid fails
    // for such links.
    return QUrl(QString::fromLatin1(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
}

}

bool IsWebAddress(const std::string& url)
{
    const QUrl parsed = StrictUrl(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme();
    return scheme.compare(u"http", Qt::CaseInsensitive) == 0 || scheme.compare(u"https", Qt::CaseInsensitive) == 0;
}

bool OpenUrl(const std::string& url)
{
    std::string target = url;
    if (!IsWebAddress(target))
        target = app::CSettingsStore::ReadString(app::Settings::strHomePage);
    if (!IsWebAddress(target))
        return false;
    return QDesktopServices::openUrl(StrictUrl(target));
}

}
