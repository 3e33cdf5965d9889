#pragma once

#include <QRect>

class QFrame;
class QWidget;

namespace widgets {

// Converts a rectangle in dialog units (x, y, width, height as dialog templates
// give them) to pixels for `dialog`'s font: a horizontal unit is a quarter of the
// font's average character width, a vertical unit an eighth of its height, so the
// texts fit the controls as they were laid out.
QRect DialogRect(const QWidget* dialog, int x, int y, int width, int height);

// A group frame without text at `rect` (pixels), behind the dialog's controls.
QFrame* GroupFrame(QWidget* dialog, QRect rect);

}
