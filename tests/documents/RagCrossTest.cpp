// The colour/size matrix of a purchase receipt line on a real larksrv: the
// demo T-shirt in five colours and five sizes, cells typed into colour/size
// rows, the line's quantity following them, quick fill and held stock.

#include "BillWindowSupport.h"

#include "core/QmPubUtilsNum.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "documents/RagCross.h"

#include <QScopeGuard>

using namespace billtest;

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace {

constexpr const char *kShirt = "6923456001701";  // HP089, colours C02, sizes S01

class RagMatrix : public BillWindow
{
protected:
    void SetUp() override
    {
        BillWindow::SetUp();
        for (const char *name : {"SqlColorGroupMx", "SqlSizeGroupMx"})
            if (TDataSetQm *ds = SysDataSet(QLatin1String(name)); ds && !ds->Active())
                ds->Open();
        open();
        typeInto("DBEditItembh", QStringLiteral("G001"));
        TDataSetQm *D = form->SqlDetail;
        D->Append();
        D->FieldByName(QStringLiteral("Hpbh")).setText(QString::fromLatin1(kShirt));
        D->Post();
        cross = form->SqlRagCross;
        cross->QmGenCross(false, false);
    }

    // What the user types into the cell of a colour and a size column.
    void type(const char *color, int sizeColumn, const QString &text)
    {
        ASSERT_TRUE(cross->Locate(QStringLiteral("ColID"), db::Variant(QString::fromLatin1(color))));
        cross->Edit();
        cross->FieldByName(TRagCross::CellName(0, sizeColumn)).setText(text);
        cross->Post();
    }

    QString cell(const char *color, int sizeColumn) const
    {
        EXPECT_TRUE(cross->Locate(QStringLiteral("ColID"), db::Variant(QString::fromLatin1(color))));
        return cross->FieldByName(TRagCross::CellName(0, sizeColumn)).asString();
    }

    // The colour/size rows of the line: "colour size quantity".
    QStringList rows() const
    {
        QStringList out;
        TDataSetQm *R = form->SqlRag;
        for (R->First(); !R->Eof(); R->Next())
            out << QStringLiteral("%1 %2 %3").arg(R->FieldByName(QStringLiteral("ColorBh")).asString(),
                                                  R->FieldByName(QStringLiteral("SizeBh")).asString(),
                                                  FloatToStr(R->FieldByName(QStringLiteral("S_SL")).asFloat()));
        out.sort();
        return out;
    }

    double lineQty() const { return form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(); }

    TRagCross *cross = nullptr;
};

TEST_F(RagMatrix, ShowsAColourRowPerColourAndTheGroupsSizes)
{
    EXPECT_EQ(cross->RecordCount(), 5) << "the title row is filtered away";
    EXPECT_EQ(cross->SizeColumns(), (QStringList{"S", "M", "L", "XL", "XXL"}));
    cross->setFilter(QString(cross->Filter()).replace(QStringLiteral("RowType=2"), QStringLiteral("RowType=1")));
    ASSERT_EQ(cross->RecordCount(), 1);
    EXPECT_FALSE(cross->FieldByName(TRagCross::CellName(0, 0)).asString().isEmpty()) << "the size name titles the cell";
    EXPECT_TRUE(cross->FieldByName(TRagCross::CellName(0, 5)).asString().isEmpty()) << "five sizes, the sixth cell is unused";
}

TEST_F(RagMatrix, ACellIsAColourSizeRowAndTheLineQuantityFollows)
{
    type("01", 0, QStringLiteral("3"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("01 S 3")});
    EXPECT_DOUBLE_EQ(lineQty(), 3);
    type("02", 2, QStringLiteral("4"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("01 S 3"), QStringLiteral("02 L 4")}));
    EXPECT_DOUBLE_EQ(lineQty(), 7);
    EXPECT_DOUBLE_EQ(cross->FieldByName(QStringLiteral("S_ColSUM")).asFloat(), 4);
    // 0 takes an unsaved row away again; a text that is no number empties the cell.
    type("01", 0, QStringLiteral("0"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("02 L 4")});
    EXPECT_DOUBLE_EQ(lineQty(), 4);
    type("02", 2, QStringLiteral("abc"));
    EXPECT_EQ(cell("02", 2), QString());
    EXPECT_EQ(rows(), QStringList{});
    EXPECT_DOUBLE_EQ(lineQty(), 0);
}

