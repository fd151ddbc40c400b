// The export items of the print menu and the barcode-label rows.
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmGridExport.h"
#include "core/QmJet.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBox.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

#include <cmath>

namespace {

QString gridFormCaption(grid::DataGrid *g)
{
    QWidget *w = g ? g->window() : nullptr;
    return w ? w->windowTitle() : QString();
}

}  // namespace

// The result is not negative: 25 pieces with a last factor of 12 give 25 / 12 = 2.08 and so 3
// labels, while without byGgxh they give 25.
int BarcodeLabelCount(double qty, const QString &ggxh, bool byGgxh)
{
    int count = int(std::trunc(qty));
    if (byGgxh) {
        const double factor = LastPackFactor(ggxh);
        // The 1e-9 taken off before ceil keeps a quotient that rounding error left a hair above a
        // whole number from costing an extra label: 24 / 12 stays 2.
        if (factor > 1)
            count = int(std::ceil(qty / factor - 1e-9));
    }
    return std::max(0, count);
}

// Zeros in front and a cut from the right give the fixed width: number 37 with length 4 appends
// "0037". A longer number keeps just its last digits, so 12345 appends "2345" and the digits
// repeat after 10000 labels.
QString BarcodeWithSerial(const QString &barcode, qint64 number, int serialLen)
{
    if (serialLen <= 0)
        return barcode;
    const QString digits = QStringLiteral("0000000000000") + QString::number(number);
    return barcode + digits.right(serialLen);
}

// fileType goes in as the 1-based type to preselect and comes back as the one chosen. An empty
// name means the user cancelled, so callers test the name first.
QString TSysPublicReport::saveDialog(const QString &filter, int &fileType)
{
    const QString proposed = gridFormCaption(FDBGridEh);
    if (SaveDialogHook)
        return SaveDialogHook(proposed, fileType);
    // The filter is written "description|pattern|description|pattern".
    const QStringList parts = filter.split(u'|');
    // Qt reads the pattern from the brackets in the description, so the separate pattern parts are
    // skipped.
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i];
    QString selected = filters.value(std::max(0, fileType - 1));
    const QString name = QFileDialog::getSaveFileName(nullptr, QString(), proposed, filters.join(QStringLiteral(";;")), &selected);
    // A filter that is not in the list gives -1 + 1 = 0, so a caller has to bring the type into
    // range before using it as a kind.
    fileType = int(filters.indexOf(selected)) + 1;
    return name;
}

// Asks for a file, settles the kind from its extension or else from the dialog's type, and writes
// the grid. Without a grid or the export right nothing happens; start, success and failure go to
// the status text.
void TSysPublicReport::NReportExcel1Click()
{
    if (!FDBGridEh || !QmApplication->PrQmIsAllowExportExcel)
        return;
    int type = 5;
    QString name = saveDialog(TSysPublic::SaveDialog1Filter, type);
    if (name.isEmpty())
        return;
    TGridExportType kind = TGridExportType(std::clamp(type, 1, 5));
    // A name typed with the extension of a kind the menu writes asks for
    // that kind, whatever the dialog's file type was left on: "rows.csv"
    // is written as CSV, not renamed to a workbook.
    const QString typed = QFileInfo(name).suffix();
    for (int k = 1; k <= 5; ++k)
        if (typed.compare(GridExportExtension(TGridExportType(k)), Qt::CaseInsensitive) == 0
            || (k == 5 && typed.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0))
            kind = TGridExportType(k);
    const QString ext = GridExportExtension(kind);
    // A dot in the last path part makes the name lose that ending: "/tmp/rows.txt" becomes
    // "/tmp/rows" plus the new extension. In "/tmp/a.b/rows" the dot belongs to a folder, so the
    // whole name stays and the extension is appended.
    if (!name.endsWith(u'.' + ext, Qt::CaseInsensitive))
        name = name.section(u'.', 0, name.contains(u'/') && name.section(u'/', -1).contains(u'.') ? -2 : -1) + u'.' + ext;
    ShowStatusText(GetLangTextFmt(QStringLiteral("SysPublic3"), {name}));
    try {
        ExportGridToFile(*FDBGridEh, name, kind);
    } catch (const std::exception &e) {
        ShowStatusText(GetLangTextFmt(QStringLiteral("SysPublic5"), {QString::fromUtf8(e.what())}));
        return;
    }
    ShowStatusText(GetLangTextFmt(QStringLiteral("SysPublic4"), {name}));
}

