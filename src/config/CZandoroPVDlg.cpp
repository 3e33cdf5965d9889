#include "config/CZandoroPVDlg.h"

#include <algorithm>
#include <utility>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "app/TextTables.h"
#include "config/CAboutDlg.h"
#include "widgets/CPercentProgressCtrl.h"
#include "config/CPropertySheetOptions.h"
#include "config/CThemedIconButton.h"
#include "config/CThumbnailLoader.h"
#include "config/DialogTexts.h"
#include "widgets/DialogUnits.h"
#include "config/ThumbnailImage.h"
#include "database/CImageDatabase.h"
#include "platform/MessageBox.h"
#include "platform/TranslateWindow.h"
#include "saver/CSlideshowWnd.h"
#include "saver/CZandoroPV.h"
#include "wallpaper/CWallpaperHelper.h"

namespace config {

namespace {

using app::CSettingsStore;
using app::CTranslator;
namespace settings = app::Settings;

constexpr const char* kCaption = "Zandoro-Screensaver...";
// Shown in German in both languages, as the program always did.
constexpr const char* kLoadingText = "Lade Bilder ... !";
constexpr const char* kLoadingImage = "Loading image %d of %d";
constexpr const char* kPreviewFailed = "Screensaver preview cannot be launched.";
constexpr const char* kWallpaperFailed = "Error while trying to set new wallpaper.";
constexpr int kAppIcon = 128;
constexpr int kDownloadIcon = 312;
constexpr int kLinkIcon = 313;
constexpr int kPreviewIcon = 315;
constexpr int kSettingsIcon = 316;
constexpr int kWallpaperIcon = 317;
// The first row of thumbnails at a fixed spacing.
constexpr int kGridWidth = 106;
constexpr int kEffectMs = 200;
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

// The picture files of `folder` in the order the file system lists them: names
// ending in ".jpg" in any case; folders, hidden files and anything that is not a
// plain file (devices, sockets, pipes) are passed over. An unreadable folder gives
// an empty list.
std::vector<std::string> ScanFolder(const std::string& folder)
{
    QDir dir(FromPath(folder));
    dir.setNameFilters({QStringLiteral("*.jpg")}); // without regard to case
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Unsorted);
    const QStringList entries = dir.entryList();
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(entries.size()));
    for (const QString& entry : entries)
        names.push_back(QFile::encodeName(entry).toStdString());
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
        return WithNumbers(TranslatedText("Will be deleted at the next clean-up: it is older than %d days."), {limit.value});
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

void ShowMessage(QWidget* parent, const char* english, app::MessageIcon icon)
{
    platform::ShowMessageBox(parent, CTranslator::Global().Translate(english), "", icon);
}

void OpenAddress(const app::SettingDef& setting)
{
    QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(CSettingsStore::ReadString(setting))));
}

}

CZandoroPVDlg::CZandoroPVDlg(QWidget* parent)
    : QDialog(parent), m_timers([this](int id) { OnTimer(id); }),
      m_programPath(QCoreApplication::applicationFilePath()),
      m_wallpaper(std::make_unique<wallpaper::CWallpaperHelper>())
{
    app::RegisterDialogTexts(CTranslator::Global());
    setWindowTitle(QString::fromLatin1(kCaption));
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &CZandoroPVDlg::FlushLoaderResults);
    CreateControls();
}

CZandoroPVDlg::~CZandoroPVDlg()
{
    m_timers.StopAll();
    m_loader.reset();
}

const std::vector<std::string>& CZandoroPVDlg::NamesAtLastLoad()
{
    return NamesAtLastLoadStore();
}

void CZandoroPVDlg::ResetNamesAtLastLoad()
{
    NamesAtLastLoadStore().clear();
}

