/*
 * Assembles the settings dialog: four pages in a tab widget sized from dialog units, with OK,
 * Cancel and Apply at the bottom right. Any page's modified signal enables Apply, and the Images
 * page's signals are forwarded as databaseDeleted and limitChanged. DoModal runs OnInitDialog,
 * which opens the stored DefPage and initialises it, then fades the window in. Pages are
 * initialised only when first shown. Tab switches, OK and Apply first ask the page being left or
 * the active page to accept its numbers through OnKillActive; OnOK then runs only on initialised
 * pages. done stores the active page and fades the window out once.
 */
#include "config/CPropertySheetOptions.h"

#include <algorithm>

#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "app/TextTables.h"
#include "config/CPropertyPageImages.h"
#include "config/CPropertyPageScreenZandoroPV.h"
#include "config/CPropertyPageTicker.h"
#include "config/CPropertyPageWallpaper.h"
#include "config/DialogTexts.h"
#include "widgets/DialogUnits.h"
#include "platform/TranslateWindow.h"

namespace config {

namespace {

using app::CTranslator;

constexpr int kEffectMs = 200;

// The id becomes the object name so that PlaceButtons can find OK and Cancel again with findChild.
// autoDefault is off so that focus alone does not make a button the default; only OK is set as
// default.
QPushButton* AddButton(QWidget* sheet, int id, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text), sheet);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

}

CPropertySheetOptions::CPropertySheetOptions(QWidget* parent) : QDialog(parent), m_tabs(new QTabWidget(this))
{
    app::RegisterDialogTexts(CTranslator::Global());
    setWindowTitle(QStringLiteral("Settings..."));
    // The order matters: ImagesPage takes index 2 as the Images page, and the stored DefPage
    // indexes this array.
    m_pages = {new CPropertyPageScreenZandoroPV, new CPropertyPageTicker, new CPropertyPageImages,
               new CPropertyPageWallpaper};
    for (CPropertyPage* page : m_pages) {
        m_tabs->addTab(page, TranslatedText(page->Title()));
        connect(page, &CPropertyPage::modified, this, [this] { m_apply->setEnabled(true); });
    }
    connect(ImagesPage(), &CPropertyPageImages::databaseDeleted, this, &CPropertySheetOptions::databaseDeleted);
    connect(ImagesPage(), &CPropertyPage::modified, this, [this] { emit limitChanged(ImagesPage()->CurrentLimit()); });

    // The pages' dialog units, the tab bar and the button row below them.
    const QRect page = widgets::DialogRect(this, 0, 0, 221, 245);
    const QRect button = widgets::DialogRect(this, 0, 0, 50, 14);
    const int margin = widgets::DialogRect(this, 0, 0, 7, 7).width();
    // Example: if the tab bar wants 400 px, the margin is 10 px and the page is 330 px wide, the
    // pages get 410 px.
    const int tabBar = m_tabs->tabBar()->sizeHint().height();
    // Long page titles (German ones) widen the sheet rather than scroll.
    const int pageWidth = std::max(page.width(), m_tabs->tabBar()->sizeHint().width() + margin);
    m_tabs->setGeometry(margin, margin, pageWidth + 4, page.height() + tabBar + 4);
    for (CPropertyPage* shown : m_pages)
        shown->SetRoomWidth(pageWidth);
    // The sheet's size follows from the tab widget: its right edge plus the margin plus one,
    // because right() is inclusive, and the button row below it plus a margin.
    const int buttonsTop = m_tabs->geometry().bottom() + margin;
    setFixedSize(m_tabs->geometry().right() + margin + 1, buttonsTop + button.height() + margin);

    auto* ok = AddButton(this, kOk, "OK");
    auto* cancel = AddButton(this, kCancel, "Cancel");
    m_apply = AddButton(this, kApply, "&Apply");
    ok->setDefault(true);
    // Only the top and height set here survive; PlaceButtons then fixes the left edge and width
    // and keeps y and height.
    for (QPushButton* b : {ok, cancel, m_apply})
        b->setGeometry(0, buttonsTop, button.width(), button.height());
    PlaceButtons();
    m_apply->setEnabled(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Confirm())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (Confirm())
            m_apply->setEnabled(false);
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPropertySheetOptions::OnCurrentChanged);
}

CPropertySheetOptions::~CPropertySheetOptions() = default;

CPropertyPageImages* CPropertySheetOptions::ImagesPage() const
{
    // Relies on the order m_pages got in the constructor; the cast is unchecked.
    return static_cast<CPropertyPageImages*>(m_pages[2]);
}

