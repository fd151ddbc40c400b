// The entry bar of a sales delivery on a real larksrv: a code no goods
// carry is looked up among the customer's own article codes and barcodes
// when the options say so.

#include "SalesTestSupport.h"

using namespace salestest;

namespace {

// Types codes into the entry bar of one delivery for customer K001 and checks the error each
// gives, with the options for customer codes and customer barcodes switched between entries. The
// fixture owns the bill, so it is freed even when an assertion ends the test early. The lines are
// read once at the end, so they show the sum of all entries.
class DeliveryBar : public SalesServer
{
protected:
    void TearDown() override
    {
        setOptions(false, false);
        // The form goes before the base class tears down; deleting null is harmless if it never
        // opened.
        delete bill;
        SalesServer::TearDown();
    }

    static void setOptions(bool codes, bool barcodes)
    {
        larktest::ChangeSettings([codes, barcodes](TQmAppSettings &s) {
            s.PIBillXSHpbhKh = codes;
            s.PIBillXSBarcodeKh = barcodes;
        });
    }

    QString enter(const QString &text) { return billtest::EnterInBar(*bill, text); }

    QStringList lines() const
    {
        QStringList out;
        TDataSetQm &D = *bill->SqlDetail;
        // Moves the dataset's cursor, which ends behind the last line.
        for (D.First(); !D.Eof(); D.Next())
            out << D.FieldByName(QStringLiteral("Hpbh")).asString() + u' ' + D.FieldByName(QStringLiteral("HpUnitName")).asString()
                       + u' ' + FloatToStr(D.FieldByName(QStringLiteral("S_SLUnit")).asFloat());
        return out;
    }

    TBillXS *bill = nullptr;
};

TEST_F(DeliveryBar, TheCustomersOwnCodesAndBarcodesFindTheirArticle)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    bill = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QStringLiteral("BillXS"), 6));
    ASSERT_NE(bill, nullptr);
    salestest::typeInto(bill->DBEditItembh, QStringLiteral("K001"));
    struct Case
    {
        const char *what;
        bool codes, barcodes;
        const char *typed;
        const char *error;  // '' added
    };
    const Case cases[] = {
        {"without the options a customer's code is no code", false, false, "K001-001", "没有找到此条码的货品！"},
        {"the customer's article code", true, false, "K001-001", ""},
        {"the customer's barcode needs its own option", true, false, "2000000000015", "没有找到此条码的货品！"},
        {"the customer's barcode", false, true, "2000000000015", ""},
        {"codes of another customer find nothing", true, true, "K002-001", "没有找到此条码的货品！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setOptions(c.codes, c.barcodes);
        EXPECT_EQ(enter(QString::fromLatin1(c.typed)), QString::fromUtf8(c.error));
    }
    // Two of the five entries succeed, one by code and one by barcode. Both mean a bottle of HP001
    // and share a line, 1 + 1 = 2; the refused ones add nothing.
    EXPECT_EQ(lines(), QStringList{QStringLiteral("HP001 瓶 2")});
}

}  // namespace
