#include "image/PLFilterResizeGaussian.h"

#include <cmath>

#include "image/PLGaussianContribDef.h"
#include "image/PLTextException.h"

PLFilterResizeGaussian::PLFilterResizeGaussian(int32_t newWidth, int32_t newHeight, double radius)
    : PLFilterResize(newWidth, newHeight), m_radius(radius)
{
}

void PLFilterResizeGaussian::Apply(const PLBmp& source, PLBmp& destination) const
{
    // The radius sets the window size; a radius beyond a few hundred pixels would
    // only make an enormous window of near-zero weights.
    if (!(m_radius > 0.0) || m_radius > 256.0 || !std::isfinite(m_radius))
        throw PLTextException(PL_ERR_FORMAT, "Gaussian radius must lie in (0, 256].");
    const PLGaussianContribDef kernel(m_radius);
    Resize(kernel, source, destination);
}
