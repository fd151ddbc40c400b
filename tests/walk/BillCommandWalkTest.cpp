// Every button and menu command of the bill windows pressed once, one bill
// of each family: the window opened from its command, a bill typed and saved
// by keyboard, then each button of the edit page, each item of the menus its
// buttons open (the operations menu among them) and of the lines' pop-up
// menu, then the same on the browse page, the window's close last. What a
// command opens must come to the front with the keyboard and is closed by
// its key; what it tells must be a clear message, never an SQL error nor
// "你没有权限使用此功能" for SYSTEM.

#include "WalkSupport.h"

#include "components/buttons/QmBtn.h"
#include "documents/QmBillDataFx.h"

#include <QContextMenuEvent>
#include <QSet>

using namespace walk;

namespace {

struct Entry
{
    const char *editor;
    const char *text;
};

struct CommandRow
{
    const char *group;
    const char *item;
    std::vector<Entry> header;
    // One line typed after F2, one entry per Enter; empty: no line.
    std::vector<const char *> line;
    const char *knownFault = nullptr;
};

const std::vector<CommandRow> &Families()
{
    static const std::vector<CommandRow> rows = {
        {"Sales", "NBillXs", {{"DBEditItembh", "K001"}}, {"HP001", "2"}},
        {"Sales", "NBillXsOrder", {{"DBEditItembh", "K001"}}, {"HP001", "2"}},
        {"Purchase", "NBillJH", {{"DBEditItembh", "G001"}}, {"HP001", "2"}},
        {"Purchase", "NBillJHTH", {{"DBEditItembh", "G001"}}, {"HP001", "2"}},
        {"Stock", "NBillZc", {{"DBEditCkbhTo", "原料仓"}}, {"HP001", "2"}},
        {"Stock", "NBillPdBill", {}, {"HP001", "2"}},
        {"Stock", "NBillHPPriceADJ", {}, {"HP001", "2"}},
        {"Production", "NBillCsMachining", {{"DBEditItembh", "G001"}}, {"HP001", "", "2"}},
        {"Production", "NBillPdMachStock", {}, {"HP001", "", "2"}},
        {"Money", "NBillXsPay", {{"DBEditItembh", "K001"}}, {}},
        {"Money", "NBillPayOther", {}, {}},
        {"Money", "NBillPeWage", {}, {}},
    };
    return rows;
}

// A text the clerk must never be shown for a command of the window: an
// error, a refusal of SYSTEM, or a command that is only a placeholder.
bool Fault(const QString &box)
{
    return box.startsWith(u'@') || box.contains(QStringLiteral("你没有权限使用此功能")) || box.contains(QStringLiteral("尚未完成"))
           || box.contains(QLatin1String("SQL"), Qt::CaseInsensitive) || box.contains(QLatin1String("no such "))
           || box.contains(QLatin1String("syntax error"));
}

// Commands that change which bill the window shows, or close it: pressed
// after the others of their page.
bool Late(const QString &name)
{
    static const QSet<QString> late = {
        QStringLiteral("QmBtnAuditing"), QStringLiteral("NBillAuditRe"), QStringLiteral("NBillDraft"),
        QStringLiteral("NBillVoid"),     QStringLiteral("NBillCopy"),    QStringLiteral("QmBtnPrior"),
        QStringLiteral("QmBtnNext"),     QStringLiteral("QmBtnNewBill"), QStringLiteral("QmBtnCancel"),
        QStringLiteral("QmBtnTabSwitch"), QStringLiteral("QmBtnExit"),
    };
    return late.contains(name);
}

// Commands of every bill window that still answer only that they are not
// built: each must keep answering so until it is, then comes off this list.
const QHash<QString, const char *> &KnownPlaceholders()
{
    static const QHash<QString, const char *> known;
    return known;
}

class BillCommandWalk : public ProgramSuite, public ::testing::WithParamInterface<const char *>
{
protected:
    QPointer<TQmBillData> bill;
    QSet<QString> pressed;
    QStringList told;
    QSet<QString> knownAnswered;

