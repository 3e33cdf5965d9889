/*
 * Builds a settings page from child controls placed in dialog units, and binds each control to an
 * int member and a stored setting. Bind fills the members with defaults, the first show reads the
 * stored values into them, and UpdateData drives DoDataExchange to copy members into controls or
 * controls back into members. That copy goes through an Exchange that skips every call after its
 * first refused value. OnOK copies the controls and writes the settings. Number fields are watched
 * for losing focus, where their text is checked, clamped to the field's range and shown again.
 */
#include "config/CPropertyPage.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolTip>

#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "app/TextTables.h"
#include "config/CNumericEdit.h"
#include "config/CUpDownCtrl.h"
#include "config/DialogTexts.h"
#include "widgets/DialogUnits.h"
#include "platform/MessageBox.h"
#include "platform/TranslateWindow.h"

namespace config {

namespace {

// English keys for the translator; %1 and %2 take the bounds.
constexpr const char* kRangeMessage = "Please enter an integer between %1 and %2.";
constexpr const char* kIntegerMessage = "Please enter an integer.";
constexpr int kToolTipWidth = 350;

// Breaks `text` into lines of at most `width` pixels, at blanks; a word longer
// than a line stands alone.
QString WrapText(const QString& text, const QFontMetrics& metrics, int width)
{
    // Lines are built word by word. For example, if "ab cd" fits the width and "ab cd ef" does
    // not, the result is "ab cd\nef". Splitting only at blanks keeps existing line breaks inside
    // words.
    QString wrapped;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            wrapped += line + QLatin1Char('\n');
            line = word;
        } else {
            line = candidate;
        }
    }
    return wrapped + line;
}

// The whole number in `text`, or nothing.
std::optional<long long> ParseInteger(const QString& text)
{
    // Parsed as long long, so "5000000000" still counts as a number and is refused as out of range
    // rather than as no integer.
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

}

// --- exchange ---

void CPropertyPage::Exchange::Check(QAbstractButton* button, int& member)
{
    // Once one value is refused, every later call of the same exchange does nothing, so members
    // bound after it keep their values.
    if (m_failed || !button)
        return;
    if (m_save) {
        member = button->isChecked() ? 1 : 0;
        return;
    }
    // An exclusive group keeps its checked button; unchecking it needs the group
    // to let go for a moment.
    QButtonGroup* group = button->group();
    // Restoring exclusivity after setChecked(false) leaves the group with no button checked.
    const bool exclusive = group && group->exclusive();
    if (exclusive && member == 0 && button->isChecked())
        group->setExclusive(false);
    button->setChecked(member != 0);
    if (exclusive)
        group->setExclusive(true);
}

void CPropertyPage::Exchange::Number(QLineEdit* field, int& member, int lower, int upper)
{
    if (m_failed || !field)
        return;
    if (!m_save) {
        field->setText(QString::number(member));
        return;
    }
    // On loading, the member's number replaces the text unchecked. Only saving checks it against
    // the setting's bounds.
    const std::optional<long long> value = ParseInteger(field->text());
    std::string message;
    if (!value) {
        message = app::CTranslator::Global().Translate(kIntegerMessage);
    } else if (*value < lower || *value > upper) {
        QString text = TranslatedText(kRangeMessage).arg(lower).arg(upper);
        message = text.toLatin1().toStdString();
    } else {
        member = static_cast<int>(*value);
        return;
    }
    // The message box has the page's window as parent.
    m_failed = true;
    platform::ShowMessageBox(m_page->window(), message, "", app::MessageIcon::Exclamation);
    // This is false while a field is being left, so the refusal does not drag the focus back to
    // it.
    if (m_focusOnFailure) {
        field->setFocus();
        field->selectAll();
    }
}

void CPropertyPage::Exchange::Slider(QSlider* slider, int& member)
{
    if (m_failed || !slider)
        return;
    if (m_save) {
        member = slider->value();
        return;
    }
    // Filling the controls is no change by the user.
    const QSignalBlocker quiet(slider);
    slider->setValue(member);
}

