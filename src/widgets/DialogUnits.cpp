/*
 * Converts dialog units to pixels from the metrics of the dialog's font, and places an untitled
 * sunken box frame behind a dialog's controls.
 */
#include "widgets/DialogUnits.h"

#include <QFontMetrics>
#include <QFrame>
#include <QWidget>

namespace widgets {

QRect DialogRect(const QWidget* dialog, int x, int y, int width, int height)
{
    const QFontMetrics metrics(dialog->font());
    // The average width over the alphabet, as the dialog manager measures it.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Dividing the 52 letters' advance by 26 gives twice the average width, and the +1 rounds it
    // when halved: an advance of 364 gives 14, then 7, so px(4) = 7.
    const int baseX = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    const int baseY = metrics.height();
    auto px = [baseX](int units) { return units * baseX / 4; };
    auto py = [baseY](int units) { return units * baseY / 8; };
    return QRect(px(x), py(y), px(width), py(height));
}

QFrame* GroupFrame(QWidget* dialog, QRect rect)
{
    auto* frame = new QFrame(dialog);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(rect);
    frame->lower();
    return frame;
}

}
