/*
 * Routes every message box request to one of three places, in this order: the installed sink, the
 * installed hook, or a real modal QMessageBox. The two globals hold the sink and the hook. The
 * helpers translate between the program's icon, button and result enums and Qt's.
 */
#include "platform/MessageBox.h"

#include <utility>

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace platform {

namespace {

// Plain globals with no locking, which is why boxes are for the window thread only.
MessageBoxHook g_hook;
MessageBoxSink g_sink;

QMessageBox::Icon ToQtIcon(app::MessageIcon icon)
{
    switch (icon) {
    case app::MessageIcon::Information:
        return QMessageBox::Information;
    case app::MessageIcon::Question:
        return QMessageBox::Question;
    case app::MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case app::MessageIcon::Stop:
        return QMessageBox::Critical;
    case app::MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQtButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Qt buttons that are not mapped fall through to an answer chosen from the offered set: Ok for Ok,
// No for YesNo, and Cancel for OkCancel, YesNoCancel and RetryCancel.
MessageResult FromQtButton(int button, MessageButtons offered)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageResult::Ok;
    case QMessageBox::Cancel:
        return MessageResult::Cancel;
    case QMessageBox::Retry:
        return MessageResult::Retry;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    default:
        break;
    }
    // Closed without a button.
    if (offered == MessageButtons::Ok)
        return MessageResult::Ok;
    if (offered == MessageButtons::YesNo)
        return MessageResult::No;
    return MessageResult::Cancel;
}

}

MessageResult ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                             app::MessageIcon icon, MessageButtons buttons)
{
    if (g_sink) {
        g_sink(MessageBoxRequest{parent, text, caption, icon, buttons});
        // The sink's own return is void, so the answer always comes from DefaultAnswer.
        return DefaultAnswer(buttons);
    }
    if (g_hook)
        return g_hook(MessageBoxRequest{parent, text, caption, icon, buttons});

    // Core texts are 8-bit ISO-8859-1, so they are decoded as Latin-1, not as UTF-8.
    QString title = QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size()));
    if (title.isEmpty())
        title = QGuiApplication::applicationDisplayName();
    QMessageBox box(ToQtIcon(icon), title,
                    QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())),
                    ToQtButtons(buttons), parent);
    // The saver's windows stay on top; a box must not open behind them.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return FromQtButton(box.exec(), buttons);
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    g_hook = std::move(hook);
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink)
{
    // The previous sink is handed back so that a nested owner can restore it when it ends.
    return std::exchange(g_sink, std::move(sink));
}

MessageResult DefaultAnswer(MessageButtons buttons)
{
    // For example, YesNoCancel answers Yes, RetryCancel answers Cancel, and OkCancel answers Ok.
    switch (buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return MessageResult::Yes;
    case MessageButtons::RetryCancel:
        return MessageResult::Cancel;
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        break;
    }
    return MessageResult::Ok;
}

}
