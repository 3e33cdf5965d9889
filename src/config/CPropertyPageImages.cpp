/*
 * Builds the Images page and keeps its controls, members and enabling rules in step. The
 * constructor binds twelve settings to members, lays out the controls in dialog units and connects
 * the buttons and the slider, and every click copies all controls into the members before the
 * rules run again. OnInitDialog fills the controls from the members once the settings are read,
 * and ArrangeForTexts moves the limit column right when translated radio texts are wider.
 * CurrentLimit reads the controls directly rather than the members, so choices not yet confirmed
 * already count. "Delete completely" acts at once, outside OK and Apply.
 */
#include "config/CPropertyPageImages.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "database/CImageDatabase.h"
#include "platform/MessageBox.h"

namespace config {

namespace {

namespace settings = app::Settings;

// Asked in German in both languages, as the program always did.
constexpr const char* kDeleteQuestion =
    "Diese Aktion l\xF6scht alle Bilder in ihrer Bilderdatenbank.\n\nWollen sie das wirklich?";

}

CPropertyPageImages::CPropertyPageImages(QWidget* parent)
    : CPropertyPage("Images", parent)
{
    // The table order is the exchange order, so when several limit numbers are out of range the
    // count field is reported first, then the size field, then the age field.
    Bind({
        {Bound::Check, kRestrict, &settings::bCheckDatabaseRestricted, &m_restrict},
        {Bound::Number, kMaxImagesField, &settings::iDownloadImagesMax, &m_maxImages},
        {Bound::Number, kMaxSizeField, &settings::iDowloadImagesMaxMB, &m_maxMegabytes},
        {Bound::Number, kMaxAgeField, &settings::iDeleteImagesOlderThan, &m_maxAge},
        {Bound::Check, kNoAutoDownload, &settings::bCheckAutoConnect2NetPictures, &m_noAutoDownload},
        {Bound::Check, kLimitCount, &settings::bCheckDownloadImagesMax, &m_limitCount},
        {Bound::Check, kLimitSize, &settings::bCheckDownloadImagesMaxMB, &m_limitSize},
        {Bound::Check, kLimitAge, &settings::bCheckDeleteImagesOlderThan, &m_limitAge},
        {Bound::Check, kStretch, &settings::bCheckImagesIfNeeded, &m_stretch},
        {Bound::Check, kStretchOnly20, &settings::bCheckStretchImagesOnly20Percent, &m_stretchOnly20},
        {Bound::Check, kFullScreen, &settings::bCheckImagesFullscreen, &m_fullScreen},
        {Bound::Slider, kInterval, &settings::iUpdateIntervalPictures, &m_updateInterval},
    });
    // Dialog 106, 220 x 223 dialog units.
    AddGroup("Images ", QRect(8, 10, 204, 113));
    AddGroup("Database ", QRect(8, 129, 204, 82));
    AddCheck(kNoAutoDownload, "Do not download images automatic", QRect(20, 23, 184, 10));
    AddLabel(kScaleLow, "1", QRect(26, 35, 12, 8));
    AddLabel(kScaleMiddle, "15", QRect(92, 35, 12, 8));
    AddLabel(kScaleHigh, "30", QRect(162, 35, 12, 8));
    AddLabel(kDays, "Days", QRect(172, 35, 29, 8));
    // The slider runs over the setting's own min..max with a tick at every step, so its position
    // is the interval value itself.
    auto* slider = AddSlider(kInterval, QRect(20, 43, 154, 20), settings::iUpdateIntervalPictures.min,
                             settings::iUpdateIntervalPictures.max, 1);
    AddLabel(kIntervalValue, "<Update interval>", QRect(20, 64, 154, 8), Qt::AlignHCenter);
    AddCheck(kFullScreen, "Show images full screen, hide news", QRect(20, 81, 172, 10));
    AddCheck(kStretch, "Stretch images if needed", QRect(20, 95, 172, 10));
    // Starts disabled; ApplyRules enables it only while "Stretch images if needed" is ticked.
    AddCheck(kStretchOnly20, "Stretch only up to 20%", QRect(32, 109, 160, 10))->setEnabled(false);
    AddCheck(kRestrict, "Restrict database", QRect(20, 145, 104, 10));
    // Built by hand rather than through a builder, so it gets its id as object name here for
    // Control to find it; autoDefault is off so Enter in the dialog does not trigger the deletion.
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
    // The rows sit 16 units apart from 161: count at 161, age at 177, size at 193; each radio is 2
    // units and each unit label 3 units below its field's top, to line up with the field's text.
    const LimitRow rows[] = {
        {kLimitCount, "Do not store more than", 102, kMaxImagesField, kMaxImagesUpDown, settings::iDownloadImagesMax,
         kImagesLabel, "Images", 27},
        {kLimitAge, "Images not older than", 100, kMaxAgeField, kMaxAgeUpDown, settings::iDeleteImagesOlderThan,
         kDaysLabel, "Days", 29},
        {kLimitSize, "Database not bigger than", 96, kMaxSizeField, kMaxSizeUpDown, settings::iDowloadImagesMaxMB,
         kMegabytesLabel, "MB", 12},
    };
    // A QButtonGroup is exclusive by default, so ticking one limit unticks the other two.
    auto* limits = new QButtonGroup(this);
    int top = 161;
    for (const LimitRow& row : rows) {
        limits->addButton(AddRadio(row.radio, row.text, QRect(33, top + 2, row.textWidth, 10)));
        AddNumberField(row.field, row.upDown, QRect(138, top, 35, 14), row.range.min, row.range.max);
        AddLabel(row.unit, row.unitText, QRect(177, top + 3, row.unitWidth, 8));
        top += 16;
    }

    // Each click saves the controls into the members first, because ApplyRules reads the members,
    // not the controls.
    for (const int id : {kNoAutoDownload, kRestrict, kLimitCount, kLimitAge, kLimitSize, kStretch}) {
        connect(Control<QAbstractButton>(id), &QAbstractButton::clicked, this, [this] {
            UpdateData(true);
            ApplyRules();
        });
    }
    // OnSliderMoved ignores moves before the page is initialised, so an early valueChanged cannot
    // copy unfilled controls over the members before the settings are read.
    connect(slider, &QSlider::valueChanged, this, &CPropertyPageImages::OnSliderMoved);
}

void CPropertyPageImages::OnInitDialog()
{
    UpdateData(false);
    // Set from the slider itself, because setting a slider to the value it already has emits no
    // valueChanged, and the label would otherwise keep its placeholder text.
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

void CPropertyPageImages::ArrangeForTexts()
{
    const int gap = Units(0, 0, 3, 0).width();
    const int column = Control<QWidget>(kMaxImagesField)->x();
    // Starting at the column's own x keeps the shift at zero or above. Example: column at 200 px,
    // widest radio at x 30 with a 190 px text and a 6 px gap wants 226, so all nine controls move
    // 26 px right.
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
    // Without the restriction no limit applies, so none of the three radio buttons can be chosen.
    Enable({kLimitCount, kLimitAge, kLimitSize}, m_restrict != 0);
    // Unrestricted, no limit counts; the radio buttons keep their marks.
    Enable({kMaxImagesField, kMaxImagesUpDown, kImagesLabel}, m_restrict && m_limitCount);
    Enable({kMaxAgeField, kMaxAgeUpDown, kDaysLabel}, m_restrict && m_limitAge);
    Enable({kMaxSizeField, kMaxSizeUpDown, kMegabytesLabel}, m_restrict && m_limitSize);
    Enable({kStretchOnly20}, m_stretch != 0);
}

void CPropertyPageImages::OnSliderMoved()
{
    // Guards against slider moves from building or filling the controls before the page is
    // initialised.
    if (!IsInitialised())
        return;
    // Saves every control, not only the slider, and the label then shows the member as it was
    // stored.
    UpdateData(true);
    Control<QLabel>(kIntervalValue)->setText(QString::number(m_updateInterval));
}

void CPropertyPageImages::OnDeleteAll()
{
    const platform::MessageResult answer =
        platform::ShowMessageBox(window(), kDeleteQuestion, "", app::MessageIcon::Question,
                                 platform::MessageButtons::YesNo);
    // Any answer but Yes, including closing the box, leaves the database untouched.
    if (answer != platform::MessageResult::Yes)
        return;
    // At once, whatever becomes of the sheet.
    database::CImageDatabase::DeleteAll();
    emit databaseDeleted();
}

database::DatabaseLimit CPropertyPageImages::CurrentLimit() const
{
    // Trimmed text parsed as a whole number; empty or non-numeric text such as "abc" falls back to
    // the member UpdateData last accepted. The value is not range-checked here.
    auto number = [this](int id, int accepted) {
        bool ok = false;
        const long long value = Control<QLineEdit>(id)->text().trimmed().toLongLong(&ok);
        return ok ? value : accepted;
    };
    auto ticked = [this](int id) { return Control<QAbstractButton>(id)->isChecked(); };
    // The ticks come from the controls, not the members, so a limit chosen but not yet applied
    // already counts.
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

}
