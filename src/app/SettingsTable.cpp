/*
 * Defines the program's table of lasting settings. Each SettingDef constant is built by the
 * helpers Flag, Int or Text, or written out in full where a computed default is needed. All
 * returns pointers to every constant through one static array. intDefault and textDefault prefer a
 * computed default function over the stored value, so the image folder and the language follow the
 * machine each time they are read. DefaultImageFolder keeps every path it returned in a
 * mutex-guarded set so the pointers it hands out stay valid.
 */
#include "app/SettingsTable.h"

#include <mutex>
#include <set>
#include <string>

#include "app/AppContext.h"
#include "app/CTranslator.h"

namespace app {

int SettingDef::intDefault() const
{
    // Language stores 2 but names a function, so its default is whatever GetLanguageClass answers
    // at this call.
    return computedIntDefault ? computedIntDefault() : defaultInt;
}

const char* SettingDef::textDefault() const
{
    // DatabaseFolderPath stores nullptr as its text, so only its function gives a text; code
    // reading defaultText directly gets nullptr.
    return computedTextDefault ? computedTextDefault() : defaultText;
}

namespace {

// kNoMin above kNoMax makes hasRange false. An Int given only a minimum keeps max 0 and so has no
// range either, e.g. min 10 and max 0.
constexpr int kNoMin = 1;
constexpr int kNoMax = 0;

constexpr SettingDef Flag(const char* section, const char* key, int def)
{
    // Flags are ranged 0 to 1, so their editor enforces no other value.
    return {section, key, SettingKind::Flag, def, nullptr, 0, 1};
}

constexpr SettingDef Int(const char* section, const char* key, int def, int min = kNoMin,
                         int max = kNoMax)
{
    return {section, key, SettingKind::Integer, def, nullptr, min, max};
}

constexpr SettingDef Text(const char* section, const char* key, const char* def)
{
    // Text settings never have a range.
    return {section, key, SettingKind::Text, 0, def, kNoMin, kNoMax};
}

// The returned text must stay valid however often the default is asked for, from
// any thread: every distinct path is kept once for the life of the program (it
// changes only when the user's data folder does).
const char* DefaultImageFolder()
{
    static std::mutex mutex;
    static std::set<std::string> paths;
    const std::lock_guard<std::mutex> lock(mutex);
    // Inserting a path already kept returns the kept element, so equal paths give the same pointer
    // and the set grows only when the folder changes. Set nodes do not move on insert, so pointers
    // handed out earlier stay valid; the lock covers both the insert and the c_str read.
    return paths.insert(AppContext::DefaultDatabaseFolderPath()).first->c_str();
}

int DefaultLanguage()
{
    return CTranslator::GetLanguageClass();
}

constexpr const char* kScreen = "CPropertyPageScreenZandoroPV";
constexpr const char* kTicker = "CPropertyPageTicker";
constexpr const char* kImages = "CPropertyPageImages";
constexpr const char* kWallpaper = "CPropertyPageWallpaper";
constexpr const char* kServer = "CContentServer";

}

namespace Settings {

// Written out in full because the helpers cannot set the function pointers; the eighth field is
// the computed text default.
const SettingDef DatabaseFolderPath{"CZandoroPVApp", "DatabaseFolderPath", SettingKind::Text, 0,
                                    nullptr, kNoMin, kNoMax, &DefaultImageFolder, nullptr};
// Int without min and max has no range, so the -1 default is accepted.
const SettingDef iIdexOfNextFile = Int("CZandoroPV", "iIdexOfNextFile", -1);
// The editor keeps the display period between 10 and 300.
const SettingDef iDisplayPeriod = Int(kScreen, "iDisplayPeriod", 15, 10, 300);
const SettingDef bCheckRandomOrder = Flag(kScreen, "bCheckRandomOrder", 1);
const SettingDef bCheckDescription = Flag(kScreen, "bCheckDescription", 1);
const SettingDef bCheckDisableSound = Flag(kScreen, "bCheckDisableSound", 0);
const SettingDef bCheckNoConnectionIfOffline = Flag(kScreen, "bCheckNoConnectionIfOffline", 0);
const SettingDef bCheckShowGermanNews = Flag(kScreen, "bCheckShowGermanNews", 0);
// Each colour part is kept between 0 and 255 by its range.
const SettingDef ColorRed = Int(kScreen, "ColorRed", 0, 0, 255);
const SettingDef ColorGreen = Int(kScreen, "ColorGreen", 0, 0, 255);
const SettingDef ColorBlue = Int(kScreen, "ColorBlue", 0, 0, 255);
const SettingDef bStartWhenIdle = Flag(kScreen, "bStartWhenIdle", 0);
const SettingDef iStartWhenIdleMinutes = Int(kScreen, "iStartWhenIdleMinutes", 10, 1, 120);
const SettingDef bFillWideScreens = Flag(kScreen, "bFillWideScreens", 1);
const SettingDef iOtherMonitors = Int(kScreen, "iOtherMonitors", 0, 0, 2);
const SettingDef iReduceMotion = Int(kScreen, "iReduceMotion", 0, 0, 2);
const SettingDef bShowClock = Flag(kScreen, "bShowClock", 0);
const SettingDef bShowTicker = Flag(kTicker, "bShowTicker", 0);
const SettingDef iUpdateInterval = Int(kTicker, "iUpdateInterval", 30, 5, 60);
const SettingDef bCheckAutoConnect2NetPictures = Flag(kImages, "bCheckAutoConnect2NetPictures", 0);
const SettingDef iUpdateIntervalPictures = Int(kImages, "iUpdateIntervalPictures", 1, 1, 30);
const SettingDef bCheckImagesFullscreen = Flag(kImages, "bCheckImagesFullscreen", 0);
const SettingDef bCheckImagesIfNeeded = Flag(kImages, "bCheckImagesIfNeeded", 0);
const SettingDef bCheckStretchImagesOnly20Percent =
    Flag(kImages, "bCheckStretchImagesOnly20Percent", 1);
const SettingDef bCheckDatabaseRestricted = Flag(kImages, "bCheckDatabaseRestricted", 1);
const SettingDef bCheckDownloadImagesMax = Flag(kImages, "bCheckDownloadImagesMax", 1);
const SettingDef iDownloadImagesMax = Int(kImages, "iDownloadImagesMax", 100, 1, 400);
const SettingDef bCheckDeleteImagesOlderThan = Flag(kImages, "bCheckDeleteImagesOlderThan", 0);
const SettingDef iDeleteImagesOlderThan = Int(kImages, "iDeleteImagesOlderThan", 14, 7, 365);
const SettingDef bCheckDownloadImagesMaxMB = Flag(kImages, "bCheckDownloadImagesMaxMB", 0);
const SettingDef iDowloadImagesMaxMB = Int(kImages, "iDowloadImagesMaxMB", 2, 1, 200);
const SettingDef bAutoCycleWallpaper = Flag(kWallpaper, "bAutoCycleWallpaper", 0);
const SettingDef iCycleWallpaper = Int(kWallpaper, "iCycleWallpaper", 1, 1, 30);
// The three last-update dates share the key strLastUpdate; only their sections tell them apart.
const SettingDef WallpaperLastUpdate = Text(kWallpaper, "strLastUpdate", kLongAgo);
const SettingDef PictureLastUpdate = Text("CPictureUpdateLogic", "strLastUpdate", kLongAgo);
const SettingDef TickerLastUpdate = Text("CTicker", "strLastUpdate", kLongAgo);
// The ninth field, the computed integer default, overrides the stored 2.
const SettingDef Language{"CTranslator", "Language", SettingKind::Integer, 2, nullptr, kNoMin,
                          kNoMax, nullptr, &DefaultLanguage};
const SettingDef BestFit = Flag("CWallpaperHelper", "BestFit", 0);
const SettingDef DefPage = Int("CPropertySheetOptions", "DefPage", 0, 0, 3);
// -1 with no range, so negative positions are allowed.
const SettingDef PopupX = Int("Settings", "X", -1);
const SettingDef PopupY = Int("Settings", "Y", -1);
// Server addresses and account texts are ordinary Text settings with fixed defaults and no range.
const SettingDef strContentServer = Text(kServer, "strContentServer", "http://www.zandoro.example");
const SettingDef strPictureServer =
    Text(kServer, "strPictureServer", "http://pictures.zandoro.example/bss/");
const SettingDef strHomePage = Text(kServer, "strHomePage", "http://www.zandoro.example/");
const SettingDef strMakerHomePage = Text(kServer, "strMakerHomePage", "http://www.velmora.example/");
const SettingDef strUser = Text(kServer, "strUser", "zandoro");
const SettingDef strPassword = Text(kServer, "strPassword", "Qm7FaF1sZx7AsB2t");
const SettingDef strPictureUser = Text(kServer, "strPictureUser", "jfgyvw");
const SettingDef strPicturePassword = Text(kServer, "strPicturePassword", "wexlorbi");

// count must point to writable memory. The function-local static array is built once and lives for
// the whole program, so the returned pointer never dangles. It holds only addresses, so it does
// not depend on the settings having been initialised, and its order matches the order of the
// declarations.
const SettingDef* const* All(int* count)
{
    static const SettingDef* const kAll[] = {
        &DatabaseFolderPath, &iIdexOfNextFile, &iDisplayPeriod, &bCheckRandomOrder,
        &bCheckDescription, &bCheckDisableSound, &bCheckNoConnectionIfOffline,
        &bCheckShowGermanNews, &ColorRed, &ColorGreen, &ColorBlue, &bStartWhenIdle,
        &iStartWhenIdleMinutes, &bFillWideScreens, &iOtherMonitors, &iReduceMotion,
        &bShowClock, &bShowTicker,
        &iUpdateInterval, &bCheckAutoConnect2NetPictures, &iUpdateIntervalPictures,
        &bCheckImagesFullscreen, &bCheckImagesIfNeeded, &bCheckStretchImagesOnly20Percent,
        &bCheckDatabaseRestricted, &bCheckDownloadImagesMax, &iDownloadImagesMax,
        &bCheckDeleteImagesOlderThan, &iDeleteImagesOlderThan, &bCheckDownloadImagesMaxMB,
        &iDowloadImagesMaxMB, &bAutoCycleWallpaper, &iCycleWallpaper, &WallpaperLastUpdate,
        &PictureLastUpdate, &TickerLastUpdate, &Language, &BestFit, &DefPage, &PopupX, &PopupY,
        &strContentServer, &strPictureServer, &strHomePage, &strMakerHomePage, &strUser,
        &strPassword, &strPictureUser, &strPicturePassword,
    };
    *count = static_cast<int>(sizeof(kAll) / sizeof(kAll[0]));
    return kAll;
}

}
}
