// The order dialog over one field of a dataset: the checked entries come back
// in the order the user left them, each key moving with its entry; Cancel
// and an OK without checks give an empty text.

#include "BillTestSupport.h"
#include "ModalScript.h"
#include "core/QmDataSetFx.h"
#include "documents/SysDataSetStruOrderFr.h"

#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using billtest::text;

// Three accounts: 01 现金, 02 银行, 03 微信.
void fill(TDataSetQm &accounts)
{
    // The field list is set before CreateDataSet, because the data set is created from it and the
    // loop below writes to those two fields by name.
    accounts.FieldDefs = {text("ItemBh"), text("ItemName")};
    accounts.CreateDataSet();
    for (const auto &[key, name] : {std::pair{"01", "现金"}, std::pair{"02", "银行"}, std::pair{"03", "微信"}}) {
        accounts.Append();
        accounts.FieldByName(QStringLiteral("ItemBh")).setValue(QString::fromUtf8(key));
        accounts.FieldByName(QStringLiteral("ItemName")).setValue(QString::fromUtf8(name));
        accounts.Post();
    }
}

// One run of the dialog. The moves are played first and the checks after them, so the numbers in
// checks are rows of the already reordered list. The texts are UTF-8 and are converted where they
// are compared.
struct Pick
{
    const char *what;
    // Played in order, so each pair counts rows as the pair before it left them.
    std::vector<std::pair<int, int>> moves;  // entry from, to
    std::vector<int> checks;                 // entries checked after the moves
    bool ok;
    bool expectedResult;
    const char *expectedText;
};

// Each case plays the user inside the modal dialog and then looks at the result, the text and the
// cursor. In the first case, moving row 2 to 0 turns 现金, 银行, 微信 into 微信, 现金, 银行; checking rows 0
// and 2 then gives "微信;银行".
TEST(StruOrder, SelectGivesTheCheckedEntriesInTheirShownOrder)
{
    billtest::ensureApp();
    const Pick cases[] = {
        {"two checked, the last moved first", {{2, 0}}, {0, 2}, true, true, "微信;银行"},
        {"all checked as listed", {}, {0, 1, 2}, true, true, "现金;银行;微信"},
        {"nothing checked", {{0, 2}}, {}, true, true, ""},
        {"cancelled", {}, {0}, false, false, ""},
    };
    for (const Pick &c : cases) {
        SCOPED_TRACE(c.what);
        TDataSetQm accounts;
        fill(accounts);
        // Puts the cursor away from the first row, so the RecNo check at the end shows that the
        // call itself moved it there, on Cancel as well.
        accounts.Last();
        // The script has to stand before the call below, which does not return until the dialog
        // closes. Its handler keeps a reference to c, which is good for this turn of the loop.
        billtest::ModalScript script({{QStringLiteral("TSysDataSetStruOrder"), [&c](QWidget *w) {
                                          auto *d = static_cast<TSysDataSetStruOrder *>(w);
                                          for (const auto &[from, to] : c.moves)
                                              d->MoveEntry(from, to);
                                          for (int row : c.checks)
                                              d->CheckListBox->item(row)->setCheckState(Qt::Checked);
                                          (c.ok ? d->QmBtnOk : d->QmBtnCancel)->click();
                                      }}});
        // A text the call must overwrite: if Cancel or an OK without checks left it alone, the
        // comparison with the empty text would fail.
        QString picked = QStringLiteral("stale");
        // The result tells OK from Cancel, which the text cannot: an OK with nothing checked gives
        // true and an empty text, Cancel gives false and the same empty text.
        EXPECT_EQ(SelectStruOrder(&accounts, QStringLiteral("ItemName"), picked), c.expectedResult);
        // Shows that the dialog really came up and its handler ran; without this a call that
        // skipped the dialog could pass the cancelled case.
        EXPECT_EQ(script.done(), 1u);
        EXPECT_EQ(picked, QString::fromUtf8(c.expectedText));
        EXPECT_EQ(SysDataSetStruOrder(), nullptr);
        EXPECT_EQ(accounts.RecNo(), 1) << "left on the first row";
    }
}

