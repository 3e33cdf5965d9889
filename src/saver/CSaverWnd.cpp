#include "saver/CSaverWnd.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "database/CImageDatabase.h"
#include "online/CDownloadProgressDlg.h"
#include "online/CHttpFetcher.h"
#include "online/CPictureUpdateLogic.h"
#include "online/CTicker.h"
#include "online/ServerAddresses.h"
#include "platform/OnlineCheck.h"
#include "platform/OpenUrl.h"
#include "platform/WindowSystem.h"
#include "platform/X11Window.h"
#include "saver/CMonitorSlideshowWnd.h"
#include "saver/CSaverMessageLine.h"
#include "saver/CSaverMultiMonitorWnd.h"
#include "saver/CTerminationSignals.h"
#include "saver/CSlideshowPainter.h"
#include "saver/CZandoroPV.h"
#include "util/Folders.h"
#include "wallpaper/CWallpaperHelper.h"
#include "wallpaper/CWallpaperJob.h"

namespace saver {

namespace {

constexpr int kWatchUpdateMs = 1000;
constexpr int kFeedSound = 358;

}

CSaverWnd* CSaverWnd::CreateSaverWindow()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return nullptr;
    auto* saver = new CSaverWnd();
    // Before the window shows: a SIGTERM from then on ends it like any close request.
    saver->EndOnTerminationSignals();
    platform::PutOnScreen(*saver, primary);
    if (platform::IsWaylandSession()) {
        // The compositor places a full-screen window on the output of its screen
        // and focuses the window it maps last: the saver, so that keys reach it.
        saver->CreateOtherMonitorWindows();
        saver->showFullScreen();
    } else {
        saver->showFullScreen();
        saver->raise();
        saver->activateWindow();
    }
    // Keys and the pointer go to the saver whichever window has the focus (on
    // Wayland the compositor's focus does it without a grab).
    saver->m_grab.Start();
    if (!platform::IsWaylandSession())
        saver->CreateOtherMonitorWindows();
    saver->Timers().Start(kTimerOnlineStart, kOnlineStartMs);
    return saver;
}

void CSaverWnd::EndOnTerminationSignals()
{
    QPointer<CSaverWnd> guard(this);
    CTerminationSignals::Install([guard] {
        if (guard)
            guard->PostClose();
        else
            QCoreApplication::exit(0);
    });
}

CSaverWnd::CSaverWnd()
    : CSlideshowWnd(true, nullptr, CViewPixels::Place::WindowBuffer)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_previousSink = platform::SetMessageBoxSink(
        [this](const platform::MessageBoxRequest& request) { ShowMessageOnLine(request.text); });
}

CSaverWnd::~CSaverWnd()
{
    CSaverWnd::OnDestroy();
    // The slideshow's own catalogue is gone with its state; the limits are
    // applied once more on a catalogue of its own, deleting pictures that fell out.
    database::CImageDatabase::LoadAndPrune();
    platform::SetMessageBoxSink(std::move(m_previousSink));
}

void CSaverWnd::ShowMessageOnLine(const std::string& text)
{
    // Also on standard error: after the window left the screen nobody reads the line.
    std::fprintf(stderr, "%s\n", text.c_str());
    // A box's text may have several lines; the message line has one.
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (!m_saverDestroyed)
        ShowStatusText(line, true);
}

void CSaverWnd::CreateOtherMonitorWindows()
{
    const int other = app::CSettingsStore::ReadInt(app::Settings::iOtherMonitors);
    if (other != kOtherMonitorsOwnSlideshow && other != kOtherMonitorsSamePicture) {
        CreateBlankWindows();
        return;
    }
    const auto pictures = other == kOtherMonitorsOwnSlideshow ? CMonitorSlideshowWnd::Pictures::OwnSequence
                                                              : CMonitorSlideshowWnd::Pictures::SamePicture;
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == primary)
            continue;
        auto view = std::make_unique<CMonitorSlideshowWnd>(*this, screen, pictures);
        view->showFullScreen();
        view->raise();
        m_monitorViews.push_back(std::move(view));
    }
}

bool CSaverWnd::PictureShownBefore(const CMonitorSlideshowWnd& asking, const std::string& path)
{
    if (State() && State()->CurrentPicturePath() == path)
        return true;
    for (const auto& view : m_monitorViews) {
        if (view.get() == &asking)
            return false;
        if (view->State() && view->State()->CurrentPicturePath() == path)
            return true;
    }
    return false;
}

void CSaverWnd::ChangePicture()
{
    CSlideshowWnd::ChangePicture();
    for (const auto& view : m_monitorViews)
        view->FollowPictureChange();
}

void CSaverWnd::CreateBlankWindows()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() <= 1)
        return;
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : screens) {
        if (screen == primary)
            continue;
        auto blank = std::make_unique<CSaverMultiMonitorWnd>(*this, screen);
        blank->showFullScreen();
        if (!platform::IsWaylandSession())
            blank->raise();
        m_blankWindows.push_back(std::move(blank));
    }
}

