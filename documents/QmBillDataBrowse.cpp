// The browse page: the filter bar's conditions into the header's condition
// rows and extra WHERE text, the query run, and the colours of the list.

#include "documents/QmBillDataFx.h"

#include "core/QmServerClock.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/menus/SysPublicMenus.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicFx.h"
#include "platform/grid/GridModel.h"

#include <QLabel>
#include <QScopedValueRollback>

#include <cmath>

namespace {

// Tries ISO date-time, then a form without seconds, then a plain date at midnight. Empty and
// unreadable text both give 0, which QmQueryExpGetWhereEx takes as no date given.
double dayOfText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
    return dt.isValid() ? db::dateTimeToDays(dt) : 0;
}

// The reverse of dayOfText; without withTime the fraction of the day is dropped, so two moments of
// one day give the same text.
QString textOfDay(double days, bool withTime)
{
    const QDateTime dt = db::Variant(db::DateTime{days}).toQDateTime();
    return withTime ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : dt.date().toString(Qt::ISODate);
}

}  // namespace

void TQmBillData::QmBtnSearchClick(QObject *Sender)
{
    if (!DBEditQryBillNo->text().isEmpty())
        DBEditQryBillNo->clear();
    if (TDataSetQm *rows = SqlMaster->StruFilter(); rows && rows->Active())
        rows->Cancel();
    QmBrowseExecute(Sender ? Sender : QmBtnSearch);
    if (TDataSetQm *rows = SqlMaster->StruFilterIfAny(); rows && rows->Active())
        rows->Cancel();
}

void TQmBillData::QmBtnAdvSearchClick(QObject *)
{
    if (!TQmQueryExp::ConditionDialog) {
        ShowNotBuilt(QStringLiteral("查询条件"));
        return;
    }
    // The dialog's conditions stand as they are: the filter bar adds none.
    const QScopedValueRollback<QObject *> sender(FQuerySender, QmBtnAdvSearch);
    // A query run during this call reaches QmQueryExpGetWhereEx with QmBtnAdvSearch as its sender,
    // which returns there before the date, state and maker steps. The rollback restores the former
    // sender even when an exception passes.
    TQmQueryExp::ConditionDialog(SqlMaster, QmQueryExp);
}

void TQmBillData::QmBtnSearchMouseDown(QObject *)
{
    QmBtnAdvSearchClick(QmBtnAdvSearch);
}

void TQmBillData::QmSPBtnDateExecute(QObject *)
{
    QmBtnSearch->click();
}

// Delivers its conditions in two ways: UpdateStruFilter writes rows of the header's condition
// dataset, and the returned string is extra WHERE text. QmQueryExp calls it through the hook set
// in SetupUi with FQuerySender, and that sender decides which filters count.
QString TQmBillData::QmQueryExpGetWhereEx(QObject *Sender)
{
    // 1.
    QString Result = TQmBillBase::QmQueryExpGetWhereEx(Sender);
    TDataSetQm *M = SqlMaster;
    // 2. own bills only
    if (Session().App.RgViewOtherBill || FPower->acBillViewOther)
        M->UpdateStruFilter(QStringLiteral("zdrbh"), Session().Locale.LoginUserID, QString(), QString(), false, 0);
    // 3. a quick search by number ignores date, state and maker, and so do
    // the conditions of the condition dialog
    const bool quick = Sender == QmLabelSearch && !DBEditQryBillNo->text().trimmed().isEmpty();
    // A quick search with an empty number box does not count as one, so it goes on to the filter
    // bar like an ordinary search.
    if (Sender != QmBtnSearch && (quick || Sender == QmBtnAdvSearch))
        return Result;
    // 4.
    double begin = dayOfText(DBDateTimeEditBegin->text());
    double end = dayOfText(DBDATETimeEditEnd->text());
    if (begin > 0 && end == 0)
        end = db::dateTimeToDays(QDateTime::currentDateTime());
    // An end without a begin still needs a positive begin, because step 6 writes a range only when
    // both values are above 0.
    if (begin == 0 && end > 0)
        begin = 2;
    // 5. the user's age limit
    const int limit = Session().App.RgViewBillDays;
    if (limit > 0) {
        const double server = ServerDays(Session());
        // The limit is measured against the server's time, so the clock of this machine does not
        // decide it. When the range is limited, both edits are rewritten, so the bar shows the
        // dates the query uses.
        if (BillBrowseLimitRange(begin, end, server, limit)) {
            DBDateTimeEditBegin->setText(textOfDay(begin, BillNDateTime));
            DBDATETimeEditEnd->setText(textOfDay(end, true));
            ShowToolTips(QString(), QStringLiteral("只允许查看几天单据:") + QString::number(limit), 4000);
        }
    }
    // 6.
    const QString range = begin > 0 && end > 0 ? textOfDay(begin, BillNDateTime) + u'=' + textOfDay(end, BillNDateTime)
                                               : QString();
    // The range is one text with an equals sign between its ends: begin 2026-03-01 and end
    // 2026-03-05 without times give "2026-03-01=2026-03-05". With no dates an empty text goes into
    // the row.
    M->UpdateStruFilter(QStringLiteral("NDate"), range, QString(), QString(), false, 0);
    // 7.-9.
    QString state = DBComboBoxAuditing->Value();
    // -1 is the value of the first entry, all bills, in the list SetupUi fills. Left empty, the
    // text would turn into 0 in toInt(), and 0 is the entry for unaudited bills.
    if (state.isEmpty())
        state = QStringLiteral("-1");
    // Before the first query the dataset is closed and has no fields to look up, so IsAuditing is
    // then taken as present.
    const QString stateWhere =
        BillBrowseStateWhere(M->QmAlias(), M->FindField(QStringLiteral("IsAuditing")) != nullptr || !M->Active(),
                             Features().FCalcVoid, state.toInt(), Session().App.RgViewBillAuditing);
    if (!stateWhere.isEmpty())
        Result = Result.isEmpty() ? stateWhere : Result + QStringLiteral(" and ") + stateWhere;
    // 10.
    const QString maker = DBLookupComboboxQryZdrbh->KeyValue().toString();
    if (!maker.isEmpty())
        M->UpdateStruFilter(QStringLiteral("zdrbh"), maker, maker, QStringLiteral("="), false, 0);
    return Result;
}

