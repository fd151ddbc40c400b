// Every bill window as a clerk meets it, by keyboard alone: opened from its
// command of the main window, in front with the keyboard; a new bill (F5);
// the header's entries typed; F2 gives a line, a goods code, Enter, a
// quantity, Enter; a second line by barcode; F8 saves; audit and un-audit.
// Then the bill as the server stored it: its lines, their base-unit
// quantities and the totals the window showed, and no box on the way.

#include "WalkSupport.h"

#include "documents/QmBillDataFx.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QTabWidget>

#include <cmath>
#include <map>

using namespace walk;

namespace {

// A header entry: the editor's component name and what is typed into it.
struct Entry
{
    const char *editor;
    const char *text;
};

// One bill window's walk. A line is what is typed into its cells, one entry
// per Enter, starting on the cell F2 puts the cursor on; an entry that ends
// in a key in braces ("3{F11}") presses that key in place of Enter. A header
// entry on a list is chosen from the list by keyboard. `baseQty` are the
// stored base-unit quantities of the two lines (empty: not a goods bill);
// `firstLine` are columns of the first stored line and what they hold.
struct BillRow
{
    const char *group;
    const char *item;
    std::vector<Entry> header;
    std::vector<const char *> line1;
    std::vector<const char *> line2;
    std::vector<double> baseQty;
    bool audits = true;
    // A fault other engineers are fixing: the walk must fail on it until the
    // fix is merged; then the row is taken off this list.
    const char *knownFault = nullptr;
    // The start of a box the window shows the clerk on purpose on this walk:
    // it must come, and it is no fault.
    const char *expectedBox = nullptr;
    std::vector<Entry> firstLine = {};
    // Rows the bill keeps beside its lines: "Table.Column" and what a row of
    // that table with the bill's key holds there.
    std::vector<Entry> beside = {};
};


const char *const HP001 = "HP001";       // a bottle with its box of 24, sold by the box
const char *const BAG = "6923456000612";  // HP031's bag, a goods with no packing unit

const std::vector<BillRow> &Bills()
{
    static const std::vector<BillRow> rows = {
        // Sales.
        {"Sales", "NBillXsQuote", {{"DBEditItembh", "K001"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Sales", "NBillXsOrder", {{"DBEditItembh", "K001"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Sales", "NBillXSPick", {{"DBEditItembh", "K001"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Sales", "NBillXs", {{"DBEditItembh", "K001"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Sales", "NBillXsTh", {{"DBEditItembh", "K001"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Sales", "NBillXSDepute", {{"DBEditItembh", "K001"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Sales", "NBillXSDepure", {{"DBEditItembh", "K001"}}, {HP001, "-2"}, {"HP031", "-1"}, {-48, -1}},
        {"Sales", "NBillXSDepay", {{"DBEditItembh", "K001"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Sales", "NBillXSDeliver", {}, {HP001, "2"}, {BAG}, {48, 1}},
        // The sheet's grid has the category alone; the tiers' rates are typed
        // in the panel beside it, which F11 reaches from the line and leaves.
        {"Sales", "NBillXSTcRate", {}, {"001-001-{F11}", "0{Tab}", "5{Tab}", "3{F11}"}, {}, {}, true, nullptr, nullptr,
         {{"LbType_hp", "001-001-"}, {"fZk1", "0"}, {"fRateA1", "5"}, {"fRateB1", "3"}}},
        // Purchase.
        {"Purchase", "NBillJHQuote", {{"DBEditItembh", "G001"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Purchase", "NBillJHOrder", {{"DBEditItembh", "G001"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Purchase", "NBillJH", {{"DBEditItembh", "G001"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Purchase", "NBillJHTH", {{"DBEditItembh", "G001"}}, {HP001, "2"}, {BAG}, {48, 1}},
        // Prices and stock.
        {"Stock", "NBillHPPriceADJ", {}, {HP001, "2"}, {BAG}, {}},
        {"Stock", "NBillPdAdjustPrice", {}, {HP001, "2"}, {BAG}, {}},
        {"Stock", "NBillZc", {{"DBEditCkbhTo", "原料仓"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Stock", "NBillZZ", {{"DBEditItembh", "HP031"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Stock", "NBILLCF", {{"DBEditItembh", "HP031"}, {"DBEditQm7", "1"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Stock", "NBillDisCard", {}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Stock", "NBillIvBorrowIn", {{"DBEditItembh", "G001"}}, {HP001, "2"}, {BAG}, {48, 1}},
        {"Stock", "NBillDrawHp", {}, {HP001, "", "2"}, {BAG}, {48, 1}},
        {"Stock", "NBillDrawReHp", {}, {HP001, "", "2"}, {BAG}, {48, 1}},
        {"Stock", "NBillPdMachStock2", {}, {HP001, "", "2"}, {BAG}, {48, 1}},
        {"Stock", "NBillJHPrint", {}, {HP001, "2"}, {BAG}, {48, 1}},
        // HP001 stands on another bill of the demo's open count: the window
        // says so and keeps the line. A scan counts nothing by itself on a
        // count (the bag is not in the count's book stock): the clerk types
        // what was counted.
        {"Stock", "NBillPdBill", {}, {HP001, "2"}, {BAG, "1"}, {48, 1}, true, nullptr, "货品[HP001]已经在以下盘点单中盘点"},
        // Production.
        {"Production", "NBillhpWorkLine", {{"DBEditItembh", "HP031"}}, {"", "P01", "WC01"}, {"", "P02", "WC01"}, {}},
        {"Production", "NBillHpListStru", {{"DBEditItembh", "HP030"}}, {HP001, "", "2"}, {BAG}, {}},
        {"Production", "NBillCsMachProject", {}, {HP001, "", "2"}, {BAG}, {48, 1}},
        {"Production", "NBillPdMachining", {{"DBEditItembh", "HP031"}, {"DBEditQty", "1"}}, {HP001, "", "2"}, {BAG}, {48, 1}},
        {"Production", "NBillPdMachStock", {}, {HP001, "", "2"}, {BAG}, {48, 1}},
        // A worker's line: the worker, the work group, the good pieces.
        {"Production", "NBillPePieceRate", {}, {"W005", "WG02", "20"}, {"W006", "WG02", "10"}, {}, true, nullptr, nullptr,
         {{"WorkerBh", "W005"}, {"WorkGroupBh", "WG02"}, {"S_SLPass", "20"}, {"S_SL", "20"}}},
        {"Production", "NBillPEMachining", {{"DBEditItembh", "G001"}}, {"P01", HP001, "", "2"}, {"P01", BAG}, {48, 1}},
        // The returned pieces are counted in base units: 48 bottles are its 2 boxes.
        {"Production", "NBillPEMachStock", {{"DBEditItembh", "G001"}}, {"P01", HP001, "", "48"}, {"P01", BAG}, {48, 1}},
        {"Production", "NBillCsMachining", {{"DBEditItembh", "G001"}}, {HP001, "", "2"}, {BAG}, {48, 1}},
        {"Production", "NBillCsMachStock", {{"DBEditItembh", "G001"}}, {HP001, "", "2"}, {BAG}, {48, 1}},
        // Money.
        {"Money", "NBillXsPay", {{"DBEditItembh", "K001"}}, {}, {}, {}},
        {"Money", "NBillJHPay", {{"DBEditItembh", "G001"}}, {}, {}, {}},
        {"Money", "NBillMoveMoney", {}, {}, {}, {}},
        {"Money", "NBillXsAdj", {{"DBEditItembh", "K001"}}, {"尾差", "100"}, {}, {}},
        {"Money", "NBillJHAdj", {{"DBEditItembh", "G001"}}, {"运费", "100"}, {}, {}},
        // Its settlement method brings the account the money goes into.
        {"Money", "NBillEarnOther", {{"DBLookupBoxFkfs", "银行卡"}}, {"租金收入", "100"}, {}, {}},
        {"Money", "NBillPayOther", {}, {"房租", "100"}, {}, {}},
        {"Money", "NBillAcBorrowPay", {}, {}, {}, {}},
        // The running accounts kept with a customer and a supplier.
        {"Money", "NBillWasteBookKh", {{"DBEditItembh", "K001"}}, {HP001, "2"}, {BAG}, {}},
        {"Money", "NBillWasteBookGys", {{"DBEditItembh", "G001"}}, {HP001, "2"}, {BAG}, {}},
        // Wages and retail.
        {"Wages", "NBillPeReward", {}, {}, {}, {}},
        {"Wages", "NBillPeWage", {}, {}, {}, {}},
        // Its shops are typed in the grid beside the lines, which F11 reaches.
        {"Wages", "NBillPosPromotion", {}, {HP001, "2"}, {BAG, "{F11}", "CK01"}, {}, true, nullptr, nullptr, {},
         {{"PsPromotionCk.Ckbh", "CK01"}}},
        // The till (NBillPosBill) rings its lines up by barcode and saves in
        // its checkout window: OwnWayWalk.ASaleAtTheTillByKeyboard walks it.
    };
    return rows;
}


// What the server's posting of a saved bill moves, as its family says: the
// goods' stock in base units (all warehouses), what the customer K001 or the
// supplier G001 owes, the money in the firm's accounts. A figure is a number
// or a column of the stored header, with its sign; whatever is not named
// must not move. Rows not named here are not checked: the purchase return
// and other expense walk without a settlement account (the demo gives their
// new bills none), so their money goes to no account.
const std::map<std::string, const char *> &Moves()
{
    static const std::map<std::string, const char *> moves = {
        {"NBillXsQuote", ""}, {"NBillXsOrder", ""}, {"NBillXSPick", ""},
        {"NBillXs", "HP001 -48, HP031 -1, K001 +J_JEHSSUM"},
        // Refunded in cash: the customer owes what it owed, the cash went back.
        {"NBillXsTh", "HP001 +48, HP031 +1, accounts -J_JEFK"},
        {"NBillXSDepute", "HP001 -48, HP031 -1, K001 +J_JEHSSUM"},
        {"NBillXSDepure", "HP001 +48, HP031 +1, K001 +J_JEHSSUM"},
        {"NBillXSDepay", "HP001 -48, HP031 -1, K001 +J_JEHSSUM"},
        {"NBillXSDeliver", ""}, {"NBillXSTcRate", ""},
        {"NBillJHQuote", ""}, {"NBillJHOrder", ""},
        {"NBillJH", "HP001 +48, HP031 +1, G001 +J_JEHSSUM"},
        {"NBillHPPriceADJ", ""}, {"NBillPdAdjustPrice", ""},
        // Between warehouses: the total stays.
        {"NBillZc", ""},
        // HP031 is the product and, by its bag, a part too.
        {"NBillZZ", "HP001 -48"}, {"NBILLCF", "HP001 +48"},
        {"NBillDisCard", "HP001 -48, HP031 -1"}, {"NBillIvBorrowIn", "HP001 +48, HP031 +1"},
        {"NBillDrawHp", "HP001 -48, HP031 -1"}, {"NBillDrawReHp", "HP001 +48, HP031 +1"},
        {"NBillPdMachStock2", "HP001 +48, HP031 +1"}, {"NBillJHPrint", ""},
        // A count moves no stock until the count is ended.
        {"NBillPdBill", ""},
        {"NBillhpWorkLine", ""}, {"NBillHpListStru", ""}, {"NBillCsMachProject", ""}, {"NBillPdMachining", ""},
        {"NBillPdMachStock", "HP001 +48, HP031 +1"}, {"NBillCsMachining", ""},
        {"NBillCsMachStock", "HP001 +48, HP031 +1, G001 +J_JEHSSUM"},
        {"NBillXsPay", ""}, {"NBillJHPay", ""}, {"NBillMoveMoney", ""},
        {"NBillXsAdj", "K001 +J_JESUM"}, {"NBillJHAdj", "G001 +J_JESUM"},
        {"NBillEarnOther", "accounts +J_JESUM"},
        {"NBillAcBorrowPay", ""}, {"NBillPeReward", ""}, {"NBillPeWage", ""},
    };
    return moves;
}

double Num(const QString &text)
{
    return text.trimmed().isEmpty() ? 0 : text.toDouble();
}

class BillWalk : public ProgramSuite, public ::testing::WithParamInterface<const char *>
{
protected:

    // The field of the grid's current column.
    static QString currentField(TDBGridQm *grid)
    {
        const int c = grid->selectedColumn();
        return c >= 0 ? grid->column(c).fieldName : QString();
    }

    // The lines the grid shows the clerk: its rows with text in a cell the
    // walk typed into. The line still being typed counts, as on the screen;
    // its dataset has it as pending until the line is left or the bill saved.
    static int linesShown(TDBGridQm *grid, const QStringList &typedFields)
    {
        const QAbstractItemModel *model = grid->model();
        int shown = 0;
        for (int r = 0; r < model->rowCount(); ++r)
            for (const QString &field : typedFields) {
                const int c = grid->columnOfField(field);
                if (c >= 0 && !model->index(r, c).data(Qt::DisplayRole).toString().trimmed().isEmpty()) {
                    ++shown;
                    break;
                }
            }
        return shown;
    }

    // What the walk's bills may move, as the server keeps it: the stock of
    // the two goods typed (base units, all warehouses), what the customer
    // and the supplier typed owe, the money in the firm's accounts.
    QMap<QString, double> standing()
    {
        StoredRows db(dbFile());
        QMap<QString, double> now;
        for (const char *goods : {"HP001", "HP031"})
            now.insert(QLatin1String(goods), Num(db.value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Hpbh=?"),
                                                          {QLatin1String(goods)})));
        now.insert(QStringLiteral("K001"), Num(db.value(QStringLiteral("SELECT J_DUE FROM KhdanEx WHERE ItemBh='K001'"))));
        now.insert(QStringLiteral("G001"), Num(db.value(QStringLiteral("SELECT J_DUE FROM GysdanEx WHERE ItemBh='G001'"))));
        now.insert(QStringLiteral("accounts"), Num(db.value(QStringLiteral("SELECT coalesce(sum(J_JE), 0) FROM Item_Account"))));
        if (!db.error().isEmpty())
            problem(db.error());
        return now;
    }

    // What moved since Before, as "HP001 +48, K001 -100".
    QString movedSince(const QMap<QString, double> &before)
    {
        const QMap<QString, double> now = standing();
        QStringList moved;
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (const double by = it.value() - before.value(it.key()); std::abs(by) > 0.005)
                moved << QStringLiteral("%1 %2%3").arg(it.key(), by > 0 ? QStringLiteral("+") : QString()).arg(by);
        return moved.join(QStringLiteral(", "));
    }

    // What moved since Before is what the row's family moves.
    void checkMoves(TQmBillData &bill, const BillRow &row, const QMap<QString, double> &before, const QString &when)
    {
        const auto rule = Moves().find(row.item);
        if (rule == Moves().end())
            return;
        StoredRows db(dbFile());
        const QList<StoredRows::Row> head =
            db.rows(QStringLiteral("SELECT * FROM %1 WHERE IdenGuid=?").arg(bill.SqlMaster->QmAlias()), {savedGuid});
        QMap<QString, double> expected;
        for (const QString &move : QString::fromUtf8(rule->second).split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            const QString what = move.section(u' ', 0, 0), by = move.section(u' ', 1);
            const double sign = by.startsWith(u'-') ? -1 : 1;
            bool number = false;
            double amount = by.mid(1).toDouble(&number);
            if (!number)
                amount = head.isEmpty() ? 0 : Num(head.first().value(by.mid(1).toLower()));
            expected.insert(what, sign * amount);
        }
        const QMap<QString, double> now = standing();
        QStringList wrong;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const double moved = it.value() - before.value(it.key()), should = expected.value(it.key());
            if (std::abs(moved - should) > 0.005)
                wrong << QStringLiteral("%1 moved %2, not %3").arg(it.key()).arg(moved).arg(should);
        }
        if (!wrong.isEmpty())
            problem(QStringLiteral("posting once %1: %2").arg(when, wrong.join(QStringLiteral("; "))));
    }

    // The walk itself; false when it could not go on.
    bool walk(const BillRow &row)
    {
        command(QLatin1String(row.item));
        QWidget *w = nullptr;
        if (!WaitUntil([&] {
                w = front();
                return w && w != main->SysPath.data() && qobject_cast<TQmBillData *>(w);
            })) {
            problem(QStringLiteral("no bill window came to the front; in front: ") + Describe(front()));
            return false;
        }
        auto *bill = qobject_cast<TQmBillData *>(w);
        WaitUntil([&] { return bill->SqlMaster->Active(); });
        // In front, with the keyboard, as soon as it is open.
        if (const QString where = inFrontWithKeyboard(bill); !where.isEmpty())
            problem(QStringLiteral("opened: ") + where);
        if (!QApplication::focusWidget() || !bill->isAncestorOf(QApplication::focusWidget()))
            bill->DBGridQm1->setFocus();

        const QMap<QString, double> before = standing();
        // A book that opens on its browse page goes to its bill page by F10
        // first: the new bill's key acts on the bill page.
        if (auto *pages = bill->findChild<QTabWidget *>(QStringLiteral("PageControl1")); pages && pages->currentIndex() != 0) {
            Press(Qt::Key_F10);
            if (!WaitUntil([pages] { return pages->currentIndex() == 0; }, 5000))
                problem(QStringLiteral("F10 did not go to the bill page"));
        }
        // A new bill by its key.
        Press(Qt::Key_F5);
        if (!WaitUntil([&] { return bill->SqlMaster->Active() && bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString() == QLatin1String("NEW"); }, 10000)) {
            problem(QStringLiteral("F5 gave no new bill; number ") + bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString());
            return false;
        }

        for (const Entry &e : row.header) {
            auto *editor = bill->findChild<QWidget *>(QLatin1String(e.editor));
            if (!editor || !editor->isVisible()) {
                problem(QStringLiteral("no header entry ") + QLatin1String(e.editor));
                continue;
            }
            if (auto *list = qobject_cast<QComboBox *>(editor)) {
                choose(*bill, *list, QString::fromUtf8(e.text));
                continue;
            }
            QTest::mouseClick(editor, Qt::LeftButton);
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(QString::fromUtf8(e.text));
            Press(Qt::Key_Return);
        }

        // Lines: F2, then each cell typed and entered.
        TDBGridQm *grid = bill->DBGridQm1;
        int lines = 0;
        QStringList typedInto, typedFields;
        for (const std::vector<const char *> *line : {&row.line1, &row.line2}) {
            if (line->empty())
                continue;
            Press(Qt::Key_F2);
            if (!grid->hasFocus() && !grid->isAncestorOf(QApplication::focusWidget())) {
                problem(QStringLiteral("F2 left the keyboard on ") + Describe(QApplication::focusWidget()));
                return false;
            }
            QStringList fields;
            for (const char *cell : *line) {
                const bool inGrid = QApplication::focusWidget()
                                    && (QApplication::focusWidget() == grid || grid->isAncestorOf(QApplication::focusWidget()));
                if (inGrid)
                    fields << currentField(grid);
                QString text = QString::fromUtf8(cell);
                QKeySequence key(Qt::Key_Return);
                if (text.endsWith(u'}') && text.contains(u'{')) {
                    key = QKeySequence::fromString(text.section(u'{', -1).chopped(1));
                    text = text.section(u'{', 0, -2);
                }
                Type(text);
                Press(key[0].key(), key[0].keyboardModifiers());
                // A quantity panel over the cell takes the box level first.
                for (int i = 0; inGrid && key[0].key() == Qt::Key_Return && i < 3 && QApplication::focusWidget()
                                && !grid->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != grid;
                     ++i)
                    Press(Qt::Key_Return);
            }
            ++lines;
            typedInto << fields.join(u',');
            for (const QString &f : fields)
                if (!typedFields.contains(f))
                    typedFields << f;
        }
        const int shownLines = linesShown(grid, typedFields);
        if (shownLines < lines)
            problem(QStringLiteral("%1 lines typed, %2 shown").arg(lines).arg(shownLines));

        // Save by its key: F8 from the lines, the window's Alt+S elsewhere.
        takeBackActivation();
        if (QApplication::focusWidget() && (QApplication::focusWidget() == grid || grid->isAncestorOf(QApplication::focusWidget())))
            Press(Qt::Key_F8);
        else
            Press(Qt::Key_S, Qt::AltModifier);
        const bool saved = WaitUntil([&] {
            const QString no = bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
            return !no.isEmpty() && no != QLatin1String("NEW") && bill->SqlMaster->ChangeCount() == 0;
        }, 20000);
        if (!saved) {
            problem(QStringLiteral("its key did not save; keyboard on %1, bill %2, lines typed into %3")
                        .arg(Describe(QApplication::focusWidget()), bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(),
                             typedInto.join(QStringLiteral(" / "))));
            return false;
        }
        savedGuid = bill->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
        readBack(*bill, row, lines);
        checkMoves(*bill, row, before, QStringLiteral("saved"));

        if (row.audits && bill->QmBtnAuditing && bill->QmBtnAuditing->isVisible() && bill->QmBtnAuditing->isEnabled()) {
            audit(*bill, true);
            unaudit(*bill);
            checkMoves(*bill, row, before, QStringLiteral("audited and un-audited"));
        }
        return true;
    }

    // A list that was dropped keeps a hidden window of its own, to which the
    // offscreen platform may hand the activation when another window closes;
    // the window manager would give it back to the main window.
    static void takeBackActivation()
    {
        if (QWidget *active = QApplication::activeWindow(); active && active != main && !active->isVisible()) {
            main->activateWindow();
            QApplication::setActiveWindow(main);
        }
    }

    // A row of a list chosen as the clerk chooses it: Tab from the entry
    // before the list drops it, the arrows go to the row, Enter takes it.
    // The keyboard stays on the list (Enter again would drop the next one).
    void choose(TQmBillData &bill, QComboBox &list, const QString &text)
    {
        QWidget *before = list.previousInFocusChain();
        while (before != &list
               && !(bill.isAncestorOf(before) && before->isVisible() && before->isEnabled()
                    && (before->focusPolicy() & Qt::TabFocus)))
            before = before->previousInFocusChain();
        if (before == &list || !(qobject_cast<QLineEdit *>(before) || qobject_cast<QComboBox *>(before))) {
            problem(QStringLiteral("no entry to Tab from into ") + Describe(&list));
            return;
        }
        QTest::mouseClick(before, Qt::LeftButton);
        Press(Qt::Key_Tab);
        if (QApplication::focusWidget() != &list && !list.isAncestorOf(QApplication::focusWidget())
            && !list.view()->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != list.view()) {
            problem(QStringLiteral("Tab from %1 went to %2, not %3").arg(Describe(before), Describe(QApplication::focusWidget()), Describe(&list)));
            return;
        }
        if (!WaitUntil([&] { return list.view()->isVisible(); }, 5000)) {
            problem(QStringLiteral("Tab into %1 did not drop its list").arg(Describe(&list)));
            return;
        }
        QAbstractItemView *rows = list.view();
        for (int i = 0; i <= list.count() && rows->currentIndex().data().toString() != text; ++i)
            QTest::keyClick(rows, rows->currentIndex().isValid() ? Qt::Key_Down : Qt::Key_Home);
        if (rows->currentIndex().data().toString() != text) {
            problem(QStringLiteral("the list of %1 has no row %2").arg(Describe(&list), text));
            QTest::keyClick(rows, Qt::Key_Escape);
            return;
        }
        QTest::keyClick(rows, Qt::Key_Return);
        WaitUntil([&] { return !list.view()->isVisible(); }, 5000);
        takeBackActivation();
        if (list.currentText() != text)
            problem(QStringLiteral("%1 shows '%2' after Enter on '%3'").arg(Describe(&list), list.currentText(), text));
    }

    // What the server stored equals what the window showed.
    void readBack(TQmBillData &bill, const BillRow &row, int lines)
    {
        StoredRows db(dbFile());
        const QString master = bill.SqlMaster->QmAlias(), detail = bill.SqlDetail->QmAlias();
        const QList<StoredRows::Row> head =
            db.rows(QStringLiteral("SELECT * FROM %1 WHERE IdenGuid=?").arg(master), {savedGuid});
        if (head.size() != 1) {
            problem(QStringLiteral("the saved bill is not stored in %1 %2").arg(master, db.error()));
            return;
        }
        compare(QStringLiteral("header"), *bill.SqlMaster, head.first());
        for (const Entry &e : row.beside) {
            const QString table = QString::fromLatin1(e.editor).section(u'.', 0, 0), column = QString::fromLatin1(e.editor).section(u'.', 1);
            if (db.value(QStringLiteral("SELECT count(*) FROM %1 WHERE BillGuid=? AND %2=?").arg(table, column),
                         {savedGuid, QString::fromUtf8(e.text)})
                    .toInt()
                != 1)
                problem(QStringLiteral("no row of %1 holds %2 %3 %4").arg(table, column, QString::fromUtf8(e.text), db.error()));
        }
        if (lines == 0)
            return;
        const QList<StoredRows::Row> stored =
            db.rows(QStringLiteral("SELECT * FROM %1 WHERE BillGuid=? ORDER BY rowid").arg(detail), {savedGuid});
        if (stored.size() != lines)
            problem(QStringLiteral("%1 lines stored in %2, %3 typed %4").arg(stored.size()).arg(detail).arg(lines).arg(db.error()));
        int i = 0;
        for (bill.SqlDetail->First(); !bill.SqlDetail->Eof() && i < stored.size(); bill.SqlDetail->Next(), ++i) {
            const StoredRows::Row *match = &stored[i];
            if (const db::Field *guid = bill.SqlDetail->FindField(QStringLiteral("IdenGuid")))
                for (const StoredRows::Row &r : stored)
                    if (r.value(QStringLiteral("idenguid")) == guid->asString())
                        match = &r;
            compare(QStringLiteral("line %1").arg(i + 1), *bill.SqlDetail, *match);
            if (i == 0)
                for (const Entry &e : row.firstLine) {
                    const QString kept = match->value(QString::fromLatin1(e.editor).toLower()), typed = QString::fromUtf8(e.text);
                    bool numeric = false;
                    const double typedNumber = typed.toDouble(&numeric);
                    if (numeric ? std::abs(Num(kept) - typedNumber) > 1e-6 : kept != typed)
                        problem(QStringLiteral("line 1 stores %1 '%2', not '%3'").arg(QLatin1String(e.editor), kept, typed));
                }
            if (size_t(i) < row.baseQty.size() && match->contains(QStringLiteral("s_sl"))) {
                if (std::abs(Num(match->value(QStringLiteral("s_sl"))) - row.baseQty[size_t(i)]) > 1e-6)
                    problem(QStringLiteral("line %1 stores %2 in base units, not %3")
                                .arg(i + 1)
                                .arg(match->value(QStringLiteral("s_sl")))
                                .arg(row.baseQty[size_t(i)]));
            }
        }
    }

    // Each number the window shows in a stored column is the stored number.
    void compare(const QString &what, db::DataSet &shown, const StoredRows::Row &stored)
    {
        for (int f = 0; f < shown.FieldCount(); ++f) {
            const db::Field &field = shown.fieldAt(f);
            const QString name = field.fieldName().toLower();
            if (!stored.contains(name) || !(name.startsWith(QLatin1String("s_")) || name.startsWith(QLatin1String("j_"))))
                continue;
            if (field.isNull() && stored.value(name).isEmpty())
                continue;
            bool numeric = false;
            const double kept = stored.value(name).toDouble(&numeric);
            if (!numeric)
                continue;
            if (std::abs(kept - field.asFloat()) > 0.005)
                problem(QStringLiteral("%1 %2 shown %3 stored %4").arg(what, field.fieldName(), field.asString(), stored.value(name)));
        }
    }

    int stored(const QString &table, const char *column)
    {
        StoredRows db(dbFile());
        return db.value(QStringLiteral("SELECT %1 FROM %2 WHERE IdenGuid=?").arg(QLatin1String(column), table), {savedGuid}).toInt();
    }

    // Audit by its key, read back.
    void audit(TQmBillData &bill, bool on)
    {
        const int boxes = shown->boxes.size();
        takeBackActivation();
        Press(Qt::Key_T, Qt::AltModifier);
        const QString table = bill.SqlMaster->QmAlias();
        if (!WaitUntil([&] { return stored(table, "IsAuditing") == (on ? 1 : 0) || shown->boxes.size() > boxes; }, 10000)
            || stored(table, "IsAuditing") != (on ? 1 : 0))
            problem(QStringLiteral("Alt+T did not audit the bill; keyboard on %1, button '%2' %3%4, stored %5")
                        .arg(Describe(QApplication::focusWidget()), bill.QmBtnAuditing->text())
                        .arg(bill.QmBtnAuditing->isEnabled())
                        .arg(bill.QmBtnAuditing->isVisible())
                        .arg(stored(table, "IsAuditing")));
    }

    // Un-audit from the operations menu, by keyboard.
    void unaudit(TQmBillData &bill)
    {
        QAction *item = bill.PopupOperation ? bill.PopupOperation->findChild<QAction *>(QStringLiteral("NBillAuditRe")) : nullptr;
        if (!item) {
            problem(QStringLiteral("no un-audit item"));
            return;
        }
        bool chosen = false, handled = false;
        shown->expected = [](QWidget *w) { return qobject_cast<QMenu *>(w) != nullptr; };
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&timer, item, &chosen, &handled] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            timer.stop();
            chosen = menu->actions().contains(item) && item->isEnabled() && item->isVisible();
            if (chosen)
                menu->setActiveAction(item);
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
            handled = true;
        });
        timer.start();
        // A button's key clicks it a moment later, as it shows the press; a
        // key that a label of the window shares goes round its owners.
        // A key that a label of the window shares only focuses the button;
        // Space then presses it.
        for (int i = 0; i < 3 && !handled; ++i) {
            takeBackActivation();
            Press(Qt::Key_O, Qt::AltModifier);
            WaitUntil([&] { return handled; }, 1500);
            if (!handled && QApplication::focusWidget() == bill.QmBtnOperation) {
                Press(Qt::Key_Space);
                WaitUntil([&] { return handled; }, 3000);
            }
        }
        WaitUntil([&] { return !QApplication::activePopupWidget(); }, 10000);
        shown->expected = {};
        if (!chosen) {
            problem(handled ? QStringLiteral("the operations menu offers no un-audit") : QStringLiteral("Alt+O opened no operations menu"));
            return;
        }
        const QString table = bill.SqlMaster->QmAlias();
        if (!WaitUntil([&] { return stored(table, "IsAuditing") == 0; }, 10000))
            problem(QStringLiteral("un-audit left the bill audited"));
    }

    QString savedGuid;
};

// The windows of a group one after the other, in one program against one
// server (the groups run in parallel, each in a process of its own).
TEST_P(BillWalk, ByKeyboard)
{
    walkGroup(Bills(), GetParam(), [this](const BillRow &row) {
        walk(row);
        if (!row.expectedBox)
            return;
        const QString expected = QString::fromUtf8(row.expectedBox);
        if (shown->boxes.removeIf([&](const QString &box) { return box.startsWith(expected); }) == 0)
            problem(QStringLiteral("no box said ") + expected);
    });
}

INSTANTIATE_TEST_SUITE_P(Walk, BillWalk,
                         ::testing::Values("Sales", "Purchase", "Stock", "Production", "Money", "Wages"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
