// The distribution requisition order, opened from the main menu on a real
// larksrv with the demo firm: "智能补货" fills the order from the branch's
// stock limits, with or without the goods the shipping warehouse lacks, and
// leaves goods already on the order alone.

#include "SalesTestSupport.h"

#include "trade/BillPSRequisitionFr.h"

#include <QScopeGuard>
#include <QSet>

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
