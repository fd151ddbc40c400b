// The query windows against a real larksrv with the demo firm: every query
// command opens through the opener and runs, a row drills down into its
// bill, a summary spreads by payment method, typed text is only searched
// for, and a run past the server's limit leaves the window usable.

#include "QueryWindowSupport.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmLabelSearch.h"
#include "components/buttons/QmSPBtnDate.h"
#include "core/QmModulePower.h"
#include "core/QmVCLUtils.h"
#include "documents/ModalScript.h"
#include "platform/db/Field.h"
#include "platform/grid/GridColumn.h"
#include "core/SysPublicFx.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "queries/QmQueryExFx.h"
#include "queries/QmQueryModalFr.h"
#include "queries/QmWarningHintFr.h"
#include "queries/QyHpSerialFr.h"
#include "queries/SysChartFr.h"
#include "shell/InfoMainCommands.h"
#include "support/SessionValues.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QSpinBox>
#include <QtCharts/QChartView>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>

using qtest::QueryWindows;

namespace {

// Opened as the menus open it, or (PowerType 0) without the module's right.
TQmQuery *openQuery(const QString &name, int powerType = 6)
{
    return qobject_cast<TQmQuery *>(QmQueryByName(name, nullptr, powerType));
}

TQmForm *openWindowOfClass(const QString &name)
{
    for (QWidget *w : ScreenForms())
        if (auto *f = qobject_cast<TQmForm *>(w); f && !f->Destroying() && f->ClassName() == name)
            return f;
    return nullptr;
}

int serverCount(const QString &sql)
{
    return GetSQLValue(sql, {}, QString()).toInt();
}

}  // namespace

// The main window's query commands and the items of its report menus, as the
// main window and the navigation desktop open them: each window runs its
// data set's SELECT and shows its rows (or none) under the dictionary's
// columns, with no message.
TEST_F(QueryWindows, EveryQueryCommandOpensAndRuns)
{
    QStringList names;
    for (const TMainCommand &c : MainCommands())
        if (c.Kind == TOpenerKind::Query)
            names << QString::fromLatin1(c.Target);
    TDataSetQm modules(nullptr, QStringLiteral("Modules"));
    modules.SQLGet(QStringLiteral("SELECT Key_ FROM QmModule WHERE Parent LIKE '005NReport-%' AND Parent <> '005NReport-'"));
    for (modules.First(); !modules.Eof(); modules.Next()) {
        const QStringList parts = modules.GetFieldValue(QStringLiteral("Key_")).toString().split(u'-');
        names << parts.at(parts.size() - 2).mid(4);
    }
    names.removeDuplicates();
    ASSERT_GE(names.size(), 10);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NO_THROW(MainOpeners().QmQueryByName(name, 6));
        TQmQuery *q = nullptr;
        for (QWidget *w : ScreenForms())
            if (auto *open = query(w); open && open->Name().compare(name, Qt::CaseInsensitive) == 0)
                q = open;
        ASSERT_NE(q, nullptr) << "no window";
        EXPECT_TRUE(q->SqlQmQuery->Active());
        EXPECT_GT(q->DBGridQm1->columnCountEx(), 2);
        EXPECT_FALSE(q->Caption().trimmed().isEmpty());
        EXPECT_EQ(q->QmLabelTitle1->text(), q->Caption());
        EXPECT_GE(q->SqlQmQuery->RecordCount(), 0);
        q->Free();
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // The demo firm's posted sales show in the sales details (consignment is
    // no sale).
    TQmQuery *sales = openQuery(QStringLiteral("QyXSMX"));
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->SqlQmQuery->RecordCount(),
              serverCount(QStringLiteral("SELECT count(*) FROM XSMx m JOIN XS h ON h.IdenGuid=m.BillGuid "
                                         "WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted) AND h.IsDepute=0")));
}

