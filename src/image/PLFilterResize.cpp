/*
 * Checks the source and the size, re-creates the destination, and passes both row tables to
 * C2PassScale with the subclass's kernel.
 */
#include "image/PLFilterResize.h"

#include "image/C2PassScale.h"
#include "image/PLBmp.h"
#include "image/PLTextException.h"

PLFilterResize::PLFilterResize(int32_t newWidth, int32_t newHeight)
    : m_newWidth(newWidth), m_newHeight(newHeight)
{
}

PLFilterResize::~PLFilterResize() = default;

void PLFilterResize::Resize(const PLContribDef& kernel, const PLBmp& source, PLBmp& destination) const
{
    // Re-creating the destination first would destroy a source that is the same object.
    if (&source == &destination)
        throw PLTextException(PL_ERR_FORMAT, "Resize needs a destination other than its source.");
    // An empty source is refused together with the wrong depth, under one message.
    if (source.GetBitsPerPixel() != 32 || source.GetWidth() <= 0 || source.GetHeight() <= 0)
        throw PLTextException(PL_ERR_FORMAT, "Resize needs a source of 32 bits per pixel.");
    if (m_newWidth <= 0 || m_newHeight <= 0)
        throw PLTextException(PL_ERR_FORMAT, "Resize needs a positive new size.");
    // The destination takes the source's depth, which the check above has fixed at 32.
    destination.Create(m_newWidth, m_newHeight, source.GetBitsPerPixel(), source.HasAlpha(),
                       source.IsGreyscale(), nullptr, 0, source.GetResolution());
    C2PassScale scaler(kernel);
    // The scaler reads the source's rows and writes the destination's rows at the new size.
    scaler.Scale(source.GetRows(), source.GetWidth(), source.GetHeight(), destination.GetRows(), m_newWidth,
                 m_newHeight);
}
