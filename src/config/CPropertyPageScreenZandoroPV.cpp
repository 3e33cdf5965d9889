#include "config/CPropertyPageScreenZandoroPV.h"

#include <QCheckBox>
#include <QLineEdit>

#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "platform/MessageBox.h"

namespace config {

namespace {

using app::CSettingsStore;
namespace settings = app::Settings;

// The text language of German users.
constexpr int kGermanText = 1;

constexpr const char* kOfflineQuestion =
    "Attention!\n\nThis screen saver is downloading images and news form the internet.\n\nIf you have set your "
    "internet connection options to [Autodeal] and you do NOT which that this application is make an internet "
    "connection; you should tick this box.\n\nDo you want to keep your setting?";

}

CPropertyPageScreenZandoroPV::CPropertyPageScreenZandoroPV(QWidget* parent)
    : CPropertyPage("Common", parent), m_displayPeriod(settings::iDisplayPeriod.intDefault()),
      m_randomOrder(settings::bCheckRandomOrder.intDefault()),
      m_description(settings::bCheckDescription.intDefault()),
      m_disableSound(settings::bCheckDisableSound.intDefault()),
      m_noConnectionIfOffline(settings::bCheckNoConnectionIfOffline.intDefault()),
      m_showGermanNews(settings::bCheckShowGermanNews.intDefault())
{
    // Dialog 104, 220 x 220 dialog units.
    AddGroup("", QRect(7, 7, 206, 206));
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
    AddCheck(kShowGermanNews, "Show German instead of English news", QRect(28, 122, 183, 12))->hide();
}

void CPropertyPageScreenZandoroPV::OnInitDialog()
{
    m_displayPeriod = ReadValue(settings::iDisplayPeriod, m_displayPeriod);
    m_randomOrder = ReadValue(settings::bCheckRandomOrder, m_randomOrder);
    m_description = ReadValue(settings::bCheckDescription, m_description);
    m_disableSound = ReadValue(settings::bCheckDisableSound, m_disableSound);
    m_noConnectionIfOffline = ReadValue(settings::bCheckNoConnectionIfOffline, m_noConnectionIfOffline);
    m_showGermanNews = ReadValue(settings::bCheckShowGermanNews, m_showGermanNews);
    UpdateData(false);

    AddToolTip(kDisplayPeriod, "Sets the duration an image will be displayed.");
    AddToolTip(kRandomOrder, "Show images in random order.");
    AddToolTip(kDescription, "Show an image description in the right bottom corner of the current image.");
    AddToolTip(kDisableSound, "Tick this option if you do not want to be bothered with sound.");

    // German users get German news anyway.
    if (app::CTranslator::GetTextLanguage() != kGermanText)
        Control<QCheckBox>(kShowGermanNews)->show();
}

void CPropertyPageScreenZandoroPV::DoDataExchange(Exchange& dx)
{
    dx.Check(Control<QCheckBox>(kDescription), m_description);
    dx.Check(Control<QCheckBox>(kRandomOrder), m_randomOrder);
    dx.Check(Control<QCheckBox>(kDisableSound), m_disableSound);
    dx.Check(Control<QCheckBox>(kShowGermanNews), m_showGermanNews);
    dx.Check(Control<QCheckBox>(kNoConnectionIfOffline), m_noConnectionIfOffline);
    dx.Number(Control<QLineEdit>(kDisplayPeriod), m_displayPeriod, settings::iDisplayPeriod.min,
              settings::iDisplayPeriod.max);
}

void CPropertyPageScreenZandoroPV::OnNoConnectionClicked()
{
    UpdateData(true);
    if (!m_noConnectionIfOffline)
        return;
    const platform::MessageResult answer =
        platform::ShowMessageBox(window(), app::CTranslator::Global().Translate(kOfflineQuestion), "",
                                 app::MessageIcon::Question, platform::MessageButtons::YesNo);
    if (answer != platform::MessageResult::No)
        return;
    m_noConnectionIfOffline = 0;
    Control<QCheckBox>(kNoConnectionIfOffline)->setChecked(false);
}

void CPropertyPageScreenZandoroPV::OnOK()
{
    UpdateData(true);
    CSettingsStore::Write(settings::bCheckDescription, m_description);
    CSettingsStore::Write(settings::bCheckRandomOrder, m_randomOrder);
    CSettingsStore::Write(settings::bCheckDisableSound, m_disableSound);
    CSettingsStore::Write(settings::bCheckShowGermanNews, m_showGermanNews);
    CSettingsStore::Write(settings::bCheckNoConnectionIfOffline, m_noConnectionIfOffline);
    CSettingsStore::Write(settings::iDisplayPeriod, m_displayPeriod);
    CSettingsStore::Write(settings::ColorRed, 0);
    CSettingsStore::Write(settings::ColorGreen, 0);
    CSettingsStore::Write(settings::ColorBlue, 0);
}

}
