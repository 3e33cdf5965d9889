/*
 * Builds the progress window from fixed dialog-unit geometry and resource pictures, and links the
 * update logic to the screen. Calls from the fetch worker (SetStatus, ShowError, SetProgress,
 * CloseAfter) are queued onto the window thread. There, ShowStatusNow and ShowErrorNow write to
 * the bar in dialog mode or pass the text to the message line in saver mode. Cancel, Escape and
 * close requests all lead to OnCancel, which acts once, asks the logic to stop and arms the close
 * timer. OnTimer then hides the window or fades it out and ends it.
 */
#include "online/CDownloadProgressDlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "app/CTranslator.h"
#include "app/TextTables.h"
#include "widgets/CPercentProgressCtrl.h"
#include "widgets/DialogUnits.h"
#include "online/CPictureUpdateLogic.h"
#include "platform/TranslateWindow.h"
#include "widgets/CWndSpecialFX.h"
#include "util/ResourceTable.h"

namespace online {

namespace {

constexpr int kPictureResource = 327;
constexpr int kIconResource = 128;
// Delay before the contacting status appears: 1000 ms.
constexpr int kContactingMs = 1000;
constexpr int kCloseAfterCancelMs = 10000;

const QColor kBarColour(255, 0, 0);
const QColor kBackgroundColour(255, 255, 255);
const QColor kTextOverBar(43, 14, 114);
const QColor kTextOverBackground(255, 0, 0);
const QColor kStatusColour(153, 153, 153);
const QColor kErrorColour(255, 0, 0);

// An empty or undecodable resource leaves the pixmap null, since loadFromData fails without
// changing it.
QPixmap ResourcePixmap(int id)
{
    const std::span<const unsigned char> bytes = util::FindResource(id);
    QPixmap pixmap;
    pixmap.loadFromData(bytes.data(), static_cast<uint>(bytes.size()));
    return pixmap;
}

std::string Tr(const char* english)
{
    return app::CTranslator::Global().Translate(english);
}

}

CDownloadProgressDlg::CDownloadProgressDlg(QWidget* parent, IUpdateReport* messageLine)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_messageLine(messageLine)
    , m_logic(std::make_unique<CPictureUpdateLogic>())
    , m_bar(new widgets::CPercentProgressCtrl(this))
    , m_picture(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("&Cancel"), this))
    , m_timers([this](int id) { OnTimer(id); })
{
    // The dialog texts are registered before the translator is used below.
    app::RegisterDialogTexts(app::CTranslator::Global());

    // The layout of dialog 308, 213 x 114 dialog units; Cancel lies below it and
    // shows only when dialog mode makes room.
    auto rect = [this](int x, int y, int w, int h) { return widgets::DialogRect(this, x, y, w, h); };
    setFixedSize(rect(0, 0, 213, 114).size());
    m_picture->setGeometry(rect(0, 0, 233, 101));
    m_picture->setPixmap(ResourcePixmap(kPictureResource).scaled(m_picture->size(), Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation));
    // The control ids become object names, so the bar and the button can be found by id.
    m_bar->setObjectName(QString::number(kProgressBar));
    m_bar->setGeometry(rect(0, 101, 213, 12));
    m_cancel->setObjectName(QString::number(kCancelButton));
    // Its bottom is at 123 + 14 = 137 units, within the 141-unit dialog height but outside the
    // 114-unit one.
    m_cancel->setGeometry(rect(82, 123, 50, 14));
    // Not auto-default, so pressing Enter does not trigger Cancel.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &CDownloadProgressDlg::OnCancel);

    // The window is filled with the palette's button colour, because autoFillBackground is on.
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);
    setAutoFillBackground(true);
    // In saver mode the mouse pointer is hidden over this window.
    if (!IsDialogMode())
        setCursor(Qt::BlankCursor);

    // Initialisation.
    m_bar->SetBarColour(kBarColour);
    m_bar->SetBackgroundColour(kBackgroundColour);
    m_bar->SetTextColours(kTextOverBackground, kTextOverBar);
    // The logic receives this window while the catalogue loads, before any update starts.
    m_logic->LoadCatalogue(*this);
    // OnTimer shows "Contacting server..." once, after 1 s, and stops this timer.
    m_timers.Start(kTimerContacting, kContactingMs);
    platform::TranslateWindow(this, app::CTranslator::GetTextLanguage());
    if (IsDialogMode())
        EnterDialogMode();
}

CDownloadProgressDlg::~CDownloadProgressDlg()
{
    // A pending close is stopped so its timer cannot fire during destruction.
    m_timers.Stop(kTimerClose);
    // The update goes first: after it no worker reports to this window.
    m_logic.reset();
}

void CDownloadProgressDlg::EnterDialogMode()
{
    // Room for the Cancel button below the picture and the bar.
    setFixedSize(widgets::DialogRect(this, 0, 0, 213, 141).size());
    // setWindowFlags hides the widget; the exec in DoModal shows it again.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Download..."));
    setWindowIcon(QIcon(ResourcePixmap(kIconResource)));
    m_bar->update();
}

