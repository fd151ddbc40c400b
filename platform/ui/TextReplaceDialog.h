#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {

struct TextSearchOptions {
    bool wholeWord = false;
    bool matchCase = false;
};

// Selects the next occurrence of Text after the caret; when there is none
// below, the search starts once more from the top. False when the text has
// none at all (the selection is then left as it was).
bool FindNextText(QPlainTextEdit *edit, const QString &text, TextSearchOptions options);
// Replaces the selection when it is an occurrence of Text, then selects the
// next one as FindNextText does; false when no further occurrence is found.
bool ReplaceNextText(QPlainTextEdit *edit, const QString &text, const QString &with, TextSearchOptions options);
// Replaces every occurrence from the top as one undo step; how many.
int ReplaceAllText(QPlainTextEdit *edit, const QString &text, const QString &with, TextSearchOptions options);
// What a search starts from: the selection when it lies on one line, else
// the word under the caret.
QString SearchTextAtCaret(QPlainTextEdit *edit);

// The find-and-replace box of the text editors; it stays open beside its
// editor (not modal) and acts on whichever editor it was last shown for.
class TextReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TextReplaceDialog(QWidget *parent = nullptr);

    // Shows the box over Edit; a selection on one line, or else (when the
    // box has no find text yet) the word at the caret, becomes the find text.
    void ShowFor(QPlainTextEdit *edit);

    QLineEdit *EditFind = nullptr;
    QLineEdit *EditReplace = nullptr;
    QCheckBox *CheckWholeWord = nullptr;
    QCheckBox *CheckMatchCase = nullptr;
    QPushButton *BtnFindNext = nullptr;
    QPushButton *BtnReplace = nullptr;
    QPushButton *BtnReplaceAll = nullptr;
    QPushButton *BtnCancel = nullptr;

private:
    TextSearchOptions options() const;
    void notFound();

    QPointer<QPlainTextEdit> editor;
};

}  // namespace ui
