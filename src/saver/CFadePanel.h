#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

namespace saver {

// One overlay panel: its own pixels (artwork and text, drawn once per content
// change) and the result of the last blend of those pixels over the background.
// Drawing the panel copies that result; before the first blend nothing is drawn.
class CFadePanel {
public:
    explicit CFadePanel(QSize size);

    QSize size() const { return m_pixels.size(); }
    // The panel's own pixels, to draw the content into.
    QImage& Pixels() { return m_pixels; }
    const QImage& Pixels() const { return m_pixels; }

    // Copies the part of `background` under the panel (placed at `pos`) into the
    // result, then blends the panel's pixels over it with `alpha` (0..255). Parts
    // of the panel outside `background` start black.
    void Blend(int alpha, const QImage& background, QPoint pos);

    bool HasResult() const { return m_hasResult; }
    const QImage& Result() const { return m_result; }
    int ResultAlpha() const { return m_resultAlpha; }
    // Copies the last blend result to `screen` at `pos`; nothing before the first blend.
    void Draw(QImage& screen, QPoint pos) const;

private:
    QImage m_pixels;
    QImage m_result;
    int m_resultAlpha = 0;
    bool m_hasResult = false;
};

}
