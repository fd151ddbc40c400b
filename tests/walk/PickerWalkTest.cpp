// A new clerk's bill by keyboard, with the pickers instead of codes he does
// not know yet: Enter on the empty partner opens its list, the arrows go to
// a row, Enter takes it; Tab to the warehouse, its key (Pause) drops the
// warehouse tree, the arrows and Enter choose; F2 gives a line, Enter on its
// empty goods code opens the goods list, the arrows and Enter take a goods,
// the quantity typed, F8 saves. The server holds what was picked.

#include "BillSteps.h"

#include "components/edits/DBEditQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/PopSelectScpcFr.h"
#include "components/pickers/PopSelectUnitFr.h"
#include "components/pickers/SelectFormFr.h"
#include "documents/QmBillDataFx.h"
#include "documents/QmItemDataFx.h"

using namespace walk;

namespace {

class PickerWalk : public BillSteps
{
protected:
    // Step runs on the window a key brings up (a dialog or a pop-up that Is
    // accepts) once it is up, with the keyboard where the window put it.
    void whenUp(const std::function<bool(QWidget *)> &is, const std::function<void(QWidget &)> &step, bool *ran)
    {
        auto *timer = new QTimer;
        timer->setInterval(20);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        shown->expected = is;
        QObject::connect(timer, &QTimer::timeout, [this, timer, is, step, clock, ran] {
            // A window shown while the program waits for the server is not
            // yet the clerk's: its run has not begun.
            if (const remote::ClientChannel *channel = SysData ? SysData->RODataSnapConnection.Channel() : nullptr;
                channel && channel->isWaiting())
                return;
            QWidget *up = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && is(w))
                    up = w;
            const auto hasKeyboard = [up] {
                QWidget *focus = QApplication::focusWidget();
                return up && focus && (focus == up || up->isAncestorOf(focus));
            };
            if (!up || !hasKeyboard()) {
                if (clock->elapsed() < 20000)
                    return;
                if (!up) {
                    timer->stop();
                    timer->deleteLater();
                    return;
                }
                problem(Describe(up) + QStringLiteral(" came without the keyboard; it is on ")
                        + Describe(QApplication::focusWidget()));
            }
            timer->stop();
            timer->deleteLater();
            *ran = true;
            const QPointer<QWidget> window = up;
            step(*window);
            if (window && window->isVisible()) {
                problem(Describe(window) + QStringLiteral(" stayed up after its keys"));
                window->close();
            }
        });
        timer->start();
    }

    // A row of a selection dialog taken by keys: Down as often as asked,
    // Enter; the key of the row the cursor stood on.
    void takeRow(QWidget &window, int downs, const char *keyField, QString *taken)
    {
        auto *dialog = qobject_cast<TSelectForm *>(&window);
        for (int i = 0; i < downs; ++i)
            Press(Qt::Key_Down);
        *taken = dialog->SqlItem->FieldByName(QLatin1String(keyField)).asString();
        Press(Qt::Key_Return);
        WaitUntil([&] { return !dialog->isVisible(); }, 10000);
    }

    // The selection dialog of goods, or of anything else.
    static bool isSelection(QWidget *w, bool goods)
    {
        return qobject_cast<TSelectForm *>(w) && w->objectName().startsWith(QLatin1String("Hpdan"), Qt::CaseInsensitive) == goods;
    }


