#pragma once

#include <initializer_list>
#include <vector>

#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace app {
struct SettingDef;
}

namespace config {

class CUpDownCtrl;

// The base of the settings pages: builds the controls from dialog units, reads the
// page's settings when it is first shown, exchanges the values between controls
// and members with the range checks of the number fields, and reports every change
// so the sheet can enable Apply. A page that was never shown writes nothing.
//
// Each page names its settings once, in a table of bindings (control, setting,
// member): the defaults, the reading, the exchange and the writing all walk it.
// Window thread only.
class CPropertyPage : public QWidget {
    Q_OBJECT

public:
    // `title` is the English page title; the sheet shows it translated.
    explicit CPropertyPage(const char* title, QWidget* parent = nullptr);
    ~CPropertyPage() override;

    const char* Title() const { return m_title; }
    bool IsInitialised() const { return m_initialised; }
    // Runs OnInitDialog unless it ran already.
    void EnsureInitialised();
    // The width in pixels the sheet gives its pages; texts may use all of it.
    void SetRoomWidth(int pixels) { m_roomWidth = pixels; }

    // Copies the controls into the members (`save`) or the members into the
    // controls. Saving tests each number against its range and refuses, with the
    // range message, the first one outside it or not a whole number; false then,
    // and the remaining values are not copied.
    bool UpdateData(bool save);
    // Leaving the page: false (the page stays) when a number is refused.
    bool OnKillActive() { return UpdateData(true); }
    // Confirmation (OK and Apply): copies the controls into the members and writes
    // every bound member to its setting. Only for initialised pages.
    virtual void OnOK();

    // The control with id `id` (its object name); nullptr when there is none.
    template <typename T>
    T* Control(int id) const
    {
        return findChild<T*>(QString::number(id));
    }

signals:
    // A control changed: the sheet enables Apply.
    void modified();

protected:
    // How a member reaches its control.
    enum class Bound {
        Check,     // a check box or radio button: 0 or 1
        Number,    // a number field, refused outside the setting's range
        Slider,
        Choice,    // a drop-down list: the index of the chosen entry
        WriteOnly, // no control and never read: the page always writes the member
    };
    // One setting of the page. `member` must live as long as the page.
    struct Binding {
        Bound how;
        int control; // 0 for WriteOnly
        const app::SettingDef* setting;
        int* member;
        // The page writes this one itself, where applying it has to do more.
        bool writtenByPage = false;
    };
    // Sets the page's table (once, in the page's constructor) and gives every
    // member its default. The table's order is the exchange order: the first
    // refused number is the one reported.
    void Bind(std::vector<Binding> bindings);

    // Fills the controls from the members once the settings are read; runs when the
    // page is first shown.
    virtual void OnInitDialog() = 0;
    // Copies values between the controls and the members, in either direction:
    // the table, and whatever a page adds.
    class Exchange;
    virtual void DoDataExchange(Exchange& dx);
    // Writes every bound member to its setting, except those the page writes.
    void WriteSettings() const;
    // Applies the page's enabling rules.
    virtual void ApplyRules() {}
    // Moves controls so that the translated texts have room, where widening a text
    // alone would run it into its neighbour. Runs once, after the translation and
    // before the texts are fitted.
    virtual void ArrangeForTexts() {}

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Control builders; positions in dialog units. Each control gets its id as
    // object name (ids repeat across pages, never within one).
    QRect Units(int x, int y, int width, int height) const;
    QLabel* AddLabel(int id, const char* text, QRect units, Qt::Alignment align = Qt::AlignLeft);
    QCheckBox* AddCheck(int id, const char* text, QRect units);
    QRadioButton* AddRadio(int id, const char* text, QRect units);
    // A number field with its up-down control; `lower`..`upper` is the field's range.
    QLineEdit* AddNumberField(int id, int upDownId, QRect units, int lower, int upper);
    QSlider* AddSlider(int id, QRect units, int lower, int upper, int tickInterval);
    // A drop-down list of `entries` (English; shown translated), at least as wide
    // as its longest entry.
    QComboBox* AddChoice(int id, QRect units, std::initializer_list<const char*> entries);
    // A group box; the controls it frames remain the page's direct children.
    void AddGroup(const char* text, QRect units);
    // The tooltip of control `id`, translated, wrapped at 350 pixels.
    void AddToolTip(int id, const char* english);
    // The stored value of `setting`, or `current` when none is stored.
    static int ReadValue(const app::SettingDef& setting, int current);
    // Sets the enabled state of each control of `ids`.
    void Enable(std::initializer_list<int> ids, bool enabled);

private:
    // A check box or radio button whose clicks count as changes.
    template <typename Button>
    Button* AddButton(int id, const char* text, QRect units);
    // Widens labels and buttons whose (translated) text is wider than the room the
    // layout gives them: right-aligned ones to the left, the others to the right,
    // never beyond the page. The layout was made for a narrower font.
    void FitTexts();
    // A number field was left: copy, correct to the range, copy back.
    void OnNumberFieldLeft(QLineEdit* field);
    struct NumberRange {
        QLineEdit* field;
        int lower, upper;
    };
    const NumberRange* RangeOf(const QLineEdit* field) const;

    // Replaces each member that has a stored value with it.
    void ReadSettings();

    const char* m_title;
    std::vector<Binding> m_bindings;
    bool m_initialised = false;
    bool m_leavingField = false;
    bool m_exchanging = false;
    int m_roomWidth = 0;
    std::vector<NumberRange> m_ranges;
};

// The exchange of one UpdateData run. Numbers are checked against their range
// when saving; the first refusal shows its message and stops the run.
class CPropertyPage::Exchange {
public:
    // `focusOnFailure`: a refused field takes the focus with its text selected.
    Exchange(QWidget* page, bool save, bool focusOnFailure)
        : m_page(page), m_save(save), m_focusOnFailure(focusOnFailure)
    {
    }
    bool Saving() const { return m_save; }
    bool Failed() const { return m_failed; }

    void Check(QAbstractButton* button, int& member);
    void Number(QLineEdit* field, int& member, int lower, int upper);
    void Slider(QSlider* slider, int& member);
    void Choice(QComboBox* choice, int& member);

private:
    QWidget* m_page;
    bool m_save;
    bool m_focusOnFailure;
    bool m_failed = false;
};

}
