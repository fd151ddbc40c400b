// Figures a clerk's week showed wrong, entered as the clerk enters them on a
// real larksrv with the demo firm, and read back from what the server keeps:
// a consignment line in boxes and what is unsettled of it, an opening
// receivable part collected, the debt beside the customer on the sales order
// and the sales return, and the refund types a return offers.

#include "SalesTestSupport.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/grid/DBGridQm.h"
#include "documents/QyStockWarnFr.h"
#include "trade/BillXSOrderFr.h"
#include "trade/BillXSTHFr.h"
#include "trade/Item_PartnerQcFx.h"

#include <QScopeGuard>
#include <QTest>

using namespace salestest;

namespace {

// The amount an edit shows, its thousands separators left out.
double shown(const QLineEdit *edit)
{
    return QString(edit->text()).remove(u',').toDouble();
}

class ClerkFigures : public KeyedWindows
{
protected:
    // A goods line typed into the grid: code, Enter, quantity, Enter, price, Enter.
    static void typeLine(TDBGridQm *grid, const QString &code, const QString &qty, const QString &price)
    {
        grid->setFocus(Qt::TabFocusReason);
        QTest::keyClick(grid, Qt::Key_Home);
        type(code);
        press(Qt::Key_Return);
        EXPECT_EQ(currentField(grid), QStringLiteral("S_SLUnit"));
        type(qty);
        press(Qt::Key_Return);
        EXPECT_EQ(currentField(grid), QStringLiteral("D_DJ"));
        press(Qt::Key_A, Qt::ControlModifier);
        type(price);
        press(Qt::Key_Return);
    }

    static QString saveByKey(TQmBillStock &form)
    {
        press(Qt::Key_S, Qt::AltModifier);
        QTest::qWaitFor([&form] { return form.SqlMaster->FieldByName(QStringLiteral("BillNo")).asString() != QStringLiteral("NEW"); },
                        10000);
        return form.SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    }

    QTimer *m_warnings = nullptr;
};

// Three boxes of 24 bottles at 69.85 are worth 209.55, and so much is
// unsettled of them: the unsettled quantity counts bottles, the price boxes.
TEST_F(ClerkFigures, AConsignmentLineInBoxesIsUnsettledByItsWorthInBoxes)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = open<TBillXS>("NBillXSDepute", "BillXSDepute");
    ASSERT_NE(form, nullptr);
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
    auto *grid = form->findChild<TDBGridQm *>(QStringLiteral("DBGridQm1"));
    ASSERT_NE(grid, nullptr);
    typeLine(grid, QStringLiteral("HP001"), QStringLiteral("3"), QStringLiteral("69.85"));
    TDataSetQm &D = *form->SqlDetail;
    ASSERT_TRUE(D.Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    ASSERT_EQ(D.FieldByName(QStringLiteral("HpUnitName")).asString(), QStringLiteral("箱"));
    ASSERT_DOUBLE_EQ(D.FieldByName(QStringLiteral("S_SL")).asFloat(), 72);
    const double worth = RoundDec(3 * D.FieldByName(QStringLiteral("D_DJTax")).asFloat(), 2);
    EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("S_DepuUnf")).asFloat(), 72);
    EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("J_DepuUnf")).asFloat(), worth);
    EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("J_DepuUnf")).asFloat(), D.FieldByName(QStringLiteral("J_JEHS")).asFloat());

    const QString billNo = saveByKey(*form);
    ASSERT_NE(billNo, QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_DepuUnf AS V FROM XSMx WHERE BillGuid=:P1 AND Hpbh='HP001'"), {guid}), worth);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT S_DepuUnf AS V FROM XSMx WHERE BillGuid=:P1 AND Hpbh='HP001'"), {guid}), 72);
}

// K001's opening receivable of 12,800, of which receipt SK202611100001
// collected 10,000: the item shows it, is locked, and what is typed over its
// amount changes nothing on the server.
TEST_F(ClerkFigures, AnOpeningReceivablePartCollectedShowsItAndIsLocked)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    QPointer<TItem_PartnerQcFx> form = open<TItem_PartnerQcFx>("NItem_KhdanQc", "Item_KhdanQc");
    if (!form)
        for (QWidget *w : QApplication::allWidgets())
            if (auto *f = qobject_cast<TItem_PartnerQcFx *>(w))
                form = f;
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(QStringLiteral("K001"))));
    form->DBCheckBoxEditState->click();
    TDataSetQm &qc = *form->SqlQc;
    ASSERT_TRUE(qc.Locate(QStringLiteral("J_JE"), db::Variant(12800.0)));
    const QString item = qc.FieldByName(QStringLiteral("IdenGuid")).asString();
    EXPECT_DOUBLE_EQ(qc.FieldByName(QStringLiteral("J_JEFK")).asFloat(), 10000);
    EXPECT_DOUBLE_EQ(qc.FieldByName(QStringLiteral("J_JEWF")).asFloat(), 2800);
    EXPECT_TRUE(form->DBGridQc->readOnly()) << "a part-collected item is locked";

    form->DBGridQc->setFocus(Qt::TabFocusReason);
    form->DBGridQc->setSelectedColumn(form->DBGridQc->columnOfField(QStringLiteral("J_JE")));
    type(QStringLiteral("13000"));
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JE AS V FROM khdanQc WHERE IdenGuid=:P1"), {item}), 12800);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEFK AS V FROM khdanQc WHERE IdenGuid=:P1"), {item}), 10000);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM Khysmx WHERE IdenGuid=:P1"), {item}), 2800);
    // Nor can it be changed by another way than the window.
    EXPECT_THROW(ExecSQL(QStringLiteral("UPDATE khdanQc SET J_JE = 13000 WHERE IdenGuid=:P1"), {item}), std::exception);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JE AS V FROM khdanQc WHERE IdenGuid=:P1"), {item}), 12800);
}

