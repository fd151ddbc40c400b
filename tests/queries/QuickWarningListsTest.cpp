// The quick-warning lists against a real larksrv with the demo firm: each
// item of the menu opens its query window, which lists exactly as many rows
// as the data warnings count for the item's kind on the working date (the
// day's sales and purchases a row per line of the day's one bill).

#include "QueryWindowSupport.h"

#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsText.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QUuid>

using qtest::QueryWindows;

namespace {

class QuickWarningLists : public QueryWindows
{
protected:
    // What QmGetWarnHint counts for a kind on the working date.
    static int counted(int dbType)
    {
        TDataSetQm hint;
        OpenSQL(QStringLiteral("Execute  QmGetWarnHint ") + SQLQuote(DateTimeToStrStd(MyLocale.LoginDate)), &hint);
        return hint.Locate(QStringLiteral("dbType"), db::Variant(dbType)) ? hint.GetFieldValue(QStringLiteral("nCount")).toInt()
                                                                           : -1;
    }
};

}  // namespace

TEST_F(QuickWarningLists, EachListShowsWhatTheWarningsCount)
{
    const QDate today = MyLocale.LoginDate.date();
    const QDateTime closing = AccountDateMax;
    const auto restore = qScopeGuard([closing] { AccountDateMax = closing; });
    AccountDateMax = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    // Something due of every kind: order lines due two days ago (one of
    // them executed, one paused), open items due yesterday, a staff
    // birthday today and a planned visit of yesterday beside a done one.
    ExecSQL(QStringLiteral("UPDATE XSOrderMx SET Enddate = :P1"), {db::Variant(DateTimeToStrStd(MyLocale.LoginDate.addDays(-2)))});
    ExecSQL(QStringLiteral("UPDATE XSOrderMx SET MxRunEnd = 1 WHERE IdenCol = (SELECT min(IdenCol) FROM XSOrderMx)"));
    ExecSQL(QStringLiteral("UPDATE XSOrderMx SET MxRunCancel = 1 WHERE IdenCol = (SELECT max(IdenCol) FROM XSOrderMx)"));
    ExecSQL(QStringLiteral("UPDATE JHOrderMx SET Enddate = :P1"), {db::Variant(DateTimeToStrStd(MyLocale.LoginDate.addDays(-2)))});
    ExecSQL(QStringLiteral("UPDATE Rydan SET Birthday = :P1 WHERE Rybh = (SELECT min(Rybh) FROM Rydan WHERE StopUse = 0)"),
            {db::Variant(QDate(1988, today.month(), today.day()).toString(Qt::ISODate))});
    const QString guid = GetSQLValue(QStringLiteral("SELECT IdenGuid FROM Khdan WHERE ItemBh='K002'"), {}, QString()).toString();
    for (int state : {0, 1})
        ExecSQL(QStringLiteral("INSERT INTO KhdanCare (ParentGuid, Itembh, CareTime, CareTitle, CareState) VALUES (:P1, 'K002', :P2, "
                               "'电话回访', :P3)"),
                {db::Variant(guid), db::Variant(DateTimeToStrStd(MyLocale.LoginDate.addDays(-1))), db::Variant(state)});

    // A delivery and a purchase receipt of today, each beside a draft of
    // today that the day's lists do not count.
    for (const auto &[table, kind, partner] : {std::tuple{"XS", 3, "K001"}, std::tuple{"JH", 1, "G001"}})
        for (int saved : {1, 0}) {
            const QString bill = SQLQuote(QUuid::createUuid().toString().toUpper());
            ExecSQL(QStringLiteral("INSERT INTO %1 (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ItemBh, ISOK) VALUES (%2, 'QW%1%3', %4, %5, 'CK01', "
                                   "'%6', %3);\r\n"
                                   "INSERT INTO %1Mx (IdenGuid, BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, J_JE, "
                                   "J_JEZK, J_JEHS) VALUES (NEWID(), %2, 'HP001', '瓶', 1, 'CK01', 2, 2, 3.5, 7, 7, 7)")
                        .arg(QLatin1String(table), bill)
                        .arg(saved)
                        .arg(SQLQuote(DateTimeToStrStd(MyLocale.LoginDate.addSecs(9 * 3600))))
                        .arg(kind)
                        .arg(QLatin1String(partner)));
        }

    const struct {
        const char *item, *dataSet;
        int dbType;
    } items[] = {{"NNQYXSMX", "QYXSMX", 5001},           {"NNQyjhAllmx", "QyjhAllmx", 5002},
                 {"NNQYXSORDERMX", "QYXSORDERMX", 5003}, {"NNQyJHOrderMx", "QyJHOrderMx", 5004},
                 {"NNQYXSYSKMX", "QYXSYSKMX", 5005},     {"NNQYJHFKMX", "QYJHFKMX", 5006},
                 {"NNQYRYDANMX", "QYRYDANMX", 5012},     {"NNQyKhdanCareMx", "QyKhdanCareMx", 6001}};
    QMenu *menu = SharedMenu(QStringLiteral("PopupMenuFast"));
    ASSERT_NE(menu, nullptr);
    for (const auto &i : items) {
        SCOPED_TRACE(i.item);
        const int count = counted(i.dbType);
        EXPECT_GT(count, 0);
        QAction *action = menu->findChild<QAction *>(QLatin1String(i.item));
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        TQmQuery *q = query(QmApplication->GetForm(nullptr, QLatin1String(i.dataSet)));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->SqlQmQuery->RecordCount(), count);
    }
}
