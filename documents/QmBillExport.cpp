/*
 * Carries a finished bill out of the program: as a printed receipt, as a log text and as a CSV
 * file. Printing first loads the register's options and the matching page layout into the shared
 * RawReceiptPrinter, then hands it the bill's datasets. The export picks its columns from the line
 * dataset, walks the lines with the cursor restored afterwards, and writes the collected text in
 * one go once a file is chosen. The log text only reads header totals.
 */
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormat.h"
#include "core/QmJet.h"
#include "core/QmMessages.h"
#include "core/QmPrint.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/SharedLists.h"
#include "documents/QmBillBaseFx.h"
#include "platform/db/FieldHandle.h"
#include "platform/db/FieldValues.h"
#include "documents/QmBillImport.h"
#include "platform/io/Gbk.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// A value that holds the separator, a quote or a line break is quoted, its
// quotes doubled, so that every row keeps its columns.
QString csvCell(const QString &v)
{
    // Plain values go out unquoted; a value such as 5" pipe, blue becomes "5"" pipe, blue" in the
    // line below.
    if (!v.contains(u',') && !v.contains(u'"') && !v.contains(u'\n') && !v.contains(u'\r'))
        return v;
    return u'"' + QString(v).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

}  // namespace

void TQmBillBase::QmBillDirectPrint(const QString &paperType)
{
    // The registers' defaults are read once and kept: a till prints a
    // receipt after every sale. The options window closes them when it saves.
    TDataSetQm *option = TSharedLists().RegisterOptions();
    // Opened only when closed, so later receipts reuse the rows already read.
    if (option && !option->Active())
        option->Open();
    RawReceiptPrinter.SqlPosOption = option;
    TDataSetQm *pages = TSharedLists().ReceiptPages();
    if (option && pages && option->FindField(QStringLiteral("BillPageType"))) {
        if (!pages->Active())
            pages->Open();
        fields::Int registerPaper{"BillPageType"};
        registerPaper.bind(*option);
        // A paper type passed by the caller overrides the register's own; text that is no number
        // converts to 0.
        const db::Variant paper = paperType.isEmpty() ? registerPaper.value() : db::Variant(paperType.toInt());
        // The register's layout stays current from one receipt to the next.
        const db::Field *kind = pages->FindField(QStringLiteral("BillPageType"));
        // The search runs only when the current row is not the wanted paper. A failed search
        // clears kind, which skips the block below and leaves the printer with the layout texts it
        // already had.
        if (kind && (pages->IsEmpty() || !(kind->value() == paper)))
            kind = pages->Locate(QStringLiteral("BillPageType"), paper) ? kind : nullptr;
        if (kind && !pages->IsEmpty()) {
            auto text = [&](const char *name) { return pages->FieldByName(QString::fromLatin1(name)).asString(); };
            TQmPrint &p = RawReceiptPrinter;
            // The layout texts are copied into the shared printer object, so they remain set there
            // for the next receipt.
            fields::Int lineChars{"LineCharNum"};
            lineChars.bind(*pages);
            p.FLineCharNum = lineChars.integer();
            p.FPageHeader1 = text("PageHeader1");
            p.FPageHeader2 = text("PageHeader2");
            p.FPageHeader3 = text("PageHeader3");
            p.FDataBand1 = text("DataBand1");
            p.FDataBand2 = text("DataBand2");
            p.FDataBandColor = text("DataBandColor");
            p.FDataSum1 = text("DataSum1");
            p.FDataSum2 = text("DataSum2");
            p.FDataSum3 = text("DataSum3");
        }
    }
    // A member's receipt shows his name, points and stored value as the
    // header read them back after the save; anyone else's shows none (a
    // balance of 0 would print "会员卡余额:0.00" on a walk-in's receipt).
    const TDataSetQm &M = *SqlMaster;
    // Both the member type and the partner code must be filled; blanks count as empty because the
    // texts are trimmed.
    const bool member = !fields::trimmed(M, "VIPType").isEmpty() && !fields::trimmed(M, "ItemBh").isEmpty();
    // Without a J_VIPJE column the balance is passed as -1, which keeps "no balance" apart from a
    // real balance of 0.
    const bool stored = member && M.FindField(QStringLiteral("J_VIPJE"));
    RawReceiptPrinter.QmDirectPrintPosBill(*SqlMaster, *SqlDetail, SqlRag, member ? fields::trimmed(M, "Itemmc") : QString(),
                                           member ? fields::num(M, "JFSUM") : 0, stored ? fields::num(M, "J_VIPJE") : -1, false);
}