    // The rows of the warehouse tree and of the goods list below the first
    // that the walk goes down, and the quantity it types.
    void pickedBill(const char *item, int warehouseDowns, int goodsDowns, const char *quantity)
    {
        command(QLatin1String(item));
        TQmBillData *bill = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            bill = qobject_cast<TQmBillData *>(front());
            return bill && bill->SqlMaster->Active() && !QApplication::activeModalWidget();
        }));
        if (const QString where = inFrontWithKeyboard(bill); !where.isEmpty())
            problem(QStringLiteral("opened: ") + where);
        Press(Qt::Key_F5);
        ASSERT_TRUE(WaitUntil([&] { return text(*bill->SqlMaster, "BillNo") == QLatin1String("NEW"); }, 10000));
        // A new bill puts the cursor on its partner.
        auto *partner = bill->findChild<TDBEditQm *>(QStringLiteral("DBEditItembh"));
        ASSERT_TRUE(partner);
        if (QApplication::focusWidget() != partner) {
            problem(QStringLiteral("a new bill left the cursor on ") + Describe(QApplication::focusWidget()));
            QTest::mouseClick(partner, Qt::LeftButton);
        }
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Delete);

        // The partner from its list: Enter on the empty entry.
        QString partnerTaken;
        bool ran = false;
        whenUp([](QWidget *w) { return isSelection(w, false); },
               [&](QWidget &w) { takeRow(w, 2, "ItemBh", &partnerTaken); }, &ran);
        Press(Qt::Key_Return);
        WaitUntil([&] { return ran && !QApplication::activeModalWidget(); });
        Reactivate(main);
        if (!ran)
            problem(QStringLiteral("Enter on the empty partner opened no list"));
        else if (text(*bill->SqlMaster, "ItemBh") != partnerTaken || partnerTaken.isEmpty())
            problem(QStringLiteral("the partner is '%1', not the '%2' taken").arg(text(*bill->SqlMaster, "ItemBh"), partnerTaken));

        // The warehouse from its tree: its key on the warehouse entry.
        auto *warehouse = bill->findChild<TDBEditQm *>(QStringLiteral("DBEditCkbh"));
        ASSERT_TRUE(warehouse);
        for (int i = 0; i < 4 && QApplication::focusWidget() != warehouse; ++i)
            Press(Qt::Key_Tab);
        if (QApplication::focusWidget() != warehouse) {
            problem(QStringLiteral("Tab from the partner does not reach the warehouse; on ") + Describe(QApplication::focusWidget()));
            QTest::mouseClick(warehouse, Qt::LeftButton);
        }
        QString warehouseTaken;
        ran = false;
        whenUp([](QWidget *w) { return qobject_cast<TPopSelectItemType *>(w) != nullptr; },
               [&](QWidget &w) {
                   auto &tree = static_cast<TPopSelectItemType &>(w);
                   for (int i = 0; i < warehouseDowns; ++i)
                       Press(Qt::Key_Down);
                   warehouseTaken = tree.DBEditKey_->text();
                   Press(Qt::Key_Return);
                   WaitUntil([&] { return !tree.isVisible(); }, 5000);
               },
               &ran);
        Press(Qt::Key_Pause);
        WaitUntil([&] { return ran && !QApplication::activePopupWidget(); });
        Reactivate(main);
        if (!ran)
            problem(QStringLiteral("the warehouse's key dropped no tree"));
        else if (text(*bill->SqlMaster, "Ckbh") != warehouseTaken || warehouseTaken.isEmpty())
            problem(QStringLiteral("the warehouse is '%1', not the '%2' chosen").arg(text(*bill->SqlMaster, "Ckbh"), warehouseTaken));

        // A line: F2, Enter on the empty goods code, a goods from the list.
        Press(Qt::Key_F2);
        TDBGridQm *grid = bill->DBGridQm1;
        if (QApplication::focusWidget() != grid && !grid->isAncestorOf(QApplication::focusWidget()))
            problem(QStringLiteral("F2 left the cursor on ") + Describe(QApplication::focusWidget()));
        QString goodsTaken;
        ran = false;
        whenUp([](QWidget *w) { return isSelection(w, true); },
               [&](QWidget &w) { takeRow(w, goodsDowns, "Hpbh", &goodsTaken); }, &ran);
        Press(Qt::Key_Return);
        WaitUntil([&] { return ran && !QApplication::activeModalWidget(); });
        Reactivate(main);
        if (!ran) {
            problem(QStringLiteral("Enter on the empty goods code opened no list; the cursor went to ")
                    + grid->column(grid->selectedColumn()).fieldName);
            return;
        }
        // Enter goes on to the quantity.
        for (int i = 0; i < 4 && grid->column(grid->selectedColumn()).fieldName.compare(QLatin1String("S_SLUnit"), Qt::CaseInsensitive) != 0; ++i)
            Press(Qt::Key_Return);
        Type(QLatin1String(quantity));
        Press(Qt::Key_Return);
        Press(Qt::Key_F8);
        if (!WaitUntil([&] { return text(*bill->SqlMaster, "BillNo") != QLatin1String("NEW") && bill->SqlMaster->ChangeCount() == 0; }, 20000)) {
            problem(QStringLiteral("F8 did not save; the cursor on ") + Describe(QApplication::focusWidget()));
            return;
        }
        StoredRows db(dbFile());
        const QString guid = text(*bill->SqlMaster, "IdenGuid"), table = bill->SqlMaster->QmAlias();
        const QList<StoredRows::Row> head = db.rows(QStringLiteral("SELECT ItemBh, Ckbh FROM %1 WHERE IdenGuid=?").arg(table), {guid});
        const QList<StoredRows::Row> lines =
            db.rows(QStringLiteral("SELECT Hpbh, S_SLUnit FROM %1 WHERE BillGuid=?").arg(bill->SqlDetail->QmAlias()), {guid});
        ASSERT_EQ(head.size(), 1) << db.error().toStdString();
        EXPECT_EQ(head.first().value("itembh"), partnerTaken);
        EXPECT_EQ(head.first().value("ckbh"), warehouseTaken);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.first().value("hpbh"), goodsTaken);
        EXPECT_EQ(lines.first().value("s_slunit").toDouble(), QByteArray(quantity).toDouble());
    }
};

