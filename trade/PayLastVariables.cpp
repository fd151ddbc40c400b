#include "trade/PayLastVariables.h"

#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsNum.h"
#include "core/SysPublicReport.h"

std::optional<double> SetPayLastVariables(TSysPublicReport *report, const char *procedure, TDataSetQm &header, double jewf)
{
    if (!header.Active() || header.IsEmpty() || !report)
        return std::nullopt;
    TDataSetQm last(nullptr, QStringLiteral("PayLast"));
    OpenSQL(QStringLiteral("Execute ") + QLatin1String(procedure) + QStringLiteral(" :P1, :P2, :P3"),
            {DateTimeToStrStd(header.GetFieldValue(QStringLiteral("NDate")).toQDateTime()),
             header.GetFieldValue(QStringLiteral("ItemBh")).toString(), header.GetFieldValue(QStringLiteral("BillNo")).toString()},
            &last);
    if (last.RecordCount() != 1)
        return std::nullopt;
    report::ReportTemplate &r = report->RMReportQm1.report;
    auto set = [&r](const char *name, const QString &value) { r.setVariable(QString(), QLatin1String(name), value); };
    const double dueLast = last.GetFieldValue(QStringLiteral("J_DueLast")).toDouble();
    set("j_jewf", FloatToStr(jewf));
    set("J_DueLast", FloatToStr(dueLast));
    if (!last.FindField(QStringLiteral("NDateLast")))
        return dueLast;
    for (const char *name : {"J_Due", "NDateLast", "NDatePay", "j_jefk", "NDateRet", "j_jeth", "NDateAdj", "j_jeadj"})
        set(name, last.GetFieldValue(QLatin1String(name)).toString());
    set("J_DueSUM", FloatToStr(RoundDec(dueLast + jewf, 2)));
    return dueLast;
}