QString TQmBillBase::QmBillLogText()
{
    // The text starts with a blank and each total is added only if the header has its column, so a
    // header with neither yields just " ".
    QString text = QStringLiteral(" ");
    if (const db::Field *qty = SqlMaster->FindField(QStringLiteral("S_SLSUM")))
        text += FormatStr(MyMsg.Log_Qty, {qty->asString()});
    if (const db::Field *amount = SqlMaster->FindField(QStringLiteral("J_JEHSSUM")))
        text += QStringLiteral(" ") + FormatStr(MyMsg.Log_Amount, {amount->asString()});
    return text;
}

void TQmBillBase::QmBillExport()
{
    bool reverse = false;
    // Asked only on forms whose object name ends in "Depure"; No is the default button, so
    // pressing Enter keeps the stored signs.
    if (objectName().endsWith(QStringLiteral("Depure"), Qt::CaseInsensitive))
        reverse = MsgBox(QStringLiteral("数量金额导出成正数,是否继续？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDYES;

    // Each name ends in ';' and the test below appends one too, so HpUnit does not match
    // HpUnitName. Letter case is ignored.
    static const QString wanted = QStringLiteral("Hpbh;HpUnitName;S_SL;D_DJ;J_JE;zk;d_djzk;j_jezk;TaxRate;j_jehs;");
    std::vector<const db::Field *> columns;
    QStringList names;
    for (int i = 0; i < SqlDetail->FieldCount(); ++i) {
        const db::Field &f = SqlDetail->fieldAt(i);
        // A listed column is still left out when it is a GUID, read-only, or has no display label
        // of its own.
        if (!wanted.contains(f.fieldName() + u';', Qt::CaseInsensitive) || f.dataType() == db::FieldType::Guid || f.readOnly()
            || f.displayLabel().isEmpty() || f.displayLabel() == f.fieldName()
            || f.fieldName().compare(QStringLiteral("S_SLUnit"), Qt::CaseInsensitive) == 0)
            continue;
        // The pointers stay on the dataset's fields, so they read whichever line is current during
        // the walk.
        columns.push_back(&f);
        names << f.fieldName();
    }
    // The heading row carries field names, not the display labels.
    QStringList lines{names.join(u',')};
    auto valueOf = [&](const db::Field &f) {
        const QString name = f.fieldName();
        if (QmIsNumericField(f)) {
            double v = f.asFloat();
            // Only quantities and amounts change sign, prices and rates do not: a line of -5 at 2
            // with amount -10 is exported as 5, 2 and 10.
            if (reverse && (name.startsWith(QStringLiteral("S_SL"), Qt::CaseInsensitive) || name.startsWith(QStringLiteral("J_JE"), Qt::CaseInsensitive)))
                v = -v;
            return f.isNull() && !reverse ? QString() : FloatToStr(v);
        }
        return f.asString();
    };
    {
        // Keeps bound controls from following the cursor through every line while the loop runs.
        db::ControlsDisabler off(*SqlDetail);
        const db::Bookmark here = SqlDetail->GetBookmark();
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            const db::Field *type = SqlDetail->FindField(QStringLiteral("BarcodeType"));
            // For a BarcodeType below 9 the rows of SqlRag replace the line, one CSV row each; if
            // SqlRag has none, the line adds nothing.
            if (SqlRag->Active() && type && type->asInteger() < 9) {
                for (SqlRag->First(); !SqlRag->Eof(); SqlRag->Next()) {
                    QStringList cells;
                    for (const db::Field *f : columns) {
                        // SqlRag's own value wins; a column it lacks repeats the line's value on
                        // each of its rows.
                        const db::Field *rag = SqlRag->FindField(f->fieldName());
                        cells << csvCell(valueOf(rag ? *rag : *f));
                    }
                    lines << cells.join(u',');
                }
            } else {
                QStringList cells;
                for (const db::Field *f : columns)
                    cells << csvCell(valueOf(*f));
                lines << cells.join(u',');
            }
        }
        // Puts the user back on the line that was current before the walk.
        if (SqlDetail->BookmarkValid(here))
            SqlDetail->GotoBookmark(here);
    }
    fields::Text billNo{"BillNo"};
    billNo.bind(*SqlMaster);
    const QString proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
                                 .filePath(billNo.text() + QStringLiteral(".csv"));
    const QString file = FileChoice.Save(proposed, QStringLiteral("CSV File(*.csv)|*.csv"));
    // An empty name means no file was chosen, and nothing has been written yet.
    if (file.isEmpty())
        return;
    QFile out(file);
    // Rows are joined with CRLF and the last one gets its own, so the file ends in a complete
    // line.
    const QByteArray bytes = io::toGb18030(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Truncate replaces an existing file. A write shorter than the encoded bytes counts as a
    // failure just like a failed open.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        RaiseMsg(QStringLiteral("Cannot write the file ") + file + QStringLiteral(": ") + out.errorString());
}
