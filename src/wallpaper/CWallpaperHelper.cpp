/*
 * Turns a picture file into the desktop wallpaper through a platform backend. Install builds a
 * ConversionPlan from the current style, the best-fit setting and the backend's file-naming needs,
 * then ConvertAndInstall decodes, optionally fits to the screen, writes the target file and hands
 * it to the backend, reporting each stage to the progress object. Work that can throw runs through
 * the progress object's Run, and its exceptions come back as messages that end in an
 * InstallResult. The style is held as two value strings that are read from the desktop unless
 * UseStyle pinned a choice.
 */
#include "wallpaper/CWallpaperHelper.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>

#include <unistd.h>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "image/PLAnyBmp.h"
#include "util/Folders.h"
#include "util/TimeStamp.h"
#include "wallpaper/IWallpaperProgress.h"
#include "wallpaper/WallpaperFile.h"

namespace wallpaper {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Runs `work` through `progress`; the text of an exception it throws, or "".
std::string RunCatching(IWallpaperProgress& progress, const std::function<void()>& work)
{
    std::string failure;
    progress.Run([&work, &failure] {
        try {
            work();
        } catch (const std::exception& error) {
            // Only std::exception is caught; anything else thrown by the work is not turned into a
            // message.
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
    RefreshStyle();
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

void CWallpaperHelper::RefreshStyle()
{
    if (m_styleChosen)
        return;
    // A desktop that cannot be read leaves the values of Center.
    platform::WallpaperStyle style = platform::WallpaperStyle::Center;
    std::string ignored;
    // ReadStyle may have changed `style` before failing, so it is reset explicitly.
    if (!m_backend->ReadStyle(style, ignored))
        style = platform::WallpaperStyle::Center;
    SetStyleValues(style);
}

void CWallpaperHelper::Fail(const std::string& message)
{
    m_lastError = message;
    // Callers of Install see the failure both in the returned result and in this message box.
    app::AppContext::ShowMessage(message, app::MessageIcon::Stop);
}

InstallResult CWallpaperHelper::ReportFailure(InstallResult result, const std::string& message)
{
    Fail(message.empty() ? std::string("unknown failure") : message);
    return result;
}

ConversionPlan CWallpaperHelper::Plan(const std::string& path)
{
    RefreshStyle();
    ConversionPlan plan;
    plan.source = path;
    plan.style = Style();
    plan.alternate = !m_backend->ReloadsSameFileName();
    // Without alternation an empty current path is passed, so the target does not depend on the
    // desktop's wallpaper.
    plan.target = WallpaperFile::NextPath(plan.alternate ? m_backend->CurrentWallpaper() : "", plan.alternate);
    plan.screenWidth = m_screenWidth;
    plan.screenHeight = m_screenHeight;
    // Tiling repeats the picture as it is, so best fit is never planned with it.
    plan.bestFit = m_bestFit && !IsTile();
    plan.stretch = IsStretch();
    if (plan.bestFit)
        plan.colour = m_backend->DesktopColour();
    return plan;
}

InstallResult CWallpaperHelper::Install(const std::string& path, IWallpaperProgress& progress)
{
    m_lastError.clear();
    if (!util::FileExists(path)) {
        // A missing file is only recorded, not shown in a message box as later failures are.
        m_lastError = "no file matches " + path;
        return InstallResult::NoSuchFile;
    }
    progress.SetText(kStatusLoading);
    progress.SetPos(10);
    const ConversionPlan plan = Plan(path);
    return ConvertAndInstall(plan, progress);
}

InstallResult CWallpaperHelper::ConvertAndInstall(const ConversionPlan& plan, IWallpaperProgress& progress)
{
    // The decoded picture lives only as long as this install.
    PLAnyBmp picture;
    bool fitted = false;
    // DecodeForPlan's result decides whether a resized canvas or the decoded picture is written.
    std::string failure = RunCatching(progress, [&plan, &picture, &fitted] { fitted = DecodeForPlan(plan, picture); });
    if (!failure.empty())
        return ReportFailure(InstallResult::DecodeFailed, failure);
    progress.SetText(kStatusResizing);
    progress.SetPos(40);
    if (fitted) {
        PLAnyBmp canvas;
        // The canvas lives only within this branch, so it is freed once it has been written.
        failure = RunCatching(progress, [&plan, &picture, &canvas] { FitToScreen(plan, picture, canvas); });
        if (failure.empty()) {
            progress.SetText(kStatusWriting);
            progress.SetPos(80);
            failure = RunCatching(progress, [&plan, &canvas] { WriteForPlan(plan, canvas); });
        }
    } else {
        // Without fitting, writing happens while the status still reads resizing at 40.
        failure = RunCatching(progress, [&plan, &picture] { WriteForPlan(plan, picture); });
    }
    if (!failure.empty())
        return ReportFailure(InstallResult::WriteFailed, failure);
    progress.SetText(kStatusInstalling);
    const InstallResult result = Finish(plan);
    progress.SetText(result == InstallResult::Installed ? kStatusDone : kStatusFailed);
    progress.SetPos(100);
    return result;
}

InstallResult CWallpaperHelper::Finish(const ConversionPlan& plan)
{
    std::string error;
    if (!m_backend->Install(plan.target, plan.style, error))
        return ReportFailure(InstallResult::InstallFailed, error);
    if (plan.alternate)
        ::unlink(WallpaperFile::OtherPath(plan.target).c_str());
    return InstallResult::Installed;
}

void CWallpaperHelper::UseStyle(platform::WallpaperStyle style)
{
    // Setting this first stops later RefreshStyle calls from overwriting the chosen style with the
    // desktop's.
    m_styleChosen = true;
    SetStyleValues(style);
}

void CWallpaperHelper::SetStyleValues(platform::WallpaperStyle style)
{
    m_tileValue = style == platform::WallpaperStyle::Tile ? "1" : "0";
    m_styleValue = style == platform::WallpaperStyle::Stretch ? "2" : "0";
}

void CWallpaperHelper::ApplyStyle(platform::WallpaperStyle style)
{
    // The local values change even when the backend then fails to write the style; m_styleChosen
    // stays unset, so a later RefreshStyle reads the desktop again.
    SetStyleValues(style);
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
    // An unreadable time stamp counts from the epoch, so the cycle is then normally due.
    const double last = util::ParseTimeStamp(lastUpdate).value_or(util::TimeStampEpoch());
    // Whole days, truncated towards zero: 2 days and 1 hour gives 2, due when cycleDays is at most
    // 2; a clock set back by half a day gives 0, due only when cycleDays is 0.
    const double days = std::trunc((now - last) / kSecondsPerDay);
    // Compared as the original's unsigned 32-bit day count: a clock set back by a
    // day or more wraps to a huge number and counts as due.
    const auto wholeDays = static_cast<uint32_t>(static_cast<int64_t>(days));
    return wholeDays >= static_cast<uint32_t>(cycleDays);
}

}