// The list is built from the names but the answer is made of keys, so a key that stayed behind
// when its entry moved would show up here. No entry is checked and all three keys still come back:
// this call returns the whole order, not a selection.
TEST(StruOrder, KeysFollowTheirEntries)
{
    billtest::ensureApp();
    TDataSetQm accounts;
    fill(accounts);
    billtest::ModalScript script({{QStringLiteral("TSysDataSetStruOrder"), [](QWidget *w) {
                                      auto *d = static_cast<TSysDataSetStruOrder *>(w);
                                      EXPECT_EQ(d->windowTitle(), QStringLiteral("拖动项目改变顺序"));
                                      // The target is the row the entry has after the move: 01,
                                      // 02, 03 becomes 02, 03, 01, with 01 on row 2.
                                      d->MoveEntry(0, 2);
                                      d->QmBtnOk->click();
                                  }}});
    EXPECT_EQ(ExecuteStruOrderKeys(&accounts, QStringLiteral("ItemName"), QStringLiteral("ItemBh")),
              (QStringList{QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("01")}));
    EXPECT_EQ(SysDataSetStruOrder(), nullptr);
}

// A drag entering the list and dropped there: on the entry To, or on the
// empty area below the entries when To is past the last one.
void dropOn(TSysDataSetStruOrder &d, int to)
{
    QListWidget *list = d.CheckListBox;
    // Lays the entries out now, since the rectangles read below are only meaningful after a
    // layout.
    list->doItemsLayout();
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    // With three entries, a To of 0 to 2 aims at the middle of that entry; 3 aims 20 pixels under
    // the last one, where no entry lies.
    const QPoint at = to < list->count() ? list->visualItemRect(list->item(to)).center() : QPoint(last.center().x(), last.bottom() + 20);
    QMimeData data;
    // The format Qt's item views use for their own drags. The data is left empty, so what moves
    // has to be found from the list's selection and not from the data.
    data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), {});
    // Both events go to the viewport, because the rectangles above are in its coordinates and a Qt
    // scroll area receives its drag events there. The enter comes first, as in a real drag.
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
}

struct Drop
{
    const char *what;
    int dragged;  // -1: no entry selected
    // 0 to 2 is an entry; 3, the number of entries, means the empty area below them.
    int to;
    const char *expected;
};

// Dragging row 2 onto row 0 gives 03, 01, 02, and row 0 onto row 2 gives 02, 03, 01. A drop below
// the entries or without a selected one leaves 01, 02, 03 as it was.
TEST(StruOrder, ADropPutsTheEntryWhereItLands)
{
    billtest::ensureApp();
    const Drop cases[] = {
        {"the last on the first", 2, 0, "03;01;02"},
        {"the first on the last", 0, 2, "02;03;01"},
        {"below the entries", 0, 3, "01;02;03"},
        {"nothing selected", -1, 0, "01;02;03"},
    };
    for (const Drop &c : cases) {
        SCOPED_TRACE(c.what);
        TDataSetQm accounts;
        fill(accounts);
        billtest::ModalScript script({{QStringLiteral("TSysDataSetStruOrder"), [&c](QWidget *w) {
                                          auto &d = *static_cast<TSysDataSetStruOrder *>(w);
                                          // Selection and current row are two separate things in a
                                          // Qt list, so both are cleared; otherwise the case
                                          // without a selection could still find an entry to move.
                                          d.CheckListBox->clearSelection();
                                          d.CheckListBox->setCurrentRow(-1);
                                          if (c.dragged >= 0)
                                              d.CheckListBox->setCurrentRow(c.dragged);
                                          dropOn(d, c.to);
                                          // A move in an item view is an insertion and a removal;
                                          // the count shows that neither was done without the
                                          // other.
                                          EXPECT_EQ(d.CheckListBox->count(), 3);
                                          d.QmBtnOk->click();
                                      }}});
        EXPECT_EQ(ExecuteStruOrderKeys(&accounts, QStringLiteral("ItemName"), QStringLiteral("ItemBh")).join(u';'),
                  QString::fromUtf8(c.expected));
        EXPECT_EQ(script.done(), 1u);
    }
}

}  // namespace
