/*
 * Builds and runs the configuration dialog: controls are placed in dialog units, each icon button
 * is wired to one action, and the grid's selection drives the preview pane. DoModal calls
 * OnInitDialog before showing the window; it starts the preview, translates the texts, widens the
 * button column to fit them, scans the image folder and starts a one-second timer that keeps
 * scanning. Actions that run another modal window or change the folder afterwards prune the
 * database, rescan and raise the dialog again. done gives every way of closing a single blend-out
 * and stops the timer.
 */
#include "config/CZandoroPVDlg.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "app/TextTables.h"
#include "config/CAboutDlg.h"
#include "widgets/CPercentProgressCtrl.h"
#include "config/CPropertySheetOptions.h"
#include "config/CThemedIconButton.h"
#include "config/CThumbnailGrid.h"
#include "config/DialogTexts.h"
#include "widgets/DialogUnits.h"
#include "database/CImageDatabase.h"
#include "platform/MessageBox.h"
#include "platform/StartProcess.h"
#include "platform/TranslateWindow.h"
#include "platform/UrlOpener.h"
#include "saver/CSlideshowWnd.h"
#include "saver/CZandoroPV.h"
#include "wallpaper/CWallpaperHelper.h"

namespace config {

namespace {

using app::CSettingsStore;
using app::CTranslator;
namespace settings = app::Settings;

// Set as the caption as is; it is not passed through the translator here, unlike the two message
// texts.
constexpr const char* kCaption = "Zandoro-Screensaver...";
constexpr const char* kPreviewFailed = "Screensaver preview cannot be launched.";
constexpr const char* kWallpaperFailed = "Error while trying to set new wallpaper.";
// Icon ids handed to CThemedIconButton::SetIcon.
constexpr int kAppIcon = 128;
constexpr int kDownloadIcon = 312;
constexpr int kLinkIcon = 313;
constexpr int kPreviewIcon = 315;
constexpr int kSettingsIcon = 316;
constexpr int kWallpaperIcon = 317;
// Length of the opening and closing effects.
constexpr int kEffectMs = 200;

void ShowMessage(QWidget* parent, const char* english, app::MessageIcon icon)
{
    platform::ShowMessageBox(parent, CTranslator::Global().Translate(english), "", icon);
}

void OpenAddress(const app::SettingDef& setting)
{
    // The address is read from the settings store as 8-bit text and taken as Latin-1.
    platform::OpenAddress(QString::fromLatin1(CSettingsStore::ReadString(setting)));
}

}

// m_timers routes each timer id back to OnTimer; the program path defaults to this executable, so
// Preview starts the same program.
CZandoroPVDlg::CZandoroPVDlg(QWidget* parent)
    : QDialog(parent), m_timers([this](int id) { OnTimer(id); }),
      m_programPath(QCoreApplication::applicationFilePath()),
      m_wallpaper(std::make_unique<wallpaper::CWallpaperHelper>())
{
    app::RegisterDialogTexts(CTranslator::Global());
    setWindowTitle(QString::fromLatin1(kCaption));
    CreateControls();
}

CZandoroPVDlg::~CZandoroPVDlg()
{
    // Stops the timers first, so no folder-watch tick reaches OnTimer while the dialog is being
    // torn down.
    m_timers.StopAll();
}

void CZandoroPVDlg::CreateControls()
{
    // The layout of dialog 102, 498 x 210 dialog units.
    auto rect = [this](int x, int y, int w, int h) { return widgets::DialogRect(this, x, y, w, h); };
    // Fixed size; only FitButtonColumn widens it later.
    setFixedSize(rect(0, 0, 498, 210).size());
    widgets::GroupFrame(this, rect(348, 4, 141, 109));
    widgets::GroupFrame(this, rect(2, 0, 492, 170));
    widgets::GroupFrame(this, rect(2, 168, 492, 39));

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    // The numeric object name is how FitButtonColumn and UpdateSelection find a control again.
    close->setObjectName(QString::number(kCloseButton));
    close->setGeometry(rect(223, 182, 50, 15));
    // Enter closes the dialog; the icon buttons turn autoDefault off so none of them takes over
    // that role.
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

    auto* progress = new widgets::CPercentProgressCtrl(this);
    progress->setObjectName(QString::number(kProgressBar));
    progress->setGeometry(rect(6, 154, 246, 12));
    // Starts hidden and is handed to the grid below.
    progress->hide();

    m_grid = new CThumbnailGrid(progress, this);
    m_grid->setObjectName(QString::number(kThumbnailList));
    m_grid->setGeometry(rect(6, 8, 245, 145));
    connect(m_grid, &QListWidget::itemSelectionChanged, this, &CZandoroPVDlg::UpdateSelection);
    // The filter goes on the viewport, which receives the mouse presses, not on the list widget
    // itself.
    m_grid->viewport()->installEventFilter(this);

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
    // Only direct child icon buttons are measured; the widest size hint sets the column, e.g.
    // hints of 120 and 150 over a 137-pixel column give extra = 13.
    const QList<CIconButton*> buttons = findChildren<CIconButton*>(Qt::FindDirectChildrenOnly);
    if (buttons.isEmpty())
        return;
    int wanted = 0;
    for (const CIconButton* button : buttons)
        wanted = std::max(wanted, button->sizeHint().width());
    // The first button stands for the column: every icon button is created at the same left edge
    // and width.
    const QRect column = buttons.first()->geometry();
    const int extra = wanted - column.width();
    // Texts that already fit leave the layout as it is; the column never shrinks.
    if (extra <= 0)
        return;
    // Each direct child falls into one case: icon buttons take the new width, widgets wholly right
    // of the column shift by extra, widgets reaching past it widen by extra, and the rest stay
    // put.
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
    // The dialog grows by exactly the amount the column grew.
    setFixedSize(width() + extra, height());
}

int CZandoroPVDlg::DoModal()
{
    // Application modal, so the program's other windows take no input while exec runs.
    setWindowModality(Qt::ApplicationModal);
    // Initialisation runs before the opening effect, so the window appears with its final width
    // and translated texts.
    OnInitDialog();
    m_effects.OpenWindow(this, widgets::CWndSpecialFX::OW_CENTER, 0, true, false, false, kEffectMs, 0, 255);
    return exec();
}

void CZandoroPVDlg::OnInitDialog()
{
    m_previewPane->SetBackgroundColour(Qt::black);
    m_previewPane->show();
    m_previewPane->Create();
    // Sets the wallpaper button for the initial, empty selection.
    UpdateSelection();
    // Translation comes before FitButtonColumn, which measures the translated texts.
    platform::TranslateWindow(this, CTranslator::GetTextLanguage());
    FitButtonColumn();
    // One scan fills the grid at once; the timer then repeats it every kFolderWatchMs.
    FolderWatch();
    ResetUpdateStamps();
    m_timers.Start(kTimerFolderWatch, kFolderWatchMs);
}

void CZandoroPVDlg::done(int result)
{
    // Close, Escape and the close box all end here; the window blends out once.
    if (!m_closing && isVisible()) {
        // m_closing makes any later call skip the effect, and isVisible skips it for a dialog that
        // is not shown; QDialog::done still runs every time.
        m_closing = true;
        // The watch stops before the fade, so no scan runs while the window blends out.
        m_timers.Stop(kTimerFolderWatch);
        m_effects.CloseWindow(this, widgets::CWndSpecialFX::CW_BLEND, 0, false, false, kEffectMs, 255, 0);
    }
    QDialog::done(result);
}

void CZandoroPVDlg::OnTimer(int id)
{
    // The folder watch is the only timer handled; other ids are ignored.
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
    m_grid->Scan(app::AppContext::GetDatabaseFolderPath());
}

// --- selection ---

void CZandoroPVDlg::UpdateSelection()
{
    const QList<QListWidgetItem*> selected = m_grid->selectedItems();
    // Only the first selected item counts; with nothing selected the index is -1.
    m_selectedIndex = selected.isEmpty() ? -1 : m_grid->row(selected.first());
    if (auto* wallpaper = findChild<QAbstractButton*>(QString::number(kWallpaperButton)))
        wallpaper->setEnabled(m_selectedIndex != -1);
    if (m_selectedIndex == -1)
        return;
    // Only a picture whose thumbnail decoded goes to the preview: the slideshow
    // deletes a file it cannot decode, and the dialog deletes nothing on a click.
    if (m_grid->Thumbnail(m_selectedIndex).isNull())
        return;
    m_previewPane->ShowPicture(PicturePath(m_grid->NameAt(m_selectedIndex)));
}

bool CZandoroPVDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A click on another item changes the selection, which shows it already.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A press on the item already selected changes no selection and so fires no
        // itemSelectionChanged; calling UpdateSelection here shows it again, while presses on
        // other items are left to the signal.
        const auto* press = static_cast<QMouseEvent*>(event);
        const QListWidgetItem* item = m_grid->itemAt(press->position().toPoint());
        if (press->button() == Qt::LeftButton && item && m_grid->row(item) == m_selectedIndex)
            UpdateSelection();
    }
    // The event is never consumed, so the list still handles the press.
    return QDialog::eventFilter(watched, event);
}

