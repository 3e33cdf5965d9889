#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <QDialog>

#include "online/IUpdateReport.h"
#include "platform/CWindowTimers.h"

class QLabel;
class QPushButton;

namespace widgets {
class CPercentProgressCtrl;
}

namespace online {

class CPictureUpdateLogic;

// The window that owns a picture update and shows its progress: a picture on
// top, the percentage bar that also carries the status line, and Cancel.
//
// Dialog mode (the configuration dialog's "Download images..."): a modal
// dialog with the caption "Download...", which closes itself 4 s after success,
// 10 s after an error or a cancel. Saver mode: never shown; its status and error
// lines go to the saver's message line (`messageLine`), and closing hides it.
//
// It reports for the update (IUpdateReport) from the fetch worker thread: every
// such call is handed to the window thread. Window thread otherwise.
class CDownloadProgressDlg : public QDialog, public IUpdateReport {
    Q_OBJECT

public:
    enum TimerId {
        kTimerClose = 5,
        kTimerContacting = 6,
    };
    static constexpr int kCancelButton = 1046;
    static constexpr int kProgressBar = 1037;

    // Saver mode when `messageLine` is given (not owned; it must outlive this
    // window), dialog mode without. Loads the catalogue; a catalogue that cannot
    // be loaded ends the program (see CPictureUpdateLogic::LoadCatalogue).
    explicit CDownloadProgressDlg(QWidget* parent, IUpdateReport* messageLine = nullptr);
    ~CDownloadProgressDlg() override;

    // Dialog mode: starts the update, shows the window modally and returns when
    // it has closed.
    int DoModal();
    // Starts the update (saver mode: the saver calls it a second after creating
    // the window).
    void StartUpdate();
    // Asks the update to stop: no further download starts, the running one ends
    // without a result.
    void RequestCancel();
    bool IsBusy() const;
    bool IsDialogMode() const { return m_messageLine == nullptr; }
    CPictureUpdateLogic& Logic() { return *m_logic; }

    // The Cancel button, Escape and a close request while not terminating.
    void OnCancel();
    void OnTimer(int id);
    platform::CWindowTimers& Timers() { return m_timers; }
    widgets::CPercentProgressCtrl& ProgressBar() { return *m_bar; }

    // IUpdateReport, from any thread.
    void SetStatus(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void SetProgress(int position, int count) override;
    void CloseAfter(int milliseconds) override;
    bool IsTerminating() const override { return m_terminating.load(); }
    void PictureStored() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    // On the window thread.
    void ShowStatusNow(const std::string& text);
    void ShowErrorNow(const std::string& text);
    void EnterDialogMode();

    IUpdateReport* m_messageLine;
    std::unique_ptr<CPictureUpdateLogic> m_logic;
    widgets::CPercentProgressCtrl* m_bar;
    QLabel* m_picture;
    QPushButton* m_cancel;
    platform::CWindowTimers m_timers;
    std::atomic<bool> m_terminating{false};
    bool m_opened = false;
};

}
