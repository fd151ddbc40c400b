// Quantities and prices as a clerk enters them with the keyboard, on a real
// larksrv with the demo firm: the quantity panel over a line held in bottles,
// the totals under the lines and in the header while a line is typed, and the
// price a new line takes from the bill's price kind; what the server stored
// is read back after each save.

#include "SalesTestSupport.h"
#include "support/SessionValues.h"

#include "components/edits/QtyPanel.h"
#include "components/grid/LineUnits.h"
#include "components/grid/DBGridQm.h"
#include "documents/QyStockWarnFr.h"
#include "trade/BillJHOrderFr.h"
#include "trade/BillXSOrderFr.h"
#include "trade/BillZCFr.h"
#include "components/pickers/SelectFormFr.h"
#include "support/WhenShown.h"
#include "support/SessionValues.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QTabWidget>

#include <QScopeGuard>
#include <QTest>

using namespace salestest;

namespace {

class EntryKeys : public KeyedWindows
{
protected:
    // The partner's code typed over whatever the edit shows, then Tab.
    static void typePartner(TQmBillStock &bill, const QString &code)
    {
        bill.DBEditItembh->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bill.DBEditItembh, Qt::Key_A, Qt::ControlModifier);
        type(code);
        press(Qt::Key_Tab);
    }

    // A delivery to K001 of one box of HP003, typed and saved by keys: its
    // number, '' when it was not saved.
    QString savedDelivery(TBillXS *&form)
    {
        form = open<TBillXS>("NBillXs", "BillXS");
        if (!form)
            return {};
        typePartner(*form, QStringLiteral("K001"));
        TDBGridQm *grid = linesOf(*form);
        QTest::keyClick(grid, Qt::Key_Home);
        type(QStringLiteral("HP003"));
        press(Qt::Key_Return);
        type(QStringLiteral("1"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        return saveByKey(*form, QStringLiteral("XS"));
    }

    // Who audited the delivery, as the server keeps it.
    static QString assessor(const QString &no)
    {
        return GetSQLValue(QStringLiteral("SELECT AssessorBh FROM XS WHERE BillNo=:P1"), {no}, QStringLiteral("AssessorBh")).toString();
    }

    static TDBGridQm *linesOf(TQmBillStock &bill)
    {
        auto *grid = bill.findChild<TDBGridQm *>(QStringLiteral("DBGridQm1"));
        grid->setFocus(Qt::TabFocusReason);
        return grid;
    }

    // Alt+S, the bill's save key; its number once saved, '' when it did not.
    static QString saveByKey(TQmBillStock &bill, const QString &prefix)
    {
        bill.DBGridQm1->setFocus();
        press(Qt::Key_S, Qt::AltModifier);
        (void)QTest::qWaitFor([&bill, &prefix] { return bill.SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(prefix); },
                        20000);
        const QString no = bill.SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
        return no.startsWith(prefix) ? no : QString();
    }

    QTimer *m_warnings = nullptr;
};

// A scanned bottle (or can) line opens the quantity panel with the cursor on
// the line's own unit and the 1 it holds selected: what the clerk types is
// bottles, unless they move to the boxes first (Left, or Shift+Tab). The
// server keeps the bottles each line came to.
TEST_F(EntryKeys, AQuantityTypedOnALineIsInTheLinesOwnUnit)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *form = open<TBillXS>("NBillXs", "BillXS");
    ASSERT_NE(form, nullptr);
    typePartner(*form, QStringLiteral("K001"));
    TDBGridQm *grid = linesOf(*form);
    QTest::keyClick(grid, Qt::Key_Home);
    auto *panel = form->findChild<TQtyPanel *>(QStringLiteral("FQtyPanel"));
    TDataSetQm *D = form->SqlDetail;

    struct Row {
        const char *how;
        const char *barcode;  // of the goods' base unit
        std::vector<std::pair<int, QString>> keys;  // a key, or text when the key is 0
        double baseUnits;
    };
    const Row rows[] = {
        // HP001: 24 bottles a box
        {"typed at once", "6923456000018", {{0, QStringLiteral("5")}}, 5},
        // HP002: 15 bottles a box
        {"Left to the boxes, then the bottles", "6923456000032",
         {{Qt::Key_Left, {}}, {0, QStringLiteral("2")}, {Qt::Key_Return, {}}, {0, QStringLiteral("3")}}, 33},
        // HP003: 24 cans a box
        {"Shift+Tab to the boxes, the can kept", "6923456000056", {{Qt::Key_Backtab, {}}, {0, QStringLiteral("2")}, {Qt::Key_Return, {}}}, 49},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.how);
        if (&r != rows)
            ASSERT_EQ(currentField(grid), QStringLiteral("Hpbh")) << "a new line after the price";
        type(QLatin1String(r.barcode));
        press(Qt::Key_Return);
        ASSERT_EQ(D->FieldByName(QStringLiteral("HpUnitName")).asString(), D->FieldByName(QStringLiteral("HpUnit")).asString())
            << boxes.texts.join(u'|').toStdString();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible()) << focusedName().toStdString();
        EXPECT_EQ(focused(), panel->FEditUnit1) << focusedName().toStdString();
        EXPECT_EQ(panel->FEditUnit1->selectedText(), QStringLiteral("1"));
        EXPECT_EQ(panel->FEditUnit2->text(), QString());
        for (const auto &[key, text] : r.keys)
            key ? press(key) : type(text);
        press(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(D->FieldByName(QStringLiteral("S_SL")).asFloat(), r.baseUnits);
        ASSERT_EQ(currentField(grid), QStringLiteral("D_DJ"));
        press(Qt::Key_Return);
    }
    const QString no = saveByKey(*form, QStringLiteral("XS"));
    ASSERT_FALSE(no.isEmpty()) << boxes.texts.join(u'|').toStdString();
    TDataSetQm stored(nullptr, QStringLiteral("Stored"));
    OpenSQL(QStringLiteral("SELECT XSMx.S_SL FROM XSMx JOIN XS ON XS.IdenGuid=XSMx.BillGuid WHERE XS.BillNo=:P1 ORDER BY XSMx.S_SL"), {no},
            &stored);
    QList<double> units;
    for (stored.First(); !stored.Eof(); stored.Next())
        units << stored.FieldByName(QStringLiteral("S_SL")).asFloat();
    EXPECT_EQ(units, (QList<double>{5, 33, 49}));
}

