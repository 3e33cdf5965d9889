/*
 * Builds the Wallpaper page: three radio buttons for the desktop's wallpaper style, and an
 * automatic change every N days that is bound to settings. OnInitDialog loads the bound values,
 * ticks the radio button that matches the desktop's current style and records that style in
 * m_lastStyle. The auto-cycle check box re-runs ApplyRules, which enables the days field only
 * while cycling is on. OnOK reads the controls back, writes the style to the desktop through the
 * wallpaper helper's backend, then writes the bound settings; the style itself is not one of the
 * bound settings.
 */
#include "config/CPropertyPageWallpaper.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "app/SettingsTable.h"
#include "platform/MessageBox.h"
#include "wallpaper/CWallpaperHelper.h"

namespace config {

namespace {

namespace settings = app::Settings;

}

CPropertyPageWallpaper::CPropertyPageWallpaper(QWidget* parent)
    : CPropertyPage("Wallpaper", parent)
{
    Bind({
        {Bound::Check, kAutoCycle, &settings::bAutoCycleWallpaper, &m_autoCycle},
        {Bound::Number, kCycleField, &settings::iCycleWallpaper, &m_cycleDays},
    });
    // Dialog 107, 220 x 218 dialog units.
    AddGroup("", QRect(7, 7, 206, 204));
    AddGroup("Options for Wallpapers: ", QRect(31, 27, 143, 54));
    // The group makes the three radio buttons mutually exclusive; it is parented to the page,
    // which therefore owns it.
    auto* styles = new QButtonGroup(this);
    styles->addButton(AddRadio(kStretch, "Stretch", QRect(37, 40, 118, 10)));
    styles->addButton(AddRadio(kTile, "Tile", QRect(37, 54, 120, 10)));
    styles->addButton(AddRadio(kCenter, "Center", QRect(37, 68, 123, 10)));
    auto* autoCycle = AddCheck(kAutoCycle, "Change wallpaper automatic", QRect(37, 92, 163, 10));
    AddLabel(kEveryLabel, "every", QRect(55, 108, 18, 8));
    AddNumberField(kCycleField, kCycleUpDown, QRect(76, 106, 28, 14), settings::iCycleWallpaper.min,
                   settings::iCycleWallpaper.max);
    AddLabel(kDaysLabel, "Days", QRect(106, 108, 17, 8));
    connect(autoCycle, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        ApplyRules();
    });
}

void CPropertyPageWallpaper::OnInitDialog()
{
    UpdateData(false);
    ApplyRules();

    AddToolTip(kStretch, "Wallpaper will fit onto the whole desktop.");
    AddToolTip(kTile,
               "Wallpaper will remain in the original size. Several copies will be put next to each other if needed.");
    AddToolTip(kCenter, "Wallpaper will remain in the original size and will be centred in the middle of the desktop.");
    AddToolTip(kAutoCycle, "The wallpaper will be changed automatic when the screen saver starts.");

    // The desktop's current style. Stretch exists on every desktop here (the
    // system class that lacked it is never this one).
    const wallpaper::CWallpaperHelper helper;
    Control<QRadioButton>(kStretch)->setChecked(helper.IsStretch());
    Control<QRadioButton>(kTile)->setChecked(helper.IsTile());
    Control<QRadioButton>(kCenter)->setChecked(helper.IsCenter());
    // Recorded so that ApplyStyle can tell a newly chosen style from a repeated one.
    m_lastStyle = ChosenStyle();
}

void CPropertyPageWallpaper::ApplyRules()
{
    Enable({kEveryLabel, kCycleField, kCycleUpDown, kDaysLabel}, m_autoCycle != 0);
}

void CPropertyPageWallpaper::OnOK()
{
    // The controls are read into the members before the style is applied and the bound settings
    // are written.
    UpdateData(true);
    ApplyStyle();
    WriteSettings();
}

platform::WallpaperStyle CPropertyPageWallpaper::ChosenStyle() const
{
    if (Control<QRadioButton>(kStretch)->isChecked())
        return platform::WallpaperStyle::Stretch;
    if (Control<QRadioButton>(kTile)->isChecked())
        return platform::WallpaperStyle::Tile;
    // Center is the fallback whenever neither Stretch nor Tile is checked, including when no radio
    // button is checked at all.
    return platform::WallpaperStyle::Center;
}

void CPropertyPageWallpaper::ApplyStyle()
{
    // Static, so it is shared by every page instance for the whole run; a reopened sheet does not
    // repeat a failure that was already reported.
    static bool s_failureShown = false;
    // The style is rewritten, and the desktop draws its current wallpaper again,
    // also when it did not change.
    wallpaper::CWallpaperHelper helper;
    const platform::WallpaperStyle style = ChosenStyle();
    const bool chosenAnew = style != m_lastStyle;
    // Updated before the write, so a failed write still counts as this style having been applied,
    // and the next OK with the same choice stays silent.
    m_lastStyle = style;
    std::string error;
    if (helper.Backend().WriteStyle(style, error))
        return;
    // Example: the first failure shows the box; a second OK with Tile again returns here;
    // switching to Center and failing again shows it once more.
    if (s_failureShown && !chosenAnew)
        return;
    s_failureShown = true;
    platform::ShowMessageBox(window(), error, "", app::MessageIcon::Stop);
}

}
