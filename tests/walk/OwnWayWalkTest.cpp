// The bills that take their lines or their save their own way, by keyboard
// as the clerk meets them: a sale at the till, rung up by barcode and paid
// in its checkout window; and a bill opened from the bill centre, found by
// its number and double-clicked, in front with the keyboard and showing
// that bill. Then what the server stored.

#include "WalkSupport.h"

#include "admin/AccountOptionFr.h"

#include "components/edits/DBEditQm.h"
#include "core/QmPrint.h"
#include "platform/io/IniFile.h"
#include "documents/BillCheckoutFr.h"
#include "documents/QmBillDataFx.h"
#include "queries/QmQueryFx.h"
#include "retail/Item_KhVipCardsOutFr.h"

#include <QGridLayout>
#include <QScopeGuard>
#include <QTabWidget>

using namespace walk;

namespace {

double Num(const QString &text)
{
    return text.trimmed().isEmpty() ? 0 : text.toDouble();
}

class OwnWayWalk : public ProgramSuite
{
protected:
    template<class Form> Form *opened(const char *item)
    {
        command(QLatin1String(item));
        Form *form = nullptr;
        WaitUntil([&] {
            form = qobject_cast<Form *>(front());
            return form != nullptr && !QApplication::activeModalWidget();
        });
        if (form)
            if (const QString where = inFrontWithKeyboard(form); !where.isEmpty())
                problem(QStringLiteral("opened: ") + where);
        return form;
    }


    // A sales bill typed and saved by keys; its number.
    QString typedSale()
    {
        auto *bill = opened<TQmBillData>("NBillXs");
        if (!bill)
            return {};
        WaitUntil([&] { return bill->SqlMaster->Active(); });
        bill->DBGridQm1->setFocus();
        Press(Qt::Key_F5);
        WaitUntil([&] { return text(*bill->SqlMaster, "BillNo") == QLatin1String("NEW"); }, 10000);
        QTest::mouseClick(bill->findChild<QWidget *>(QStringLiteral("DBEditItembh")), Qt::LeftButton);
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("K001"));
        Press(Qt::Key_Return);
        Press(Qt::Key_F2);
        Type(QStringLiteral("HP001"));
        Press(Qt::Key_Return);
        Type(QStringLiteral("2"));
        Press(Qt::Key_Return);
        Press(Qt::Key_F8);
        WaitUntil([&] {
            const QString no = text(*bill->SqlMaster, "BillNo");
            return !no.isEmpty() && no != QLatin1String("NEW") && bill->SqlMaster->ChangeCount() == 0;
        });
        return text(*bill->SqlMaster, "BillNo");
    }

    void report()
    {
        if (!LostKeys().isEmpty())
            problems << QStringLiteral("nothing had the keyboard for ") + LostKeys().join(QStringLiteral(", "));
        problems << shown->all();
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n  ")).toStdString();
    }
};

