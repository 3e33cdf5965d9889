/*
 * Builds the Common page: display timing, order, description, sound, the offline rule, German
 * news, start after inactivity, wide screens, other monitors, reduced motion and the clock. The
 * constructor binds fifteen settings, three of them write-only colours that always get the member
 * that stays 0, and two, the start-when-idle box and its minutes, that WriteSettings skips because
 * the page writes them itself. OnOK first lets the base class store everything else and then
 * OnStartWhenIdleApplied stores the minutes and changes the watcher's autostart only when the box
 * changed. Ticking the offline rule asks for confirmation, and a No unticks it again.
 */
#include "config/CPropertyPageScreenZandoroPV.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "platform/IdleWatcherAutostart.h"
#include "platform/MessageBox.h"

namespace config {

namespace {

namespace settings = app::Settings;

// The text language of German users.
constexpr int kGermanText = 1;

// Passed through the translator at display time, like the watcher messages below.
constexpr const char* kOfflineQuestion =
    "Attention!\n\nThis screen saver is downloading images and news form the internet.\n\nIf you have set your "
    "internet connection options to [Autodeal] and you do NOT which that this application is make an internet "
    "connection; you should tick this box.\n\nDo you want to keep your setting?";

// Why the watcher could not follow the check box; null when it did.
const char* IdleWatcherFailure(platform::IdleWatcherOutcome outcome)
{
    // Each case returns its own message; Applied returns null, so the caller shows nothing.
    switch (outcome) {
    case platform::IdleWatcherOutcome::Applied:
        return nullptr;
    case platform::IdleWatcherOutcome::WatcherNotFound:
        return "The program zandoro-idle, which starts the screen saver after inactivity, is not installed beside "
               "this program or on the search path.";
    case platform::IdleWatcherOutcome::EntryNotWritten:
        return "The autostart entry of zandoro-idle could not be written or removed.";
    case platform::IdleWatcherOutcome::WatcherNotStarted:
        return "The autostart entry of zandoro-idle is written, but the program did not start. It starts with your "
               "next login.";
    }
    return nullptr;
}

}

CPropertyPageScreenZandoroPV::CPropertyPageScreenZandoroPV(QWidget* parent)
    : CPropertyPage("Common", parent)
{
    // Entries marked true (start when idle and its minutes) are skipped by WriteSettings and
    // written in OnStartWhenIdleApplied.
    Bind({
        {Bound::Check, kDescription, &settings::bCheckDescription, &m_description},
        {Bound::Check, kRandomOrder, &settings::bCheckRandomOrder, &m_randomOrder},
        {Bound::Check, kDisableSound, &settings::bCheckDisableSound, &m_disableSound},
        {Bound::Check, kShowGermanNews, &settings::bCheckShowGermanNews, &m_showGermanNews},
        {Bound::Check, kNoConnectionIfOffline, &settings::bCheckNoConnectionIfOffline, &m_noConnectionIfOffline},
        {Bound::Number, kDisplayPeriod, &settings::iDisplayPeriod, &m_displayPeriod},
        // The background is always black.
        {Bound::WriteOnly, 0, &settings::ColorRed, &m_black},
        {Bound::WriteOnly, 0, &settings::ColorGreen, &m_black},
        {Bound::WriteOnly, 0, &settings::ColorBlue, &m_black},
        {Bound::Check, kStartWhenIdle, &settings::bStartWhenIdle, &m_startWhenIdle, true},
        {Bound::Number, kIdleMinutes, &settings::iStartWhenIdleMinutes, &m_idleMinutes, true},
        {Bound::Check, kFillWideScreens, &settings::bFillWideScreens, &m_fillWideScreens},
        {Bound::Choice, kOtherMonitors, &settings::iOtherMonitors, &m_otherMonitors},
        {Bound::Choice, kReduceMotion, &settings::iReduceMotion, &m_reduceMotion},
        {Bound::Check, kShowClock, &settings::bShowClock, &m_showClock},
    });
    // Dialog 104, 220 x 220 dialog units, grown by the rows from "Start the
    // screen saver" on.
    AddGroup("", QRect(7, 7, 206, 228));
    AddLabel(0, "Show every image", QRect(24, 28, 59, 8), Qt::AlignRight);
    AddNumberField(kDisplayPeriod, kDisplayPeriodUpDown, QRect(86, 26, 28, 14), settings::iDisplayPeriod.min,
                   settings::iDisplayPeriod.max);
    AddLabel(0, "Seconds", QRect(117, 29, 29, 8));
    AddCheck(kRandomOrder, "Show images in random order", QRect(28, 49, 181, 10));
    AddCheck(kDescription, "Show image description", QRect(28, 67, 184, 10));
    AddCheck(kDisableSound, "Do not play any sounds", QRect(28, 85, 186, 10));
    auto* offline = AddCheck(kNoConnectionIfOffline, "Do not connect to the internet if I am offline",
                             QRect(28, 102, 183, 12));
    connect(offline, &QCheckBox::clicked, this, &CPropertyPageScreenZandoroPV::OnNoConnectionClicked);
    // Hidden at first; OnInitDialog shows it only when the text language is not German.
    AddCheck(kShowGermanNews, "Show German instead of English news", QRect(28, 122, 183, 12))->hide();

    // "Start ... after [N] minutes of inactivity" in two lines: the sentence is
    // longer than the page in either language.
    auto* idle = AddCheck(kStartWhenIdle, "Start the screen saver after", QRect(28, 140, 181, 10));
    AddNumberField(kIdleMinutes, kIdleMinutesUpDown, QRect(40, 152, 28, 14), settings::iStartWhenIdleMinutes.min,
                   settings::iStartWhenIdleMinutes.max);
    AddLabel(kIdleMinutesLabel, "minutes of inactivity", QRect(71, 155, 135, 8));
    // Saving before ApplyRules lets the minutes field enable or disable as soon as the box is
    // clicked.
    connect(idle, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        ApplyRules();
    });
    AddCheck(kFillWideScreens, "Fill wide screens", QRect(28, 170, 181, 10));
    AddLabel(kOtherMonitorsLabel, "Other monitors:", QRect(28, 186, 60, 8));
    // A Choice binding stores the entry index: Black 0, Their own slideshow 1, The same picture 2.
    AddChoice(kOtherMonitors, QRect(90, 184, 116, 14), {"Black", "Their own slideshow", "The same picture"});
    AddLabel(kReduceMotionLabel, "Reduce motion:", QRect(28, 202, 60, 8));
    // Stored as an index: Follow the desktop 0, On 1, Off 2.
    AddChoice(kReduceMotion, QRect(90, 200, 116, 14), {"Follow the desktop", "On", "Off"});
    AddCheck(kShowClock, "Show the time", QRect(28, 218, 181, 10));
}

