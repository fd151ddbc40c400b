/*
 * Runs printable reports from templates kept in a database table, with a cache file for each on
 * disk. A click in the print menu leads to QmReportExecute, which fetches the template through
 * QmReportGet, loads it into the one engine, then prints, previews or opens the designer. While
 * pages are built the engine calls back into the begin, end, band and value handlers. The template
 * row stays open during a run because saving writes into it. The sort and filter replaced in the
 * counting pass are put back when the final pass ends, so both handlers must stay in step.
 */
#include "core/SysPublicReport.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsSys.h"
#include "core/QmPubUtilsText.h"
#include "core/RM_UserFunctions.h"
#include "core/SysPublicFx.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QPrinter>
#include <QStandardPaths>

// Cleared at the start of each pass and set by reportBeforePrint, so its value belongs to the pass
// now running.
bool RptRagPrintEmpty = false;
// The sort the template's RptOrder asks for; empty when it names none or when the linked data set
// is not a TDataSetQm.
QString RptDetailSort;
// The detail's own sort while the report's sort is in force. Empty means there was none to keep,
// and reportEndDoc then clears the sort instead.
QString RptDetailSortSaved;
// The row the user stood on, so that the cursor can return there after the report has walked
// through the data.
db::Bookmark RptBookmark;

namespace {

// 1999-12-30: the age of a template that is not in the cache.
const QDateTime kNoCacheAge(QDate(1999, 12, 30), QTime(0, 0));

// Values a user without the cost right sees as 0, and those hidden from a
// user who may not see suppliers.
const char *const kCostFields[] = {"CostPrice", "D_JH",      "D_Cost_Price", "j_jeml",   "j_jeml2",    "J_JECost", "J_JECostSUM",
                                   "j_jemlsum", "j_jeml2sum", "D_PriceJh",   "J_KCJE",   "D_JHPrice", "RateMl"};
const char *const kSupplierFields[] = {"GysMaster", "GysMasterMc", "GysItemmc", "HpVendorBh", "bz_hpdan", "bz_gysdan", "sccd"};
// Ties a field name to the member of TQmPower that hides it: where the flag is set, reportGetValue
// answers 0.
struct PriceFlag {
    const char *field;
    bool TQmPower::*flag;
};
// D_JH is also listed in kCostFields, so either the missing cost right or this flag is enough to
// turn it into 0.
const PriceFlag kPriceFlags[] = {
    {"D_JH", &TQmPower::D_JH},       {"D_SJ0", &TQmPower::D_SJ0},           {"D_SJ1", &TQmPower::D_SJ1},
    {"D_SJ2", &TQmPower::D_SJ2},     {"D_SJ3", &TQmPower::D_SJ3},           {"D_SJ4", &TQmPower::D_SJ4},
    {"D_SJ5", &TQmPower::D_SJ5},     {"D_CXDJ", &TQmPower::D_CXDJ},         {"D_SJMember", &TQmPower::D_SJMember},
    {"D_SJDN", &TQmPower::D_SJDN},   {"D_SJUP", &TQmPower::D_SJUP},
};

// N is deduced from the array, so a list can grow without a count to maintain. Case is ignored
// because reportGetValue passes names in upper case while the lists are in mixed case.
template <size_t N>
bool inArray(const QString &name, const char *const (&list)[N])
{
    for (const char *n : list)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gives null both for a null pointer and for a data set of another class, so callers need one test
// for the two cases.
TDataSetQm *asQm(db::DataSet *ds)
{
    return dynamic_cast<TDataSetQm *>(ds);
}

// The window a report prints for, as its user knows it.
QString reportCaption(db::DataSet *linked, const QString &type)
{
    // The window is found as the parent of the data set. When that parent is not a widget or has a
    // blank title, the report type stands in.
    const TDataSetQm *ds = asQm(linked);
    const auto *form = ds ? qobject_cast<const QWidget *>(ds->parent()) : nullptr;
    const QString title = form ? form->windowTitle().trimmed() : QString();
    return title.isEmpty() ? type : title;
}

// The first top-level QMainWindow, or null when there is none; QmReportExecute has to cope with
// null.
QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return nullptr;
}

// The text can hold a bare Or, as in " RptLangId=2052 Or RptLangId=0", so a caller must put it in
// brackets before joining it to other conditions with and.
QString langCondition()
{
    QString c = QStringLiteral(" RptLangId=") + QString::number(MyLocale.LangID);
    if (MyLocale.LangID == 2052)
        c += QStringLiteral(" Or RptLangId=0");
    return c;
}

}  // namespace

// ---- the report ------------------------------------------------------------

void TRMReportQm::LoadFromStream(const QByteArray &bytes)
{
    // Runs before the bytes are read, so this hook sees the engine without the new template.
    if (OnLoadReportBefore)
        OnLoadReportBefore(*this);
    loadFromBytes(bytes);
}