// The till: three barcodes typed into its scan bar, each with Enter (a
// bottle of one goods, a bottle and a box of 24 of another); Alt+K opens the
// checkout window, which has the keyboard; the amount received typed where
// its cursor stands, Enter; Alt+O saves the receipt paid in full. The server
// holds the receipt with its three lines, each in base units as the till
// showed it, and the stock went out by them; Alt+T audits it and the
// operations menu un-audits it. (The bill walk leaves the till out: this is
// its walk.)
TEST_F(OwnWayWalk, ASaleAtTheTillByKeyboard)
{
    // This computer's receipt printer is a file, as the till's settings allow.
    LocalIni->writeString(QStringLiteral("Local"), QStringLiteral("ReceiptPrinter"),
                          QStringLiteral("file:") + prog->filePath(QStringLiteral("till.prn")));
    RawReceiptPrinter.Target.clear();
    auto *till = opened<TQmBillData>("NBillPosBill");
    ASSERT_NE(till, nullptr) << "no till came to the front";
    WaitUntil([&] { return till->SqlMaster->Active(); });
    if (text(*till->SqlMaster, "BillNo") != QLatin1String("NEW")) {
        Press(Qt::Key_F5);
        WaitUntil([&] { return text(*till->SqlMaster, "BillNo") == QLatin1String("NEW"); }, 10000);
    }
    const auto stock = [this](const char *goods) {
        StoredRows db(dbFile());
        return Num(db.value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Hpbh=?"), {QLatin1String(goods)}));
    };
    const double hp001 = stock("HP001"), hp002 = stock("HP002");
    QWidget *bar = QApplication::focusWidget();
    for (const char *code : {"6923456000032", "6923456000018", "6923456000025"}) {
        Type(QLatin1String(code));
        Press(Qt::Key_Return);
    }
    WaitForServer();
    EXPECT_EQ(till->SqlDetail->RecordCount(), 3) << "typed into " << Describe(bar).toStdString();
    // What the till shows of each line, in base units.
    QMap<QString, double> shownQty;
    for (till->SqlDetail->First(); !till->SqlDetail->Eof(); till->SqlDetail->Next())
        shownQty[text(*till->SqlDetail, "Hpbh")] += till->SqlDetail->FieldByName(QStringLiteral("S_SL")).asFloat();
    EXPECT_EQ(shownQty.value(QStringLiteral("HP001")), 25);
    EXPECT_EQ(shownQty.value(QStringLiteral("HP002")), 1);
    const double due = till->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
    EXPECT_GT(due, 0);

    // The amount received, typed where the checkout window puts the cursor.
    const Checkout checkout = payAtCheckout(due);
    EXPECT_TRUE(checkout.came) << "Alt+K opened no checkout window";
    EXPECT_TRUE(checkout.keyboard) << "the checkout window came without the keyboard";
    ASSERT_TRUE(savedWithNumber(till)) << "the receipt was not saved: " << shown->all().join(u'|').toStdString();

    StoredRows db(dbFile());
    const QString guid = text(*till->SqlMaster, "IdenGuid");
    // The lines' data set is a view; they are stored in PSMx.
    const QString master = till->SqlMaster->QmAlias(), detail = QStringLiteral("PSMx");
    EXPECT_NEAR(db.value(QStringLiteral("SELECT J_JEHSSUM FROM %1 WHERE IdenGuid=?").arg(master), {guid}).toDouble(), due, 0.005)
        << db.error().toStdString();
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillGuid=?").arg(detail), {guid}).toInt(), 3);
    for (const char *goods : {"HP001", "HP002"})
        EXPECT_NEAR(Num(db.value(QStringLiteral("SELECT sum(S_SL) FROM %1 WHERE BillGuid=? AND Hpbh=?").arg(detail),
                                 {guid, QLatin1String(goods)})),
                    shownQty.value(QLatin1String(goods)), 1e-6)
            << goods;
    EXPECT_NEAR(stock("HP001"), hp001 - 25, 1e-6) << "the stock of the bottles sold";
    EXPECT_NEAR(stock("HP002"), hp002 - 1, 1e-6);
    EXPECT_NEAR(db.value(QStringLiteral("SELECT J_JEWF FROM %1 WHERE IdenGuid=?").arg(master), {guid}).toDouble(), 0, 0.005)
        << "paid in full";

    // Audited by Alt+T, un-audited from the operations menu (Alt+O, its
    // item, Enter); the stock stays where the sale put it.
    const auto audited = [&] {
        return StoredRows(dbFile()).value(QStringLiteral("SELECT IsAuditing FROM %1 WHERE IdenGuid=?").arg(master), {guid}).toInt();
    };
    ASSERT_TRUE(till->QmBtnAuditing && till->QmBtnAuditing->isVisible() && till->QmBtnAuditing->isEnabled());
    Reactivate(main);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() && till->isAncestorOf(QApplication::focusWidget()); }, 5000))
        << "after the checkout the keyboard is on " << Describe(QApplication::focusWidget()).toStdString();
    Press(Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return audited() == 1; }, 10000)) << "Alt+T did not audit the receipt";
    QAction *undo = till->PopupOperation ? till->PopupOperation->findChild<QAction *>(QStringLiteral("NBillAuditRe")) : nullptr;
    ASSERT_NE(undo, nullptr) << "no un-audit item";
    bool chosen = false;
    shown->expected = [](QWidget *w) { return qobject_cast<QMenu *>(w) != nullptr; };
    QTimer menuWatch;
    menuWatch.setInterval(20);
    QObject::connect(&menuWatch, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menuWatch.stop();
        chosen = menu->actions().contains(undo) && undo->isEnabled() && undo->isVisible();
        if (chosen)
            menu->setActiveAction(undo);
        QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    menuWatch.start();
    Press(Qt::Key_O, Qt::AltModifier);
    WaitUntil([&] { return !menuWatch.isActive() && !QApplication::activePopupWidget(); }, 10000);
    shown->expected = {};
    EXPECT_TRUE(chosen) << "Alt+O offered no un-audit";
    EXPECT_TRUE(WaitUntil([&] { return audited() == 0; }, 10000)) << "the receipt stayed audited";
    EXPECT_NEAR(stock("HP001"), hp001 - 25, 1e-6) << "audited and un-audited";
    EXPECT_NEAR(stock("HP002"), hp002 - 1, 1e-6);
    report();
}

