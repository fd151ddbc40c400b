// Materials issued against a production task and some brought back, by
// keyboard alone. On the requisition the clerk Tabs to the work group,
// types it and Enter, Tabs on to "关联生产任务单" and presses Space; in the
// task's materials Alt+A marks them all and Enter takes them: each comes in
// with what the task still needs. Alt+S saves (the warning of goods short
// answered by Enter); the stock went out and the
// task's lines count what was drawn. On the return bill the same group,
// "调入生产任务单", Enter takes the drawn line under the cursor at nothing;
// its quantity is typed in the scan bar ("/2"), Alt+S saves; that much is in
// stock again.

#include "WalkSupport.h"

#include "components/pickers/SelectFormFr.h"
#include "documents/QmBillDataFx.h"
#include "documents/QyStockWarnFr.h"

using namespace walk;

namespace {

class DrawWalk : public ProgramSuite
{
protected:
    // Tab from where the cursor is until the widget named Name has it.
    bool tabTo(const char *name)
    {
        for (int i = 0; i < 40; ++i) {
            if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QLatin1String(name))
                return true;
            Press(Qt::Key_Tab);
            WaitForServer();
            WaitUntil([] { return !QApplication::activePopupWidget(); }, 5000);
            Reactivate(main);
        }
        problem(QStringLiteral("Tab never reached %1; on %2").arg(QLatin1String(name), Describe(QApplication::focusWidget())));
        return false;
    }

    // The button under the cursor opens the chooser of lines: Alt+A marks
    // them all, Enter takes them (or the one under the cursor alone).
    int takeLines(bool all)
    {
        int offered = -1;
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<TSelectForm *>(QApplication::activeModalWidget());
            if (!dialog || offered >= 0)
                return;
            watch.stop();
            if (!WaitUntil([dialog] { return QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()); }, 5000))
                problem(QStringLiteral("the chooser came without the keyboard"));
            WaitUntil([dialog] { return dialog->SqlItem->Active(); });
            offered = dialog->SqlItem->RecordCount();
            if (all) {
                Press(Qt::Key_A, Qt::AltModifier);
                // The button's mnemonic clicks it a moment later, as it shows pressed.
                if (!WaitUntil([&] { return int(dialog->DBGridQm1->marks().size()) == offered; }, 5000))
                    problem(QStringLiteral("Alt+A marked %1 of %2").arg(dialog->DBGridQm1->marks().size()).arg(offered));
            }
            Press(Qt::Key_Return);
            if (!WaitUntil([dialog] { return !dialog->isVisible(); }, 10000)) {
                problem(QStringLiteral("Enter left the chooser open"));
                dialog->reject();
            }
        });
        shown->expected = [](QWidget *w) { return qobject_cast<TSelectForm *>(w) != nullptr; };
        watch.start();
        Press(Qt::Key_Space);
        WaitUntil([&] { return offered >= 0 && !QApplication::activeModalWidget(); });
        shown->expected = {};
        if (QWidget *active = QApplication::activeWindow(); active && !active->isVisible())
            QApplication::setActiveWindow(main);
        Reactivate(main);
        if (offered < 0)
            problem(QStringLiteral("Space opened no chooser of lines"));
        return offered;
    }

    TQmBillData *headed(const char *item)
    {
        QString fault;
        TQmBillData *bill = newBill(QLatin1String(item), &fault);
        if (!bill) {
            problem(fault);
            return nullptr;
        }
        if (!tabTo("DBEditQmWorkGroupBh"))
            return nullptr;
        Type(QStringLiteral("WG01"));
        Press(Qt::Key_Return);
        WaitForServer();
        if (text(*bill->SqlMaster, "WorkGroupBh") != QLatin1String("WG01"))
            problem(QStringLiteral("the work group typed was not taken: ") + text(*bill->SqlMaster, "WorkGroupBh"));
        return bill;
    }

    // Alt+S; the stock warning of goods short, when it shows, is answered
    // by Enter on its OK, as the clerk goes on.
    bool save(TQmBillData *bill)
    {
        bool warned = false;
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *warning = qobject_cast<TQyStockWarn *>(QApplication::activeModalWidget());
            if (!warning || warned)
                return;
            warned = true;
            if (!WaitUntil([warning] { return QApplication::focusWidget() && warning->isAncestorOf(QApplication::focusWidget()); }, 5000))
                problem(QStringLiteral("the stock warning came without the keyboard"));
            Press(Qt::Key_Return);
            if (!WaitUntil([warning] { return !warning->isVisible(); }, 10000)) {
                problem(QStringLiteral("Enter left the stock warning open on ") + Describe(QApplication::focusWidget()));
                warning->reject();
            }
        });
        shown->expected = [](QWidget *w) { return qobject_cast<TQyStockWarn *>(w) != nullptr; };
        watch.start();
        Press(Qt::Key_S, Qt::AltModifier);
        const bool saved = savedWithNumber(bill, 20000);
        shown->expected = {};
        Reactivate(main);
        return saved;
    }

    static QMap<QString, double> stock()
    {
        StoredRows db(dbFile());
        QMap<QString, double> out;
        for (const StoredRows::Row &r : db.rows(QStringLiteral("SELECT Hpbh, sum(S_KCSL) AS qty FROM Inventory WHERE Ckbh='CK01' GROUP BY Hpbh")))
            out[r.value(QStringLiteral("hpbh"))] = r.value(QStringLiteral("qty")).toDouble();
        return out;
    }
};

