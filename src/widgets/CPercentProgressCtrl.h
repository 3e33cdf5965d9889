#pragma once

#include <string>

#include <QColor>
#include <QFont>
#include <QWidget>

namespace widgets {

// A progress bar that draws its own text over the bar: the percentage done, or
// a text set in its place (a status line). The text is drawn twice, clipped at
// the bar's edge, in one colour over the filled part and another over the rest.
// Window thread only.
class CPercentProgressCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CPercentProgressCtrl(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    // Stores `position` and returns the previous one; repaints when the bar's
    // width in pixels changes.
    int SetPos(int position);
    void SetStep(int step) { m_step = step; }
    // SetPos(position + step).
    int StepIt() { return SetPos(m_position + m_step); }
    int GetPos() const { return m_position; }

    // The text shown instead of the percentage while it is not empty (8-bit, as
    // the core's texts are). Repaints only when it changes.
    void SetWindowText(const std::string& text);
    const std::string& GetWindowText() const { return m_text; }
    // "50%" for half done: what is shown without a text.
    QString ShownText() const;

    void SetBarColour(QColor colour);
    void SetBackgroundColour(QColor colour);
    void SetTextColours(QColor overBackground, QColor overBar);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double Fraction() const;
    int BarWidth() const;

    int m_position = 0;
    int m_step = 1;
    int m_lower = 0;
    int m_upper = 100;
    std::string m_text;
    QColor m_barColour;
    QColor m_backgroundColour;
    QColor m_textOverBackground;
    QColor m_textOverBar;
    QFont m_font;
    int m_lastBarWidth = -1;
};

}
