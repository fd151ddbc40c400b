// Every window comes to the front with the keyboard, whichever way the clerk
// opens it: each item of the tool bar's menus and each of its buttons, each
// picture button of every page of the navigation desktop, and the buttons of
// windows that open another window (a list's record dialog, a bill's linked
// bills). A modal window that comes first must have the keyboard too; it is
// closed by its key, a query's condition dialog by starting its search.

#include "WalkSupport.h"

#include "components/buttons/ImageBtn.h"
#include "documents/QmBillDataFx.h"
#include "documents/QmItemDataFx.h"
#include "shell/InfoMainCommands.h"

#include <QCheckBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>

#include <deque>

using namespace walk;

namespace {

struct OpenRow
{
    const char *group;
    const char *item;
    const char *knownFault = nullptr;
    std::function<void()> press;
    std::function<bool(QMenu *)> onMenu;
};

// Texts of the rows made while the walk runs live as long as the program.
const char *Keep(const QString &text)
{
    static std::deque<QByteArray> texts;
    texts.push_back(text.toUtf8());
    return texts.back().constData();
}

// Ways of opening that still fail, by row.
const char *KnownFault(const QString &item)
{
    static const QHash<QString, const char *> faults = {
    };
    return faults.value(item, nullptr);
}

// A menu's item chosen as by the keyboard: the item made current, Enter.
// Enter goes a moment later, so that what the item opens is looked at by
// the walk, not inside its look at the menu.
std::function<bool(QMenu *)> Choose(QAction *item)
{
    return [item = QPointer<QAction>(item)](QMenu *menu) {
        if (!item || !menu->actions().contains(item.data()))
            return false;
        menu->setActiveAction(item);
        QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
        return true;
    };
}

// A header entry typed before a window's button is pressed.
struct Entry
{
    const char *editor;
    const char *text;
};

// A window's button that opens another window: the window's command, its
// header entries, the button's key.
struct ButtonRow
{
    const char *item;
    const char *command;
    std::vector<Entry> header;
    int key;
    Qt::KeyboardModifiers modifiers = Qt::AltModifier;
    const char *knownFault = nullptr;
};

const std::vector<ButtonRow> &Buttons()
{
    static const std::vector<ButtonRow> rows = {
        {"NItem_Khdan:Alt+B", "NItem_Khdan", {}, Qt::Key_B},
        {"NItem_Hpdan:Alt+B", "NItem_Hpdan", {}, Qt::Key_B},
        {"NBillXsPay:Alt+L", "NBillXsPay", {{"DBEditItembh", "K001"}}, Qt::Key_L},
        {"NBillJHPay:Alt+L", "NBillJHPay", {{"DBEditItembh", "G001"}}, Qt::Key_L},
        {"NBillJH:Alt+L", "NBillJH", {{"DBEditItembh", "G001"}}, Qt::Key_L},
        {"NBillXsOrder:Alt+L", "NBillXsOrder", {{"DBEditItembh", "K001"}}, Qt::Key_L},
        {"NBillXsTh:Alt+L", "NBillXsTh", {{"DBEditItembh", "K001"}}, Qt::Key_L},
        {"NBillJHTH:Alt+L", "NBillJHTH", {{"DBEditItembh", "G001"}}, Qt::Key_L},
        {"NBillXs:Alt+O", "NBillXs", {{"DBEditItembh", "K001"}}, Qt::Key_O},
    };
    return rows;
}

class OpeningWalk : public ProgramSuite, public ::testing::WithParamInterface<const char *>
{
protected:
    // One press, and what it opened must be in front with the keyboard.
    void walk(const OpenRow &row)
    {
        QString what;
        problems << opens(row.press, &what, row.onMenu);
        if (what.isEmpty() && problems.isEmpty() && shown->all().isEmpty())
            problem(QStringLiteral("nothing opened"));
        std::cout << "  " << row.item << " -> " << what.toStdString() << std::endl;
    }

    // The tool bar: the items of its two menus, its two buttons.
    static std::vector<OpenRow> toolBarRows()
    {
        std::vector<OpenRow> rows;
        for (QToolButton *button : {main->ToolButtonFunc, main->ToolBtnRpt}) {
            QMenu *menu = button->menu();
            // The report menu is filled as it first shows.
            Q_EMIT menu->aboutToShow();
            for (QAction *a : menu->actions()) {
                // An item the command table gives no window has nothing to bring up.
                const TMainCommand *c = FindMainCommand(a->objectName());
                if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || a->menu() || (c && c->Kind == TOpenerKind::Nothing))
                    continue;
                const QString name = a->objectName();
                rows.push_back({"Toolbar", Keep(button->objectName() + u':' + name), KnownFault(name),
                                [button] { button->click(); }, Choose(a)});
            }
        }
        for (QToolButton *button : {main->ToolButtonWarn, main->ToolButtonBill})
            rows.push_back({"Toolbar", Keep(button->objectName()), KnownFault(button->objectName()),
                            [button] { button->click(); }, {}});
        return rows;
    }

