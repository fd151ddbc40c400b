// The distribution requisition order, opened from the main menu on a real
// larksrv with the demo firm: "智能补货" fills the order from the branch's
// stock limits, with or without the goods the shipping warehouse lacks, and
// leaves goods already on the order alone.

#include "SalesTestSupport.h"

#include "trade/BillPSRequisitionFr.h"

#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <cmath>

using namespace salestest;

namespace {

// Goods of the shop CK03 below their lower limit, with the shop's stock, the
// shipping warehouse's and what the upper limit asks for, in base units.
struct Short {
    double rate, upper, shop, warehouse;
};

std::map<QString, Short> shortGoods()
{
    TDataSetQm rows(nullptr, QStringLiteral("short"));
    OpenSQL(QStringLiteral("SELECT p.Hpbh, u.UnitRate, p.cksx, p.ckxx, "
                           "(SELECT sum(S_KCSL) FROM vInvenMx v WHERE v.Ckbh=p.Ckbh AND v.Hpbh=p.Hpbh) AS Shop, "
                           "(SELECT sum(S_KCSL) FROM vInvenMx v WHERE v.Ckbh='CK01' AND v.Hpbh=p.Hpbh) AS Stock "
                           "FROM HpPrice p JOIN HpdanEx u ON u.Hpbh=p.Hpbh AND u.UnitName=p.HpUnitName "
                           "WHERE p.Ckbh='CK03' AND p.ckxx>0 AND u.StopUse IN (0,1,2,5)"),
            &rows);
    std::map<QString, Short> out;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        auto num = [&rows](const char *f) { return rows.FieldByName(QLatin1String(f)).asFloat(); };
        const double rate = num("UnitRate");
        if (rows.FieldByName(QStringLiteral("Shop")).isNull() || num("Shop") < num("ckxx") * rate)
            out[rows.FieldByName(QStringLiteral("Hpbh")).asString()] = {rate, num("cksx"), num("Shop"), num("Stock")};
    }
    return out;
}

}  // namespace

TEST_F(SalesServer, ReplenishmentFillsTheRequisitionFromTheBranchsStockLimits)
{
    const std::map<QString, Short> wanted = shortGoods();
    ASSERT_FALSE(wanted.empty()) << "the demo shop is short of some goods";
    struct Case {
        const char *name;
        int answer;
    } const cases[] = {{"with goods the warehouse lacks", ui::IDYES}, {"only what the warehouse holds", ui::IDNO}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        billtest::BoxAnswers boxes(c.answer);
        const TMainCommand *command = FindMainCommand(QStringLiteral("NBillPSRequisition"));
        ASSERT_NE(command, nullptr) << "the requisition is on the menu";
        ASSERT_TRUE(OpenMainCommand(*command));
        QPointer<TBillPSRequisition> form =
            qobject_cast<TBillPSRequisition *>(QmApplication->GetForm(nullptr, QStringLiteral("BillPSRequisition")));
        ASSERT_NE(form, nullptr);
        const auto close = qScopeGuard([&] { delete form.data(); });
        if (form->SqlMaster->State() == db::DataSetState::Browse)
            form->SqlMaster->Edit();
        form->SqlMaster->FieldByName(QStringLiteral("Ckbh")).setValue(QStringLiteral("CK01"));
        form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).setValue(QStringLiteral("CK03"));
        // A goods item already on the order keeps its line as it was.
        const QString kept = wanted.begin()->first;
        form->SqlDetail->Append();
        form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(kept);
        form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(1);
        form->SqlDetail->Post();

        form->QmBtnAuto->click();
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();
        EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("是否加入没有库存的货品")));
        std::map<QString, double> lines;
        int keptLines = 0;
        for (form->SqlDetail->First(); !form->SqlDetail->Eof(); form->SqlDetail->Next()) {
            const QString hpbh = form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).asString();
            if (hpbh == kept) {
                ++keptLines;
                EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 1);
                continue;
            }
            lines[hpbh] = form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat();
        }
        EXPECT_EQ(keptLines, 1);
        for (const auto &[hpbh, s] : wanted) {
            if (hpbh == kept)
                continue;
            double need = s.upper * s.rate - s.shop;
            if (c.answer == ui::IDNO && need > s.warehouse)
                need = s.warehouse;
            const double q = std::trunc(need / s.rate);
            if (c.answer == ui::IDNO && q <= 0) {
                EXPECT_FALSE(lines.count(hpbh)) << hpbh.toStdString();
                continue;
            }
            ASSERT_TRUE(lines.count(hpbh)) << hpbh.toStdString();
            EXPECT_DOUBLE_EQ(lines[hpbh], q) << hpbh.toStdString();
        }
        for (const auto &[hpbh, q] : lines)
            EXPECT_TRUE(wanted.count(hpbh)) << "not short: " << hpbh.toStdString();
    }
}

