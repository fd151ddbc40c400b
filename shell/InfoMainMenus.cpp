/*
 * Module rows are read once and feed three places: the report sub-menus, the items placed directly
 * in the report menu, and the desktop's report box. The group keys decide what is queried, where a
 * row lands and how it is numbered. Object names tie the parts together: they show what is already
 * built, let the branch restriction find its targets, and carry the query name that a click opens.
 * The restriction therefore has to run after the build. The favourites menu stands apart and is
 * filled when it first pops up.
 */
#include "shell/InfoMainFr.h"

#include "core/QmApplicationFx.h"
#include "core/QmPubUtilsText.h"
#include "shell/InfoMainCommands.h"
#include "shell/InfoMainRows.h"
#include "shell/SysPathfr.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QSignalBlocker>

// The menus the main window builds from data at its first show: the tools
// of the function menu, the report menus from the module table, the
// favourite-report menu, and what a branch account set leaves visible.

using namespace infomain;

namespace {

// The report groups in the order of the report menu's sub-menus, then the
// two groups placed directly in the report menu, then the POS group.
const char *const kReportGroups[] = {
    "005NReport-000MQuoteRpt-",   "005NReport-025MBillXsOrderRpt-", "005NReport-026MBillXsRpt-",
    "005NReport-028MBillDPRpt-",  "005NReport-055MReinforce-",      "005NReport-000MBillCGRpt-",
    "005NReport-031NInven-",      "005NReport-035MAcc1Rpt-",        "005NReport-036MAcc2Rpt-",
    "005NReport-037MAcc5Rpt-",    "005NReport-050MCustomerRpt-",    "005NReport-051MHrRpt-",
    "005NReport-048MMachRpt-",    "005NReport-065MAnalysisRpt-",
};
// These two sort as 076 before 078, so the items of kGroupOther come first in the report menu.
const QString kGroupUser = QStringLiteral("005NReport-078MUser-");
const QString kGroupOther = QStringLiteral("005NReport-076MOTHER-");
const QString kGroupPos = QStringLiteral("010NPOS-");

// What stays of the stock and finance menus for a branch account set.
const char *const kBranchKeepItems[] = {"NBillDisCard", "NPDBillCon", "NBillPdBill", "NBillXs", "NBillXsTh",
                                        "NBillJHPrint", "NItem_KhdanQc", "N107", "N108", "NBillXsAdj"};

} // namespace

void TInfoMain::QmMainMenuBuild()
{
    // A call made before SysPath exists leaves the flag unset, so a later call can still do the
    // work. Once the flag is set, further calls do nothing.
    if (m_menusBuilt || !SysPath)
        return;
    m_menusBuilt = true;
    buildToolsMenu();
    buildReportMenus();
    applyOrganisationRestriction();
}

void TInfoMain::buildToolsMenu()
{
    // Without a server openRows gives an empty list, and then not even the separator is added.
    const QList<QVariantMap> tools = openRows(QStringLiteral("Select * From QmTools"));
    if (tools.isEmpty())
        return;
    if (!Item(QStringLiteral("NTools_spea"))) {
        QAction *sep = PopupMenuFunc->addSeparator();
        sep->setObjectName(QStringLiteral("NTools_spea"));
    }
    for (const QVariantMap &row : tools) {
        bool ok = false;
        // IdenCol 12 gives the item "NTools_12". A row whose IdenCol is no number, or whose item
        // is already there, is skipped.
        const qlonglong id = text(row, QStringLiteral("IdenCol")).toLongLong(&ok);
        const QString name = QStringLiteral("NTools_") + QString::number(id);
        if (!ok || Item(name))
            continue;
        QAction *a = addItem(PopupMenuFunc, name, text(row, QStringLiteral("ProgramName")));
        // Only the id is captured. The row is read again at each click, so a changed path counts
        // at once and a deleted row starts nothing.
        connect(a, &QAction::triggered, this, [id] {
            const QList<QVariantMap> rows =
                openRows(QStringLiteral("Select * FROM QmTools Where IdenCol=") + QString::number(id));
            if (rows.size() != 1)
                return;
            // The program itself is started, never a command line built from the row.
            const QString program = text(rows.first(), QStringLiteral("ProgramFile"));
            QString folder = text(rows.first(), QStringLiteral("WorkingDir"));
            // With no folder in the row the program starts in its own: "/opt/x/run" starts in
            // "/opt/x".
            if (folder.isEmpty())
                folder = QFileInfo(program).absolutePath();
            QProcess::startDetached(program, {}, folder);
        });
    }
}

