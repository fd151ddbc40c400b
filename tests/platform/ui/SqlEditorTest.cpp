// The SQL editors' colouring, line by line with what a line leaves open, and
// their find and replace on a real editor.
#include "../report/ReportTestSupport.h"
#include "platform/ui/SqlHighlighter.h"
#include "platform/ui/TextReplaceDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ui::SqlLineState;
using ui::SqlToken;

// A line, its coloured words (text and kind, in order) and the state it leaves.
struct Line
{
    const char *text;
    // The state left by the line above. Each row names its own, so the rows do not depend on one
    // another.
    SqlLineState before;
    // Text that stays uncoloured is not listed, so a plain name such as Hpdan must give no span at
    // all.
    std::vector<std::pair<const char *, SqlToken>> expected;
    SqlLineState after;
};

// Every row is scanned by itself: the state goes into sqlSpans and comes back changed, and both
// the spans and that state are compared.
TEST(SqlHighlighter, ColoursEachKindOfWord)
{
    constexpr auto K = SqlToken::Keyword, F = SqlToken::Function, S = SqlToken::String, C = SqlToken::Comment,
                   I = SqlToken::Identifier, N = SqlToken::Number;
    constexpr auto P = SqlLineState::Plain;
    // The rows hold the close calls: Left is a function before a bracket, a keyword before join
    // and an identifier inside square brackets. A doubled quote stays inside its string, the N
    // prefix belongs to the string, and digits within a name (D_SJ0, y2) are no numbers.
    const Line lines[] = {
        {"select Hpbh from Hpdan where Hpbh1 = 'A1' -- goods", P,
         {{"select", K}, {"from", K}, {"where", K}, {"'A1'", S}, {"-- goods", C}}, P},
        {"SELECT ISNULL(D_SJ0, 0.5), Left (Hpmc, 2), [Left], \"Order\" FROM T", P,
         {{"SELECT", K}, {"ISNULL", F}, {"0.5", N}, {"Left", F}, {"2", N}, {"[Left]", I}, {"\"Order\"", I}, {"FROM", K}}, P},
        {"where Hpmc like N'%it''s%' and x=10", P, {{"where", K}, {"like", K}, {"N'%it''s%'", S}, {"and", K}, {"10", N}}, P},
        {"left join T2 on x1=y2 /* a", P, {{"left", K}, {"join", K}, {"on", K}, {"/* a", C}}, SqlLineState::InComment},
        {"still a comment", SqlLineState::InComment, {{"still a comment", C}}, SqlLineState::InComment},
        {"end */ order by 1", SqlLineState::InComment, {{"end */", C}, {"order", K}, {"by", K}, {"1", N}}, P},
        {"set @s = 'line one", P, {{"set", K}, {"'line one", S}}, SqlLineState::InString},
        {"two' + @s", SqlLineState::InString, {{"two'", S}}, P},
        {"Sum2 := Sum(x)", P, {{"Sum", F}}, P},
    };
    for (const Line &l : lines) {
        SCOPED_TRACE(l.text);
        const QString text = QString::fromUtf8(l.text);
        SqlLineState state = l.before;
        std::vector<std::pair<QString, SqlToken>> got;
        // sqlSpans runs once, before the first turn of the loop, and overwrites state with what
        // the line leaves open.
        for (const ui::SqlSpan &s : ui::sqlSpans(text, state))
            got.emplace_back(text.mid(s.start, s.length), s.kind);
        // Built as QString, because comparing const char pointers would compare addresses and not
        // words.
        std::vector<std::pair<QString, SqlToken>> want;
        for (const auto &[word, kind] : l.expected)
            want.emplace_back(QString::fromUtf8(word), kind);
        EXPECT_EQ(got, want);
        EXPECT_EQ(state, l.after);
    }
}

TEST(SqlHighlighter, TheEditorShowsTheColours)
{
    rpttest::ensureApp();
    QPlainTextEdit edit;
    new ui::SqlHighlighter(edit.document());
    // The comment opens on the first line and closes on the second, so the second is coloured
    // rightly only if the state is carried between them.
    edit.setPlainText(QStringLiteral("/* head\n  */ SELECT 'x' FROM T"));
    const QTextBlock second = edit.document()->lastBlock();
    QMap<QString, QColor> colours;
    // The highlighter's colours lie in the block's layout, not in the document's own character
    // formats, so they are read there, keyed by the text they cover.
    for (const QTextLayout::FormatRange &r : second.layout()->formats())
        colours[second.text().mid(r.start, r.length)] = r.format.foreground().color();
    // A text without a colour gives an invalid QColor here, so a missing span fails too.
    EXPECT_EQ(colours.value(QStringLiteral("  */")), QColor(0, 0x80, 0)) << "the comment opened on the line above";
    EXPECT_EQ(colours.value(QStringLiteral("SELECT")), QColor(0, 0, 0xFF));
    EXPECT_EQ(colours.value(QStringLiteral("'x'")), QColor(0xFF, 0, 0));
}

