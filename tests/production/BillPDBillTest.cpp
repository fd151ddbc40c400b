// The stock count bill on a real larksrv with the demo firm's running count
// of the shop (CK03, started 2026-12-14 08:00 by SYSTEM, HP001 and HP005
// already on a count bill): a bill entered through its command takes the
// count, its lines read the book stock recorded for the count, it is saved
// and audited without moving stock, and ending the count moves the stock by
// its losses.

#include "ProductionSupport.h"

#include "core/QmFormClasses.h"
#include "production/BillPDBillFr.h"
#include "production/BillPDConFr.h"

#include "components/grid/DBGridQm.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QTest>

using namespace prodtest;

namespace {

const char *const kCount = "{C592CA60-762E-5001-BDA8-2398CA330665}";

// Ending the count, or closing it by hand, changes what the next test finds:
// each test has a server of its own, with the count still running.
class CountBillServer : public ServerPerTest
{
protected:
    TBillPDBill *newBill()
    {
        TBillPDBill *bill = open<TBillPDBill>("NBillPdBill", "BillPDBILL");
        if (bill && bill->SqlMaster->State() == db::DataSetState::Browse)
            bill->QmBtnNewBillClick(bill->QmBtnNewBill);
        return bill;
    }

    static double shopStock(const char *goods)
    {
        return value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) AS V FROM Inventory WHERE Ckbh='CK03' AND Hpbh=:P1"),
                     {QString::fromLatin1(goods)});
    }
};

// The message boxes of the program as they come up, each read and closed with
// Enter as the clerk closes it.
class BoxesClosedByEnter
{
public:
    BoxesClosedByEnter()
    {
        previous = ui::setMessageBoxHandler({});
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || seen.contains(box))
                return;
            seen << box;
            texts << box->text();
            QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
        });
        timer.start();
    }
    ~BoxesClosedByEnter() { ui::setMessageBoxHandler(previous); }
    QStringList texts;

private:
    ui::MessageBoxHandler previous;
    QList<QPointer<QMessageBox>> seen;
    QTimer timer;
};

// Keys go where the focus is, as the clerk's keyboard sends them.
void typeKeys(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        QTest::keyClicks(target, QString(c));
    }
}

void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

}  // namespace

// Goods already counted on another bill of the count: the clerk is told where
// (a real message box, closed with Enter while the goods cell is still being
// written), the line stays, the count typed next is taken, and Alt+S saves it.
TEST_F(CountBillServer, GoodsCountedOnAnotherBillAreToldAndTheTypedCountIsSaved)
{
    TBillPDBill *bill = newBill();
    ASSERT_NE(bill, nullptr);
    bill->activateWindow();
    QApplication::setActiveWindow(bill->window());
    TDBGridQm *grid = bill->DBGridQm1;
    grid->setFocus();
    BoxesClosedByEnter boxes;
    typeKeys(QStringLiteral("HP001"));
    ASSERT_TRUE(grid->editorMode());
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty() && !QApplication::activeModalWidget(); }, 20000));
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("PD202612140001"))) << boxes.texts.join(u'|').toStdString();
    TDataSetQm *D = bill->SqlDetail;
    EXPECT_EQ(bill->Lines.Hpbh.text(), QStringLiteral("HP001"));
    EXPECT_DOUBLE_EQ(bill->Lines.S_KCSL.num(), 168);

    // The cursor is on the count; the clerk types what he counted. (The
    // window manager gives the bill its window back as the box goes.)
    QApplication::setActiveWindow(bill->window());
    grid->setFocus();
    ASSERT_EQ(grid->column(grid->selectedColumn()).fieldName.compare(QLatin1String("S_SLUnit"), Qt::CaseInsensitive), 0)
        << grid->column(grid->selectedColumn()).fieldName.toStdString();
    // The line is in boxes: six counted where the record holds seven.
    const double rate = bill->Lines.HpUnitRate.num();
    ASSERT_GT(rate, 0);
    typeKeys(QStringLiteral("6"));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    EXPECT_DOUBLE_EQ(bill->Lines.S_SL.num(), 6 * rate);
    EXPECT_DOUBLE_EQ(bill->Lines.S_SLLoss.num(), 6 * rate - 168);
    pressKey(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bill->Head.BillNo.text().startsWith(QLatin1String("PD")); }, 20000));
    const QString no = bill->Head.BillNo.text();
    EXPECT_EQ(value(QStringLiteral("SELECT m.S_SL AS V FROM PDBillMx m JOIN PDBill b ON b.IdenGuid=m.BillGuid "
                                   "WHERE b.BillNo=:P1 AND m.Hpbh='HP001'"),
                    {no}),
              6 * rate);
    EXPECT_EQ(value(QStringLiteral("SELECT m.S_SLLoss AS V FROM PDBillMx m JOIN PDBill b ON b.IdenGuid=m.BillGuid "
                                   "WHERE b.BillNo=:P1 AND m.Hpbh='HP001'"),
                    {no}),
              6 * rate - 168);
}