void CPropertyPage::Exchange::Choice(QComboBox* choice, int& member)
{
    if (m_failed || !choice)
        return;
    if (m_save) {
        // currentIndex is -1 when nothing is selected; that is stored as 0.
        member = std::max(0, choice->currentIndex());
        return;
    }
    // activated is emitted only for a user's choice, so this needs no blocker, unlike the slider.
    choice->setCurrentIndex(member);
}

// --- page ---

CPropertyPage::CPropertyPage(const char* title, QWidget* parent) : QWidget(parent), m_title(title)
{
    app::RegisterDialogTexts(app::CTranslator::Global());
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::EnsureInitialised()
{
    if (m_initialised)
        return;
    // This is set before the steps, so a show during them does not start them again. Settings are
    // read before OnInitDialog so it sees stored values, and translation comes before fitting so
    // the translated texts are measured.
    m_initialised = true;
    ReadSettings();
    OnInitDialog();
    platform::TranslateWindow(this, app::CTranslator::GetTextLanguage());
    ArrangeForTexts();
    FitTexts();
}

void CPropertyPage::FitTexts()
{
    // Every page is 220 dialog units wide, or as wide as the sheet makes it.
    const int margin = Units(0, 0, 4, 4).width();
    // The margin and both widths are in pixels. Say the margin is 6, a control's left is 10 and
    // its right is 59, and it wants 80. Right-aligned, its left becomes max(6, 59 - 80 + 1) = 6.
    // Otherwise its width becomes min(80, pageWidth - 6 - 10).
    const int pageWidth = std::max(Units(0, 0, 220, 0).width(), m_roomWidth);
    auto fit = [margin, pageWidth](QWidget* control, bool toTheLeft) {
        const int wanted = control->sizeHint().width();
        QRect rect = control->geometry();
        if (wanted <= rect.width())
            return;
        if (toTheLeft)
            rect.setLeft(std::max(margin, rect.right() - wanted + 1));
        else
            rect.setWidth(std::min(wanted, pageWidth - margin - rect.left()));
        control->setGeometry(rect);
    };
    // The page's own frame (a group box without text) takes the room as well.
    for (QGroupBox* group : findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        // Its width is pageWidth less twice its x, the same gap on both sides.
        if (group->title().isEmpty())
            group->resize(pageWidth - 2 * group->x(), group->height());
    }
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        fit(label, (label->alignment() & Qt::AlignRight) != 0);
    for (QAbstractButton* button : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        fit(button, false);
}

void CPropertyPage::showEvent(QShowEvent* event)
{
    EnsureInitialised();
    QWidget::showEvent(event);
}

void CPropertyPage::Bind(std::vector<Binding> bindings)
{
    m_bindings = std::move(bindings);
    // Members start from the defaults, so write-only bindings and settings without a stored value
    // keep them.
    for (const Binding& binding : m_bindings)
        *binding.member = binding.setting->intDefault();
}

void CPropertyPage::ReadSettings()
{
    // ReadValue passes the current member as the fallback for a missing entry.
    for (const Binding& binding : m_bindings) {
        if (binding.how == Bound::WriteOnly)
            continue;
        *binding.member = ReadValue(*binding.setting, *binding.member);
        // A list has no entry for a value outside its range: it shows the default.
        const app::SettingDef& setting = *binding.setting;
        if (binding.how == Bound::Choice && (*binding.member < setting.min || *binding.member > setting.max))
            *binding.member = setting.intDefault();
    }
}

void CPropertyPage::DoDataExchange(Exchange& dx)
{
    // Bindings are exchanged in their order, so the first refused field is the one a message
    // names.
    for (const Binding& binding : m_bindings) {
        switch (binding.how) {
        case Bound::Check:
            dx.Check(Control<QAbstractButton>(binding.control), *binding.member);
            break;
        case Bound::Number:
            dx.Number(Control<QLineEdit>(binding.control), *binding.member, binding.setting->min,
                      binding.setting->max);
            break;
        case Bound::Slider:
            dx.Slider(Control<QSlider>(binding.control), *binding.member);
            break;
        case Bound::Choice:
            dx.Choice(Control<QComboBox>(binding.control), *binding.member);
            break;
        case Bound::WriteOnly:
            break;
        }
    }
}

void CPropertyPage::WriteSettings() const
{
    for (const Binding& binding : m_bindings) {
        // Bindings marked writtenByPage are skipped here.
        if (!binding.writtenByPage)
            app::CSettingsStore::Write(*binding.setting, *binding.member);
    }
}

void CPropertyPage::OnOK()
{
    // Settings are written whether or not the copy refused a value; refused members keep their
    // last values.
    UpdateData(true);
    WriteSettings();
}

bool CPropertyPage::UpdateData(bool save)
{
    // A refusal's message box takes the focus from the field: that is no leaving
    // of the field, and its check must not run (and refuse) a second time.
    const QScopedValueRollback exchanging(m_exchanging, true);
    // Focus moves to a refused field only outside OnNumberFieldLeft.
    Exchange dx(this, save, !m_leavingField);
    DoDataExchange(dx);
    return !dx.Failed();
}

bool CPropertyPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        // This runs only for fields registered by AddNumberField. Nested focus changes during an
        // exchange or a leave are ignored.
        if (field && !m_leavingField && !m_exchanging && RangeOf(field))
            OnNumberFieldLeft(field);
    }
    // The event is never consumed; the field still handles its focus loss.
    return QWidget::eventFilter(watched, event);
}