    bool open(const CommandRow &row)
    {
        command(QLatin1String(row.item));
        QWidget *w = nullptr;
        if (!WaitUntil([&] {
                w = front();
                return w && qobject_cast<TQmBillData *>(w);
            })) {
            problem(QStringLiteral("no bill window came to the front"));
            return false;
        }
        bill = qobject_cast<TQmBillData *>(w);
        WaitUntil([&] { return bill->SqlMaster->Active(); });
        if (!QApplication::focusWidget() || !bill->isAncestorOf(QApplication::focusWidget()))
            bill->DBGridQm1->setFocus();
        Press(Qt::Key_F5);
        WaitUntil([&] { return bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString() == QLatin1String("NEW"); }, 10000);
        for (const Entry &e : row.header) {
            auto *editor = bill->findChild<QWidget *>(QLatin1String(e.editor));
            if (!editor || !editor->isVisible())
                continue;
            QTest::mouseClick(editor, Qt::LeftButton);
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(QString::fromUtf8(e.text));
            Press(Qt::Key_Return);
        }
        if (!row.line.empty()) {
            Press(Qt::Key_F2);
            for (const char *cell : row.line) {
                Type(QString::fromUtf8(cell));
                Press(Qt::Key_Return);
                for (int i = 0; i < 3 && QApplication::focusWidget() && QApplication::focusWidget() != bill->DBGridQm1
                                && !bill->DBGridQm1->isAncestorOf(QApplication::focusWidget());
                     ++i)
                    Press(Qt::Key_Return);
            }
            Press(Qt::Key_F8);
        } else {
            Press(Qt::Key_S, Qt::AltModifier);
        }
        WaitUntil([&] {
            const QString no = bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
            return no != QLatin1String("NEW") && bill->SqlMaster->ChangeCount() == 0;
        }, 20000);
        // What the bill's saving told is the bill walk's; the commands start here.
        shown->boxes.clear();
        return true;
    }

