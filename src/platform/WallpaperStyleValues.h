#pragma once

#include "platform/IWallpaperBackend.h"

namespace platform {

// A desktop's own values of the three styles. Any value that is none of them reads
// as Center, the rule for unknown style values.
template <typename Value>
struct WallpaperStyleValues {
    Value center;
    Value tile;
    Value stretch;

    Value Of(WallpaperStyle style) const
    {
        switch (style) {
        case WallpaperStyle::Tile:
            return tile;
        case WallpaperStyle::Stretch:
            return stretch;
        case WallpaperStyle::Center:
            break;
        }
        return center;
    }

    WallpaperStyle StyleOf(const Value& value) const
    {
        if (value == tile)
            return WallpaperStyle::Tile;
        if (value == stretch)
            return WallpaperStyle::Stretch;
        return WallpaperStyle::Center;
    }
};

}