// The customer's debt shows beside it on the sales order and the sales
// return as on the delivery, and the return keeps it.
TEST_F(ClerkFigures, TheCustomersDebtShowsOnTheSalesOrderAndTheSalesReturn)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const QString debt = QStringLiteral("SELECT J_DueSUM AS V FROM KhdanEx WHERE ItemBh='K001'");
    const double owes = value(debt);
    ASSERT_GT(owes, 0);
    {
        TBillXSOrder *order = open<TBillXSOrder>("NBillXSOrder", "BillXSOrder");
        ASSERT_NE(order, nullptr);
        salestest::typeInto(order->DBEditItembh, QStringLiteral("K001"));
        EXPECT_DOUBLE_EQ(order->SqlMaster->FieldByName(QStringLiteral("j_duesum")).asFloat(), owes);
        EXPECT_DOUBLE_EQ(shown(order->DBEditDue), owes);
        order->SqlMaster->CancelUpdatesEx(true);
        delete order;
    }
    TBillXSTH *ret = open<TBillXSTH>("NBillXSTH", "BillXSTH");
    ASSERT_NE(ret, nullptr);
    salestest::typeInto(ret->DBEditItembh, QStringLiteral("K001"));
    EXPECT_DOUBLE_EQ(ret->SqlMaster->FieldByName(QStringLiteral("j_duesum")).asFloat(), owes);
    EXPECT_DOUBLE_EQ(shown(ret->DBEditDue), owes);
    typeLine(ret->findChild<TDBGridQm *>(QStringLiteral("DBGridQm1")), QStringLiteral("HP003"), QStringLiteral("1"),
             QStringLiteral("2.5"));
    const QString billNo = saveByKey(*ret);
    ASSERT_NE(billNo, QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT j_duesum AS V FROM XSTH WHERE BillNo=:P1"), {billNo}), owes);
}

// A return offers the refund types a save takes: cash back, or offset against
// what the customer owes; the one chosen by key is saved. A return kept as
// "to be offset later" shows it with the reason it cannot be saved so.
TEST_F(ClerkFigures, ASalesReturnOffersTheRefundTypesThatSave)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXSTH *ret = open<TBillXSTH>("NBillXSTH", "BillXSTH");
    ASSERT_NE(ret, nullptr);
    TDBComboBoxQm *types = ret->DBComboBoxNoType;
    QStringList offered;
    for (int i = 0; i < types->count(); ++i)
        offered << types->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("退现款给客户"), QStringLiteral("退款冲减应收(仅为兼容保留)")}));
    EXPECT_EQ(types->KeyItems, (QStringList{QStringLiteral("0"), QStringLiteral("2")}));

    salestest::typeInto(ret->DBEditItembh, QStringLiteral("K001"));
    types->setCurrentIndex(0);
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(types->Value(), QStringLiteral("2"));
    EXPECT_EQ(ret->SqlMaster->FieldByName(QStringLiteral("NoType")).asInteger(), 2);
    typeLine(ret->findChild<TDBGridQm *>(QStringLiteral("DBGridQm1")), QStringLiteral("HP003"), QStringLiteral("2"),
             QStringLiteral("2.5"));
    const QString billNo = saveByKey(*ret);
    ASSERT_NE(billNo, QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT NoType AS V FROM XSTH WHERE BillNo=:P1"), {billNo}), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XSTHMx m JOIN XSTH h ON h.IdenGuid=m.BillGuid "
                                   "WHERE h.BillNo=:P1 AND m.NoType<>2"),
                    {billNo}),
              0);

    // Kept as "to be offset later" by an earlier version: shown, and why.
    ExecSQL(QStringLiteral("UPDATE XSTH SET NoType = 1 WHERE BillNo=:P1"), {billNo});
    delete ret;
    ret = open<TBillXSTH>("NBillXSTH", "BillXSTH");
    ASSERT_NE(ret, nullptr);
    ret->SqlMaster->CancelUpdatesEx(true);
    ret->BillEventBillGoto(billNo);
    types = ret->DBComboBoxNoType;
    ASSERT_EQ(ret->SqlMaster->FieldByName(QStringLiteral("NoType")).asInteger(), 1);
    EXPECT_EQ(types->count(), 3);
    EXPECT_EQ(types->currentText(), QStringLiteral("退款待冲减应收"));
    EXPECT_TRUE(types->toolTip().contains(QStringLiteral("不能保存"))) << types->toolTip().toStdString();
}

}  // namespace
