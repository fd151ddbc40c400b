// The main road of the system on a real larksrv with the demo firm: the
// sales delivery opened by its menu command, a customer and three scanned
// barcodes, settled in cash with change in the settlement window, saved in
// one apply with its settlement and audited; then the server's stock,
// cost, receivable and settlement rows. Also the consignment form names.

#include "SalesTestSupport.h"

#include "core/QmAccountOption.h"
#include "core/SysPublicReport.h"
#include "core/SysCheckPassFr.h"

#include <QScopeGuard>

using namespace salestest;

namespace {

struct Scan {
    const char *barcode;
    const char *hpbh;
    double qty;
};

const Scan kScans[] = {{"6923456000018", "HP001", 2}, {"6923456000032", "HP002", 3}, {"6923456000056", "HP003", 4}};

TEST_F(SalesServer, DeliverySoldToACustomerSettledInCashWithChangeAndAudited)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openByCommand("NBillXs", "BillXS");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("销售出货单"));
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));

    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("Fkfs")).asString(), QStringLiteral("现金"));
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("K001"));
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("Fkfs")).asString(), QStringLiteral("现金"));
    const QString ckbh = form->SqlMaster->FieldByName(QStringLiteral("Ckbh")).asString();
    ASSERT_FALSE(ckbh.isEmpty());

    std::map<QString, double> stockBefore, valueBefore;
    for (const Scan &s : kScans) {
        const QString hpbh = QLatin1String(s.hpbh);
        stockBefore[hpbh] = value(QStringLiteral("SELECT sum(S_KCSL) AS V FROM Inventory WHERE Ckbh=:P1 AND Hpbh=:P2"), {ckbh, hpbh});
        valueBefore[hpbh] = value(QStringLiteral("SELECT sum(J_KCJE) AS V FROM Inventory WHERE Ckbh=:P1 AND Hpbh=:P2"), {ckbh, hpbh});
        // Scanned into the entry bar, once per piece: a repeated scan adds to its line.
        for (int piece = 0; piece < int(s.qty); ++piece) {
            form->EditBar->setText(QLatin1String(s.barcode));
            form->QmBillEditBarEnter();
        }
        EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).asString(), hpbh) << s.barcode;
        EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), s.qty) << s.barcode;
        EXPECT_GT(form->SqlDetail->FieldByName(QStringLiteral("D_DJ")).asFloat(), 0) << s.barcode;
    }
    ASSERT_EQ(form->SqlDetail->RecordCount(), 3);
    const double total = form->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
    ASSERT_GT(total, 0);
    ASSERT_LT(total, 100);
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_JEWF")).asFloat(), total);

    // The cash button saves the new bill; that save opens the window, where
    // 100 in cash leaves the change.
    double shownDue = 0, shownChange = 0;
    onCheckout([&](TBillCheckout &w) {
        shownDue = w.AmountDue();
        if (w.SQLAcc->IsEmpty()) {
            ADD_FAILURE() << "no cash line " << w.AmountDue() << " fkfs=" << w.SQLMaster->FieldByName(QStringLiteral("fkfs")).asString().toStdString()
                          << " methods=" << w.SqlFkfs->RecordCount() << " acc=" << w.SQLAcc->Active() << " has AccName=" << (w.SqlFkfs->FindField(QStringLiteral("AccName")) != nullptr);
            w.QmBtnCancel->click();
            return;
        }
        EXPECT_EQ(w.SQLAcc->FieldByName(QStringLiteral("AccName")).asString(), QStringLiteral("现金"));
        if (w.SQLAcc->State() == db::DataSetState::Browse)
            w.SQLAcc->Edit();
        w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).setValue(100.0);
        shownChange = w.DBEditGatback->text().toDouble();
        w.QmBtnOK->click();
    });
    form->QmBtnCash->click();
    EXPECT_DOUBLE_EQ(shownDue, total);
    EXPECT_DOUBLE_EQ(shownChange, RoundDec(100 - total, 2));

    const QString billNo = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    ASSERT_TRUE(billNo.startsWith(QStringLiteral("XS"))) << billNo.toStdString();
    EXPECT_FALSE(form->QmBillCheckChang());
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_JEWF")).asFloat(), 0);
    EXPECT_TRUE(form->QmLabelStateEx->isVisible());

    // The bill and its settlement arrived together, to the cent.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEFK AS V FROM XS WHERE IdenGuid=:P1"), {guid}), total);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM XS WHERE IdenGuid=:P1"), {guid}), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM BillAcc WHERE BillGuid=:P1"), {guid}), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_Gat AS V FROM BillAcc WHERE BillGuid=:P1"), {guid}), 100);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_Pay AS V FROM BillAcc WHERE BillGuid=:P1"), {guid}), total);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_Back AS V FROM BillAcc WHERE BillGuid=:P1"), {guid}), RoundDec(100 - total, 2));
    // The running account of the customer: the receivable, settled.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEHSSUM AS V FROM Khysmx WHERE IdenGuid=:P1"), {guid}), total);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEFK AS V FROM Khysmx WHERE IdenGuid=:P1"), {guid}), total);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM Khysmx WHERE IdenGuid=:P1"), {guid}), 0);
    // The demo firm's delivery template prints the bill.
    QString printed;
    auto *timer = new QTimer(form);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &printed] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String("ReportPreview"))
            return;
        timer->stop();
        for (const auto &page : QmApplication->Services().Report()->RMReportQm1.prepared().pages)
            printed += page.plainText();
        static_cast<QDialog *>(w)->accept();
    });
    timer->start();
    form->QmBtnPrintClick(nullptr);
    EXPECT_EQ(QmApplication->Services().Report()->ReportType(), QStringLiteral("BillXS"));
    EXPECT_TRUE(printed.contains(billNo)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("销售出货单"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("HP003"))) << printed.toStdString();
    // Stock down by the base quantities, its value with it.
    for (const Scan &s : kScans) {
        const QString hpbh = QLatin1String(s.hpbh);
        const double base = value(QStringLiteral("SELECT sum(S_SL) AS V FROM XSMx WHERE BillGuid=:P1 AND Hpbh=:P2"), {guid, hpbh});
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT sum(S_KCSL) AS V FROM Inventory WHERE Ckbh=:P1 AND Hpbh=:P2"), {ckbh, hpbh}),
                         stockBefore[hpbh] - base)
            << s.hpbh;
        EXPECT_LT(value(QStringLiteral("SELECT sum(J_KCJE) AS V FROM Inventory WHERE Ckbh=:P1 AND Hpbh=:P2"), {ckbh, hpbh}),
                  valueBefore[hpbh])
            << s.hpbh;
    }

    // Audited: the server keeps the auditor, and the stock stays where the save put it.
    const double afterSave = value(QStringLiteral("SELECT sum(S_KCSL) AS V FROM Inventory WHERE Ckbh=:P1 AND Hpbh='HP001'"), {ckbh});
    form->QmBtnAuditing->click();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT AssessorBh FROM XS WHERE IdenGuid=:P1"), {guid}, QStringLiteral("AssessorBh")).toString(),
              QStringLiteral("SYSTEM"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT sum(S_KCSL) AS V FROM Inventory WHERE Ckbh=:P1 AND Hpbh='HP001'"), {ckbh}), afterSave);
}