TEST_F(PickerWalk, APurchaseReceiptFromThePickers)
{
    // The second goods into the raw material store.
    pickedBill("NBillJH", 1, 1, "3");
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

TEST_F(PickerWalk, ASalesDeliveryFromThePickers)
{
    // A box of the first goods out of the shop, which has it in stock.
    pickedBill("NBillXs", 2, 0, "1");
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// The unit of a line from its list: HP001 typed comes by the box; on the
// unit cell Alt+Down drops the goods' units, the cursor on the bottle, Enter
// takes it. The stored line sells one bottle.
TEST_F(PickerWalk, ALinesUnitFromItsList)
{
    command(QStringLiteral("NBillXs"));
    TQmBillData *bill = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        bill = qobject_cast<TQmBillData *>(front());
        return bill && bill->SqlMaster->Active() && !QApplication::activeModalWidget();
    }));
    bill->DBGridQm1->setFocus();
    Press(Qt::Key_F5);
    ASSERT_TRUE(WaitUntil([&] { return text(*bill->SqlMaster, "BillNo") == QLatin1String("NEW"); }, 10000));
    Press(Qt::Key_F2);
    Type(QStringLiteral("HP001"));
    Press(Qt::Key_Return);
    Type(QStringLiteral("1"));
    Press(Qt::Key_Return);
    TDBGridQm *grid = bill->DBGridQm1;
    ASSERT_EQ(text(*bill->SqlDetail, "HpUnitName"), QStringLiteral("箱"));
    for (int i = 0; i < 8 && grid->column(grid->selectedColumn()).fieldName.compare(QLatin1String("HpUnitName"), Qt::CaseInsensitive) != 0; ++i)
        Press(Qt::Key_Left);
    QString unitTaken;
    bool ran = false;
    whenUp([](QWidget *w) { return qobject_cast<TPopSelectUnit *>(w) != nullptr; },
           [&](QWidget &w) {
               auto &units = static_cast<TPopSelectUnit &>(w);
               unitTaken = units.SQLUnit->FieldByName(QStringLiteral("UnitName")).asString();
               Press(Qt::Key_Return);
               WaitUntil([&] { return !units.isVisible(); }, 5000);
           },
           &ran);
    Press(Qt::Key_Down, Qt::AltModifier);
    WaitUntil([&] { return ran; });
    Reactivate(main);
    ASSERT_TRUE(ran) << "Alt+Down on the unit dropped no list";
    EXPECT_EQ(unitTaken, QStringLiteral("瓶"));
    Press(Qt::Key_F8);
    ASSERT_TRUE(WaitUntil([&] { return text(*bill->SqlMaster, "BillNo") != QLatin1String("NEW") && bill->SqlMaster->ChangeCount() == 0; }, 20000))
        << "F8 did not save; " << problems.join(u'|').toStdString() << shown->all().join(u'|').toStdString();
    StoredRows db(dbFile());
    const QList<StoredRows::Row> lines = db.rows(QStringLiteral("SELECT HpUnitName, S_SLUnit, S_SL FROM %1 WHERE BillGuid=?").arg(bill->SqlDetail->QmAlias()),
                                                 {text(*bill->SqlMaster, "IdenGuid")});
    ASSERT_EQ(lines.size(), 1) << db.error().toStdString();
    EXPECT_EQ(lines.first().value("hpunitname"), QStringLiteral("瓶"));
    EXPECT_EQ(lines.first().value("s_sl").toDouble(), 1);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// The batch of a line from its list, found by its number: HP081 typed has