// The bill says which count it belongs to and when that count began; goods
// received into the warehouse after the count began are not turned into a
// gain without a word: the clerk is told the record's and today's stock.
// Goods that did not move since are entered without a word.
TEST_F(CountBillServer, TheBillNamesItsCountAndGoodsMovedSinceItBeganAreTold)
{
    // 48 of HP002 come into the shop after the count began.
    ExecSQL(QStringLiteral("INSERT INTO InventoryQc (Ckbh, Hpbh, S_KCQC, D_DJ, J_JE) VALUES ('CK03', 'HP002', 48, 2, 96)"));
    TBillPDBill *bill = newBill();
    ASSERT_NE(bill, nullptr);
    const QString said = bill->QmLabelPDCount->text();
    EXPECT_TRUE(said.contains(QStringLiteral("2026-12-14 08:00"))) << said.toStdString();
    EXPECT_TRUE(said.contains(GetSQLValue(QStringLiteral("SELECT Text FROM CkType WHERE Key_='CK03'")).toString())) << said.toStdString();
    EXPECT_TRUE(bill->QmLabelPDCount->isVisible());

    bill->activateWindow();
    QApplication::setActiveWindow(bill->window());
    TDBGridQm *grid = bill->DBGridQm1;
    grid->setFocus();
    BoxesClosedByEnter boxes;
    typeKeys(QStringLiteral("HP002"));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty() && !QApplication::activeModalWidget(); }, 20000));
    const QString told = boxes.texts.join(u'|');
    for (const QString &part : {QStringLiteral("HP002"), QStringLiteral("2026-12-14 08:00"), QStringLiteral("48")})
        EXPECT_TRUE(told.contains(part)) << told.toStdString();
    TDataSetQm *D = bill->SqlDetail;
    EXPECT_EQ(bill->Lines.Hpbh.text(), QStringLiteral("HP002"));
    EXPECT_DOUBLE_EQ(bill->Lines.S_KCSL.num(), 0) << "the record of the count";
    QApplication::setActiveWindow(bill->window());
    grid->setFocus();
    const double rate = bill->Lines.HpUnitRate.num();
    typeKeys(QStringLiteral("3"));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP002"))));
    EXPECT_DOUBLE_EQ(bill->Lines.S_SL.num(), 3 * rate);
    EXPECT_DOUBLE_EQ(bill->Lines.S_SLLoss.num(), 3 * rate) << "compared with the record, as the clerk was told";

    // Goods whose stock stands as the record has it: nothing to tell.
    boxes.texts.clear();
    D->CheckBrowseMode();
    D->Append();
    QApplication::setActiveWindow(bill->window());
    grid->setFocus();
    grid->setSelectedColumn(grid->columnOfField(QStringLiteral("Hpbh")));
    grid->showEditor();
    typeKeys(QStringLiteral("HP009"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(bill->Lines.Hpbh.text(), QStringLiteral("HP009"));
    EXPECT_DOUBLE_EQ(bill->Lines.S_KCSL.num(), 48);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
}

TEST_F(CountBillServer, ACountedBillIsSavedAuditedAndEndingItsCountMovesTheStock)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillPDBill *bill = newBill();
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->Caption(), QStringLiteral("库存盘点单"));
    // Its tables' columns are all there for their handles.
    EXPECT_EQ(fields::missing(bill->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(bill->Lines.all()), QStringList());
    if (bill->SqlRag->Active())
        EXPECT_EQ(fields::missing(bill->Rag.all()), QStringList());
    TDataSetQm *M = bill->SqlMaster;
    TDataSetQm *D = bill->SqlDetail;
    // The main warehouse is not being counted: the bill takes the shop's count.
    EXPECT_EQ(bill->Head.Ckbh.text(), QStringLiteral("CK03"));
    EXPECT_EQ(bill->Head.PdBillNo.text(), QStringLiteral("NEW"));
    EXPECT_EQ(bill->Head.PDIdenGuid.text(), QLatin1String(kCount));
    EXPECT_TRUE(bill->Head.NDate->asString().startsWith(QStringLiteral("2026-12-14 08:00")))
        << bill->Head.NDate->asString().toStdString();

    D->Append();
    bill->Lines.Hpbh->setText(QStringLiteral("HP009"));
    EXPECT_DOUBLE_EQ(bill->Lines.S_KCSL.num(), 48);
    EXPECT_DOUBLE_EQ(bill->Lines.S_SL.num(), 48) << "counted as the book until the clerk types the count";
    EXPECT_DOUBLE_EQ(bill->Lines.S_SLLoss.num(), 0);
    // The count typed in the line's unit.
    bill->Lines.S_SLUnit->setValue(45 / bill->Lines.HpUnitRate.num());
    EXPECT_DOUBLE_EQ(bill->Lines.S_SL.num(), 45);
    EXPECT_DOUBLE_EQ(bill->Lines.S_SLLoss.num(), -3);
    EXPECT_DOUBLE_EQ(bill->Lines.J_JEPD.num(), 207);
    EXPECT_DOUBLE_EQ(bill->Lines.J_JELoss.num(), -13.8);
    D->Post();

    const double hp009 = shopStock("HP009"), hp001 = shopStock("HP001");
    bill->QmBtnSave->click();
    const QString no = bill->Head.BillNo.text();
    ASSERT_TRUE(no.startsWith(QStringLiteral("PD"))) << no.toStdString() << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT sum(m.S_SLLoss) AS V FROM PDBillMx m JOIN PDBill b ON b.IdenGuid=m.BillGuid "
                                   "WHERE b.BillNo=:P1 AND b.PDIdenGuid=:P2 AND m.Hpbh='HP009' AND m.J_JELoss=-13.8"),
                    {no, QString::fromLatin1(kCount)}),
              -3);
    bill->QmBtnAuditing->click();
    EXPECT_NE(value(QStringLiteral("SELECT IsAuditing AS V FROM PDBill WHERE BillNo=:P1"), {no}), 0);
    EXPECT_DOUBLE_EQ(shopStock("HP009"), hp009) << "a count bill moves no stock";

    const TFormClass *cls = FindFormClass(QStringLiteral("TBillPDCon"));
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<TBillPDCon> console(qobject_cast<TBillPDCon *>(CreateFormOfClass(*cls, nullptr)));
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(billtest::Raised([&] { console->QmBtnPdEndClick(console->QmBtnPdEnd); }), QString());
    EXPECT_DOUBLE_EQ(shopStock("HP009"), hp009 - 3);
    EXPECT_DOUBLE_EQ(shopStock("HP001"), hp001 - 1);
}

