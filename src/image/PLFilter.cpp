/*
 * Supplies default ApplyInPlace and Apply, each built on the other, so a subclass must override at
 * least one.
 */
#include "image/PLFilter.h"

#include "image/PLAnyBmp.h"

PLFilter::~PLFilter() = default;

void PLFilter::ApplyInPlace(PLBmp& bmp) const
{
    PLAnyBmp temporary;
    Apply(bmp, temporary);
    bmp.CopyFrom(temporary);
}

void PLFilter::Apply(const PLBmp& source, PLBmp& destination) const
{
    destination.CopyFrom(source);
    ApplyInPlace(destination);
}