    // The window back in front after a command opened another one.
    void backToBill()
    {
        if (!bill)
            return;
        for (QMdiSubWindow *sub : main->MdiArea->subWindowList())
            if (sub->widget() != bill.data() && sub->widget() != main->SysPath.data())
                delete sub;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != main && w->isVisible() && qobject_cast<TQmForm *>(w) && !w->isModal())
                w->close();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(bill->parentWidget()))
            main->MdiArea->setActiveSubWindow(sub);
        Reactivate(main);
        QTest::qWait(20);
    }

    // One command pressed: what it opened in front, what it told clear.
    void press(const QString &name, const std::function<void()> &how, const std::function<bool(QMenu *)> &onMenu = {})
    {
        const int boxes = shown->boxes.size();
        QString what;
        std::cout << "    pressing " << name.toStdString() << std::endl;
        for (const QString &p : opens(how, &what, onMenu, 200))
            problem(name + QStringLiteral(": ") + p);
        const QStringList said = shown->boxes.mid(boxes);
        const char *known = KnownPlaceholders().value(name, nullptr);
        for (const QString &box : said) {
            if (known && box.contains(QStringLiteral("尚未完成"))) {
                std::cout << "    " << name.toStdString() << ": known fault (" << known << ")" << std::endl;
                knownAnswered << name;
                continue;
            }
            if (Fault(box))
                problem(name + QStringLiteral(" told: ") + box);
        }

        // The clear messages are what the command answered: they are no fault.
        shown->boxes = shown->boxes.mid(0, boxes);
        told << name + QStringLiteral(" -> ") + (what.isEmpty() ? said.join(QStringLiteral(" / ")) : what);
        backToBill();
    }

    // An item of a button's menu, chosen by keyboard from the opened menu.
    void pressItem(TQmBtn *button, QAction *item)
    {
        const QString name = item->objectName().isEmpty() ? item->text() : item->objectName();
        bool chosen = false;
        const QPointer<QAction> target = item;
        press(name, [button] { button->click(); }, [&chosen, target](QMenu *menu) {
            if (!target || !menu->actions().contains(target.data()) || !target->isVisible() || !target->isEnabled())
                return false;
            chosen = true;
            menu->setActiveAction(target);
            QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
            return true;
        });
        if (chosen)
            pressed << name;
    }

    // The buttons of the page in front and the items of their menus.
    void sweepPage()
    {
        if (!bill)
            return;
        QList<QPointer<TQmBtn>> early, late;
        for (TQmBtn *b : bill->findChildren<TQmBtn *>())
            if (!bill->DBGridQm1->isAncestorOf(b) && !bill->DBGridQm2->isAncestorOf(b))
                (Late(b->objectName()) ? late : early) << b;
        for (const QList<QPointer<TQmBtn>> &part : {early, late})
            for (const QPointer<TQmBtn> &b : part) {
                // The window's close is the walk's last press.
                if (!bill || !b || !b->isVisible() || !b->isEnabled() || b->objectName() == QLatin1String("QmBtnExit"))
                    continue;
                if (b->objectName() == QLatin1String("QmBtnTabSwitch"))
                    continue;
                if (QMenu *menu = b->QmPopupMenu()) {
                    // Each item its menu shows; the menu's own state is set as it shows.
                    QList<QPointer<QAction>> items;
                    for (QAction *a : menu->actions())
                        if (!a->isSeparator() && !a->menu())
                            items << a;
                    std::stable_partition(items.begin(), items.end(), [](const QPointer<QAction> &a) { return !Late(a->objectName()); });
                    for (const QPointer<QAction> &a : items)
                        if (bill && b && a && !pressed.contains(a->objectName()))
                            pressItem(b, a);
                    continue;
                }
                const QPointer<TQmBtn> button = b;
                press(b->objectName(), [button] {
                    if (button)
                        button->click();
                });
                pressed << b->objectName();
            }
        // The lines' pop-up menu, by the keyboard's menu key.
        if (bill && bill->DBGridQm1->isVisible() && bill->DBGridQm1->PopupMenu) {
            const QList<QAction *> items = bill->DBGridQm1->PopupMenu->actions();
            for (QAction *a : items) {
                if (a->isSeparator() || a->menu() || pressed.contains(a->objectName() + QStringLiteral("@lines")))
                    continue;
                bool chosen = false;
                const QPointer<QAction> target = a;
                const QPointer<TDBGridQm> grid = bill->DBGridQm1;
                press(a->text(), [grid] {
                    if (!grid)
                        return;
                    grid->setFocus();
                    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(20, 20), grid->viewport()->mapToGlobal(QPoint(20, 20)));
                    QApplication::sendEvent(grid->viewport(), &e);
                }, [&chosen, target](QMenu *menu) {
                    if (!target || !menu->actions().contains(target.data()) || !target->isVisible() || !target->isEnabled())
                        return false;
                    chosen = true;
                    menu->setActiveAction(target);
                    QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
                    return true;
                });
                if (chosen)
                    pressed << a->objectName() + QStringLiteral("@lines");
            }
        }
    }

    void walk(const CommandRow &row)
    {
        pressed.clear();
        told.clear();
        knownAnswered.clear();
        if (!open(row))
            return;
        sweepPage();
        // The browse page, and what it offers.
        if (bill && bill->QmBtnTabSwitch && bill->QmBtnTabSwitch->isEnabled()) {
            press(QStringLiteral("QmBtnTabSwitch"), [this] { bill->QmBtnTabSwitch->click(); });
            pressed << QStringLiteral("QmBtnTabSwitch");
            sweepPage();
        }
        if (bill && bill->QmBtnExit && bill->QmBtnExit->isEnabled()) {
            const QPointer<TQmBillData> window = bill;
            press(QStringLiteral("QmBtnExit"), [this] { bill->QmBtnExit->click(); });
            if (!WaitUntil([window] { return !window || !window->isVisible(); }, 10000))
                problem(QStringLiteral("返回 left the window open"));
        }
        for (auto it = KnownPlaceholders().begin(); it != KnownPlaceholders().end(); ++it)
            if (pressed.contains(it.key()) && !knownAnswered.contains(it.key()))
                problem(it.key() + QStringLiteral(" is built now: take it off the known placeholders"));
        std::cout << "  " << row.item << ": " << pressed.size() << " commands\n    " << told.join(QStringLiteral("\n    ")).toStdString()
                  << std::endl;
        if (pressed.size() < 5)
            problem(QStringLiteral("only %1 commands could be pressed").arg(pressed.size()));
    }
};

TEST_P(BillCommandWalk, EveryCommandPressed)
{
    walkGroup(Families(), GetParam(), [this](const auto &row) { walk(row); });
}

INSTANTIATE_TEST_SUITE_P(Walk, BillCommandWalk, ::testing::Values("Sales", "Purchase", "Stock", "Production", "Money"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
