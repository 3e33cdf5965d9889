#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/PLAnyBmp.h"
#include "platform/IWallpaperBackend.h"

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
// Stretch). The style values are read once at construction, as the text pair the
// program has always kept: tile "1" or "0", style "2" or "0". Nothing lasting is
// kept in the object. Window thread.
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
    // picture becomes the wallpaper and the stamp is renewed.
    static void CycleWallpaperIfDue();
    // True when a change is due: the whole days between `lastUpdate` (a settings time
    // stamp; unreadable counts as long ago) and `now` (local wall-clock seconds, as
    // util::LocalNowExact gives them), truncated and compared as an unsigned 32-bit
    // number, are at least `cycleDays`.
    static bool IsCycleDue(const std::string& lastUpdate, double now, int cycleDays);

    platform::IWallpaperBackend& Backend() { return *m_backend; }
    // The message of the last failure, empty after a success.
    const std::string& LastError() const { return m_lastError; }

private:
    InstallResult ConvertAndInstall(IWallpaperProgress& progress);
    // True when a picture of width × height is fitted to the screen.
    bool WillFit(int32_t width, int32_t height) const;
    void ApplyStyle(platform::WallpaperStyle style);
    platform::WallpaperStyle Style() const;
    // Records and shows `message` with the stop icon.
    void Fail(const std::string& message);

    std::unique_ptr<platform::IWallpaperBackend> m_backend;
    std::string m_tileValue = "0";
    std::string m_styleValue = "0";
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    bool m_bestFit = false;
    // The decoded picture; already resized to the screen when m_fitted.
    PLAnyBmp m_picture;
    bool m_fitted = false;
    std::string m_lastError;
};

}
