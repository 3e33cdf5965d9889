#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace config {

// The up-down control of a number field: two small arrow buttons beside the field
// (its buddy). The upper arrow adds one, the lower subtracts one, within the
// control's range; a field that holds no number starts from the range's lower
// limit. Holding an arrow repeats. Window thread only.
class CUpDownCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CUpDownCtrl(QWidget* parent = nullptr);

    // Attaches the control to `buddy` and places it at the buddy's right edge, which
    // gives up that much of its width.
    void SetBuddy(QLineEdit* buddy);
    void SetRange(int lower, int upper);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }

    // One step: +1 for the upper arrow, -1 for the lower one.
    void Step(int direction);

signals:
    // After a step changed the buddy's text.
    void stepped();

private:
    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_lower = 0;
    int m_upper = 100;
};

}
