#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/IWallpaperBackend.h"
#include "wallpaper/WallpaperConversion.h"

namespace wallpaper {

class IWallpaperProgress;

// How an install ended, for callers that need more than SetWallpaperFromFile's flag.
enum class InstallResult {
    NoSuchFile,    // no file matches the path: nothing shown
    DecodeFailed,  // the picture cannot be read: the library's message was shown
    WriteFailed,   // the wallpaper file cannot be written: the encoder's message was shown
    InstallFailed, // the desktop did not take it: the backend's message was shown
    Installed,
};

// Puts a picture on the desktop as wallpaper: decodes it, fits it to the screen
// when the setting BestFit asks for it, writes the wallpaper file and hands it to
// the desktop's backend; reads and changes the desktop's style (Center, Tile,
// Stretch). The style values are read at construction, as the text pair the
// program has always kept: tile "1" or "0", style "2" or "0", and again at every
// install, so that an install keeps the style the desktop has then (unless
// UseStyle chose one). Nothing lasting is kept in the object. Window thread: every
// call of the desktop's backend happens there; only decoding, fitting and writing
// the file run on a worker (WallpaperConversion.h).
class CWallpaperHelper {
public:
    // The desktop of the running session and the primary screen's size in pixels.
    // Needs a QGuiApplication for the screen; without one the screen is the X root
    // window, and without a display best fit does not apply.
    CWallpaperHelper();
    // The given backend and screen (tests, the command-line tool).
    CWallpaperHelper(std::unique_ptr<platform::IWallpaperBackend> backend, int screenWidth, int screenHeight);
    ~CWallpaperHelper();
    CWallpaperHelper(const CWallpaperHelper&) = delete;
    CWallpaperHelper& operator=(const CWallpaperHelper&) = delete;

    // Converts and installs the picture at `path` with the progress popup. False when
    // no file matches `path` or it cannot be decoded; true otherwise, also when
    // writing or installing failed afterwards (those failures show their own messages).
    bool SetWallpaperFromFile(const std::string& path);
    // The same steps, reported to `progress`, with the whole outcome.
    InstallResult Install(const std::string& path, IWallpaperProgress& progress);

    // The steps of Install for callers that run the conversion themselves
    // (CWallpaperJob). Plan asks the desktop what converting `path` needs; Finish
    // hands the written plan.target to the desktop; ReportFailure records and shows
    // the failure of a conversion step (DecodeFailed or WriteFailed) and returns it.
    ConversionPlan Plan(const std::string& path);
    InstallResult Finish(const ConversionPlan& plan);
    InstallResult ReportFailure(InstallResult result, const std::string& message);

    // Set the style in the object and on the desktop, which redraws its current
    // picture with it. A desktop that cannot be reached shows its message.
    void ApplyStyleStretch();
    void ApplyStyleTile();
    void ApplyStyleCenter();
    // Sets the style in the object only: the next Install brings it to the desktop
    // together with the picture.
    void UseStyle(platform::WallpaperStyle style);
    bool IsStretch() const { return m_styleValue == "2"; }
    bool IsTile() const { return m_tileValue == "1"; }
    bool IsCenter() const { return !IsStretch() && !IsTile(); }

    // The picture file the desktop shows now; empty when unknown.
    std::string GetCurrentWallpaper();

    // The automatic change at the saver's start: when bAutoCycleWallpaper is set and
    // iCycleWallpaper days have passed since strLastUpdate, a random catalogue
    // picture becomes the wallpaper and the stamp is renewed, after a failure too
    // (shown once; the next try comes a full period later, not at every start).
    static void CycleWallpaperIfDue();
    // Its parts for callers that install without waiting: the picture to install
    // when a change is due and its file exists, else ""; the end of the attempt with
    // the install's result (renews the stamp unless there was no file); and the
    // change's failure message in the user's language.
    static std::string DueCyclePicture();
    static void EndCycle(InstallResult result);
    static std::string CycleFailureText();
    // True when a change is due: the whole days between `lastUpdate` (a settings time
    // stamp; unreadable counts as long ago) and `now` (local wall-clock seconds, as
    // util::LocalNowExact gives them), truncated and compared as an unsigned 32-bit
    // number, are at least `cycleDays`.
    static bool IsCycleDue(const std::string& lastUpdate, double now, int cycleDays);

    platform::IWallpaperBackend& Backend() { return *m_backend; }
    // The message of the last failure, empty after a success.
    const std::string& LastError() const { return m_lastError; }

private:
    InstallResult ConvertAndInstall(const ConversionPlan& plan, IWallpaperProgress& progress);
    void ApplyStyle(platform::WallpaperStyle style);
    void SetStyleValues(platform::WallpaperStyle style);
    // The desktop's style now, unless UseStyle chose one.
    void RefreshStyle();
    platform::WallpaperStyle Style() const;
    // Records and shows `message` with the stop icon.
    void Fail(const std::string& message);

    std::unique_ptr<platform::IWallpaperBackend> m_backend;
    std::string m_tileValue = "0";
    std::string m_styleValue = "0";
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    bool m_bestFit = false;
    bool m_styleChosen = false;
    std::string m_lastError;
};

}