void RegisterReportFunctions()
{
    TMyFunctionLibrary::Register();
    // QmGetUnitPack(units, factors, quantity, level) and friends: the quantity
    // as packs of the goods' units.
    report::registerGlobalFunction(QStringLiteral("QmGetUnitPack"), [](const QString &, const std::vector<db::Variant> &a, db::Variant &r) {
        if (a.size() < 4)
            return false;
        // A template passes the quantity third and the level fourth, while the helper wants the
        // level before the quantity; hence a[3] comes ahead of a[2]. With fewer than four
        // arguments the function reports failure and leaves r alone.
        r = db::Variant(QtyToPackText(a[0].toString(), a[1].toString(), a[3].toInt(), true, a[2].toDouble()));
        return true;
    });
    report::registerGlobalFunction(QStringLiteral("QmGetUnitSl"), [](const QString &, const std::vector<db::Variant> &a, db::Variant &r) {
        if (a.size() < 4)
            return false;
        QString s = QtyToPackText(a[0].toString(), a[1].toString(), a[3].toInt(), false, a[2].toDouble());
        // An empty text becomes "0" here, whereas QmGetUnitPack hands the empty text on.
        r = db::Variant(s.isEmpty() ? QStringLiteral("0") : s);
        return true;
    });
    report::registerGlobalFunction(QStringLiteral("QmGetUnitPrice"), [](const QString &, const std::vector<db::Variant> &a, db::Variant &r) {
        if (a.size() < 4)
            return false;
        r = db::Variant(QtyToPieceText(a[0].toString(), a[1].toString(), a[3].toInt(), a[2].toDouble()));
        return true;
    });
}

// Wires the links, the engine's callbacks and the menu together. The lambdas capture this, so the
// engine may not call them once this object is gone.
TSysPublicReport::TSysPublicReport(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("SysPublicReport"));
    RMDBMaster = {QStringLiteral("RMDBMaster"), QStringLiteral("SqlMaster"), nullptr, true, false};
    RMDBDetail = {QStringLiteral("RMDbDetail"), QStringLiteral("SqlDetail"), nullptr, false, false};
    RMDBBillAcc = {QStringLiteral("RMDBBillAcc"), QStringLiteral("SQLBillAcc"), nullptr, true, true};
    RMDBSil = {QStringLiteral("RMDBSil"), QStringLiteral("SQLSil"), nullptr, false, false};
    RMDBBarcode = {QStringLiteral("SqlBarcode"), QStringLiteral("SqlBarcode"), nullptr, false, true};
    for (report::ReportDataLink *l : {&RMDBMaster, &RMDBDetail, &RMDBBillAcc, &RMDBSil, &RMDBBarcode})
        RMReportQm1.addLink(l);
    // A pointer to the member, so a data set assigned to RMDBDetail later is the one that
    // ReportType and QmReportExecute see without further wiring.
    RMReportQm1.dataLink = &RMDBDetail;
    RMReportQm1.PreviewFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    RMReportQm1.onBeginDoc = [this](report::ReportEngine &, bool finalPass) { reportBeginDoc(finalPass); };
    RMReportQm1.onEndDoc = [this](report::ReportEngine &, bool finalPass) { reportEndDoc(finalPass); };
    RMReportQm1.onBeforePrintBand = [this](report::ReportEngine &, const report::Band &b) { reportBeforePrint(b); };
    RMReportQm1.onGetValue = [this](const QString &request, db::Variant &v) { reportGetValue(request, v); };
    // The hook is looked up when a load ends, not now, so PrintRowsOfWindow can exchange it for
    // each window. A load that ends while the engine is busy does not call it.
    RMReportQm1.onAfterLoad = [this](report::ReportEngine &) {
        if (!RMReportQm1.busy() && RMReportQm1.OnLoadReportAfter)
            RMReportQm1.OnLoadReportAfter(RMReportQm1);
    };
    // Kept as a callable because two paths use it: the designer's save and the save of a template
    // that was changed while loading.
    RMDesigner1SaveReport = [this](TRMReportQm &r, bool saveAs, bool &saved) { DesignerSaveReport(r, saveAs, saved); };
    RegisterReportFunctions();

    struct Item {
        QAction *TSysPublicReport::*slot;
        const char *name;
        const char *caption;
        // For the items wired to NReportClick this is the mode QmReportExecute reads back: 0
        // prints at once, 1 previews, 5 opens the designer. The remaining items have handlers of
        // their own or none.
        int tag;
    };
    const Item items[] = {
        {&TSysPublicReport::NReportPrint, "NReportPrint", "直接打印(&P)", 0},
        {&TSysPublicReport::NReportPreview, "NReportPreview", "打印预览(&V)", 1},
        {&TSysPublicReport::NReportExcel1, "NReportExcel1", "导出成文件(&E)", 3},
        {&TSysPublicReport::NReportExcel2, "NReportExcel2", "导出成EXECL", 0},
        {&TSysPublicReport::N13, "N13", "-", 0},
        {&TSysPublicReport::NReportDesi, "NReportDesi", "修改默认格式", 5},
        {&TSysPublicReport::NReportManager, "NReportManager", "打印格式管理", 0},
        {&TSysPublicReport::NPMenuPrintSepar2, "NPMenuPrintSepar2", "-", 0},
    };
    PMenuPrint = new QMenu();
    PMenuPrint->setObjectName(QStringLiteral("PMenuPrint"));
    for (const Item &it : items) {
        auto *a = new QAction(QString::fromUtf8(it.caption), PMenuPrint);
        a->setObjectName(QLatin1String(it.name));
        a->setProperty("Tag", it.tag);
        a->setSeparator(qstrcmp(it.caption, "-") == 0);
        PMenuPrint->addAction(a);
        this->*it.slot = a;
    }
    PMenuPrint->setDefaultAction(NReportPrint);
    NReportMore = new QMenu(QStringLiteral("更多报表格式..."), PMenuPrint);
    NReportMore->setObjectName(QStringLiteral("NReportMore"));
    NReportMore->menuAction()->setObjectName(QStringLiteral("NReportMore"));
    // Stays hidden until QmPrintConPopup finds more than five templates for a type.
    NReportMore->menuAction()->setVisible(false);
    PMenuPrint->addMenu(NReportMore);
    for (QAction *a : {NReportPrint, NReportPreview, NReportDesi})
        connect(a, &QAction::triggered, this, [this, a] { NReportClick(a); });
    connect(NReportExcel1, &QAction::triggered, this, [this] { NReportExcel1Click(); });
    connect(NReportExcel2, &QAction::triggered, this, [this] { NReportExcel2Click(); });
    connect(NReportManager, &QAction::triggered, this, [this] {
        if (ShowReportMan)
            ShowReportMan();
    });
}

