// The barcode check of a saved purchase receipt on a real larksrv: scans
// count on the bill's own lines, and the window's commands replace, drop,
// restore, restart and save.

#include "BillWindowSupport.h"

#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "documents/BillCheckBarcodeFr.h"

#include <QScopeGuard>


using namespace billtest;

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace {

constexpr const char *kWater = "6923456000018";  // HP001 瓶
constexpr const char *kTea = "6923456000032";    // HP002 瓶
constexpr const char *kCola = "6923456000056";   // HP003 听

class BarcodeCheck : public BillWindow
{
protected:
    // A saved receipt of the lines (code, quantity).
    void saveBill(const std::vector<std::pair<const char *, double>> &lines)
    {
        open();
        typeInto("DBEditItembh", QStringLiteral("G001"));
        for (const auto &[code, qty] : lines)
            addLine(QString::fromLatin1(code), qty);
        form->QmBtnSave->click();
        ASSERT_NE(header("BillNo"), QStringLiteral("NEW"));
        ASSERT_EQ(form->SqlDetail->ChangeCount(), 0);
    }

    // The window as the bill window's check command opens it, shown
    // without its modal loop.
    TBillCheckBarcode *openCheck()
    {
        // Read again, as the audit's check does: the lines carry the server's values.
        window = OpenBarcodeCheck(*form);
        return window;
    }

    // Scans one text; the notice it gave ('' none).
    QString scan(const char *code)
    {
        Notices notices;
        try {
            window->QmCheckScan(QString::fromLatin1(code));
        } catch (const ui::EAbort &) {
        }
        return notices.texts.join(u'|');
    }

    // (checked, difference) of the line of a goods code.
    std::pair<double, double> checked(const char *hpbh) const
    {
        TDataSetQm &D = *form->SqlDetail;
        EXPECT_TRUE(D.Locate(QStringLiteral("Hpbh"), db::Variant(QString::fromLatin1(hpbh)))) << hpbh;
        return {D.FieldByName(QStringLiteral("S_CheckQty")).asFloat(), D.FieldByName(QStringLiteral("S_CheckDif")).asFloat()};
    }

    double qty(const char *hpbh) const
    {
        TDataSetQm &D = *form->SqlDetail;
        EXPECT_TRUE(D.Locate(QStringLiteral("Hpbh"), db::Variant(QString::fromLatin1(hpbh)))) << hpbh;
        return D.FieldByName(QStringLiteral("S_SLUnit")).asFloat();
    }

    TBillCheckBarcode *window = nullptr;
};

TEST(BarcodeCheckColours, FollowTheScannedAgainstTheBilledQuantity)
{
    struct Case
    {
        double billed, checked;
        QColor colour;
    };
    for (const Case &c : {Case{2, 2, Qt::green}, Case{2, 3, Qt::red}, Case{2, 1, Qt::blue}, Case{2, 0, QColor()}})
        EXPECT_EQ(CheckBarcodeLineColour(c.billed, c.checked), c.colour) << c.billed << " " << c.checked;
}

TEST_F(BarcodeCheck, ANewOrChangedBillIsRefused)
{
    BoxAnswers boxes(ui::IDYES);
    open();
    addLine(QString::fromLatin1(kWater), 2);
    EXPECT_FALSE(form->QmCheckBarcode(false));
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("单据是新单或者已经修改，请先保存！"))) << boxes.texts.join(u'|').toStdString();
}