// two batches in stock; on the batch cell Alt+Down drops them, the batch's
// number typed over the list narrows it to that batch, Enter takes it. The
// stored line has the batch.
TEST_F(PickerWalk, ALinesBatchFoundByItsNumber)
{
    QString why;
    TQmBillData *bill = newBill(QStringLiteral("NBillXs"), &why);
    ASSERT_TRUE(bill) << why.toStdString();
    line(bill, {"HP081", "1"});
    TDBGridQm *grid = bill->DBGridQm1;
    ASSERT_TRUE(inside(grid)) << problems.join(u'\n').toStdString();
    auto onBatch = [grid] { return grid->column(grid->selectedColumn()).fieldName.compare(QLatin1String("Scpc"), Qt::CaseInsensitive) == 0; };
    for (int i = 0; i < 20 && !onBatch(); ++i)
        Press(Qt::Key_Right);
    for (int i = 0; i < 20 && !onBatch(); ++i)
        Press(Qt::Key_Left);
    ASSERT_TRUE(onBatch()) << "the arrows never reached the batch";
    int offered = -1, narrowed = -1;
    bool ran = false;
    whenUp([](QWidget *w) { return qobject_cast<TPopSelectScpc *>(w) != nullptr; },
           [&](QWidget &w) {
               auto &batches = static_cast<TPopSelectScpc &>(w);
               offered = batches.SqlScpc->RecordCount();
               Type(QStringLiteral("B202610"));
               narrowed = batches.SqlScpc->RecordCount();
               Press(Qt::Key_Return);
               WaitUntil([&] { return !batches.isVisible(); }, 5000);
           },
           &ran);
    Press(Qt::Key_Down, Qt::AltModifier);
    WaitUntil([&] { return ran; });
    Reactivate(main);
    ASSERT_TRUE(ran) << "Alt+Down on the batch dropped no list";
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(narrowed, 1) << "the number typed did not narrow the batches";
    EXPECT_EQ(text(*bill->SqlDetail, "Scpc"), QStringLiteral("B20261001"));
    EXPECT_TRUE(inside(grid)) << "the list left the keyboard on " << Describe(QApplication::focusWidget()).toStdString();
    ASSERT_TRUE(save(bill)) << problems.join(u'\n').toStdString();
    StoredRows db(dbFile());
    EXPECT_EQ(db.value(QStringLiteral("SELECT group_concat(Hpbh || '/' || Scpc, ',') FROM XSMx WHERE BillGuid=?"),
                       {text(*bill->SqlMaster, "IdenGuid")}),
              QStringLiteral("HP081/B20261001"))
        << db.error().toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// Enter on the empty pick field of a new line opens the field's list in
// every bill that picks its lines from one, and Escape leaves the list with
// the cursor back on the line.
TEST_F(PickerWalk, EveryBillsPickFieldOpensItsListByEnter)
{
    const char *const bills[] = {"NBillXsQuote", "NBillXsOrder", "NBillXSPick", "NBillXs", "NBillXsTh", "NBillXSDepute",
                                 "NBillJHQuote", "NBillJHOrder", "NBillJH", "NBillJHTH", "NBillDisCard",
                                 "NBillDrawHp", "NBillIvBorrowIn", "NBillPdMachStock", "NBillPePieceRate", "NBillPeWage"};
    for (const char *item : bills) {
        SCOPED_TRACE(item);
        problems.clear();
        command(QLatin1String(item));
        TQmBillData *bill = nullptr;
        if (!WaitUntil([&] {
                bill = qobject_cast<TQmBillData *>(front());
                return bill && bill->SqlMaster->Active() && !QApplication::activeModalWidget();
            })) {
            ADD_FAILURE() << "no bill window";
            closeWindows();
            continue;
        }
        bill->DBGridQm1->setFocus();
        Press(Qt::Key_F5);
        WaitUntil([&] { return text(*bill->SqlMaster, "BillNo") == QLatin1String("NEW"); }, 10000);
        Press(Qt::Key_F2);
        TDBGridQm *grid = bill->DBGridQm1;
        const auto current = [grid] { return grid->selectedColumn() >= 0 ? grid->column(grid->selectedColumn()).fieldName : QString(); };
        const QString field = current();
        QString list;
        bool ran = false;
        whenUp([](QWidget *w) { return qobject_cast<TSelectForm *>(w) != nullptr; },
               [&](QWidget &w) {
                   list = w.objectName();
                   Press(Qt::Key_Escape);
                   WaitUntil([&] { return !w.isVisible(); }, 5000);
               },
               &ran);
        Press(Qt::Key_Return);
        WaitUntil([&] { return ran && !QApplication::activeModalWidget(); });
        Reactivate(main);
        if (!ran)
            problem(QStringLiteral("Enter on the empty %1 opened no list; the cursor went to %2")
                        .arg(field, current()));
        else if (!WaitUntil([&] { return QApplication::focusWidget() == grid || grid->isAncestorOf(QApplication::focusWidget()); }, 5000))
            problem(QStringLiteral("Escape left %1 with the cursor on %2").arg(list, Describe(QApplication::focusWidget())));
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        shown->expected = {};
        closeWindows();
    }
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// A new customer typed in the customer list, its category from the tree:
// Alt+E, F2, the name, Enter on to the empty category, Enter drops the tree
// under the cell, the arrows and Enter choose; leaving the row saves it.
TEST_F(PickerWalk, ACustomersCategoryFromTheTree)
{
    command(QStringLiteral("NItem_Khdan"));
    TQmItemData *list = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        list = qobject_cast<TQmItemData *>(front());
        return list && list->SqlItem->Active() && !QApplication::activeModalWidget();
    }));
    list->DBGridQm1->setFocus();
    Press(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return list->QmBtnAddNew->isEnabled(); }, 5000));
    Press(Qt::Key_F2);
    ASSERT_EQ(list->SqlItem->State(), db::DataSetState::Insert);
    TDBGridQm *grid = list->DBGridQm1;
    const auto current = [grid] { return grid->selectedColumn() >= 0 ? grid->column(grid->selectedColumn()).fieldName : QString(); };
    const QString code = text(*list->SqlItem, "ItemBh");
    Press(Qt::Key_Return);
    Type(QStringLiteral("走查小店"));
    Press(Qt::Key_Return);
    for (int i = 0; i < 4 && current().compare(QLatin1String("LbType_Kh"), Qt::CaseInsensitive) != 0; ++i)
        Press(Qt::Key_Return);
    ASSERT_EQ(current().toLower(), QStringLiteral("lbtype_kh"));
    QString taken;
    bool ran = false;
    whenUp([](QWidget *w) { return qobject_cast<TPopSelectItemType *>(w) != nullptr; },
           [&](QWidget &w) {
               // At the cell the cursor is on (under it, or over it where the
               // screen has no room below), not at the whole grid.
               const QRect cell = grid->visualRect(grid->currentIndex());
               const int cellTop = grid->viewport()->mapToGlobal(cell.topLeft()).y();
               const int cellBottom = grid->viewport()->mapToGlobal(cell.bottomLeft()).y();
               if (std::abs(w.geometry().top() - cellBottom) > 8 && std::abs(w.geometry().bottom() - cellTop) > 8)
                   problem(QStringLiteral("the tree takes %1 to %2, the cell %3 to %4")
                               .arg(w.geometry().top())
                               .arg(w.geometry().bottom())
                               .arg(cellTop)
                               .arg(cellBottom));
               auto &tree = static_cast<TPopSelectItemType &>(w);
               Press(Qt::Key_Down);
               taken = tree.DBEditKey_->text();
               Press(Qt::Key_Return);
               WaitUntil([&] { return !tree.isVisible(); }, 5000);
           },
           &ran);
    Press(Qt::Key_Return);
    WaitUntil([&] { return ran && !QApplication::activePopupWidget(); });
    Reactivate(main);
    ASSERT_TRUE(ran) << "Enter on the empty category dropped no tree";
    grid->setFocus();
    Press(Qt::Key_Up);
    ASSERT_TRUE(WaitUntil([&] { return list->SqlItem->State() == db::DataSetState::Browse && list->SqlItem->ChangeCount() == 0; }, 10000));
    StoredRows db(dbFile());
    EXPECT_EQ(db.value(QStringLiteral("SELECT LbType_Kh FROM Khdan WHERE ItemBh=?"), {code}), taken) << db.error().toStdString();
    EXPECT_FALSE(taken.isEmpty());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// F12 ("录入焦点快速跳转") takes the cursor from the header of a new bill,
