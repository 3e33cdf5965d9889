#include "config/CNumericEdit.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLocale>

namespace config {

namespace {

// The locale's symbol when it is one character, else the fallback: some locales
// give a sign with direction marks around it, which a number field cannot hold.
QChar SingleCharacter(const QString& symbol, QChar fallback)
{
    return symbol.size() == 1 ? symbol.front() : fallback;
}

bool IsDigit(QChar character)
{
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

int CountDigits(const QString& text, int begin, int end)
{
    return static_cast<int>(std::count_if(text.begin() + begin, text.begin() + end, IsDigit));
}

}

CNumericEdit::CNumericEdit(QWidget* parent)
    : QLineEdit(parent),
      m_negativeSign(SingleCharacter(QLocale::system().negativeSign(), QLatin1Char('-'))),
      m_decimalSymbol(SingleCharacter(QLocale::system().decimalPoint(), QLatin1Char('.')))
{
    // Paste, cut, deletion and setText all end in a text change.
    connect(this, &QLineEdit::textChanged, this, &CNumericEdit::Reduce);
}

void CNumericEdit::SetMaxWholeDigits(int digits)
{
    m_maxWholeDigits = std::max(1, digits);
}

void CNumericEdit::SetMaxDecimalPlaces(int places)
{
    m_maxDecimalPlaces = std::max(0, places);
}

void CNumericEdit::SetSymbols(QChar negativeSign, QChar decimalSymbol)
{
    m_negativeSign = negativeSign;
    m_decimalSymbol = decimalSymbol;
    Reduce();
}

bool CNumericEdit::TypeCharacter(QChar character)
{
    QString text = this->text();
    int caret = cursorPosition();
    if (hasSelectedText()) {
        caret = selectionStart();
        text.remove(caret, selectedText().size());
    }

    bool typed = false;
    if (character == m_negativeSign)
        typed = TypeSign(text, caret);
    else if (character == m_decimalSymbol)
        typed = TypeDecimalSymbol(text, caret);
    else if (IsDigit(character))
        typed = TypeDigit(text, caret, character);
    if (!typed)
        return false;

    const bool changed = text != this->text();
    if (changed)
        setText(text);
    setCursorPosition(caret);
    // setText is no edit by the user; a typed character is.
    if (changed)
        emit textEdited(this->text());
    return true;
}

void CNumericEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool plainCharacter = typed.size() == 1 && typed.front().isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!plainCharacter) {
        // Backspace, Delete, the caret keys and the shortcuts; the text change that
        // follows is reduced.
        QLineEdit::keyPressEvent(event);
        return;
    }
    TypeCharacter(typed.front());
    event->accept();
}

void CNumericEdit::Reduce()
{
    if (m_reducing)
        return;
    const QString current = text();
    QString reduced;
    reduced.reserve(current.size());
    for (QChar character : current) {
        if (IsDigit(character) || character == m_negativeSign || character == m_decimalSymbol)
            reduced += character;
    }
    if (reduced == current)
        return;

    const int caret = cursorPosition();
    const int selection = selectionStart();
    const int selected = static_cast<int>(selectedText().size());
    m_reducing = true;
    setText(reduced);
    m_reducing = false;
    const int length = static_cast<int>(reduced.size());
    if (selection >= 0 && selected > 0 && selection < length)
        setSelection(selection, std::min(selected, length - selection));
    else
        setCursorPosition(std::min(caret, length));
}

// The sign typed at the very start is inserted there (or stepped over when it is
// there already); typed anywhere else it toggles the number's sign and the caret
// stays on the same digit.
bool CNumericEdit::TypeSign(QString& text, int& caret) const
{
    if (!m_negativeAllowed)
        return false;
    const bool negative = text.startsWith(m_negativeSign);
    if (caret == 0) {
        if (!negative)
            text.insert(0, m_negativeSign);
        caret = 1;
        return true;
    }
    if (negative) {
        text.remove(0, 1);
        --caret;
    } else {
        text.insert(0, m_negativeSign);
        ++caret;
    }
    return true;
}

// A number has one decimal symbol: typed again, it moves the caret behind it.
bool CNumericEdit::TypeDecimalSymbol(QString& text, int& caret) const
{
    const int existing = static_cast<int>(text.indexOf(m_decimalSymbol));
    if (existing >= 0) {
        caret = existing + 1;
        return true;
    }
    if (m_maxDecimalPlaces == 0)
        return false;
    if (caret == 0 && text.startsWith(m_negativeSign))
        caret = 1;
    text.insert(caret, m_decimalSymbol);
    ++caret;
    return true;
}

// A digit goes in while its part (whole digits or decimal places) has room; in a
// full part it overwrites the digit behind the caret, and at the end of a full
// part it is refused.
bool CNumericEdit::TypeDigit(QString& text, int& caret, QChar digit) const
{
    const int signLength = text.startsWith(m_negativeSign) ? 1 : 0;
    caret = std::max(caret, signLength);
    const int length = static_cast<int>(text.size());
    const int decimal = static_cast<int>(text.indexOf(m_decimalSymbol));
    const bool wholePart = decimal < 0 || caret <= decimal;
    const int partBegin = wholePart ? signLength : decimal + 1;
    const int partEnd = wholePart && decimal >= 0 ? decimal : length;
    const int limit = wholePart ? m_maxWholeDigits : m_maxDecimalPlaces;

    if (CountDigits(text, partBegin, partEnd) < limit) {
        text.insert(caret, digit);
        ++caret;
        return true;
    }
    if (caret >= partEnd || !IsDigit(text[caret]))
        return false;
    text[caret] = digit;
    ++caret;
    return true;
}

}