TEST_F(BarcodeCheck, ScansCountOnTheLinesAndAReceiptMayGoOver)
{
    BoxAnswers boxes(ui::IDYES);
    saveBill({{kWater, 2}, {kTea, 1}});
    ASSERT_NE(openCheck(), nullptr);
    EXPECT_TRUE(window->QmBtnOk->isHidden()) << "a receipt ships nothing";
    EXPECT_EQ(window->SQLBillMx->RecordCount(), 2);
    EXPECT_EQ(scan(kWater), QString());
    EXPECT_EQ(scan(kWater), QString());
    EXPECT_EQ(checked("HP001"), std::make_pair(2.0, 0.0));
    // On a receipt one more only sounds: the count goes on.
    EXPECT_EQ(scan(kWater), QString());
    EXPECT_EQ(checked("HP001"), std::make_pair(3.0, 1.0));
    EXPECT_EQ(scan(kTea), QString());
    EXPECT_EQ(checked("HP002"), std::make_pair(1.0, 0.0));
    EXPECT_EQ(scan("9999999999999"), QStringLiteral("扫描的条码不存在,请核对后重新扫描！！"));
    EXPECT_EQ(scan(kCola), QStringLiteral("扫描的条码在单据中不存在！！ "));
    EXPECT_EQ(scan("6923456000025"), QStringLiteral("扫描的条码在单据中不存在！！ ")) << "the case unit is not on the bill";
    // Elsewhere an over-scan is refused and counts nothing.
    window->FCheckOver = true;
    EXPECT_EQ(scan(kTea), QStringLiteral("HP002 货品不能超出数量1!"));
    EXPECT_EQ(checked("HP002"), std::make_pair(1.0, 0.0));
    window->QmBtnRestClick(nullptr);
    EXPECT_EQ(checked("HP001"), std::make_pair(0.0, 0.0)) << "restore gives the saved counts back";
    EXPECT_EQ(form->SqlDetail->ChangeCount(), 0);
    window->done(ui::mrCancel);
}

// A scale label of goods kept in kilograms counts its grams as kilograms.
TEST_F(BarcodeCheck, AScaleLabelCountsItsWeightInKilograms)
{
    BoxAnswers boxes(ui::IDYES);
    ExecSQL(QStringLiteral("UPDATE Hpdan SET HpUnit='公斤' WHERE Hpbh='HP002'"));
    const auto restore = qScopeGuard([] {
        ExecSQL(QStringLiteral("UPDATE Hpdan SET HpUnit='瓶' WHERE Hpbh='HP002'"));
        larktest::ChangeSettings([](TQmAppSettings &a) { a.PiScaleUse = false; });
    });
    saveBill({{kTea, 2}});
    ASSERT_NE(openCheck(), nullptr);
    larktest::ChangeSettings([](TQmAppSettings &a) {
        a.PiScaleUse = true;
        a.PiScaleLeft2 = QStringLiteral("28");
    });
    // The label names the article by its 13-digit barcode.
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiScaleBarLen = 13; });
    EXPECT_EQ(scan("286923456000032015007"), QString());
    EXPECT_EQ(checked("HP002"), std::make_pair(1.5, -0.5));
    window->done(ui::mrCancel);
}

TEST_F(BarcodeCheck, ReplaceDropUncheckedSaveAndRestart)
{
    BoxAnswers boxes(ui::IDYES);
    saveBill({{kWater, 2}, {kTea, 1}, {kCola, 1}});
    ASSERT_NE(openCheck(), nullptr);
    for (const char *code : {kWater, kWater, kWater, kTea})
        EXPECT_EQ(scan(code), QString());
    window->QmBtnApplyClick(nullptr);
    EXPECT_DOUBLE_EQ(qty("HP001"), 3);
    EXPECT_DOUBLE_EQ(qty("HP002"), 1);
    EXPECT_DOUBLE_EQ(qty("HP003"), 1) << "an unchecked line keeps its quantity";
    window->QmBtnDeleteClick(nullptr);
    EXPECT_EQ(form->SqlDetail->RecordCount(), 2);
    EXPECT_FALSE(form->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP003"))));
    window->QmBtnDeleteClick(nullptr);
    EXPECT_EQ(form->SqlDetail->RecordCount(), 2) << "every line left was checked";
    window->QmBtnSaveClick(nullptr);
    EXPECT_EQ(form->SqlDetail->ChangeCount(), 0);
    const db::Variant bill = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).value();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT sum(S_CheckQty) AS N FROM JHMx WHERE BillGuid=:P1"), {bill}, QStringLiteral("N")).toDouble(), 4.0);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT sum(S_SLUnit) AS N FROM JHMx WHERE BillGuid=:P1"), {bill}, QStringLiteral("N")).toDouble(), 4.0);
    window->QmBtnRecheckClick(nullptr);
    EXPECT_EQ(checked("HP001"), std::make_pair(0.0, 0.0));
    EXPECT_EQ(checked("HP002"), std::make_pair(0.0, 0.0));
    // Leaving with unsaved restarts asks; No restores the saved counts.
    boxes.answer = ui::IDNO;
    window->done(ui::mrCancel);
    EXPECT_EQ(checked("HP001"), std::make_pair(3.0, 0.0));
}

}  // namespace
