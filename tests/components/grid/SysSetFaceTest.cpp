// The column settings dialog over the goods list's dictionary rows on the
// real larksrv: search, developer columns, Cancel and OK, and what it asks
// of rows not yet saved.
#include "components/ListWindowSession.h"
#include "components/edits/DBEditQm.h"
#include "components/buttons/QmBtn.h"
#include "components/grid/SysSetFaceFr.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "platform/db/Field.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "support/WhenShown.h"

#include <gtest/gtest.h>

#include <QTest>

TEST(SysSetFaceRules, HeightAndMoveWays)
{
    // With 569 as second argument, 900 gives 720 and 700 gives 668, which is 32 less. For 600 the
    // result is 569, the second argument itself, where 32 less would be 568.
    EXPECT_EQ(TSysSetFace::DialogHeight(900, 569), 720);
    EXPECT_EQ(TSysSetFace::DialogHeight(700, 569), 668);
    EXPECT_EQ(TSysSetFace::DialogHeight(600, 569), 569);

    // Only the first row may yield choices: the second is switched off by VisibleSys, and the
    // third keeps its default Type where the other two have 1.
    std::vector<TStruFieldRow> rows(3);
    rows[0].Name = QStringLiteral("Hpbh");
    rows[0].Caption = QStringLiteral("编号");
    rows[0].CaptionLang = QStringLiteral("Code");
    rows[0].Type = 1;
    rows[1].Name = QStringLiteral("Hidden");
    rows[1].Type = 1;
    rows[1].VisibleSys = false;
    rows[2].Name = QStringLiteral("Note");
    rows[2].Caption = QStringLiteral("备注");
    const TMoveWayChoices plain = SysSetFaceMoveWays(QStringLiteral("LARKERP"), rows, QStringLiteral("Col_Caption"),
                                                     QStringLiteral("下行"));
    // Picks and keys run in parallel: the text at one index belongs to the key at the same index.
    // A field that qualifies adds two pairs, one for the field itself and one for the next row, so
    // "下行 编号" stands for NEXT_Hpbh.
    EXPECT_EQ(plain.picks, QStringList({"", "下列", "第一列", "下行", "下行第一列", "POS条码框", "编号", "下行 编号"}));
    EXPECT_EQ(plain.keys,
              QStringList({"", "NEXTCOL", "COL1", "NEXTROW", "NEXTROWCOL1", "GOTOBARER", "Hpbh", "NEXT_Hpbh"}));
    // Two things differ here: the first argument adds the GOTORag pair, and the caption column
    // named in the third makes the texts use CaptionLang, hence "Code" in place of "编号".
    const TMoveWayChoices garments = SysSetFaceMoveWays(QStringLiteral("larkfz2"), rows,
                                                        QStringLiteral("Col_Caption1033"), QStringLiteral("Next row:"));
    EXPECT_TRUE(garments.keys.contains(QStringLiteral("GOTORag")));
    EXPECT_TRUE(garments.picks.contains(QStringLiteral("分色码数量框")));
    EXPECT_EQ(garments.picks.last(), QStringLiteral("Next row: Code"));
}

namespace {

struct GoodsList : ListWindow {
    GoodsList() : ListWindow(QStringLiteral("HpdanItemEdit")) { openWithColumns(); }
};

class SysSetFaceServer : public ListWindowSuite
{
protected:
    // MyLocale is shared by the whole program and one test changes the account. Resetting it here
    // works even when an ASSERT ends that test early.
    void TearDown() override { MyLocale.LoginUserID = QStringLiteral("SYSTEM"); }

    // The dialog is created on the list's form but handed to the caller to delete. Callers keep it
    // in a unique_ptr declared after the list, so it is gone before its owner. It is shown without
    // blocking, and the test goes on working with it.
    TSysSetFace *open(GoodsList &list)
    {
        auto *dialog = CreateForm(new TSysSetFace(&list.form));
        dialog->ActiveDBGrid = list.grid;
        dialog->DataFace->setDataSet(list.rows->StruField());
        dialog->show();
        return dialog;
    }
    static QStringList names(TDataSetQm *stru)
    {
        // Walks the set itself, so it lists just the rows the current search lets through and
        // leaves the set at its end. Call First or Locate before editing a row afterwards.
        QStringList out;
        for (stru->First(); !stru->Eof(); stru->Next())
            out << stru->FieldByName(QStringLiteral("Col_Name")).asString();
        return out;
    }
};

}  // namespace