TSysPublicReport::~TSysPublicReport()
{
    // The menu was created without a parent, so it is freed here; its actions and the submenu are
    // its children and go with it.
    delete PMenuPrint;
}

// Gives the one data set that holds the current template row: the shared one of SysPublic when it
// exists, otherwise a child made on the first call and found again by its name. The const_cast is
// needed because the child takes this object as its owner.
TDataSetQm *TSysPublicReport::rptDesi() const
{
    if (SysPublic && SysPublic->SqlRptDesi)
        return SysPublic->SqlRptDesi;
    auto *own = findChild<TDataSetQm *>(QStringLiteral("SqlRptDesi"));
    if (!own)
        own = new TDataSetQm(const_cast<TSysPublicReport *>(this), QStringLiteral("SqlRptDesi"));
    // The report outlives a login: its templates come from the session's server now.
    if (own->RemoteServer && own->RemoteServer != DefaultRemoteServer) {
        // Closed before it changes servers, so no row from the earlier server stays in it.
        own->Close();
        own->RemoteServer = DefaultRemoteServer;
        own->ProviderName = DefaultProviderName;
    }
    return own;
}

// The object name of the linked data set's parent, which is also the RptType key in the store.
// Renaming that object therefore cuts it off from its saved templates. Empty when there is no
// link, no TDataSetQm or no parent.
QString TSysPublicReport::ReportType() const
{
    auto *ds = asQm(RMReportQm1.dataLink ? RMReportQm1.dataLink->dataSet : nullptr);
    if (!ds || !ds->parent())
        return QString();
    return ds->parent()->objectName().trimmed();
}

// ---- the print menu -----------------------------------------------------------

void TSysPublicReport::QmPrintConPopup(QObject *)
{
    // Rebuilds the template items for the current type. The fixed print, preview and design items
    // also get the default template's name in their status tip, which is where NReportClick reads
    // it.
    const QString type = ReportType();
    if (type.isEmpty())
        return;
    QString cond;
    // The SYSDEV login gets the templates of all languages and versions. For others the language
    // test sits in its own brackets, because its OR would otherwise undo the test on the type.
    if (MyLocale.LoginUserID.toUpper() != u"SYSDEV")
        cond = QStringLiteral(" and (") + QStringLiteral(" RptLangid=") + QString::number(MyLocale.LangID)
            + (MyLocale.LangID == 2052 ? QStringLiteral(" OR RptLangId=0") : QString()) + QStringLiteral(")")
            + QStringLiteral(" and (RptVerName=") + SQLQuote(RptVerName) + QStringLiteral(" OR RptVerName='')");
    const QString db = QmApplication->PiUseSelfReportStyle ? MyLocale.AccountDataBase : QStringLiteral("AccMaster");
    // A data set of its own, so that listing the names does not disturb the row held by the one
    // from rptDesi.
    TDataSetQm reports(nullptr, QStringLiteral("SQLReportsOfType"));
    TDataSetQm *q = &reports;
    OpenSQL(QStringLiteral("Select RPTNAME,RptDefa From  ") + db + QStringLiteral(".dbo.QmSysReport WHERE RPTTYPE =") + SQLQuote(type) + cond, q);

    // actions() returns a copy of the list, so items can be removed and deleted while the loop
    // goes over it.
    for (QAction *a : NReportMore->actions()) {
        NReportMore->removeAction(a);
        delete a;
    }
    const QList<QAction *> all = PMenuPrint->actions();
    // What follows the second separator was added by an earlier call and is deleted, except for
    // the submenu's action, which is permanent.
    const qsizetype from = all.indexOf(NPMenuPrintSepar2) + 1;
    for (qsizetype i = from; i < all.size(); ++i)
        if (all[i] != NReportMore->menuAction()) {
            PMenuPrint->removeAction(all[i]);
            delete all[i];
        }

    QString defaultName;
    int n = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        ++n;
        const QString name = q->GetFieldValue(QStringLiteral("RptName")).toString();
        // The third template reads "&3.Name", so its digit is the access key. The owner is the
        // menu the item will sit in: the print menu for the first five, the submenu from the sixth
        // on.
        auto *item = new QAction(QStringLiteral("&%1.%2").arg(n).arg(name), n <= 5 ? static_cast<QObject *>(PMenuPrint) : NReportMore);
        item->setObjectName(QStringLiteral("UserRpt%1").arg(n));
        item->setToolTip(name);
        // The plain name is kept here because the item's text also carries the number and the
        // ampersand; a click passes this tip on as the template name.
        item->setStatusTip(name);
        // The mode for QmReportExecute: choosing a named template previews it.
        item->setProperty("Tag", 1);
        connect(item, &QAction::triggered, this, [this, item] { NReportClick(item); });
        // Inserted ahead of the submenu, so the submenu remains the last entry.
        if (n <= 5)
            PMenuPrint->insertAction(NReportMore->menuAction(), item);
        else
            NReportMore->addAction(item);
        // The first row is the default until a row marked RptDefa replaces it; with several
        // marked, the last one wins. With no rows the name stays empty and QmReportGet chooses.
        if (n == 1)
            defaultName = name;
        if (q->GetFieldValue(QStringLiteral("RptDefa")).toBool())
            defaultName = name;
    }
    // With seven templates, five stand in the menu and two in the submenu, which then shows.
    NReportMore->menuAction()->setVisible(n > 5);
    for (QAction *a : {NReportPrint, NReportPreview, NReportDesi}) {
        a->setToolTip(defaultName);
        a->setStatusTip(defaultName);
    }
}