// --- closing ---

void CSaverWnd::PostClose()
{
    if (m_closePosted)
        return;
    m_closePosted = true;
    QMetaObject::invokeMethod(this, &CSaverWnd::OnClose, Qt::QueuedConnection);
}

void CSaverWnd::OnClose()
{
    // Both transfers stop now; the destruction then only waits for threads that
    // are already ending.
    if (m_progress)
        m_progress->RequestCancel();
    if (m_feedFetcher)
        m_feedFetcher->RequestCancel();
    delete this;
}

void CSaverWnd::OnDestroy()
{
    if (m_saverDestroyed)
        return;
    m_saverDestroyed = true;
    LeaveScreen();
    // The transfers were cancelled with the close request: these wait only for
    // threads that are ending. The update goes before the line it reports to.
    m_feedFetcher.reset();
    m_progress.reset();
    m_messageLine.reset();
    // A running wallpaper install is abandoned: its worker ends on its own.
    m_wallpaperJob.reset();
    QCoreApplication::exit(0);
    // Storing the index and pruning take a while with a large catalogue; the
    // user has the screen and the input back by now.
    CSlideshowWnd::OnDestroy();
}

void CSaverWnd::LeaveScreen()
{
    m_grab.Release();
    m_blankWindows.clear();
    m_monitorViews.clear();
    hide();
    platform::FlushWindowSystem();
}

void CSaverWnd::closeEvent(QCloseEvent* event)
{
    // The window system's own close command is swallowed; a close from the
    // program becomes the usual close request.
    event->ignore();
    if (!event->spontaneous())
        PostClose();
}

// --- input rules ---

void CSaverWnd::OnMouseMove(QPoint pos)
{
    if (!m_mouseSeen) {
        m_mouseSeen = true;
        m_lastMouse = pos;
        return;
    }
    if (pos != m_lastMouse)
        PostClose();
}

void CSaverWnd::OnMouseButton()
{
    PostClose();
}

void CSaverWnd::OnKey(int key, Qt::KeyboardModifiers modifiers)
{
    // A key with Alt is a system key and ends the saver, F1 and F2 included.
    const bool systemKey = modifiers.testFlag(Qt::AltModifier);
    if (!systemKey && key == Qt::Key_F2) {
        SetCurrentPictureAsWallpaper();
        return;
    }
    if (!systemKey && key == Qt::Key_F1)
        OpenCurrentNews();
    PostClose();
}

void CSaverWnd::OnDeactivate()
{
    // Decided once the activation has settled: a compositor that activates each
    // new window (Wayland) moves it between the saver's own windows as they
    // appear, which is no loss of activation.
    QMetaObject::invokeMethod(this, [this] {
        if (!OwnWindowActive())
            PostClose();
    }, Qt::QueuedConnection);
}

void CSaverWnd::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
}

void CSaverWnd::mousePressEvent(QMouseEvent*)
{
    OnMouseButton();
}

void CSaverWnd::keyPressEvent(QKeyEvent* event)
{
    OnKey(event->key(), event->modifiers());
}

void CSaverWnd::changeEvent(QEvent* event)
{
    CSlideshowWnd::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Only a window that was active can lose activation; a window system that
    // never activates the saver does not end it at once.
    if (isActiveWindow())
        m_wasActive = true;
    else if (m_wasActive && !OwnWindowActive())
        OnDeactivate();
}

bool CSaverWnd::OwnWindowActive() const
{
    // A window system may hand the activation to the window of another monitor
    // as it appears (Qt's offscreen platform activates every window it shows):
    // the user did nothing, and that window passes a later loss on.
    const QWidget* active = QApplication::activeWindow();
    if (!active)
        return false;
    if (active == this)
        return true;
    for (const auto& blank : m_blankWindows)
        if (blank.get() == active)
            return true;
    for (const auto& view : m_monitorViews)
        if (view.get() == active)
            return true;
    return false;
}

void CSaverWnd::OpenCurrentNews()
{
    CZandoroPV* state = State();
    std::string link = state ? state->Ticker().GetCurrentLink() : std::string();
    if (link.empty())
        link = app::CSettingsStore::ReadString(app::Settings::strHomePage);
    platform::OpenUrl(link);
}

void CSaverWnd::StartWallpaperJob(const std::string& path, const std::string& failureText,
                                  std::function<void(wallpaper::InstallResult)> ended)
{
    if (m_wallpaperJob && m_wallpaperJob->Running())
        return;
    // The job's status texts go to the message line as plain lines. Its failure
    // reason comes as a message box (the sink puts it on the line and on standard
    // error); the line then shows the caller's message in the user's language,
    // which fills the narrow line on its own.
    const auto done = [this, failureText, ended = std::move(ended)](wallpaper::InstallResult result,
                                                                    const std::string&) {
        if (result != wallpaper::InstallResult::Installed)
            ShowMessageOnLine(failureText);
        if (ended)
            ended(result);
    };
    m_wallpaperJob = std::make_unique<wallpaper::CWallpaperJob>(
        std::make_unique<wallpaper::CWallpaperHelper>(), path,
        [this](const std::string& text) { ShowStatusText(text, false); }, done);
}

