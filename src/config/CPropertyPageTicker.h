#pragma once

#include "config/CPropertyPage.h"

namespace config {

// The "Newsflash" page: whether news and weather are shown, and how often the
// feed is updated.
class CPropertyPageTicker : public CPropertyPage {
    Q_OBJECT

public:
    enum ControlId {
        kHideNews = 1033,
        kUpdateLabel = 1048,
        kScaleLow = 1009,
        kScaleMiddle = 1012,
        kScaleHigh = 1011,
        kMinutes = 1021,
        kInterval = 1007,
        kIntervalValue = 1008,
    };

    explicit CPropertyPageTicker(QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void ApplyRules() override;

private:
    void OnSliderMoved();

    int m_hideNews = 0;
    int m_updateInterval = 0;
};

}
