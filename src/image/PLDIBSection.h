#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include "image/PLWinBmp.h"

// A PLWinBmp whose pixel memory can be drawn with Qt: the header and palette
// block stays, the pixels live in a separate top-down block (the header's height
// is negative accordingly) with a QImage view over them. 32-bit bitmaps are viewed
// as QImage::Format_RGB32 (blue, green, red, x in memory), so drawing treats them
// as opaque; 24 bits as Format_BGR888; 8 bits as Format_Indexed8 with the palette.
// A new PLDIBSection holds a 16 × 16 bitmap of 8 bits per pixel.
class PLDIBSection : public PLWinBmp {
public:
    PLDIBSection();
    ~PLDIBSection() override;

    // Draws the whole bitmap with its top-left corner at (x, y) with `mode`
    // (CompositionMode_Source is a plain copy).
    void Draw(QPainter& painter, int x, int y,
              QPainter::CompositionMode mode = QPainter::CompositionMode_Source);
    // Draws the part `source` of the bitmap at (x, y) with a plain copy.
    void DrawPart(QPainter& painter, int x, int y, const QRect& source);

    // The view over the pixels: painting on it changes the bitmap. Valid until the
    // next Create or CopyFrom. For 8-bit bitmaps the view's colour table is set from
    // the palette first.
    QImage& GetHandle();

protected:
    void AllocMemory() override;
    void FreeMemory() override;

private:
    PLPixelBlock m_section;
    QImage m_view;
};