void TSysPublicReport::QmReportSetPower(bool acEditRpt, bool acExportFile)
{
    NReportDesi->setVisible(acEditRpt);
    NReportDesi->setEnabled(acEditRpt);
    NReportManager->setVisible(acEditRpt);
    // Either the window's own export right or the application-wide one is enough.
    const bool exportOn = acExportFile || QmApplication->PrQmIsAllowExportExcel;
    NReportExcel1->setVisible(exportOn);
    NReportExcel1->setEnabled(exportOn);
    NReportExcel2->setVisible(NReportExcel1->isVisible());
    NReportExcel2->setEnabled(NReportExcel1->isEnabled());
    // The preview's save and Excel buttons follow the same right, since QmReportExecute copies
    // this flag into the preview options.
    RMReportQm1.PreviewSaveButtons = NReportExcel1->isVisible();
}

void TSysPublicReport::ShowPrintMenu(QWidget *button)
{
    // The menu is filled before it opens, so it lists the templates of the window that is linked
    // now.
    QmPrintConPopup(button);
    PMenuPrint->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
}

void TSysPublicReport::NReportClick(QAction *item)
{
    // A printer index of -1 fails the range check in QmReportExecute, so the printer named in the
    // template stays.
    QmReportExecute(item, item->statusTip(), -1);
}

// ---- the template store ---------------------------------------------------------

QString TSysPublicReport::ReportTable(bool vDesiReport) const
{
    // Offline the table name has no catalogue in front, and vDesiReport makes no difference.
    if (!MyLocale.isOnline)
        return QStringLiteral("QmSysReport");
    QString db = QmApplication->PiUseSelfReportStyle ? MyLocale.AccountDataBase : QStringLiteral("AccMaster");
    // The catalogue for design reports takes precedence over both the account set's and the shared
    // one.
    if (vDesiReport)
        db = QStringLiteral("TempUpSpRpt");
    return db + QStringLiteral(".dbo.QmSysReport");
}

// The characters a file name may not hold are dropped: type "A" with name "B/C" gives "A-BC.rmf".
QString TSysPublicReport::ReportCacheFile(const QString &RptType, const QString &RptName) const
{
    QString name = RptType + u'-' + RptName;
    for (QChar c : QStringLiteral("\"*/:<>?\\|"))
        name.remove(c);
    // Follows the same switch as ReportTable, so an account set's own templates and the shared
    // ones are cached in different folders.
    const QString folder = QmApplication->PiUseSelfReportStyle ? MyLocale.AccountCachePath + QStringLiteral("ReportStyle/")
                                                                : MyLocale.TempPath + QStringLiteral("AccMaster/");
    return folder + name + QStringLiteral(".rmf");
}

void TSysPublicReport::writeCacheFile(const QString &file, const QByteArray &bytes, const QDateTime &editTime)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;  // the cache is a convenience: the template itself came through
    f.write(bytes);
    f.flush();  // a later flush would stamp the file with the present time
    // The file takes the row's edit time as its own, because QmReportGet compares the two to
    // decide whether the cached copy is current.
    if (editTime.isValid())
        f.setFileTime(editTime, QFileDevice::FileModificationTime);
}

