// Every query window as a clerk meets it, by keyboard alone: opened from its
// command, in front with the keyboard; run with its default conditions; run
// again from its condition dialog (Alt+S) with one condition narrowed by
// typing; F3's quick search finds a row that was on screen; no box on the way.

#include "WalkSupport.h"

#include "components/edits/DBEditQm.h"
#include "queries/QmQueryFx.h"
#include "queries/SysDBQueryFr.h"

#include <QScopeGuard>

using namespace walk;

namespace {

// One query's walk: its command and the condition narrowed in its condition
// dialog (the row's field, as the dictionary names it after the table, and
// the text typed into its value), or the date range's start when `field` is
// empty.
struct QueryRow
{
    const char *group;
    const char *item;
    const char *field = nullptr;
    const char *value = nullptr;
    const char *knownFault = nullptr;
};

const std::vector<QueryRow> &Queries()
{
    static const std::vector<QueryRow> rows = {
        // The commands of the menus and the tool bar.
        {"Commands", "ToolButtonBill"},
        {"Commands", "NVInventoryQc", "Hpbh", "HP001"},
        {"Commands", "N107", "ItemBh", "K001"},
        {"Commands", "N108", "ItemBh", "G001"},
        {"Commands", "NQyAccountFlowMx"},
        {"Commands", "NQyXSOrderBOMBeShort", "Hpbh", "HP001"},
        {"Commands", "NQyXSOrderBOMBeShortSum", "Hpbh", "HP001"},
        {"Commands", "NQyInventoryMx", "Hpbh", "HP001"},
        {"Commands", "NQyXSMX", "Hpbh", "HP001"},
        // The report menu, built from the account set's modules.
        {"Sales", "MQyXSMX", "Hpbh", "HP001"},
        {"Sales", "MQyXSHZ", "Hpbh", "HP001"},
        {"Sales", "MQyXSSUMDays"},
        {"Sales", "MQyXsSumSaleType"},
        {"Sales", "MQyXsGroupHpTypeSum"},
        {"Sales", "MQyXsGroupHpTypeByNDateSum"},
        {"Sales", "MQyXSSumLbtypehp"},
        {"Sales", "MQyXSSUMLbTypeKh"},
        {"Sales", "MQYPOSPSSUMHP"},
        {"Sales", "MQyJHMX", "Hpbh", "HP001"},
        {"Stock", "MVInventoryMx", "Hpbh", "HP001"},
        {"Stock", "MQyInvenFlow", "Hpbh", "HP001"},
        {"Stock", "MQyInventoryView", "Hpbh", "HP001"},
        {"Stock", "MQyStock", "Hpbh", "HP001"},
        {"Stock", "MQyStockRag"},
        {"Stock", "MQyPDMachiningMx"},
        {"Stock", "MQyKhYskSum", "ItemBh", "K001"},
        {"Stock", "MQyGysYfkSum", "ItemBh", "G001"},
        {"Stock", "MQyXsAdjGroupItemSum"},
        {"Stock", "MQyCfPaySumHptype"},
        {"Stock", "MQyBillCenter"},
    };
    return rows;
}

class QueryWalk : public ProgramSuite, public ::testing::WithParamInterface<const char *>
{
protected:

    static QString currentField(TDBGridQm *grid)
    {
        const int c = grid->selectedColumn();
        return c >= 0 ? grid->column(c).fieldName : QString();
    }

    // What to do with the condition dialog when it shows: accept what it
    // offers, or narrow one condition first.
    void onConditions(std::function<void(TSysDBQuery &)> step)
    {
        // One watch at a time: a watch left from an earlier step never acts
        // on a later dialog.
        for (const QPointer<QTimer> &t : watches)
            delete t.data();
        watches.clear();
        auto *timer = new QTimer;
        watches << timer;
        timer->setInterval(20);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        QObject::connect(timer, &QTimer::timeout, [this, timer, step, clock] {
            auto *dialog = qobject_cast<TSysDBQuery *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                if (clock->elapsed() > 60000) {
                    timer->stop();
                    timer->deleteLater();
                }
                return;
            }
            timer->stop();
            timer->deleteLater();
            ++dialogs;
            step(*dialog);
            Reactivate(main);
        });
        timer->start();
    }