class TextReplace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rpttest::ensureApp();
        editor = std::make_unique<QPlainTextEdit>();
        // The tests below count on these offsets: hpbh at 7, Hpbh2 at 13, Hpdan at 24, the line
        // break at 29 and the second hpbh at 36.
        editor->setPlainText(QStringLiteral("SELECT hpbh, Hpbh2 FROM Hpdan\nWHERE hpbh = :P1"));
    }
    QString selected() const { return editor->textCursor().selectedText(); }

    std::unique_ptr<QPlainTextEdit> editor;
};

TEST_F(TextReplace, FindStartsOnceMoreFromTheTop)
{
    // The first option keeps to whole words, the second to the exact case: once that is set too,
    // HPBH is no longer found.
    const ui::TextSearchOptions whole{true, false};
    ASSERT_TRUE(ui::FindNextText(editor.get(), QStringLiteral("HPBH"), whole));
    EXPECT_EQ(editor->textCursor().selectionStart(), 7);
    ASSERT_TRUE(ui::FindNextText(editor.get(), QStringLiteral("HPBH"), whole));
    EXPECT_EQ(editor->textCursor().selectionStart(), 36) << "Hpbh2 is not the whole word";
    ASSERT_TRUE(ui::FindNextText(editor.get(), QStringLiteral("HPBH"), whole));
    EXPECT_EQ(editor->textCursor().selectionStart(), 7) << "past the last one the search starts at the top";
    EXPECT_FALSE(ui::FindNextText(editor.get(), QStringLiteral("HPBH"), {true, true}));
    EXPECT_EQ(editor->textCursor().selectionStart(), 7) << "a failed search leaves the selection";
}

TEST_F(TextReplace, ReplaceAllStartsAtTheTopAndUndoesAsOne)
{
    // With the caret at the end, a replacement running only from the caret onwards would find
    // nothing.
    QTextCursor end = editor->textCursor();
    end.movePosition(QTextCursor::End);
    editor->setTextCursor(end);
    EXPECT_EQ(ui::ReplaceAllText(editor.get(), QStringLiteral("hpbh"), QStringLiteral("HpBh"), {true, false}), 2);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("SELECT HpBh, Hpbh2 FROM Hpdan\nWHERE HpBh = :P1"));
    editor->undo();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("SELECT hpbh, Hpbh2 FROM Hpdan\nWHERE hpbh = :P1"));
    // Without options the Hpbh inside Hpbh2 counts as well, which makes three. The new text
    // contains the searched one twice, so searching it again would give a higher count.
    EXPECT_EQ(ui::ReplaceAllText(editor.get(), QStringLiteral("hpbh"), QStringLiteral("Hpbh_hpbh"), {}), 3) << "a replacement is not searched again";
}

TEST_F(TextReplace, TheBoxTakesTheSelectionOrTheWordAtTheCaret)
{
    ui::TextReplaceDialog box;
    QTextCursor c = editor->textCursor();
    c.setPosition(26);  // inside "Hpdan"
    editor->setTextCursor(c);
    box.ShowFor(editor.get());
    EXPECT_EQ(box.EditFind->text(), QStringLiteral("Hpdan"));
    // A find text the user typed stays while nothing is selected.
    box.EditFind->setText(QStringLiteral("hpbh"));
    // Position 2 lies in the word SELECT, yet the typed text must win over the word at the caret.
    c.setPosition(2);
    editor->setTextCursor(c);
    box.ShowFor(editor.get());
    EXPECT_EQ(box.EditFind->text(), QStringLiteral("hpbh"));
    // A selection over two lines is not taken.
    c.setPosition(20);
    // From inside FROM at 20 to inside WHERE at 33, across the line break at 29.
    c.setPosition(33, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    box.ShowFor(editor.get());
    EXPECT_EQ(box.EditFind->text(), QStringLiteral("hpbh"));

    // This drops the selection and puts the caret before the first hit.
    c.setPosition(0);
    editor->setTextCursor(c);
    box.EditReplace->setText(QStringLiteral("Hpbh"));
    box.CheckWholeWord->setChecked(true);
    box.BtnFindNext->click();
    EXPECT_EQ(selected(), QStringLiteral("hpbh"));
    box.BtnReplace->click();
    EXPECT_EQ(editor->toPlainText().left(11), QStringLiteral("SELECT Hpbh"));
    // The replacement is as long as the text it replaced, so the second hit still starts at 36.
    EXPECT_EQ(editor->textCursor().selectionStart(), 7 + 29) << "the next one is selected";
    // The first hit already reads Hpbh, so only the second one changes here.
    box.BtnReplaceAll->click();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("SELECT Hpbh, Hpbh2 FROM Hpdan\nWHERE Hpbh = :P1"));
}

}  // namespace
