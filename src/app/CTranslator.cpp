#include "app/CTranslator.h"

#include <mutex>

#include <QLocale>
#include <QStringList>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"

namespace app {

namespace {

struct LanguageRow {
    const char* code; // primary language subtag of a locale name
    int languageClass;
};

// Every regional variant of these languages had its own identifier in the
// original table; all variants of one language share its class.
constexpr LanguageRow kLanguageClasses[] = {
    {"de", 1}, {"fr", 3}, {"it", 4},  {"cs", 5},  {"es", 6}, {"pt", 7},
    {"pl", 8}, {"hu", 9}, {"nl", 10}, {"da", 11},
};

constexpr int kEnglish = 2;
constexpr int kGerman = 1;

// The user's interface language as the desktop sets it: the first entry of
// LANGUAGE, else LC_ALL, LC_MESSAGES, LANG (the order QLocale::system() uses). Read
// from the environment each time, since QLocale caches the system locale for the
// life of the process.
QString UserLanguageName()
{
    const QString languages = qEnvironmentVariable("LANGUAGE");
    const QString first = languages.section(u':', 0, 0).trimmed();
    if (!first.isEmpty())
        return first;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable).trimmed();
        if (!value.isEmpty())
            return value;
    }
    const QStringList system = QLocale::system().uiLanguages();
    return system.isEmpty() ? QString() : system.first();
}

}

CTranslator& CTranslator::Global()
{
    static CTranslator translator;
    return translator;
}

int CTranslator::GetLanguageClass()
{
    // "de_AT.UTF-8@euro" and "de-AT" both name the language "de".
    const QString primary = UserLanguageName().section(u'.', 0, 0).section(u'@', 0, 0)
                                .section(u'-', 0, 0).section(u'_', 0, 0).toLower();
    for (const LanguageRow& row : kLanguageClasses) {
        if (primary == QLatin1String(row.code))
            return row.languageClass;
    }
    return kEnglish;
}

int CTranslator::GetTextLanguage()
{
    return GetLanguageClass() == kGerman ? kGerman : kEnglish;
}

const char* CTranslator::GetLanguageCode()
{
    return GetLanguageClass() == kGerman ? "de" : "en";
}

void CTranslator::RegisterText(const std::string& english, const std::string& germanTwin)
{
    std::unique_lock lock(m_mutex);
    m_twins[english] = germanTwin;
}

std::size_t CTranslator::size() const
{
    std::shared_lock lock(m_mutex);
    return m_twins.size();
}

std::string CTranslator::Translate(const std::string& english, int textLanguage) const
{
    if (textLanguage == -1)
        textLanguage = CSettingsStore::ReadInt(Settings::Language);
    if (textLanguage != kGerman)
        return english;
    std::shared_lock lock(m_mutex);
    auto found = m_twins.find(english);
    if (found == m_twins.end())
        return english;
    const std::string& twin = found->second;
    return twin.substr(0, twin.find('@'));
}

std::string CTranslator::Translate(const std::string& english) const
{
    return Translate(english, GetTextLanguage());
}

}
