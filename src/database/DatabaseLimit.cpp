#include "database/DatabaseLimit.h"

#include <algorithm>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"

namespace database {

namespace {

long long ReadAtLeastMinimum(const app::SettingDef& setting)
{
    const long long value = app::CSettingsStore::ReadInt(setting);
    return setting.hasRange() ? std::max<long long>(value, setting.min) : value;
}

}

DatabaseLimit DatabaseLimit::FromSettings()
{
    using app::CSettingsStore;
    namespace S = app::Settings;
    if (!CSettingsStore::ReadFlag(S::bCheckDatabaseRestricted))
        return None();
    if (CSettingsStore::ReadFlag(S::bCheckDeleteImagesOlderThan))
        return Age(ReadAtLeastMinimum(S::iDeleteImagesOlderThan));
    if (CSettingsStore::ReadFlag(S::bCheckDownloadImagesMaxMB))
        return SizeMegabytes(ReadAtLeastMinimum(S::iDowloadImagesMaxMB));
    if (CSettingsStore::ReadFlag(S::bCheckDownloadImagesMax))
        return Count(ReadAtLeastMinimum(S::iDownloadImagesMax));
    return None();
}

}
