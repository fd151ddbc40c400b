// Goods made outside and at home, by keys alone. An outsourcing order for
// an outsourcer (its product HP054 brings its materials from the bill of
// materials); a requisition for that outsourcer takes the materials through
// "关联委外加工单" (Tab, Space; in the dialog the order's number typed into
// the quick search, Enter, each line marked by Ctrl+Enter, Enter): the
// order counts them issued and the stock went out. A receipt of the
// outsourced goods takes the order's line through "加工单入仓": the order
// counts them received and they are in stock. A production task finished
// by a completion bill the same way.

#include "BillSteps.h"

using namespace walk;

namespace {

class ProductionWalk : public BillSteps
{
protected:
    static double stock(const char *goods)
    {
        StoredRows db(dbFile());
        return db.value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Hpbh=?"), {QLatin1String(goods)}).toDouble();
    }

    // A column of the materials of outsourcing order No, by goods.
    static QString materials(const QString &no, const char *column = "S_SL")
    {
        StoredRows db(dbFile());
        QStringList out;
        for (const auto &r : db.rows(QStringLiteral("SELECT m.Hpbh AS h, m.%1 AS q FROM CsMachiningMx2 m JOIN CsMachining b ON b.IdenGuid=m.BillGuid "
                                                   "WHERE b.BillNo=? ORDER BY m.Hpbh").arg(QLatin1String(column)), {no}))
            out << r.value(QStringLiteral("h")) + u'=' + QString::number(r.value(QStringLiteral("q")).toDouble());
        return out.join(u',');
    }
};

TEST_F(ProductionWalk, GoodsMadeByAnOutsourcerFromMaterialsIssuedToIt)
{
    QString fault;
    TQmBillData *order = newBill(QStringLiteral("NBillCsMachining"), &fault);
    ASSERT_TRUE(order) << fault.toStdString();
    partner(order, "G001");
    line(order, {"HP054", "", "2"});
    ASSERT_TRUE(save(order)) << problems.join(u'\n').toStdString();
    const QString no = text(*order->SqlMaster, "BillNo");
    closeWindows();
    EXPECT_EQ(materials(no), QStringLiteral("HP064=2,HP065=4,HP066=2")) << "the materials of the bill of materials";

    const double before064 = stock("HP064"), before054 = stock("HP054");
    const QString issue = linked("NBillDrawHp", "G001", "QmBtnLinkCSMach", no, true, 3);
    ASSERT_FALSE(issue.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(lines("DrawHp", issue, "S_SL"), QStringLiteral("HP064=2,HP065=4,HP066=2"));
    EXPECT_EQ(materials(no, "S_SLDraw"), QStringLiteral("HP064=2,HP065=4,HP066=2")) << "the order does not count the issue";
    EXPECT_NEAR(stock("HP064"), before064 - 2, 1e-6);

    const QString received = linked("NBillCsMachStock", "G001", "QmBtnLinkCSMach", no, true, 1);
    ASSERT_FALSE(received.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(lines("CsMachStock", received, "S_SL"), QStringLiteral("HP054=2"));
    EXPECT_EQ(lines("CsMachining", no, "S_JHSL"), QStringLiteral("HP054=2")) << "the order does not count the receipt";
    EXPECT_NEAR(stock("HP054"), before054 + 2, 1e-6);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}


// A production task for HP054 typed in its header (Tab to the product,
// its code, Enter; Tab to the quantity, 2, Enter), saved; a completion
// ("生产入仓单") takes it through "关联生产任务单" by its key: the task counts
// the goods finished and they are in stock.
TEST_F(ProductionWalk, GoodsFinishedAgainstAProductionTask)
{
    QString fault;
    auto *task = qobject_cast<TQmBillStock *>(newBill(QStringLiteral("NBillPdMachining"), &fault));
    ASSERT_TRUE(task) << fault.toStdString();
    ASSERT_TRUE(tabTo(task->DBEditItembh)) << problems.join(u'\n').toStdString();
    Type(QStringLiteral("HP054"));
    Press(Qt::Key_Return);
    WaitForServer();
    EXPECT_EQ(text(*task->SqlMaster, "Hpbh"), QStringLiteral("HP054"));
    QWidget *qty = ui::FindChildByName<QWidget>(task, QStringLiteral("DBEditQty"));
    ASSERT_TRUE(qty);
    ASSERT_TRUE(tabTo(qty)) << problems.join(u'\n').toStdString();
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(QStringLiteral("2"));
    Press(Qt::Key_Return);
    WaitForServer();
    ASSERT_TRUE(save(task)) << problems.join(u'\n').toStdString();
    const QString no = text(*task->SqlMaster, "BillNo");
    closeWindows();
    const auto task_ = [&no](const char *column) {
        StoredRows db(dbFile());
        return QString::number(db.value(QStringLiteral("SELECT %1 FROM PDMachining WHERE BillNo=?").arg(QLatin1String(column)), {no}).toDouble());
    };
    EXPECT_EQ(task_("S_SL"), QStringLiteral("2"));

    // The completion: its work group by its label's key, then the task.
    const double before = stock("HP054");
    TQmBillData *done = newBill(QStringLiteral("NBillPdMachStock"), &fault);
    ASSERT_TRUE(done) << fault.toStdString();
    auto *groupLabel = ui::FindChildByName<QLabel>(done, QStringLiteral("QmLabelWorkGroupBh"));
    ASSERT_TRUE(groupLabel);
    // The key the label shows: 客户编号 has G in this window.
    const QKeySequence groupKey = QKeySequence::mnemonic(groupLabel->text());
    ASSERT_FALSE(groupKey.isEmpty()) << groupLabel->text().toStdString();
    Press(groupKey[0].key(), groupKey[0].keyboardModifiers());
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(QStringLiteral("WG01"));
    Press(Qt::Key_Return);
    WaitForServer();
    ASSERT_EQ(text(*done->SqlMaster, "WorkGroupBh"), QStringLiteral("WG01")) << "on " << Describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(pick(ui::FindChildByName<QAbstractButton>(done, QStringLiteral("QmBtnLinkBill")), no), 1);
    ASSERT_TRUE(save(done)) << problems.join(u'\n').toStdString();
    const QString finished = text(*done->SqlMaster, "BillNo");
    closeWindows();
    EXPECT_EQ(lines("PdMachStock", finished, "S_SL"), QStringLiteral("HP054=2"));
    EXPECT_EQ(task_("S_SLFin"), QStringLiteral("2")) << "the task does not count the goods finished";
    EXPECT_NEAR(stock("HP054"), before + 2, 1e-6);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// The production receipt's header by its keys: its partner and its work
// group are both captioned with G; the partner, which the bills all have,
// keeps G and the work group answers the key its caption shows instead.
// Both typed and Enter, a line, saved: the server holds both.
TEST_F(ProductionWalk, TheReceiptsCustomerAndWorkGroupEachByTheirOwnKey)
{
    QString fault;
    TQmBillData *bill = newBill(QStringLiteral("NBillPdMachStock"), &fault);
    ASSERT_TRUE(bill) << fault.toStdString();
    auto *groupLabel = ui::FindChildByName<QLabel>(bill, QStringLiteral("QmLabelWorkGroupBh"));
    auto *partnerLabel = ui::FindChildByName<QLabel>(bill, QStringLiteral("QmLabelItembh"));
    ASSERT_TRUE(groupLabel && groupLabel->buddy() && partnerLabel && partnerLabel->buddy());
    EXPECT_TRUE(groupLabel->text().startsWith(QStringLiteral("班组"))) << groupLabel->text().toStdString();
    EXPECT_TRUE(partnerLabel->text().startsWith(QStringLiteral("客户编号"))) << partnerLabel->text().toStdString();
    EXPECT_EQ(QKeySequence::mnemonic(partnerLabel->text()), QKeySequence(Qt::ALT | Qt::Key_G));
    const QKeySequence groupKey = QKeySequence::mnemonic(groupLabel->text());
    ASSERT_FALSE(groupKey.isEmpty()) << "the work group shows no key: " << groupLabel->text().toStdString();
    EXPECT_NE(groupKey, QKeySequence(Qt::ALT | Qt::Key_G));

    Press(groupKey[0].key(), groupKey[0].keyboardModifiers());
    EXPECT_TRUE(inside(groupLabel->buddy())) << "the work group's key put the keyboard on "
                                             << Describe(QApplication::focusWidget()).toStdString();
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(QStringLiteral("WG02"));
    Press(Qt::Key_Return);
    WaitForServer();
    partner(bill, "K001");
    line(bill, {"HP001", "", "2"});
    ASSERT_TRUE(save(bill)) << problems.join(u'\n').toStdString();
    const QString no = text(*bill->SqlMaster, "BillNo");
    closeWindows();
    StoredRows db(dbFile());
    EXPECT_EQ(db.value(QStringLiteral("SELECT WorkGroupBh || '/' || ItemBh FROM PDMachStock WHERE BillNo = ?"), {no}),
              QStringLiteral("WG02/K001"));
    EXPECT_EQ(lines("PDMachStock", no, "S_SL"), QStringLiteral("HP001=48"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
