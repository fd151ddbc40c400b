/*
 * Fetches a partner's earlier balance for a printed bill and hands it to the report as variables.
 * The procedure gets the bill's date, partner and number, and the caller gets the earlier balance
 * back, or nothing when it could not be determined.
 */
#include "trade/PayLastVariables.h"

#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsNum.h"
#include "core/SysPublicReport.h"
#include "platform/db/FieldHandle.h"

std::optional<double> SetPayLastVariables(TSysPublicReport *report, const char *procedure, TDataSetQm &header, double jewf)
{
    if (!header.Active() || header.IsEmpty() || !report)
        return std::nullopt;
    // The bill's date, partner and number, alike in every bill that prints them.
    fields::Date day{"NDate"};
    fields::Text partner{"ItemBh"}, billNo{"BillNo"};
    for (fields::Handle *h : std::initializer_list<fields::Handle *>{&day, &partner, &billNo})
        h->bind(header);
    TDataSetQm last(nullptr, QStringLiteral("PayLast"));
    OpenSQL(QStringLiteral("Execute ") + QLatin1String(procedure) + QStringLiteral(" :P1, :P2, :P3"),
            {DateTimeToStrStd(day.dateTime()), partner.text(), billNo.text()}, &last);
    // Anything but exactly one row is no answer; the report's variables are then left untouched.
    if (last.RecordCount() != 1)
        return std::nullopt;
    report::ReportTemplate &r = report->RMReportQm1.report;
    auto set = [&r](const char *name, const QString &value) { r.setVariable(QString(), QLatin1String(name), value); };
    fields::Num due{"J_DueLast"};
    due.bind(last);
    const double dueLast = due.num();
    set("j_jewf", FloatToStr(jewf));
    set("J_DueLast", FloatToStr(dueLast));
    // A procedure may return the balance alone. Then only the two variables above are set, and the
    // details and the sum are not.
    if (!last.FindField(QStringLiteral("NDateLast")))
        return dueLast;
    for (const char *name : {"J_Due", "NDateLast", "NDatePay", "j_jefk", "NDateRet", "j_jeth", "NDateAdj", "j_jeadj"})
        set(name, last.GetFieldValue(QLatin1String(name)).toString());
    set("J_DueSUM", FloatToStr(RoundDec(dueLast + jewf, 2)));
    return dueLast;
}
