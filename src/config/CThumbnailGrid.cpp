#include "config/CThumbnailGrid.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "config/CThumbnailLoader.h"
#include "config/DialogTexts.h"
#include "config/ThumbnailImage.h"
#include "database/CImageDatabase.h"
#include "database/CImageFolder.h"
#include "widgets/CPercentProgressCtrl.h"

namespace config {

namespace {

// Shown in German in both languages, as the program always did.
constexpr const char* kLoadingText = "Lade Bilder ... !";
constexpr const char* kLoadingImage = "Loading image %d of %d";
// The first row of thumbnails at a fixed spacing.
constexpr int kGridWidth = 106;
// How often loaded thumbnails reach the list.
constexpr int kFlushMs = 50;

// Sorted: the file system may list an unchanged folder in another order.
std::vector<std::string>& NamesAtLastLoadStore()
{
    static std::vector<std::string> names;
    return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The pictures of `folder` as the database sees them, in the order the file
// system lists them, without hidden files. An unreadable folder gives an empty
// list.
std::vector<std::string> ScanFolder(const std::string& folder)
{
    std::vector<std::string> names;
    for (const std::string& path : database::CImageFolder(folder).ListJpegFiles()) {
        std::string name = database::CImageFolder::FileNameOf(path);
        if (name.front() != '.')
            names.push_back(std::move(name));
    }
    return names;
}

// `pattern` with each "%d" replaced by the next of `numbers`.
QString WithNumbers(QString pattern, std::initializer_list<long long> numbers)
{
    for (const long long number : numbers) {
        const qsizetype at = pattern.indexOf(QLatin1String("%d"));
        if (at < 0)
            break;
        pattern.replace(at, 2, QString::number(number));
    }
    return pattern;
}

// What the tooltip of a picture over `limit` says.
QString OverLimitTip(const database::DatabaseLimit& limit)
{
    using Kind = database::DatabaseLimit::Kind;
    switch (limit.kind) {
    case Kind::None:
        break;
    case Kind::Count:
        return WithNumbers(TranslatedText("Will be deleted at the next clean-up: the database keeps only the %d newest "
                                          "images."),
                           {limit.value});
    case Kind::Age:
        return WithNumbers(TranslatedText("Will be deleted at the next clean-up: it is older than %d days."),
                           {limit.value});
    case Kind::Size:
        return WithNumbers(TranslatedText("Will be deleted at the next clean-up: the database may hold at most %d MB."),
                           {limit.value / 1048576});
    }
    return {};
}

// The thumbnail as a picture to be removed shows it: faded towards white.
QImage Dimmed(const QImage& thumbnail)
{
    QImage dimmed = thumbnail.copy();
    QPainter painter(&dimmed);
    painter.fillRect(dimmed.rect(), QColor(255, 255, 255, 170));
    return dimmed;
}

}

CThumbnailGrid::CThumbnailGrid(widgets::CPercentProgressCtrl* progress, QWidget* parent)
    : QListWidget(parent), m_progress(progress)
{
    setViewMode(QListView::IconMode);
    setIconSize(QSize(kThumbnailSize, kThumbnailSize));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    setGridSize(QSize(kGridWidth, kThumbnailSize + 2 * fontMetrics().height()));
    setFrameShape(QFrame::StyledPanel);
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &CThumbnailGrid::FlushLoaderResults);
}

CThumbnailGrid::~CThumbnailGrid()
{
    m_loader.reset();
}

const std::vector<std::string>& CThumbnailGrid::NamesAtLastLoad()
{
    return NamesAtLastLoadStore();
}

void CThumbnailGrid::ResetNamesAtLastLoad()
{
    NamesAtLastLoadStore().clear();
}

void CThumbnailGrid::Scan(const std::string& folder)
{
    m_fileNames = ScanFolder(folder);
    if (m_loading)
        return;
    if (Sorted(m_fileNames) == NamesAtLastLoad())
        return;
    StartLoader(folder);
}

void CThumbnailGrid::StartLoader(const std::string& folder)
{
    NamesAtLastLoadStore() = Sorted(m_fileNames);
    m_loadedNames = m_fileNames;
    const int count = static_cast<int>(m_loadedNames.size());

    clear();
    m_thumbnails.assign(m_loadedNames.size(), QImage());
    m_itemLooks.assign(m_loadedNames.size(), ItemLook::None);
    m_pendingItems.clear();
    m_begun = 0;
    m_progress->show();
    m_progress->SetWindowText(kLoadingText);
    m_progress->SetRange(0, count);
    m_progress->SetPos(count > 0 ? 1 : 0);

    // All items at once, with the list's drawing suspended. Each starts with an
    // empty image, which a picture that cannot be decoded keeps.
    QPixmap empty(kThumbnailSize, kThumbnailSize);
    empty.fill(Qt::transparent);
    const QIcon emptyIcon(empty);
    setUpdatesEnabled(false);
    for (const std::string& name : m_loadedNames)
        addItem(new QListWidgetItem(emptyIcon, FromPath(name)));
    setUpdatesEnabled(true);

    CThumbnailLoader::Callbacks callbacks;
    callbacks.begin = [this](int) { OnLoaderBegin(); };
    callbacks.done = [this](int index, const QImage& thumbnail) { OnThumbnailDone(index, thumbnail); };
    callbacks.finished = [this] { OnLoaderFinished(); };
    m_loading = true;
    m_loader = std::make_unique<CThumbnailLoader>(folder, m_loadedNames, this, std::move(callbacks));
}

void CThumbnailGrid::OnLoaderBegin()
{
    ++m_begun;
    ScheduleFlush();
}

void CThumbnailGrid::OnThumbnailDone(int index, const QImage& thumbnail)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_thumbnails.size())
        return;
    m_thumbnails[static_cast<std::size_t>(index)] = thumbnail;
    m_pendingItems.push_back(index);
    ScheduleFlush();
}