// Returns the template's bytes unpacked, from the database or from the cache file, or nullopt when
// neither has them. On return the data set from rptDesi is open on the row, and callers go on to
// read the name, the order and the key from it.
std::optional<QByteArray> TSysPublicReport::QmReportGet(const QString &RptType, QString RptName, bool vDesiReport, bool vFromTemp)
{
    const QString table = ReportTable(vDesiReport);
    // Without a name the template marked as default is taken, and failing that whichever matching
    // row the server returns first.
    if (RptName.isEmpty()) {
        const QString cond = QStringLiteral("RptType=") + SQLQuote(RptType) + QStringLiteral(" and ") + u'(' + langCondition() + u')'
            + QStringLiteral(" and ") + QStringLiteral("(RptVerName=%1 Or RptVerName='')").arg(SQLQuote(RptVerName));
        RptName = GetSQLValue(QStringLiteral("Select RptName FROM ") + table + QStringLiteral(" WHERE ") + cond + QStringLiteral(" and ")
                              + QStringLiteral("RptDefa =1"))
                      .toString();
        if (RptName.isEmpty())
            RptName = GetSQLValue(QStringLiteral("Select Top 1 RptName FROM ") + table + QStringLiteral(" WHERE ") + cond).toString();
    }
    QString cacheFile;
    // This value stands for "no cache file"; a design report keeps it because it is neither read
    // from nor written to the cache.
    QDateTime age = kNoCacheAge;
    if (!vDesiReport) {
        cacheFile = ReportCacheFile(RptType, RptName);
        const QFileInfo fi(cacheFile);
        if (fi.exists())
            age = fi.lastModified();
    }
    QString sql = QStringLiteral("Select RptType,RptName,RptOrder,RptBuildName,RptBuildTime,RptEditName, RptEditTime,RptMemo2");
    // Appended to the column name, this makes "RptMemo2=case ... end", so the column comes back
    // null when the row's edit time equals the file's. If both say 10:20:30 the template is not
    // sent again. Convert style 20 cuts the row's time to whole seconds, matching the text made
    // from the file's age.
    if (!vDesiReport && !vFromTemp)
        sql += QStringLiteral("=case when CAST( CONVERT(NVARCHAR(50),RptEditTime,20) AS Datetime) ='") + DateTimeToStrStd(age)
            + QStringLiteral("' then null else RptMemo2 end");
    sql += QStringLiteral(",") + QStringLiteral("IdenGuid") + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ")
        + QStringLiteral("RptType=") + SQLQuote(RptType) + QStringLiteral(" and ") + QStringLiteral("RptName=") + SQLQuote(RptName);
    TDataSetQm *desi = rptDesi();
    // Drops the stamping hook an earlier run left; the run and the save set it again.
    desi->BeforePost = nullptr;
    desi->Close();
    desi->SQLGet(sql);
    const db::Variant memo = desi->IsEmpty() ? db::Variant() : desi->FieldByName(QStringLiteral("RptMemo2")).value();
    if (!memo.isNull()) {
        // The row holds the template packed and the cache file holds it unpacked, so a cached file
        // is returned below just as it was read.
        QByteArray bytes = memo.toBytes();
        DecompressStream(bytes);
        if (!vDesiReport)
            writeCacheFile(cacheFile, bytes, desi->FieldByName(QStringLiteral("RptEditTime")).value().toQDateTime());
        return bytes;
    }
    // A null memo with a cache file present leads here. That also happens when no row was found,
    // which is why QmReportExecute tests the row as well as the bytes.
    if (age > kNoCacheAge) {
        QFile f(cacheFile);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
    }
    return std::nullopt;
}

void TSysPublicReport::rptDesiBeforePost()
{
    TDataSetQm *desi = rptDesi();
    // Whole seconds: the cache file's age is compared with the stamp to the
    // second, and a stored datetime keeps only 1/300 s, so a stamp with its
    // milliseconds would come back other than the file's time.
    QDateTime stamp = db::daysToDateTime(QmServerTime());
    // A server time of 10:20:30.457 loses its 457 ms and is stored as 10:20:30.
    stamp = stamp.addMSecs(-stamp.time().msec());
    const db::Variant now = db::Variant::fromDateTime(stamp);
    const db::Variant user(MyLocale.LoginUserID);
    // A new row gets the build stamp and leaves the edit stamp alone; a changed row does the
    // opposite.
    if (desi->State() == db::DataSetState::Insert) {
        desi->FieldByName(QStringLiteral("RptBuildName")).setValue(user);
        desi->FieldByName(QStringLiteral("RptBuildTime")).setValue(now);
    } else {
        desi->FieldByName(QStringLiteral("RptEditName")).setValue(user);
        desi->FieldByName(QStringLiteral("RptEditTime")).setValue(now);
    }
}

// Stores the engine's template in the open row, in the database and in the cache file, in that
// order. saved turns true at the very end; a save under another name, or a call with no row open,
// leaves it false.
void TSysPublicReport::DesignerSaveReport(TRMReportQm &Report, bool saveAs, bool &saved)
{
    saved = false;
    if (saveAs)
        return;
    TDataSetQm *desi = rptDesi();
    if (!desi->Active() || desi->IsEmpty())
        return;
    Report.report.copyright = QStringLiteral("2019-12-10");  // the program's version date
    QByteArray bytes = Report.saveToBytes();
    // Packing changes the array it is given, so the plain bytes are kept apart for the cache file.
    QByteArray packed = bytes;
    CompressStream(packed);
    // Must be set before Post: the hook fills in the edit name and time, which the UPDATE and the
    // cache file then read from the row.
    desi->BeforePost = [this](db::DataSet &) { rptDesiBeforePost(); };
    desi->Edit();
    desi->FieldByName(QStringLiteral("RptMemo2")).setValue(db::Variant(packed));
    desi->Post();
    // The row is written by its key: the shared catalogue's table is not one
    // the account set's apply path writes.
    try {
        ExecSQL(QStringLiteral("UPDATE ") + ReportTable(false)
                    + QStringLiteral(" SET RptMemo2=:P1, RptBuildName=:P2, RptBuildTime=:P3, RptEditName=:P4, RptEditTime=:P5 WHERE IdenGuid=:P6"),
                {db::Variant(packed), desi->FieldByName(QStringLiteral("RptBuildName")).value(),
                 desi->FieldByName(QStringLiteral("RptBuildTime")).value(), desi->FieldByName(QStringLiteral("RptEditName")).value(),
                 desi->FieldByName(QStringLiteral("RptEditTime")).value(), desi->FieldByName(QStringLiteral("IdenGuid")).value()});
    } catch (...) {
        // A failed write takes the change back out of the data set and passes the error on, so the
        // cache file is left as it was.
        desi->CancelUpdates();
        throw;
    }
    // The UPDATE has already stored the change, so it is folded into the data and no longer counts
    // as pending.
    desi->MergeChangeLog();
    // Written with the row's new edit time, so the next load finds the two equal and reads the
    // file.
    writeCacheFile(ReportCacheFile(desi->GetFieldValue(QStringLiteral("RptType")).toString(),
                                   desi->GetFieldValue(QStringLiteral("RptName")).toString()),
                   bytes, desi->FieldByName(QStringLiteral("RptEditTime")).value().toQDateTime());
    Report.modified = false;
    saved = true;
}

