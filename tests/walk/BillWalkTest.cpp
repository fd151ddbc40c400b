// Every bill window as a clerk meets it, by keyboard alone: opened from its
// command of the main window, in front with the keyboard; a new bill (F5);
// the header's entries typed; F2 gives a line, a goods code, Enter, a
// quantity, Enter; a second line by barcode; F8 saves; audit and un-audit.
// Then the bill as the server stored it: its lines, their base-unit
// quantities and the totals the window showed, and no box on the way.

#include "WalkSupport.h"

#include "documents/QmBillDataFx.h"

#include <QMenu>

#include <cmath>

using namespace walk;

namespace {

// A header entry: the editor's component name and what is typed into it.
struct Entry
{
    const char *editor;
    const char *text;
};

// One bill window's walk. A line is what is typed into its cells, one entry
// per Enter, starting on the cell F2 puts the cursor on. `baseQty` are the
// stored base-unit quantities of the two lines (empty: not a goods bill).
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
        {"Sales", "NBillXSTcRate", {}, {"001-001-", "5"}, {}, {}, true, "found: one category typed, two lines stored"},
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
        {"Stock", "NBillPdBill", {}, {HP001, "2"}, {BAG}, {48, 1}, true, "found: line 2 stores 0 base units after the warning on goods the open count already holds"},
        // Production.
        {"Production", "NBillhpWorkLine", {{"DBEditItembh", "HP031"}}, {"", "P01", "WC01"}, {"", "P02", "WC01"}, {}, true, "found: F2 after the first step gives no second line"},
        {"Production", "NBillHpListStru", {{"DBEditItembh", "HP030"}}, {HP001, "", "2"}, {BAG}, {}},
        {"Production", "NBillCsMachProject", {}, {HP001, "", "2"}, {BAG}, {48, 1}},
        {"Production", "NBillPdMachining", {{"DBEditItembh", "HP031"}}, {HP001, "", "2"}, {BAG}, {48, 1}, true, "found: the line's quantity is stored as 0 base units"},
        {"Production", "NBillPdMachStock", {}, {HP001, "", "2"}, {BAG}, {48, 1}},
        {"Production", "NBillPePieceRate", {}, {"W005", "20"}, {"W006", "18"}, {}, true, "walk gap: after the worker the work group's picker opens on the line and stays open under the walk's keys"},
        {"Production", "NBillPEMachining", {{"DBEditItembh", "G001"}}, {"P01", HP001, "", "2"}, {"P01", BAG}, {48, 1}},
        // The returned pieces are counted in base units: 48 bottles are its 2 boxes.
        {"Production", "NBillPEMachStock", {{"DBEditItembh", "G001"}}, {"P01", HP001, "", "48"}, {"P01", BAG}, {48, 1}},
        {"Production", "NBillCsMachining", {{"DBEditItembh", "G001"}}, {HP001, "", "2"}, {BAG}, {48, 1}},
        {"Production", "NBillCsMachStock", {{"DBEditItembh", "G001"}}, {HP001, "", "2"}, {BAG}, {48, 1}},
        // Money.
        {"Money", "NBillXsPay", {{"DBEditItembh", "K001"}}, {}, {}, {}},
        {"Money", "NBillJHPay", {{"DBEditItembh", "G001"}}, {}, {}, {}},
        {"Money", "NBillMoveMoney", {}, {}, {}, {}},
        {"Money", "NBillXsAdj", {{"DBEditItembh", "K001"}}, {"尾差", "100"}, {}, {}, true, "found: the line the walk types is not shown (1 typed, 0 shown), while typing the item by hand saves it"},
        {"Money", "NBillJHAdj", {{"DBEditItembh", "G001"}}, {"运费", "100"}, {}, {}, true, "found: the line the walk types is not shown (1 typed, 0 shown), while typing the item by hand saves it"},
        {"Money", "NBillEarnOther", {}, {"租金收入", "100"}, {}, {}, true, "found: the line the walk types is not shown (1 typed, 0 shown), while typing the item by hand saves it"},
        {"Money", "NBillPayOther", {}, {"房租", "100"}, {}, {}, true, "found: the line the walk types is not shown (1 typed, 0 shown), while typing the item by hand saves it"},
        {"Money", "NBillAcBorrowPay", {}, {}, {}, {}},
        // Wages and retail.
        {"Wages", "NBillPeReward", {}, {}, {}, {}},
        {"Wages", "NBillPeWage", {}, {}, {}, {}},
        {"Wages", "NBillPosPromotion", {}, {HP001, "2"}, {BAG}, {}, true, "walk gap: its shops are chosen in a second grid"},
        {"Wages", "NBillPosBill", {}, {HP001, "2"}, {BAG}, {48, 1}, true, "walk gap: its save is the checkout window"},
    };
    return rows;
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
            QTest::mouseClick(editor, Qt::LeftButton);
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(QString::fromUtf8(e.text));
            Press(Qt::Key_Return);
        }

        // Lines: F2, then each cell typed and entered.
        TDBGridQm *grid = bill->DBGridQm1;
        int lines = 0;
        QStringList typedInto;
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
                fields << currentField(grid);
                Type(QString::fromUtf8(cell));
                Press(Qt::Key_Return);
                // A quantity panel over the cell takes the box level first.
                for (int i = 0; i < 3 && QApplication::focusWidget() && !grid->isAncestorOf(QApplication::focusWidget())
                                && QApplication::focusWidget() != grid;
                     ++i)
                    Press(Qt::Key_Return);
            }
            ++lines;
            typedInto << fields.join(u',');
        }
        const int shownLines = bill->SqlDetail->RecordCount();
        if (shownLines < lines)
            problem(QStringLiteral("%1 lines typed, %2 shown").arg(lines).arg(shownLines));

        // Save by its key: F8 from the lines, the window's Alt+S elsewhere.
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

        if (row.audits && bill->QmBtnAuditing && bill->QmBtnAuditing->isVisible() && bill->QmBtnAuditing->isEnabled()) {
            audit(*bill, true);
            unaudit(*bill);
        }
        return true;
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
    walkGroup(Bills(), GetParam(), [this](const auto &row) { walk(row); });
}

INSTANTIATE_TEST_SUITE_P(Walk, BillWalk,
                         ::testing::Values("Sales", "Purchase", "Stock", "Production", "Money", "Wages"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
