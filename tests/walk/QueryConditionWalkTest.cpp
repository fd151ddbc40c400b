// A query's conditions chosen by keys, as a clerk who has no mouse: Alt+S
// opens the condition dialog; in its grid the arrows go to a condition's
// row and value, Alt+Down opens that row's picker (the customers, the
// goods, the warehouse tree), a code typed into its search and Enter, or
// Down, and Enter take an entry; the date range's start is reached by
// Shift+Tab and typed; Enter in a value starts the search. What the query
// shows is what was chosen. Then Alt+P and E export the rows to a file
// named in the save dialog by keys ("….csv", the dialog's type left on the
// workbook), and the file holds them as text.
//
// A window's print preview by keys: Alt+P and V bring it up with the
// keyboard and the rows on its pages; Escape closes it and gives the
// keyboard back to the rows.

#include "WalkSupport.h"

#include "components/pickers/SelectFormFr.h"
#include "core/SysPublicFx.h"
#include "documents/QmItemDataFx.h"
#include "platform/report/ReportPreview.h"
#include "queries/QmQueryFx.h"
#include "queries/SysDBQueryFr.h"

#include <QFileDialog>
#include <QLineEdit>

using namespace walk;

namespace {

struct Pick
{
    // The condition's row, by the end of its field's name.
    const char *field;
    // The query's column that must show what was picked (its key or text).
    const char *column;
    // Typed into the picker's search first, Enter; else the next entry.
    const char *search = nullptr;
};

struct ConditionRow
{
    const char *item;
    std::vector<Pick> picks;
    // The query's date column, when the date range's start is typed.
    const char *dateColumn = nullptr;
};

const ConditionRow kConditions[] = {
    {"MQyXSMX", {{".ItemBh", "ItemBh", "K001"}}, "NDate"},
    {"MQyStock", {{".Ckbh", nullptr}, {".Hpbh", "Hpbh"}}},
};

class QueryConditionWalk : public ProgramSuite
{
protected:
    static QString cell(TDataSetQm *rows, const char *name) { return rows->FieldByName(QLatin1String(name)).asString(); }

    // The picker of the value under the cursor: Alt+Down, then Down and
    // Enter in whatever came (a list in a window of its own, or a tree that
    // drops down). The window manager hands the dialog its keyboard back.
    void pick(TSysDBQuery &dialog, const char *search)
    {
        QWidget *before = QApplication::focusWidget();
        QPointer<QWidget> came;
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            QWidget *focus = QApplication::focusWidget();
            QWidget *up = modal != &dialog ? modal : nullptr;
            if (!up && focus && focus->window() != &dialog)
                up = focus->window();
            if (!up || came)
                return;
            came = up;
            watch.stop();
            if (!WaitUntil([&] { return QApplication::focusWidget() && up->isAncestorOf(QApplication::focusWidget()); }, 5000))
                problem(Describe(up) + QStringLiteral(" came without the keyboard"));
            if (search) {
                Type(QLatin1String(search));
                Press(Qt::Key_Return);
                WaitForServer();
            } else {
                Press(Qt::Key_Down);
            }
            Press(Qt::Key_Return);
            if (!WaitUntil([&] { return !came || !came->isVisible(); }, 10000)) {
                problem(Describe(came) + QStringLiteral(" did not close on Enter"));
                came->close();
            }
        });
        shown->expected = [&dialog](QWidget *w) { return w != &dialog; };
        watch.start();
        Press(Qt::Key_Down, Qt::AltModifier);
        WaitUntil([&] { return came && !came->isVisible(); }, 20000);
        shown->expected = [](QWidget *w) { return qobject_cast<TSysDBQuery *>(w) != nullptr; };
        if (!came)
            problem(QStringLiteral("Alt+Down on %1 opened no picker").arg(Describe(before)));
        if (QApplication::activeWindow() != &dialog) {
            dialog.activateWindow();
            QApplication::setActiveWindow(&dialog);
        }
    }

    bool toRow(TSysDBQuery &dialog, const char *field)
    {
        TDataSetQm *rows = dialog.StruFilter;
        TDBGridQm *grid = dialog.DBGridQm1;
        if (!grid->hasFocus() && !grid->isAncestorOf(QApplication::focusWidget()))
            problem(QStringLiteral("the keyboard is on %1, not in the conditions").arg(Describe(QApplication::focusWidget())));
        Press(Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 60 && !cell(rows, "Col_Field").endsWith(QLatin1String(field), Qt::CaseInsensitive) && !rows->Eof(); ++i)
            Press(Qt::Key_Down);
        if (!cell(rows, "Col_Field").endsWith(QLatin1String(field), Qt::CaseInsensitive)) {
            problem(QStringLiteral("no condition row for ") + QLatin1String(field));
            return false;
        }
        for (int i = 0; i < 6 && grid->column(grid->selectedColumn()).fieldName != QLatin1String("Col_Text"); ++i)
            Press(Qt::Key_Right);
        return grid->column(grid->selectedColumn()).fieldName == QLatin1String("Col_Text");
    }

    void conditions(TSysDBQuery &dialog, const ConditionRow &row, QStringList &chosen, QDate &from)
    {
        WaitUntil([&] { return QApplication::focusWidget() && dialog.isAncestorOf(QApplication::focusWidget()); }, 5000);
        TDataSetQm *rows = dialog.StruFilter;
        if (row.dateColumn) {
            auto *begin = dialog.findChild<QWidget *>(QStringLiteral("DBDate1Item0"));
            for (int i = 0; i < 20 && QApplication::focusWidget() != begin; ++i)
                Press(Qt::Key_Tab, Qt::ShiftModifier);
            if (QApplication::focusWidget() != begin) {
                problem(QStringLiteral("Shift+Tab never reached the date range"));
            } else {
                from = QDate::currentDate().addDays(-400);
                Press(Qt::Key_A, Qt::ControlModifier);
                Type(from.toString(QStringLiteral("yyyy-MM-dd")));
            }
            dialog.DBGridQm1->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < 20 && QApplication::focusWidget() != dialog.DBGridQm1; ++i)
                Press(Qt::Key_Tab);
        }
        for (const Pick &p : row.picks) {
            if (!toRow(dialog, p.field))
                continue;
            pick(dialog, p.search);
            const QString text = cell(rows, "Col_Text");
            if (text.isEmpty())
                problem(QStringLiteral("the picker left %1 empty").arg(QLatin1String(p.field)));
            chosen << text;
        }
        Press(Qt::Key_Return);
        if (!WaitUntil([&] { return !dialog.isVisible(); }, 10000)) {
            problem(QStringLiteral("Enter in the value did not start the search; the keyboard on ") + Describe(QApplication::focusWidget()));
            dialog.reject();
        }
    }
};

