// Serial numbers on the demo firm's purchase receipts against a real larksrv:
// typed serials checked against the serial stock, the line quantity that
// follows them, the delete check of a serial another bill moved since, the
// two file imports, the serial dialog, and the rows saved and read back.

#include "BillWindowSupport.h"

#include "components/grid/DBGridEx.h"
#include "core/QmJet.h"
#include "core/SysPublicReport.h"
#include "documents/BillHPSilFr.h"
#include "support/SessionValues.h"

#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTimer>

using namespace billtest;

namespace {

class BillSerials : public BillWindow
{
protected:
    void SetUp() override
    {
        BillWindow::SetUp();
        larktest::ChangeSettings([&](TQmAppSettings &a) {
            a.PiUseSerial = parts;
            a.PiUseSerialQty = false;
            a.PiUsePieQty = false;
        });
        open();
        typeInto("DBEditItembh", QStringLiteral("G001"));
    }

    void TearDown() override
    {
        larktest::ChangeSettings([](TQmAppSettings &a) { a.PiUseSerial = 0; });
        BillWindow::TearDown();
    }

    // A posted line of a goods code, the quantity left to the serials.
    void serialLine(const QString &code)
    {
        TDataSetQm *D = form->SqlDetail;
        D->Append();
        D->FieldByName(QStringLiteral("Hpbh")).setText(code);
        D->FieldByName(QStringLiteral("D_DJ")).setValue(100.0);
        D->Post();
    }

    // What the user types into the serial edits, Enter in the last one given.
    void enter(const QStringList &parts)
    {
        TDBEditQm *edits[] = {form->DBEditSil1, form->DBEditSil2, form->DBEditSil3};
        for (int i = 0; i < parts.size(); ++i)
            edits[i]->setText(parts[i]);
        QTest::keyClick(edits[parts.size() - 1], Qt::Key_Return);
    }

    QStringList serials() const
    {
        QStringList out;
        TDataSetQm *S = form->SqlSil;
        for (S->First(); !S->Eof(); S->Next())
            out << S->FieldByName(QStringLiteral("Barcode1")).asString();
        return out;
    }

    double lineQty() const { return form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(); }