const CPropertyPage::NumberRange* CPropertyPage::RangeOf(const QLineEdit* field) const
{
    const auto found =
        std::find_if(m_ranges.begin(), m_ranges.end(), [field](const NumberRange& r) { return r.field == field; });
    return found == m_ranges.end() ? nullptr : &*found;
}

void CPropertyPage::OnNumberFieldLeft(QLineEdit* field)
{
    // This flag keeps the message boxes' focus changes from re-entering here and keeps the focus
    // off the refused field.
    m_leavingField = true;
    // The members keep their values where the copy is refused.
    UpdateData(true);
    const NumberRange* range = RangeOf(field);
    if (const std::optional<long long> value = ParseInteger(field->text())) {
        // RangeOf cannot be null here, because eventFilter checked it. For a range of 1 to 100,
        // "250" first meets the setting's range message if the setting's bounds also refuse it,
        // and then becomes "100".
        const long long corrected = std::clamp<long long>(*value, range->lower, range->upper);
        field->setText(QString::number(corrected));
        // The corrected field is copied into its member with the others.
        UpdateData(true);
    }
    // Writes the members back, so unparseable text such as "abc" is replaced by the member's last
    // number.
    UpdateData(false);
    m_leavingField = false;
}

// --- builders ---

QRect CPropertyPage::Units(int x, int y, int width, int height) const
{
    return widgets::DialogRect(this, x, y, width, height);
}

QLabel* CPropertyPage::AddLabel(int id, const char* text, QRect units, Qt::Alignment align)
{
    auto* label = new QLabel(QString::fromLatin1(text), this);
    // The id becomes the object name; id 0 leaves the label unnamed.
    if (id != 0)
        label->setObjectName(QString::number(id));
    label->setGeometry(Units(units.x(), units.y(), units.width(), units.height()));
    label->setAlignment(align | Qt::AlignTop);
    return label;
}

template <typename Button>
Button* CPropertyPage::AddButton(int id, const char* text, QRect units)
{
    auto* button = new Button(QString::fromLatin1(text), this);
    button->setObjectName(QString::number(id));
    button->setGeometry(Units(units.x(), units.y(), units.width(), units.height()));
    // clicked comes only from the user, not from setChecked, so loading the page does not mark it
    // modified.
    connect(button, &QAbstractButton::clicked, this, &CPropertyPage::modified);
    return button;
}