// Two cells of one colour typed in the grid one after the other, and two
// written in one edit of the row as a program writes them while the window is
// hidden: both count, on the colour they were typed on.
TEST_F(RagMatrix, TwoCellsOfAColourBothCount)
{
    form->resize(1000, 700);
    TDBGridQm *grid = form->DBGridRag;
    QStringList failures;
    QObject::connect(grid, &grid::DataGrid::editFailed, grid, [&](const QString &m) { failures << m; });
    ASSERT_TRUE(cross->Locate(QStringLiteral("ColID"), db::Variant(QStringLiteral("02"))));
    grid->setFocus();
    for (const auto &[column, text] : {std::pair{0, "2"}, std::pair{1, "1"}}) {
        grid->setSelectedColumn(grid->columnOfField(TRagCross::CellName(0, column)));
        grid->showEditor();
        ASSERT_TRUE(grid->editorMode());
        QTest::keyClicks(grid->inplaceEditor(), QString::fromLatin1(text));
        QTest::keyClick(grid->inplaceEditor(), Qt::Key_Tab);
    }
    cross->CheckBrowseMode();
    EXPECT_EQ(failures, QStringList());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("02 M 1"), QStringLiteral("02 S 2")}));
    EXPECT_EQ(cell("02", 0), QStringLiteral("2"));
    EXPECT_EQ(cell("02", 1), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(lineQty(), 3);

    // A program fills the matrix of a window nobody looks at (the matrix
    // grid is hidden with it): the row stays in edit across its cells.
    form->hide();
    ASSERT_TRUE(cross->Locate(QStringLiteral("ColID"), db::Variant(QStringLiteral("03"))));
    cross->Edit();
    cross->FieldByName(TRagCross::CellName(0, 0)).setText(QStringLiteral("4"));
    cross->FieldByName(TRagCross::CellName(0, 2)).setText(QStringLiteral("5"));
    cross->Post();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("02 M 1"), QStringLiteral("02 S 2"), QStringLiteral("03 L 5"),
                                   QStringLiteral("03 S 4")}));
    EXPECT_DOUBLE_EQ(lineQty(), 12);
}

TEST_F(RagMatrix, QuickFillWritesEverySizeAndTheBillSavesItsRows)
{
    BoxAnswers boxes(ui::IDYES);
    ASSERT_TRUE(cross->Locate(QStringLiteral("ColID"), db::Variant(QStringLiteral("03"))));
    cross->Edit();
    cross->FieldByName(QStringLiteral("S_Qty")).setValue(2.0);
    cross->Post();
    EXPECT_EQ(rows().size(), 5);
    EXPECT_DOUBLE_EQ(lineQty(), 10);
    form->QmBtnSave->click();
    ASSERT_NE(header("BillNo"), QStringLiteral("NEW"));
    const db::Variant bill = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).value();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT sum(S_SL) AS N FROM JHRag WHERE BillGuid=:P1"), {bill}, QStringLiteral("N")).toDouble(), 10.0);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT sum(S_SL) AS N FROM JHMx WHERE BillGuid=:P1"), {bill}, QStringLiteral("N")).toDouble(), 10.0);
}

// The size group's ratios share a quick-filled quantity out: a size of
// ratio 2 takes twice what the sizes without a ratio take.
TEST_F(RagMatrix, QuickFillSharesTheQuantityOutBySizeRatio)
{
    TDataSetQm *sizes = SysDataSet(QStringLiteral("SqlSizeGroupMx"));
    ASSERT_NE(sizes, nullptr);
    auto ratioOfM = [sizes](double ratio) {
        ExecSQL(QStringLiteral("UPDATE Item_SizeGroupMx SET S_Qty=:P1 WHERE GroupBh='S01' AND SizeBh='M'"), {ratio});
        sizes->Close();
        sizes->Open();
    };
    ratioOfM(2);
    const auto restore = qScopeGuard([&ratioOfM] { ratioOfM(0); });
    ASSERT_TRUE(cross->Locate(QStringLiteral("ColID"), db::Variant(QStringLiteral("04"))));
    cross->Edit();
    cross->FieldByName(QStringLiteral("S_Qty")).setValue(5.0);
    cross->Post();
    EXPECT_EQ(rows(), (QStringList{"04 L 5", "04 M 10", "04 S 5", "04 XL 5", "04 XXL 5"}));
    EXPECT_EQ(cell("04", 1), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(lineQty(), 30);
}

TEST_F(RagMatrix, ColourSizeRowsJustSavedChangeAndGoAndSaveAgain)
{
    BoxAnswers boxes(ui::IDYES);
    type("01", 0, QStringLiteral("3"));
    type("02", 2, QStringLiteral("4"));
    form->QmBtnSave->click();
    ASSERT_NE(header("BillNo"), QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
    const db::Variant bill = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).value();
    auto stored = [&bill] {
        TDataSetQm R;
        OpenSQL(QStringLiteral("SELECT ColorBh, SizeBh, S_SL FROM JHRag WHERE BillGuid=:P1 AND S_SL<>0"), {bill}, &R);
        QStringList out;
        for (R.First(); !R.Eof(); R.Next())
            out << QStringLiteral("%1 %2 %3").arg(R.FieldByName(QStringLiteral("ColorBh")).asString(),
                                                  R.FieldByName(QStringLiteral("SizeBh")).asString(),
                                                  FloatToStr(R.FieldByName(QStringLiteral("S_SL")).asFloat()));
        out.sort();
        return out;
    };
    ASSERT_EQ(stored(), (QStringList{QStringLiteral("01 S 3"), QStringLiteral("02 L 4")}));
    // The rows just saved are changed and emptied in the matrix, a new one typed beside them.
    form->SqlDetail->First();
    cross->QmGenCross(false, false);
    type("01", 0, QStringLiteral("5"));
    type("02", 2, QStringLiteral("0"));
    type("03", 1, QStringLiteral("2"));
    boxes.texts.clear();
    form->QmBtnSave->click();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    EXPECT_FALSE(form->QmBillCheckChang());
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01 S 5"), QStringLiteral("03 M 2")}));
    // The row added to a saved line changes and goes again at once.
    cross->QmGenCross(false, false);
    type("03", 1, QStringLiteral("6"));
    form->QmBtnSave->click();
    cross->QmGenCross(false, false);
    type("01", 0, QStringLiteral("0"));
    form->QmBtnSave->click();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("03 M 6")});
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT sum(S_SL) AS N FROM JHMx WHERE BillGuid=:P1"), {bill}, QStringLiteral("N")).toDouble(), 6.0);
}