    QString writeFile(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    static int stateOf(const QString &serial)
    {
        return GetSQLValue(QStringLiteral("SELECT InvState FROM InvenSil WHERE Barcode1=:P1"), {serial}, QStringLiteral("InvState")).toInt();
    }

    int parts = 1;
    QTemporaryDir dir;
};

TEST_F(BillSerials, PanelSitsBesideTheLinesWithOneEditPerPart)
{
    ASSERT_NE(form->QmPanelSil, nullptr);
    EXPECT_EQ(form->QmPanelSil->parentWidget(), form->QmPanelRag);
    // At the top of the side panel however tall the window.
    form->resize(900, 760);
    QApplication::processEvents();
    EXPECT_GT(form->QmPanelRag->height(), form->QmPanelSil->height() + 100);
    EXPECT_EQ(form->QmPanelSil->y(), 0);
    EXPECT_NE(form->DBEditSil1, nullptr);
    EXPECT_EQ(form->DBEditSil2, nullptr);
    EXPECT_EQ(form->QmBtnSilIMP1->text(), QStringLiteral("导入条码"));
    EXPECT_EQ(form->QmBtnSilIMP2->text(), QStringLiteral("导入数量"));
    EXPECT_TRUE(form->SqlSil->Active());
    EXPECT_TRUE(form->Features().FCalcSil);
    // The label takes the dictionary's caption of the first part.
    EXPECT_EQ(form->QmLabelSil1->text(), QStringLiteral("序列号"));
}

TEST_F(BillSerials, TypedSerialsAreCheckedAgainstTheStockAndCountTheLine)
{
    BoxAnswers boxes(ui::IDOK);
    serialLine(QStringLiteral("HP099"));
    ASSERT_TRUE(form->SqlDetail->FieldByName(QStringLiteral("ISSil")).asBoolean());
    struct Case {
        const char *typed;
        const char *message;  // nullptr: added
        double qty;
    };
    // A purchase receipt takes serials registered ahead of it (state 2): one
    // in stock already, or none at all, is refused.
    const Case cases[] = {
        {"SN0990101", nullptr, 1},
        {" SN0990102\u3000", nullptr, 2},
        {"SN0990101", "序列号已经存在！", 2},
        {"SN0990001", "序列号不存在！", 2},
        {"NO-SUCH-SERIAL", "序列号不存在！", 2},
        {"SN0990103", nullptr, 3},
    };
    for (const Case &c : cases) {
        boxes.texts.clear();
        enter({QString::fromUtf8(c.typed)});
        if (c.message)
            EXPECT_TRUE(boxes.texts.join(u'|').contains(QString::fromUtf8(c.message))) << c.typed << boxes.texts.join(u'|').toStdString();
        else
            EXPECT_TRUE(boxes.texts.isEmpty()) << c.typed << boxes.texts.join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(lineQty(), c.qty) << c.typed;
    }
    EXPECT_EQ(serials(), (QStringList{QStringLiteral("SN0990101"), QStringLiteral("SN0990102"), QStringLiteral("SN0990103")}));
    EXPECT_TRUE(form->DBEditSil1->text().isEmpty());

    // An unsaved row goes without the stock check; the quantity follows.
    form->SqlSil->First();
    form->QmBillSilDelete();
    EXPECT_DOUBLE_EQ(lineQty(), 2);
    EXPECT_EQ(serials().size(), 2);

    // Goods without serial management take a typed serial as it is, and
    // keep their own quantity.
    form->SqlDetail->Append();
    form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP001"));
    form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(5.0);
    form->SqlDetail->Post();
    boxes.texts.clear();
    enter({QStringLiteral("FREE-TEXT-1")});
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(serials(), QStringList{QStringLiteral("FREE-TEXT-1")});
    EXPECT_DOUBLE_EQ(lineQty(), 5);
}

// The lines' footer sums follow the quantity the serials give the line, as
// the user sees them at once, not at the next refresh.
TEST_F(BillSerials, TheLinesFooterFollowsTheSerialsAtOnce)
{
    BoxAnswers boxes(ui::IDOK);
    // The window as the program opens it, with the dictionary's sum footers.
    InstallGridEx();
    delete form;
    open();
    typeInto("DBEditItembh", QStringLiteral("G001"));
    serialLine(QStringLiteral("HP099"));
    TDBGridQm *grid = form->DBGridQm1;
    const int column = grid->columnOfField(QStringLiteral("S_SLUnit"));
    ASSERT_GE(column, 0);
    auto footer = [&] {
        QApplication::processEvents();
        return grid->footerText(column).trimmed();
    };
    // The serials come while the line stands in the grid's edit, as when the
    // user went from a cell of the line to the serial edit.
    for (const bool lineInEdit : {false, true}) {
        SCOPED_TRACE(lineInEdit ? "line in edit" : "line posted");
        form->SqlSil->First();
        while (!form->SqlSil->IsEmpty())
            form->QmBillSilDelete();
        if (lineInEdit)
            form->SqlDetail->Edit();
        enter({QStringLiteral("SN0990101")});
        EXPECT_EQ(footer(), QStringLiteral("1"));
        enter({QStringLiteral("SN0990102")});
        ASSERT_DOUBLE_EQ(lineQty(), 2);
        EXPECT_EQ(footer(), QStringLiteral("2"));
        form->SqlSil->First();
        form->QmBillSilDelete();
        EXPECT_EQ(footer(), QStringLiteral("1"));
        if (form->SqlDetail->State() != db::DataSetState::Browse)
            form->SqlDetail->Post();
        EXPECT_EQ(footer(), QStringLiteral("1"));
    }
}

TEST_F(BillSerials, SavedSerialsEnterTheStockAndOneMovedByAnotherBillCannotBeDeleted)
{
    BoxAnswers boxes(ui::IDYES);
    serialLine(QStringLiteral("HP100"));
    enter({QStringLiteral("SN1000101")});
    enter({QStringLiteral("SN1000102")});
    ASSERT_DOUBLE_EQ(lineQty(), 2);
    form->QmBtnSave->click();
    const QString number = header("BillNo");
    ASSERT_TRUE(number.startsWith(QStringLiteral("JH"))) << number.toStdString() << boxes.texts.join(u'|').toStdString();
    const db::Variant bill = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).value();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM JHSil WHERE BillGuid=:P1"), {bill}, QStringLiteral("N")).toInt(), 2);
    // Received: in stock now, and linked to this bill's rows.
    EXPECT_EQ(stateOf(QStringLiteral("SN1000101")), 0);

    // Read back: the rows are there under their line.
    form->SqlDetail->First();
    EXPECT_EQ(serials(), (QStringList{QStringLiteral("SN1000101"), QStringLiteral("SN1000102")}));
    EXPECT_TRUE(form->SqlDetail->FieldByName(QStringLiteral("ISSil")).asBoolean());

