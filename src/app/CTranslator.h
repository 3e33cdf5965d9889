#pragma once

#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace app {

// The bilingual text service. Every text the user sees is written in the code as
// its English literal; the German twin is stored with a trailing "@" and shown up
// to its first "@". Texts are 8-bit ISO-8859-1 like all text in the core.
// One process-wide instance (Global()). Objects register their texts when they
// are made, which may be while workers of other objects translate: the table is
// guarded, so registering and translating may run on any thread.
class CTranslator {
public:
    static CTranslator& Global();

    // The language class of the user's interface language: 1 German, 2 English
    // (the default), 3 French, 4 Italian, 5 Czech, 6 Spanish, 7 Portuguese,
    // 8 Polish, 9 Hungarian, 10 Dutch, 11 Danish. Asks the system each time.
    static int GetLanguageClass();
    // 1 when the language class is German, else 2: what callers pass to Translate.
    static int GetTextLanguage();
    // "de" for a German user interface, "en" otherwise: the online requests' code.
    static const char* GetLanguageCode();

    // Sets the German twin of `english`; a later registration replaces an earlier one.
    void RegisterText(const std::string& english, const std::string& germanTwin);
    // The text to show for `english` in `textLanguage` (1 German, 2 English; -1
    // takes the setting "Language" of section CTranslator).
    std::string Translate(const std::string& english, int textLanguage) const;
    // Translate with the user's text language.
    std::string Translate(const std::string& english) const;

    std::size_t size() const;

private:
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::string, std::string> m_twins;
};

}