// Runs the list query for every kind of search: it empties the condition rows, writes the bill
// number for a quick search, then lets QmQueryExp execute, which calls back into
// QmQueryExpGetWhereEx. Without a command text it does nothing.
void TQmBillData::QmBrowseExecute(QObject *Sender)
{
    TDataSetQm *M = SqlMaster;
    if (M->CommandSQL().isEmpty())
        return;
    TDataSetQm *rows = M->StruFilter();
    if (rows && rows->Active()) {
        // Every run starts from the offered conditions, empty: the window
        // writes its own again from the filter bar.
        if (rows->State() == db::DataSetState::Edit)
            rows->Cancel();
        const TColumnSetting row(*rows);
        // Rows already empty in both fields are skipped, so only rows that hold something are
        // edited and posted.
        for (rows->First(); !rows->Eof(); rows->Next())
            if (!ValueOrZero(row.Col_Text).toString().isEmpty() || !ValueOrZero(row.Col_Value).toString().isEmpty()) {
                rows->Edit();
                rows->SetFieldValue(QStringLiteral("Col_Text"), QString());
                rows->SetFieldValue(QStringLiteral("Col_Value"), QString());
                rows->Post();
            }
        // The quick search by number.
        if (Sender == QmLabelSearch && !DBEditQryBillNo->text().trimmed().isEmpty()) {
            const QString number = DBEditQryBillNo->text().trimmed();
            // FormCreate sets FExactBillNo when the window opens for one given number; a number
            // typed by the user is matched with Like.
            if (FExactBillNo)
                M->UpdateStruFilter(QStringLiteral("BillNo"), number, number, QStringLiteral("="), false, 0);
            else
                M->UpdateStruFilter(QStringLiteral("BillNo"), number, QString(), QStringLiteral("Like"), false, 0);
        }
    }
    const QScopedValueRollback<QObject *> sender(FQuerySender, Sender);
    // A long list shows its first bills while the rest is read.
    M->ReadInBlocks = true;
    const bool children = M->QmAutoRefreshChild;
    // On the browse page the lines stay unread during the query. The former value is put back on
    // both the normal path and the exception path below, and on the edit page RereadLines then
    // reads the lines.
    M->QmAutoRefreshChild = EditPageActive();
    if (M->Active() && HeaderIsNewRow())
        M->Cancel();
    try {
        QmQueryExp->DoExecute(Sender);
    } catch (...) {
        M->QmAutoRefreshChild = children;
        throw;
    }
    M->QmAutoRefreshChild = children;
    if (EditPageActive() && SqlDetail->Active())
        RereadLines();
}

// Colours come from the fields of SqlMaster, not from the cell's own field, so the cells of a row
// agree. A zero quantity sets only the background and can combine with any font colour; a voided
// bill is red and returns before the audit colours.
void TQmBillData::DBGridQm2GetCellParams(int, db::Field *, grid::CellParams &Params)
{
    db::DataSet &M = *SqlMaster;
    // 1.
    db::Field *qty = M.FindField(QStringLiteral("S_SLUnit"));
    if (!qty)
        qty = M.FindField(QStringLiteral("S_SL"));
    if (!qty)
        qty = M.FindField(QStringLiteral("S_SLSUM"));
    if (qty && qty->asFloat() == 0)
        Params.background = billcolor::Grey;
    // 2.
    if (Features().FCalcVoid)
        if (db::Field *v = M.FindField(QStringLiteral("UserVoid")); v && !v->asString().isEmpty()) {
            Params.fontColor = billcolor::Red;
            return;
        }
    // 3.
    if (db::Field *a = M.FindField(QStringLiteral("IsAuditing")); a && a->asBoolean()) {
        // With repeated auditing on, an audited bill without a second auditor is blue and turns
        // green once AssessorBh2 is filled. With it off, the first audit is enough for green.
        db::Field *a2 = M.FindField(QStringLiteral("AssessorBh2"));
        if (Session().App.QmRepeatedEnable && (!a2 || a2->asString().isEmpty()))
            Params.fontColor = billcolor::Blue;
        else
            Params.fontColor = billcolor::Green;
    }
}

// The grid is told through columnChanged after the alignment is set; a list without a TaxRate
// column is left as it is.
void TQmBillData::DBGridQm2QmSetColumnEvent(QObject *)
{
    if (grid::GridColumn *c = DBGridQm2->FindColumnByField(QStringLiteral("TaxRate"))) {
        c->alignment = Qt::AlignLeft | Qt::AlignVCenter;
        DBGridQm2->columnChanged(DBGridQm2->columnOfField(QStringLiteral("TaxRate")));
    }
}
