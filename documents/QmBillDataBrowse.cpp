// The browse page: the filter bar's conditions into the header's condition
// rows and extra WHERE text, the query run, and the colours of the list.

#include "documents/QmBillDataFx.h"

#include "components/DBComboBoxQm.h"
#include "components/DBEditQm.h"
#include "components/DBGridQm.h"
#include "components/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicFx.h"
#include "platform/grid/GridModel.h"

#include <QLabel>
#include <QScopedValueRollback>

#include <cmath>

namespace {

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

QString textOfDay(double days, bool withTime)
{
    const QDateTime dt = db::Variant(db::DateTime{days}).toQDateTime();
    return withTime ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : dt.date().toString(Qt::ISODate);
}

// One condition of a filled condition row, the query expression's way for
// the operators the bill windows write: "=" and comparisons, the Like
// family, and "begin=end" ranges of date rows.
QString rowCondition(const QString &field, const QString &fieldType, const QString &qryType, const QString &value)
{
    const QString op = qryType.trimmed().isEmpty() ? QStringLiteral("=") : qryType.trimmed().toUpper();
    if (fieldType.endsWith(QLatin1String("datetime"), Qt::CaseInsensitive) && value.contains(u'=')) {
        const double begin = dayOfText(value.section(u'=', 0, 0));
        const double end = dayOfText(value.section(u'=', 1));
        QStringList parts;
        if (begin > 0)
            parts << field + QStringLiteral(">=") + SQLQuote(textOfDay(begin, true));
        if (end > 0) {
            // A plain end day counts whole.
            const double stop = end == std::floor(end) ? end + 1 : end + 1.0 / 86400;
            parts << field + QStringLiteral("<") + SQLQuote(textOfDay(stop, true));
        }
        return parts.join(QStringLiteral(" and "));
    }
    if (op.contains(QLatin1String("LIKE"))) {
        QString v = value;
        v.replace(QStringLiteral("%"), QStringLiteral("%%"));
        const QString pattern = op == QLatin1String("LIKELEFT")    ? v + u'%'
                                : op == QLatin1String("LIKERIGHT") ? u'%' + v
                                                                   : u'%' + v + u'%';
        return field + (op == QLatin1String("NOT LIKE") ? QStringLiteral(" not  like ") : QStringLiteral(" Like "))
               + SQLQuote(pattern);
    }
    if (op.endsWith(u'\''))
        return field + op;
    const bool numeric = fieldType.endsWith(QLatin1String("int"), Qt::CaseInsensitive)
                         || fieldType.compare(QLatin1String("bit"), Qt::CaseInsensitive) == 0
                         || fieldType.startsWith(QLatin1String("numeric"), Qt::CaseInsensitive);
    return field + op + (numeric ? QString::number(value.toDouble(), 'g', 15) : SQLQuote(value));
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
    // The query-condition dialog comes with the query windows; the search
    // button's own conditions serve meanwhile.
    QmBtnSearch->click();
}

void TQmBillData::QmSPBtnDateExecute(QObject *)
{
    QmBtnSearch->click();
}

void TQmBillData::QmQueryExpGetWhereEx(QObject *Sender, QString &Result)
{
    TDataSetQm *M = SqlMaster;
    // 2. own bills only
    if ((QmApplication && QmApplication->RgViewOtherBill) || FPower->acBillViewOther)
        M->UpdateStruFilter(QStringLiteral("zdrbh"), MyLocale.LoginUserID, QString(), QString(), false, 0);
    // 3. a quick search by number ignores date, state and maker
    const bool quick = Sender == QmLabelSearch && !DBEditQryBillNo->text().trimmed().isEmpty();
    if (Sender != QmBtnSearch && quick)
        return;
    // 4.
    double begin = dayOfText(DBDateTimeEditBegin->text());
    double end = dayOfText(DBDATETimeEditEnd->text());
    if (begin > 0 && end == 0)
        end = db::dateTimeToDays(QDateTime::currentDateTime());
    if (begin == 0 && end > 0)
        begin = 2;
    // 5. the user's age limit
    const int limit = QmApplication ? QmApplication->RgViewBillDays : 0;
    if (limit > 0) {
        const double server = db::dateTimeToDays(QmApplication->GetServerTime());
        if (BillBrowseLimitRange(begin, end, server, limit)) {
            DBDateTimeEditBegin->setText(textOfDay(begin, BillNDateTime));
            DBDATETimeEditEnd->setText(textOfDay(end, true));
            ShowToolTips(QString(), QStringLiteral("只允许查看几天单据:") + QString::number(limit), 4000);
        }
    }
    // 6.
    const QString range = begin > 0 && end > 0 ? textOfDay(begin, BillNDateTime) + u'=' + textOfDay(end, BillNDateTime)
                                               : QString();
    M->UpdateStruFilter(QStringLiteral("NDate"), range, QString(), QString(), false, 0);
    // 7.-9.
    QString state = DBComboBoxAuditing->Value();
    if (state.isEmpty())
        state = QStringLiteral("-1");
    const QString stateWhere =
        BillBrowseStateWhere(M->QmAlias(), M->FindField(QStringLiteral("IsAuditing")) != nullptr || !M->Active(),
                             Features().FCalcVoid, state.toInt(), QmApplication && QmApplication->RgViewBillAuditing);
    if (!stateWhere.isEmpty())
        Result = Result.isEmpty() ? stateWhere : Result + QStringLiteral(" and ") + stateWhere;
    // 10.
    const QString maker = DBLookupComboboxQryZdrbh->KeyValue().toString();
    if (!maker.isEmpty())
        M->UpdateStruFilter(QStringLiteral("zdrbh"), maker, maker, QStringLiteral("="), false, 0);
}

void TQmBillData::QmBrowseExecute(QObject *Sender)
{
    TDataSetQm *M = SqlMaster;
    if (M->CommandSQL().isEmpty())
        return;
    TDataSetQm *rows = M->StruFilter();
    if (rows && rows->Active()) {
        // Every run starts from the offered conditions, empty.
        if (rows->State() == db::DataSetState::Edit)
            rows->Cancel();
        for (rows->First(); !rows->Eof(); rows->Next())
            if (!rows->GetFieldValue(QStringLiteral("Col_Text")).toString().isEmpty()
                || !rows->GetFieldValue(QStringLiteral("Col_Value")).toString().isEmpty()) {
                rows->Edit();
                rows->SetFieldValue(QStringLiteral("Col_Text"), QString());
                rows->SetFieldValue(QStringLiteral("Col_Value"), QString());
                rows->Post();
            }
    }
    QString where;
    QmQueryExpGetWhereEx(Sender, where);
    QStringList conditions;
    if (!where.isEmpty())
        conditions << where;
    if (Sender == QmLabelSearch && !DBEditQryBillNo->text().trimmed().isEmpty())
        conditions << M->QmAlias() + QStringLiteral(".BillNo Like ") + SQLQuote(u'%' + DBEditQryBillNo->text().trimmed() + u'%');
    if (rows && rows->Active()) {
        if (rows->State() == db::DataSetState::Edit)
            rows->Post();
        QStringList ors;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            QString value = rows->GetFieldValue(QStringLiteral("Col_Value")).toString().trimmed();
            if (value.isEmpty())
                value = rows->GetFieldValue(QStringLiteral("Col_Text")).toString().trimmed();
            const QString op = rows->GetFieldValue(QStringLiteral("Col_QryType")).toString();
            if (value.isEmpty() && !op.endsWith(u'\''))
                continue;
            const QString c = rowCondition(rows->GetFieldValue(QStringLiteral("Col_Field")).toString(),
                                           rows->GetFieldValue(QStringLiteral("Col_FieldType")).toString(), op, value);
            if (c.isEmpty())
                continue;
            if (rows->FindField(QStringLiteral("Col_ISOR")) && rows->GetFieldValue(QStringLiteral("Col_ISOR")).toBool())
                ors << u'(' + c + u')';
            else
                conditions << u'(' + c + u')';
        }
        if (!ors.isEmpty())
            conditions << u'(' + ors.join(QStringLiteral(" or ")) + u')';
        rows->First();
    }
    QString sql = M->CommandSQL();
    if (!conditions.isEmpty())
        sql += QStringLiteral("\r\nWHERE ") + conditions.join(QStringLiteral(" and "));
    sql += QStringLiteral("\r\nORDER BY ") + M->QmAlias() + QStringLiteral(".NDate, ") + M->QmAlias() + QStringLiteral(".BillNo");
    const bool children = M->QmAutoRefreshChild;
    M->QmAutoRefreshChild = EditPageActive();
    if (M->Active())
        M->Close();
    M->SetCommandText(sql);
    M->Open();
    M->QmAutoRefreshChild = children;
    if (EditPageActive() && SqlDetail->Active())
        RereadLines();
}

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
        db::Field *a2 = M.FindField(QStringLiteral("AssessorBh2"));
        if (QmApplication && QmApplication->QmRepeatedEnable && (!a2 || a2->asString().isEmpty()))
            Params.fontColor = billcolor::Blue;
        else
            Params.fontColor = billcolor::Green;
    }
}

void TQmBillData::DBGridQm2QmSetColumnEvent(QObject *)
{
    if (grid::GridColumn *c = DBGridQm2->FindColumnByField(QStringLiteral("TaxRate"))) {
        c->alignment = Qt::AlignLeft | Qt::AlignVCenter;
        DBGridQm2->columnChanged(DBGridQm2->columnOfField(QStringLiteral("TaxRate")));
    }
}
