// New goods by keys, as a clerk sets up an article he is about to sell: in
// the goods list F2 starts a new row; its code, name, unit and barcode
// Tabbed to and typed, each with Enter; Up leaves the row and saves it. The server holds the goods with its unit
// and the barcode on that unit; the barcode typed on a purchase receipt's
// line then brings the new goods in that unit.

#include "BillSteps.h"

#include "documents/QmItemDataFx.h"

using namespace walk;

namespace {

class GoodsWalk : public BillSteps
{
};

TEST_F(GoodsWalk, NewGoodsWithItsUnitAndBarcodeThenSoldByTheBarcode)
{
    const QString code = QStringLiteral("HW19"), name = QStringLiteral("走查矿泉水"), barcode = QStringLiteral("6900000019019"),
                  unit = QStringLiteral("瓶");
    command(QStringLiteral("NItem_Hpdan"));
    TQmItemData *list = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        list = qobject_cast<TQmItemData *>(front());
        return list && list->SqlItem->Active();
    })) << "no goods list in front: " << Describe(front()).toStdString();
    EXPECT_EQ(inFrontWithKeyboard(list), QString());
    if (!inside(list))
        list->DBGridQm1->setFocus();
    if (!list->QmBtnAddNew->isEnabled() && list->DBCheckBoxEditState && list->DBCheckBoxEditState->isVisible()) {
        Press(Qt::Key_E, Qt::AltModifier);
        ASSERT_TRUE(WaitUntil([&] { return list->QmBtnAddNew->isEnabled(); }, 5000)) << "Alt+E did not start editing";
    }

    // A new row in the grid, each entry's column reached by Tab, typed and
    // Enter; the row left by Up is saved.
    TDBGridQm *grid = list->DBGridQm1;
    Press(Qt::Key_F2);
    ASSERT_EQ(list->SqlItem->State(), db::DataSetState::Insert) << "F2 started no new goods";
    const auto at = [grid] { return grid->column(grid->selectedColumn()).fieldName; };
    QStringList path;
    for (const auto &[fields, typed] : {std::pair{QStringList{QStringLiteral("Hpbh")}, code}, std::pair{QStringList{QStringLiteral("Hpmc")}, name},
                                        std::pair{QStringList{QStringLiteral("HpUnit"), QStringLiteral("UnitName")}, unit},
                                        std::pair{QStringList{QStringLiteral("UnitBarcode")}, barcode}}) {
        for (int i = 0; i < 60 && !fields.contains(at(), Qt::CaseInsensitive) && inside(grid); ++i) {
            path << at();
            Press(Qt::Key_Tab);
        }
        if (!fields.contains(at(), Qt::CaseInsensitive)) {
            problem(QStringLiteral("Tab never reached %1 in the new row: %2").arg(fields.join(u'/'), path.join(u',')));
            break;
        }
        Type(typed);
        Press(Qt::Key_Return);
        WaitForServer();
    }
    grid->setFocus();
    Press(Qt::Key_Up);
    EXPECT_TRUE(WaitUntil([&] { return list->SqlItem->State() == db::DataSetState::Browse && list->SqlItem->ChangeCount() == 0; },
                          10000))
        << "leaving the row saved nothing: " << problems.join(u'|').toStdString() << shown->all().join(u'|').toStdString();
    WaitForServer();
    {
        StoredRows db(dbFile());
        EXPECT_EQ(db.value(QStringLiteral("SELECT Hpmc || '/' || HpUnit FROM Hpdan WHERE Hpbh = ?"), {code}), name + u'/' + unit)
            << db.error().toStdString();
        EXPECT_EQ(db.value(QStringLiteral("SELECT group_concat(UnitName || '/' || UnitBarcode || '/' || UnitBasic) FROM HpdanMx "
                                          "WHERE Hpbh = ?"),
                           {code}),
                  unit + u'/' + barcode + QStringLiteral("/1"));
    }
    closeWindows();

    QString fault;
    TQmBillData *bill = newBill(QStringLiteral("NBillJH"), &fault);
    ASSERT_TRUE(bill) << fault.toStdString();
    partner(bill, "G001");
    line(bill, {barcode.toLatin1().constData(), "3"});
    ASSERT_TRUE(save(bill)) << problems.join(u'\n').toStdString();
    const QString no = text(*bill->SqlMaster, "BillNo");
    closeWindows();
    StoredRows db(dbFile());
    EXPECT_EQ(db.value(QStringLiteral("SELECT group_concat(m.Hpbh || '/' || m.HpUnitName || '/' || printf('%g', m.S_SL)) FROM JHMx m "
                                      "JOIN JH h ON h.IdenGuid = m.BillGuid WHERE h.BillNo = ?"),
                       {no}),
              code + u'/' + unit + QStringLiteral("/3"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
