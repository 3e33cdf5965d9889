#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPoint>

#include "online/ITickerHost.h"
#include "platform/CInputGrab.h"
#include "platform/MessageBox.h"
#include "saver/CSlideshowWnd.h"

namespace online {
class CDownloadProgressDlg;
class CHttpFetcher;
}

namespace wallpaper {
class CWallpaperJob;
enum class InstallResult;
}

namespace saver {

class CMonitorSlideshowWnd;
class CSaverMessageLine;
class CSaverMultiMonitorWnd;

// The full-screen saver: a slideshow view over the primary screen, kept on top,
// with a blank cursor, and over the other screens blank windows or, as the user
// chose (iOtherMonitors), slideshows of their own (CMonitorSlideshowWnd) that
// change their pictures with this window's; and the rules that
// end it: the first mouse position is stored and any later different one ends
// it, as do mouse buttons, keys other than F1 and F2, system keys and the loss of
// activation to a window of another program. Every trigger posts one close request; several triggers in a row
// end the saver once.
//
// Online: 800 ms after it is shown it starts the news feed (its own fetcher; the
// feed client reaches the window through ITickerHost) and, when one is due, a
// picture update in a hidden progress window whose lines go to the message line.
// A close request cancels both at once, so the saver never waits for a server.
//
// Wallpaper: F2 and the automatic change install without waiting (a job whose
// work runs on a worker) and report their steps and failures on the message line.
// While the saver exists every message box goes to the message line too: the
// saver holds the grabs, so a modal box could never be answered.
//
// The window owns itself: a close request destroys it. The destruction first
// takes the saver off the screen (blank windows gone, window hidden, grabs given
// back), then ends the application's event loop with code 0, stores the picture
// index and prunes the catalogue. Hold it through a QPointer.
class CSaverWnd : public CSlideshowWnd, public online::ITickerHost {
    Q_OBJECT

public:
    // Saver timers by id (the view's own ids are passed on to it).
    enum SaverTimerId {
        kTimerOnlineStart = 1,
        kTimerStartUpdate = 3,
        kTimerWatchUpdate = 4,
        kTimerReloadCatalogue = 11,
    };
    static constexpr int kOnlineStartMs = 800;
    static constexpr int kStartUpdateMs = 1000;
    static constexpr int kReloadCatalogueMs = 60000;

    // Creates the saver window over the primary screen and a blank window or a
    // monitor's slideshow over every other screen, shows them, takes the keyboard and pointer grabs (once
    // the window is viewable; none on Wayland), starts the online start timer and returns the
    // window; nullptr when there is no screen. Needs a QApplication.
    static CSaverWnd* CreateSaverWindow();

    CSaverWnd();
    ~CSaverWnd() override;

    // Posts the close request unless one is pending already.
    void PostClose();
    bool ClosePosted() const { return m_closePosted; }

    // The input rules; the blank windows pass their input here.
    void OnMouseMove(QPoint pos);
    void OnMouseButton();
    void OnKey(int key, Qt::KeyboardModifiers modifiers);
    void OnDeactivate();

    void OnTimer(int id) override;
    // Changes the picture, then the pictures of the other monitors' slideshows.
    void ChangePicture() override;

    // What the other screens show (iOtherMonitors).
    enum OtherMonitors {
        kOtherMonitorsBlack = 0,
        kOtherMonitorsOwnSlideshow = 1,
        kOtherMonitorsSamePicture = 2,
    };
    // One blank window or one monitor's slideshow per screen other than the
    // primary one, as the setting says.
    void CreateOtherMonitorWindows();
    // One blank window per screen other than the primary one.
    void CreateBlankWindows();
    std::size_t BlankWindowCount() const { return m_blankWindows.size(); }
    CSaverMultiMonitorWnd* BlankWindow(std::size_t i) const { return m_blankWindows.at(i).get(); }
    std::size_t MonitorViewCount() const { return m_monitorViews.size(); }
    CMonitorSlideshowWnd* MonitorView(std::size_t i) const { return m_monitorViews.at(i).get(); }
    // True when this window, or a monitor's slideshow created before `asking`,
    // shows the picture at `path`: `asking` then passes it over, so neighbours
    // never show the same picture while the catalogue has enough of them.
    bool PictureShownBefore(const CMonitorSlideshowWnd& asking, const std::string& path);

    QPoint StoredMousePosition() const { return m_lastMouse; }
    // The running picture update's window, or nullptr.
    online::CDownloadProgressDlg* ProgressWindow() const { return m_progress.get(); }

    // ITickerHost
    bool StartFeedFetch(const std::string& url) override;
    void PlayFeedSound() override;
    void FeedChanged() override;
    void StatusTextChanged() override;

protected:
    // Makes SIGTERM, SIGINT and SIGHUP a close request of this window (a signal
    // after it is gone ends the event loop).
    void EndOnTerminationSignals();
    void OnDestroy() override;

    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnClose();
    // True while the saver or one of its windows on the other monitors is active.
    bool OwnWindowActive() const;
    // Blank windows gone, window hidden, grabs given back, and the window system
    // told at once.
    void LeaveScreen();
    void OnlineStart();
    void StartTicker();
    void StartPictureUpdateIfDue();
    void RunAutomaticWallpaper();
    bool IsPictureUpdateBusy() const;
    void OpenCurrentNews();
    // The end of a feed fetch, on the window's thread.
    void OnFeedFetched(const std::string& url, bool failed, const std::string& text);
    void SetCurrentPictureAsWallpaper();
    // Starts installing `path` unless an install runs. A failure shows
    // `failureText` and the reason on the message line; `ended` sees the result.
    void StartWallpaperJob(const std::string& path, const std::string& failureText,
                           std::function<void(wallpaper::InstallResult)> ended);
    // Shows a message box's text on the message line, as an error line.
    void ShowMessageOnLine(const std::string& text);

    QPoint m_lastMouse{-1, -1};
    bool m_mouseSeen = false;
    bool m_closePosted = false;
    bool m_wasActive = false;
    bool m_saverDestroyed = false;
    std::vector<std::unique_ptr<CSaverMultiMonitorWnd>> m_blankWindows;
    std::vector<std::unique_ptr<CMonitorSlideshowWnd>> m_monitorViews;
    platform::CInputGrab m_grab{*this};
    // Destroyed in this order before the view's state: the feed's fetcher, the
    // update (in its window), then the line it reported to.
    std::unique_ptr<CSaverMessageLine> m_messageLine;
    std::unique_ptr<online::CDownloadProgressDlg> m_progress;
    std::unique_ptr<online::CHttpFetcher> m_feedFetcher;
    std::unique_ptr<wallpaper::CWallpaperJob> m_wallpaperJob;
    // The message-box sink in place before this window, put back when it goes.
    platform::MessageBoxSink m_previousSink;
};

}