// Boxes and bottles are no one figure: the lines' quantities add up only
// while they are in one unit; and the header's 本单金额 follows the line being
// typed, not only the lines posted.
TEST_F(EntryKeys, TheTotalsAddNoBoxesToBottlesAndFollowTheTypedLine)
{
    billtest::BoxAnswers answers(ui::IDYES);
    auto *form = open<TBillXS>("NBillXs", "BillXS");
    ASSERT_NE(form, nullptr);
    typePartner(*form, QStringLiteral("K001"));
    TDBGridQm *grid = linesOf(*form);
    QTest::keyClick(grid, Qt::Key_Home);
    TDataSetQm *D = form->SqlDetail;
    auto *shownTotal = form->findChild<QLineEdit *>(QStringLiteral("DBEditJEHSSUM"));
    ASSERT_NE(shownTotal, nullptr);
    auto linesTotal = [D] {
        double sum = 0;
        for (int pos = 0; pos < D->RecordCount(); ++pos)
            sum += D->valueAt(D->BookmarkAt(pos), D->FieldByName(QStringLiteral("J_JEHS")).index()).toDouble();
        return RoundDec(sum, 2);
    };

    // Two boxes of HP003 by its code.
    type(QStringLiteral("HP003"));
    press(Qt::Key_Return);
    ASSERT_EQ(D->FieldByName(QStringLiteral("HpUnitName")).asString(), QStringLiteral("箱"));
    type(QStringLiteral("2"));
    press(Qt::Key_Return);
    ASSERT_EQ(currentField(grid), QStringLiteral("D_DJ"));
    press(Qt::Key_Return);
    EXPECT_TRUE(GridExLinesInOneUnit(*D));

    // Six bottles of HP001 by its barcode, the line still being typed.
    type(QStringLiteral("6923456000018"));
    press(Qt::Key_Return);
    type(QStringLiteral("6"));
    press(Qt::Key_Return);
    ASSERT_EQ(currentField(grid), QStringLiteral("D_DJ"));
    ASSERT_NE(D->State(), db::DataSetState::Browse);
    EXPECT_FALSE(GridExLinesInOneUnit(*D)) << "boxes and bottles";
    const double typed = D->FieldByName(QStringLiteral("J_JEHS")).asFloat();
    EXPECT_GT(typed, 0);
    const double boxes2 = D->Lookup(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP003")), QStringLiteral("J_JEHS")).toDouble();
    const double expected = RoundDec(boxes2 + typed, 2);
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat(), expected);
    EXPECT_EQ(shownTotal->text().remove(u','), QString::number(expected, 'f', 2));

    // Escape as far as it goes: the header adds up the lines that stand.
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    (void)QTest::qWaitFor([D] { return D->State() == db::DataSetState::Browse; }, 5000);
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat(), linesTotal());
}

