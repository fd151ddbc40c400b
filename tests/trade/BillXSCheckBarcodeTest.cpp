// The barcode check of a saved sales delivery on a real larksrv: the clerk
// scans the goods and confirms the shipment, which marks the header shipped
// and leaves the lines as the server has them; a refused confirmation keeps
// the window and its scans.

#include "SalesTestSupport.h"

#include "platform/ui/FormUtils.h"
#include "documents/BillCheckBarcodeFr.h"

using namespace salestest;

namespace {

constexpr const char *kWater = "6923456000018";  // HP001 瓶
constexpr const char *kTea = "6923456000032";    // HP002 瓶

class DeliveryCheck : public SalesServer
{
protected:
    void TearDown() override
    {
        delete window;
        delete bill;
        SalesServer::TearDown();
    }

    // A saved delivery of the lines (barcode, quantity) to a customer.
    void saveDelivery(const std::vector<std::pair<const char *, double>> &lines)
    {
        bill = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QStringLiteral("BillXS"), 6));
        ASSERT_NE(bill, nullptr);
        salestest::typeInto(bill->DBEditItembh, QStringLiteral("K001"));
        for (const auto &[code, qty] : lines)
            enterLine(*bill, QString::fromLatin1(code), qty);
        bill->QmBtnSave->click();
        ASSERT_NE(headerText("BillNo"), QStringLiteral("NEW"));
        guid = headerText("IdenGuid");
    }

    // The check window as the bill window's command opens it, without its modal loop.
    void openCheck()
    {
        const auto previous = TQmBillData::QmCheckBarcodeDialog;
        TQmBillData::QmCheckBarcodeDialog = [this](TQmBillData &b) {
            window = BillCheckBarcodeCreate(b);
            window->show();
            return true;
        };
        EXPECT_TRUE(bill->QmCheckBarcode(true));
        TQmBillData::QmCheckBarcodeDialog = previous;
        ASSERT_NE(window, nullptr);
    }

    void scan(const char *code)
    {
        try {
            window->QmCheckScan(QString::fromLatin1(code));
        } catch (const ui::EAbort &) {
            ADD_FAILURE() << "refused: " << code;
        }
    }

    QString headerText(const char *field) const { return bill->SqlMaster->FieldByName(QLatin1String(field)).asString(); }

    double checked(const char *hpbh) const
    {
        TDataSetQm &D = *bill->SqlDetail;
        EXPECT_TRUE(D.Locate(QStringLiteral("Hpbh"), db::Variant(QString::fromLatin1(hpbh)))) << hpbh;
        return D.FieldByName(QStringLiteral("S_CheckQty")).asFloat();
    }

    double stored(const char *sql) const { return value(QString::fromLatin1(sql), {guid}); }

    TBillXS *bill = nullptr;
    TBillCheckBarcode *window = nullptr;
    QString guid;
};

TEST_F(DeliveryCheck, ConfirmingTheShipmentMarksTheHeaderOnly)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    saveDelivery({{kWater, 2}, {kTea, 1}});
    openCheck();
    EXPECT_FALSE(window->QmBtnOk->isHidden()) << "a delivery with the shipping right ships";
    scan(kWater);
    scan(kTea);
    window->QmBtnOkClick(window->QmBtnOk);
    EXPECT_EQ(window->result(), int(ui::mrOk));
    EXPECT_TRUE(boxes.texts.join(u'|').contains(QStringLiteral("确认出货"))) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(stored("SELECT BillState AS V FROM XS WHERE IdenGuid=:P1"), 6);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XS WHERE IdenGuid=:P1 AND ShipTime IS NOT NULL AND Shipper=:P2"),
                    {guid, MyLocale.LoginUserID}),
              1);
    // The scans are no part of the shipment: the lines stay as saved.
    EXPECT_EQ(stored("SELECT sum(S_CheckQty) AS V FROM XSMx WHERE BillGuid=:P1"), 0);
    EXPECT_EQ(stored("SELECT sum(S_SLUnit) AS V FROM XSMx WHERE BillGuid=:P1"), 3);
}

TEST_F(DeliveryCheck, ANoOrARefusedConfirmationKeepsTheWindowAndItsScans)
{
    billtest::BoxAnswers boxes(ui::IDNO);
    saveDelivery({{kWater, 2}});
    openCheck();
    scan(kWater);
    window->QmBtnOkClick(window->QmBtnOk);
    EXPECT_NE(window->result(), int(ui::mrOk));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stored("SELECT BillState AS V FROM XS WHERE IdenGuid=:P1"), 0);

    // Another user changed the bill meanwhile: the header is refused, the scans stay.
    ExecSQL(QStringLiteral("UPDATE XS SET Shipper='0001' WHERE IdenGuid=:P1"), {guid});
    boxes.answer = ui::IDYES;
    boxes.texts.clear();
    try {
        window->QmBtnOkClick(window->QmBtnOk);
        ADD_FAILURE() << "confirmed over another user's change";
    } catch (const std::exception &) {
    }
    EXPECT_NE(window->result(), int(ui::mrOk));
    EXPECT_EQ(stored("SELECT BillState AS V FROM XS WHERE IdenGuid=:P1"), 0);
    EXPECT_DOUBLE_EQ(checked("HP001"), 1);
}

TEST_F(DeliveryCheck, WithTheQuantityRuleABatchLineWithoutItsBatchIsRefused)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    saveDelivery({{kWater, 2}});
    openCheck();
    scan(kWater);
    window->PiBillCheckQtyLarger = true;
    ASSERT_NE(window->SQLBillMx->FindField(QStringLiteral("IsScpc")), nullptr);
    bill->SqlDetail->First();
    bill->SqlDetail->Edit();
    bill->SqlDetail->FieldByName(QStringLiteral("IsScpc")).setValue(true);
    bill->SqlDetail->FieldByName(QStringLiteral("Scpc")).setValue(QString());
    bill->SqlDetail->Post();
    try {
        window->QmBtnOkClick(window->QmBtnOk);
        ADD_FAILURE() << "confirmed without the batch";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("HP001"))) << e.what();
    }
    EXPECT_EQ(stored("SELECT BillState AS V FROM XS WHERE IdenGuid=:P1"), 0);
}

}  // namespace
