#include "app/CSettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include "util/Folders.h"

namespace app {

namespace {

constexpr const char* kRegistryKey = "Velmora";
constexpr const char* kFallbackProfile = "zandoro-saver";

std::string& ProfileName()
{
    static std::string name = [] {
        std::string fromProgram = CSettingsStore::ProfileNameOf(util::GetLongModuleFilePath());
        return fromProgram.empty() ? std::string(kFallbackProfile) : fromProgram;
    }();
    return name;
}

QString KeyPath(const std::string& section, const std::string& key)
{
    return QString::fromLatin1(section) + u'/' + QString::fromLatin1(key);
}

// A text that is valid UTF-8 (all ASCII texts, file paths of a UTF-8 system) is
// stored as readable text. Any other bytes (Latin-1 text, a path in another
// encoding) are stored as a byte array, so every byte string comes back unchanged.
QVariant ToStored(const std::string& bytes)
{
    const QByteArray raw = QByteArray::fromStdString(bytes);
    const QString text = QString::fromUtf8(raw);
    if (text.toUtf8() == raw)
        return text;
    return raw;
}

std::string FromStored(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().toStdString();
    return value.toString().toUtf8().toStdString();
}

}

std::string CSettingsStore::ProfileNameOf(const std::string& programPath)
{
    std::string name = programPath.substr(programPath.rfind('/') + 1);
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

void CSettingsStore::SetProfileName(const std::string& profileName)
{
    // The name becomes a file name: it must not lead out of the maker's folder.
    if (profileName.empty() || profileName.find('/') != std::string::npos || profileName == "." ||
        profileName == "..")
        return;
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
    const QString file = configHome + u'/' + QLatin1String(kRegistryKey) + u'/' +
                         QFile::decodeName(QByteArray::fromStdString(ProfileName())) + QLatin1String(".conf");
    return QFile::encodeName(file).toStdString();
}

namespace {

QSettings OpenSettings()
{
    return QSettings(QFile::decodeName(QByteArray::fromStdString(CSettingsStore::GetSettingsFilePath())),
                     QSettings::IniFormat);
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
    return FromStored(value);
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
