// Shipping a delivery, the consignment's unsettled quantities, and the
// dispatch and commission sheets as the main window opens them, against a
// real larksrv with the demo firm.

#include "SalesTestSupport.h"

#include "components/edits/DBComboBoxQm.h"
#include "core/QmAccountOption.h"
#include "core/QmEncryUtils.h"
#include "support/FakeWebService.h"
#include "support/WhenShown.h"
#include "trade/BillXSDeliverFr.h"
#include "trade/BillXSShipmentFr.h"
#include "trade/BillXSTcRateFr.h"

#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QScopeGuard>

using namespace salestest;
using larktest::whenShown;

namespace {

// Drives the sales forms through their own buttons and handlers, then checks the outcome in the
// server's tables or in the form's data sets. openDelivery opens the delivery form for the
// shipping and marketplace tests, and under another form name for the consignment test. Each test
// first sets up boxes, which answers message boxes with Yes and keeps their texts for the checks.
// Bills already in the demo data are reached by cancelling the new bill the form starts with and
// going to a bill number, and rows changed by direct SQL are changed before the form goes to them.
TBillXS *openDelivery(const char *name = "BillXS")
{
    return qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QLatin1String(name), 6));
}

TEST_F(SalesServer, ShipmentConfirmationMarksTheBillShippedByTheUser)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const QString billNo = QStringLiteral("XS202611200001");
    TBillXS *form = openDelivery();
    ASSERT_NE(form, nullptr);
    // A new bill is refused before anything opens.
    form->NBillShip->trigger();
    // Must hold before the next line, since last() on an empty list is undefined.
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts.last(), GetLangText(QStringLiteral("QmBillData15")).trimmed());
    form->SqlMaster->CancelUpdatesEx(true);
    form->BillEventBillGoto(billNo);
    ASSERT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), billNo);
    // The answer is arranged before the command is triggered, because the dialog comes up inside
    // the trigger and the lines after it already read the stored result.
    whenShown<TBillXSShipment>([](TBillXSShipment &d) {
        // KeyItems holds the stored codes, so the row is found by code and not by its shown text.
        // A missing code gives -1, which selects nothing.
        d.DBComboBoxBillType->setCurrentIndex(int(d.DBComboBoxBillType->KeyItems.indexOf(QStringLiteral("6"))));
        // The change handler is called directly, so the dialog takes the choice even if setting
        // the index from code does not fire it.
        d.DBComboBoxBillTypeChange(d.DBComboBoxBillType);
        d.QmBtnOk->click();
    });
    form->NBillShip->trigger();
    EXPECT_EQ(value(QStringLiteral("SELECT BillState AS V FROM XS WHERE BillNo=:P1"), {billNo}), 6);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT Shipper FROM XS WHERE BillNo=:P1"), {billNo}, QStringLiteral("Shipper")).toString(),
              MyLocale.LoginUserID);
    // julianday counts days: dates in the 2020s lie near 2460000, while 2400000 falls in 1858. A
    // missing or unreadable ShipTime comes back as 0 and fails here.
    EXPECT_GT(value(QStringLiteral("SELECT julianday(ShipTime) AS V FROM XS WHERE BillNo=:P1"), {billNo}), 2400000);
    // A bill audited twice keeps its state.
    ExecSQL(QStringLiteral("UPDATE XS SET AssessorBh2='SYSTEM', BillState=5 WHERE BillNo=:P1"), {billNo});
    // The update went past the form, so the bill is fetched again before shipping is tried on the
    // new values.
    form->BillEventBillGoto(billNo);
    form->NBillShip->trigger();
    // An empty last text is accepted as well as the refusal, so the unchanged state 5 read next is
    // the firmer check.
    EXPECT_TRUE(boxes.texts.last().contains(QStringLiteral("单据已经复审")) || boxes.texts.last().isEmpty()) << boxes.texts.last().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT BillState AS V FROM XS WHERE BillNo=:P1"), {billNo}), 5);
    delete form;
}