// A new line takes the price of the bill's price kind, whether or not the
// user may see that price: the purchase order's line its purchase price for
// a user without the cost right, the sales order's its customer's price
// level (K001 buys at 批发价一), and the delivery taken from that order keeps it.
TEST_F(EntryKeys, ANewLineTakesThePriceOfTheBillsPriceKind)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const bool costRight = QmApplication->Session()->App.PrViewCostPrice;
    larktest::ChangeSettings([](TQmAppSettings &s) { s.PrViewCostPrice = false; });
    const auto restore =
        qScopeGuard([costRight] { larktest::ChangeSettings([costRight](TQmAppSettings &s) { s.PrViewCostPrice = costRight; }); });

    struct Row {
        const char *item;
        const char *formName;
        const char *partner;
        const char *prefix;
        const char *table;
        double price;
    } const rows[] = {
        {"NBillJHOrder", "BillJHOrder", "G001", "CD", "JHOrder", 44.69},
        {"NBillXsOrder", "BillXSOrder", "K001", "XD", "XSOrder", 66.33},
    };
    QString salesOrder;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.formName);
        auto *form = open<TQmBillStock>(r.item, r.formName);
        ASSERT_NE(form, nullptr);
        typePartner(*form, QLatin1String(r.partner));
        TDBGridQm *grid = linesOf(*form);
        QTest::keyClick(grid, Qt::Key_Home);
        type(QStringLiteral("HP003"));
        press(Qt::Key_Return);
        ASSERT_EQ(form->SqlDetail->FieldByName(QStringLiteral("HpUnitName")).asString(), QStringLiteral("箱"));
        type(QStringLiteral("3"));
        press(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("D_DJ")).asFloat(), r.price);
        press(Qt::Key_Return);
        const QString no = saveByKey(*form, QLatin1String(r.prefix));
        ASSERT_FALSE(no.isEmpty()) << boxes.texts.join(u'|').toStdString();
        const QString table = QLatin1String(r.table);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT m.D_DJ AS V FROM %1Mx m JOIN %1 h ON h.IdenGuid=m.BillGuid WHERE h.BillNo=:P1").arg(table), {no}),
                         r.price);
        if (table == QLatin1String("XSOrder")) {
            EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PriceTypeXS AS V FROM XSOrder WHERE BillNo=:P1"), {no}), 1);
            salesOrder = no;
        }
        delete form;
    }

    // The delivery of the order's line.
    ASSERT_FALSE(salesOrder.isEmpty());
    auto *sale = open<TBillXS>("NBillXs", "BillXS");
    ASSERT_NE(sale, nullptr);
    typePartner(*sale, QStringLiteral("K001"));
    TDataSetQm rows2(nullptr, QStringLiteral("ToDeliver"));
    const auto line = offered(rows2, "XSSelectOrder", sale->OrderLinkCondition(),
                              [&](const db::DataSet &r) { return r.FieldByName(QStringLiteral("BillNo")).asString() == salesOrder; });
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(sale->LinkOrderLines(rows2, line, false), 1);
    const QString no = saveByKey(*sale, QStringLiteral("XS"));
    ASSERT_FALSE(no.isEmpty()) << boxes.texts.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT m.D_DJ AS V FROM XSMx m JOIN XS h ON h.IdenGuid=m.BillGuid WHERE h.BillNo=:P1"), {no}), 66.33);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PriceTypeXS AS V FROM XS WHERE BillNo=:P1"), {no}), 1);
}

}  // namespace

