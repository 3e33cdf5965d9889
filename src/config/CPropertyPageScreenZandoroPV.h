#pragma once

#include "config/CPropertyPage.h"

namespace config {

// The "Common" page: display period, random order, description, sounds, the
// offline rule and, for users whose language is not German, German news.
class CPropertyPageScreenZandoroPV : public CPropertyPage {
    Q_OBJECT

public:
    enum ControlId {
        kDisplayPeriod = 1000,
        kDisplayPeriodUpDown = 1011,
        kRandomOrder = 1012,
        kDescription = 1013,
        kDisableSound = 1014,
        kNoConnectionIfOffline = 1015,
        kShowGermanNews = 1016,
    };

    explicit CPropertyPageScreenZandoroPV(QWidget* parent = nullptr);

    void OnOK() override;

protected:
    void OnInitDialog() override;
    void DoDataExchange(Exchange& dx) override;

private:
    // Ticking the offline rule asks whether to keep it; No unticks it again.
    void OnNoConnectionClicked();

    int m_displayPeriod;
    int m_randomOrder;
    int m_description;
    int m_disableSound;
    int m_noConnectionIfOffline;
    int m_showGermanNews;
};

}