void CZandoroPVDlg::CreateControls()
{
    // The layout of dialog 102, 498 x 210 dialog units.
    auto rect = [this](int x, int y, int w, int h) { return widgets::DialogRect(this, x, y, w, h); };
    setFixedSize(rect(0, 0, 498, 210).size());
    widgets::GroupFrame(this, rect(348, 4, 141, 109));
    widgets::GroupFrame(this, rect(2, 0, 492, 170));
    widgets::GroupFrame(this, rect(2, 168, 492, 39));

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QString::number(kCloseButton));
    close->setGeometry(rect(223, 182, 50, 15));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    AddIconButton(kPreviewButton, "&Preview", kPreviewIcon, rect(254, 8, 91, 15), &CZandoroPVDlg::OnPreview);
    AddIconButton(kSettingsButton, "&Settings...", kSettingsIcon, rect(254, 26, 91, 15), &CZandoroPVDlg::OnSettings);
    AddIconButton(kWallpaperButton, "S&et as wallpaper", kWallpaperIcon, rect(254, 44, 91, 15),
                  &CZandoroPVDlg::OnSetWallpaper);
    AddIconButton(kDownloadButton, "&Download images...", kDownloadIcon, rect(254, 62, 91, 15),
                  &CZandoroPVDlg::OnDownload);
    AddIconButton(kNewsSiteButton, "Zandoro", kLinkIcon, rect(254, 80, 91, 15), &CZandoroPVDlg::OnNewsSite);
    AddIconButton(kMakerSiteButton, "Velmora Ltd.", kLinkIcon, rect(254, 98, 91, 15), &CZandoroPVDlg::OnMakerSite);
    AddIconButton(kAboutButton, "&About...", kAppIcon, rect(254, 138, 91, 15), &CZandoroPVDlg::OnAbout);

    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(kThumbnailList));
    m_list->setGeometry(rect(6, 8, 245, 145));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(kThumbnailSize, kThumbnailSize));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(true);
    m_list->setWordWrap(false);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setGridSize(QSize(kGridWidth, kThumbnailSize + 2 * m_list->fontMetrics().height()));
    m_list->setFrameShape(QFrame::StyledPanel);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CZandoroPVDlg::UpdateSelection);
    m_list->viewport()->installEventFilter(this);

    m_progress = new widgets::CPercentProgressCtrl(this);
    m_progress->setObjectName(QString::number(kProgressBar));
    m_progress->setGeometry(rect(6, 154, 246, 12));
    m_progress->hide();

    // The preview pane takes the place holder's rectangle.
    m_previewPane = new saver::CSlideshowWnd(false, this);
    m_previewPane->setObjectName(QString::number(kPreviewPlace));
    m_previewPane->setGeometry(rect(354, 13, 129, 96));
}

QAbstractButton* CZandoroPVDlg::AddIconButton(int id, const char* text, int iconId, QRect rect,
                                              void (CZandoroPVDlg::*action)())
{
    auto* button = new CThemedIconButton(QString::fromLatin1(text), this);
    button->setObjectName(QString::number(id));
    button->setGeometry(rect);
    button->setAutoDefault(false);
    button->SetIcon(iconId);
    button->SetFlatFocus(true);
    button->SetIconOffset(5);
    button->SetTextOffset(5);
    connect(button, &QAbstractButton::clicked, this, action);
    return button;
}

void CZandoroPVDlg::FitButtonColumn()
{
    const QList<CIconButton*> buttons = findChildren<CIconButton*>(Qt::FindDirectChildrenOnly);
    if (buttons.isEmpty())
        return;
    int wanted = 0;
    for (const CIconButton* button : buttons)
        wanted = std::max(wanted, button->sizeHint().width());
    const QRect column = buttons.first()->geometry();
    const int extra = wanted - column.width();
    if (extra <= 0)
        return;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect rect = child->geometry();
        if (qobject_cast<CIconButton*>(child))
            rect.setWidth(wanted);
        else if (rect.left() > column.right())
            rect.translate(extra, 0);
        else if (rect.right() > column.right())
            rect.setWidth(rect.width() + extra); // the frames around the list area and the button row
        else
            continue;
        child->setGeometry(rect);
    }
    // Close stays in the middle of the button row.
    if (auto* close = findChild<QPushButton*>(QString::number(kCloseButton)))
        close->move(close->x() + extra / 2, close->y());
    setFixedSize(width() + extra, height());
}

int CZandoroPVDlg::DoModal()
{
    setWindowModality(Qt::ApplicationModal);
    OnInitDialog();
    m_effects.OpenWindow(this, widgets::CWndSpecialFX::OW_CENTER, 0, true, false, false, kEffectMs, 0, 255);
    return exec();
}

void CZandoroPVDlg::OnInitDialog()
{
    m_previewPane->SetBackgroundColour(Qt::black);
    m_previewPane->show();
    m_previewPane->Create();
    UpdateSelection();
    platform::TranslateWindow(this, CTranslator::GetTextLanguage());
    FitButtonColumn();
    FolderWatch();
    ResetUpdateStamps();
    m_timers.Start(kTimerFolderWatch, kFolderWatchMs);
}

