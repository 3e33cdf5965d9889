#pragma once

#include <QChar>
#include <QLineEdit>
#include <QString>

namespace config {

// An edit field that holds only a signed decimal number: typing is filtered
// character by character, and whatever arrives otherwise (paste, cut, deletion,
// setText) is reduced to digits, the negative sign and the decimal symbol.
// The sign and the decimal symbol are the user's locale's ("-" and "." where the
// locale gives no single character). Window thread only.
class CNumericEdit : public QLineEdit {
    Q_OBJECT

public:
    // The limits the settings pages use for every number field.
    static constexpr int kDefaultWholeDigits = 9;
    static constexpr int kDefaultDecimalPlaces = 4;

    explicit CNumericEdit(QWidget* parent = nullptr);

    // The most digits before the decimal symbol; at least 1.
    void SetMaxWholeDigits(int digits);
    int GetMaxWholeDigits() const { return m_maxWholeDigits; }
    // The most digits after it; 0 refuses the decimal symbol.
    void SetMaxDecimalPlaces(int places);
    int GetMaxDecimalPlaces() const { return m_maxDecimalPlaces; }
    void SetNegativeAllowed(bool allowed) { m_negativeAllowed = allowed; }
    bool IsNegativeAllowed() const { return m_negativeAllowed; }

    // Replaces the locale's symbols (tests, or a field that must read a fixed format).
    void SetSymbols(QChar negativeSign, QChar decimalSymbol);
    QChar GetNegativeSign() const { return m_negativeSign; }
    QChar GetDecimalSymbol() const { return m_decimalSymbol; }

    // Applies the typing rules to one typed character at the caret, as a key press
    // would, and reports a change with textEdited; returns false when the
    // character is refused (the text is unchanged).
    bool TypeCharacter(QChar character);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Keeps digits, the sign and the decimal symbol; restores caret and selection
    // when something was removed.
    void Reduce();
    bool TypeSign(QString& text, int& caret) const;
    bool TypeDecimalSymbol(QString& text, int& caret) const;
    bool TypeDigit(QString& text, int& caret, QChar digit) const;

    int m_maxWholeDigits = kDefaultWholeDigits;
    int m_maxDecimalPlaces = kDefaultDecimalPlaces;
    bool m_negativeAllowed = true;
    QChar m_negativeSign;
    QChar m_decimalSymbol;
    bool m_reducing = false;
};

}