int CPropertySheetOptions::DoModal()
{
    setWindowModality(Qt::ApplicationModal);
    OnInitDialog();
    m_effects.OpenWindow(this, widgets::CWndSpecialFX::OW_CENTER, 0, true, false, false, kEffectMs, 0, 255);
    return exec();
}

void CPropertySheetOptions::OnInitDialog()
{
    // Clamped so that a stored value outside 0..3 still opens a real page: 7 gives 3, and -1 gives
    // 0.
    const int page = std::clamp(app::CSettingsStore::ReadInt(app::Settings::DefPage), 0, kPageCount - 1);
    // m_switching makes OnCurrentChanged ignore this programmatic change, so no page is asked to
    // accept its numbers; m_shownPage and initialisation are handled by hand below.
    m_switching = true;
    m_tabs->setCurrentIndex(page);
    m_switching = false;
    m_shownPage = page;
    m_pages[static_cast<std::size_t>(page)]->EnsureInitialised();
    platform::TranslateWindow(this, CTranslator::GetTextLanguage());
    // Run again after translation, because translated texts may need wider buttons.
    PlaceButtons();
}

void CPropertySheetOptions::PlaceButtons()
{
    const int margin = widgets::DialogRect(this, 0, 0, 7, 7).width();
    // Example: a 10 px margin gives a 6 px gap between buttons.
    const int gap = margin / 2 + 1;
    const std::array<QPushButton*, 3> buttons = {findChild<QPushButton*>(QString::number(kOk)),
                                                 findChild<QPushButton*>(QString::number(kCancel)), m_apply};
    // All as wide as the widest text needs, and never narrower than the layout's 50 units.
    int width = widgets::DialogRect(this, 0, 0, 50, 14).width();
    for (const QPushButton* b : buttons) {
        const int textMargin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        width = std::max(width, b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() + 2 * textMargin);
    }
    // Right-aligned: three widths and two gaps end one margin from the right edge. Example: a
    // sheet 500 px wide with a 10 px margin, 80 px buttons and a 6 px gap places them at 238, 324
    // and 410, ending at 490.
    int left = this->width() - margin - 3 * width - 2 * gap;
    for (QPushButton* b : buttons) {
        b->setGeometry(left, b->y(), width, b->height());
        left += width + gap;
    }
}

int CPropertySheetOptions::ActivePage() const
{
    return m_tabs->currentIndex();
}

bool CPropertySheetOptions::SetActivePage(int index)
{
    m_tabs->setCurrentIndex(index);
    // False when OnCurrentChanged switched back because the page being left refused its numbers.
    return ActivePage() == index;
}

void CPropertySheetOptions::OnCurrentChanged(int index)
{
    if (m_switching)
        return;
    // The page that is left must accept its numbers first, or the sheet stays on it.
    CPropertyPage* left = m_shownPage >= 0 ? m_pages[static_cast<std::size_t>(m_shownPage)] : nullptr;
    // A page that was never initialised has nothing to check.
    if (left && left->IsInitialised() && !left->OnKillActive()) {
        m_switching = true;
        // The switch back is guarded by m_switching, so it does not run this check again.
        m_tabs->setCurrentIndex(m_shownPage);
        m_switching = false;
        return;
    }
    m_shownPage = index;
    // -1 arrives when the tab widget has no current page.
    if (index >= 0)
        m_pages[static_cast<std::size_t>(index)]->EnsureInitialised();
}

bool CPropertySheetOptions::Confirm()
{
    // Only the active page validates here; the other pages were validated when they were left.
    CPropertyPage* active = m_pages[static_cast<std::size_t>(ActivePage())];
    if (active->IsInitialised() && !active->OnKillActive())
        return false;
    for (CPropertyPage* page : m_pages) {
        if (page->IsInitialised())
            page->OnOK();
    }
    return true;
}

void CPropertySheetOptions::done(int result)
{
    // Guarded so that a repeated done writes DefPage and plays the close effect only once.
    if (!m_closing) {
        m_closing = true;
        // Written on Cancel too, so the sheet reopens on the page last viewed.
        app::CSettingsStore::Write(app::Settings::DefPage, ActivePage());
        // A sheet that was never shown closes without the fade.
        if (isVisible())
            m_effects.CloseWindow(this, widgets::CWndSpecialFX::CW_BLEND, 0, false, false, kEffectMs, 255, 0);
    }
    QDialog::done(result);
}

}
