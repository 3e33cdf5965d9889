#include "app/CTranslator.h"

#include <cstdlib>
#include <mutex>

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

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The user's interface language as the desktop sets it: the first entry of
// LANGUAGE, else LC_ALL, LC_MESSAGES, LANG (the order the system locale follows on
// Linux; with none of them set it is "C", which is English). Read from the
// environment each time, so a change during the run counts. Plain C++: programs
// that read settings need not load Qt for the default language.
std::string UserLanguageName()
{
    const char* languages = std::getenv("LANGUAGE");
    const std::string list = languages ? languages : "";
    const std::string first = Trimmed(list.substr(0, list.find(':')));
    if (!first.empty())
        return first;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        const std::string trimmed = Trimmed(value ? value : "");
        if (!trimmed.empty())
            return trimmed;
    }
    return "";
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
    std::string primary = UserLanguageName();
    primary = primary.substr(0, primary.find_first_of(".@-_"));
    for (char& c : primary)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const LanguageRow& row : kLanguageClasses) {
        if (primary == row.code)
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
