#pragma once

#include <QString>

#include <bitset>

namespace db {
class Field;
}

namespace grid {

// A set of the characters 0 to 255 that an edit accepts; an empty set accepts
// everything, and a character above 255 is never in a non-empty set.
class CharSet {
public:
    CharSet() = default;
    static CharSet of(QStringView chars);
    bool isEmpty() const { return m_bits.none(); }
    bool contains(QChar c) const { return c.unicode() < 256 && m_bits.test(c.unicode()); }
    void add(QChar c)
    {
        if (c.unicode() < 256)
            m_bits.set(c.unicode());
    }
    bool accepts(QChar c) const { return isEmpty() || contains(c); }

private:
    std::bitset<256> m_bits;
};

QChar decimalSeparator();
// The field's own valid characters when it has them; else signs and digits for integer fields; with the decimal separator and the
// exponent letters for floating-point ones; empty (anything) for the rest.
CharSet fieldValidChars(const db::Field &field);
// The characters a field takes as text: its own list, else its type's.
QString fieldValidCharList(const db::Field &field);
// The digits, "()*+-/" and the decimal separator.
CharSet numberEditChars();
bool isOperatorChar(QChar c);
// Valid characters that hold the decimal separator but not the letter "a".
bool isNumericEntry(const CharSet &chars);

// A key typed into a line edit: the text before it, the caret, the selection.
struct TypedChar {
    QString text;
    int caret = 0;
    int selStart = 0;
    int selLength = 0;
    QChar ch;
};

// The in-house rules for a typed character of a text edit: the valid
// characters, no two operators in a row in a numeric entry, the field's size,
// no "." in an integer field, nothing in front of a leading "-".
bool acceptEditChar(const TypedChar &key, const CharSet &chars, const db::Field *field);
// The same for a number edit: the valid characters and the operator rule
// whenever the caret is not at the start.
bool acceptNumberChar(const TypedChar &key, const CharSet &chars);
// Pasted text with the characters the set refuses dropped, and in a numeric
// entry an operator dropped right behind the same operator.
QString filterPastedText(const QString &text, const CharSet &chars);
// What a number edit pastes: the trimmed text read as a number, 0 when it is none.
QString numberPasteText(const QString &text);

}  // namespace grid
