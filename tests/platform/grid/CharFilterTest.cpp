/*
 * Checks the rules by which number and text edits take characters and turn typed arithmetic into a
 * value. Each test runs tables of cases through free functions: evaluateNumber reads a whole
 * expression, acceptEditChar and acceptNumberChar judge one key against the text, caret and
 * selection, and filterPastedText sifts a whole string. A CharSet carries the characters a field
 * admits; an empty one stands for no restriction.
 */
#include "GridTestSupport.h"
#include "platform/db/Field.h"
#include "platform/grid/CharFilter.h"
#include "platform/grid/NumberExpression.h"

#include <gtest/gtest.h>

using namespace grid;

TEST(NumberExpression, EvaluatesArithmeticAndRefusesTheRest)
{
    const struct {
        const char *text;
        // An empty optional means refusal: malformed text and a division by zero give no value,
        // not 0 or the part read so far. Results are compared exactly, which works because 1.75,
        // 2.5 and 0.5 are exact in binary.
        std::optional<double> value;
    } cases[] = {
        {"12", 12},          {"12*3+4", 40},    {"(1.5+2)/2", 1.75}, {"-3", -3},
        {"2*-3", -6},        {" 7 - 2 ", 5},    {"10/4", 2.5},       {"1+2*3", 7},
        {"", std::nullopt},  {"12+", std::nullopt}, {"1/0", std::nullopt}, {"(1+2", std::nullopt},
        {"abc", std::nullopt}, {"1..2", std::nullopt}, {".5", 0.5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evaluateNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(CharFilter, TypedCharactersFollowTheInHouseRules)
{
    const db::Field *text10 = nullptr;
    db::FieldDef def = dbtest::fieldDef("S10", db::FieldType::String, 10);
    db::ClientDataSet small;
    small.FieldDefs = {def, dbtest::fieldDef("I", db::FieldType::Integer), dbtest::fieldDef("F", db::FieldType::Float)};
    small.CreateDataSet();
    // The pointers refer to fields of small, so they are taken once it is created and must not
    // outlive it.
    text10 = &small.fieldAt(0);
    const db::Field *integer = &small.fieldAt(1);
    const db::Field *floating = &small.fieldAt(2);

    const struct {
        const db::Field *field;
        const char *text;
        // Positions count from 0. In "-3" a selection from 0 of length 2 covers the sign, so 5
        // replaces everything; the same caret without a selection would put 5 ahead of the minus.
        int caret, selStart, selLength;
        char ch;
        bool accepted;
        const char *why;
    } cases[] = {
        {text10, "0123456789", 10, 10, 0, 'x', false, "no eleventh character"},
        {text10, "0123456789", 3, 0, 3, 'x', true, "a selection is replaced"},
        {text10, "abc", 3, 3, 0, 'x', true, "room left"},
        {floating, "12", 2, 2, 0, '+', true, "an operator behind a digit"},
        {floating, "12+", 3, 3, 0, '-', false, "two operators in a row"},
        {floating, "12", 1, 1, 0, '.', true, "a separator among digits"},
        {floating, "1+2", 1, 1, 0, '*', false, "an operator in front of an operator"},
        {floating, "12", 2, 2, 0, 'x', false, "a letter in a number"},
        {integer, "-3", 0, 0, 0, '5', false, "nothing in front of a leading minus"},
        {integer, "-3", 0, 0, 2, '5', true, "unless it is selected"},
        {integer, "3", 1, 1, 0, '.', false, "no separator in an integer"},
        {integer, "3", 1, 1, 0, '\b', true, "backspace always"},
        {nullptr, "", 0, 0, 0, 'z', true, "no field, no set"},
    };
    for (const auto &c : cases) {
        TypedChar key{QString::fromUtf8(c.text), c.caret, c.selStart, c.selLength, QChar(c.ch)};
        EXPECT_EQ(acceptEditChar(key, c.field ? fieldValidChars(*c.field) : CharSet(), c.field), c.accepted) << c.why;
    }
    EXPECT_FALSE(fieldValidChars(*integer).contains(QChar(u'数'))) << "above 255 never in a set";
    EXPECT_TRUE(CharSet().accepts(QChar(u'数')));
    EXPECT_TRUE(isNumericEntry(fieldValidChars(*floating)));
    EXPECT_FALSE(isNumericEntry(fieldValidChars(*integer)));

    // A number edit: its own set, and the operator rule without the numeric-entry condition.
    EXPECT_TRUE(acceptNumberChar({QStringLiteral("12"), 2, 2, 0, QChar(u'*')}, numberEditChars()));
    EXPECT_FALSE(acceptNumberChar({QStringLiteral("12*"), 3, 3, 0, QChar(u'/')}, numberEditChars()));
    EXPECT_FALSE(acceptNumberChar({QStringLiteral("12"), 2, 2, 0, QChar(u'a')}, numberEditChars()));
}

TEST(CharFilter, PastedTextIsFiltered)
{
    const struct {
        // Repeats go as well as foreign characters: "1++2..5" loses its second plus and second dot
        // and becomes "1+2.5".
        CharSet chars;
        const char *pasted;
        const char *kept;
    } cases[] = {
        {CharSet::of(u"+-0123456789"), "a1b2-3 x", "12-3"},
        {CharSet::of(u"+-0123456789."), "1++2..5", "1+2.5"},
        {CharSet(), "anything 中文", "anything 中文"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(filterPastedText(QString::fromUtf8(c.pasted), c.chars), QString::fromUtf8(c.kept)) << c.pasted;
    // Text holding no number gives 0, while blanks round a number are dropped.
    EXPECT_EQ(numberPasteText(QStringLiteral("abc")), QStringLiteral("0"));
    EXPECT_EQ(numberPasteText(QStringLiteral(" 12.5 ")), QStringLiteral("12.5"));
}