TEST_F(SalesServer, CancellingTheSettlementWindowSavesNothing)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openByCommand("NBillXs", "BillXS");
    ASSERT_NE(form, nullptr);
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K002"));
    enterLine(*form, QStringLiteral("HP004"), 1);
    const double before = value(QStringLiteral("SELECT count(*) AS V FROM XS"));
    onCheckout([](TBillCheckout &w) { w.QmBtnCancel->click(); });
    // The cancelled window ends the save silently, as the program's event loop does.
    EXPECT_THROW(form->QmBtnCash->click(), ui::EAbort);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XS")), before);
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_EQ(form->SqlDetail->RecordCount(), 1);
    EXPECT_TRUE(form->QmBillCheckChang());
}

// The sale type a new delivery shows is the one it stores: the account's
// default type when it has one, else nothing; a save keeps what was shown.
TEST_F(SalesServer, ANewDeliveryShowsTheSaleTypeItStores)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const struct {
        const char *name;
        const char *defaultType;  // the Item_XSType row marked DefaID, '' for none
    } cases[] = {{"no default type", ""}, {"type 02 marked default", "02"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExecSQL(QStringLiteral("UPDATE Item_XSType SET DefaID=CASE WHEN ItemBh=:P1 THEN 1 ELSE 0 END"), TVarArray{QString::fromLatin1(c.defaultType)});
        const auto reset = qScopeGuard([] { ExecSQL(QStringLiteral("UPDATE Item_XSType SET DefaID=0")); });
        // Not read yet, as before the first bill of a session.
        if (TDataSetQm *types = SysDataSet(QStringLiteral("SQLXSType")))
            types->Close();
        TBillXS *form = openByCommand("NBillXs", "BillXS");
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("SaleType")).asString(), QLatin1String(c.defaultType));
        EXPECT_EQ(form->DBComboBoxSaleType->currentText(), QLatin1String(c.defaultType));
        salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
        enterLine(*form, QStringLiteral("HP001"), 1);
        EXPECT_EQ(form->DBComboBoxSaleType->currentText(), form->SqlMaster->FieldByName(QStringLiteral("SaleType")).asString());
        form->QmBtnSave->click();
        const QString billNo = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
        ASSERT_TRUE(billNo.startsWith(QLatin1String("XS"))) << boxes.texts.join(u'|').toStdString();
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT SaleType AS V FROM XS WHERE BillNo=:P1"), {billNo}, QStringLiteral("V")).toString(),
                  QLatin1String(c.defaultType));
        delete form;
    }
}