void CThumbnailGrid::ScheduleFlush()
{
    // Results arrive faster than anyone can watch; the list and the bar are redrawn
    // a few times a second instead of once per picture.
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void CThumbnailGrid::FlushLoaderResults()
{
    m_flushTimer.stop();
    for (const int index : m_pendingItems)
        ShowItemThumbnail(index);
    m_pendingItems.clear();
    if (m_loading && m_begun > 0) {
        // The picture being decoded now, counted from 1, of all.
        const QString text =
            WithNumbers(TranslatedText(kLoadingImage), {m_begun, static_cast<long long>(m_loadedNames.size())});
        m_progress->SetWindowText(text.toLatin1().toStdString());
        m_progress->SetPos(1 + m_begun);
    }
}

void CThumbnailGrid::ShowItemThumbnail(int index)
{
    QListWidgetItem* entry = item(index);
    const QImage& thumbnail = m_thumbnails[static_cast<std::size_t>(index)];
    if (!entry || thumbnail.isNull())
        return;
    // Only a change of look costs a new icon.
    const ItemLook look = IsOverLimit(index) ? ItemLook::Dimmed : ItemLook::Normal;
    ItemLook& shown = m_itemLooks[static_cast<std::size_t>(index)];
    if (shown == look)
        return;
    shown = look;
    entry->setToolTip(look == ItemLook::Dimmed ? m_overLimitTip : QString());
    entry->setIcon(QIcon(QPixmap::fromImage(look == ItemLook::Dimmed ? Dimmed(thumbnail) : thumbnail)));
}

void CThumbnailGrid::ShowPruneForecast(const database::DatabaseLimit& limit)
{
    m_overLimit.clear();
    for (const std::string& path : database::CImageDatabase::ForecastPruning(limit))
        m_overLimit.insert(database::CImageFolder::FileNameOf(path));
    const QString tip = OverLimitTip(limit);
    if (tip != m_overLimitTip) {
        // Another limit: every dimmed item gets the new text.
        m_overLimitTip = tip;
        std::replace(m_itemLooks.begin(), m_itemLooks.end(), ItemLook::Dimmed, ItemLook::None);
    }
    for (int i = 0; i < count(); ++i)
        ShowItemThumbnail(i);
}

bool CThumbnailGrid::IsOverLimit(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_loadedNames.size())
        return false;
    return m_overLimit.count(m_loadedNames[static_cast<std::size_t>(index)]) != 0;
}

void CThumbnailGrid::OnLoaderFinished()
{
    // The loader stays until the next load or the grid goes: it may still be
    // storing the shared thumbnails it made.
    m_loading = false;
    FlushLoaderResults();
    update();
    m_progress->SetPos(0);
    m_progress->SetWindowText("");
    m_progress->hide();
    ShowPruneForecast(database::DatabaseLimit::FromSettings());
}

std::string CThumbnailGrid::NameAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_loadedNames.size())
        return {};
    return m_loadedNames[static_cast<std::size_t>(index)];
}

QImage CThumbnailGrid::Thumbnail(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_thumbnails.size())
        return {};
    return m_thumbnails[static_cast<std::size_t>(index)];
}

}