void CSaverWnd::SetCurrentPictureAsWallpaper()
{
    const std::string path = State() ? State()->CurrentPicturePath() : std::string();
    if (path.empty() || !util::FileExists(path))
        return;
    // The message has no English form.
    StartWallpaperJob(path, "Fehler beim setzen des neuen Wallpapers!", {});
}

// --- timers and the online start ---

void CSaverWnd::OnTimer(int id)
{
    switch (id) {
    case kTimerOnlineStart:
        Timers().Stop(kTimerOnlineStart);
        OnlineStart();
        break;
    case kTimerStartUpdate:
        Timers().Stop(kTimerStartUpdate);
        Timers().Start(kTimerWatchUpdate, kWatchUpdateMs);
        StartActivity();
        if (m_progress)
            m_progress->StartUpdate();
        break;
    case kTimerWatchUpdate:
        if (!IsPictureUpdateBusy()) {
            Timers().Stop(kTimerWatchUpdate);
            StopActivityLater();
        }
        break;
    case kTimerReloadCatalogue:
        if (State())
            State()->ReloadCatalogue();
        for (const auto& view : m_monitorViews)
            if (view->State())
                view->State()->ReloadCatalogue();
        if (!IsPictureUpdateBusy())
            Timers().Stop(kTimerReloadCatalogue);
        break;
    default:
        break;
    }
    CSlideshowWnd::OnTimer(id);
}

void CSaverWnd::OnlineStart()
{
    StartTicker();
    StartPictureUpdateIfDue();
    RunAutomaticWallpaper();
}

void CSaverWnd::StartTicker()
{
    if (CZandoroPV* state = State())
        state->Ticker().Start(*this, platform::OnlineCheckAllows());
}

void CSaverWnd::StartPictureUpdateIfDue()
{
    if (!online::CPictureUpdateLogic::IsUpdateDue() || !platform::OnlineCheckAllows())
        return;
    m_messageLine = std::make_unique<CSaverMessageLine>(*this);
    m_progress = std::make_unique<online::CDownloadProgressDlg>(this, m_messageLine.get());
    m_progress->move(Layout().progressAnchor);
    Timers().Start(kTimerStartUpdate, kStartUpdateMs);
    Timers().Start(kTimerReloadCatalogue, kReloadCatalogueMs);
}

// --- the news feed ---

bool CSaverWnd::StartFeedFetch(const std::string& url)
{
    if (!m_feedFetcher) {
        m_feedFetcher = std::make_unique<online::CHttpFetcher>(online::AgentString());
        m_feedFetcher->SetCredentials(app::CSettingsStore::ReadString(app::Settings::strUser),
                                      app::CSettingsStore::ReadString(app::Settings::strPassword));
    }
    online::CHttpFetcher* fetcher = m_feedFetcher.get();
    QPointer<CSaverWnd> guard(this);
    // The completion comes on the fetch worker; the feed is parsed and shown on
    // the window's thread, if the window still exists then.
    return fetcher->StartFetch(url, [this, guard, fetcher](const std::string& done, int failed) {
        std::vector<char> bytes;
        fetcher->TakeResult(done, bytes);
        std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
        QMetaObject::invokeMethod(
            this,
            [guard, done, failed, text = std::move(text)] {
                if (guard)
                    guard->OnFeedFetched(done, failed != 0, text);
            },
            Qt::QueuedConnection);
    });
}

void CSaverWnd::OnFeedFetched(const std::string& url, bool failed, const std::string& text)
{
    if (CZandoroPV* state = State())
        state->Ticker().OnFetchComplete(url, failed, text);
}

void CSaverWnd::PlayFeedSound()
{
    PlayResourceSound(kFeedSound);
}

void CSaverWnd::FeedChanged()
{
    CZandoroPV* state = State();
    if (!state)
        return;
    state->Painter().BuildNewsPanel(state->Ticker());
    state->Painter().BuildWeatherPanel(state->Ticker());
    ScheduleOverlays();
}

void CSaverWnd::StatusTextChanged()
{
    // The panels show items and weather only; the feed's status line is not
    // drawn, so nothing on screen changes with it.
}

void CSaverWnd::RunAutomaticWallpaper()
{
    const std::string path = wallpaper::CWallpaperHelper::DueCyclePicture();
    if (path.empty())
        return;
    StartWallpaperJob(path, wallpaper::CWallpaperHelper::CycleFailureText(),
                      [](wallpaper::InstallResult result) { wallpaper::CWallpaperHelper::EndCycle(result); });
}

bool CSaverWnd::IsPictureUpdateBusy() const
{
    return m_progress && m_progress->IsBusy();
}

}