void CZandoroPVDlg::done(int result)
{
    // Close, Escape and the close box all end here; the window blends out once.
    if (!m_closing && isVisible()) {
        m_closing = true;
        m_timers.Stop(kTimerFolderWatch);
        m_effects.CloseWindow(this, widgets::CWndSpecialFX::CW_BLEND, 0, false, false, kEffectMs, 255, 0);
    }
    QDialog::done(result);
}

void CZandoroPVDlg::OnTimer(int id)
{
    if (id == kTimerFolderWatch)
        FolderWatch();
}

std::string CZandoroPVDlg::PicturePath(const std::string& name) const
{
    return app::AppContext::GetDatabaseFolderPath() + "/" + name;
}

void CZandoroPVDlg::ResetUpdateStamps()
{
    // The next saver start fetches new pictures and a new feed at once.
    CSettingsStore::Write(settings::PictureLastUpdate, app::kLongAgo);
    CSettingsStore::Write(settings::TickerLastUpdate, app::kLongAgo);
}

// --- folder watch and thumbnails ---

void CZandoroPVDlg::FolderWatch()
{
    m_fileNames = ScanFolder(app::AppContext::GetDatabaseFolderPath());
    if (m_loader)
        return;
    if (Sorted(m_fileNames) == NamesAtLastLoad())
        return;
    StartLoader();
}

void CZandoroPVDlg::StartLoader()
{
    NamesAtLastLoadStore() = Sorted(m_fileNames);
    m_loadedNames = m_fileNames;
    const int count = static_cast<int>(m_loadedNames.size());

    m_list->clear();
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
    m_list->setUpdatesEnabled(false);
    for (const std::string& name : m_loadedNames)
        m_list->addItem(new QListWidgetItem(emptyIcon, FromPath(name)));
    m_list->setUpdatesEnabled(true);

    CThumbnailLoader::Callbacks callbacks;
    callbacks.begin = [this](int index) { OnLoaderBegin(index); };
    callbacks.done = [this](int index, const QImage& thumbnail) { OnThumbnailDone(index, thumbnail); };
    callbacks.finished = [this] { OnLoaderFinished(); };
    m_loader = std::make_unique<CThumbnailLoader>(app::AppContext::GetDatabaseFolderPath(), m_loadedNames, this,
                                                  std::move(callbacks));
}

void CZandoroPVDlg::OnLoaderBegin(int /*index*/)
{
    ++m_begun;
    ScheduleFlush();
}

void CZandoroPVDlg::OnThumbnailDone(int index, const QImage& thumbnail)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_thumbnails.size())
        return;
    m_thumbnails[static_cast<std::size_t>(index)] = thumbnail;
    m_pendingItems.push_back(index);
    ScheduleFlush();
}

void CZandoroPVDlg::ScheduleFlush()
{
    // Results arrive faster than anyone can watch; the list and the bar are redrawn
    // a few times a second instead of once per picture.
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void CZandoroPVDlg::FlushLoaderResults()
{
    m_flushTimer.stop();
    for (const int index : m_pendingItems)
        ShowItemThumbnail(index);
    m_pendingItems.clear();
    if (m_loader && m_begun > 0) {
        // The picture being decoded now, counted from 1, of all.
        const QString text =
            WithNumbers(TranslatedText(kLoadingImage), {m_begun, static_cast<long long>(m_loadedNames.size())});
        m_progress->SetWindowText(text.toLatin1().toStdString());
        m_progress->SetPos(1 + m_begun);
    }
}

void CZandoroPVDlg::ShowItemThumbnail(int index)
{
    QListWidgetItem* item = m_list->item(index);
    const QImage& thumbnail = m_thumbnails[static_cast<std::size_t>(index)];
    if (!item || thumbnail.isNull())
        return;
    // Only a change of look costs a new icon.
    const ItemLook look = IsOverLimit(index) ? ItemLook::Dimmed : ItemLook::Normal;
    ItemLook& shown = m_itemLooks[static_cast<std::size_t>(index)];
    if (shown == look)
        return;
    shown = look;
    item->setToolTip(look == ItemLook::Dimmed ? m_overLimitTip : QString());
    item->setIcon(QIcon(QPixmap::fromImage(look == ItemLook::Dimmed ? Dimmed(thumbnail) : thumbnail)));
}

void CZandoroPVDlg::ShowPruneForecast(const database::DatabaseLimit& limit)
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
    for (int i = 0; i < m_list->count(); ++i)
        ShowItemThumbnail(i);
}

