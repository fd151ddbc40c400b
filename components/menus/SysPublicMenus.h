#pragma once

#include <QDate>
#include <QString>

#include <vector>

class QAction;
class QMenu;
class QWidget;

// The pop-up menus every window borrows from the shared-services form: the
// grid's right-click menu, the period and month menus, the quick-warning
// menu, the bill operations and the add-ons. Made on the form once it
// exists; each command acts on the active window or control. They are the
// controls' menu provider (components/MenuProvider.h).
void InstallSharedMenus();
// The menu of that name on the shared-services form (made first when
// missing); nullptr without the form.
QMenu *SharedMenu(const QString &name);

// The last day of Month in the year of Current (the month item's date).
QDate MonthItemDate(const QDate &current, int month);

// One condition the quick-warning menu writes into its query's filter rows.
struct TWarnCondition {
    QString field;
    QString text;
    QString value;
    QString qryType;
    bool operator==(const TWarnCondition &) const = default;
};
// The data-set name and the conditions of a quick-warning item, for the
// working date, the warning days of its QmWarnSet row and the last closing date.
QString QuickWarnDataSet(const QString &itemName);
std::vector<TWarnCondition> QuickWarnConditions(const QString &itemName, const QDateTime &workDate, int days,
                                                const QDateTime &accountDateMax);

// The operation items of a bill window's menu that nothing handles yet say
// so when chosen. A handler that binds an item later disconnects it first
// (or sets the action's "QmBound" property) so the notice stays silent.
void BindOperationPlaceholders(QMenu *menu);
// The stock-taking terminal: runs its receiver program from the program
// folder and returns the data file it left; raises the terminal's messages.
QString StockTerminalReceive(const QString &programFolder);
// Says that Caption's window or command is not built yet.
void ShowNotBuilt(const QString &caption);