TEST_F(RagMatrix, HeldStockFollowsEachCellOnTheServer)
{
    form->BillEvent->QmCalcInvenCur = true;
    type("05", 1, QStringLiteral("6"));
    const QString client = TQmBillBase::QmClientID();
    auto held = [&client] {
        return GetSQLValue(QStringLiteral("SELECT sum(S_KCSL) AS N FROM InventoryCurRag WHERE ClientID=:P1 AND Hpbh='HP089' AND ColorBh='05' AND SizeBh='M'"),
                           {client}, QStringLiteral("N"))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(held(), 6);
    type("05", 1, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(held(), 0);
}

// The receipt shows the matrix under its lines as soon as a colour/size
// article reaches a line, titled with the colours and the group's sizes.
TEST_F(BillWindow, TheMatrixStandsUnderTheLinesOnceTheArticleIsScanned)
{
    open();
    typeInto("DBEditItembh", QStringLiteral("G001"));
    form->resize(1000, 700);
    ASSERT_EQ(enter(QString::fromLatin1(kShirt)), QString());
    QApplication::processEvents();
    TDBGridQm *grid = form->DBGridRag;
    ASSERT_TRUE(grid->isVisible());
    QStringList titles;
    for (int c = 0; c < grid->columnCountEx(); ++c)
        if (grid->column(c).visible && grid->columnWidth(c) > 0)
            titles << grid->column(c).title;
    EXPECT_EQ(titles.mid(1, 5), (QStringList{"S", "M", "L", "XL", "XXL"})) << titles.join(u',').toStdString();
    EXPECT_EQ(grid->dataSet()->RecordCount(), 5);
    // A line of goods without colours and sizes takes the matrix away, also
    // from a cell left in edit.
    form->SqlRagCross->Edit();
    ASSERT_EQ(enter(QStringLiteral("6923456000018")), QString());
    EXPECT_FALSE(grid->isVisible());
    // Back on the shirt's line the matrix stands again.
    form->SqlDetail->First();
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->dataSet()->RecordCount(), 5);
}

// What a report prints of a line's matrix: the data rows that hold
// quantities, the title row on request, everything with the empty rows.
TEST_F(RagMatrix, PrintingFiltersTheRowsByThePrintSettings)
{
    type("01", 0, QStringLiteral("3"));
    type("02", 2, QStringLiteral("4"));
    struct Case
    {
        const char *what;
        bool printing, printEmpty, rowSize, showSize;
        // "title" for the size row, else the colour of a data row.
        QStringList rows;
    };
    const QStringList colours{"01", "02", "03", "04", "05"};
    const Case cases[] = {
        {"on screen: the colour rows", false, false, false, false, colours},
        {"printed: rows with quantities", true, false, false, false, {"01", "02"}},
        {"printed with the size titles", true, false, true, false, {"01", "02", "title"}},
        {"printed with the sizes asked for by the caller", true, false, false, true, {"01", "02", "title"}},
        {"printed with the empty rows: every row", true, true, false, false, QStringList{"title"} + colours},
        {"empty rows and size titles: still every row", true, true, true, false, QStringList{"title"} + colours},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        IsReportPrinting = c.printing;
        RptRagPrintEmpty = c.printEmpty;
        RptRowPrintSize = c.rowSize;
        cross->QmGenCross(false, c.showSize);
        QStringList shown;
        for (cross->First(); !cross->Eof(); cross->Next())
            shown << (cross->FieldByName(QStringLiteral("RowType")).asInteger() == 1 ? QStringLiteral("title")
                                                                                     : cross->FieldByName(QStringLiteral("ColID")).asString());
        shown.sort();
        QStringList expected = c.rows;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
    IsReportPrinting = RptRagPrintEmpty = RptRowPrintSize = false;
}

}  // namespace
