// A bill walked round by Tab alone, as a new clerk finds its entries: from
// where the window puts the cursor, Tab after Tab, through the header, the
// lines and the buttons and back to the start. A list that Tab drops and a
// calendar that the date drops are left by Escape, which closes them and
// not the bill. One header entry is typed on the way; the bill saved by its
// key holds it.

#include "WalkSupport.h"

#include "documents/QmBillDataFx.h"

#include <QAbstractItemView>

using namespace walk;

namespace {

struct RoundRow
{
    const char *item;
    // The partner typed first where the bill starts (empty: none).
    const char *partner;
    // The header entry typed on the way round, what is typed, and the
    // column of the bill's table that keeps it.
    const char *entry;
    const char *typed;
    const char *column;
    // A list whose dropped rows the clerk takes the next of, by Down and
    // Enter, instead of leaving it by Escape.
    const char *list = nullptr;
    // The entry is a header entry of the window's own, reached as it stands:
    // after the title bar's last button, before the lines and the bottom bar.
    bool inPlace = false;
};

const RoundRow kRounds[] = {
    // Its receipt type, method and account are lists that Tab drops.
    {"NBillXsPay", "K001", "DBEditNoteCode", "PJ0001", "notecode"},
    {"NBillJHPay", "G001", "DBEditNoteCode", "PJ0002", "notecode"},
    // The sheets with no partner: their own header entries come after the
    // title bar and before the lines, as they stand.
    {"NBillPeWage", "", "DBEditOnDuty", "22", "FOnDuty", nullptr, true},
    {"NBillMoveMoney", "", "DBEditJEFK", "50", "j_jefk", "DBLookupBoxAccNameTo"},
};

class TabRoundWalk : public ProgramSuite
{
protected:
    // Closes what a Tab dropped (a list, a calendar) by Escape, as the
    // clerk does, and counts it.
    struct Dropped
    {
        QTimer timer;
        QStringList seen;
        QString list;

        explicit Dropped(const char *chosen)
            : list(QLatin1String(chosen))
        {
            timer.setInterval(50);
            QObject::connect(&timer, &QTimer::timeout, [this] {
                QWidget *up = QApplication::activePopupWidget();
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (!up && w != main && w->isVisible() && w->inherits("TQmPopupForm"))
                        up = w;
                if (!up)
                    return;
                seen << Describe(up);
                QWidget *focus = QApplication::focusWidget();
                QWidget *target = focus && up->isAncestorOf(focus) ? focus : up;
                if (!list.isEmpty() && up->parentWidget() && up->parentWidget()->objectName() == list) {
                    QTest::keyClick(target, Qt::Key_Down);
                    QTest::keyClick(target, Qt::Key_Return);
                } else {
                    QTest::keyClick(target, Qt::Key_Escape);
                }
            });
            timer.start();
        }
    };

