#pragma once

#include "config/CPropertyPage.h"

namespace config {

// The "Common" page: display period, random order, description, sounds, the
// offline rule, for users whose language is not German German news, and the
// start after a time without input, wide screens, other monitors, reduced motion
// and the clock.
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
        kStartWhenIdle = 1017,
        kIdleMinutes = 1018,
        kIdleMinutesUpDown = 1019,
        kIdleMinutesLabel = 1020,
        kFillWideScreens = 1021,
        kOtherMonitorsLabel = 1022,
        kOtherMonitors = 1023,
        kReduceMotionLabel = 1024,
        kReduceMotion = 1025,
        kShowClock = 1026,
    };

    // Copies the controls into the members and writes the page's settings.
    void OnOK() override;

    explicit CPropertyPageScreenZandoroPV(QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void ApplyRules() override;
    // The two lists start behind the longer of their (translated) labels.
    void ArrangeForTexts() override;

private:
    // Ticking the offline rule asks whether to keep it; No unticks it again.
    void OnNoConnectionClicked();
    // Stores the minutes; a changed box writes or removes the watcher's autostart
    // entry and starts or ends the watcher, and is stored only when that worked.
    void OnStartWhenIdleApplied(bool enabled);

    int m_displayPeriod = 0;
    int m_randomOrder = 0;
    int m_description = 0;
    int m_disableSound = 0;
    int m_noConnectionIfOffline = 0;
    int m_showGermanNews = 0;
    int m_black = 0;
    int m_startWhenIdle = 0;
    int m_idleMinutes = 0;
    int m_fillWideScreens = 0;
    int m_otherMonitors = 0;
    int m_reduceMotion = 0;
    int m_showClock = 0;
};

}