bool CZandoroPVDlg::IsOverLimit(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_loadedNames.size())
        return false;
    return m_overLimit.count(m_loadedNames[static_cast<std::size_t>(index)]) != 0;
}

void CZandoroPVDlg::OnLoaderFinished()
{
    m_loader.reset();
    FlushLoaderResults();
    m_list->update();
    m_progress->SetPos(0);
    m_progress->SetWindowText("");
    m_progress->hide();
    ShowPruneForecast(database::DatabaseLimit::FromSettings());
}

QImage CZandoroPVDlg::Thumbnail(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_thumbnails.size())
        return {};
    return m_thumbnails[static_cast<std::size_t>(index)];
}

// --- selection ---

void CZandoroPVDlg::UpdateSelection()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    m_selectedIndex = selected.isEmpty() ? -1 : m_list->row(selected.first());
    if (auto* wallpaper = findChild<QAbstractButton*>(QString::number(kWallpaperButton)))
        wallpaper->setEnabled(m_selectedIndex != -1);
    if (m_selectedIndex == -1)
        return;
    // Only a picture whose thumbnail decoded goes to the preview: the slideshow
    // deletes a file it cannot decode, and the dialog deletes nothing on a click.
    if (Thumbnail(m_selectedIndex).isNull())
        return;
    m_previewPane->ShowPicture(PicturePath(m_loadedNames[static_cast<std::size_t>(m_selectedIndex)]));
}

bool CZandoroPVDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A click on another item changes the selection, which shows it already.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QListWidgetItem* item = m_list->itemAt(press->position().toPoint());
        if (press->button() == Qt::LeftButton && item && m_list->row(item) == m_selectedIndex)
            UpdateSelection();
    }
    return QDialog::eventFilter(watched, event);
}

// --- buttons ---

void CZandoroPVDlg::OnPreview()
{
    if (!QProcess::startDetached(m_programPath, {QStringLiteral("-s")}))
        ShowMessage(this, kPreviewFailed, app::MessageIcon::Exclamation);
}

void CZandoroPVDlg::OnSettings()
{
    {
        CPropertySheetOptions sheet;
        connect(&sheet, &CPropertySheetOptions::limitChanged, this, &CZandoroPVDlg::ShowPruneForecast);
        connect(&sheet, &CPropertySheetOptions::databaseDeleted, this, [this] {
            // The thumbnails follow at once; the preview forgets the pictures.
            if (m_previewPane->State())
                m_previewPane->State()->ReloadCatalogue();
            FolderWatch();
        });
        sheet.DoModal();
    }
    m_previewPane->SetBackgroundColour(Qt::black);
    ResetUpdateStamps();
    database::CImageDatabase::LoadAndPrune();
    FolderWatch();
    ShowPruneForecast(database::DatabaseLimit::FromSettings());
    BringToTop();
}

void CZandoroPVDlg::OnSetWallpaper()
{
    if (m_selectedIndex < 0 || static_cast<std::size_t>(m_selectedIndex) >= m_loadedNames.size())
        return;
    const std::string path = PicturePath(m_loadedNames[static_cast<std::size_t>(m_selectedIndex)]);
    if (!m_wallpaper->SetWallpaperFromFile(path))
        ShowMessage(this, kWallpaperFailed, app::MessageIcon::Stop);
}

void CZandoroPVDlg::OnDownload()
{
    // No folder watch while the update writes pictures into the folder.
    m_timers.Stop(kTimerFolderWatch);
    if (m_downloadWindow)
        m_downloadWindow(this);
    m_timers.Start(kTimerFolderWatch, kFolderWatchMs);
    database::CImageDatabase::LoadAndPrune();
    FolderWatch();
    ShowPruneForecast(database::DatabaseLimit::FromSettings());
    BringToTop();
}

void CZandoroPVDlg::OnNewsSite()
{
    OpenAddress(settings::strHomePage);
}

void CZandoroPVDlg::OnMakerSite()
{
    OpenAddress(settings::strMakerHomePage);
}

void CZandoroPVDlg::OnAbout()
{
    {
        CAboutDlg about(this);
        about.DoModal();
    }
    BringToTop();
}

void CZandoroPVDlg::BringToTop()
{
    // Raising does not activate the window.
    raise();
}

}