// One window per data set; the class comes from the definition, "TQmQueryrRag"
// is the base window, and a class nobody registered is refused by name.
TEST_F(QueryWindows, TheOpenerReusesWindowsAndResolvesClasses)
{
    EXPECT_EQ(QmQueryByName(QStringLiteral("NoSuchQuery")), nullptr);
    // The purchase details ask for their conditions when they open (the
    // sales details run at once).
    TQmQuery *first = openQuery(QStringLiteral("QyJHMX"));
    ASSERT_TRUE(first);
    EXPECT_EQ(openQuery(QStringLiteral("qyjhmx")), first);
    EXPECT_EQ(dialogs, 1) << "an open window is only brought to the front";
    TQmQuery *sales = openQuery(QStringLiteral("QyXSMX"));
    ASSERT_TRUE(sales);
    EXPECT_TRUE(sales->InheritsFrom(QStringLiteral("TQyXsmx")));
    EXPECT_EQ(dialogs, 1) << "the sales details run without the dialog";
    TQmQuery *summary = openQuery(QStringLiteral("QyXSHZ"));
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->InheritsFrom(QStringLiteral("TQmQueryEx")));

    ExecSQL(QStringLiteral("INSERT INTO QmDBSetInfo (DbName, DBCaption, DBSQL, DBFormClass) VALUES "
                           "('QyTestRag', '报表.我的查询', 'SELECT UserID, UserName FROM UserInfo', 'TQmQueryrRag'), "
                           "('QyTestBad', '坏的', 'SELECT UserID FROM UserInfo', 'TQyNoSuchWindow')"));
    TQmQuery *rag = openQuery(QStringLiteral("QyTestRag"), 0);
    ASSERT_TRUE(rag);
    EXPECT_EQ(rag->ClassName(), QStringLiteral("TQmQuery"));
    EXPECT_EQ(rag->Caption(), QStringLiteral("我的查询"));
    try {
        QmQueryByName(QStringLiteral("QyTestBad"), nullptr, 0);
        ADD_FAILURE() << "an unknown class opened";
    } catch (const ui::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("TQyNoSuchWindow"))) << e.message().toStdString();
    }
}

// A double-click on a bill number opens that bill; the linked query opens
// with this window's conditions.
TEST_F(QueryWindows, ARowDrillsDownToItsBillAndToTheLinkedQuery)
{
    TQmQuery *q = openQuery(QStringLiteral("QyXSMX"));
    ASSERT_TRUE(q && q->SqlQmQuery->RecordCount() > 0);
    q->SqlQmQuery->First();
    const QString billNo = q->SqlQmQuery->GetFieldValue(QStringLiteral("BillNo")).toString();
    ASSERT_TRUE(billNo.startsWith(QStringLiteral("XS")));
    selectColumn(q, "BillNo");
    q->DBGridQm1DblClick(q->DBGridQm1);
    TQmForm *bill = openWindowOfClass(QStringLiteral("TBillXS"));
    ASSERT_NE(bill, nullptr) << "the sales delivery did not open";

    selectColumn(q, "BillNaID");
    const int kind = q->SqlQmQuery->GetFieldValue(QStringLiteral("BillNaID")).toInt();
    q->DBGridQm1DblClick(q->DBGridQm1);
    EXPECT_EQ(q->CurrBillNaID, kind);
    TQmQuery *linked = nullptr;
    for (QWidget *w : ScreenForms())
        if (auto *open = query(w); open && open->Name() == QLatin1String("QyXSHZ"))
            linked = open;
    ASSERT_NE(linked, nullptr) << "a bill kind falls back to the linked query";
    EXPECT_TRUE(linked->SqlQmQuery->Active());
    q->DBGridQm1DblClick(q->DBGridQm1);
    EXPECT_EQ(q->CurrBillNaID, 0) << "a second double-click clears the marking";

    // The linked-report menu reads the module table.
    q->QmBtnLinkRptClick(q->QmBtnLinkRpt);
    ASSERT_EQ(q->PopupMenuLinkRpt->actions().size(), 1);
    EXPECT_EQ(q->PopupMenuLinkRpt->actions().first()->objectName(), QStringLiteral("LinkRpt_QyXSHZ"));
}

