#include "app/CTranslator.h"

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

}

CTranslator& CTranslator::Global()
{
    static CTranslator translator;
    return translator;
}

int CTranslator::GetLanguageClass()
{
    const QStringList languages = QLocale::system().uiLanguages();
    if (languages.isEmpty())
        return kEnglish;
    const QString primary = languages.first().section(u'-', 0, 0).section(u'_', 0, 0).toLower();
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
    m_twins[english] = germanTwin;
}

std::string CTranslator::Translate(const std::string& english, int textLanguage) const
{
    if (textLanguage == -1)
        textLanguage = CSettingsStore::ReadInt(Settings::Language);
    if (textLanguage != kGerman)
        return english;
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