// On a 1366-pixel screen the whole delivery window shows: every button of it
// within the window, and no header editor squeezed to a stub.
TEST_F(SalesServer, TheDeliveryWindowFitsA1366PixelScreen)
{
    TBillXS *form = openByCommand("NBillXs", "BillXS");
    ASSERT_NE(form, nullptr);
    // The main window's and the document's frames take their share of the screen.
    const int room = 1366 - 30;
    EXPECT_LE(form->minimumSizeHint().width(), room);
    form->resize(room, 700);
    QApplication::processEvents();
    EXPECT_LE(form->width(), room);
    for (TQmBtn *b : form->findChildren<TQmBtn *>())
        if (b->isVisible())
            EXPECT_LE(b->mapTo(form, QPoint(b->width(), 0)).x(), form->width()) << b->objectName().toStdString();
    for (TDBEditQm *e : form->QmPanel13->findChildren<TDBEditQm *>())
        if (e->isVisible())
            EXPECT_GE(e->width(), 50) << e->objectName().toStdString();
}

TEST_F(SalesServer, ConsignmentFormNamesOpenWithTheirCaptions)
{
    struct Row {
        const char *item;
        const char *formName;
        const char *caption;
        bool linkSalesBill;
        const char *warehouse;
    };
    const Row rows[] = {
        // The warehouse keeps its R: while the bill has the keyboard it comes before 报表(&R).
        {"NBillXSDepute", "BillXSDepute", "委托销售单", false, "出货仓库&R"},
        {"NBillXSDepure", "BillXSDepure", "委托退回单", true, "退回仓库&R"},
        {"NBillXSDepay", "BillXSDepay", "委托结算单", true, "出货仓库&R"},
    };
    for (const Row &r : rows) {
        TBillXS *form = openByCommand(r.item, r.formName);
        ASSERT_NE(form, nullptr) << r.item;
        EXPECT_EQ(form->Caption(), QString::fromUtf8(r.caption)) << r.item;
        EXPECT_EQ(form->QmBtnLinkXSBill->isVisibleTo(form), r.linkSalesBill) << r.item;
        EXPECT_EQ(form->QmBtnLinkOrder->isVisibleTo(form), !r.linkSalesBill) << r.item;
        EXPECT_EQ(form->QmLabelCkmc->text(), QString::fromUtf8(r.warehouse)) << r.item;
        delete form;
    }
    // The distribution names of the navigation desktop open the same class.
    for (const auto &[name, caption] : {std::pair{"BillPSDepute", "委托配货单"}, std::pair{"BillPSDepay", "委托结算单"}}) {
        auto *form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QLatin1String(name), 6));
        ASSERT_NE(form, nullptr) << name;
        EXPECT_EQ(form->Caption(), QString::fromUtf8(caption)) << name;
        delete form;
    }
}

}  // namespace