// ---- a run ------------------------------------------------------------------

void TSysPublicReport::QmReportExecute(QObject *Sender, const QString &RptName, int IPrinterIndex)
{
    const QVariant tag = Sender ? Sender->property("Tag") : QVariant();
    // A sender without a Tag, or no sender at all, means preview.
    QmReportExecute(tag.isValid() ? tag.toInt() : 1, RptName, IPrinterIndex);
}

void TSysPublicReport::setReportVariables()
{
    // Must come after clearGlobals in the run. The variables below hold expressions in square
    // brackets, and [QmCorpName] refers to the global of that name.
    RMReportQm1.setGlobal(QStringLiteral("QmCorpName"), db::Variant(MyLocale.AccountCorpName));
    RMReportQm1.setGlobal(QStringLiteral("UserID"), db::Variant(MyLocale.LoginUserID));
    RMReportQm1.setGlobal(QStringLiteral("UserName"), db::Variant(MyLocale.LoginUserName));
    const QString category = GetLangText(QStringLiteral("SysPublic51"));
    RMReportQm1.report.setVariable(category, GetLangText(QStringLiteral("SysPublic52")), QStringLiteral("[QmCorpName]"));
    const QString printed = GetLangText(QStringLiteral("SysPublic53"));
    RMReportQm1.report.setVariable(category, printed, printed + QStringLiteral(":[_RM_Datetime]"));
    // These are the two texts reportGetValue falls back on for the page number's name and its
    // pattern.
    RMReportQm1.report.setVariable(category, GetLangText(QStringLiteral("SysPublic55")), GetLangText(QStringLiteral("SysPublic54")));
}

