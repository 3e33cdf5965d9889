#pragma once

#include "image/PLPoint.h"

// How a picture may be enlarged when it is smaller than its box.
enum class PLEnlarge {
    Never,          // pictures are only ever shrunk
    UpTo20Percent,  // enlarged to fit, by at most 20 %
    ToFit,          // enlarged as far as the box allows
};

// The size a picture of `picture` pixels takes in a box of `box` pixels: shrunk to
// fit when larger in either direction, keeping its proportions; left alone when
// it fits exactly; otherwise enlarged as `enlarge` allows. Each side is the whole
// part of the side times the factor, worked out exactly in integers, so the side
// that limits gets exactly the box's size (in floating point 97 × (50 / 97) comes
// out as 49), and each side keeps at least one pixel.
PLPoint PLFitSize(PLPoint picture, PLPoint box, PLEnlarge enlarge);