// which has no line yet, to its lines; a code typed there starts the first.
TEST_F(PickerWalk, F12TakesTheCursorFromTheHeaderToTheLines)
{
    command(QStringLiteral("NBillXs"));
    TQmBillData *bill = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        bill = qobject_cast<TQmBillData *>(front());
        return bill && bill->SqlMaster->Active() && !QApplication::activeModalWidget();
    }));
    Press(Qt::Key_F5);
    ASSERT_TRUE(WaitUntil([&] { return text(*bill->SqlMaster, "BillNo") == QLatin1String("NEW"); }, 10000));
    auto *partner = bill->findChild<TDBEditQm *>(QStringLiteral("DBEditItembh"));
    ASSERT_TRUE(partner);
    if (QApplication::focusWidget() != partner)
        QTest::mouseClick(partner, Qt::LeftButton);
    Press(Qt::Key_F12);
    TDBGridQm *grid = bill->DBGridQm1;
    ASSERT_TRUE(QApplication::focusWidget() == grid || grid->isAncestorOf(QApplication::focusWidget()))
        << "F12 left the cursor on " << Describe(QApplication::focusWidget()).toStdString();
    Type(QStringLiteral("HP001"));
    Press(Qt::Key_Return);
    Type(QStringLiteral("2"));
    Press(Qt::Key_Return);
    Press(Qt::Key_F8);
    ASSERT_TRUE(WaitUntil([&] { return text(*bill->SqlMaster, "BillNo") != QLatin1String("NEW") && bill->SqlMaster->ChangeCount() == 0; }, 20000))
        << "F8 did not save; " << shown->all().join(u'|').toStdString();
    StoredRows db(dbFile());
    const QList<StoredRows::Row> lines = db.rows(QStringLiteral("SELECT Hpbh, S_SLUnit FROM %1 WHERE BillGuid=?").arg(bill->SqlDetail->QmAlias()),
                                                 {text(*bill->SqlMaster, "IdenGuid")});
    ASSERT_EQ(lines.size(), 1) << db.error().toStdString();
    EXPECT_EQ(lines.first().value("hpbh"), QStringLiteral("HP001"));
    EXPECT_EQ(lines.first().value("s_slunit").toDouble(), 2);
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
