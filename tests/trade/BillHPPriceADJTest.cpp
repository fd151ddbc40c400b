// The goods price adjustment bill on a real larksrv: new prices and their
// ratio to the current ones kept in step both ways, only unsaved lines
// deleted, and the goods' prices changed by the saved bill.

#include "SalesTestSupport.h"

#include "masterdata/BillHPPriceADJFr.h"

using namespace salestest;

namespace {

// Opens the bill through its main menu command, then searches the application's widgets for the
// window, since the command's own result only tells whether it opened. Returns null when the
// command is unknown or refused, or no such window exists; the caller owns the window it gets.
TBillHPPriceADJ *openAdjustment()
{
    const TMainCommand *command = FindMainCommand(QStringLiteral("NBillHPPriceADJ"));
    EXPECT_NE(command, nullptr);
    if (!command || !OpenMainCommand(*command))
        return nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *bill = qobject_cast<TBillHPPriceADJ *>(w))
            return bill;
    return nullptr;
}

// The new line is left unposted, so the caller can go on setting its fields and must post it
// before saving. The goods may be given by code or by a unit's barcode.
void adjLine(TBillHPPriceADJ &bill, const QString &hpbh)
{
    bill.SqlDetail->Append();
    bill.SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(hpbh);
}

double lineValue(TBillHPPriceADJ &bill, const QString &name)
{
    return bill.SqlDetail->FieldByName(name).asFloat();
}

}  // namespace

TEST_F(SalesServer, PriceAdjustmentKeepsNewPriceAndRatioInStep)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    std::unique_ptr<TBillHPPriceADJ> bill(openAdjustment());
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_FALSE(bill->DBEditItembh->isVisibleTo(bill.get())) << "the bill has no partner";
    adjLine(*bill, QStringLiteral("6923456000018"));  // the bottle's barcode
    const QString unit = bill->SqlDetail->FieldByName(QStringLiteral("HpUnitName")).asString();
    ASSERT_EQ(unit, QStringLiteral("瓶"));
    // Read before anything is saved, as the baseline for both the starting new price and the 90 %
    // cut below.
    const double retail = value(QStringLiteral("SELECT D_SJ0 AS V FROM HpdanEx WHERE Hpbh='HP001' AND UnitName='瓶'"));
    EXPECT_DOUBLE_EQ(lineValue(*bill, QStringLiteral("D_SJ0")), retail);
    EXPECT_DOUBLE_EQ(lineValue(*bill, QStringLiteral("D_SJ0NEW")), retail) << "new prices start as the current ones";

    // Both ways, on a current price of 10.
    bill->SqlDetail->FieldByName(QStringLiteral("D_SJ1")).setValue(db::Variant(10));
    // The ratio is a percentage of the current price: 12 on 10 gives 120, and 125.5 gives 12.55. A
    // new price equal to the current one gives ratio 0, not 100. The cases run in order on one
    // line, each overwriting what the last one left.
    const struct {
        const char *typed;
        double value;
        double price, ratio;
    } cases[] = {{"D_SJ1NEW", 12, 12, 120}, {"ZKD_SJ1", 90, 9, 90}, {"D_SJ1NEW", 10, 10, 0}, {"ZKD_SJ1", 125.5, 12.55, 125.5}};
    for (const auto &c : cases) {
        bill->SqlDetail->FieldByName(QLatin1String(c.typed)).setValue(db::Variant(c.value));
        EXPECT_DOUBLE_EQ(lineValue(*bill, QStringLiteral("D_SJ1NEW")), c.price) << c.typed << " " << c.value;
        EXPECT_DOUBLE_EQ(lineValue(*bill, QStringLiteral("ZKD_SJ1")), c.ratio) << c.typed << " " << c.value;
    }
    bill->SqlDetail->FieldByName(QStringLiteral("D_SJ1")).setValue(db::Variant(1.92));
    // 2.1 on 1.92 is 109.375 %. A price worked back from a ratio rounded to 109.38 would be
    // 2.100096, which the exact check for 2.1 after the save would catch.
    bill->SqlDetail->FieldByName(QStringLiteral("D_SJ1NEW")).setValue(db::Variant(2.1));

    // The retail price down to 90 %, saved: the goods take it.
    bill->SqlDetail->FieldByName(QStringLiteral("ZKD_SJ0")).setValue(db::Variant(90));
    const double newRetail = lineValue(*bill, QStringLiteral("D_SJ0NEW"));
    // The tolerance is half a unit of the fourth decimal, leaving room for a price rounded to four
    // places; the checks after the save compare with the line's own figure.
    EXPECT_NEAR(newRetail, retail * 0.9, 0.00005);
    bill->SqlDetail->Post();
    bill->QmBtnSave->click();
    ASSERT_NE(bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT D_SJ0 AS V FROM HpdanEx WHERE Hpbh='HP001' AND UnitName='瓶'")), newRetail);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT D_SJ0 AS V FROM Hpdan WHERE Hpbh='HP001'")), newRetail);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT D_SJ1 AS V FROM Hpdan WHERE Hpbh='HP001'")), 2.1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT D_SJ0 AS V FROM HpdanEx WHERE Hpbh='HP001' AND UnitName='箱'")),
                     value(QStringLiteral("SELECT D_SJ0 AS V FROM HpdanUnit WHERE UnitName='箱' AND HPIdenGuid="
                                          "(SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP001')")))
        << "the other unit keeps its own price";

    // Only a line added since the save may go.
    const int lines = bill->SqlDetail->RecordCount();
    // The cursor is on the saved line here, so the deletion must throw and leave the count as it
    // was.
    EXPECT_THROW(bill->QmBillDeleLine(), ui::Exception);
    EXPECT_EQ(bill->SqlDetail->RecordCount(), lines);
    adjLine(*bill, QStringLiteral("HP002"));
    // Posting puts the line in the data set but not on the server, so it still counts as unsaved
    // and can be deleted.
    bill->SqlDetail->Post();
    bill->QmBillDeleLine();
    EXPECT_EQ(bill->SqlDetail->RecordCount(), lines);
}