void TInfoMain::buildReportMenus()
{
    QMenu *report = Menu(QStringLiteral("NReport"));
    QMenu *pos = Menu(QStringLiteral("NMenuPos"));
    QStringList groups;
    for (const char *g : kReportGroups)
        groups << QString::fromLatin1(g);
    groups << kGroupUser << kGroupOther;
    // The list drives the query, the row filter and the report box, so without a POS menu that
    // group drops out of all three.
    if (pos)
        groups << kGroupPos;

    const bool hide = optionOn(QStringLiteral("DeHideModule"));
    QString sql = QStringLiteral("SELECT a.Key_,a.Parent, a.Text, a.StopUse,a.IsStaple,a.IsNaviRptShow,a.verName,a.IdenGuid FROM QmModule a");
    // The column moduleText will ask for is added here: with a LangID of 1033 the list reads
    // "a.Text,Text1033,".
    if (!MyLocale.Chinese)
        sql.replace(QStringLiteral("a.Text,"), QStringLiteral("a.Text,Text") + QString::number(MyLocale.LangID) + u',');
    sql += QStringLiteral("\r\n");
    // A left join keeps modules that have no power row for this user. IsNull below counts them as
    // allowed, so only a stored IsChecked other than 1 hides a module.
    if (hide)
        sql += QStringLiteral("LEFT JOIN UserPower b ON b.UserID=%1 and b.PowerID='acOpen' and a.Key_= b.ModuleKey_")
                   .arg(SQLQuote(MyLocale.LoginUserID))
               + QStringLiteral("\r\n");
    sql += QStringLiteral(" WHERE (abs(a.StopUse) =0)  and A.Key_ not Like '%QyRYFDNote%'");
    if (hide)
        sql += QStringLiteral(" and IsNull(b.IsChecked,1)=1");
    QStringList conditions;
    // "and" binds tighter than "or", so the POS group's own row comes without the key pattern,
    // while its children need "mqy" in their key.
    for (const QString &g : groups)
        conditions << (g == kGroupPos ? QStringLiteral("(Parent=%1 and Key_ like %2  or Key_=%1) ").arg(SQLQuote(g), SQLQuote(QStringLiteral("%mqy%")))
                                      : QStringLiteral("(Parent=%1 or Key_=%1)").arg(SQLQuote(g)));
    sql += QStringLiteral(" and (") + conditions.join(QStringLiteral("\r\n or ")) + QStringLiteral(") ORDER BY Parent,Key_");
    QList<QVariantMap> rows = openRows(sql);
    // The loop below restarts its numbering at each change of Parent, so equal parents must be
    // neighbours. Sorting here makes that hold by QString's order, whatever collation the server
    // sorted with.
    std::stable_sort(rows.begin(), rows.end(), [](const QVariantMap &a, const QVariantMap &b) {
        const QString pa = text(a, QStringLiteral("Parent")), pb = text(b, QStringLiteral("Parent"));
        return pa != pb ? pa < pb : text(a, QStringLiteral("Key_")) < text(b, QStringLiteral("Key_"));
    });

    // A sub-menu per group of the report menu whose group row exists.
    QHash<QString, QMenu *> subMenus;
    QHash<QString, QString> groupTexts;
    for (const QVariantMap &row : rows)
        groupTexts.insert(text(row, QStringLiteral("Key_")), moduleText(row));
    for (const char *g : kReportGroups) {
        const QString key = QString::fromLatin1(g);
        // A group row that is stopped or hidden is missing from the rows. The group then gets no
        // sub-menu, and its children that have no item yet are dropped below for want of a target.
        if (!groupTexts.contains(key))
            continue;
        QMenu *sub = report->addMenu(groupTexts.value(key));
        // The sub-menu is named as the group without its order number ("MBillCGRpt").
        sub->setObjectName(key.section(u'-', 1, 1).mid(3));
        subMenus.insert(key, sub);
    }

    // All fetched rows count here, group rows too. Padding makes "&1." into " &1.", as wide as
    // "&10.", so the captions line up.
    const bool pad = rows.size() >= 10;
    QString lastParent;
    int groupCount = 0;
    int directCount = 0;
    for (const QVariantMap &row : rows) {
        const QString parent = text(row, QStringLiteral("Parent"));
        // The query also brings in the groups' own rows for their titles. A row whose Parent is
        // not in the list makes no item.
        if (!groups.contains(parent))
            continue;
        if (parent != lastParent) {
            if (lastParent == kGroupOther && parent == kGroupUser)
                report->addSeparator();
            groupCount = 0;
        }
        lastParent = parent;
        // A key ending in "-078MqySale-" gives "MqySale". A key without a "-" gives an empty name,
        // and a part of four characters or fewer gives just "M"; both are passed over.
        const QString name = reportItemName(text(row, QStringLiteral("Key_")));
        if (name.size() < 2)
            continue;
        // An item already there keeps its place and is not connected again; it only gets the new
        // caption.
        QAction *item = Item(name);
        const bool direct = parent == kGroupUser || parent == kGroupOther;
        if (!item) {
            QMenu *target = direct ? report : parent == kGroupPos ? pos : subMenus.value(parent);
            if (!target)
                continue;
            item = addItem(target, name, QString());
            connect(item, &QAction::triggered, this, [this, item] { ReportItemClick(item); });
        }
        // The direct groups share one count, as they stand in the same menu, while each sub-menu
        // starts at 1. Separator rows use up a number as well.
        const int number = direct ? ++directCount : ++groupCount;
        QString caption = moduleText(row);
        if (caption.isEmpty())
            caption = text(row, QStringLiteral("Text"));
        // A number stored in the text gives way to the running one: "12.Sales" becomes "Sales".
        // Without a dot indexOf gives -1, so the whole text stays.
        caption = caption.mid(caption.indexOf(u'.') + 1);
        if (caption != QLatin1String("-")) {
            const QString prefix = QStringLiteral("&") + QString::number(number) + u'.';
            caption = (pad ? QStringLiteral("   ").append(prefix).right(4) : prefix) + caption;
        } else {
            item->setSeparator(true);
        }
        item->setText(caption);
    }

    // The desktop's report box: the favourites, then each group with a row.
    if (SysPath) {
        SysPath->SetModuleRows(rows);
        QComboBox *box = SysPath->DBComboBoxReport;
        // Clearing and filling would signal a change of selection at several steps. Signals stay
        // blocked to the end of the scope, and the change handler is called once by hand.
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(GetLangText(QStringLiteral("InfoMain_ReportFav")), QString());
        int position = 0;
        for (const QString &g : groups) {
            // The number follows the group's place in the list, not the entries shown: the first
            // group is "2.", the third "4.", even if the second is missing.
            if (groupTexts.contains(g))
                box->addItem(QString::number(position + 2) + u'.' + groupTexts.value(g), g);
            ++position;
        }
        SysPath->DBComboBoxReportChange();
    }
}

