// The bill window's two report events: after a template is loaded (old
// templates brought up to date, list templates kept off the edit page, the
// barcode labels), and after a print (the bill's print count, at once on the
// server, and the log).

#include "documents/QmBillDataFx.h"

#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmServices.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "components/grid/LineUnits.h"
#include "platform/report/ReportModel.h"
#include "platform/ui/MessageBox.h"

#include <QDate>
#include <QRegularExpression>

namespace {

const QDate kUpgradeBefore(2018, 9, 8);
const QString kTemplateDate = QStringLiteral("2019-12-11");

// The report functions renamed in 2018, where a memo names them as fields.
bool renameFunctions(QString &text)
{
    static const struct
    {
        const char *from;
        const char *to;
    } renames[] = {{"QmGetUnitPack", "GetUnitText"}, {"QmGetUnitSl", "GetUnitValue"}, {"QmGetUnitPrice", "GetUnitPrice"}};
    bool changed = false;
    for (const auto &r : renames) {
        const QRegularExpression re(QString::fromLatin1(r.from) + QStringLiteral("(?=\"\\])"),
                                    QRegularExpression::CaseInsensitiveOption);
        if (text.contains(re)) {
            text.replace(re, QString::fromLatin1(r.to));
            changed = true;
        }
    }
    return changed;
}

// _Col1 .. _Col9 of the colour/size columns became _Col01 .. _Col09.
bool widenSizeColumns(QString &text)
{
    static const QRegularExpression re(QStringLiteral("_Col([1-9])(?=\"\\])"), QRegularExpression::CaseInsensitiveOption);
    const QString before = text;
    text.replace(re, QStringLiteral("_Col0\\1"));
    return text != before;
}

}  // namespace

bool QmBillTemplateUpgrade(report::ReportTemplate &t, const QString &accountVersion)
{
    QDate date = QDate::fromString(t.copyright.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate(1900, 1, 1);
    if (accountVersion < QLatin1String("2018-09-08") || date >= kUpgradeBefore)
        return false;
    t.copyright = kTemplateDate;
    static const QRegularExpression sizeSource(QStringLiteral("SqlSizePrint\\.|SqlRagCross\\.|SqlRagCross2\\."),
                                               QRegularExpression::CaseInsensitiveOption);
    for (report::ReportPage &page : t.pages)
        for (report::Band &band : page.bands)
            for (report::ReportObject &o : band.objects) {
                if (o.kind != report::ObjectKind::Memo)
                    continue;
                if (o.text.contains(QLatin1String("_Col"), Qt::CaseInsensitive) && o.text.contains(sizeSource))
                    widenSizeColumns(o.text);
                else
                    renameFunctions(o.text);
            }
    return true;
}

void TQmBillData::QmEventReportLoadAfter(QObject *)
{
    TSysPublicReport *rpt = Services().Report();
    if (!rpt)
        return;
    TRMReportQm &engine = rpt->RMReportQm1;
    // 1.
    if (QmBillTemplateUpgrade(engine.report, Session().Locale.AccountVersion))
        engine.modified = true;
    // 2. a template that lists the bills runs from the browse page only. Our
    // bill templates put the header in a data band of their own above the
    // lines' band; a template with a data band over the header and none over
    // the lines is a list of bills.
    bool overHeader = false, overLines = false;
    for (const report::ReportPage &page : engine.report.pages)
        for (const report::Band &band : page.bands) {
            if (band.kind != report::BandKind::MasterData && band.kind != report::BandKind::DetailData)
                continue;
            const report::ReportDataLink *link = engine.findLink(band.dataSet);
            overHeader = overHeader || (link && (link->dataSet == SqlMaster || (FPrintBill && link->dataSet == FPrintBill)));
            overLines = overLines || (link && link->dataSet == SqlDetail);
        }
    if (overHeader && !overLines) {
        if (EditPageActive())
            RaiseMsg(QStringLiteral("@") + engine.report.title + QStringLiteral(" 此打印格式只能在单据浏览状态使用！"));
        SqlMaster->QmAutoRefreshChild = true;
    }
    // The quantity total a template prints: the lines' quantities add up only
    // while they are all in one unit, else it stays empty.
    {
        db::Variant total;
        if (SqlDetail->Active() && DetailCols().S_SLUnit && GridExLinesInOneUnit(*SqlDetail)) {
            const int qty = DetailCols().S_SLUnit->index();
            double sum = 0;
            for (int pos = 0; pos < SqlDetail->RecordCount(); ++pos) {
                const db::Variant &v = SqlDetail->valueAt(SqlDetail->BookmarkAt(pos), qty);
                sum += v.isNull() ? 0 : v.toDouble();
            }
            total = db::Variant(sum);
        }
        engine.setGlobal(QStringLiteral("BillQtySUM"), total);
    }
    // 3. barcode labels of every line, or of the current one
    if (engine.report.findObject(QStringLiteral("Barcode1"))) {
        QString lineGuid;
        if (SqlDetail->Active() && !SqlDetail->IsEmpty()
            && MsgBox(QStringLiteral("@打印所有货品的条码,按\"是\"\r打印当前行货品按\"否\""),
                      ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
                   == ui::IDNO)
            lineGuid = DetailCols().IdenGuid.text();
        TDataSetQm *labels = SysPublic ? SysPublic->SQLDBBarcode : nullptr;
        if (labels) {
            labels->Close();
            rpt->RMDBBarcode.dataSet = labels;
            rpt->RMDBBarcode.hiddenInDesigner = false;
            rpt->QmBillExportBarcode(SqlMaster, SqlDetail, lineGuid, labels);
        }
    }
}

void TQmBillData::QmEventReportPrintEvent(QObject *)
{
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // 1. counted at once, whatever happens to the bill on the screen later
    if (db::Field *count = SqlMaster->FindField(QStringLiteral("PrintCount"))) {
        SqlMaster->Edit();
        if (SqlMaster->QmAlias().compare(QLatin1String("XS"), Qt::CaseInsensitive) == 0)
            if (db::Field *state = SqlMaster->FindField(QStringLiteral("BillState")); state && state->tag() == 0 && state->asInteger() < 4)
                state->setValue(4);
        count->setValue(count->asInteger() + 1);
        SqlMaster->Post();
        SqlMaster->ApplyUpdatesEx(false, false);
    }
    // 2.
    const QString billNo = MasterCols().BillNo.text();
    WriteSysLog(Caption() + QStringLiteral(":") + billNo + QmBillLogText(), QStringLiteral("BillPrint"), Caption(), billNo,
                MasterCols().IdenGuid.text());
}
