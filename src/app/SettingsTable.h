#pragma once

namespace app {

enum class SettingKind {
    Flag,    // 0 or 1; nonzero reads as set
    Integer,
    Text,
};

// One lasting setting: where it lives, its kind, its default and the range its
// editor enforces (min > max means no range). A setting whose default depends on
// the machine (the image folder, the user's language) names a function that
// computes it at the moment it is read.
struct SettingDef {
    const char* section;
    const char* key;
    SettingKind kind;
    int defaultInt;
    const char* defaultText;
    int min;
    int max;
    const char* (*computedTextDefault)() = nullptr;
    int (*computedIntDefault)() = nullptr;

    bool hasRange() const { return min <= max; }
    // The default as it stands now (computed defaults are asked each time).
    int intDefault() const;
    const char* textDefault() const;
};

// The default and reset value of every "last update" date: far enough in the
// past that every update is due.
inline constexpr const char* kLongAgo = "1/25/1996 8:30:00";

// Every setting of the program. Readers take their defaults from here and ask the
// store each time they need a value; nobody caches the table.
namespace Settings {
// CZandoroPVApp
extern const SettingDef DatabaseFolderPath;
// CZandoroPV
extern const SettingDef iIdexOfNextFile;
// CPropertyPageScreenZandoroPV
extern const SettingDef iDisplayPeriod;
extern const SettingDef bCheckRandomOrder;
extern const SettingDef bCheckDescription;
extern const SettingDef bCheckDisableSound;
extern const SettingDef bCheckNoConnectionIfOffline;
extern const SettingDef bCheckShowGermanNews;
extern const SettingDef ColorRed;
extern const SettingDef ColorGreen;
extern const SettingDef ColorBlue;
// Start the saver after this many minutes without input (the zandoro-idle watcher).
extern const SettingDef bStartWhenIdle;
extern const SettingDef iStartWhenIdleMinutes;
// Continue the artwork's background beside the canvas on screens wider than it.
extern const SettingDef bFillWideScreens;
// What monitors other than the primary show: 0 black, 1 their own slideshow,
// 2 the same picture.
extern const SettingDef iOtherMonitors;
// 0 follow the desktop's animation setting, 1 always reduce motion, 2 never.
extern const SettingDef iReduceMotion;
extern const SettingDef bShowClock;
// CPropertyPageTicker
extern const SettingDef bShowTicker; // set = do NOT show the news and weather
extern const SettingDef iUpdateInterval;
// CPropertyPageImages
extern const SettingDef bCheckAutoConnect2NetPictures; // set = do NOT download automatically
extern const SettingDef iUpdateIntervalPictures;
extern const SettingDef bCheckImagesFullscreen;
extern const SettingDef bCheckImagesIfNeeded;
extern const SettingDef bCheckStretchImagesOnly20Percent;
extern const SettingDef bCheckDatabaseRestricted;
extern const SettingDef bCheckDownloadImagesMax;
extern const SettingDef iDownloadImagesMax;
extern const SettingDef bCheckDeleteImagesOlderThan;
extern const SettingDef iDeleteImagesOlderThan;
extern const SettingDef bCheckDownloadImagesMaxMB;
extern const SettingDef iDowloadImagesMaxMB;
// CPropertyPageWallpaper
extern const SettingDef bAutoCycleWallpaper;
extern const SettingDef iCycleWallpaper;
extern const SettingDef WallpaperLastUpdate;
// CPictureUpdateLogic
extern const SettingDef PictureLastUpdate;
// CTicker
extern const SettingDef TickerLastUpdate;
// CTranslator
extern const SettingDef Language;
// CWallpaperHelper
extern const SettingDef BestFit;
// CPropertySheetOptions
extern const SettingDef DefPage;
// "Settings": last position of the wallpaper progress popup
extern const SettingDef PopupX;
extern const SettingDef PopupY;
// CContentServer: where this installation's servers are
extern const SettingDef strContentServer;
extern const SettingDef strPictureServer;
extern const SettingDef strHomePage;
extern const SettingDef strMakerHomePage;
extern const SettingDef strUser;
extern const SettingDef strPassword;
extern const SettingDef strPictureUser;
extern const SettingDef strPicturePassword;

// Every entry above, in table order.
const SettingDef* const* All(int* count);
}

}