    // Another bill moves the second serial on: its row here may no longer go.
    ExecSQL(QStringLiteral("UPDATE InvenSil SET LinkGuid=:P1 WHERE Barcode1=:P2"),
            {QStringLiteral("{0B5E4A8C-1111-4A7B-9C2D-000000000001}"), QStringLiteral("SN1000102")});
    boxes.texts.clear();
    ASSERT_TRUE(form->SqlSil->Locate(QStringLiteral("Barcode1"), db::Variant(QStringLiteral("SN1000102"))));
    try {
        form->QmBillSilDelete();
        ADD_FAILURE() << "deleted";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()).trimmed(), QStringLiteral("SN1000102 已经在其他单据中使用, 不能删除！"));
    }
    EXPECT_EQ(serials().size(), 2);
    // The first still points here and goes.
    ASSERT_TRUE(form->SqlSil->Locate(QStringLiteral("Barcode1"), db::Variant(QStringLiteral("SN1000101"))));
    form->QmBillSilDelete();
    EXPECT_EQ(serials(), QStringList{QStringLiteral("SN1000102")});
    EXPECT_DOUBLE_EQ(lineQty(), 1);
}

TEST_F(BillSerials, BarcodeImportSkipsBlankAndKnownLines)
{
    BoxAnswers boxes(ui::IDOK);
    serialLine(QStringLiteral("HP101"));
    enter({QStringLiteral("SN1010101")});
    const QString file = writeFile("serials.txt", "SN1010101\r\n\r\n  IMP-0001  \r\nIMP-0002\r\n\r\nIMP-0001\r\n");
    form->QmBillSilImport(file);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(serials(), (QStringList{QStringLiteral("SN1010101"), QStringLiteral("IMP-0001"), QStringLiteral("IMP-0002")}));
    EXPECT_DOUBLE_EQ(lineQty(), 3);
    // Chosen through the file dialog; a cancelled one imports nothing.
    form->FileChoice.open = [](const QString &) { return QString(); };
    form->QmBtnSilIMP1->click();
    EXPECT_EQ(serials().size(), 3);
}

TEST_F(BillSerials, QuantityImportReportsEveryUnknownCodeAndAddsNothingForIt)
{
    BoxAnswers boxes(ui::IDOK);
    serialLine(QStringLiteral("HP099"));
    serialLine(QStringLiteral("HP100"));
    const QString file = writeFile("qty.txt", "HP099,2\r\n\r\nNOPE1,4\r\nHP100,\r\nHP100,3\r\nNOPE2,1\r\n");
    form->QmBillSilImportQty(file);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("货品不存在:NOPE1"))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("货品不存在:NOPE2"))) << boxes.texts[0].toStdString();
    ASSERT_TRUE(form->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP099"))));
    EXPECT_EQ(form->SqlSil->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(lineQty(), 2);
    ASSERT_TRUE(form->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP100"))));
    EXPECT_EQ(form->SqlSil->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(lineQty(), 3);
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("S_SLSUM")).asFloat(), 5);
}

TEST_F(BillSerials, TheSerialDialogAddsTypedSerialsAndRefusesOneTwice)
{
    BoxAnswers boxes(ui::IDOK);
    serialLine(QStringLiteral("HP099"));
    enter({QStringLiteral("SN0990101")});
    bool shown = false;
    QTimer::singleShot(0, [&] {
        TBillHPSil *dialog = BillHPSilInstance();
        if (!dialog || !dialog->isVisible())
            return;
        shown = true;
        EXPECT_TRUE(dialog->QmBtnImport->isVisible());
        dialog->DBEditSerial->setText(QStringLiteral("SN0990101"));
        QTest::keyClick(dialog->DBEditSerial, Qt::Key_Return);
        dialog->DBEditSerial->setText(QStringLiteral("DLG-1"));
        QTest::keyClick(dialog->DBEditSerial, Qt::Key_Return);
        dialog->QmBtnOk->click();
    });
    form->QmBillImportSil(QString());
    ASSERT_TRUE(shown);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("该序列号已经存在，请重新录入！")});
    EXPECT_TRUE(form->SqlSil->Filtered());
    EXPECT_EQ(serials(), (QStringList{QStringLiteral("SN0990101"), QStringLiteral("DLG-1")}));
}

