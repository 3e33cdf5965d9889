/*
 * Builds the Newsflash page: a check box that turns the news ticker off and a slider for the
 * update interval in minutes, both bound to settings through Bind. Clicking the check box reads
 * the controls back and re-runs ApplyRules, which greys out all interval controls while the ticker
 * is hidden. Once the page is initialised, moving the slider copies its value into the centred
 * label below it.
 */
#include "config/CPropertyPageTicker.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "app/SettingsTable.h"

namespace config {

namespace {

namespace settings = app::Settings;

// Tick spacing handed to AddSlider; the slider's range itself comes from the setting's own min and
// max.
constexpr int kTickEvery = 5;

}

CPropertyPageTicker::CPropertyPageTicker(QWidget* parent)
    : CPropertyPage("Newsflash", parent)
{
    Bind({
        {Bound::Check, kHideNews, &settings::bShowTicker, &m_hideNews},
        {Bound::Slider, kInterval, &settings::iUpdateInterval, &m_updateInterval},
    });
    // Dialog 105, 221 x 221 dialog units.
    AddGroup("", QRect(7, 7, 207, 207));
    auto* hide = AddCheck(kHideNews, "Do not show any newsflash", QRect(23, 30, 182, 10));
    AddLabel(kUpdateLabel, "Updated occurs every", QRect(28, 51, 172, 8));
    AddLabel(kScaleLow, "5", QRect(29, 66, 12, 8));
    AddLabel(kScaleMiddle, "30", QRect(89, 66, 12, 8));
    AddLabel(kScaleHigh, "60", QRect(165, 66, 12, 8));
    AddLabel(kMinutes, "Minutes", QRect(177, 66, 36, 8));
    auto* slider = AddSlider(kInterval, QRect(23, 73, 154, 20), settings::iUpdateInterval.min,
                             settings::iUpdateInterval.max, kTickEvery);
    AddLabel(kIntervalValue, "<Update interval>", QRect(56, 94, 76, 8), Qt::AlignHCenter);
    connect(hide, &QCheckBox::clicked, this, [this] {
        // Reads the check box into m_hideNews first, because ApplyRules decides from the member,
        // not from the control.
        UpdateData(true);
        ApplyRules();
    });
    connect(slider, &QSlider::valueChanged, this, &CPropertyPageTicker::OnSliderMoved);
}

void CPropertyPageTicker::OnInitDialog()
{
    UpdateData(false);
    // Filled in directly because OnSliderMoved ignores changes until the page is initialised, so
    // the label would otherwise keep its placeholder text.
    Control<QLabel>(kIntervalValue)->setText(QString::number(Control<QSlider>(kInterval)->value()));
    ApplyRules();
    AddToolTip(kHideNews, "Do not show any news on the bottom of the screen saver.");
    AddToolTip(kInterval, "Adjust the frequency newsflash will be updated.");
}

void CPropertyPageTicker::ApplyRules()
{
    Enable({kUpdateLabel, kScaleLow, kScaleMiddle, kScaleHigh, kMinutes, kInterval, kIntervalValue}, !m_hideNews);
}

void CPropertyPageTicker::OnSliderMoved()
{
    if (!IsInitialised())
        return;
    UpdateData(true);
    Control<QLabel>(kIntervalValue)->setText(QString::number(m_updateInterval));
}

}
