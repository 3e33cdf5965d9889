/*
 * Checks the translator that maps an English key to its German twin. A registered value is shown
 * up to its first @, and any other language or an unknown key gives the key back. The language
 * comes from an argument, from the LANGUAGE variable, or, for -1, from the Language setting. Fill
 * registers every text group in one fixed order, which matters where two groups hold one key.
 * UserLanguage changes LANGUAGE for a scope, so tests that read the user's language keep one alive
 * around their calls.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "app/TextTables.h"

using app::CTranslator;

namespace {

// Language numbers passed to Translate: 1 selects the registered German text, while 2 and also 3
// give the English key itself; -1 reads the Language setting instead.
constexpr int kGerman = 1;
constexpr int kEnglish = 2;

// Registers every group in this order; where two groups hold the same key, the group registered
// later decides its German text.
void Fill(CTranslator& translator)
{
    app::RegisterDialogTexts(translator);
    app::RegisterStartupTexts(translator);
    app::RegisterPainterTexts(translator);
    app::RegisterUpdateTexts(translator);
    app::RegisterTickerTexts(translator);
    app::RegisterFetchTexts(translator);
    app::RegisterWallpaperTexts(translator);
}

// Sets the user's language for one test and restores the test default after it.
class UserLanguage {
public:
    explicit UserLanguage(const char* language) { setenv("LANGUAGE", language, 1); }
    // Restores en rather than the earlier value, so every test begins from English whatever the
    // previous one set.
    ~UserLanguage() { setenv("LANGUAGE", "en", 1); }
};

}

TEST(Translator, TwinsAreShownUpToTheirFirstAt)
{
    CTranslator translator;
    translator.RegisterText("plain", "ohne Zeichen");
    // Only the part before the first @ counts: zwei@drei@ shows zwei, and a value that is only @
    // shows an empty string.
    translator.RegisterText("two", "zwei@drei@");
    translator.RegisterText("empty", "@");
    EXPECT_EQ(translator.Translate("plain", kGerman), "ohne Zeichen");
    EXPECT_EQ(translator.Translate("two", kGerman), "zwei");
    EXPECT_EQ(translator.Translate("empty", kGerman), "");
    // Language 2 and the unlisted 3 both return the key unchanged, as does a key that was never
    // registered.
    EXPECT_EQ(translator.Translate("two", kEnglish), "two");
    EXPECT_EQ(translator.Translate("two", 3), "two");
    EXPECT_EQ(translator.Translate("unknown", kGerman), "unknown");
    EXPECT_EQ(translator.Translate("TWO", kGerman), "TWO") << "keys are case-sensitive";

    // Registering an existing key again replaces its text instead of keeping the first one.
    translator.RegisterText("two", "neu@");
    EXPECT_EQ(translator.Translate("two", kGerman), "neu");
}

TEST(Translator, GermanTwinsAreLatin1)
{
    CTranslator translator;
    Fill(translator);
    struct Case {
        const char* english;
        const char* german;
    };
    // Each English key must map to the German bytes exactly as written, escaped bytes included,
    // and language 2 must return the key; the last two keys are not registered, so both languages
    // give them back.
    const Case cases[] = {
        {"&Close", "&Schlie\xDF" "en"},
        {"S&et as wallpaper", "&Desktopmotiv setzen"},
        {"Concept, Programming && Artwork:", "Konzept, Programmierung && Graphik:"},
        {"Images ", "Bilddaten "},
        {"Database ", "Datenbank "},
        {"Images", "Bilder"},
        {"Show image description", "Bildbeschreibung"},
        {"Stretch only up to 20%", "Vergr\xF6\xDF" "ere Bilder bis zu 20%"},
        {"Database not bigger than", "Datenbank nicht gr\xF6\xDF" "er als"},
        {"Options for Wallpapers: ", "Anzeigeoptionen f\xFCr Hintergrundbilder: "},
        {"The wallpaper will be changed automatic when the screen saver starts.",
         "Wechselt das F1ZandoroPV Hintergrundbild automatisch, falls der Schoner startet."},
        {"Images that are older than the given amount of days will be deleted form the database. Note: Ten images "
         "will always remain!",
         "Bilder die \xE4lter sind als die hier angegebene Anzahl von Tagen, werden automatisch aus der Datenbank "
         "gel\xF6scht. Es bleiben jedoch mindestens 10 Bilder in der Datenbank."},
        {"&Create", "&Erstellen"},
        {"Loading image %d of %d", "Verarbeite Bild %d von %d"},
        {"About %s...", "Info \xFC" "ber %s..."},
        {"This screensaver needs a minimum resolution of 800 x 600 pixels.",
         "Dieser Bildschirmschoner ben\xF6tigt eine minimale Aufl\xF6sung von 800 x 600 Pixel."},
        {"Feels like: ", "F\xFChltemperatur: "},
        {"F2-Button = set current images as wallpaper", "F2-Taste = Aktuelles Bild als Hintergrundbild setzen"},
        {"Cannot parse INI-file !", "Kann INI-Datei nicht parsen !"},
        // Shown in one language only: not in the dictionary.
        {"Download...", "Download..."},
        {"Could not start thread!", "Could not start thread!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translator.Translate(c.english, kGerman), c.german) << c.english;
        EXPECT_EQ(translator.Translate(c.english, kEnglish), c.english);
    }
}

TEST(Translator, LaterRegistrationWins)
{
    CTranslator translator;
    Fill(translator);
    // Keys registered by more than one group keep the text of the group Fill registers last; the
    // two wallpaper error keys must end up with one German text.
    EXPECT_EQ(translator.Translate("Newsflash", kGerman), "Nachrichteneinblendungen");
    EXPECT_EQ(translator.Translate("Wallpaper", kGerman), "Desktopmotiv");
    EXPECT_EQ(translator.Translate("Error while setting new wallpaper!", kGerman),
              translator.Translate("Error while trying to set new wallpaper.", kGerman));
}

TEST(Translator, EachGroupRegistersItsRows)
{
    struct Case {
        void (*registerTexts)(CTranslator&);
        std::size_t keys;
    };
    // The dialogs: 73 control labels and help texts, 14 messages, the folder
    // dialog's question about a folder that already holds pictures and the three
    // tooltips of thumbnails a database limit would remove. The wallpaper: the
    // failure and a desktop without a wallpaper service.
    const Case cases[] = {
        {&app::RegisterDialogTexts, 91},
        {&app::RegisterStartupTexts, 2},
        {&app::RegisterPainterTexts, 7},
        {&app::RegisterUpdateTexts, 13},
        {&app::RegisterTickerTexts, 3},
        {&app::RegisterFetchTexts, 15},
        {&app::RegisterWallpaperTexts, 2},
    };
    for (const Case& c : cases) {
        CTranslator translator;
        c.registerTexts(translator);
        EXPECT_EQ(translator.size(), c.keys);
        // A second registration of the same group must leave the size alone, so repeated keys
        // overwrite instead of adding entries.
        c.registerTexts(translator);
        EXPECT_EQ(translator.size(), c.keys) << "registering again changes nothing";
    }
    CTranslator all;
    Fill(all);
    // One key held by two groups is counted once, so the sum uses 12 where the update group alone
    // has 13: 91 + 2 + 7 + 12 + 3 + 15 + 2 gives 132 keys.
    EXPECT_EQ(all.size(), 91u + 2 + 7 + 12 + 3 + 15 + 2) << "\"Loading image %d of %d\" is in two groups";
}

TEST(Translator, LanguageClassFollowsTheUserLanguage)
{
    struct Case {
        const char* language;
        int languageClass;
        const char* code;
    };
    // The class comes from the first entry of a colon-separated list and its language prefix,
    // whatever follows it (territory, encoding, modifier or a hyphen): de:en gives 1, en:de gives
    // 2. Languages without a class of their own, C, POSIX and unparsable values give class 2; only
    // class 1 gives the code de.
    const Case cases[] = {
        {"de_DE", 1, "de"},  {"de_AT", 1, "de"}, {"de_CH", 1, "de"}, {"fr_FR", 3, "en"}, {"fr_CA", 3, "en"},
        {"it_IT", 4, "en"},  {"cs_CZ", 5, "en"}, {"es_MX", 6, "en"}, {"pt_BR", 7, "en"}, {"pl_PL", 8, "en"},
        {"hu_HU", 9, "en"},  {"nl_BE", 10, "en"}, {"da_DK", 11, "en"}, {"en_US", 2, "en"}, {"ja_JP", 2, "en"},
        {"de_AT.UTF-8@euro", 1, "de"}, {"de-CH", 1, "de"}, {"de:en", 1, "de"}, {"en:de", 2, "en"},
        {"C", 2, "en"}, {"POSIX", 2, "en"}, {"garbage!", 2, "en"},
    };
    for (const Case& c : cases) {
        UserLanguage language(c.language);
        EXPECT_EQ(CTranslator::GetLanguageClass(), c.languageClass) << c.language;
        EXPECT_STREQ(CTranslator::GetLanguageCode(), c.code) << c.language;
        // The text language is German only for class 1; every other class, French or Polish
        // included, falls back to the English text.
        EXPECT_EQ(CTranslator::GetTextLanguage(), c.languageClass == 1 ? kGerman : kEnglish) << c.language;
    }
}

TEST(Translator, UserLanguageChoosesTheText)
{
    CTranslator translator;
    app::RegisterDialogTexts(translator);
    {
        UserLanguage language("de_DE");
        // Without a language argument Translate follows LANGUAGE at the time of the call, not at
        // the time the texts were registered.
        EXPECT_EQ(translator.Translate("&Close"), "&Schlie\xDF" "en");
    }
    {
        UserLanguage language("fr_FR");
        EXPECT_EQ(translator.Translate("&Close"), "&Close");
    }
}

TEST(Translator, MinusOneTakesTheLanguageSetting)
{
    // Selects a profile of its own for the Language values this test writes below.
    app::CSettingsStore::SetProfileName("test-translator-language");
    CTranslator translator;
    app::RegisterDialogTexts(translator);
    {
        UserLanguage language("de_DE");
        EXPECT_EQ(translator.Translate("&Close", -1), "&Schlie\xDF" "en") << "default: the language class";
    }
    // A stored Language of 2 overrides a German LANGUAGE variable when -1 is passed.
    app::CSettingsStore::Write(app::Settings::Language, 2);
    {
        UserLanguage language("de_DE");
        EXPECT_EQ(translator.Translate("&Close", -1), "&Close");
    }
    app::CSettingsStore::Write(app::Settings::Language, 1);
    // LANGUAGE is back to en here, yet the stored 1 still gives German: for -1 the setting wins
    // over the environment both ways.
    EXPECT_EQ(translator.Translate("&Close", -1), "&Schlie\xDF" "en");
}