namespace {

// The Alt keys a window holds now: a visible, enabled button's, or a label's
// that has a buddy; each with the captions that claim it.
QMap<QChar, QStringList> altKeysOf(QWidget &window)
{
    QMap<QChar, QStringList> keys;
    auto add = [&keys](const QString &text, const QString &name) {
        const qsizetype amp = text.indexOf(u'&');
        if (amp >= 0 && amp + 1 < text.size() && text.at(amp + 1) != u'&')
            keys[text.at(amp + 1).toUpper()] << name + u'(' + text + u')';
    };
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
            add(label->text(), label->objectName());
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(button->text(), button->objectName());
    }
    return keys;
}

// Every bill of the trade and money menus gives each of its Alt keys to one
// control alone. A key of the main menu's may be among them: while the bill
// has the keyboard its control comes first.
TEST_F(EntryKeys, EveryBillsAltKeysAreItsOwn)
{
    billtest::BoxAnswers boxes(ui::IDNO);
    int bills = 0;
    for (const TMainCommand &c : MainCommands()) {
        if (c.Kind != TOpenerKind::Form || (qstrcmp(c.Menu, "NMenuJXC") != 0 && qstrcmp(c.Menu, "NMenuFinance") != 0))
            continue;
        const TFormClass *cls = FindFormClass(QLatin1String(c.Target));
        if (!cls || !cls->Meta || !cls->Meta->inherits(&TQmBillData::staticMetaObject) || !OpenMainCommand(c))
            continue;
        TQmBillData *form = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<TQmBillData *>(w); b && b->isVisible() && b->InheritsFrom(QLatin1String(c.Target)))
                form = b;
        if (!form)
            continue;
        ++bills;
        SCOPED_TRACE(c.Item);
        for (bool editPage : {true, false}) {
            auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
            ASSERT_NE(pages, nullptr);
            pages->setCurrentIndex(editPage ? 0 : 1);
            QApplication::processEvents();
            const QMap<QChar, QStringList> keys = altKeysOf(*form);
            for (auto it = keys.begin(); it != keys.end(); ++it) {
                EXPECT_EQ(it.value().size(), 1) << c.Caption << (editPage ? " edit page" : " browse page") << ": Alt+"
                                                << QString(it.key()).toStdString() << " " << it.value().join(u' ').toStdString();
            }
        }
        delete form;
    }
    EXPECT_GE(bills, 10);
}

}  // namespace

