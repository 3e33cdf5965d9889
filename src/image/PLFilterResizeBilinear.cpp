/*
 * Resizes by handing a triangle kernel to PLFilterResize::Resize.
 */
#include "image/PLFilterResizeBilinear.h"

#include "image/PLBilinearContribDef.h"

PLFilterResizeBilinear::PLFilterResizeBilinear(int32_t newWidth, int32_t newHeight)
    : PLFilterResize(newWidth, newHeight)
{
}

void PLFilterResizeBilinear::Apply(const PLBmp& source, PLBmp& destination) const
{
    // A new kernel is made for each call and lives only for this resize.
    const PLBilinearContribDef kernel;
    Resize(kernel, source, destination);
}