TEST_F(SalesServer, AConsignmentLineKeepsWhatIsNotYetSettled)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openDelivery("BillXSDepute");
    ASSERT_NE(form, nullptr);
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K023"));
    enterLine(*form, QStringLiteral("HP041"), 10);
    TDataSetQm &D = *form->SqlDetail;
    // Read back and not taken as 10, because S_SL is in base units while the line was typed in its
    // own unit.
    const double qty = D.FieldByName(QStringLiteral("S_SL")).asFloat();
    EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("S_DepuUnf")).asFloat(), qty);
    // 3 returned and 4 settled since.
    D.Edit();
    D.FieldByName(QStringLiteral("S_THSL")).setValue(3);
    D.FieldByName(QStringLiteral("S_DepuFin")).setValue(4);
    D.Post();
    // Returned and settled quantities both come off: 3 + 4 = 7.
    EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("S_DepuUnf")).asFloat(), qty - 7);
    // The quantities count base units, the price is the line unit's.
    const double rate = D.FieldByName(QStringLiteral("HpUnitRate")).asFloat() > 0 ? D.FieldByName(QStringLiteral("HpUnitRate")).asFloat() : 1;
    // With 20 base units, a rate of 10 and a price of 5, the open amount is (20 - 7) / 10 * 5 =
    // 6.50. A rate of zero or less counts as 1, which keeps the division valid.
    EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("J_DepuUnf")).asFloat(),
                     RoundDec((qty - 7) / rate * D.FieldByName(QStringLiteral("D_DJTax")).asFloat(), 2));
    // isVisibleTo asks whether the button would show along with the form, so the answer does not
    // depend on the form being on screen.
    EXPECT_FALSE(form->QmBtnLinkXSBill->isVisibleTo(form));
    form->SqlMaster->CancelUpdatesEx(true);
    delete form;
}

TEST_F(SalesServer, TheDispatchAndCommissionSheetsOpenFromTheMenu)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    ASSERT_TRUE(OpenMainCommand(*FindMainCommand(QStringLiteral("NBillXSDeliver"))));
    auto *deliver = qobject_cast<TBillXSDeliver *>(QmApplication->GetForm(nullptr, QStringLiteral("BillXSDeliver")));
    ASSERT_NE(deliver, nullptr);
    EXPECT_EQ(deliver->Caption(), QStringLiteral("送货派工单"));
    // The two lines are chosen to give different totals: freight 10 + 15 = 25, fee 0 + 30 = 30.
    for (const auto &[hpbh, freight, fee] : {std::tuple{"HP001", 10.0, 0.0}, std::tuple{"HP005", 15.0, 30.0}}) {
        TDataSetQm &D = *deliver->SqlDetail;
        D.Append();
        D.FieldByName(QStringLiteral("Hpbh")).setText(QLatin1String(hpbh));
        D.FieldByName(QStringLiteral("S_SLUnit")).setValue(1);
        D.FieldByName(QStringLiteral("WorkerBh")).setValue(QStringLiteral("Y006"));
        D.FieldByName(QStringLiteral("J_Freight")).setValue(freight);
        D.FieldByName(QStringLiteral("J_Fee")).setValue(fee);
        D.Post();
    }
    // The summing handler is run directly so that the master's totals are current before they are
    // read.
    deliver->BillEventBillMasterSum(deliver->BillEvent);
    EXPECT_DOUBLE_EQ(deliver->SqlMaster->FieldByName(QStringLiteral("J_FreightSum")).asFloat(), 25);
    EXPECT_DOUBLE_EQ(deliver->SqlMaster->FieldByName(QStringLiteral("J_FeeSUM")).asFloat(), 30);
    EXPECT_GT(deliver->DBComboBoxTransportType->count(), 0);
    deliver->SqlMaster->CancelUpdatesEx(true);
    delete deliver;

    ASSERT_TRUE(OpenMainCommand(*FindMainCommand(QStringLiteral("NBillXSTcRate"))));
    auto *rates = qobject_cast<TBillXSTcRate *>(QmApplication->GetForm(nullptr, QStringLiteral("BillXSTcRate")));
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(rates->Caption(), QStringLiteral("提成比例设置"));
    for (int i = 1; i <= TBillXSTcRate::Tiers; ++i) {
        auto *label = rates->findChild<QLabel *>(QStringLiteral("vLabel%1").arg(i));
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->text(), QString::number(i) + QStringLiteral("级"));
        // Tiers 1 to 10 sit in the first scroll box and the rest in the second. The parent is
        // compared with the scroll area's content widget, not with the area itself.
        EXPECT_EQ(label->parentWidget(), (i <= 10 ? rates->ScrollBox1 : rates->ScrollBox2)->widget());
        EXPECT_NE(rates->findChild<TDBEditQm *>(QStringLiteral("vEditRateB%1").arg(i)), nullptr);
    }
    delete rates;
}

