// Writing the settings goes through Qt's QSettings, which keeps the file's other
// values and comments and replaces the file at once; reading needs no Qt
// (CIniSettingsReader), so programs that only read settings do not load it.
#include "app/CSettingsStore.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace app {

namespace {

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

QSettings OpenSettings()
{
    return QSettings(QFile::decodeName(QByteArray::fromStdString(CSettingsStore::GetSettingsFilePath())),
                     QSettings::IniFormat);
}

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

bool CSettingsStore::Write(const SettingDef& setting, int value)
{
    return WriteProfileInt(setting.section, setting.key, value);
}

bool CSettingsStore::Write(const SettingDef& setting, const std::string& value)
{
    return WriteProfileString(setting.section, setting.key, value);
}

}
