#include "wallpaper/CWallpaperHelper.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>

#include <unistd.h>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLGaussianContribDef.h"
#include "util/Folders.h"
#include "util/TimeStamp.h"
#include "wallpaper/BestFit.h"
#include "wallpaper/IWallpaperProgress.h"
#include "wallpaper/WallpaperFile.h"

namespace wallpaper {

namespace {

// The status texts exist in German only and are shown in both languages.
constexpr const char* kLoading = "Lade Quelldatei...";
constexpr const char* kResizing = "Gr\xF6\xDF" "e anpassen...";
constexpr const char* kWriting = "Schreibe neue Bitmap...";
constexpr const char* kInstalling = "Setze Wallpaper...";
constexpr const char* kDone = "Fertig.";
constexpr const char* kFailed = "Fehler !";

constexpr double kSecondsPerDay = 86400.0;

// Runs `work` through `progress`; the text of an exception it throws, or "".
std::string RunCatching(IWallpaperProgress& progress, const std::function<void()>& work)
{
    std::string failure;
    progress.Run([&work, &failure] {
        try {
            work();
        } catch (const std::exception& error) {
            failure = error.what();
            if (failure.empty())
                failure = "unknown failure";
        }
    });
    return failure;
}

}

CWallpaperHelper::CWallpaperHelper(std::unique_ptr<platform::IWallpaperBackend> backend, int screenWidth,
                                   int screenHeight)
    : m_backend(std::move(backend)), m_screenWidth(screenWidth), m_screenHeight(screenHeight),
      m_bestFit(app::CSettingsStore::ReadFlag(app::Settings::BestFit))
{
    // A desktop that cannot be read leaves the values of Center.
    platform::WallpaperStyle style = platform::WallpaperStyle::Center;
    std::string ignored;
    if (m_backend->ReadStyle(style, ignored))
        UseStyle(style);
}

CWallpaperHelper::~CWallpaperHelper() = default;

platform::WallpaperStyle CWallpaperHelper::Style() const
{
    if (IsStretch())
        return platform::WallpaperStyle::Stretch;
    if (IsTile())
        return platform::WallpaperStyle::Tile;
    return platform::WallpaperStyle::Center;
}

void CWallpaperHelper::Fail(const std::string& message)
{
    m_lastError = message;
    app::AppContext::ShowMessage(message, app::MessageIcon::Stop);
}

InstallResult CWallpaperHelper::Install(const std::string& path, IWallpaperProgress& progress)
{
    m_lastError.clear();
    if (!util::FileExists(path)) {
        m_lastError = "no file matches " + path;
        return InstallResult::NoSuchFile;
    }
    progress.SetText(kLoading);
    progress.SetPos(10);
    // A picture that will be fitted to the screen is resized while it is decoded,
    // on a second core where there is one; it never exists whole in memory.
    m_fitted = false;
    const auto chooseSize = [this](int32_t width, int32_t height) {
        m_fitted = WillFit(width, height);
        return m_fitted ? BestFitSize(width, height, m_screenWidth, m_screenHeight) : PLPoint{width, height};
    };
    const std::string failure = RunCatching(progress, [this, &path, &chooseSize] {
        PLAnyPicDecoder().DecodeFromFileResized(path, m_picture, PLGaussianContribDef(kBestFitRadius), chooseSize);
    });
    if (!failure.empty()) {
        Fail(failure);
        return InstallResult::DecodeFailed;
    }
    return ConvertAndInstall(progress);
}

bool CWallpaperHelper::WillFit(int32_t width, int32_t height) const
{
    return m_bestFit && !IsTile() && m_screenWidth > 0 && m_screenHeight > 0
           && NeedsBestFit(width, height, m_screenWidth, m_screenHeight);
}

InstallResult CWallpaperHelper::ConvertAndInstall(IWallpaperProgress& progress)
{
    const bool alternate = !m_backend->ReloadsSameFileName();
    std::string target;
    const auto write = [&](const PLBmp& bmp) {
        target = WallpaperFile::NextPath(alternate ? m_backend->CurrentWallpaper() : "", alternate);
        WallpaperFile::Write(target, bmp);
    };
    progress.SetText(kResizing);
    progress.SetPos(40);
    std::string failure;
    if (m_fitted) {
        PLAnyBmp canvas;
        failure = RunCatching(progress, [this, &canvas] {
            DrawBestFit(m_picture, m_screenWidth, m_screenHeight, IsStretch(), m_backend->DesktopColour(), canvas);
        });
        if (failure.empty()) {
            progress.SetText(kWriting);
            progress.SetPos(80);
            failure = RunCatching(progress, [&write, &canvas] { write(canvas); });
        }
    } else {
        failure = RunCatching(progress, [this, &write] { write(m_picture); });
    }
    if (!failure.empty()) {
        Fail(failure);
        return InstallResult::WriteFailed;
    }
    progress.SetText(kInstalling);

    bool installed = false;
    std::string error;
    const platform::WallpaperStyle style = Style();
    progress.Run([&] { installed = m_backend->Install(target, style, error); });
    progress.SetText(installed ? kDone : kFailed);
    progress.SetPos(100);
    if (!installed) {
        Fail(error);
        return InstallResult::InstallFailed;
    }
    if (alternate)
        ::unlink(WallpaperFile::OtherPath(target).c_str());
    return InstallResult::Installed;
}

void CWallpaperHelper::UseStyle(platform::WallpaperStyle style)
{
    m_tileValue = style == platform::WallpaperStyle::Tile ? "1" : "0";
    m_styleValue = style == platform::WallpaperStyle::Stretch ? "2" : "0";
}

void CWallpaperHelper::ApplyStyle(platform::WallpaperStyle style)
{
    UseStyle(style);
    m_lastError.clear();
    std::string error;
    if (!m_backend->WriteStyle(style, error))
        Fail(error);
}

void CWallpaperHelper::ApplyStyleStretch()
{
    ApplyStyle(platform::WallpaperStyle::Stretch);
}

void CWallpaperHelper::ApplyStyleTile()
{
    ApplyStyle(platform::WallpaperStyle::Tile);
}

void CWallpaperHelper::ApplyStyleCenter()
{
    ApplyStyle(platform::WallpaperStyle::Center);
}

std::string CWallpaperHelper::GetCurrentWallpaper()
{
    return m_backend->CurrentWallpaper();
}

bool CWallpaperHelper::IsCycleDue(const std::string& lastUpdate, double now, int cycleDays)
{
    const double last = util::ParseTimeStamp(lastUpdate).value_or(util::TimeStampEpoch());
    const double days = std::trunc((now - last) / kSecondsPerDay);
    // Compared as the original's unsigned 32-bit day count: a clock set back by a
    // day or more wraps to a huge number and counts as due.
    const auto wholeDays = static_cast<uint32_t>(static_cast<int64_t>(days));
    return wholeDays >= static_cast<uint32_t>(cycleDays);
}

}