    void walk(const RoundRow &row)
    {
        QString fault;
        TQmBillData *bill = newBill(QLatin1String(row.item), &fault);
        ASSERT_TRUE(bill) << fault.toStdString();
        QPointer<QWidget> window = bill;
        auto inBill = [&] { return window && QApplication::focusWidget() && window->isAncestorOf(QApplication::focusWidget()); };
        ASSERT_TRUE(inBill()) << "the bill opened with the keyboard on " << Describe(QApplication::focusWidget()).toStdString();
        // Where it starts, the clerk can type: an entry, a list or the lines.
        QWidget *start = QApplication::focusWidget();
        EXPECT_FALSE(qobject_cast<QAbstractButton *>(start)) << "the bill starts on the button " << Describe(start).toStdString();
        if (*row.partner) {
            Type(QLatin1String(row.partner));
            Press(Qt::Key_Return);
            start = QApplication::focusWidget();
        }

        Dropped dropped(row.list ? row.list : "");
        bool typed = false, round = false;
        QStringList path;
        for (int i = 0; i < 80 && !round; ++i) {
            QWidget *was = QApplication::focusWidget();
            Press(Qt::Key_Tab);
            WaitForServer();
            WaitUntil([] { return !QApplication::activePopupWidget(); }, 5000);
            // A pop-up that closed may keep the activation on this platform;
            // the window manager would hand it back to the main window.
            if (QWidget *active = QApplication::activeWindow(); active && active != main && !active->isVisible()) {
                main->activateWindow();
                QApplication::setActiveWindow(main);
            }
            Reactivate(main);
            if (!window || !window->isVisible()) {
                problem(QStringLiteral("the bill closed on the way round after ") + path.join(QStringLiteral(", ")));
                return;
            }
            QWidget *now = QApplication::focusWidget();
            if (!inBill()) {
                problem(QStringLiteral("Tab from %1 left the bill for %2").arg(Describe(was), Describe(now)));
                return;
            }
            if (now == was && !qobject_cast<QAbstractItemView *>(now)) {
                problem(QStringLiteral("Tab stays on ") + Describe(now));
                return;
            }
            path << (now ? now->objectName() : QString());
            if (now && now->objectName() == QLatin1String(row.entry) && !typed) {
                Press(Qt::Key_A, Qt::ControlModifier);
                Type(QLatin1String(row.typed));
                typed = true;
            }
            round = now == start;
        }
        if (!round)
            problem(QStringLiteral("Tab never came back to %1: %2").arg(Describe(start), path.join(QStringLiteral(", "))));
        if (!typed)
            problem(QStringLiteral("Tab never reached ") + QLatin1String(row.entry));
        if (row.inPlace && round) {
            // The round read from the title bar's last button on.
            const qsizetype from = path.indexOf(QStringLiteral("QmBtnNext"));
            QStringList fromTop = path.mid(from) + path.mid(0, from);
            const qsizetype entry = fromTop.indexOf(QLatin1String(row.entry));
            const qsizetype lines = fromTop.indexOf(QStringLiteral("DBGridQm1"));
            const qsizetype save = fromTop.indexOf(QStringLiteral("QmBtnSave"));
            if (from < 0 || entry < 0 || lines < entry || save < entry)
                problem(QStringLiteral("Tab reaches %1 out of its place: %2").arg(QLatin1String(row.entry), fromTop.join(QStringLiteral(", "))));
        }

        Press(Qt::Key_S, Qt::AltModifier);
        if (!WaitUntil([&] {
                const QString no = text(*bill->SqlMaster, "BillNo");
                return !no.isEmpty() && no != QLatin1String("NEW") && bill->SqlMaster->ChangeCount() == 0;
            }, 20000)) {
            problem(QStringLiteral("Alt+S did not save the bill"));
            return;
        }
        StoredRows db(dbFile());
        const QString kept = db.value(QStringLiteral("SELECT %1 FROM %2 WHERE IdenGuid=?").arg(QLatin1String(row.column), bill->SqlMaster->QmAlias()),
                                      {text(*bill->SqlMaster, "IdenGuid")});
        bool number = false;
        const double typedNumber = QString::fromLatin1(row.typed).toDouble(&number);
        if (number ? kept.toDouble() != typedNumber : kept != QLatin1String(row.typed))
            problem(QStringLiteral("%1 stores '%2', typed '%3' %4").arg(QLatin1String(row.column), kept, QLatin1String(row.typed), db.error()));
    }
};

TEST_F(TabRoundWalk, EveryBillGoesRoundByTabAndKeepsWhatWasTyped)
{
    for (const RoundRow &row : kRounds) {
        SCOPED_TRACE(row.item);
        problems.clear();
        shown->boxes.clear();
        LostKeys().clear();
        walk(row);
        problems << shown->all();
        if (!LostKeys().isEmpty())
            problems << QStringLiteral("nothing had the keyboard for ") + LostKeys().join(QStringLiteral(", "));
        EXPECT_TRUE(problems.isEmpty()) << row.item << ":\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
        closeWindows();
    }
}

}  // namespace
