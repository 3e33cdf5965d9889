#include "config/CPropertyPageImages.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "database/CImageDatabase.h"
#include "platform/MessageBox.h"

namespace config {

namespace {

using app::CSettingsStore;
namespace settings = app::Settings;

// Asked in German in both languages, as the program always did.
constexpr const char* kDeleteQuestion =
    "Diese Aktion l\xF6scht alle Bilder in ihrer Bilderdatenbank.\n\nWollen sie das wirklich?";

}

CPropertyPageImages::CPropertyPageImages(QWidget* parent)
    : CPropertyPage("Images", parent), m_noAutoDownload(settings::bCheckAutoConnect2NetPictures.intDefault()),
      m_updateInterval(settings::iUpdateIntervalPictures.intDefault()),
      m_fullScreen(settings::bCheckImagesFullscreen.intDefault()),
      m_stretch(settings::bCheckImagesIfNeeded.intDefault()),
      m_stretchOnly20(settings::bCheckStretchImagesOnly20Percent.intDefault()),
      m_restrict(settings::bCheckDatabaseRestricted.intDefault()),
      m_limitCount(settings::bCheckDownloadImagesMax.intDefault()),
      m_maxImages(settings::iDownloadImagesMax.intDefault()),
      m_limitAge(settings::bCheckDeleteImagesOlderThan.intDefault()),
      m_maxAge(settings::iDeleteImagesOlderThan.intDefault()),
      m_limitSize(settings::bCheckDownloadImagesMaxMB.intDefault()),
      m_maxMegabytes(settings::iDowloadImagesMaxMB.intDefault())
{
    // Dialog 106, 220 x 223 dialog units.
    AddGroup("Images ", QRect(8, 10, 204, 113));
    AddGroup("Database ", QRect(8, 129, 204, 82));
    AddCheck(kNoAutoDownload, "Do not download images automatic", QRect(20, 23, 184, 10));
    AddLabel(kScaleLow, "1", QRect(26, 35, 12, 8));
    AddLabel(kScaleMiddle, "15", QRect(92, 35, 12, 8));
    AddLabel(kScaleHigh, "30", QRect(162, 35, 12, 8));
    AddLabel(kDays, "Days", QRect(172, 35, 29, 8));
    auto* slider = AddSlider(kInterval, QRect(20, 43, 154, 20), settings::iUpdateIntervalPictures.min,
                             settings::iUpdateIntervalPictures.max, 1);
    AddLabel(kIntervalValue, "<Update interval>", QRect(20, 64, 154, 8), Qt::AlignHCenter);
    AddCheck(kFullScreen, "Show images full screen, hide news", QRect(20, 81, 172, 10));
    AddCheck(kStretch, "Stretch images if needed", QRect(20, 95, 172, 10));
    AddCheck(kStretchOnly20, "Stretch only up to 20%", QRect(32, 109, 160, 10))->setEnabled(false);
    AddCheck(kRestrict, "Restrict database", QRect(20, 145, 104, 10));
    auto* deleteAll = new QPushButton(QStringLiteral("Delete completely"), this);
    deleteAll->setObjectName(QString::number(kDeleteAll));
    deleteAll->setGeometry(Units(131, 140, 75, 14));
    deleteAll->setAutoDefault(false);
    connect(deleteAll, &QPushButton::clicked, this, &CPropertyPageImages::OnDeleteAll);

    // One group of automatic radio buttons: at most one limit is chosen. Each limit
    // is a row: the radio button, its number field with the up-down control, the unit.
    struct LimitRow {
        int radio;
        const char* text;
        int textWidth;
        int field, upDown;
        const app::SettingDef& range;
        int unit;
        const char* unitText;
        int unitWidth;
    };
    const LimitRow rows[] = {
        {kLimitCount, "Do not store more than", 102, kMaxImagesField, kMaxImagesUpDown, settings::iDownloadImagesMax,
         kImagesLabel, "Images", 27},
        {kLimitAge, "Images not older than", 100, kMaxAgeField, kMaxAgeUpDown, settings::iDeleteImagesOlderThan,
         kDaysLabel, "Days", 29},
        {kLimitSize, "Database not bigger than", 96, kMaxSizeField, kMaxSizeUpDown, settings::iDowloadImagesMaxMB,
         kMegabytesLabel, "MB", 12},
    };
    auto* limits = new QButtonGroup(this);
    int top = 161;
    for (const LimitRow& row : rows) {
        limits->addButton(AddRadio(row.radio, row.text, QRect(33, top + 2, row.textWidth, 10)));
        AddNumberField(row.field, row.upDown, QRect(138, top, 35, 14), row.range.min, row.range.max);
        AddLabel(row.unit, row.unitText, QRect(177, top + 3, row.unitWidth, 8));
        top += 16;
    }

    for (const int id : {kNoAutoDownload, kRestrict, kLimitCount, kLimitAge, kLimitSize, kStretch}) {
        connect(Control<QAbstractButton>(id), &QAbstractButton::clicked, this, [this] {
            UpdateData(true);
            ApplyRules();
        });
    }
    connect(slider, &QSlider::valueChanged, this, &CPropertyPageImages::OnSliderMoved);
}

void CPropertyPageImages::OnInitDialog()
{
    m_restrict = ReadValue(settings::bCheckDatabaseRestricted, m_restrict);
    m_maxImages = ReadValue(settings::iDownloadImagesMax, m_maxImages);
    m_maxMegabytes = ReadValue(settings::iDowloadImagesMaxMB, m_maxMegabytes);
    m_maxAge = ReadValue(settings::iDeleteImagesOlderThan, m_maxAge);
    m_noAutoDownload = ReadValue(settings::bCheckAutoConnect2NetPictures, m_noAutoDownload);
    m_limitCount = ReadValue(settings::bCheckDownloadImagesMax, m_limitCount);
    m_limitSize = ReadValue(settings::bCheckDownloadImagesMaxMB, m_limitSize);
    m_limitAge = ReadValue(settings::bCheckDeleteImagesOlderThan, m_limitAge);
    m_stretch = ReadValue(settings::bCheckImagesIfNeeded, m_stretch);
    m_stretchOnly20 = ReadValue(settings::bCheckStretchImagesOnly20Percent, m_stretchOnly20);
    m_fullScreen = ReadValue(settings::bCheckImagesFullscreen, m_fullScreen);
    m_updateInterval = ReadValue(settings::iUpdateIntervalPictures, m_updateInterval);
    UpdateData(false);
    Control<QLabel>(kIntervalValue)->setText(QString::number(Control<QSlider>(kInterval)->value()));
    ApplyRules();

    AddToolTip(kNoAutoDownload, "Activates or deactivates the automatic update of images over the internet.");
    AddToolTip(kInterval, "How often do you want the images to be updated?");
    AddToolTip(kRestrict,
               "Restricts the image database. Without this setting, older images will NOT be deleted !");
    AddToolTip(kLimitCount, "Restricts the maximum amount of images in your database.");
    AddToolTip(kLimitAge, "Images that are older than the given amount of days will be deleted form the database. "
                          "Note: Ten images will always remain!");
    AddToolTip(kLimitSize, "Restricts the size of the database. In case the database gets too big, the older "
                           "images will be deleted first.");
}

void CPropertyPageImages::DoDataExchange(Exchange& dx)
{
    dx.Check(Control<QCheckBox>(kRestrict), m_restrict);
    dx.Number(Control<QLineEdit>(kMaxImagesField), m_maxImages, settings::iDownloadImagesMax.min,
              settings::iDownloadImagesMax.max);
    dx.Number(Control<QLineEdit>(kMaxSizeField), m_maxMegabytes, settings::iDowloadImagesMaxMB.min,
              settings::iDowloadImagesMaxMB.max);
    dx.Number(Control<QLineEdit>(kMaxAgeField), m_maxAge, settings::iDeleteImagesOlderThan.min,
              settings::iDeleteImagesOlderThan.max);
    dx.Check(Control<QCheckBox>(kNoAutoDownload), m_noAutoDownload);
    dx.Check(Control<QRadioButton>(kLimitCount), m_limitCount);
    dx.Check(Control<QRadioButton>(kLimitSize), m_limitSize);
    dx.Check(Control<QRadioButton>(kLimitAge), m_limitAge);
    dx.Check(Control<QCheckBox>(kStretch), m_stretch);
    dx.Check(Control<QCheckBox>(kStretchOnly20), m_stretchOnly20);
    dx.Check(Control<QCheckBox>(kFullScreen), m_fullScreen);
    dx.Slider(Control<QSlider>(kInterval), m_updateInterval);
}

void CPropertyPageImages::ArrangeForTexts()
{
    const int gap = Units(0, 0, 3, 0).width();
    const int column = Control<QWidget>(kMaxImagesField)->x();
    int wanted = column;
    for (const int radio : {kLimitCount, kLimitAge, kLimitSize}) {
        const QWidget* button = Control<QWidget>(radio);
        wanted = std::max(wanted, button->x() + button->sizeHint().width() + gap);
    }
    const int shift = wanted - column;
    if (shift <= 0)
        return;
    for (const int id : {kMaxImagesField, kMaxImagesUpDown, kImagesLabel, kMaxAgeField, kMaxAgeUpDown, kDaysLabel,
                         kMaxSizeField, kMaxSizeUpDown, kMegabytesLabel}) {
        QWidget* control = Control<QWidget>(id);
        control->move(control->x() + shift, control->y());
    }
}

void CPropertyPageImages::ApplyRules()
{
    Enable({kInterval, kIntervalValue, kScaleLow, kScaleHigh, kScaleMiddle, kDays}, !m_noAutoDownload);
    Enable({kLimitCount, kLimitAge, kLimitSize}, m_restrict != 0);
    // Unrestricted, no limit counts; the radio buttons keep their marks.
    Enable({kMaxImagesField, kMaxImagesUpDown, kImagesLabel}, m_restrict && m_limitCount);
    Enable({kMaxAgeField, kMaxAgeUpDown, kDaysLabel}, m_restrict && m_limitAge);
    Enable({kMaxSizeField, kMaxSizeUpDown, kMegabytesLabel}, m_restrict && m_limitSize);
    Enable({kStretchOnly20}, m_stretch != 0);
}

void CPropertyPageImages::OnSliderMoved()
{
    if (!IsInitialised())
        return;
    UpdateData(true);
    Control<QLabel>(kIntervalValue)->setText(QString::number(m_updateInterval));
}

void CPropertyPageImages::OnDeleteAll()
{
    const platform::MessageResult answer =
        platform::ShowMessageBox(window(), kDeleteQuestion, "", app::MessageIcon::Question,
                                 platform::MessageButtons::YesNo);
    if (answer != platform::MessageResult::Yes)
        return;
    // At once, whatever becomes of the sheet.
    database::CImageDatabase::DeleteAll();
    emit databaseDeleted();
}

database::DatabaseLimit CPropertyPageImages::CurrentLimit() const
{
    auto number = [this](int id, int accepted) {
        bool ok = false;
        const long long value = Control<QLineEdit>(id)->text().trimmed().toLongLong(&ok);
        return ok ? value : accepted;
    };
    auto ticked = [this](int id) { return Control<QAbstractButton>(id)->isChecked(); };
    database::DatabaseLimit::Choice choice;
    choice.restricted = ticked(kRestrict);
    choice.age = ticked(kLimitAge);
    choice.days = number(kMaxAgeField, m_maxAge);
    choice.size = ticked(kLimitSize);
    choice.megabytes = number(kMaxSizeField, m_maxMegabytes);
    choice.count = ticked(kLimitCount);
    choice.pictures = number(kMaxImagesField, m_maxImages);
    return database::DatabaseLimit::FromChoice(choice);
}

void CPropertyPageImages::OnOK()
{
    UpdateData(true);
    CSettingsStore::Write(settings::bCheckDatabaseRestricted, m_restrict);
    CSettingsStore::Write(settings::iDownloadImagesMax, m_maxImages);
    CSettingsStore::Write(settings::iDowloadImagesMaxMB, m_maxMegabytes);
    CSettingsStore::Write(settings::iDeleteImagesOlderThan, m_maxAge);
    CSettingsStore::Write(settings::bCheckAutoConnect2NetPictures, m_noAutoDownload);
    CSettingsStore::Write(settings::bCheckDownloadImagesMax, m_limitCount);
    CSettingsStore::Write(settings::bCheckDownloadImagesMaxMB, m_limitSize);
    CSettingsStore::Write(settings::bCheckDeleteImagesOlderThan, m_limitAge);
    CSettingsStore::Write(settings::bCheckImagesIfNeeded, m_stretch);
    CSettingsStore::Write(settings::bCheckStretchImagesOnly20Percent, m_stretchOnly20);
    CSettingsStore::Write(settings::bCheckImagesFullscreen, m_fullScreen);
    CSettingsStore::Write(settings::iUpdateIntervalPictures, m_updateInterval);
}

}
