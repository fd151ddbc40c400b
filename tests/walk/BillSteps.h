#pragma once

// The steps of a clerk's bill by keys, shared by the walks that fill bills
// from earlier ones: the partner by its label's key, lines by F2, the link
// dialog by the key its button shows, the save by F8 or Alt+S.

#include "WalkSupport.h"

#include "admin/AccountOptionFr.h"
#include "components/pickers/SelectFormFr.h"
#include "documents/QmBillDataFx.h"
#include "documents/QmBillStockFr.h"
#include "documents/QyStockWarnFr.h"

#include <QCheckBox>
#include <QScopeGuard>

namespace walk {

class BillSteps : public ProgramSuite
{
protected:
    bool inside(QWidget *w)
    {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == w || w->isAncestorOf(focus));
    }

    // Answers Yes to questions whose text holds one of Yes, No to those of
    // No; the rest as the walk's recorder does. The texts asked, in order.
    QStringList answering(const QStringList &yes, const QStringList &no, const std::function<void()> &during)
    {
        QStringList asked;
        const ui::MessageBoxHandler recorder = ui::setMessageBoxHandler({});
        ui::setMessageBoxHandler([&](const ui::MessageBoxRequest &r) {
            for (const QString &y : yes)
                if (r.text.contains(y)) {
                    asked << r.text;
                    return int(ui::IDYES);
                }
            for (const QString &n : no)
                if (r.text.contains(n)) {
                    asked << r.text;
                    return int(ui::IDNO);
                }
            return recorder(r);
        });
        const auto restore = qScopeGuard([&] { ui::setMessageBoxHandler(recorder); });
        during();
        return asked;
    }

