#pragma once

#include "core/QmPopupFormFx.h"

#include <QStringList>

class QListWidget;
class QPushButton;

// The check list of remark phrases dropped down under a cell; its items can
// be dragged into another order. One window serves the run.
class TQmPopupCheckList : public TQmPopupForm
{
    Q_OBJECT
public:
    explicit TQmPopupCheckList(QWidget *owner = nullptr);

    QListWidget *CheckListBox = nullptr;
    QPushButton *QmBtnOk = nullptr;
    QPushButton *QmBtnCancel = nullptr;

    // Text's phrases (";"-separated) checked first, then the other Items unchecked.
    void Fill(const QStringList &Items, const QString &Text);
    QStringList Checked() const;

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The texts of a check list's checked items, in list order.
QStringList CheckedTexts(const QListWidget *list);

// Drops the check list under Host with Text's phrases checked and the other
// Items after them; true with the checked items, in list order, on OK.
bool PopupCheckListExecute(QWidget *host, const QStringList &items, const QString &text, QStringList &checked);