// The marketplace key and token of a sale type are kept scrambled; the
// shipping command signs with them in clear, and the marketplace finds its
// signature under the real key.
TEST_F(SalesServer, TheMarketplaceShippingSignsWithTheKeyKeptScrambled)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    larktest::FakeWebService market;
    QStringList signErrors, paths;
    QList<QList<std::pair<QString, QString>>> calls;
    // Each request is recorded before its signature is checked, so a refused call still shows up
    // in paths and calls. The handler holds references to these locals, which must outlive the
    // last request.
    market.handler = [&](const larktest::WebRequest &r) {
        paths << QString::fromLatin1(r.path);
        calls << larktest::formPairs(r.body, [](const QByteArray &b) { return larktest::decodeAs("GBK", b); });
        // The check uses the clear key, so a request signed with the scrambled text from the table
        // ends up in signErrors.
        if (const QString e = larktest::marketplaceSignError(r, "sec-8"); !e.isEmpty()) {
            signErrors << e;
            return larktest::WebAnswer{R"({"errorCode":1,"errorMessage":"sign"})"};
        }
        return larktest::WebAnswer{R"({"errorCode":0,"dealState":"DS_WAIT_SELLER_DELIVERY"})"};
    };
    SetOption(QStringLiteral("PPApiURL"), market.url(QStringLiteral("/")));
    // The guard also runs when an ASSERT leaves the test early, so the option does not go on
    // pointing at a fake server that is gone.
    const auto restore = qScopeGuard([] { SetOption(QStringLiteral("PPApiURL"), QString()); });
    // Both values are encrypted with the sale type's code 01 as second argument, the same code as
    // the row that stores them.
    ExecSQL(QStringLiteral("UPDATE Item_XSType SET UID='42', pp_spid='app8', pp_SECKEY=:P1, pp_token=:P2 WHERE ItemBh='01'"),
            {EncryStr(QStringLiteral("sec-8"), QStringLiteral("01")), EncryStr(QStringLiteral("tok-8"), QStringLiteral("01"))});
    const QString stored = GetSQLValue(QStringLiteral("SELECT pp_SECKEY + '|' + pp_token FROM Item_XSType WHERE ItemBh='01'")).toString();
    EXPECT_FALSE(stored.contains(QStringLiteral("sec-8")));
    EXPECT_FALSE(stored.contains(QStringLiteral("tok-8")));
    // The shared list of sale types was read before the update; reopening it lets the client see
    // the new key and token.
    if (TDataSetQm *types = SysDataSet(QStringLiteral("SQLXSType"))) {
        types->Close();
        types->Open();
    }
    const QString billNo = QStringLiteral("XS202612120001");
    // State 5 is set first, so the 6 expected at the end has to come from the shipping command.
    ExecSQL(QStringLiteral("UPDATE XS SET NoteCode='SF100', BillState=5, SaleType='01', TransportType='EMS' WHERE BillNo=:P1"),
            {billNo});
    ExecSQL(QStringLiteral("UPDATE XSMX SET BZ_XSMX2='D-77' WHERE BillGuid=(SELECT IdenGuid FROM XS WHERE BillNo=:P1)"), {billNo});
    TBillXS *form = openDelivery();
    ASSERT_NE(form, nullptr);
    form->SqlMaster->CancelUpdatesEx(true);
    form->BillEventBillGoto(billNo);
    form->QmBtnPPShipClick(form->QmBtnPPShip);
    EXPECT_TRUE(signErrors.isEmpty()) << signErrors.join(u',').toStdString();
    // Guards the indexing below: the deal query must come first and the shipping call second.
    ASSERT_GE(calls.size(), 2) << boxes.texts.join(u'|').toStdString();
    EXPECT_TRUE(paths[0].startsWith(QStringLiteral("/deal/getDealDetail.xhtml")));
    EXPECT_TRUE(paths[1].startsWith(QStringLiteral("/deal/sellerConsignDealItem.xhtml")));
    EXPECT_EQ(larktest::pairOf(calls[1], QStringLiteral("accessToken")), QStringLiteral("tok-8"));
    // The bill stores the code EMS, but the marketplace must receive the carrier's name.
    EXPECT_EQ(larktest::pairOf(calls[1], QStringLiteral("logisticsName")), QStringLiteral("邮政EMS"));
    EXPECT_EQ(value(QStringLiteral("SELECT BillState AS V FROM XS WHERE BillNo=:P1"), {billNo}), 6);
    delete form;
}

}  // namespace