TEST_F(SysSetFaceServer, SearchDeveloperColumnsAndCancel)
{
    GoodsList list;
    std::unique_ptr<TSysSetFace> dialog(open(list));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("网格属性"));
    TDataSetQm *stru = list.rows->StruField();
    // Counted straight from the table, so the comparison does not depend on what the dialog has
    // loaded.
    const int columns =
        GetSQLValue(QStringLiteral("SELECT count(*) FROM QmDBSetStru WHERE DBName='HpdanItemEdit'")).toInt();
    EXPECT_GT(columns, 20);
    EXPECT_EQ(stru->RecordCount(), columns);
    auto visible = [&](const char *field) {
        // False both for a column that is absent and for one that is hidden; the checks below do
        // not tell these apart.
        const int c = dialog->DBGridQm1->columnOfField(QString::fromLatin1(field));
        return c >= 0 && dialog->DBGridQm1->columnVisible(c);
    };
    EXPECT_TRUE(visible("Col_Caption"));
    EXPECT_TRUE(visible("Col_VisibleInGrid"));
    EXPECT_FALSE(visible("Col_ReadOnly"));
    EXPECT_FALSE(visible("Col_CalcType"));

    // The search looks in captions, names and fields, without regard to case.
    dialog->DBEditQry->setText(QStringLiteral("价"));
    EXPECT_EQ(names(stru), QStringList({"D_JH", "Cost_Price", "D_SJ0", "D_SJ1", "D_SJMember"}));
    dialog->DBEditQry->setText(QStringLiteral("hpbh"));
    EXPECT_EQ(names(stru), QStringList({"Hpbh"}));
    dialog->DBEditQry->setText(QString());
    EXPECT_EQ(stru->RecordCount(), columns);

    // Cancel leaves the rows as they were.
    stru->First();
    stru->Edit();
    stru->FieldByName(QStringLiteral("Col_CaptionUser")).setAsString(QStringLiteral("代码"));
    stru->Post();
    dialog->QmBtnCancel->click();
    // The posted edit was only a pending change in the set; Cancel must drop it, and the query
    // below confirms that nothing reached the table.
    EXPECT_EQ(stru->ChangeCount(), 0);
    EXPECT_EQ(GetSQLValue(QStringLiteral("Select Col_CaptionUser From QmDBSetStru Where DBName='HpdanItemEdit' and "
                                         "Col_Name='Hpbh'"))
                  .toString(),
              QString());

    // The developer account sees every column.
    MyLocale.LoginUserID = QStringLiteral("sysdev");
    GoodsList devList;
    std::unique_ptr<TSysSetFace> dev(open(devList));
    const int calc = dev->DBGridQm1->columnOfField(QStringLiteral("Col_CalcType"));
    // Asserted because the index is used to fetch the column in the lines below.
    ASSERT_GE(calc, 0);
    EXPECT_TRUE(dev->DBGridQm1->columnVisible(calc));
    EXPECT_EQ(dev->DBGridQm1->column(calc).pickList, QStringList({"SUM", "Avg", "Max", "Min"}));
}