TEST_F(CountBillServer, LinesReadTheBookStockOfTheCount)
{
    struct Case
    {
        const char *name;
        const char *goods;
        bool countedZero;
        const char *batch;  // typed after the goods; nullptr: none
        double book, counted, loss;
        bool toldElsewhere;
    };
    const Case cases[] = {
        {"goods of the record count as their book stock", "HP009", false, nullptr, 48, 48, 0, false},
        {"counted as zero, the whole book stock is a loss", "HP009", true, nullptr, 48, 0, -48, false},
        {"a batch the record does not hold counts from nothing", "HP009", false, "B1", 0, 0, 0, false},
        {"goods outside the record count from nothing", "HP002", false, nullptr, 0, 0, 0, false},
        {"goods on another bill of the count are pointed out and kept", "HP001", false, nullptr, 168, 168, 0, true},
    };
    billtest::BoxAnswers boxes(ui::IDOK);
    TBillPDBill *bill = newBill();
    ASSERT_NE(bill, nullptr);
    TDataSetQm *D = bill->SqlDetail;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        bill->DBCheckBoxZero->setChecked(c.countedZero);
        D->Append();
        bill->Lines.Hpbh->setText(QLatin1String(c.goods));
        if (c.batch)
            bill->Lines.Scpc->setValue(QString::fromLatin1(c.batch));
        EXPECT_EQ(bill->Lines.Hpbh.text(), QLatin1String(c.goods)) << boxes.texts.join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(bill->Lines.S_KCSL.num(), c.book);
        EXPECT_DOUBLE_EQ(bill->Lines.S_SL.num(), c.counted);
        EXPECT_DOUBLE_EQ(bill->Lines.S_SLLoss.num(), c.loss);
        EXPECT_EQ(!boxes.texts.isEmpty() && boxes.texts.first().contains(QLatin1String(c.goods)), c.toldElsewhere)
            << boxes.texts.join(u'|').toStdString();
        // The other bill is named with the quantity it counted.
        if (c.toldElsewhere)
            EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("PD202612140001  数量：167")))
                << boxes.texts.join(u'|').toStdString();
        // Typing the goods posts the new line; the next case starts without it.
        D->Cancel();
        while (!D->IsEmpty())
            D->Delete();
    }
}

TEST_F(CountBillServer, WithoutAnOpenCountNoBillIsMadeOrSaved)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillPDBill *bill = newBill();
    ASSERT_NE(bill, nullptr);
    TDataSetQm *M = bill->SqlMaster;
    // A warehouse without a running count: the bill is not linked and not saved.
    bill->SetHeaderWarehouse(QStringLiteral("CK01"));
    bill->PDCountLink();
    EXPECT_TRUE(bill->Head.PDIdenGuid->isNull());
    const double bills = value(QStringLiteral("SELECT count(*) AS V FROM PDBill"));
    EXPECT_EQ(billtest::Raised([&] { bill->QmBtnSaveClick(bill->QmBtnSave); }), QStringLiteral("数据有误,无法保存!"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PDBill")), bills);
    M->Cancel();

    // No count running at all: no new bill.
    ExecSQL(QStringLiteral("UPDATE PD SET BillNo='PD0001', IsPdEnd=1"));
    EXPECT_FALSE(bill->PDCountExists(false));
    EXPECT_EQ(billtest::Raised([&] { bill->QmBtnNewBillClick(bill->QmBtnNewBill); }), GetLangText(QStringLiteral("BillPdBill_Valid1")));
}
