/*
 * Builds a picture description from its size, depth, resolution and two flags, storing each flag
 * as the byte 1 or 0.
 */
#include "image/PLBmpInfo.h"

PLBmpInfo::PLBmpInfo(int32_t width, int32_t height, uint16_t bpp, PLPoint resolution, bool alpha,
                     bool greyscale)
    : m_width(width), m_height(height), m_bpp(bpp), m_resolution(resolution),
      m_alpha(alpha ? 1 : 0), m_greyscale(greyscale ? 1 : 0)
{
}