// Here the kind is fixed: "stock" and "stock.xls" both become "stock.xlsx", and the type
// saveDialog hands back is not read.
void TSysPublicReport::NReportExcel2Click()
{
    if (!FDBGridEh || !QmApplication->PrQmIsAllowExportExcel)
        return;
    int type = 5;
    QString name = saveDialog(QStringLiteral("Microsoft Excel Workbook (*.xlsx)|*.XLSX"), type);
    if (name.isEmpty())
        return;
    // Every size goes out as xlsx: the titles, merges, date formats and borders
    // are written into the workbook itself instead of by a running Excel.
    if (!name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        name = (name.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) ? name.left(name.size() - 4) : name) + QStringLiteral(".xlsx");
    // Errors are not caught here, so an exception skips the opening below and reaches the caller.
    ExportGridToWorkbook(*FDBGridEh, name);
    if (OpenExported)
        OpenExported(name);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(name));
}

// One query reads the bill's lines, split by colour and size, and each result row is then repeated
// once per label in the target. Nothing happens without a master or when its IdenGuid is null.
void TSysPublicReport::QmBillExportBarcode(TDataSetQm *SQLMaster, TDataSetQm *SQLDetail, const QString &SBillMxGuid, TDataSetQm *SQLBarcode)
{
    if (!SQLMaster || SQLMaster->FieldByName(QStringLiteral("IdenGuid")).isNull())
        return;
    // The LEFT JOINs keep a line that has no colour and size rows or no barcode of its own: its
    // quantity then comes from S_SLUnit of the line and its barcode from HpdanEx.UnitBarcode.
    QString sql = QStringLiteral(
        "SELECT JHPrintMx.Hpbh, HpdanEx.Hpmc, HpdanEx.Ggxh, HpdanEx.HpUnit, JHPrintMx.HpUnitName, HpdanEx.UnitBarcode, "
        "HpdanEx.HpBrandName, HpdanEx.GysMaster, HpdanEx.GysItemmc, HpdanEx.Sccd, HpdanEx.Lbtype_HpText, HpdanEx.ColorGroup, "
        "HpdanEx.SizeGroup, HpdanEx.bzdays, HpdanEx.D_JH, HpdanEx.D_SJ0, HpdanEx.D_SJ1, HpdanEx.D_SJ2, HpdanEx.D_SJ3, HpdanEx.D_SJ4, "
        "HpdanEx.D_SJ5, HpdanEx.D_SJMember, HpdanEx.zlbz, HpdanEx.Hpyear, HpdanEx.HpSex, HpdanEx.HpRange, HpdanEx.HpSeason, "
        "HpdanEx.PackColor, HpdanEx.PackGgxh, HpdanEx.HpSilIndex, HpdanEx.CkStation, HpdanEx.bz_Hpdan, HpdanEx.UF_HP01, "
        "HpdanEx.UF_HP02, HpdanEx.UF_HP03, HpdanEx.UF_HP04, HpdanEx.UF_HP05, HpdanEx.UF_HP06, HpdanEx.UF_HP07, HpdanEx.UF_HP08, "
        "HpdanEx.UF_HP09, HpdanEx.UF_HP10, HPColorGroupEx.Colorbh, HPColorGroupEx.ColorName, HPSizeGroupEx.Sizebh, "
        "HPSizeGroupEx.SizeName, HPSizeGroupEx.BZ_Size, IsNull(HpdanBarcode.Barcode, HpdanEx.UnitBarcode) AS Barcode, "
        "HpdanBarcode.BarcodeEx, IsNull(JHPrintRag.S_SL, JHPrintMx.S_SLUnit) AS S_SLUnit, JHPrintMx.BZ_JHPrintMx "
        "FROM JHPrintMx "
        "LEFT JOIN JHPrintRag ON JHPrintRag.BillMxGuid = JHPrintMx.IdenGuid "
        "LEFT JOIN HpdanEx ON HpdanEx.Hpbh = JHPrintMx.Hpbh AND HpdanEx.UnitName = JHPrintMx.HpUnitName "
        "LEFT JOIN HPColorGroupEx ON HPColorGroupEx.GroupBh = HpdanEx.ColorGroup AND HPColorGroupEx.ColorBh = JHPrintRag.ColorBh "
        "LEFT JOIN HPSizeGroupEx ON HPSizeGroupEx.GroupBh = HpdanEx.SizeGroup AND HPSizeGroupEx.SizeBh = JHPrintRag.SizeBh "
        "LEFT JOIN HpdanBarcode ON HpdanBarcode.Hpbh = JHPrintMx.Hpbh AND HpdanBarcode.ColorBh = JHPrintRag.ColorBh "
        "AND HpdanBarcode.SizeBh = JHPrintRag.SizeBh "
        "WHERE JHPrintMx.BillGuid = ")
        + SQLQuote(SQLMaster->FieldByName(QStringLiteral("IdenGuid")).asString());
    if (!SBillMxGuid.isEmpty())
        sql += QStringLiteral(" and ") + QStringLiteral("JHPrintMx.IdenGuid=%1").arg(SQLQuote(SBillMxGuid));
    sql += QStringLiteral(" ORDER BY JHPrintMx.Idencol, HPColorGroupEx.ColID, HPColorGroupEx.ColorBh, HPSizeGroupEx.ColID, HPSizeGroupEx.SizeBh");
    // The text is written for the JHPrint tables, and this swaps the prefix everywhere: with alias
    // JHOrder, JHPrintMx becomes JHOrderMx. It has to follow the WHERE and ORDER BY parts, since
    // they name the same tables.
    if (SQLMaster->QmAlias().compare(QStringLiteral("JHPrint"), Qt::CaseInsensitive) != 0 && !SQLMaster->QmAlias().isEmpty())
        sql.replace(QStringLiteral("JHPrint"), SQLMaster->QmAlias(), Qt::CaseInsensitive);

    TDataSetQm labels(nullptr, QStringLiteral("SQLBarcodeLabels"));
    TDataSetQm *q = &labels;
    q->inKeepField = QStringLiteral("Hpbh;HpUnitName;UnitBarcode;Hpmc;Ggxh;HpBrandName;Sccd;D_SJ0;D_SJ1;D_SJ2;D_SJ3;D_SJ4;D_SJ5;D_SJMember;HpSilIndex;S_SLUnit;");
    Q_UNUSED(SQLDetail);
    OpenSQL(sql, q);

    // The labels go to the caller's dataset, or to a database file of the
    // temporary folder that label programs read.
    TDataSetQm *target = SQLBarcode;
    std::unique_ptr<TDataSetQm> own;
    if (!target) {
        own = std::make_unique<TDataSetQm>(nullptr, QStringLiteral("vSeBarcode"));
        target = own.get();
    }
    target->Close();
    CloneStructure(q, target);
    const int serialLen = QmApplication->PiUseSerialLen;
    for (q->First(); !q->Eof(); q->Next()) {
        const int count = BarcodeLabelCount(q->GetFieldValue(QStringLiteral("S_SLUnit")).toDouble(),
                                            q->GetFieldValue(QStringLiteral("Ggxh")).toString(), QmApplication->PiDeBarcodeQtyByGgxh);
        // Left out before the reservation, so a line without labels does not touch the goods'
        // HpSilIndex.
        if (count <= 0)
            continue;
        qint64 first = 1;
        if (serialLen > 0) {
            // One batch: the reservation and its result in one call, so two
            // users printing the same goods never get the same numbers.
            const qint64 last = GetSQLValue(QStringLiteral("UPDATE Hpdan SET  HpSilIndex=HpSilIndex+:P1 Where Hpbh=:P2 ")
                                                + QStringLiteral("SELECT HpSilIndex FROM Hpdan Where Hpbh=:P3"),
                                            {db::Variant(count), q->GetFieldValue(QStringLiteral("Hpbh")), q->GetFieldValue(QStringLiteral("Hpbh"))},
                                            QString())
                                    .toInt64();
            // The statement returns the counter after the increase: from 100 with 3 labels it
            // returns 103, and 103 - 3 + 1 = 101 starts the numbers 101, 102 and 103.
            first = last - count + 1;
        }
        for (int i = 0; i < count; ++i) {
            target->Append();
            for (int f = 0; f < q->FieldCount(); ++f) {
                const QString name = q->fieldAt(f).fieldName();
                if (name.compare(QStringLiteral("IdenCol"), Qt::CaseInsensitive) == 0 || name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0)
                    continue;
                if (db::Field *t = target->FindField(name))
                    t->setValue(q->fieldAt(f).value());
            }
            // Overwrites the plain barcode that the loop above copied, so it has to come after
            // that loop. Without serials the barcode stays as it was.
            if (db::Field *b = target->FindField(QStringLiteral("Barcode")))
                b->setValue(db::Variant(BarcodeWithSerial(q->GetFieldValue(QStringLiteral("Barcode")).toString(), first + i, serialLen)));
            target->Post();
        }
    }
    if (own) {
        // No library writes Access files here: the database is an SQLite
        // file under the name label programs look for.
        const QString file = MyLocale.TempPath + QStringLiteral("Barcode.mdb");
        // The database has to exist before the table, and the table before its rows. TempPath is
        // joined to the name without a separator, so it must end in one.
        CreateJetDatabase(file);
        TQmJet jet(file);
        jet.Execute(CreateTableText(*target, QStringLiteral("vSeBarcode"), true, QString()));
        jet.Append(QStringLiteral("vSeBarcode"), *target);
        MsgBoxFmt(QStringLiteral("SysPublic.QmBillExportBarcode01"), {file}, ui::MB_ICONINFORMATION);
    }
}