// One whole run: load the template, prepare sort and variables, then act by mode. Mode 0 prints, 5
// opens the designer, and other values preview. Nothing happens when no data set is linked.
void TSysPublicReport::QmReportExecute(int Mode, const QString &RptName, int IPrinterIndex)
{
    db::DataSet *linked = RMReportQm1.dataLink ? RMReportQm1.dataLink->dataSet : nullptr;
    if (!linked)
        return;
    const QString type = ReportType();
    LastMode = Mode;
    // The engine is shared by all runs, so the last report's globals and pages are cleared before
    // the new template comes in.
    RMReportQm1.clearGlobals();
    RMReportQm1.clear();
    RMReportQm1.modified = false;
    // The designer asks for the template itself rather than the cached copy, which is what the
    // last argument does.
    if (std::optional<QByteArray> bytes = QmReportGet(type, RptName, false, Mode == 5))
        RMReportQm1.LoadFromStream(*bytes);
    TDataSetQm *desi = rptDesi();
    // A print or preview that finds no template says so: a click that does
    // nothing reads as a program that hangs.
    if (!desi->Active() || desi->IsEmpty()) {
        if (Mode != 5)
            MsgBoxFmt(QStringLiteral("SysPublic.NoReport"), {reportCaption(linked, type)}, ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    // Closes the template row on each way out from here on, early returns and exceptions included.
    // Until then it has to stay open, because a save from the designer writes into it.
    struct CloseDesi {
        TDataSetQm *d;
        ~CloseDesi() { d->Close(); }
    } closeDesi{desi};

    // The flag was cleared before the load, so if it is set now the template was changed while
    // loading, and that change is stored at once.
    if (RMReportQm1.modified) {
        bool saved = false;
        RMDesigner1SaveReport(RMReportQm1, false, saved);
    }
    const QStringList printers = report::printerNames();
    // An index outside the printer list leaves the template's own printer in place.
    if (IPrinterIndex >= 0 && IPrinterIndex < printers.size())
        RMReportQm1.report.printerName = printers[IPrinterIndex];
    RMReportQm1.modified = false;
    const QString name = desi->GetFieldValue(QStringLiteral("RptName")).toString();
    RMReportQm1.report.comment = type + name;
    RMReportQm1.FileName = name;
    RMReportQm1.report.title = name;

    RptDetailSort.clear();
    desi->BeforePost = [this](db::DataSet &) { rptDesiBeforePost(); };
    const QString order = desi->GetFieldValue(QStringLiteral("RptOrder")).toString();
    if (!order.isEmpty()) {
        // The current row's key is remembered, because First below moves the cursor and Locate has
        // to bring it back.
        db::Variant guid;
        if (db::Field *f = linked->FindField(QStringLiteral("IdenGuid")); f && linked->Active() && !linked->IsEmpty())
            guid = f->value();
        // Only noted here; reportBeginDoc applies it to the detail when the pages are built.
        if (asQm(linked))
            RptDetailSort = order;
        if (linked->Active()) {
            linked->First();
            if (!guid.isNull())
                linked->Locate(QStringLiteral("IdenGuid"), guid);
        }
    }
    setReportVariables();

    // A bill whose PrintCount is above 0 is printed or previewed again only after a yes, and No is
    // the preset answer. Opening the designer skips the question.
    if (Mode != 5) {
        auto *ds = asQm(linked);
        QObject *owner = ds ? ds->parent() : nullptr;
        if (owner && InheritsFromName(owner, QStringLiteral("TQmBillData"))) {
            auto *master = owner->findChild<TDataSetQm *>(QStringLiteral("SqlMaster"));
            db::Field *count = master && master->Active() ? master->FindField(QStringLiteral("PrintCount")) : nullptr;
            if (count && count->asFloat() > 0
                && MsgBoxFmt(QStringLiteral("SysPublic.PrintAgain"), {count->asInteger()},
                             ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION)
                       != ui::IDYES)
                return;
        }
    }

    RMReportQm1.ShowPrintDialog = Mode == 1 || Mode == 5;
    QWidget *main = mainWindow();
    if (Mode == 5) {
        report::DesignerOptions opts;
        // Returns whether the template was really stored, so the designer can tell a refused save
        // from a finished one.
        opts.onSave = [this](report::ReportEngine &, bool saveAs) {
            bool saved = false;
            RMDesigner1SaveReport(RMReportQm1, saveAs, saved);
            return saved;
        };
        report::showDesigner(RMReportQm1, opts, main);
        return;
    }
    // The main window is disabled while the report is printed or previewed, and this destructor
    // enables it again even when an exception ends the run.
    struct Enable {
        QWidget *w;
        ~Enable()
        {
            if (w)
                w->setEnabled(true);
            if (w && !w->isActiveWindow())
                w->activateWindow();
        }
    } enable{main};
    if (main)
        main->setEnabled(false);
    // Builds the pages, which is when the begin, end, band and value handlers run.
    RMReportQm1.prepare();
    if (Mode == 0) {
        QPrinter printer(QPrinter::HighResolution);
        // A file name turns direct printing into a PDF. Without one the template's printer is
        // used, and without that the system's default printer.
        if (!RMReportQm1.PrintFileName.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(RMReportQm1.PrintFileName);
        } else if (!RMReportQm1.report.printerName.isEmpty()) {
            printer.setPrinterName(RMReportQm1.report.printerName);
        }
        report::printReport(RMReportQm1.prepared(), printer, 0, 0, 1);
        if (RMReportQm1.OnPrintReport)
            RMReportQm1.OnPrintReport(RMReportQm1);
        return;
    }
    report::PreviewOptions opts;
    opts.allowSave = RMReportQm1.PreviewSaveButtons;
    opts.allowExcel = RMReportQm1.PreviewSaveButtons;
    opts.folder = RMReportQm1.PreviewFolder;
    opts.printDialog = RMReportQm1.ShowPrintDialog;
    opts.printerName = RMReportQm1.report.printerName;
    // In a preview the hook waits for an actual print, whereas direct printing calls it straight
    // after the job.
    opts.onPrinted = [this] {
        if (RMReportQm1.OnPrintReport)
            RMReportQm1.OnPrintReport(RMReportQm1);
    };
    report::showPreview(RMReportQm1, opts, main);
}

// ---- report events ------------------------------------------------------------

void TSysPublicReport::reportBeginDoc(bool finalPass)
{
    // Called at the start of both passes, with finalPass false for the counting pass. What belongs
    // to the whole run is saved in the counting pass alone.
    IsReportPrinting = true;
    RptRowPrintSize = true;
    RptRagPrintEmpty = false;
    db::DataSet *own = RMReportQm1.dataLink ? RMReportQm1.dataLink->dataSet : nullptr;
    // Taken before any row is read; by the final pass the cursor has already been moved.
    if (own && own->Active() && !finalPass)
        RptBookmark = own->GetBookmark();
    for (report::ReportDataLink *l : {&RMDBMaster, &RMDBDetail, &RMDBSil})
        if (l->dataSet && !l->dataSet->ControlsDisabled())
            l->dataSet->DisableControls();
    // The detail's own sort and filter are kept once per run: the counting
    // pass already replaced them when the final pass begins.
    auto *detail = asQm(RMDBDetail.dataSet);
    if (!finalPass) {
        RptDetailSortSaved.clear();
        m_filterReplaced = false;
        if (detail && !RptDetailSort.isEmpty()) {
            RptDetailSortSaved = detail->Sort();
            detail->setSort(RptDetailSort);
        }
        // A filtered detail that has a RootGuid field prints under this filter instead of the
        // window's own. The separate flag records the exchange, so reportEndDoc need not judge by
        // the saved text.
        if (detail && detail->Filtered() && detail->FindField(QStringLiteral("RootGuid"))) {
            RMDBDetailFilter = detail->Filter();
            detail->setFilter(QStringLiteral("RootGuid=null "));
            m_filterReplaced = true;
        }
    }
    // The same hook is called at both ends of a pass; IsReportPrinting tells a listener which end
    // it is.
    if (RMReportDocEvent)
        RMReportDocEvent(RMReportQm1);
}

void TSysPublicReport::reportEndDoc(bool finalPass)
{
    IsReportPrinting = false;
    // Nothing is restored after the counting pass, because the final pass still needs the report's
    // sort and filter.
    if (finalPass) {
        for (report::ReportDataLink *l : {&RMDBMaster, &RMDBDetail, &RMDBSil})
            if (l->dataSet && l->dataSet->ControlsDisabled())
                l->dataSet->EnableControls();
        auto *detail = asQm(RMDBDetail.dataSet);
        // If the window sorted by A and the report by B, A comes back. If the window had no sort,
        // the report's one is cleared.
        if (detail && !RptDetailSortSaved.isEmpty())
            detail->setSort(RptDetailSortSaved);
        else if (detail && !RptDetailSort.isEmpty())
            detail->setSort(QString());
        if (detail && m_filterReplaced)
            detail->setFilter(RMDBDetailFilter);
        m_filterReplaced = false;
        db::DataSet *own = RMReportQm1.dataLink ? RMReportQm1.dataLink->dataSet : nullptr;
        // Comes after the sort and filter are back, so the bookmark is tested against the rows the
        // user will see.
        if (own && own->Active() && own->BookmarkValid(RptBookmark))
            own->GotoBookmark(RptBookmark);
    }
    if (RMReportDocEvent)
        RMReportDocEvent(RMReportQm1);
}

void TSysPublicReport::reportBeforePrint(const report::Band &band)
{
    if (band.kind != report::BandKind::MasterData)
        return;
    // A band can name its data directly or through a link's name, so the name of the data set
    // behind the link is compared as well.
    auto named = [&](const char *name) {
        if (band.dataSet.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
        report::ReportDataLink *l = RMReportQm1.findLink(band.dataSet);
        return l && l->dataSet && l->dataSet->Name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // A master band over SqlSizePrint switches this off for the rest of the pass; the next pass
    // starts with it on again.
    if (named("SqlSizePrint"))
        RptRowPrintSize = false;
    if (named("SqlRagCross") && band.printIfSubsetEmpty)
        RptRagPrintEmpty = true;
}

// Lets the program replace a value the template asks for. When no rule matches, value is left as
// it came in.
void TSysPublicReport::reportGetValue(const QString &request, db::Variant &value)
{
    const qsizetype q1 = request.indexOf(u'"');
    const qsizetype q2 = q1 >= 0 ? request.indexOf(u'"', q1 + 1) : -1;
    // The field name is the text between the first two quotes: in RMDBDetail."D_SJ1" they stand at
    // 11 and 17, so the five characters from 12 are taken. A request without quotes is used whole.
    const QString name = (q2 > q1 ? request.mid(q1 + 1, q2 - q1 - 1) : request).toUpper();
    const QString pageId = SysPublic ? SysPublic->RMReportPageNumId : GetLangText(QStringLiteral("SysPublic55"));
    // The test for empty keeps a missing page text from matching a request whose name is empty.
    if (!pageId.isEmpty() && name.compare(pageId, Qt::CaseInsensitive) == 0) {
        QString fmt = SysPublic && !SysPublic->RMReportPageNum.isEmpty() ? SysPublic->RMReportPageNum : GetLangText(QStringLiteral("SysPublic54"));
        // On page 2 of 5 the pattern "[_RM_Page]/[_RM_TotalPages]" becomes "2/5".
        fmt.replace(QStringLiteral("[_RM_Page]"), QString::number(RMReportQm1.pageNumber()), Qt::CaseInsensitive);
        fmt.replace(QStringLiteral("[_RM_TotalPages]"), QString::number(RMReportQm1.totalPages()), Qt::CaseInsensitive);
        value = db::Variant(fmt);
        return;
    }
    if (!QmApplication->PrViewCostPrice && inArray(name, kCostFields))
        value = db::Variant(0);
    if (QmApplication->PrHideSupplier && inArray(name, kSupplierFields))
        value = db::Variant(QString());
    // With no rights object loaded, these flags hide nothing.
    if (QmPower)
        for (const PriceFlag &p : kPriceFlags)
            if (QmPower->*p.flag && name.compare(QLatin1String(p.field), Qt::CaseInsensitive) == 0)
                value = db::Variant(0);
}

// Binds a window's rows as the detail and opens the menu. The report itself runs later, when an
// item is clicked, so rows and grid must live at least until then.
void TSysPublicReport::PrintRowsOfWindow(db::DataSet *rows, const QString &alias, grid::DataGrid *grid,
                                         QObject *button, bool acEditRpt, bool acExportFile,
                                         std::function<void()> loadAfter)
{
    // A window still taking its rows prints them all.
    if (auto *read = dynamic_cast<db::ClientDataSet *>(rows))
        read->WaitForRows();
    QmReportSetPower(acEditRpt, acExportFile);
    // The links are shared by all windows, so those this window does not use are emptied and
    // hidden from the designer.
    RMDBMaster.dataSet = nullptr;
    RMDBMaster.hiddenInDesigner = true;
    RMDBDetail.dataSet = rows;
    RMDBDetail.hiddenInDesigner = false;
    RMDBDetail.alias = alias;
    RMDBBillAcc.dataSet = nullptr;
    RMDBBillAcc.hiddenInDesigner = true;
    RMDBSil.dataSet = nullptr;
    RMDBSil.hiddenInDesigner = true;
    // Hooks set for another window would otherwise run during this window's report.
    RMReportDocEvent = nullptr;
    RMReportQm1.OnPrintReport = nullptr;
    RMReportQm1.OnLoadReportAfter = nullptr;
    // The callable is captured by copy, because it is called after this method has returned.
    if (loadAfter)
        RMReportQm1.OnLoadReportAfter = [loadAfter](TRMReportQm &) { loadAfter(); };
    if (rows && rows->Active())
        RptBookmark = rows->GetBookmark();
    FDBGridEh = grid;
    // The menu drops down under the button that asked for it: filled alone,
    // the window's print and export would never be offered.
    if (auto *widget = qobject_cast<QWidget *>(button))
        ShowPrintMenu(widget);
    else
        QmPrintConPopup(button);
}