    // The dialog's own key: Alt+N starts the search with what it shows.
    static void acceptConditions(TSysDBQuery &dialog)
    {
        QApplication::setActiveWindow(&dialog);
        if (!QApplication::focusWidget() || !dialog.isAncestorOf(QApplication::focusWidget()))
            dialog.DBGridQm1->setFocus();
        Press(Qt::Key_N, Qt::AltModifier);
        WaitUntil([&dialog] { return !dialog.isVisible(); }, 5000);
        if (dialog.isVisible())
            dialog.reject();
    }

    // One condition narrowed by keys: the date range's start typed, or the
    // grid walked down to the row of Field, its value typed, Enter.
    void narrow(TSysDBQuery &dialog, const QueryRow &row)
    {
        QApplication::setActiveWindow(&dialog);
        if (!row.field) {
            auto *begin = dialog.findChild<TDBDateTimeEditQm *>(QStringLiteral("DBDate1Item0"));
            if (!begin || !begin->isVisible()) {
                problem(QStringLiteral("the condition dialog has no date range"));
                dialog.reject();
                return;
            }
            QTest::mouseClick(begin, Qt::LeftButton);
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
            narrowed = QStringLiteral("date from today");
            acceptConditions(dialog);
            return;
        }
        TDBGridQm *grid = dialog.DBGridQm1;
        grid->setFocus();
        Press(Qt::Key_Home, Qt::ControlModifier);
        TDataSetQm *rows = dialog.StruFilter;
        const QString suffix = u'.' + QLatin1String(row.field);
        auto here = [&] {
            const QString f = rows->FieldByName(QStringLiteral("Col_Field")).asString();
            return f.endsWith(suffix, Qt::CaseInsensitive) || f.compare(QLatin1String(row.field), Qt::CaseInsensitive) == 0;
        };
        for (int i = 0; i < 200 && !here() && !rows->Eof(); ++i)
            Press(Qt::Key_Down);
        if (!here()) {
            problem(QStringLiteral("the condition dialog has no row for ") + QLatin1String(row.field));
            dialog.reject();
            return;
        }
        for (int i = 0; i < 10 && currentField(grid) != QLatin1String("Col_Text"); ++i)
            Press(Qt::Key_Right);
        if (currentField(grid) != QLatin1String("Col_Text")) {
            problem(QStringLiteral("the value cell cannot be reached; on ") + currentField(grid));
            dialog.reject();
            return;
        }
        Type(QString::fromUtf8(row.value));
        narrowed = QLatin1String(row.field) + u'=' + QString::fromUtf8(row.value);
        Press(Qt::Key_Return);
        if (!WaitUntil([&dialog] { return !dialog.isVisible(); }, 5000)) {
            Press(Qt::Key_N, Qt::AltModifier);
            WaitUntil([&dialog] { return !dialog.isVisible(); }, 5000);
        }
        if (dialog.isVisible()) {
            problem(QStringLiteral("Enter in the value cell did not start the search"));
            dialog.reject();
        }
    }

