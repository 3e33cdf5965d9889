#pragma once

#include "config/CPropertyPage.h"
#include "platform/IWallpaperBackend.h"

namespace config {

// The "Wallpaper" page: the desktop's wallpaper style (Stretch, Tile, Center) and
// the automatic wallpaper change every few days.
class CPropertyPageWallpaper : public CPropertyPage {
    Q_OBJECT

public:
    enum ControlId {
        kCycleField = 1000,
        kAutoCycle = 1012,
        kDaysLabel = 1022,
        kTile = 1028,
        kCycleUpDown = 1029,
        kCenter = 1030,
        kEveryLabel = 1038,
        kStretch = 1055,
    };

    explicit CPropertyPageWallpaper(QWidget* parent = nullptr);

    void OnOK() override;

protected:
    void OnInitDialog() override;
    void ApplyRules() override;

private:
    platform::WallpaperStyle ChosenStyle() const;
    // Applies the chosen style. A desktop that cannot be reached is reported once
    // per run of the program, and again only when the user chose another style
    // since: every OK and Apply rewrites the style, and the same failure each time
    // tells nothing new.
    void ApplyStyle();

    int m_autoCycle = 0;
    int m_cycleDays = 0;
    // The style the page was opened with or last applied.
    platform::WallpaperStyle m_lastStyle = platform::WallpaperStyle::Center;
};

}