    // An option of the account turned on in the options window by keys:
    // Ctrl+Tab to its page, the box by its text, Space, Alt+O, Escape.
    // True when it was ticked and the window closed.
    bool tickOption(const QString &caption)
    {
        bool came = false, ticked = false, closed = false;
        shown->expected = [](QWidget *w) { return qobject_cast<TAccountOption *>(w) != nullptr; };
        QTimer options;
        options.setInterval(30);
        QObject::connect(&options, &QTimer::timeout, [&] {
            auto *w = qobject_cast<TAccountOption *>(QApplication::activeModalWidget());
            if (!w || came)
                return;
            came = true;
            options.stop();
            WaitUntil([w] { return QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()); }, 5000);
            QCheckBox *box = nullptr;
            for (QCheckBox *b : w->findChildren<QCheckBox *>())
                if (b->text().remove(u'&').contains(caption))
                    box = b;
            if (box) {
                w->PageControl1->setFocus();
                for (int i = 0; i < w->PageControl1->count() && !box->isVisible(); ++i)
                    Press(Qt::Key_Tab, Qt::ControlModifier);
                box->setFocus(Qt::TabFocusReason);
                if (!box->isChecked())
                    Press(Qt::Key_Space);
                ticked = box->isChecked();
            }
            Press(Qt::Key_O, Qt::AltModifier);
            WaitUntil([&] { return !shown->boxes.isEmpty(); }, 20000);
            Press(Qt::Key_Escape);
            closed = WaitUntil([w] { return !w->isVisible(); }, 10000);
            if (!closed)
                w->reject();
        });
        options.start();
        command(QStringLiteral("NAccountOption"));
        WaitUntil([&] { return came && !QApplication::activeModalWidget(); });
        shown->expected = {};
        if (!(came && ticked && closed))
            problem(QStringLiteral("the option %1: window %2, ticked %3, closed %4").arg(caption).arg(came).arg(ticked).arg(closed));
        shown->boxes.clear();
        Reactivate(main);
        return came && ticked && closed;
    }

    // The partner by its label's key (客户&G, 供应商&G), typed, Enter.
    void partner(TQmBillData *bill, const char *code)
    {
        Press(Qt::Key_G, Qt::AltModifier);
        auto *stock = qobject_cast<TQmBillStock *>(bill);
        if (!stock || !inside(stock->DBEditItembh))
            problem(QStringLiteral("Alt+G put the keyboard on ") + Describe(QApplication::focusWidget()));
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(QLatin1String(code));
        Press(Qt::Key_Return);
        WaitForServer();
        if (text(*bill->SqlMaster, "ItemBh") != QLatin1String(code))
            problem(QStringLiteral("the partner typed was not taken: ") + text(*bill->SqlMaster, "ItemBh"));
    }

    // A line by F2: each cell typed, Enter (the goods code, the quantity).
    void line(TQmBillData *bill, std::initializer_list<const char *> cells)
    {
        Press(Qt::Key_F2);
        TDBGridQm *grid = bill->DBGridQm1;
        if (!inside(grid)) {
            problem(QStringLiteral("F2 left the keyboard on ") + Describe(QApplication::focusWidget()));
            return;
        }
        for (const char *cell : cells) {
            Type(QLatin1String(cell));
            Press(Qt::Key_Return);
            // A quantity panel over the cell takes the box level first.
            for (int i = 0; i < 3 && !inside(grid); ++i)
                Press(Qt::Key_Return);
        }
    }

    // F8 from the lines, Alt+S elsewhere; the stock warning answered by Enter.
    bool save(TQmBillData *bill)
    {
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *warning = qobject_cast<TQyStockWarn *>(QApplication::activeModalWidget());
            if (!warning || !warning->isVisible())
                return;
            WaitUntil([warning] { return QApplication::focusWidget() && warning->isAncestorOf(QApplication::focusWidget()); }, 5000);
            Press(Qt::Key_Return);
            if (!WaitUntil([warning] { return !warning->isVisible(); }, 5000)) {
                problem(QStringLiteral("Enter left the stock warning open"));
                warning->reject();
            }
        });
        shown->expected = [](QWidget *w) { return qobject_cast<TQyStockWarn *>(w) != nullptr; };
        watch.start();
        if (inside(bill->DBGridQm1))
            Press(Qt::Key_F8);
        else
            Press(Qt::Key_S, Qt::AltModifier);
        const bool saved = savedWithNumber(bill, 20000);
        watch.stop();
        shown->expected = {};
        Reactivate(main);
        if (!saved)
            problem(QStringLiteral("the bill was not saved; keyboard on ") + Describe(QApplication::focusWidget()));
        return saved;
    }

    // The link button pressed by the key its caption shows; in the dialog
    // the source bill's number typed into the quick search, Enter; each of
    // its lines marked by Ctrl+Enter and Down; Enter takes them. The number
    // of lines the dialog offered for that bill.
    int pick(QAbstractButton *button, const QString &sourceNo)
    {
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        if (key.isEmpty()) {
            problem(button->objectName() + QStringLiteral(" shows no key: ") + button->text());
            return -1;
        }
        return pick([key] { Press(key[0].key(), key[0].keyboardModifiers()); }, sourceNo);
    }

    // Tab from where the cursor is to the button, Space: the dialog as above.
    int pickByTab(QAbstractButton *button, const QString &sourceNo)
    {
        if (!tabTo(button))
            return -1;
        return pick([] { Press(Qt::Key_Space); }, sourceNo);
    }

    // Tab until the widget has the keyboard; lists and calendars Tab drops
    // on the way (some while the key is still being pressed) are left by
    // Escape.
    bool tabTo(QWidget *target)
    {
        QTimer dropped;
        dropped.setInterval(50);
        QObject::connect(&dropped, &QTimer::timeout, [] {
            QWidget *up = QApplication::activePopupWidget();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (!up && w != main && w->isVisible() && w->inherits("TQmPopupForm"))
                    up = w;
            if (!up)
                return;
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && up->isAncestorOf(focus) ? focus : up, Qt::Key_Escape);
        });
        dropped.start();
        QStringList path;
        for (int i = 0; i < 60; ++i) {
            if (QApplication::focusWidget() == target)
                return true;
            Press(Qt::Key_Tab);
            WaitForServer();
            WaitUntil([] { return !QApplication::activePopupWidget(); }, 5000);
            if (QWidget *active = QApplication::activeWindow(); active && !active->isVisible())
                QApplication::setActiveWindow(main);
            Reactivate(main);
            path << Describe(QApplication::focusWidget());
        }
        problem(QStringLiteral("Tab never reached %1: %2").arg(Describe(target), path.join(u',')));
        return false;
    }

    int pick(const std::function<void()> &press, const QString &sourceNo)
    {
        int offered = -1;
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<TSelectForm *>(QApplication::activeModalWidget());
            if (!dialog || offered >= 0)
                return;
            watch.stop();
            offered = 0;
            if (!WaitUntil([dialog] { return QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()); }, 5000))
                problem(QStringLiteral("the dialog came without the keyboard"));
            WaitUntil([dialog] { return dialog->SqlItem->Active(); });
            if (QApplication::focusWidget() != dialog->DBEditSearch)
                problem(QStringLiteral("the dialog opened on ") + Describe(QApplication::focusWidget()));
            Type(sourceNo);
            Press(Qt::Key_Return);
            WaitForServer();
            offered = dialog->SqlItem->RecordCount();
            for (int i = 0; i < offered; ++i) {
                Press(Qt::Key_Return, Qt::ControlModifier);
                Press(Qt::Key_Down);
            }
            if (int(dialog->DBGridQm1->marks().size()) != offered)
                problem(QStringLiteral("Ctrl+Enter marked %1 of %2 lines").arg(dialog->DBGridQm1->marks().size()).arg(offered));
            Press(Qt::Key_Return);
            if (!WaitUntil([dialog] { return !dialog->isVisible(); }, 10000)) {
                problem(QStringLiteral("Enter left the dialog open on ") + Describe(QApplication::focusWidget()));
                dialog->reject();
            }
        });
        shown->expected = [](QWidget *w) { return qobject_cast<TSelectForm *>(w) != nullptr; };
        watch.start();
        press();
        WaitUntil([&] { return offered >= 0 && !QApplication::activeModalWidget(); });
        watch.stop();
        shown->expected = {};
        if (QWidget *active = QApplication::activeWindow(); active && !active->isVisible())
            QApplication::setActiveWindow(main);
        Reactivate(main);
        if (offered < 0)
            problem(QStringLiteral("the key opened no dialog"));
        return offered;
    }

    // A source bill typed: partner, two lines, saved; its number.
    QString source(const char *item, const char *partnerCode)
    {
        QString fault;
        TQmBillData *bill = newBill(QLatin1String(item), &fault);
        if (!bill) {
            problem(fault);
            return {};
        }
        partner(bill, partnerCode);
        line(bill, {"HP001", "2"});
        line(bill, {"6923456000612", "3"});
        if (!save(bill))
            return {};
        const QString no = text(*bill->SqlMaster, "BillNo");
        closeWindows();
        return no;
    }

    // A bill of Item filled from the source bill SourceNo through the button
    // named Button; saved; its number.
    QString linked(const char *item, const char *partnerCode, const char *buttonName, const QString &sourceNo,
                   bool byTab = false, int expected = 2)
    {
        QString fault;
        TQmBillData *bill = newBill(QLatin1String(item), &fault);
        if (!bill) {
            problem(fault);
            return {};
        }
        if (partnerCode)
            partner(bill, partnerCode);
        auto *button = ui::FindChildByName<QAbstractButton>(bill, QLatin1String(buttonName));
        if (!button || !button->isVisible()) {
            problem(QStringLiteral("no button ") + QLatin1String(buttonName));
            return {};
        }
        const int offered = byTab ? pickByTab(button, sourceNo) : pick(button, sourceNo);
        if (offered != expected)
            problem(QStringLiteral("the dialog offered %1 lines of %2").arg(offered).arg(sourceNo));
        WaitForServer();
        if (bill->SqlDetail->RecordCount() != expected)
            problem(QStringLiteral("%1 lines taken").arg(bill->SqlDetail->RecordCount()));
        if (!save(bill))
            return {};
        const QString no = text(*bill->SqlMaster, "BillNo");
        closeWindows();
        return no;
    }

    // Column of each line of bill No in Table (lines in TableMx), by goods.
    QString lines(const char *table, const QString &no, const char *column)
    {
        StoredRows db(dbFile());
        QStringList out;
        for (const StoredRows::Row &r : db.rows(QStringLiteral("SELECT m.Hpbh AS hpbh, m.%1 AS v FROM %2Mx m JOIN %2 h ON h.IdenGuid=m.BillGuid "
                                                               "WHERE h.BillNo=? ORDER BY m.Hpbh")
                                                    .arg(QLatin1String(column), QLatin1String(table)),
                                                {no}))
            out << r.value(QStringLiteral("hpbh")) + u'=' + QString::number(r.value(QStringLiteral("v")).toDouble());
        if (!db.error().isEmpty())
            problem(db.error());
        return out.join(u',');
    }
};

}  // namespace walk