TEST_F(DrawWalk, MaterialsIssuedForATaskAndSomeBroughtBack)
{
    const QMap<QString, double> before = stock();
    StoredRows db(dbFile());
    QMap<QString, double> needed;
    for (const StoredRows::Row &r : db.rows(QStringLiteral("SELECT m.Hpbh, m.S_SL FROM PDMachiningMx m JOIN PDMachining p ON p.IdenGuid = m.BillGuid "
                                                           "WHERE p.WorkGroupBh='WG01'")))
        needed[r.value(QStringLiteral("hpbh"))] += r.value(QStringLiteral("s_sl")).toDouble();
    ASSERT_FALSE(needed.isEmpty()) << db.error().toStdString();

    TQmBillData *issue = headed("NBillDrawHp");
    ASSERT_TRUE(issue) << problems.join(u'\n').toStdString();
    ASSERT_TRUE(tabTo("QmBtnLinkPDMach")) << problems.join(u'\n').toStdString();
    EXPECT_EQ(takeLines(true), needed.size());
    EXPECT_EQ(issue->SqlDetail->RecordCount(), needed.size());
    ASSERT_TRUE(save(issue)) << "Alt+S did not save the requisition: " << shown->all().join(u'|').toStdString()
                                               << problems.join(u'\n').toStdString();
    const QString issued = text(*issue->SqlMaster, "IdenGuid");
    QMap<QString, double> stored;
    for (const StoredRows::Row &r : db.rows(QStringLiteral("SELECT Hpbh, S_SL FROM DrawHpMx WHERE BillGuid=?"), {issued}))
        stored[r.value(QStringLiteral("hpbh"))] += r.value(QStringLiteral("s_sl")).toDouble();
    EXPECT_EQ(stored, needed) << db.error().toStdString();
    QMap<QString, double> after = stock();
    for (auto it = needed.cbegin(); it != needed.cend(); ++it)
        EXPECT_NEAR(after.value(it.key()), before.value(it.key()) - it.value(), 1e-6) << it.key().toStdString();
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM PDMachiningMx WHERE S_SLDraw <> S_SL")), QStringLiteral("0"))
        << "the task's lines count what was drawn";
    closeWindows();

    TQmBillData *back = headed("NBillDrawReHp");
    ASSERT_TRUE(back) << problems.join(u'\n').toStdString();
    ASSERT_TRUE(tabTo("QmBtn2")) << problems.join(u'\n').toStdString();
    EXPECT_EQ(takeLines(false), needed.size());
    ASSERT_EQ(back->SqlDetail->RecordCount(), 1);
    // The quantity of the line the grid stands on, typed in the scan bar
    // as its quantity command ("/2"), which keeps the keyboard (Tab stays
    // in the bar for the scanners' sake).
    if (back->EditBar && back->EditBar->isVisible()) {
        back->EditBar->setFocus();
        Type(QStringLiteral("/2"));
        Press(Qt::Key_Return);
    } else {
        ASSERT_TRUE(tabTo("DBGridQm1")) << problems.join(u'\n').toStdString();
        auto onQuantity = [&] {
            const db::Field *f = back->DBGridQm1->selectedField();
            return f && f->fieldName().compare(QLatin1String("S_SLUnit"), Qt::CaseInsensitive) == 0;
        };
        for (int i = 0; i < 30 && !onQuantity(); ++i)
            Press(Qt::Key_Right);
        ASSERT_TRUE(onQuantity()) << "the arrows never reached the quantity";
        Type(QStringLiteral("2"));
        Press(Qt::Key_Return);
    }
    WaitForServer();
    const QString goods = text(*back->SqlDetail, "Hpbh");
    EXPECT_EQ(back->SqlDetail->FieldByName(QStringLiteral("S_SL")).asFloat(), 2) << goods.toStdString();
    ASSERT_TRUE(save(back)) << "Alt+S did not save the return: " << shown->all().join(u'|').toStdString();
    EXPECT_EQ(db.value(QStringLiteral("SELECT sum(S_SL) FROM DrawReHpMx WHERE BillGuid=? AND Hpbh=?"), {text(*back->SqlMaster, "IdenGuid"), goods}).toDouble(), 2)
        << db.error().toStdString();
    EXPECT_NEAR(stock().value(goods), after.value(goods) + 2, 1e-6) << goods.toStdString() << " brought back";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
