// The parts of CWallpaperHelper that need the program's windows: the primary
// screen, the progress popup and the automatic change. They live apart from the
// rest so that the command-line tool, which uses the helper without a popup,
// links no widgets.
#include "wallpaper/CWallpaperHelper.h"

#include <QApplication>
#include <QScreen>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "app/TextTables.h"
#include "database/CImageDatabase.h"
#include "platform/CX11RootWallpaper.h"
#include "platform/WallpaperBackends.h"
#include "util/Folders.h"
#include "util/TimeStamp.h"
#include "wallpaper/CProgressPopup.h"

namespace wallpaper {

namespace {

constexpr const char* kPopupTitle = "Wallpaper";

QSize PrimaryScreenPixels()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return {};
        return screen->geometry().size() * screen->devicePixelRatio();
    }
    int width = 0;
    int height = 0;
    if (!platform::CX11RootWallpaper::ScreenSize(width, height))
        return {};
    return {width, height};
}

}

CWallpaperHelper::CWallpaperHelper() : CWallpaperHelper(platform::CreateWallpaperBackend(), 0, 0)
{
    const QSize screen = PrimaryScreenPixels();
    m_screenWidth = screen.width();
    m_screenHeight = screen.height();
}

bool CWallpaperHelper::SetWallpaperFromFile(const std::string& path)
{
    if (!util::FileExists(path))
        return false;
    CProgressPopup popup(kPopupTitle, QApplication::activeWindow());
    const InstallResult result = Install(path, popup);
    return result != InstallResult::NoSuchFile && result != InstallResult::DecodeFailed;
}

void CWallpaperHelper::CycleWallpaperIfDue()
{
    const std::string path = DueCyclePicture();
    if (path.empty())
        return;
    CWallpaperHelper helper;
    CProgressPopup popup(kPopupTitle, QApplication::activeWindow());
    const InstallResult result = helper.Install(path, popup);
    EndCycle(result);
    if (result == InstallResult::DecodeFailed)
        app::AppContext::ShowMessage(CycleFailureText(), app::MessageIcon::Stop);
}

std::string CWallpaperHelper::DueCyclePicture()
{
    using app::CSettingsStore;
    namespace settings = app::Settings;
    if (!CSettingsStore::ReadFlag(settings::bAutoCycleWallpaper))
        return {};
    if (!IsCycleDue(CSettingsStore::ReadString(settings::WallpaperLastUpdate), util::LocalNowExact(),
                    CSettingsStore::ReadInt(settings::iCycleWallpaper)))
        return {};
    const std::string path = database::CImageDatabase::PickRandomFile();
    if (path.empty() || !util::FileExists(path))
        return {};
    return path;
}

void CWallpaperHelper::EndCycle(InstallResult result)
{
    // The stamp is renewed after a failure too: a desktop that refuses the
    // picture is reported once, and tried again a full period later instead of
    // at every start.
    if (result != InstallResult::NoSuchFile)
        app::CSettingsStore::Write(app::Settings::WallpaperLastUpdate, util::FormatTimeStamp(util::LocalNowExact()));
}

std::string CWallpaperHelper::CycleFailureText()
{
    // Registered here: the automatic change may be the first to use the text.
    app::CTranslator& translator = app::CTranslator::Global();
    app::RegisterWallpaperTexts(translator);
    return translator.Translate("Error while setting new wallpaper!");
}

}
