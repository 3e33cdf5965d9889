#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QDialog>
#include <QString>

#include "platform/CWindowTimers.h"
#include "widgets/CWndSpecialFX.h"

class QAbstractButton;

namespace saver {
class CSlideshowWnd;
}

namespace wallpaper {
class CWallpaperHelper;
}

namespace config {

class CThumbnailGrid;

// The configuration dialog: the image folder as a grid of thumbnails
// (CThumbnailGrid), a preview pane that shows the selected picture, and buttons to
// preview the saver, open the settings sheet, set a wallpaper, download pictures,
// open the two home pages and the About box. While open it has the grid scan the
// image folder once a second. Window thread only.
class CZandoroPVDlg : public QDialog {
    Q_OBJECT

public:
    // Control ids, also the controls' object names.
    enum ControlId {
        kCloseButton = 1,
        kWallpaperButton = 1001,
        kNewsSiteButton = 1002,
        kPreviewButton = 1003,
        kAboutButton = 1004,
        kMakerSiteButton = 1005,
        kPreviewPlace = 1006,
        kDownloadButton = 1023,
        kThumbnailList = 1025,
        kSettingsButton = 1026,
        kProgressBar = 1039,
    };
    // The folder watch.
    static constexpr int kTimerFolderWatch = 10;
    static constexpr int kFolderWatchMs = 1000;

    // The wallpaper helper reads the desktop's wallpaper style now.
    explicit CZandoroPVDlg(QWidget* parent = nullptr);
    ~CZandoroPVDlg() override;

    // Initialises and opens the dialog with its effect and runs it until Close or
    // the close box; returns the dialog result.
    int DoModal();

    // The button actions.
    // Starts this program with "-s" as a separate process; the dialog stays.
    void OnPreview();
    // Runs the settings sheet, then resets the update stamps, prunes the database
    // and scans the folder again.
    void OnSettings();
    void OnSetWallpaper();
    // Stops the folder watch, runs the download window, then prunes the database
    // and scans the folder again.
    void OnDownload();
    void OnNewsSite();
    void OnMakerSite();
    void OnAbout();

    // Has the grid scan the image folder (see CThumbnailGrid::Scan).
    void FolderWatch();
    // Takes the first selected item as the selection, enables the wallpaper button
    // accordingly and shows the selected picture in the preview pane.
    void UpdateSelection();

    CThumbnailGrid& Grid() const { return *m_grid; }
    // -1 when nothing is selected.
    int SelectedIndex() const { return m_selectedIndex; }
    saver::CSlideshowWnd* PreviewPane() const { return m_previewPane; }

    // The program the Preview button starts; this program's own file by default.
    void SetProgramPath(const QString& path) { m_programPath = path; }
    // What "Download images..." runs: the download window, modal in its dialog
    // mode, with `parent` as its owner. The window belongs to the online side,
    // which builds on this one, so start-up hands it in. Without it the button
    // only prunes and scans.
    using DownloadWindow = std::function<void(QWidget* parent)>;
    void SetDownloadWindow(DownloadWindow run) { m_downloadWindow = std::move(run); }

protected:
    void done(int result) override;
    // A click on the selected thumbnail shows it in the preview again, which may
    // have moved on to other pictures since.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    void OnTimer(int id);
    void CreateControls();
    // Widens the column of icon buttons until every (translated) text fits, moving
    // what lies right of it and growing the dialog: the layout was made for a
    // narrower font and for English.
    void FitButtonColumn();
    QAbstractButton* AddIconButton(int id, const char* text, int iconId, QRect rect, void (CZandoroPVDlg::*action)());
    void ResetUpdateStamps();
    // Brings the dialog to the top after a modal run of another window.
    void BringToTop();
    std::string PicturePath(const std::string& name) const;

    CThumbnailGrid* m_grid = nullptr;
    saver::CSlideshowWnd* m_previewPane = nullptr;
    int m_selectedIndex = -1;
    platform::CWindowTimers m_timers;
    widgets::CWndSpecialFX m_effects;
    QString m_programPath;
    DownloadWindow m_downloadWindow;
    std::unique_ptr<wallpaper::CWallpaperHelper> m_wallpaper;
    bool m_closing = false;
};

}
