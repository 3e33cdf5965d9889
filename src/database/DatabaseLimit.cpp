/*
 * Turns the stored limit settings, or the editor's unsaved choice, into one DatabaseLimit.
 * FromSettings only reads the seven settings into a Choice and passes it to FromChoice, so both
 * paths share the same precedence and the same raising of low numbers.
 */
#include "database/DatabaseLimit.h"

#include <algorithm>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"

namespace database {

DatabaseLimit DatabaseLimit::FromSettings()
{
    using app::CSettingsStore;
    namespace S = app::Settings;
    Choice choice;
    choice.restricted = CSettingsStore::ReadFlag(S::bCheckDatabaseRestricted);
    choice.age = CSettingsStore::ReadFlag(S::bCheckDeleteImagesOlderThan);
    choice.days = CSettingsStore::ReadInt(S::iDeleteImagesOlderThan);
    choice.size = CSettingsStore::ReadFlag(S::bCheckDownloadImagesMaxMB);
    choice.megabytes = CSettingsStore::ReadInt(S::iDowloadImagesMaxMB);
    choice.count = CSettingsStore::ReadFlag(S::bCheckDownloadImagesMax);
    choice.pictures = CSettingsStore::ReadInt(S::iDownloadImagesMax);
    return FromChoice(choice);
}

DatabaseLimit DatabaseLimit::FromChoice(const Choice& choice)
{
    namespace S = app::Settings;
    // A value is raised to the setting's declared minimum only when the setting has a range; for
    // example, 0 days with a minimum of 7 becomes 7, while a setting without a range passes its
    // value through unchanged.
    auto atLeastMinimum = [](long long value, const app::SettingDef& setting) {
        return setting.hasRange() ? std::max<long long>(value, setting.min) : value;
    };
    if (!choice.restricted)
        return None();
    if (choice.age)
        return Age(atLeastMinimum(choice.days, S::iDeleteImagesOlderThan));
    if (choice.size)
        return SizeMegabytes(atLeastMinimum(choice.megabytes, S::iDowloadImagesMaxMB));
    if (choice.count)
        return Count(atLeastMinimum(choice.pictures, S::iDownloadImagesMax));
    return None();
}

}