    void walk(const QueryRow &row)
    {
        dialogs = 0;
        const auto endWatches = qScopeGuard([this] {
            for (const QPointer<QTimer> &t : watches)
                delete t.data();
            watches.clear();
        });
        onConditions([](TSysDBQuery &d) { acceptConditions(d); });
        command(QLatin1String(row.item));
        TQmQuery *query = nullptr;
        if (!WaitUntil([&] {
                query = qobject_cast<TQmQuery *>(front());
                return query != nullptr;
            }, 30000)) {
            problem(QStringLiteral("no query window came to the front; in front: ") + Describe(front()));
            return;
        }
        WaitUntil([&] { return query->SqlQmQuery->Active() && !query->Running(); }, 30000);
        if (const QString where = inFrontWithKeyboard(query); !where.isEmpty())
            problem(QStringLiteral("opened: ") + where);
        if (!query->SqlQmQuery->Active()) {
            // A window that waits for its conditions runs on its search key.
            onConditions([](TSysDBQuery &d) { acceptConditions(d); });
            query->DBGridQm1->setFocus();
            Press(Qt::Key_S, Qt::AltModifier);
            WaitUntil([&] { return query->SqlQmQuery->Active() && !query->Running(); }, 30000);
        }
        if (!query->SqlQmQuery->Active()) {
            problem(QStringLiteral("the query did not run with its default conditions"));
            return;
        }
        const int all = query->SqlQmQuery->RecordCount();

        // F3: a text of a row on screen finds it.
        quickSearch(*query);

        // Narrowed from the condition dialog.
        int before = dialogs;
        onConditions([this, &row](TSysDBQuery &d) { narrow(d, row); });
        query->DBGridQm1->setFocus();
        Press(Qt::Key_S, Qt::AltModifier);
        WaitUntil([&] { return dialogs > before && !QApplication::activeModalWidget() && query->SqlQmQuery->Active() && !query->Running(); },
                  30000);
        if (dialogs == before)
            problem(QStringLiteral("Alt+S opened no condition dialog"));
        else if (query->SqlQmQuery->Active() && query->SqlQmQuery->RecordCount() > all && all > 0)
            problem(QStringLiteral("narrowed by %1: %2 rows, more than the %3 of the defaults")
                        .arg(narrowed)
                        .arg(query->SqlQmQuery->RecordCount())
                        .arg(all));
    }

    // The first text of the current row in a column the quick search reads.
    void quickSearch(TQmQuery &query)
    {
        TDataSetQm *rows = query.SqlQmQuery;
        if (rows->RecordCount() == 0)
            return;
        rows->First();
        QString text;
        for (const char *name : {"Hpbh", "BillNo", "ItemBh", "Hpmc", "Itemmc"})
            if (const db::Field *f = rows->FindField(QLatin1String(name)); f && !f->asString().trimmed().isEmpty()) {
                text = f->asString().trimmed();
                break;
            }
        if (text.isEmpty())
            return;
        query.DBGridQm1->setFocus();
        Press(Qt::Key_F3);
        QWidget *focus = QApplication::focusWidget();
        if (focus != query.DBEditSearch) {
            problem(QStringLiteral("F3 put the keyboard on ") + Describe(focus));
            return;
        }
        Type(text);
        Press(Qt::Key_Return);
        WaitUntil([&] { return rows->Active() && !query.Running(); }, 30000);
        bool found = false;
        for (rows->First(); rows->Active() && !rows->Eof() && !found; rows->Next())
            for (int f = 0; f < rows->FieldCount() && !found; ++f)
                found = rows->fieldAt(f).asString().contains(text, Qt::CaseInsensitive);
        if (!found)
            problem(QStringLiteral("F3 quick search for %1 found no row").arg(text));
        // The search cleared again.
        query.DBEditSearch->setFocus();
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Delete);
        Press(Qt::Key_Return);
        WaitUntil([&] { return rows->Active() && !query.Running(); }, 30000);
    }

    int dialogs = 0;
    QString narrowed;
    QList<QPointer<QTimer>> watches;

    void TearDown() override
    {
        for (const QPointer<QTimer> &t : watches)
            delete t.data();
        ProgramSuite::TearDown();
    }
};

TEST_P(QueryWalk, ByKeyboard)
{
    walkGroup(Queries(), GetParam(), [this](const auto &row) { walk(row); });
}

INSTANTIATE_TEST_SUITE_P(Walk, QueryWalk, ::testing::Values("Commands", "Sales", "Stock"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