// The bill centre: a sale saved by keys is found by its number (F3) and
// opened by a double click on it; its window comes to the front with the
// keyboard and shows that bill.
TEST_F(OwnWayWalk, TheBillCentreOpensABill)
{
    const QString billNo = typedSale();
    ASSERT_FALSE(billNo.isEmpty() || billNo == QLatin1String("NEW")) << shown->all().join(u'|').toStdString();
    closeWindows();

    command(QStringLiteral("ToolButtonBill"));
    TQmQuery *centre = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        centre = qobject_cast<TQmQuery *>(front());
        return centre && centre->SqlQmQuery->Active() && !centre->Running();
    })) << "the bill centre did not show its bills";
    centre->DBGridQm1->setFocus();
    Press(Qt::Key_F3);
    ASSERT_EQ(QApplication::focusWidget(), centre->DBEditSearch);
    Type(billNo);
    Press(Qt::Key_Return);
    WaitUntil([&] { return centre->SqlQmQuery->Active() && !centre->Running(); });
    TDataSetQm *rows = centre->SqlQmQuery;
    ASSERT_TRUE(rows->Active() && !rows->IsEmpty()) << "F3 found no bill " << billNo.toStdString();
    ASSERT_EQ(text(*rows, "BillNo"), billNo) << "the current row is not the bill found";

    TDBGridQm *grid = centre->DBGridQm1;
    int column = -1;
    for (int c = 0; c < grid->columnCountEx() && column < 0; ++c)
        if (grid->column(c).fieldName.compare(QLatin1String("BillNo"), Qt::CaseInsensitive) == 0)
            column = c;
    ASSERT_GE(column, 0) << "the bill centre shows no bill number";
    grid->setSelectedColumn(column);
    const QRect cell = grid->visualRect(grid->currentIndex());
    ASSERT_TRUE(cell.isValid());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());

    TQmBillData *bill = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        bill = qobject_cast<TQmBillData *>(front());
        return bill && bill->SqlMaster->Active() && text(*bill->SqlMaster, "BillNo") == billNo;
    })) << "the double click opened no bill " << billNo.toStdString() << "; in front " << Describe(front()).toStdString();
    WaitUntil([&] { return inFrontWithKeyboard(bill).isEmpty(); }, 5000);
    EXPECT_EQ(inFrontWithKeyboard(bill), QString());
    EXPECT_GE(bill->SqlDetail->RecordCount(), 1);
    report();
}


