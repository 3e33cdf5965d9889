/*
 * Top-level progress window that the wallpaper code drives through IWallpaperProgress. The
 * constructor builds a label, a 0–100 bar and an optional Cancel button, sizes the window from the
 * font, places it, shows it and pumps events so it paints before any work starts. Each SetText or
 * SetPos call updates the widgets and pumps again. Its top-left corner is read from the settings
 * store at creation and written back on destruction only when it moved.
 */
#include "wallpaper/CProgressPopup.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "platform/RunOnWorkerThread.h"

namespace wallpaper {

namespace {

constexpr int kMargin = 10;
constexpr int kTextWidth = 290;
constexpr int kClientWidth = 310;
constexpr int kEdge = 2; // the width of a sunken edge, in pixels
// The bar's range; SetPos turns a position into the caption's percentage with it.
constexpr int kRangeLow = 0;
constexpr int kRangeHigh = 100;

}

CProgressPopup::CProgressPopup(const std::string& title, QWidget* owner, CancelButton button)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint),
      m_title(QString::fromLatin1(title))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setCursor(Qt::BusyCursor);
    setWindowTitle(m_title);
    resize(390, 130);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(false);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_bar = new QProgressBar(this);
    m_bar->setRange(kRangeLow, kRangeHigh);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    if (button == CancelButton::With) {
        m_cancel = new QPushButton(QStringLiteral(" Cancel "), this);
        // Only records the press; the work being reported on has to poll CancelPressed.
        connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelPressed = true; });
    }
    Layout(button == CancelButton::With);
    // Placement needs the final size, so it runs after Layout has fixed it.
    PlaceOnScreen(owner);
    show();
    Pump();
}

CProgressPopup::~CProgressPopup()
{
    // Writing the settings file takes a good part of a frame: only a moved popup
    // writes its place.
    if (pos() == m_storedPlace)
        return;
    app::CSettingsStore::Write(app::Settings::PopupX, pos().x());
    app::CSettingsStore::Write(app::Settings::PopupY, pos().y());
}

void CProgressPopup::Layout(bool withButton)
{
    const QFontMetrics metrics(font());
    // The button row's text area is twice as tall, leaving room for wrapped status lines above the
    // button.
    const int lines = withButton ? 4 : 2;
    const int textHeight = lines * metrics.boundingRect(QStringLiteral("M")).height();
    m_text->setGeometry(kMargin, kMargin, kTextWidth, textHeight);
    const QString caption = QStringLiteral(" Cancel   ");
    const int buttonHeight = 3 * kEdge + metrics.height();
    const int buttonWidth = 4 * kEdge + metrics.horizontalAdvance(caption);
    const int buttonTop = kMargin + textHeight + kMargin;
    // The bar always ends where the button would start, so without a button a gap of the button's
    // width stays at its right.
    const int buttonLeft = kMargin + kTextWidth - buttonWidth;
    if (m_cancel)
        m_cancel->setGeometry(buttonLeft, buttonTop, buttonWidth, buttonHeight);
    // The bar sits one edge below the button's top and is two edges shorter, so both rows share a
    // vertical centre.
    m_bar->setGeometry(kMargin, buttonTop + kEdge, buttonLeft - kMargin - kMargin, buttonHeight - 2 * kEdge);
    setFixedSize(kClientWidth, textHeight + buttonHeight + 3 * kMargin);
}

void CProgressPopup::PlaceOnScreen(QWidget* owner)
{
    const int x = app::CSettingsStore::ReadInt(app::Settings::PopupX);
    const int y = app::CSettingsStore::ReadInt(app::Settings::PopupY);
    m_storedPlace = QPoint(x, y);
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    // Only the screen's size is checked, not its offset: a stored (500, 300) on a 1920 × 1080
    // screen is kept, while (-5, 300) or (2000, 300) falls back to centring.
    if (x >= 0 && y >= 0 && x < area.width() && y < area.height()) {
        move(x, y);
        return;
    }
    const QRect around = owner ? owner->frameGeometry() : area;
    move(around.center() - QPoint(width() / 2, height() / 2));
}

void CProgressPopup::SetText(const std::string& text)
{
    m_text->setText(QString::fromLatin1(text));
    Pump();
}

void CProgressPopup::SetPos(int pos)
{
    if (isHidden())
        show();
    m_pos = pos;
    // With the range 0 to 100 this is pos itself: SetPos(37) gives 37 and the caption "<title>
    // [37%]".
    const int percent = kRangeHigh <= kRangeLow ? 0 : pos * 100 / (kRangeHigh - kRangeLow);
    if (percent != m_shownPercent) {
        m_shownPercent = percent;
        setWindowTitle(QStringLiteral("%1 [%2%]").arg(m_title).arg(percent));
    }
    m_bar->setValue(pos);
    Pump();
}

void CProgressPopup::Run(const std::function<void()>& work)
{
    platform::RunOnWorkerThread(work);
}

QString CProgressPopup::Text() const
{
    return m_text->text();
}

void CProgressPopup::Pump()
{
    // Clicks and key presses are not handled here; they wait for the window thread's own event
    // loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}
