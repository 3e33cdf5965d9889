#include "app/CSettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

namespace app {

namespace {

constexpr const char* kRegistryKey = "Velmora";
constexpr const char* kDefaultProfile = "zandoro-saver";

std::string& ProfileName()
{
    static std::string name = kDefaultProfile;
    return name;
}

QString KeyPath(const std::string& section, const std::string& key)
{
    return QString::fromLatin1(section) + u'/' + QString::fromLatin1(key);
}

// Byte strings go through the file-name codec, so a path with UTF-8 bytes is
// stored readable and comes back with the same bytes; ASCII is unchanged.
QString ToStored(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string FromStored(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

}

void CSettingsStore::SetProfileName(const std::string& profileName)
{
    if (!profileName.empty())
        ProfileName() = profileName;
}

std::string CSettingsStore::GetProfileName()
{
    return ProfileName();
}

std::string CSettingsStore::GetRegistryKey()
{
    return kRegistryKey;
}

std::string CSettingsStore::GetSettingsFilePath()
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return FromStored(configHome + u'/' + QLatin1String(kRegistryKey) + u'/' +
                      ToStored(ProfileName()) + QLatin1String(".conf"));
}

namespace {

QSettings OpenSettings()
{
    return QSettings(QString::fromStdString(CSettingsStore::GetSettingsFilePath()), QSettings::IniFormat);
}

}

int CSettingsStore::GetProfileInt(const std::string& section, const std::string& key, int defaultValue)
{
    const QVariant value = OpenSettings().value(KeyPath(section, key));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

std::string CSettingsStore::GetProfileString(const std::string& section, const std::string& key,
                                             const std::string& defaultValue)
{
    const QVariant value = OpenSettings().value(KeyPath(section, key));
    // A value written as a list (by hand: a=1,2) is not a text.
    if (!value.isValid() || value.typeId() == QMetaType::QStringList)
        return defaultValue;
    return FromStored(value.toString());
}

bool CSettingsStore::WriteProfileInt(const std::string& section, const std::string& key, int value)
{
    QSettings settings = OpenSettings();
    settings.setValue(KeyPath(section, key), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool CSettingsStore::WriteProfileString(const std::string& section, const std::string& key,
                                        const std::string& value)
{
    QSettings settings = OpenSettings();
    settings.setValue(KeyPath(section, key), ToStored(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

int CSettingsStore::ReadInt(const SettingDef& setting)
{
    return GetProfileInt(setting.section, setting.key, setting.intDefault());
}

bool CSettingsStore::ReadFlag(const SettingDef& setting)
{
    return ReadInt(setting) != 0;
}

std::string CSettingsStore::ReadString(const SettingDef& setting)
{
    return GetProfileString(setting.section, setting.key, setting.textDefault());
}

bool CSettingsStore::Write(const SettingDef& setting, int value)
{
    return WriteProfileInt(setting.section, setting.key, value);
}

bool CSettingsStore::Write(const SettingDef& setting, const std::string& value)
{
    return WriteProfileString(setting.section, setting.key, value);
}

}