// "分类汇总" on the payment method spreads the sales summary into one column
// per payment method with data; the totals of the spread columns are the
// summary's own; a run without the choice takes the columns away again.
TEST_F(QueryWindows, TheSummarySpreadsByPaymentMethod)
{
    auto *q = qobject_cast<TQmQueryEx *>(openQuery(QStringLiteral("QyXSHZ")));
    ASSERT_TRUE(q);
    TDataSetQm *rows = q->SqlQmQuery->StruFilter();
    ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("XSAll.Fkfs"))));
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(QStringLiteral("分类汇总")));
    rows->Post();
    q->QmQueryExp->DoExecute(nullptr);
    ASSERT_TRUE(q->SqlQmQuery->FindField(QStringLiteral("XSAll.Fkfs.S_SL01")));
    ASSERT_TRUE(q->SqlQmQuery->FindField(QStringLiteral("XSAll.Fkfs.J_JEHS20")));
    int spread = 0;
    for (int c = 0; c < q->DBGridQm1->columnCountEx(); ++c)
        if (q->DBGridQm1->column(c).fieldName.startsWith(QLatin1String("XSAll.Fkfs.S_SL"))) {
            ++spread;
            EXPECT_TRUE(q->DBGridQm1->column(c).title.startsWith(QStringLiteral("结算方式|")));
        }
    EXPECT_GE(spread, 1);
    ASSERT_TRUE(q->SQLQueryFieldVisible);
    EXPECT_EQ(q->SQLQueryFieldVisible->value(QStringLiteral("XSAll.Fkfs.S_SL01")).isEmpty(), false);
    for (q->SqlQmQuery->First(); !q->SqlQmQuery->Eof(); q->SqlQmQuery->Next()) {
        double sum = 0;
        for (int g = 1; g <= 20; ++g)
            sum += q->SqlQmQuery->GetFieldValue(QStringLiteral("XSAll.Fkfs.S_SL%1").arg(g, 2, 10, QLatin1Char('0'))).toDouble();
        EXPECT_NEAR(sum, q->SqlQmQuery->GetFieldValue(QStringLiteral("S_SL")).toDouble(), 1e-6);
    }

    // A period that sold nothing spreads into no column, and says so by
    // showing no row.
    ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("XSAll.NDate"))));
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(QStringLiteral("1990-01-01=1990-01-31")));
    rows->Post();
    ASSERT_NO_THROW(q->QmQueryExp->DoExecute(nullptr));
    EXPECT_EQ(q->SqlQmQuery->RecordCount(), 0);
    EXPECT_TRUE(q->SQLQueryFieldVisible->value(QStringLiteral("XSAll.Fkfs.S_SL01")).isEmpty());
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(QString()));
    rows->Post();

    ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("XSAll.Fkfs"))));
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(QString()));
    rows->Post();
    q->QmQueryExp->DoExecute(nullptr);
    EXPECT_EQ(q->SqlQmQuery->FindField(QStringLiteral("XSAll.Fkfs.S_SL01")), nullptr);
    for (int c = 0; c < q->DBGridQm1->columnCountEx(); ++c)
        EXPECT_FALSE(q->DBGridQm1->column(c).fieldName.startsWith(QLatin1String("XSAll.Fkfs.")));
}