// Opened by the grid's command, the dialog edits the rows as read from the
// dictionary table (the companion reads them through a procedure at first,
// which cannot take them back); OK stores them and rebuilds the grid.
TEST_F(SysSetFaceServer, OkAppliesTheRowsAndRebuildsTheGrid)
{
    GoodsList list;
    // Makes sure the column is there at the start; otherwise its absence at the end would prove
    // nothing.
    ASSERT_GE(list.grid->columnOfField(QStringLiteral("py")), 0);
    TDataSetQm *stru = list.rows->StruField();
    ASSERT_FALSE(stru->CommandText.startsWith(QLatin1String("Select "), Qt::CaseInsensitive)) << stru->CommandText.toStdString();
    QString shownWith;
    int result = -1;
    // Has to be set up before ShowSysSetFace, which returns only after the dialog has closed; all
    // work on the open dialog happens in this callback.
    larktest::whenShown<TSysSetFace>([&](TSysSetFace &dialog) {
        // Kept while the dialog is open, to show that the rows were read again by the dictionary's
        // own select before any edit.
        shownWith = stru->CommandText;
        ASSERT_TRUE(stru->Locate(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("py"))));
        stru->Edit();
        stru->FieldByName(QStringLiteral("Col_VisibleInGrid")).setAsBoolean(false);
        stru->Post();
        ASSERT_TRUE(stru->Locate(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("Hpmc"))));
        stru->Edit();
        stru->FieldByName(QStringLiteral("Col_CaptionUser")).setAsString(QStringLiteral("品名"));
        stru->Post();
        dialog.QmBtnOk->setFocus();
        // Space presses a focused Qt button, so OK runs as it would from the keyboard. The result
        // is read straight afterwards, while the dialog still exists.
        QTest::keyClick(dialog.QmBtnOk, Qt::Key_Space);
        result = dialog.result();
    });
    ShowSysSetFace(list.grid);

    EXPECT_EQ(shownWith, BuildStruFieldSQL(QStringLiteral("HpdanItemEdit")));
    EXPECT_EQ(result, int(ui::mrOk));
    // A field switched off in the dictionary gets no column at all in the rebuilt grid, not merely
    // a hidden one.
    EXPECT_EQ(list.grid->columnOfField(QStringLiteral("py")), -1);
    EXPECT_EQ(list.grid->column(list.grid->columnOfField(QStringLiteral("Hpmc"))).title, QStringLiteral("品名"));
    EXPECT_TRUE(list.rows->Active());
    EXPECT_EQ(GetSQLValue(QStringLiteral("Select Col_CaptionUser From QmDBSetStru Where DBName='HpdanItemEdit' and "
                                         "Col_Name='Hpmc'"))
                  .toString(),
              QStringLiteral("品名"));
    // No search filter may stay behind on the dictionary rows, which the list goes on using.
    EXPECT_FALSE(stru->Filtered());
}

// The column settings of a grid whose rows hold a change not yet saved are
// refused until it is saved: the dialog rebuilds the grid and may read its
// rows again. A row still in edit counts as changed; saved, the dialog opens.
TEST_F(SysSetFaceServer, ColumnSettingsWaitForTheRowsToBeSaved)
{
    GoodsList list;
    ASSERT_FALSE(list.rows->IsEmpty());
    const QString name = list.rows->FieldByName(QStringLiteral("Hpmc")).asString();
    // Deliberately left without a Post, so that the check has to deal with a row still in edit.
    list.rows->Edit();
    list.rows->FieldByName(QStringLiteral("Hpmc")).setAsString(name + QStringLiteral("改"));
    QString refusal;
    try {
        ShowSysSetFace(list.grid);
    } catch (const ui::Exception &e) {
        refusal = e.message();
    }
    EXPECT_EQ(refusal, QStringLiteral("请先保存数据，再使用此功能！"));
    EXPECT_EQ(list.rows->State(), db::DataSetState::Browse) << "the row in edit was posted";
    // The refusal posts the row but keeps the typed value; nothing the user entered is lost.
    EXPECT_EQ(list.rows->FieldByName(QStringLiteral("Hpmc")).asString(), name + QStringLiteral("改"));

    // Drops the change instead of saving it, so the stored goods name stays as it was. With
    // nothing pending, the same call now opens the dialog.
    list.rows->CancelUpdates();
    bool shown = false;
    larktest::whenShown<TSysSetFace>([&](TSysSetFace &dialog) {
        shown = true;
        // Closes the dialog from inside the callback, without which ShowSysSetFace would not
        // return.
        dialog.reject();
    });
    ShowSysSetFace(list.grid);
    EXPECT_TRUE(shown);
}