TEST_F(QueryConditionWalk, ConditionsPickedAndRowsExportedByKeys)
{
    for (const ConditionRow &row : kConditions) {
        SCOPED_TRACE(row.item);
        problems.clear();
        shown->boxes.clear();
        LostKeys().clear();
        QStringList chosen;
        QDate from;
        bool came = false;
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<TSysDBQuery *>(QApplication::activeModalWidget());
            if (!dialog || came)
                return;
            came = true;
            watch.stop();
            conditions(*dialog, row, chosen, from);
        });
        shown->expected = [](QWidget *w) { return qobject_cast<TSysDBQuery *>(w) != nullptr; };
        watch.start();
        // A query that waits for its conditions asks for them as it opens;
        // the others are asked by their search key.
        command(QLatin1String(row.item));
        TQmQuery *query = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            query = qobject_cast<TQmQuery *>(front());
            return query && !QApplication::activeModalWidget() && !query->Running();
        })) << "no query window";
        if (!came) {
            query->DBGridQm1->setFocus();
            Press(Qt::Key_S, Qt::AltModifier);
        }
        WaitUntil([&] { return came && !QApplication::activeModalWidget() && query->SqlQmQuery->Active() && !query->Running(); });
        shown->expected = {};
        // The dialog gone, the window manager activates the main window.
        if (QWidget *active = QApplication::activeWindow(); active && !active->isVisible())
            QApplication::setActiveWindow(main);
        Reactivate(main);
        ASSERT_TRUE(came) << "Alt+S opened no condition dialog";
        TDataSetQm *rows = query->SqlQmQuery;
        ASSERT_TRUE(rows->Active());
        int index = 0;
        for (const Pick &p : row.picks) {
            const QString picked = chosen.value(index++);
            if (!p.column || picked.isEmpty())
                continue;
            for (rows->First(); !rows->Eof(); rows->Next())
                if (text(*rows, p.column) != picked) {
                    problem(QStringLiteral("%1 shows %2 where %3 was picked").arg(QLatin1String(p.column), text(*rows, p.column), picked));
                    break;
                }
        }
        if (row.dateColumn && from.isValid())
            for (rows->First(); !rows->Eof(); rows->Next())
                if (rows->FieldByName(QLatin1String(row.dateColumn)).asDateTime() < double(QDate(1899, 12, 30).daysTo(from))) {
                    problem(QStringLiteral("a row of %1 is before the range's start %2").arg(text(*rows, row.dateColumn), from.toString()));
                    break;
                }

        // The rows out to a file: the print button's menu, its export item,
        // the file's name typed into the save dialog.
        const QString file = prog->filePath(QStringLiteral("%1.csv").arg(QLatin1String(row.item)));
        bool saved = false;
        QTimer save;
        save.setInterval(30);
        QObject::connect(&save, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()); menu && menu->isVisible()) {
                // The key after this tick: the item's dialog runs in it.
                QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_E); });
                return;
            }
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || saved)
                return;
            saved = true;
            save.stop();
            if (!WaitUntil([&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) && dialog->isAncestorOf(QApplication::focusWidget()); }, 5000))
                problem(QStringLiteral("the save dialog came with the keyboard on ") + Describe(QApplication::focusWidget()));
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(file);
            Press(Qt::Key_Return);
            if (!WaitUntil([dialog] { return !dialog->isVisible(); }, 5000)) {
                problem(QStringLiteral("Enter left the save dialog open"));
                dialog->reject();
            }
        });
        shown->expected = [](QWidget *w) { return qobject_cast<QFileDialog *>(w) != nullptr || qobject_cast<QMenu *>(w) != nullptr; };
        save.start();
        query->DBGridQm1->setFocus();
        Press(Qt::Key_P, Qt::AltModifier);
        WaitUntil([&] { return saved && !QApplication::activeModalWidget(); }, 20000);
        shown->expected = {};
        if (!saved)
            problem(QStringLiteral("Alt+P and E brought no save dialog"));
        QFile out(file);
        if (!out.open(QIODevice::ReadOnly)) {
            QDir dir(prog->path());
            problem(QStringLiteral("no file exported: ") + dir.entryList(QDir::Files).join(u','));
        } else {
            const QString all = QString::fromUtf8(out.readAll());
            const int lines = int(all.count(u'\n'));
            if (lines < rows->RecordCount())
                problem(QStringLiteral("the file has %1 lines for %2 rows").arg(lines).arg(rows->RecordCount()));
            for (size_t i = 0; i < row.picks.size(); ++i)
                if (row.picks[i].column && rows->RecordCount() > 0 && !all.contains(chosen.value(qsizetype(i))))
                    problem(QStringLiteral("the file lacks ") + chosen.value(qsizetype(i)));
        }
        problems << shown->all();
        if (!LostKeys().isEmpty())
            problems << QStringLiteral("nothing had the keyboard for ") + LostKeys().join(QStringLiteral(", "));
        std::cout << row.item << ": picked " << chosen.join(u',').toStdString() << ", " << rows->RecordCount() << " rows" << std::endl;
        EXPECT_TRUE(problems.isEmpty()) << row.item << ":\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
        closeWindows();
    }
}