int CDownloadProgressDlg::DoModal()
{
    // The update starts before exec, because exec blocks until the window has closed.
    StartUpdate();
    return exec();
}

void CDownloadProgressDlg::StartUpdate()
{
    m_logic->Start();
}

void CDownloadProgressDlg::RequestCancel()
{
    m_logic->RequestCancel();
}

bool CDownloadProgressDlg::IsBusy() const
{
    return m_logic->IsBusy();
}

void CDownloadProgressDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The opening effect runs only on the first show, and only in dialog mode.
    if (m_opened || !IsDialogMode())
        return;
    m_opened = true;
    widgets::CWndSpecialFX().OpenWindow(this, widgets::CWndSpecialFX::OW_CENTER, 0, true, false, false, 200, 10, 245);
}

// --- cancel and close ---

void CDownloadProgressDlg::OnCancel()
{
    // exchange lets only the first request act; a later Escape, close or click returns here.
    if (m_terminating.exchange(true))
        return;
    m_logic->RequestCancel();
    ShowStatusNow(Tr("Terminating download..."));
    // With Cancel disabled, the window waits for kTimerClose, 10 s, to close it.
    m_cancel->setEnabled(false);
    m_timers.Start(kTimerClose, kCloseAfterCancelMs);
}

void CDownloadProgressDlg::reject()
{
    // Escape: the window never closes at once, Cancel decides.
    OnCancel();
}

void CDownloadProgressDlg::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; only OnTimer ends it.
    event->ignore();
    OnCancel();
}

void CDownloadProgressDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape goes straight to OnCancel instead of QDialog's own handling.
    if (event->key() == Qt::Key_Escape) {
        OnCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDownloadProgressDlg::OnTimer(int id)
{
    // The contacting timer fires once in practice, because it is stopped before its text is shown.
    if (id == kTimerContacting) {
        m_timers.Stop(kTimerContacting);
        ShowStatusNow(Tr("Contacting server to download images..."));
        return;
    }
    if (id != kTimerClose)
        return;
    m_timers.Stop(kTimerClose);
    // Saver mode only hides the window: no fade and no done().
    if (!IsDialogMode()) {
        hide();
        return;
    }
    widgets::CWndSpecialFX().CloseWindow(this, widgets::CWndSpecialFX::CW_BLEND, 0, false, false, 200, 245, 10);
    // done ends exec, so DoModal returns Rejected after success, error or cancel alike.
    done(QDialog::Rejected);
}

// --- the update's report, from the fetch worker ---

void CDownloadProgressDlg::SetStatus(const std::string& text)
{
    // Runs later on the window thread; the text is captured by value because the caller's string
    // may be gone by then.
    QMetaObject::invokeMethod(this, [this, text] { ShowStatusNow(text); }, Qt::QueuedConnection);
}

void CDownloadProgressDlg::ShowError(const std::string& text)
{
    QMetaObject::invokeMethod(this, [this, text] { ShowErrorNow(text); }, Qt::QueuedConnection);
}

void CDownloadProgressDlg::SetProgress(int position, int count)
{
    QMetaObject::invokeMethod(
        this,
        [this, position, count] {
            // Range 0..count with the worker's position: position 3 of count 12 fills a quarter of
            // the bar.
            m_bar->SetRange(0, count);
            m_bar->SetStep(1);
            m_bar->SetPos(position);
        },
        Qt::QueuedConnection);
}

void CDownloadProgressDlg::CloseAfter(int milliseconds)
{
    // The timer is started on the window thread, like every other use of m_timers.
    QMetaObject::invokeMethod(this, [this, milliseconds] { m_timers.Start(kTimerClose, milliseconds); },
                              Qt::QueuedConnection);
}

void CDownloadProgressDlg::PictureStored()
{
    // Passed on directly in the caller's thread, unlike the other reports; in dialog mode there is
    // no message line and nothing happens.
    if (m_messageLine)
        m_messageLine->PictureStored();
}

void CDownloadProgressDlg::ShowStatusNow(const std::string& text)
{
    // In saver mode m_messageLine is non-null, because a message line was given at construction.
    if (!IsDialogMode()) {
        m_messageLine->SetStatus(text);
        return;
    }
    // Status text is grey over the empty part and kTextOverBar over the filled part, in the order
    // SetTextColours was given at construction.
    m_bar->SetTextColours(kStatusColour, kTextOverBar);
    m_bar->SetWindowText(text);
}

void CDownloadProgressDlg::ShowErrorNow(const std::string& text)
{
    if (!IsDialogMode()) {
        m_messageLine->ShowError(text);
        return;
    }
    m_bar->SetTextColours(kErrorColour, kTextOverBar);
    // An empty error text is replaced by a generic translated one.
    m_bar->SetWindowText(text.empty() ? Tr("Error while updating images!") : text);
}

}