// Quotes, "%" and "--" in the quick search or a condition are looked for as
// text: nothing runs, nothing else is found, no row changes.
TEST_F(QueryWindows, TypedTextIsSearchedForNeverRun)
{
    TQmQuery *q = openQuery(QStringLiteral("QyXSMX"));
    ASSERT_TRUE(q);
    const int bills = serverCount(QStringLiteral("SELECT count(*) FROM XS"));
    for (const char *typed : {"x' OR '1'='1", "%", "--", "'; DELETE FROM XS; --", "XS%' --"}) {
        SCOPED_TRACE(typed);
        q->DBEditSearch->setText(QString::fromUtf8(typed));
        ASSERT_NO_THROW(q->QmLabelSearch->DoExecute(q->QmLabelSearch));
        EXPECT_EQ(q->SqlQmQuery->RecordCount(), 0);
        TDataSetQm *rows = q->SqlQmQuery->StruFilter();
        ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("XSAll.BillNo"))));
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(QString::fromUtf8(typed)));
        rows->Post();
        q->DBEditSearch->clear();
        ASSERT_NO_THROW(q->QmQueryExp->DoExecute(nullptr));
        EXPECT_EQ(q->SqlQmQuery->RecordCount(), 0);
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(QString()));
        rows->Post();
    }
    EXPECT_EQ(serverCount(QStringLiteral("SELECT count(*) FROM XS")), bills);
    q->DBEditSearch->setText(QStringLiteral("XS"));
    q->QmLabelSearch->DoExecute(q->QmLabelSearch);
    EXPECT_GT(q->SqlQmQuery->RecordCount(), 0) << "a plain text still finds its rows";
}

// A query that runs past the server's limit ends with the server's message;
// the window stays open and runs its next query.
TEST_F(QueryWindows, AQueryPastTheServersLimitEndsClearly)
{
    ExecSQL(QStringLiteral("INSERT INTO QmDBSetInfo (DbName, DBCaption, DBSQL) VALUES ('QyTestSlow', '慢', "
                           "'SELECT count(*) AS N FROM QmDBSetStru a CROSS JOIN QmDBSetStru b CROSS JOIN QmDBSetStru c "
                           "CROSS JOIN QmDBSetStru d')"));
    QString message;
    try {
        QmQueryByName(QStringLiteral("QyTestSlow"), nullptr, 0);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (const ui::Exception &e) {
        message = e.message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("limit"))) << message.toStdString();
    TQmQuery *q = nullptr;
    for (QWidget *w : ScreenForms())
        if (auto *open = query(w); open && open->Name() == QLatin1String("QyTestSlow"))
            q = open;
    ASSERT_NE(q, nullptr) << "the window stays";
    EXPECT_FALSE(q->Running());
    q->SqlQmQuery->setCommandSQL(QStringLiteral("SELECT UserID, UserName FROM UserInfo"));
    q->SqlQmQuery->CommandText.clear();
    q->QmBtnSearch->click();
    EXPECT_TRUE(q->SqlQmQuery->Active());
    EXPECT_GT(q->SqlQmQuery->RecordCount(), 0);
}

// While a run waits for the server, neither the auto-refresh timer nor a
// refresh or search click starts a second one.
TEST_F(QueryWindows, AutoRefreshNeverStacksASecondRun)
{
    TQmQuery *q = openQuery(QStringLiteral("QyXSMX"));
    ASSERT_TRUE(q);
    q->DBCheckBoxAutoRef->click();
    EXPECT_TRUE(q->TimerAutoRef->isActive());
    EXPECT_EQ(q->TimerAutoRef->interval(), 60000);
    int runs = 0;
    q->QmQueryExp->OnGetWhereEx = [q, &runs](QObject *) {
        ++runs;
        q->DBGridQm1->setFocus();
        q->TimerAutoRefTimer(q->TimerAutoRef);
        q->QmBtnRefresh->click();
        q->QmBtnSearch->click();
        return q->QueryWhereEx;
    };
    q->QmBtnSearch->click();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(q->Running());
    q->DBCheckBoxAutoRef->click();
    EXPECT_FALSE(q->TimerAutoRef->isActive());
}