// The clerk's road: the order from its menu command, the branch and the
// shipping warehouse typed by their codes into their boxes, "智能补货"
// pressed with Space, the order saved by Alt+S; the server holds a line for
// each short goods, up to the branch's upper limit.
TEST_F(KeyedWindows, TheClerkReplenishesABranchByKeyboardAndSavesTheOrder)
{
    const std::map<QString, Short> wanted = shortGoods();
    ASSERT_FALSE(wanted.empty()) << "the demo shop is short of some goods";
    // The shop as the branch the order goes to: a partner row of its own
    // kind under the shop's code, as the firm sets its branches up (the demo
    // keeps its shop as a warehouse only).
    ExecSQL(QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, py, ItemType) VALUES ('CK03', :P1, 'XHMSB', 11)"),
            TVarArray{QStringLiteral("西湖门市部")});
    const auto dropBranch = qScopeGuard([] {
        try {
            ExecSQL(QStringLiteral("DELETE FROM Khdan WHERE ItemBh='CK03'"), {});
        } catch (...) {
            // Kept where the saved order still names it.
        }
    });
    billtest::BoxAnswers boxes(ui::IDYES);
    QPointer<TBillPSRequisition> form = open<TBillPSRequisition>("NBillPSRequisition", "BillPSRequisition");
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    struct Box {
        TDBEditQm *edit;
        const char *code, *field;
    } const header[] = {{form->DBEditItembh, "CK03", "ItemBh"}, {form->DBEditCkbh, "CK01", "Ckbh"}};
    for (const Box &b : header) {
        SCOPED_TRACE(b.field);
        b.edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b.edit, Qt::Key_A, Qt::ControlModifier);
        type(QLatin1String(b.code));
        press(Qt::Key_Tab);
        ASSERT_EQ(form->SqlMaster->FieldByName(QLatin1String(b.field)).asString(), QLatin1String(b.code))
            << focusedName().toStdString() << ' ' << boxes.texts.join(u'|').toStdString();
        EXPECT_NE(focused(), b.edit) << "Tab leaves the box";
        // A list that drops down as the cursor reaches its box (the sale
        // type after the warehouse) is closed with Esc, as the clerk closes
        // it to go on.
        if (QWidget *list = QApplication::activePopupWidget()) {
            QTest::keyClick(list, Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 10000));
            // The desktop gives the keyboard back to the window under the list.
            form->activateWindow();
            QApplication::setActiveWindow(form);
        }
    }
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("Ckbhto")).asString(), QStringLiteral("CK03")) << "the branch receives";

    form->QmBtnAuto->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->SqlDetail->RecordCount() > 0; }, 30000)) << boxes.texts.join(u'|').toStdString();
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("是否加入没有库存的货品")));

    form->DBGridQm1->setFocus();
    press(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString() != QStringLiteral("NEW"); }, 30000))
        << focusedName().toStdString() << ' ' << boxes.texts.join(u'|').toStdString();
    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT ItemBh||'/'||Ckbh||'/'||Ckbhto AS V FROM XSORDER WHERE IdenGuid=:P1"), {guid}, QStringLiteral("V")).toString(),
              QStringLiteral("CK03/CK01/CK03"));
    int stored = 0;
    for (const auto &[hpbh, s] : wanted) {
        SCOPED_TRACE(hpbh.toStdString());
        const double q = std::trunc((s.upper * s.rate - s.shop) / s.rate);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT sum(S_SLUnit) AS V FROM XSORDERMX WHERE BillGuid=:P1 AND Hpbh=:P2"), {guid, hpbh}), q);
        ++stored;
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XSORDERMX WHERE BillGuid=:P1"), {guid}), stored);
}