// --- buttons ---

void CZandoroPVDlg::OnPreview()
{
    if (!platform::StartDetachedProcess(m_programPath, {QStringLiteral("-s")}))
        ShowMessage(this, kPreviewFailed, app::MessageIcon::Exclamation);
}

void CZandoroPVDlg::OnSettings()
{
    {
        // The sheet lives in its own scope, so it is gone before the grid and preview are
        // refreshed below.
        CPropertySheetOptions sheet;
        // While the sheet is open, a new limit shows its pruning forecast in the grid straight
        // away.
        connect(&sheet, &CPropertySheetOptions::limitChanged, m_grid, &CThumbnailGrid::ShowPruneForecast);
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
    // Pruning comes before the rescan, so a lowered limit is already applied when the grid reads
    // the folder.
    database::CImageDatabase::LoadAndPrune();
    FolderWatch();
    m_grid->ShowPruneForecast(database::DatabaseLimit::FromSettings());
    BringToTop();
}

void CZandoroPVDlg::OnSetWallpaper()
{
    const std::string name = m_grid->NameAt(m_selectedIndex);
    // Returns quietly when the grid gives no name for the selected index.
    if (name.empty())
        return;
    const std::string path = PicturePath(name);
    if (!m_wallpaper->SetWallpaperFromFile(path))
        ShowMessage(this, kWallpaperFailed, app::MessageIcon::Stop);
}

void CZandoroPVDlg::OnDownload()
{
    // No folder watch while the update writes pictures into the folder.
    m_timers.Stop(kTimerFolderWatch);
    if (m_downloadWindow)
        m_downloadWindow(this);
    // The watch restarts after the download window returns; the prune and scan below then run once
    // more straight away.
    m_timers.Start(kTimerFolderWatch, kFolderWatchMs);
    database::CImageDatabase::LoadAndPrune();
    FolderWatch();
    m_grid->ShowPruneForecast(database::DatabaseLimit::FromSettings());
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
        // The About box is destroyed before the dialog is raised again.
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