// The demo's queries have no print template yet (the program says so); its
// lists have theirs: the customers' list is previewed.
TEST_F(QueryConditionWalk, ThePrintPreviewOpensAndClosesByKeys)
{
    command(QStringLiteral("NItem_Khdan"));
    TQmItemData *list = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        list = qobject_cast<TQmItemData *>(front());
        return list && !QApplication::activeModalWidget() && list->SqlItem->Active();
    })) << "no list window";
    ASSERT_GT(list->SqlItem->RecordCount(), 0) << "the list shows no rows";
    ASSERT_TRUE(WaitUntil([&] { return inFrontWithKeyboard(list).isEmpty(); }, 5000)) << inFrontWithKeyboard(list).toStdString();
    QWidget *before = QApplication::focusWidget();

    bool came = false, keyboard = false, closed = false;
    int pages = 0;
    QTimer preview;
    preview.setInterval(30);
    QObject::connect(&preview, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()); menu && menu->isVisible()) {
            // The key after this tick: the preview runs in it.
            QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_V); });
            return;
        }
        auto *p = qobject_cast<report::ReportPreview *>(QApplication::activeModalWidget());
        if (!p || came)
            return;
        came = true;
        preview.stop();
        keyboard = WaitUntil([p] { return QApplication::activeWindow() == p && QApplication::focusWidget() && p->isAncestorOf(QApplication::focusWidget()); },
                             5000);
        if (!keyboard)
            p->activateWindow();
        // "1 / n" over the pages.
        auto *label = p->findChild<QLabel *>(QStringLiteral("LabelPage"));
        pages = label ? label->text().section(u'/', 1).trimmed().toInt() : 0;
        Press(Qt::Key_Escape);
        closed = WaitUntil([p] { return !p->isVisible(); }, 5000);
        if (!closed)
            p->reject();
    });
    shown->expected = [](QWidget *w) { return qobject_cast<report::ReportPreview *>(w) != nullptr || qobject_cast<QMenu *>(w) != nullptr; };
    preview.start();
    Press(Qt::Key_P, Qt::AltModifier);
    WaitUntil([&] { return came && !QApplication::activeModalWidget(); }, 30000);
    preview.stop();
    shown->expected = {};
    Reactivate(main);
    ASSERT_TRUE(came) << "Alt+P and V brought no preview: " << shown->all().join(u'|').toStdString();
    EXPECT_TRUE(keyboard) << "the preview came without the keyboard (on " << Describe(QApplication::focusWidget()).toStdString() << ")";
    EXPECT_GT(pages, 0) << "the preview shows no page";
    EXPECT_TRUE(closed) << "Escape left the preview open";
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == before; }, 5000))
        << "the keyboard went to " << Describe(QApplication::focusWidget()).toStdString() << ", not back to " << Describe(before).toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