namespace {

// The commands a clerk reaches by key alone: 审核 by its Alt key on a saved
// bill (its caption follows the bill's state, its key stays), the link
// button by its key with the cursor back in the lines after the dialog,
// and the transfer's receiving warehouse typed by its code.
TEST_F(EntryKeys, TheBillsCommandsAreReachedByTheirKeys)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = nullptr;
    const QString no = savedDelivery(form);
    ASSERT_FALSE(no.isEmpty()) << boxes.texts.join(u'|').toStdString();
    TDBGridQm *grid = form->DBGridQm1;
    EXPECT_EQ(QKeySequence::mnemonic(form->QmBtnAuditing->text()), QKeySequence(Qt::ALT | Qt::Key_T)) << form->QmBtnAuditing->text().toStdString();
    form->activateWindow();
    QApplication::setActiveWindow(form);
    grid->setFocus();
    press(Qt::Key_T, Qt::AltModifier);
    (void)QTest::qWaitFor([&no] { return !assessor(no).isEmpty(); }, 10000);
    EXPECT_FALSE(assessor(no).isEmpty()) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(QKeySequence::mnemonic(form->QmBtnAuditing->text()), QKeySequence(Qt::ALT | Qt::Key_T)) << "复审 or 审核, by the same key";

    // A new bill: the link button by its key; the dialog closed, the cursor is in the lines.
    form->QmBtnNewBill->click();
    typePartner(*form, QStringLiteral("K001"));
    bool shown = false;
    larktest::whenShown<TSelectForm>([&shown](TSelectForm &dialog) {
        shown = true;
        dialog.reject();
    });
    form->activateWindow();
    QApplication::setActiveWindow(form);
    press(Qt::Key_L, Qt::AltModifier);
    (void)QTest::qWaitFor([&shown] { return shown; }, 10000);
    EXPECT_TRUE(shown) << "Alt+L opened no link dialog";
    // The control the bill gives the keyboard to as it is active again.
    (void)QTest::qWaitFor([form, grid] { return form->focusWidget() == grid; }, 5000);
    EXPECT_EQ(form->focusWidget(), grid) << (form->focusWidget() ? form->focusWidget()->objectName().toStdString() : std::string());
    delete form;

    // The transfer: the receiving warehouse typed by its code is taken, and lines follow.
    auto *transfer = open<TBillZc>("NBillZc", "BillZC");
    ASSERT_NE(transfer, nullptr);
    transfer->DBEditCkbhTo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(transfer->DBEditCkbhTo, Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("CK02"));
    press(Qt::Key_Tab);
    EXPECT_EQ(transfer->SqlMaster->FieldByName(QStringLiteral("Ckbhto")).asString(), QStringLiteral("CK02"));
    EXPECT_EQ(transfer->DBEditCkbhTo->text(), QStringLiteral("原料仓"));
    boxes.texts.clear();
    TDBGridQm *lines = linesOf(*transfer);
    QTest::keyClick(lines, Qt::Key_Home);
    type(QStringLiteral("HP003"));
    press(Qt::Key_Return);
    EXPECT_EQ(transfer->SqlDetail->FieldByName(QStringLiteral("Ckbhto")).asString(), QStringLiteral("CK02"));
    EXPECT_FALSE(boxes.texts.join(u'|').contains(QStringLiteral("调入仓库"))) << boxes.texts.join(u'|').toStdString();
}

// 审核 by its key: F7 audits the bill the window shows, as its button does,
// wherever the cursor is in the window; the operations menu offers the same
// item with the key beside it.
TEST_F(EntryKeys, F7AuditsTheBillAsItsButtonDoes)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = nullptr;
    const QString no = savedDelivery(form);
    ASSERT_FALSE(no.isEmpty()) << boxes.texts.join(u'|').toStdString();
    ASSERT_EQ(assessor(no), QString());

    QAction *item = form->PopupOperation->findChild<QAction *>(QStringLiteral("NBillAudit"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());

    form->activateWindow();
    QApplication::setActiveWindow(form);
    form->DBEditItembh->setFocus(Qt::TabFocusReason);
    press(Qt::Key_F7);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !assessor(no).isEmpty(); }, 20000))
        << focusedName().toStdString() << ' ' << boxes.texts.join(u'|').toStdString();
}

}  // namespace