void CPropertyPageScreenZandoroPV::OnInitDialog()
{
    // Controls are filled before ApplyRules, which reads the members.
    UpdateData(false);

    AddToolTip(kDisplayPeriod, "Sets the duration an image will be displayed.");
    AddToolTip(kRandomOrder, "Show images in random order.");
    AddToolTip(kDescription, "Show an image description in the right bottom corner of the current image.");
    AddToolTip(kDisableSound, "Tick this option if you do not want to be bothered with sound.");
    ApplyRules();

    // German users get German news anyway.
    if (app::CTranslator::GetTextLanguage() != kGermanText)
        Control<QCheckBox>(kShowGermanNews)->show();
}

void CPropertyPageScreenZandoroPV::ApplyRules()
{
    Enable({kIdleMinutes, kIdleMinutesUpDown, kIdleMinutesLabel}, m_startWhenIdle != 0);
}

void CPropertyPageScreenZandoroPV::ArrangeForTexts()
{
    const int gap = Units(0, 0, 3, 0).width();
    auto* monitorsLabel = Control<QLabel>(kOtherMonitorsLabel);
    auto* motionLabel = Control<QLabel>(kReduceMotionLabel);
    // The wider natural label width becomes the column for both labels. Example: labels 80 and 95
    // px, label x 42, gap 6: both lists move to x 143.
    const int column = std::max(monitorsLabel->sizeHint().width(), motionLabel->sizeHint().width());
    for (QLabel* label : {monitorsLabel, motionLabel})
        label->resize(column, label->height());
    for (const int id : {kOtherMonitors, kReduceMotion}) {
        QWidget* choice = Control<QWidget>(id);
        choice->move(monitorsLabel->x() + column + gap, choice->y());
    }
}

void CPropertyPageScreenZandoroPV::OnNoConnectionClicked()
{
    // Saving first makes the member reflect this click; unticking asks nothing.
    UpdateData(true);
    if (!m_noConnectionIfOffline)
        return;
    const platform::MessageResult answer =
        platform::ShowMessageBox(window(), app::CTranslator::Global().Translate(kOfflineQuestion), "",
                                 app::MessageIcon::Question, platform::MessageButtons::YesNo);
    // Only an explicit No unticks; Yes or closing the box keeps the tick.
    if (answer != platform::MessageResult::No)
        return;
    m_noConnectionIfOffline = 0;
    // Member and control are reset together so the next exchange agrees; setChecked emits no
    // clicked, so the question is not asked again.
    Control<QCheckBox>(kNoConnectionIfOffline)->setChecked(false);
}


void CPropertyPageScreenZandoroPV::OnOK()
{
    // The base copies the controls into the members first, so m_startWhenIdle below holds the
    // box's current tick.
    CPropertyPage::OnOK();
    OnStartWhenIdleApplied(m_startWhenIdle != 0);
}

void CPropertyPageScreenZandoroPV::OnStartWhenIdleApplied(bool enabled)
{
    // The watcher reads the minutes itself and notices the change.
    app::CSettingsStore::Write(settings::iStartWhenIdleMinutes, m_idleMinutes);
    // Only a change of the box touches the watcher: a user who runs it from the
    // systemd unit with the box unticked keeps it.
    if ((app::CSettingsStore::ReadFlag(settings::bStartWhenIdle) != 0) == enabled)
        return;
    const platform::IdleWatcherOutcome outcome = platform::ApplyIdleWatcherAutostart(enabled);
    // An entry that is written stays chosen even when the watcher did not start now.
    if (outcome == platform::IdleWatcherOutcome::Applied || outcome == platform::IdleWatcherOutcome::WatcherNotStarted)
        app::CSettingsStore::Write(settings::bStartWhenIdle, enabled ? 1 : 0);
    // WatcherNotStarted stores the flag and still shows its message; only Applied shows none.
    if (const char* failure = IdleWatcherFailure(outcome))
        platform::ShowMessageBox(window(), app::CTranslator::Global().Translate(failure), "",
                                 app::MessageIcon::Exclamation);
}

}