void TInfoMain::applyOrganisationRestriction()
{
    // Both conditions are needed: a base code that is set and an account type above 1. Otherwise
    // the menus stay as built.
    if (QmApplication->SysBaseCkbh.isEmpty() || QmApplication->SysAccountType <= 1)
        return;
    // Everything is hidden first and the kept items are shown again after it; the other order
    // would hide them too.
    for (const char *menu : {"NMenuJXC", "NMenuFinance"})
        if (QMenu *m = Menu(QString::fromLatin1(menu)))
            for (QAction *a : m->actions())
                a->setVisible(false);
    for (const char *name : kBranchKeepItems)
        if (QAction *a = Item(QString::fromLatin1(name)))
            a->setVisible(true);
    // The names starting with "M" are sub-menus made by buildReportMenus. Hiding the menu's action
    // removes its entry from the parent menu, and a name not found is skipped.
    for (const char *name : {"NMenuWage", "NMenuProduce", "MBillCGRpt", "MQuoteRpt", "MAcc2Rpt", "MAcc5Rpt", "MMachRpt"})
        if (QMenu *m = Menu(QString::fromLatin1(name)))
            m->menuAction()->setVisible(false);
    for (const char *name : {"NPopBillXS", "NPopBillJH"})
        if (QAction *a = Item(QString::fromLatin1(name)))
            a->setVisible(false);
}

void TInfoMain::PopupMenuRptPopup()
{
    // Filled once and then kept. While no row came back the menu is still empty, so the next
    // pop-up asks again.
    if (!PopupMenuRpt->isEmpty())
        return;
    const QList<QVariantMap> rows = openRows(QStringLiteral("SELECT * FROM QmModule Where IsNaviRptShow =1"));
    QString lastParent;
    int recNo = 0;
    for (const QVariantMap &row : rows) {
        ++recNo;
        const QString parent = text(row, QStringLiteral("Parent"));
        if (recNo > 1 && parent != lastParent)
            PopupMenuRpt->addSeparator()->setObjectName(QStringLiteral("QSepa") + QString::number(recNo));
        lastParent = parent;
        // The "Q" keeps this item's name apart from the same module's "M" item in the report menu.
        // ReportItemClick drops the first letter, so "MqySale" and "QqySale" both open "qySale".
        QAction *a = addItem(PopupMenuRpt, QStringLiteral("Q") + reportItemName(text(row, QStringLiteral("Key_"))).mid(1),
                             moduleText(row));
        connect(a, &QAction::triggered, this, [this, a] { ReportItemClick(a); });
    }
}

void TInfoMain::ReportItemClick(QAction *item)
{
    // Favourite items with the caption "-" are not turned into separators, so the text is tested
    // as well.
    if (item->isSeparator() || item->text() == QLatin1String("-"))
        return;
    const TPlaceholderCaption placeholder(QStringLiteral("TQmQuery"), item->text());
    MainOpeners().QmQueryByName(item->objectName().mid(1), 6);
}

