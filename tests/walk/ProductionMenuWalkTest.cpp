// The production windows no other walk fills by keys, each reached through
// the menu as a new clerk does: 生产管理 has no letter, so Alt alone and the
// arrows reach it, Down to the window, Enter. The header's partner by its
// label's key where the bill has one, a line by F2 (goods, unit kept,
// quantity), saved; what the server stored read back.

#include "MenuSteps.h"

using namespace walk;

namespace {

struct MadeBill
{
    const char *item;
    const char *table;
    const char *partner;
    std::vector<const char *> line;
    const char *stored;  // goods=base quantity of the saved lines
};

void PrintTo(const MadeBill &bill, std::ostream *os)
{
    *os << bill.item;
}

class ProductionMenuWalk : public MenuSteps, public ::testing::WithParamInterface<MadeBill>
{
};

TEST_P(ProductionMenuWalk, ABillTypedFromTheMenu)
{
    const MadeBill &c = GetParam();
    fault(menuItem(QLatin1String(c.item)));
    TQmBillData *bill = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        bill = qobject_cast<TQmBillData *>(front());
        return bill && bill->SqlMaster->Active() && !QApplication::activeModalWidget();
    })) << c.item << " brought no bill: " << problems.join(u'\n').toStdString();
    EXPECT_EQ(inFrontWithKeyboard(bill), QString());
    if (text(*bill->SqlMaster, "BillNo") != QLatin1String("NEW")) {
        Press(Qt::Key_F5);
        ASSERT_TRUE(WaitUntil([&] { return text(*bill->SqlMaster, "BillNo") == QLatin1String("NEW"); }, 10000));
    }
    if (c.partner)
        partner(bill, c.partner);
    Press(Qt::Key_F2);
    ASSERT_TRUE(inside(bill->DBGridQm1)) << "F2 left the keyboard on " << Describe(QApplication::focusWidget()).toStdString();
    for (const char *cell : c.line) {
        Type(QLatin1String(cell));
        Press(Qt::Key_Return);
        for (int i = 0; i < 3 && !inside(bill->DBGridQm1); ++i)
            Press(Qt::Key_Return);
    }
    ASSERT_TRUE(save(bill)) << problems.join(u'\n').toStdString();
    const QString no = text(*bill->SqlMaster, "BillNo");
    closeWindows();
    EXPECT_EQ(lines(c.table, no, "S_SL"), QLatin1String(c.stored));
    if (c.partner) {
        StoredRows db(dbFile());
        EXPECT_EQ(db.value(QStringLiteral("SELECT ItemBh FROM %1 WHERE BillNo=?").arg(QLatin1String(c.table)), {no}),
                  QLatin1String(c.partner));
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Walk, ProductionMenuWalk,
                         ::testing::Values(MadeBill{"NBillCsMachProject", "CsMachProject", nullptr, {"HP001", "", "2"}, "HP001=48"},
                                           MadeBill{"NBillDrawHp", "DrawHp", nullptr, {"HP001", "", "2"}, "HP001=48"},
                                           MadeBill{"NBillDrawReHp", "DrawReHp", nullptr, {"HP001", "", "2"}, "HP001=48"},
                                           MadeBill{"NBillPEMachining", "PEMachining", "G001", {"P01", "HP001", "", "2"}, "HP001=48"}),
                         [](const ::testing::TestParamInfo<MadeBill> &info) { return std::string(info.param.item + 1); });

}  // namespace