    // A page of the navigation desktop: its picture buttons, one after the other.
    static std::vector<OpenRow> desktopRows(const QString &page)
    {
        std::vector<OpenRow> rows;
        TSysPath *desktop = main->SysPath;
        auto *pageButton = ui::FindChildByName<TImageBtn>(desktop->QmPanelLeft, QStringLiteral("ImgBtn") + page);
        QWidget *sheet = pageButton ? desktop->PageOf(pageButton) : nullptr;
        if (!sheet)
            return rows;
        const QString group = QStringLiteral("Desktop") + page;
        for (TImageBtn *b : sheet->findChildren<TImageBtn *>()) {
            if (b->QmAlias.isEmpty() || b->isHidden())
                continue;
            const QPointer<TImageBtn> button = b;
            const QPointer<TImageBtn> pageKey = pageButton;
            rows.push_back({Keep(group), Keep(page + u':' + b->QmAlias), KnownFault(b->QmAlias), [button, pageKey] {
                                QTest::mouseClick(pageKey, Qt::LeftButton);
                                if (button && button->isVisible())
                                    QTest::mouseClick(button, Qt::LeftButton);
                            }, {}});
        }
        return rows;
    }

    // A window's button: the window opened from its command, a new bill
    // where it is a bill with its header typed, then the button's key.
    std::vector<OpenRow> buttonRows()
    {
        std::vector<OpenRow> rows;
        for (const ButtonRow &b : Buttons())
            rows.push_back({"Buttons", b.item, b.knownFault, [this, &b] { pressButtonOf(b); }, {}});
        return rows;
    }

    void pressButtonOf(const ButtonRow &b)
    {
        command(QLatin1String(b.command));
        QWidget *w = nullptr;
        if (!WaitUntil([&] {
                w = front();
                return w && w != main->SysPath.data() && !QApplication::activeModalWidget();
            })) {
            problem(QStringLiteral("the window of the button did not open"));
            return;
        }
        if (auto *bill = qobject_cast<TQmBillData *>(w)) {
            WaitUntil([&] { return bill->SqlMaster->Active(); });
            Press(Qt::Key_F5);
            WaitUntil([&] {
                return bill->SqlMaster->Active()
                       && bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString() == QLatin1String("NEW");
            }, 10000);
            for (const Entry &e : b.header) {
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
        }
        if (auto *list = qobject_cast<TQmItemData *>(w))
            WaitUntil([list] { return list->SqlItem->Active(); });
        // A list opens for browsing: Alt+E starts editing, and its new record.
        if (auto *list = qobject_cast<TQmItemData *>(w); list && !list->QmBtnAddNew->isEnabled() && list->DBCheckBoxEditState
                                                            && list->DBCheckBoxEditState->isVisible()) {
            Press(Qt::Key_E, Qt::AltModifier);
            WaitUntil([list] { return list->QmBtnAddNew->isEnabled(); }, 5000);
        }
        // A list's new record is the key of its records' grid.
        if (auto *list = qobject_cast<TQmItemData *>(w))
            list->DBGridQm1->setFocus();
        WaitForServer();
        if (QWidget *focus = QApplication::focusWidget(); !focus || !w->isAncestorOf(focus))
            problem(QStringLiteral("the window lost the keyboard to ") + Describe(focus));
        // The opening is what the walk looks at: the key inside it.
        QString what;
        problems << opens([&b] { Press(b.key, b.modifiers); }, &what);
        if (what.isEmpty() && shown->all().isEmpty())
            problem(QStringLiteral("the key opened nothing"));
        std::cout << "  " << b.item << " -> " << what.toStdString() << std::endl;
    }
};

TEST_P(OpeningWalk, ComesToTheFrontWithTheKeyboard)
{
    const QString group = QLatin1String(GetParam());
    std::vector<OpenRow> rows;
    if (group == QLatin1String("Toolbar"))
        rows = toolBarRows();
    else if (group == QLatin1String("Buttons"))
        rows = buttonRows();
    else
        rows = desktopRows(group.mid(int(std::strlen("Desktop"))));
    if (group == QLatin1String("Buttons")) {
        walkGroup(rows, GetParam(), [](const OpenRow &row) { row.press(); });
        return;
    }
    walkGroup(rows, GetParam(), [this](const OpenRow &row) { walk(row); });
}

INSTANTIATE_TEST_SUITE_P(Walk, OpeningWalk,
                         ::testing::Values("Toolbar", "DesktopMain", "DesktopInv", "DesktopPDMach", "DesktopBase",
                                           "DesktopSet", "Buttons"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