// The member windows at the counter: the card typed (or the mobile number)
// and left by Enter or Tab; in the top-up, the amount typed where the cursor
// went and Alt+A tops the card up (yes to its question, no to printing);
// Alt+O saves and closes. The server holds one top-up of the card, the
// member's balance rose by it and its gift, and nothing else of the member
// changed: his card type least of all, whatever the type list shows first.
TEST_F(OwnWayWalk, AMemberLookedUpToppedUpAndSavedByKeyboard)
{
    struct Case
    {
        const char *item, *typed, *card;
        int leave;
        bool topUp;
    };
    const Case cases[] = {
        {"NITEM_KHVIPRefill", "V0001", "V0001", Qt::Key_Return, true},
        {"NITEM_KHVIPRefill", "13800002222", "V0002", Qt::Key_Tab, true},
        // The member's data, looked up and saved as they are.
        {"NITEM_KhVipCardsOut", "V0004", "V0004", Qt::Key_Tab, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + ' ' + c.typed);
        problems.clear();
        shown->boxes.clear();
        const QString card = QLatin1String(c.card);
        const auto member = [&] {
            StoredRows db(dbFile());
            const QList<StoredRows::Row> rows = db.rows(QStringLiteral("SELECT * FROM Khdan WHERE ItemBh=?"), {card});
            return rows.isEmpty() ? StoredRows::Row() : rows.first();
        };
        const auto topUps = [&] {
            StoredRows db(dbFile());
            return db.value(QStringLiteral("SELECT count(*) FROM KHVIPSave WHERE CardNo=? AND J_JESave=100"), {card}).toInt();
        };
        const StoredRows::Row before = member();
        ASSERT_FALSE(before.isEmpty());
        const int topUpsBefore = topUps();

        // The question before the top-up is answered yes, printing no.
        QStringList asked;
        const ui::MessageBoxHandler recorder = ui::setMessageBoxHandler({});
        ui::setMessageBoxHandler([&](const ui::MessageBoxRequest &r) {
            if (r.text.contains(QStringLiteral("本次充值"))) {
                asked << r.text;
                return int(ui::IDYES);
            }
            if (r.text.contains(QStringLiteral("打印充值记录"))) {
                asked << r.text;
                return int(ui::IDNO);
            }
            return recorder(r);
        });
        const auto restore = qScopeGuard([&] { ui::setMessageBoxHandler(recorder); });

        bool came = false, keyboard = false, closed = false;
        shown->expected = [](QWidget *w) { return qobject_cast<TItem_KhVipCardsOut *>(w) != nullptr; };
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *w = qobject_cast<TItem_KhVipCardsOut *>(QApplication::activeModalWidget());
            if (!w || came)
                return;
            came = true;
            watch.stop();
            keyboard = WaitUntil([w] { return QApplication::focusWidget() == w->DBEditCardNo; }, 5000);
            Type(QLatin1String(c.typed));
            Press(c.leave);
            if (!WaitUntil([w, &card] { return w->DBEditCardNo->text() == card; }, 10000))
                problems << QStringLiteral("the look-up shows card '%1'").arg(w->DBEditCardNo->text());
            if (c.topUp) {
                if (QApplication::focusWidget() != w->DBEditJ_JESave)
                    problems << QStringLiteral("after the look-up the keyboard is on ") + Describe(QApplication::focusWidget());
                w->DBEditJ_JESave->setFocus();  // where the cashier puts it back when it went elsewhere
                Press(Qt::Key_A, Qt::ControlModifier);
                Type(QStringLiteral("100"));
                Press(Qt::Key_A, Qt::AltModifier);
                WaitUntil([&] { return asked.size() >= 2; }, 10000);
            } else if (QApplication::activePopupWidget()) {
                Press(Qt::Key_Escape);  // the list Tab dropped goes up again
            }
            Press(Qt::Key_O, Qt::AltModifier);
            closed = WaitUntil([w] { return !w->isVisible(); }, 10000);
            if (!closed)
                w->reject();
        });
        watch.start();
        command(QLatin1String(c.item));
        WaitUntil([&] { return came && !QApplication::activeModalWidget(); });
        shown->expected = {};
        ASSERT_TRUE(came) << "no member window came";
        EXPECT_TRUE(keyboard) << "the member window came without the keyboard in its card number";
        EXPECT_TRUE(closed) << "Alt+O left the window open";
        EXPECT_EQ(asked.size(), c.topUp ? 2 : 0) << asked.join(u'|').toStdString();

        EXPECT_EQ(topUps(), topUpsBefore + (c.topUp ? 1 : 0));
        const StoredRows::Row after = member();
        EXPECT_EQ(after.value(QStringLiteral("viptype")), before.value(QStringLiteral("viptype")));
        // The balance rose by the top-up and the gift of its tier, the
        // member's totals of top-ups and gifts with them; nothing else moved.
        const double gift = Num(StoredRows(dbFile()).value(
            QStringLiteral("SELECT J_Gift FROM KHVIPSave WHERE CardNo=? ORDER BY rowid DESC LIMIT 1"), {card}));
        QMap<QString, double> moved;
        if (c.topUp)
            moved = {{QStringLiteral("j_vipje"), 100 + gift}, {QStringLiteral("j_vipadd"), 100}, {QStringLiteral("j_vipgift"), gift}};
        for (auto f = before.cbegin(); f != before.cend(); ++f) {
            if (moved.contains(f.key())) {
                EXPECT_NEAR(Num(after.value(f.key())) - Num(f.value()), moved.value(f.key()), 0.005) << f.key().toStdString();
            } else if (f.key() != QLatin1String("timeupdate") && f.key() != QLatin1String("userupdate")) {
                EXPECT_EQ(after.value(f.key()), f.value()) << f.key().toStdString();
            }
        }
        report();
        closeWindows();
    }
}

