/*
 * Finds and replaces text in a plain text editor through free functions and a dialog that stays
 * open and calls them. A single find or replace starts from the editor's own cursor: a hit is
 * shown as the selection, and the next replace acts on that selection if it still matches. The
 * dialog holds the editor by a guarded pointer set in ShowFor; before that call, or once the
 * editor is gone, the functions get null and report no hit, which the user hears as a beep.
 */
#include "platform/ui/TextReplaceDialog.h"

#include "platform/ui/FormBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace ui {

namespace {

QTextDocument::FindFlags flagsOf(TextSearchOptions o)
{
    QTextDocument::FindFlags f;
    if (o.wholeWord)
        f |= QTextDocument::FindWholeWords;
    if (o.matchCase)
        f |= QTextDocument::FindCaseSensitively;
    return f;
}

bool isOccurrence(const QTextCursor &c, const QString &text, TextSearchOptions o)
{
    if (!c.hasSelection())
        return false;
    // The selection counts when a search from its start finds just it.
    QTextCursor from(c.document());
    // This cursor has no selection on purpose: a forward search given a selection starts at its
    // end and would miss the very text to be tested.
    from.setPosition(c.selectionStart());
    const QTextCursor hit = c.document()->find(text, from, flagsOf(o));
    return !hit.isNull() && hit.selectionStart() == c.selectionStart() && hit.selectionEnd() == c.selectionEnd();
}

}  // namespace

bool FindNextText(QPlainTextEdit *edit, const QString &text, TextSearchOptions options)
{
    if (!edit || text.isEmpty())
        return false;
    QTextDocument *doc = edit->document();
    QTextCursor hit = doc->find(text, edit->textCursor(), flagsOf(options));
    // Wraps round to the top. The second search covers the whole text, so a sole occurrence that
    // is already selected is found again and counts as a hit.
    if (hit.isNull())
        hit = doc->find(text, QTextCursor(doc), flagsOf(options));
    if (hit.isNull())
        return false;
    edit->setTextCursor(hit);
    return true;
}

bool ReplaceNextText(QPlainTextEdit *edit, const QString &text, const QString &with, TextSearchOptions options)
{
    if (!edit || text.isEmpty() || edit->isReadOnly())
        return false;
    QTextCursor c = edit->textCursor();
    if (isOccurrence(c, text, options)) {
        // insertText replaces the selection and leaves the caret behind the new text; writing the
        // cursor back makes the search below start there.
        c.insertText(with);
        edit->setTextCursor(c);
    }
    return FindNextText(edit, text, options);
}

int ReplaceAllText(QPlainTextEdit *edit, const QString &text, const QString &with, TextSearchOptions options)
{
    if (!edit || text.isEmpty() || edit->isReadOnly())
        return 0;
    QTextDocument *doc = edit->document();
    QTextCursor step(doc);
    int count = 0;
    // The edit block belongs to the document, so the edits made through hit join it although step
    // opened it.
    step.beginEditBlock();
    // Each search starts behind the text just inserted and does not wrap, so replacing a with aa
    // in "a a" ends after 2 hits with "aa aa" instead of matching its own output for ever.
    for (QTextCursor hit = doc->find(text, QTextCursor(doc), flagsOf(options)); !hit.isNull();
         hit = doc->find(text, hit, flagsOf(options))) {
        hit.insertText(with);
        ++count;
    }
    step.endEditBlock();
    return count;
}

QString SearchTextAtCaret(QPlainTextEdit *edit)
{
    if (!edit)
        return {};
    QTextCursor c = edit->textCursor();
    if (c.hasSelection()) {
        QTextCursor start(edit->document());
        start.setPosition(c.selectionStart());
        QTextCursor end(edit->document());
        end.setPosition(c.selectionEnd());
        // A selection over several lines gives an empty string, since the find field holds a
        // single line.
        if (start.blockNumber() == end.blockNumber())
            return c.selectedText();
        return {};
    }
    c.select(QTextCursor::WordUnderCursor);
    return c.selectedText();
}

TextReplaceDialog::TextReplaceDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("替换"));
    auto *grid = new QGridLayout(this);
    EditFind = CreateNamed<QLineEdit>(this, "EditFind");
    EditReplace = CreateNamed<QLineEdit>(this, "EditReplace");
    CheckWholeWord = CreateNamed<QCheckBox>(this, "CheckWholeWord", QStringLiteral("全字匹配(&W)"));
    CheckMatchCase = CreateNamed<QCheckBox>(this, "CheckMatchCase", QStringLiteral("区分大小写(&C)"));
    BtnFindNext = CreateNamed<QPushButton>(this, "BtnFindNext", QStringLiteral("查找下一个(&F)"));
    BtnReplace = CreateNamed<QPushButton>(this, "BtnReplace", QStringLiteral("替换(&R)"));
    BtnReplaceAll = CreateNamed<QPushButton>(this, "BtnReplaceAll", QStringLiteral("全部替换(&A)"));
    BtnCancel = CreateNamed<QPushButton>(this, "BtnCancel", QStringLiteral("取消"));
    grid->addWidget(new QLabel(QStringLiteral("查找内容(&N):"), this), 0, 0);
    grid->addWidget(EditFind, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("替换为(&P):"), this), 1, 0);
    grid->addWidget(EditReplace, 1, 1);
    grid->addWidget(CheckWholeWord, 2, 0, 1, 2);
    grid->addWidget(CheckMatchCase, 3, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BtnFindNext, BtnReplace, BtnReplaceAll, BtnCancel}) {
        // Otherwise a button with the focus would take over Enter, which is meant for BtnFindNext,
        // the default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    BtnFindNext->setDefault(true);
    grid->addLayout(buttons, 0, 2, 5, 1);

    connect(BtnFindNext, &QPushButton::clicked, this, [this] {
        if (!FindNextText(editor, EditFind->text(), options()))
            notFound();
    });
    // The beep can follow a successful replacement: ReplaceNextText returns false when no further
    // occurrence is left.
    connect(BtnReplace, &QPushButton::clicked, this, [this] {
        if (!ReplaceNextText(editor, EditFind->text(), EditReplace->text(), options()))
            notFound();
    });
    connect(BtnReplaceAll, &QPushButton::clicked, this, [this] {
        if (ReplaceAllText(editor, EditFind->text(), EditReplace->text(), options()) == 0)
            notFound();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TextReplaceDialog::ShowFor(QPlainTextEdit *edit)
{
    // The editor must not be null here, as its cursor is read at once.
    editor = edit;
    QTextCursor c = edit->textCursor();
    const QString picked = SearchTextAtCaret(edit);
    if (c.hasSelection() ? !picked.isEmpty() : EditFind->text().isEmpty())
        EditFind->setText(picked);
    show();
    raise();
    activateWindow();
    EditFind->setFocus();
    EditFind->selectAll();
}

TextSearchOptions TextReplaceDialog::options() const
{
    // The order must match the fields of TextSearchOptions, wholeWord first; swapped values would
    // still compile.
    return {CheckWholeWord->isChecked(), CheckMatchCase->isChecked()};
}

void TextReplaceDialog::notFound()
{
    QApplication::beep();
}

}  // namespace ui
