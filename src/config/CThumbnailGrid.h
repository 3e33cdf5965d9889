#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <QImage>
#include <QListWidget>
#include <QString>
#include <QTimer>

#include "database/DatabaseLimit.h"

namespace widgets {
class CPercentProgressCtrl;
}

namespace config {

class CThumbnailLoader;

// The image folder as a grid of thumbnails: scans the folder on request, loads
// the thumbnails on worker threads whenever the pictures' names changed, shows the
// load's progress on a bar it is given, and dims the pictures a database limit
// would remove. Window thread only.
class CThumbnailGrid : public QListWidget {
public:
    // `progress` (a sibling in the same window) shows and hides with each load; it
    // must outlive the grid.
    CThumbnailGrid(widgets::CPercentProgressCtrl* progress, QWidget* parent);
    // Stops a running loader and waits for it at most one second; a loader still
    // running then ends on its own without touching the grid.
    ~CThumbnailGrid() override;

    // Lists `folder` and starts a thumbnail loader when no loader runs and the
    // pictures differ from those at the last loader start. The names are compared,
    // not their number: a database at its limit adds and prunes as many pictures
    // as it gets.
    void Scan(const std::string& folder);

    // The names (without folder) of the pictures the last scan found.
    const std::vector<std::string>& FileNames() const { return m_fileNames; }
    // True until every thumbnail of the present load is in (the loader may still
    // store the shared thumbnails it made).
    bool LoaderRunning() const { return m_loading; }
    // The name of item `index`, "" when there is no such item.
    std::string NameAt(int index) const;
    // The thumbnail of item `index`; a null image while it is not loaded or when its
    // file could not be decoded.
    QImage Thumbnail(int index) const;

    // Dims the thumbnails of the pictures that pruning with `limit` would delete
    // and gives them a tooltip that names the limit; the others look normal.
    void ShowPruneForecast(const database::DatabaseLimit& limit);
    // True when item `index` is dimmed by the last forecast.
    bool IsOverLimit(int index) const;

    // The names of the pictures at the last loader start, kept for the process's
    // lifetime (a new grid does not reload an unchanged folder's thumbnails).
    static const std::vector<std::string>& NamesAtLastLoad();
    static void ResetNamesAtLastLoad();

private:
    void StartLoader(const std::string& folder);
    void OnLoaderBegin();
    void OnThumbnailDone(int index, const QImage& thumbnail);
    void OnLoaderFinished();
    void ScheduleFlush();
    // Shows the thumbnails that arrived since the last flush and the progress.
    void FlushLoaderResults();
    void ShowItemThumbnail(int index);

    widgets::CPercentProgressCtrl* m_progress;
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
    std::unique_ptr<CThumbnailLoader> m_loader;
    bool m_loading = false;
    // The file names the last forecast marked, and the tooltip that says why.
    std::unordered_set<std::string> m_overLimit;
    QString m_overLimitTip;
};

}