QCheckBox* CPropertyPage::AddCheck(int id, const char* text, QRect units)
{
    return AddButton<QCheckBox>(id, text, units);
}

QRadioButton* CPropertyPage::AddRadio(int id, const char* text, QRect units)
{
    return AddButton<QRadioButton>(id, text, units);
}

QLineEdit* CPropertyPage::AddNumberField(int id, int upDownId, QRect units, int lower, int upper)
{
    auto* field = new CNumericEdit(this);
    field->SetMaxWholeDigits(CNumericEdit::kDefaultWholeDigits);
    field->SetMaxDecimalPlaces(CNumericEdit::kDefaultDecimalPlaces);
    field->setObjectName(QString::number(id));
    field->setGeometry(Units(units.x(), units.y(), units.width(), units.height()));
    // This lets eventFilter see the field lose focus.
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, &CPropertyPage::modified);
    auto* upDown = new CUpDownCtrl(this);
    upDown->setObjectName(QString::number(upDownId));
    upDown->SetBuddy(field);
    upDown->SetRange(lower, upper);
    // A step changes the text without an edit by the user: a change all the same.
    connect(upDown, &CUpDownCtrl::stepped, this, &CPropertyPage::modified);
    // The range kept here is the one OnNumberFieldLeft clamps to.
    m_ranges.push_back({field, lower, upper});
    return field;
}

QSlider* CPropertyPage::AddSlider(int id, QRect units, int lower, int upper, int tickInterval)
{
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QString::number(id));
    slider->setGeometry(Units(units.x(), units.y(), units.width(), units.height()));
    slider->setRange(lower, upper);
    slider->setTickPosition(QSlider::TicksAbove);
    slider->setTickInterval(tickInterval);
    slider->setPageStep(tickInterval);
    // valueChanged also fires for programmatic values, which is why Exchange::Slider blocks
    // signals while loading.
    connect(slider, &QSlider::valueChanged, this, &CPropertyPage::modified);
    return slider;
}

QComboBox* CPropertyPage::AddChoice(int id, QRect units, std::initializer_list<const char*> entries)
{
    auto* choice = new QComboBox(this);
    choice->setObjectName(QString::number(id));
    for (const char* entry : entries)
        choice->addItem(TranslatedText(entry));
    QRect rect = Units(units.x(), units.y(), units.width(), units.height());
    // The box is widened to its size hint so the longest translated entry fits.
    rect.setWidth(std::max(rect.width(), choice->sizeHint().width()));
    choice->setGeometry(rect);
    connect(choice, &QComboBox::activated, this, &CPropertyPage::modified);
    return choice;
}

void CPropertyPage::AddGroup(const char* text, QRect units)
{
    auto* group = new QGroupBox(QString::fromLatin1(text), this);
    group->setGeometry(Units(units.x(), units.y(), units.width(), units.height()));
    // Moves the group box below its sibling controls so they stay visible and clickable over it.
    group->lower();
}

void CPropertyPage::AddToolTip(int id, const char* english)
{
    auto* control = Control<QWidget>(id);
    if (!control)
        return;
    // Wrapped at 350 pixels of the tooltip font; an id without a control gets nothing.
    control->setToolTip(WrapText(TranslatedText(english), QFontMetrics(QToolTip::font()), kToolTipWidth));
}

int CPropertyPage::ReadValue(const app::SettingDef& setting, int current)
{
    return app::CSettingsStore::GetProfileInt(setting.section, setting.key, current);
}

void CPropertyPage::Enable(std::initializer_list<int> ids, bool enabled)
{
    for (const int id : ids) {
        if (auto* control = Control<QWidget>(id))
            control->setEnabled(enabled);
    }
}

}
