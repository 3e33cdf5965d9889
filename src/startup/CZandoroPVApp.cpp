#include "startup/CZandoroPVApp.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <utility>

#include <QApplication>
#include <QScreen>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/HostArguments.h"
#include "app/SettingsTable.h"
#include "app/TextTables.h"
#include "config/CFolderDlg.h"
#include "config/CZandoroPVDlg.h"
#include "database/CImageFolder.h"
#include "online/CDownloadProgressDlg.h"
#include "platform/CX11HostWindow.h"
#include "platform/MessageBox.h"
#include "saver/CHostedSaverWnd.h"
#include "saver/CSaverWnd.h"
#include "saver/CSlideshowWnd.h"
#include "util/Folders.h"
#include "util/Random.h"

namespace app {

namespace {

constexpr const char* kFolderMessage =
    "You have to specify a folder where the saver can save images!\n\nThis Program will now terminate.";
constexpr const char* kResolutionMessage = "This screensaver needs a minimum resolution of 800 x 600 pixels.";

void Message(const char* english, MessageIcon icon)
{
    platform::ShowMessageBox(nullptr, CTranslator::Global().Translate(english), "", icon,
                             platform::MessageButtons::Ok);
}

}

CZandoroPVApp::CZandoroPVApp(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}

CZandoroPVApp::~CZandoroPVApp() = default;

int CZandoroPVApp::Run()
{
    int exitCode = 0;
    if (InitInstance())
        exitCode = QApplication::exec();
    return ExitInstance(exitCode);
}

bool CZandoroPVApp::InitInstance()
{
    // One generator serves every random choice: picture order, overlay timing.
    util::Random::Seed(static_cast<std::uint32_t>(std::time(nullptr)));

    // Copies of the program under other names keep their own settings.
    const std::string profile = CSettingsStore::ProfileNameOf(util::GetLongModuleFilePath());
    if (!profile.empty())
        CSettingsStore::SetProfileName(profile);

    RegisterStartupTexts(CTranslator::Global());

    const SettingDef& folderSetting = Settings::DatabaseFolderPath;
    AppContext::SetDatabaseFolderPath(CSettingsStore::GetProfileString(
        folderSetting.section, folderSetting.key, AppContext::DefaultDatabaseFolderPath()));

    const StartCommand command = ParseStartArguments(m_arguments, std::getenv("XSCREENSAVER_WINDOW"));
    // Under a host the host owns the input, and its window hides every other:
    // the folder dialog would wait there unseen, so a missing folder is made.
    if (command.mode == StartMode::Hosted ? !CreateImageFolderQuietly() : !CheckImageFolder())
        return false;

    m_mode = command.mode;
    switch (command.mode) {
    case StartMode::Configuration:
        RunConfiguration();
        return false;
    case StartMode::Preview:
        return StartPreview(command.previewWindow);
    case StartMode::Saver:
        return StartSaver();
    case StartMode::Hosted:
        return StartHosted(command.hostWindow);
    case StartMode::None:
        break;
    }
    return false;
}

int CZandoroPVApp::ExitInstance(int exitCode)
{
    const SettingDef& folderSetting = Settings::DatabaseFolderPath;
    CSettingsStore::WriteProfileString(folderSetting.section, folderSetting.key, AppContext::GetDatabaseFolderPath());
    m_previewHost.reset();
    m_previewWindow.reset();
    // A saver window still there when the loop ended (a quit request from
    // elsewhere) goes now, so it stores its index and prunes as on a normal end.
    delete m_mainWindow.data();
    return exitCode;
}

bool CZandoroPVApp::CheckImageFolder()
{
    std::string path = AppContext::GetDatabaseFolderPath();
    if (!path.empty() && util::FileExists(path))
        return true;

    config::CFolderDlg dialog;
    dialog.SetPath(path);
    if (dialog.DoModal() != config::CFolderDlg::IDOK) {
        Message(kFolderMessage, MessageIcon::Stop);
        return false;
    }
    path = AppContext::ChosenFolderPath(dialog.GetPath());
    AppContext::SetDatabaseFolderPath(path);
    const SettingDef& folderSetting = Settings::DatabaseFolderPath;
    CSettingsStore::WriteProfileString(folderSetting.section, folderSetting.key, path);
    CreateFolderLevels(path);
    // A folder made for the saver, or one that was empty of pictures, becomes the
    // program's own, where it may clear away its leftovers.
    database::CImageFolder(path).ClaimIfFreeOfPictures();
    return true;
}

bool CZandoroPVApp::CreateImageFolderQuietly()
{
    const std::string path = AppContext::GetDatabaseFolderPath();
    if (path.empty())
        return false;
    if (util::FileExists(path))
        return true;
    CreateFolderLevels(path);
    if (!util::FileExists(path))
        return false;
    // Made for the saver: the program's own, as when the folder dialog makes it.
    database::CImageFolder(path).ClaimIfFreeOfPictures();
    return true;
}

bool CZandoroPVApp::CheckScreenResolution()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Device pixels: a 1920 x 1080 screen at 200 % has 960 x 540 logical ones.
    return screen && CheckScreenResolution(screen->geometry().size() * screen->devicePixelRatio());
}

bool CZandoroPVApp::CheckScreenResolution(QSize screen)
{
    return screen.width() >= 800 && screen.height() >= 600;
}

void CZandoroPVApp::CreateFolderLevels(const std::string& path)
{
    const std::string working = path + "/";
    // Index 0 is the root's slash (or the first letter of a relative path).
    for (std::size_t slash = working.find('/', 1); slash != std::string::npos; slash = working.find('/', slash + 1))
        mkdir(working.substr(0, slash).c_str(), 0777);
}

bool CZandoroPVApp::StartPreview(std::uint32_t hostWindow)
{
    m_previewHost = std::make_unique<platform::CX11HostWindow>(hostWindow);
    // The watch starts before the view exists, so that a message box the view
    // shows while it is created cannot keep the program after its host.
    m_previewHost->WatchForLoss([this] {
        m_hostGone = true;
        QCoreApplication::exit(0);
    });
    auto view = std::make_unique<saver::CSlideshowWnd>(false);
    if (!m_previewHost->Embed(*view))
        return false;

    m_mainWindow = view.get();
    m_previewWindow = std::move(view);
    // Gone while the view was being made: end without entering the event loop.
    return !m_hostGone;
}

bool CZandoroPVApp::StartSaver()
{
    if (!CheckScreenResolution()) {
        Message(kResolutionMessage, MessageIcon::Exclamation);
        return false;
    }
    saver::CSaverWnd* window = saver::CSaverWnd::CreateSaverWindow();
    if (!window)
        return false;
    m_mainWindow = window;
    return true;
}

bool CZandoroPVApp::StartHosted(std::uint32_t hostWindow)
{
    // The host's window covers one monitor and the host chose it: no resolution
    // check, as in the preview.
    saver::CHostedSaverWnd* window = saver::CHostedSaverWnd::CreateHostedWindow(hostWindow);
    if (!window)
        return false;
    m_mainWindow = window;
    return true;
}

void CZandoroPVApp::RunConfiguration()
{
    config::CZandoroPVDlg dialog;
    dialog.SetDownloadWindow([](QWidget* parent) {
        online::CDownloadProgressDlg download(parent);
        download.DoModal();
    });
    m_mainWindow = &dialog;
    dialog.DoModal();
    m_mainWindow = nullptr;
}

}