// The bill grid's "货品最近销售" pops up over the bill with a date range and
// the rows of that goods item only; Esc closes it, and it stays for the next.
TEST_F(QueryWindows, ARecentSalesLookUpPopsUpModally)
{
    int seen = -1;
    bool dated = false;
    billtest::ModalScript script({{QStringLiteral("TQmQueryModal"), [&](QWidget *w) {
                                       auto *m = static_cast<TQmQueryModal *>(w);
                                       dated = m->QmSPBtnDate != nullptr;
                                       seen = m->SqlQmQuery->RecordCount();
                                       for (m->SqlQmQuery->First(); !m->SqlQmQuery->Eof(); m->SqlQmQuery->Next())
                                           EXPECT_EQ(m->SqlQmQuery->GetFieldValue(QStringLiteral("Hpbh")).toString(),
                                                     QStringLiteral("HP001"));
                                       QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                                       QApplication::sendEvent(m->DBGridQm1, &esc);
                                   }}});
    TQmForm *form = QmQueryByNameModal(QStringLiteral("ViewHistoryXS2"), QStringLiteral("XSAllMx.Hpbh='HP001'"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(script.done(), 1u);
    EXPECT_TRUE(dated);
    EXPECT_GE(seen, 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(openQuery(QStringLiteral("ViewHistoryXS2")), form) << "the pop-up is kept for the next look-up";
}

// The warning list counts per kind of the quick-warning menu; days are whole
// numbers kept in QmWarnSet.
TEST_F(QueryWindows, TheWarningListCountsAndKeepsItsDays)
{
    // Opened by its item of the quick-warning menu, through the user's right.
    QAction *item = SysPublic ? ui::FindChildByName<QAction>(SysPublic, QStringLiteral("NQmWarningHint")) : nullptr;
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto *hint = qobject_cast<TQmWarningHint *>(QmApplication->GetForm(nullptr, QStringLiteral("QmWarningHint")));
    ASSERT_TRUE(hint && hint->SqlItem->Active()) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(hint->SqlItem->RecordCount(), 14);
    ASSERT_TRUE(hint->SqlItem->Locate(QStringLiteral("dbType"), db::Variant(5005)));
    hint->SetDays(QStringLiteral("soon"));
    EXPECT_EQ(serverCount(QStringLiteral("SELECT count(*) FROM QmWarnSet WHERE DBType='5005'")), 0);
    hint->SetDays(QStringLiteral("7"));
    EXPECT_EQ(serverCount(QStringLiteral("SELECT Days FROM QmWarnSet WHERE DBType='5005'")), 7);
    hint->QmBtnRefreshClick(hint->QmBtnRefresh);
    ASSERT_TRUE(hint->SqlItem->Locate(QStringLiteral("dbType"), db::Variant(5005)));
    EXPECT_EQ(hint->SqlItem->GetFieldValue(QStringLiteral("Days")).toInt(), 7);
    delete hint;
}

// The warning window's own right, as the demo gives it: the manager and the
// shop clerk open it; a user without the right is refused and sees nothing.
TEST_F(QueryWindows, TheWarningWindowOpensOnItsOwnRight)
{
    QAction *item = SysPublic ? ui::FindChildByName<QAction>(SysPublic, QStringLiteral("NQmWarningHint")) : nullptr;
    ASSERT_NE(item, nullptr);
    // A new user gets every right of the account set unticked.
    ExecSQL(QStringLiteral("INSERT INTO UserInfo (UserID, UserName) VALUES ('0009', '新店员')"));
    const QString self = MyLocale.LoginUserID;
    const auto restore = qScopeGuard([self] {
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginUserID = self; });
        ExecSQL(QStringLiteral("DELETE FROM UserInfo WHERE UserID = '0009'"));
    });
    EXPECT_EQ(serverCount(QStringLiteral("SELECT count(*) FROM UserPower WHERE UserID = '0009' AND ModuleKey_ LIKE '%MQmWarningHint-'")), 1);
    const struct {
        const char *user;
        bool opens;
    } users[] = {{"SYSTEM", true}, {"0001", true}, {"0009", false}};
    for (const auto &u : users) {
        SCOPED_TRACE(u.user);
        boxes.clear();
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginUserID = QLatin1String(u.user); });
        item->trigger();
        QWidget *hint = QmApplication->GetForm(nullptr, QStringLiteral("QmWarningHint"));
        EXPECT_EQ(hint != nullptr, u.opens) << boxes.join(u'|').toStdString();
        EXPECT_EQ(boxes.isEmpty(), u.opens) << boxes.join(u'|').toStdString();
        if (!u.opens)
            EXPECT_EQ(boxes.value(0).trimmed(), QStringLiteral("你没有权限使用此功能，请与系统管理员联系！"));
        delete hint;
    }
}

