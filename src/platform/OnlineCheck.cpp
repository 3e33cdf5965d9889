#include "platform/OnlineCheck.h"

#include <QNetworkInformation>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"

namespace platform {

bool OnlineCheckAllows()
{
    if (!app::CSettingsStore::ReadFlag(app::Settings::bCheckNoConnectionIfOffline))
        return true;
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Metered);
    const QNetworkInformation* information = QNetworkInformation::instance();
    if (!information || !information->supports(QNetworkInformation::Feature::Metered) || !information->isMetered())
        return true;
    return information->reachability() == QNetworkInformation::Reachability::Online;
}

}
