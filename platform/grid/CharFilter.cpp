/*
 * Decides which typed or pasted characters an edit takes. A field's own character list, or else
 * one derived from its type, becomes a CharSet, and the two accept functions test each key against
 * that set before the operator rule; acceptEditChar then adds limits from the field's type and
 * size. Pasted text takes a separate path that drops characters or reads a number. No state is
 * kept between calls, so the caller passes the text, caret and selection with each key.
 */
#include "platform/grid/CharFilter.h"

#include "platform/db/Field.h"

namespace grid {

namespace {

bool isIntegerType(db::FieldType t)
{
    return t == db::FieldType::Smallint || t == db::FieldType::Integer || t == db::FieldType::Largeint
           || t == db::FieldType::AutoInc;
}

bool isFloatType(db::FieldType t)
{
    return t == db::FieldType::Float || t == db::FieldType::Currency || t == db::FieldType::BCD
           || t == db::FieldType::FMTBcd;
}

bool operatorRuleRefuses(const TypedChar &key)
{
    if (key.caret == 0 || !isOperatorChar(key.ch))
        return false;
    if (key.caret - 1 < key.text.size() && isOperatorChar(key.text.at(key.caret - 1)))
        return true;
    // With no selection QLineEdit reports a start of -1, so the sum is -1 and the right-hand
    // neighbour is not tested.
    const int after = key.selStart + key.selLength;
    return after >= 0 && after < key.text.size() && isOperatorChar(key.text.at(after));
}

}  // namespace

CharSet CharSet::of(QStringView chars)
{
    CharSet s;
    for (QChar c : chars)
        s.add(c);
    return s;
}

QChar decimalSeparator()
{
    // Texts of amounts are written with "." whatever the desktop's locale.
    return QLatin1Char('.');
}

QString fieldValidCharList(const db::Field &field)
{
    if (!field.validChars().isEmpty())
        return field.validChars();
    const db::FieldType t = field.dataType();
    if (isIntegerType(t))
        return QStringLiteral("+-0123456789");
    if (isFloatType(t))
        return QStringLiteral("+-0123456789eE") + decimalSeparator();
    // Empty becomes an empty CharSet, which accepts everything.
    return {};
}

CharSet fieldValidChars(const db::Field &field)
{
    return CharSet::of(fieldValidCharList(field));
}

CharSet numberEditChars()
{
    CharSet s = CharSet::of(u"0123456789()*+-/");
    s.add(decimalSeparator());
    return s;
}

bool isOperatorChar(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('*') || c == QLatin1Char('+')
           || c == QLatin1Char('-') || c == QLatin1Char('/') || c == decimalSeparator();
}

bool isNumericEntry(const CharSet &chars)
{
    // An empty set contains nothing, so an unrestricted edit is not numeric.
    return chars.contains(decimalSeparator()) && !chars.contains(QLatin1Char('a'));
}

bool acceptEditChar(const TypedChar &key, const CharSet &chars, const db::Field *field)
{
    const QChar ch = key.ch;
    // Control characters, those below 32, pass even when the set lacks them.
    if (ch.unicode() >= 32 && !chars.accepts(ch))
        return false;
    if (isNumericEntry(chars) && operatorRuleRefuses(key))
        return false;
    if (!field || ch == QLatin1Char('\b'))
        return true;
    const db::FieldType t = field->dataType();
    // The selection will be replaced, so it does not count: at size 10, a full text with 3
    // selected counts as 7 and takes the key.
    if (t == db::FieldType::String || t == db::FieldType::WideString)
        return !(field->size() > 0 && key.text.size() - key.selLength >= field->size());
    if (t == db::FieldType::Smallint || t == db::FieldType::Integer || isFloatType(t)) {
        if (ch == QLatin1Char('.') && (t == db::FieldType::Smallint || t == db::FieldType::Integer))
            return false;
        // With a selection the key may replace the minus itself, so it passes.
        if (key.text.startsWith(QLatin1Char('-')) && key.caret == 0 && key.selLength == 0)
            return false;
    }
    return true;
}

bool acceptNumberChar(const TypedChar &key, const CharSet &chars)
{
    if (key.ch.unicode() >= 32 && !chars.accepts(key.ch))
        return false;
    return !operatorRuleRefuses(key);
}

QString filterPastedText(const QString &text, const CharSet &chars)
{
    const bool numeric = isNumericEntry(chars);
    QString out;
    for (QChar c : text) {
        if (!chars.accepts(c))
            continue;
        // Compares with what was kept, not with the source: if spaces are refused, "1+ +2" gives
        // "1+2", while "1+-2" stays whole.
        if (numeric && isOperatorChar(c) && out.endsWith(c))
            continue;
        out += c;
    }
    return out;
}

QString numberPasteText(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Fifteen significant digits without trailing zeros: "1234.50" gives "1234.5", and "abc" gives
    // "0".
    return QString::number(ok ? v : 0.0, 'g', 15);
}

}  // namespace grid