class BillSerialParts : public BillSerials
{
protected:
    void SetUp() override
    {
        parts = 2;
        BillSerials::SetUp();
    }
};

TEST_F(BillSerialParts, OnlyEnterInTheLastPartAddsTheSerial)
{
    BoxAnswers boxes(ui::IDOK);
    serialLine(QStringLiteral("HP001"));
    ASSERT_NE(form->DBEditSil2, nullptr);
    form->DBEditSil1->setText(QStringLiteral("A1"));
    QTest::keyClick(form->DBEditSil1, Qt::Key_Return);
    EXPECT_TRUE(serials().isEmpty());
    form->DBEditSil2->setText(QStringLiteral("B2"));
    QTest::keyClick(form->DBEditSil2, Qt::Key_Return);
    ASSERT_EQ(serials(), QStringList{QStringLiteral("A1")});
    EXPECT_EQ(form->SqlSil->FieldByName(QStringLiteral("Barcode2")).asString(), QStringLiteral("B2"));
    // The same two parts again are refused; another second part is not the same serial.
    enter({QStringLiteral("A1"), QStringLiteral("B2")});
    EXPECT_TRUE(boxes.texts.join(u'|').contains(QStringLiteral("序列号已经存在！")));
    enter({QStringLiteral("A1"), QStringLiteral("B3")});
    EXPECT_EQ(serials().size(), 2);
}

}  // namespace

namespace {

TEST_F(BillSerials, ReportBindingTakesTheBillsDataSetsAndLetsGoWithTheWindow)
{
    form->QmBillReportInit(form->DBGridQm1);
    TSysPublicReport *rpt = QmApplication->Services().Report();
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->RMDBMaster.dataSet, form->SqlMaster);
    EXPECT_EQ(rpt->RMDBDetail.dataSet, form->SqlDetail);
    EXPECT_EQ(rpt->RMDBDetail.alias, QStringLiteral("SqlDetail"));
    EXPECT_EQ(rpt->RMDBSil.dataSet, form->SqlSil);
    EXPECT_EQ(rpt->RMDBSil.alias, QStringLiteral("SqlSil"));
    // A bill without settlement lines shows none in the designer.
    EXPECT_EQ(rpt->RMDBBillAcc.dataSet, nullptr);
    EXPECT_TRUE(rpt->RMDBBillAcc.hiddenInDesigner);
    EXPECT_TRUE(rpt->RMDBBarcode.hiddenInDesigner);
    EXPECT_EQ(rpt->RMDBDetailGrid, form->DBGridQm1);
    EXPECT_TRUE(rpt->RMReportDocEvent);
    delete form;
    form = nullptr;
    for (const report::ReportDataLink *link : {&rpt->RMDBMaster, &rpt->RMDBDetail, &rpt->RMDBSil})
        EXPECT_EQ(link->dataSet, nullptr) << link->name.toStdString();
    EXPECT_EQ(rpt->RMDBDetailGrid, nullptr);
    EXPECT_FALSE(rpt->RMReportDocEvent);
}

}  // namespace

namespace {

TEST_F(BillSerials, ScannedSerialsBecomeRowsOfTheirLine)
{
    BoxAnswers boxes(ui::IDOK);
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiUseSerialLen = 9; });
    const auto reset = qScopeGuard([] { larktest::ChangeSettings([](TQmAppSettings &a) { a.PiUseSerialLen = 0; }); });
    auto scan = [this](const QString &text) {
        form->EditBar->setText(text);
        try {
            form->QmBillEditBarEnter();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_EQ(scan(QStringLiteral("HP099SN0990101")), QString());
    EXPECT_EQ(scan(QStringLiteral("HP099SN0990102")), QString());
    EXPECT_EQ(form->SqlDetail->RecordCount(), 1);
    EXPECT_EQ(serials(), (QStringList{QStringLiteral("SN0990101"), QStringLiteral("SN0990102")}));
    EXPECT_DOUBLE_EQ(lineQty(), 2);
    form->SqlSil->First();
    EXPECT_EQ(form->SqlSil->FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("HP099"));
    EXPECT_EQ(form->SqlSil->FieldByName(QStringLiteral("Ckbh")).asString(), QStringLiteral("CK01"));
    // The same serial scanned again is refused and counts nothing.
    EXPECT_NE(scan(QStringLiteral("HP099SN0990102")), QString());
    EXPECT_EQ(serials().size(), 2);
    EXPECT_DOUBLE_EQ(lineQty(), 2);
}

}  // namespace
