#include "saver/CSaverWnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include "database/CImageDatabase.h"
#include "platform/X11Window.h"
#include "saver/CSaverMultiMonitorWnd.h"
#include "saver/CTerminationSignals.h"
#include "saver/CZandoroPV.h"

namespace saver {

namespace {

constexpr int kWatchUpdateMs = 1000;

}

CSaverWnd* CSaverWnd::CreateSaverWindow()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return nullptr;
    auto* saver = new CSaverWnd();
    saver->setScreen(primary);
    saver->setGeometry(primary->geometry());
    saver->showFullScreen();
    saver->raise();
    saver->activateWindow();
    // Keys and the pointer go to the saver whichever window has the focus.
    saver->m_grab.Start();
    saver->CreateBlankWindows();
    QPointer<CSaverWnd> guard(saver);
    CTerminationSignals::Install([guard] {
        if (guard)
            guard->PostClose();
        else
            QCoreApplication::exit(0);
    });
    saver->Timers().Start(kTimerOnlineStart, kOnlineStartMs);
    return saver;
}

CSaverWnd::CSaverWnd()
    : CSlideshowWnd(true, nullptr)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

CSaverWnd::~CSaverWnd()
{
    CSaverWnd::OnDestroy();
    // The slideshow's own catalogue is gone with its state; the limits are
    // applied once more on a catalogue of its own, deleting pictures that fell out.
    database::CImageDatabase::LoadAndPrune();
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
    // A running picture update is asked to cancel here; the update and its
    // progress window arrive with the picture-update work.
    delete this;
}

void CSaverWnd::OnDestroy()
{
    if (m_saverDestroyed)
        return;
    m_saverDestroyed = true;
    LeaveScreen();
    QCoreApplication::exit(0);
    // Storing the index and pruning take a while with a large catalogue; the
    // user has the screen and the input back by now.
    CSlideshowWnd::OnDestroy();
}

void CSaverWnd::LeaveScreen()
{
    m_grab.Release();
    m_blankWindows.clear();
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
    PostClose();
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
    else if (m_wasActive)
        OnDeactivate();
}

void CSaverWnd::OpenCurrentNews()
{
    // Opening the current news item's link (or the publisher's home page when
    // the feed gave none) in the browser arrives with the news feed work.
}

void CSaverWnd::SetCurrentPictureAsWallpaper()
{
    // Setting the current picture as desktop wallpaper arrives with the
    // wallpaper work.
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
        // Starting the picture update itself arrives with the picture-update work.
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
    // The news and weather feed's start (fetch or cache, then the panels and
    // ScheduleOverlays) arrives with the news feed work.
}

void CSaverWnd::StartPictureUpdateIfDue()
{
    // A due picture update arrives with the picture-update work: its progress
    // window opens hidden at Layout().progressAnchor, then timers 3
    // (kStartUpdateMs) and 11 (kReloadCatalogueMs) start.
}

void CSaverWnd::RunAutomaticWallpaper()
{
    // The automatic wallpaper change, when it is due, arrives with the wallpaper work.
}

bool CSaverWnd::IsPictureUpdateBusy() const
{
    // No picture update runs until the picture-update work brings one.
    return false;
}

}