// The serial query starts empty; a part of a serial finds its movements, and
// a bill number opens the bill.
TEST_F(QueryWindows, TheSerialQueryFindsTheBillsOfASerial)
{
    auto *serial = QmApplication->OpenForm<TQyHpSerial>(QStringLiteral("QyHpSerial"), 0, false);
    ASSERT_TRUE(serial && serial->SqlQuery->Active());
    EXPECT_EQ(serial->SqlQuery->RecordCount(), 0);
    serial->DBEditSearch->setText(QStringLiteral("SN8690012"));
    serial->QmLabelSearch1->DoExecute(serial->QmLabelSearch1);
    ASSERT_GT(serial->SqlQuery->RecordCount(), 0);
    serial->DBGridQM1->setSelectedColumn(serial->DBGridQM1->columnOfField(QStringLiteral("BillNo")));
    const QString billNo = serial->SqlQuery->GetFieldValue(QStringLiteral("BillNo")).toString();
    serial->DBGridQM1DblClick(serial->DBGridQM1);
    EXPECT_NE(openWindowOfClass(QStringLiteral("TBill") + (billNo.startsWith(QLatin1String("XS")) ? QStringLiteral("XS") : QStringLiteral("JH"))),
              nullptr)
        << billNo.toStdString();
}

// The chart of a query's grid: the numeric columns with totals are its
// series, the first N rows its points and the rest of the total one more.
TEST_F(QueryWindows, TheChartDrawsTheGridsTotals)
{
    TQmQuery *q = openQuery(QStringLiteral("QyXSMX"));
    ASSERT_TRUE(q && q->SqlQmQuery->RecordCount() > 2);
    auto *chart = CreateForm(new TSysChart);
    chart->LoadGrid(q->DBGridQm1);
    QStringList series;
    for (int i = 0; i < chart->CheckListBoxY->count(); ++i) {
        series << chart->CheckListBoxY->item(i)->data(Qt::UserRole).toString();
        if (series.last() == QLatin1String("J_JEHS"))
            chart->CheckListBoxY->item(i)->setCheckState(Qt::Checked);
    }
    EXPECT_TRUE(series.contains(QStringLiteral("S_SL")) && series.contains(QStringLiteral("J_JEHS")));
    EXPECT_FALSE(series.contains(QStringLiteral("D_DJZK"))) << "a price has no total";
    for (int i = 0; i < chart->ListBoxX->count(); ++i)
        if (chart->ListBoxX->item(i)->data(Qt::UserRole).toString() == QLatin1String("Hpmc"))
            chart->ListBoxX->setCurrentRow(i);
    chart->DBNUmberEditMaxPointsPerPage->setValue(2);
    chart->QmBtnRefreshClick(chart->QmBtnRefresh);
    ASSERT_EQ(chart->Drawn.size(), 1u);
    const TChartSeriesData &s = chart->Drawn.front();
    ASSERT_EQ(s.points.size(), 3u);
    double total = 0;
    for (q->SqlQmQuery->First(); !q->SqlQmQuery->Eof(); q->SqlQmQuery->Next())
        total += q->SqlQmQuery->GetFieldValue(QStringLiteral("J_JEHS")).toDouble();
    EXPECT_NEAR(s.points[0].value + s.points[1].value + s.points[2].value, total, 1e-6);
    EXPECT_EQ(s.points[2].label, QStringLiteral("其他"));
    for (int type : {1, 2}) {
        chart->DBComboBoxChartType->setCurrentIndex(type);
        chart->QmBtnRefreshClick(chart->QmBtnRefresh);
        EXPECT_EQ(chart->DBChart1->chart()->series().size(), 1);
    }
    chart->Free();
}
