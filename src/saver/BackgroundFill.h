#pragma once

#include <QImage>
#include <QRect>

namespace saver {

// How the background artwork continues beyond its canvas: the texture that
// repeats over its plain areas and how much of the canvas edge is read.
struct BackgroundTexture {
    // The texture's repeat in window pixels along both axes; it is in phase with
    // the canvas's top-left corner. A period under two pixels carries no visible
    // texture: the fill then continues the edge's tone only.
    double period = 0.0;
    // How many rows or columns of the canvas edge give the tone and texture
    // strength of each line; they must hold no drawn element of the artwork.
    int edgeDepth = 1;
    // Lines on either side whose edges are pooled to judge the texture strength.
    int poolRadius = 0;
};

// Fills the area of `image` (32 bits) outside `canvas` with a continuation of
// the artwork inside it: each line (a row beside the canvas, a column above or
// below it) keeps the tone of the canvas edge it continues, and the texture of
// the canvas's first period (its left columns for the sides, its top rows for
// the bands above and below) repeats across it, as strong as it is at that edge.
// The sides are filled first, so the bands above and below cover the corners.
// Pixels inside `canvas` stay as they are; an empty canvas leaves `image` alone.
void ContinueBeyondCanvas(QImage& image, const QRect& canvas, const BackgroundTexture& texture);

}