// The options window by keys: the settlement method chosen beside "其他收入"
// is the one a new income bill starts with, the one beside "其他支出" a new
// expense bill's. Ctrl+Tab turns to the page of the caption, the arrows
// choose the method in the list beside it, Alt+O saves, Escape closes.
TEST_F(OwnWayWalk, TheDefaultMethodsOfOtherIncomeAndExpenseAreTheirBills)
{
    struct Case
    {
        const char *caption, *method, *bill;
    };
    const Case cases[] = {
        {"其他收入", "银行卡", "NBillEarnOther"},
        {"其他支出", "现金", "NBillPayOther"},
    };
    // The window is modal: its steps run once it is up.
    bool came = false, keyboard = false, closed = false;
    QStringList faults;
    shown->expected = [](QWidget *w) { return qobject_cast<TAccountOption *>(w) != nullptr; };
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *options = qobject_cast<TAccountOption *>(QApplication::activeModalWidget());
        if (!options || came)
            return;
        came = true;
        watch.stop();
        keyboard = WaitUntil([options] {
            QWidget *focus = QApplication::focusWidget();
            return QApplication::activeWindow() == options && focus && options->isAncestorOf(focus);
        }, 5000);
        for (const Case &c : cases) {
            // The list beside the caption, as the window lays it out.
            QLabel *label = nullptr;
            for (QLabel *l : options->findChildren<QLabel *>())
                if (l->text() == QString::fromUtf8(c.caption))
                    label = l;
            QComboBox *list = nullptr;
            for (QGridLayout *g : label ? label->parentWidget()->findChildren<QGridLayout *>() : QList<QGridLayout *>()) {
                const int at = g->indexOf(label);
                int row = 0, column = 0, rows = 0, columns = 0;
                if (at < 0)
                    continue;
                g->getItemPosition(at, &row, &column, &rows, &columns);
                if (QLayoutItem *beside = g->itemAtPosition(row, column + 1))
                    list = qobject_cast<QComboBox *>(beside->widget());
            }
            if (!list) {
                faults << QStringLiteral("no list beside ") + QString::fromUtf8(c.caption);
                continue;
            }
            options->PageControl1->setFocus();
            for (int i = 0; i < options->PageControl1->count() && !label->isVisible(); ++i)
                Press(Qt::Key_Tab, Qt::ControlModifier);
            if (!label->isVisible()) {
                faults << QStringLiteral("Ctrl+Tab found no page with ") + QString::fromUtf8(c.caption);
                continue;
            }
            list->setFocus(Qt::TabFocusReason);
            Press(Qt::Key_Home);
            for (int i = 0; i < list->count() && list->currentText() != QString::fromUtf8(c.method); ++i)
                Press(Qt::Key_Down);
            if (list->currentText() != QString::fromUtf8(c.method))
                faults << QStringLiteral("the list beside %1 has no %2").arg(QString::fromUtf8(c.caption), QString::fromUtf8(c.method));
        }
        // Alt+O saves and the window stays; Escape closes it.
        Press(Qt::Key_O, Qt::AltModifier);
        WaitUntil([&] { return !shown->boxes.isEmpty(); }, 20000);
        Press(Qt::Key_Escape);
        closed = WaitUntil([options] { return !options->isVisible(); }, 10000);
        if (!closed)
            options->reject();
    });
    watch.start();
    command(QStringLiteral("NAccountOption"));
    WaitUntil([&] { return came && !QApplication::activeModalWidget(); });
    shown->expected = {};
    ASSERT_TRUE(came) << "no options window came";
    EXPECT_TRUE(keyboard) << "the options window came without the keyboard";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(closed) << "Escape left the options window open";
    EXPECT_TRUE(!shown->boxes.isEmpty() && shown->boxes.first().startsWith(QStringLiteral("保存成功")))
        << shown->all().join(u'|').toStdString();
    shown->boxes.clear();
    {
        StoredRows db(dbFile());
        EXPECT_EQ(db.value(QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName='DeEarnOtherFkfs' AND zdrbh=''")),
                  QStringLiteral("银行卡"));
        EXPECT_EQ(db.value(QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName='DePayOtherFkfs' AND zdrbh=''")),
                  QStringLiteral("现金"));
    }
    closeWindows();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.bill);
        auto *bill = opened<TQmBillData>(c.bill);
        ASSERT_NE(bill, nullptr);
        WaitUntil([&] { return bill->SqlMaster->Active(); });
        bill->DBGridQm1->setFocus();
        Press(Qt::Key_F5);
        ASSERT_TRUE(WaitUntil([&] { return text(*bill->SqlMaster, "BillNo") == QLatin1String("NEW"); }, 10000));
        EXPECT_EQ(text(*bill->SqlMaster, "Fkfs"), QString::fromUtf8(c.method));
        bill->SqlMaster->Cancel();
        closeWindows();
    }
    report();
}

}  // namespace
