#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <QDialog>
#include <QImage>
#include <QString>
#include <QTimer>

#include "database/DatabaseLimit.h"
#include "platform/CWindowTimers.h"
#include "widgets/CWndSpecialFX.h"

class QAbstractButton;
class QListWidget;

namespace saver {
class CSlideshowWnd;
}

namespace wallpaper {
class CWallpaperHelper;
}

namespace widgets {
class CPercentProgressCtrl;
}

namespace config {

class CThumbnailLoader;

// The configuration dialog: the image folder as a grid of thumbnails, a preview
// pane that shows the selected picture, and buttons to preview the saver, open the
// settings sheet, set a wallpaper, download pictures, open the two home pages and
// the About box. While open it scans the image folder once a second and rebuilds
// the thumbnails on a worker thread whenever the pictures change.
// Window thread only.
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
    // Stops a running thumbnail loader and waits for it at most one second; a
    // loader still running then ends on its own without touching the dialog.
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

    // Scans the image folder and starts a thumbnail loader when no loader runs and
    // the pictures differ from those at the last loader start. The names are
    // compared, not their number: a database at its limit adds and prunes as many
    // pictures as it gets.
    void FolderWatch();
    // Takes the first selected item as the selection, enables the wallpaper button
    // accordingly and shows the selected picture in the preview pane.
    void UpdateSelection();

    // The names (without folder) of the pictures the last scan found.
    const std::vector<std::string>& FileNames() const { return m_fileNames; }
    bool LoaderRunning() const { return m_loader != nullptr; }
    // -1 when nothing is selected.
    int SelectedIndex() const { return m_selectedIndex; }
    // The thumbnail of item `index`; a null image while it is not loaded or when its
    // file could not be decoded.
    QImage Thumbnail(int index) const;
    saver::CSlideshowWnd* PreviewPane() const { return m_previewPane; }

    // Dims the thumbnails of the pictures that pruning with `limit` would delete
    // and gives them a tooltip that names the limit; the others look normal. Runs
    // with the stored limit after every load and after the settings sheet, and
    // with the Images page's unsaved limit while the sheet is open.
    void ShowPruneForecast(const database::DatabaseLimit& limit);
    // True when item `index` is dimmed by the last forecast.
    bool IsOverLimit(int index) const;

    // The program the Preview button starts; this program's own file by default.
    void SetProgramPath(const QString& path) { m_programPath = path; }
    // What "Download images..." runs: the download window, modal in its dialog
    // mode, with `parent` as its owner. The window belongs to the online side,
    // which builds on this one, so start-up hands it in. Without it the button
    // only prunes and scans.
    using DownloadWindow = std::function<void(QWidget* parent)>;
    void SetDownloadWindow(DownloadWindow run) { m_downloadWindow = std::move(run); }

    // The names of the pictures at the last loader start, kept for the process's
    // lifetime (a new dialog does not reload an unchanged folder's thumbnails).
    static const std::vector<std::string>& NamesAtLastLoad();
    static void ResetNamesAtLastLoad();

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
    void StartLoader();
    void OnLoaderBegin(int index);
    void OnThumbnailDone(int index, const QImage& thumbnail);
    void OnLoaderFinished();
    void ScheduleFlush();
    // Shows the thumbnails that arrived since the last flush and the progress.
    void FlushLoaderResults();
    void ShowItemThumbnail(int index);
    void ResetUpdateStamps();
    // Brings the dialog to the top after a modal run of another window.
    void BringToTop();
    std::string PicturePath(const std::string& name) const;

    QListWidget* m_list = nullptr;
    widgets::CPercentProgressCtrl* m_progress = nullptr;
    saver::CSlideshowWnd* m_previewPane = nullptr;
    std::vector<std::string> m_fileNames;
    // The names the running or last loader works on, and its results by index.
    std::vector<std::string> m_loadedNames;
    std::vector<QImage> m_thumbnails;
    // How each item's icon looks now, so that only a change costs a new icon.
    enum class ItemLook : signed char { None, Normal, Dimmed };
    std::vector<ItemLook> m_itemLooks;
    std::vector<int> m_pendingItems;
    int m_begun = 0;
    QTimer m_flushTimer;
    int m_selectedIndex = -1;
    std::unique_ptr<CThumbnailLoader> m_loader;
    platform::CWindowTimers m_timers;
    widgets::CWndSpecialFX m_effects;
    QString m_programPath;
    DownloadWindow m_downloadWindow;
    std::unique_ptr<wallpaper::CWallpaperHelper> m_wallpaper;
    bool m_closing = false;
    // The file names the last forecast marked, and the tooltip that says why.
    std::unordered_set<std::string> m_overLimit;
    QString m_overLimitTip;
};

}
