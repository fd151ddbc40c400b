/*
 * Imports the rows of a workbook, a text file or an open dataset into a bill's line dataset.
 * QmBillImportADO runs the path: openImportFile picks the file and writes the Schema.ini a text
 * file needs before opening it, mapImportColumns pairs line fields with source columns,
 * readImportRules fetches the settings, and importSourceRow handles one source row at a time.
 * ImportRun carries what these steps share. In each row the article code has to be placed first,
 * since the other columns go into the line that placeImportedArticle found or appended. Articles
 * not counted exactly once are listed when the file was opened here.
 */
#include "documents/QmBillImport.h"

#include "components/pickers/QmSelectBox.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmJet.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "documents/BillHPSilFr.h"
#include "documents/QmBillBaseFx.h"
#include "platform/db/FieldHandle.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/io/Gbk.h"
#include "platform/io/TableSource.h"
#include "platform/db/FieldValues.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <map>
#include <optional>

using fields::startsWith;

namespace {

// Null counts as 0. Text is trimmed and parsed first, so " 12.5 " gives 12.5; text that does not
// parse falls back to the variant's own conversion.
double toNumber(const db::Variant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : v.toDouble();
}

}  // namespace

void ShowImportErrorRows(db::ClientDataSet &errors, const QString &caption)
{
    QDialog dialog(ApplicationMainForm());
    dialog.setObjectName(QStringLiteral("DataSetBrow"));
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    db::DataSource source;
    source.setDataSet(&errors);
    auto *grid = new grid::DataGrid(&dialog);
    grid->gridModel()->titleMapping = GridTitle;
    grid->setReadOnly(true);
    grid->setDataSource(&source);
    layout->addWidget(grid);
    dialog.resize(640, 400);
    dialog.exec();
}


// The fixed names are tested before the suffix, and the file is read only when neither decides. A
// first line "A001,5" holds one comma and gives 3, "A001,5,red" holds two and gives 5. A file that
// cannot be opened also gives 5.
int QmBillImportFileKind(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    if (SameText(name, QStringLiteral("Database.txt")))
        return 1;
    if (SameText(name, QStringLiteral("rk.txt")) || SameText(name, QStringLiteral("ck.txt")))
        return 2;
    if (name.endsWith(QStringLiteral("xls"), Qt::CaseInsensitive))
        return 0;
    QFile f(fileName);
    QByteArray first;
    if (f.open(QIODevice::ReadOnly))
        first = f.readLine();
    return first.count(',') == 1 ? 3 : 5;
}

bool QmIsNumericField(const db::Field &f)
{
    switch (f.dataType()) {
    case db::FieldType::Smallint:
    case db::FieldType::Integer:
    case db::FieldType::Largeint:
    case db::FieldType::Float:
    case db::FieldType::Currency:
    case db::FieldType::BCD:
    case db::FieldType::FMTBcd:
        return true;
    default:
        return false;
    }
}

// Puts one section, headed by the data file's name, into that file's folder, with the given column
// lines after the general ones. Sections written earlier for other files in the folder are lost.
void QmWriteSchemaIni(const QString &fileName, bool fixed, bool colNameHeader, const QStringList &columns)
{
    const QFileInfo info(fileName);
    QStringList lines{u'[' + info.fileName() + u']',
                      QStringLiteral("Format=") + (fixed ? QStringLiteral("FixedLength") : QStringLiteral("Delimited(,)")),
                      QStringLiteral("ColNameHeader=") + (colNameHeader ? QStringLiteral("True") : QStringLiteral("False")),
                      QStringLiteral("FixedFormat=RaggedEdge"),
                      QStringLiteral("FirstRowHasNames=01"),
                      QStringLiteral("MaxScanRows=0"),
                      QStringLiteral("ImportMixedTypes=Text")};
    lines << columns;
    QFile out(info.dir().filePath(QStringLiteral("Schema.ini")));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(io::toGb18030(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0)
        RaiseMsg(QStringLiteral("Cannot write the file ") + out.fileName() + QStringLiteral(": ") + out.errorString());
}

// The kinds without a header line name their columns Hpbh and S_SLUnit because mapImportColumns
// pairs columns with line fields by name. Kind 1 cuts each line at fixed widths: positions 1 to 6,
// 7 to 21 and 22 to 26. Kind 5 gives no columns and takes the names from the file's first line.
void QmWriteImportSchema(const QString &fileName, int kind)
{
    switch (kind) {
    case 1:
        QmWriteSchemaIni(fileName, true, false,
                         {QStringLiteral("Col1=ID Text Width 6"), QStringLiteral("Col2=Hpbh Text Width 15"),
                          QStringLiteral("Col3=S_SLUnit Text Width 5")});
        break;
    case 2:
        QmWriteSchemaIni(fileName, true, false, {QStringLiteral("Col1=Hpbh Text Width 20"), QStringLiteral("Col2=S_SLUnit Text Width 20")});
        break;
    case 3:
        QmWriteSchemaIni(fileName, false, false, {QStringLiteral("Col1=Hpbh Text Width 60"), QStringLiteral("Col2=S_SLUnit Text Width 50")});
        break;
    case 5:
        QmWriteSchemaIni(fileName, false, true, {});
        break;
    default:
        break;
    }
}

void QmWriteSerialSchemaIni(const QString &fileName, bool colNameHeader, const QString &separator)
{
    QmWriteSchemaIni(fileName, separator.isEmpty(), colNameHeader,
                     {QStringLiteral("Col1=F1 Text Width 30"), QStringLiteral("Col2=F2 Text Width 30"), QStringLiteral("Col3=F3 Text Width 30")});
}

// Resolves the file and hands connection and dataset to OpenExcelOrTextFile, but leaves reading
// the rows to the caller's OpenSource. That gap lets openImportFile write the Schema.ini first. An
// empty path brings up the file dialog; if no name comes of it, the result is empty.
QString TQmBillBase::QmBillImportInit(TQmFileConnection &ADOConnection, TQmFileDataSet &ADODataSet, const QString &SSourceFile,
                                      bool ColNameHeader)
{
    QString file = SSourceFile;
    if (file.isEmpty())
        file = FileChoice.Open(QmExcelTextFilter);
    file = file.trimmed();
    if (file.isEmpty())
        return {};
    ShowStatusText(file);
    return OpenExcelOrTextFile(ADOConnection, &ADODataSet, file, ColNameHeader);
}

void TQmBillBase::QmBillImportSil(const QString &)
{
    // The serial rows of the whole bill are edited in the serial dialog.
    if (!SqlSil->Active())
        return;
    SqlSil->setFiltered(false);
    SqlSil->First();
    // The guard turns the filter on again after the dialog returns, also when it throws.
    const auto refilter = qScopeGuard([this] { SqlSil->setFiltered(true); });
    BillHPSilShow(SqlSil, false);
}

// What an import of lines keeps from row to row: the source, which column
// feeds which line field, the error list and the goods rows already read.
struct TQmBillBase::ImportRun
{
    // Not owned: either the dataset QmBillImportADO was given or the one it opened, and it has to
    // outlive the run.
    db::ClientDataSet *src = nullptr;
    // line field -> source column, the article code first
    std::vector<std::pair<QString, QString>> mapping;

    // One error row per article, unit, colour and size read.
    db::ClientDataSet errors;
    struct
    {
        fields::Text Hpbh{"Hpbh"};
        fields::Text HpUnitName{"HpUnitName"};
        fields::Text ColorBh{"ColorBh"};
        fields::Text SizeBh{"SizeBh"};
        fields::Text Barcode{"Barcode"};
        fields::Int NRows{"NRows"};
        fields::Text SMsg{"SMsg"};
    } error;
    fields::Text lineColor{"ColorBh"}, lineSize{"SizeBh"};
    fields::Text lineGoods{"Hpbh"};

    // The unit rows of one code and unit do not change during an import.
    struct Unit
    {
        bool found = false;
        QString hpbh, unitName;
        // 9 is kept when the lookup returns no BarcodeType, and putImportedValue adds source
        // quantities only to lines of kind 9.
        int barcodeType = 9;
    };
    // Keyed by the cleaned code and the unit as the row gives them, not by what the lookup
    // returns. Codes not found are kept too, so a repeated unknown code costs one query.
    std::map<std::pair<QString, QString>, Unit> units;

    const BillFeatures *features = nullptr;
    bool pickIsHpbh = false;
    // Bills whose lines stay one per source row.
    bool noMerge = false;
    // These point at fields of the source and are null when the column is not mapped. They are
    // fetched once, and their values follow the source as it moves from row to row.
    const db::Field *srcUnit = nullptr;
    const db::Field *srcPrice = nullptr;
    const db::Field *srcZk = nullptr;
    QString cleaChar;
    QString cleaLeft;
    int maxLen = 0;
    bool cleaBlank = false;

    // The source row being read.
    struct Row
    {
        QString code, unit, raw;
        bool haveCode = false;
        // The article's kind from its goods row: not every bill's lines carry it.
        int barcodeType = 9;
    } row;

    const db::Field *mapped(const char *field) const
    {
        for (const auto &[line, column] : mapping)
            if (SameText(line, QLatin1String(field)))
                return src->FindField(column);
        return nullptr;
    }

    void openErrorList(db::DataSet &lines)
    {
        errors.setName(QStringLiteral("HpdanBarcode"));
        auto def = [](const char *name, db::FieldType type, int size) {
            db::FieldDef d;
            d.name = QString::fromLatin1(name);
            d.type = type;
            d.size = size;
            return d;
        };
        errors.FieldDefs = {def("Hpbh", db::FieldType::WideString, 60),   def("HpUnitName", db::FieldType::WideString, 20),
                            def("ColorBh", db::FieldType::WideString, 20), def("SizeBh", db::FieldType::WideString, 20),
                            def("Barcode", db::FieldType::WideString, 100), def("NRows", db::FieldType::Integer, 0),
                            def("SMsg", db::FieldType::WideString, 200)};
        errors.CreateDataSet();
        fields::bindAll(errors,
                        std::tie(error.Hpbh, error.HpUnitName, error.ColorBh, error.SizeBh, error.Barcode, error.NRows, error.SMsg));
        fields::bindAll(lines, std::tie(lineColor, lineSize, lineGoods));
    }

    // Count rows of the current row's article: 1 for a line made, 0 for a row that made none.
    void record(int count)
    {
        // A row that made no line has no colour or size of its own, so the current line's values
        // are not taken for it.
        const QString color = lineColor && count ? lineColor.text() : QString();
        const QString size = lineSize && count ? lineSize.text() : QString();
        if (errors.Locate(QStringLiteral("Hpbh;HpUnitName;ColorBh;SizeBh;SMsg"),
                          {db::Variant(row.code), db::Variant(row.unit), db::Variant(color), db::Variant(size),
                           db::Variant(QString())}))
            errors.Edit();
        else {
            errors.Append();
            error.Hpbh.set(row.code);
            error.HpUnitName.set(row.unit);
            error.ColorBh.set(color);
            error.SizeBh.set(size);
            error.SMsg.set(QString());
            error.Barcode.set(row.raw);
            error.NRows.set(0);
        }
        // The count builds up per key: the first line gives 0 + 1 = 1, a second for the same key 1
        // + 1 = 2, and a row that made no line adds 0. QmBillImportADO later shows the entries
        // whose count is not 1.
        error.NRows.set(error.NRows.integer() + count);
        errors.Post();
    }

    Unit lookUp(const QString &code, const QString &unit)
    {
        const auto key = std::make_pair(code, unit);
        if (const auto it = units.find(key); it != units.end())
            return it->second;
        TDataSetQm q;
        Unit u;
        const int n = OpenSQL(QStringLiteral("Execute ") + QStringLiteral("GetHpdanUnit :P1, :P2, :P3"),
                              TVarArray{QString(), code, unit}, &q);
        if (n >= 1) {
            u.found = true;
            // With several unit rows, the one whose article code equals the code read wins, then
            // the one whose unit barcode does. The code in a file may thus be a barcode, and hpbh
            // returns the article it belongs to.
            if (n >= 2 && !q.Locate(QStringLiteral("Hpbh"), db::Variant(code)))
                q.Locate(QStringLiteral("UnitBarcode"), db::Variant(code));
            fields::Text goods{"Hpbh"}, unitName{"UnitName"};
            fields::bindAll(q, std::tie(goods, unitName));
            u.hpbh = goods.text();
            u.unitName = unitName.text();
            if (const db::Field *type = q.FindField(QStringLiteral("BarcodeType")))
                u.barcodeType = type->asInteger();
        }
        q.Close();
        units[key] = u;
        return u;
    }
};

namespace {

// The lines are shown again, from the first, however the import ends.
struct ControlsEnabler
{
    db::DataSet &ds;
    ~ControlsEnabler()
    {
        ds.First();
        ds.EnableControls();
    }
};

// Only the ends are trimmed; blanks inside the code stay until placeImportedArticle's own
// cleaning.
QString trimSpaces(QString code)
{
    // Full-width spaces count too: spreadsheets typed in Chinese carry them.
    while (!code.isEmpty() && (code.front() == u' ' || code.front() == QChar(0x3000)))
        code.remove(0, 1);
    while (!code.isEmpty() && (code.back() == u' ' || code.back() == QChar(0x3000)))
        code.chop(1);
    return code;
}

// A date column comes as a date, as text in several layouts or as a day number.
void putImportedDate(db::Field &target, const db::Variant &value)
{
    QString t = value.isNull() ? QString() : value.toString().trimmed();
    if (value.type() == db::VarType::DateTime) {
        target.setValue(value);
        return;
    }
    // Text is brought to one layout: slashes become dashes, and a time with one colon gets
    // seconds, so 8:30 becomes 8:30:00 and fits the format below. Text without a time is tried as
    // a plain date and stands for midnight.
    t.replace(u'/', u'-');
    if (t.count(u':') == 1)
        t += QStringLiteral(":00");
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-M-d H:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-M-d")), QTime(0, 0));
    bool ok = false;
    // A number counts as a day number only with a decimal point and no dash: 45123.5 is taken as
    // one, while a run of digits such as 45123 goes to the field as text.
    const double days = t.toDouble(&ok);
    if (dt.isValid())
        target.setValue(db::Variant::fromDateTime(dt));
    else if (!t.contains(u'-') && t.contains(u'.') && ok)
        target.setValue(db::Variant(db::DateTime{days}));
    else
        target.setValue(t);
}

// A source value into a line field other than the article code.
void putImportedValue(db::Field &target, const QString &lineField, const db::Variant &value, int barcodeType)
{
    // Quantities are tested before the numeric fields because they add up instead of replacing: a
    // line holding 3 and a source value of 5 give 8. Lines of a kind other than 9 keep the
    // quantity they have.
    if (startsWith(lineField, "S_SL")) {
        if (barcodeType == 9)
            target.setValue(target.asFloat() + toNumber(value));
    } else if (QmIsNumericField(target)) {
        target.setValue(toNumber(value));
    } else if (SameText(lineField, QStringLiteral("HpUnitName"))) {
        if (!value.isNull() && !value.toString().isEmpty())
            target.setValue(value.toString());
    } else if (target.dataType() == db::FieldType::DateTime || target.dataType() == db::FieldType::Date) {
        putImportedDate(target, value);
    } else {
        target.setValue(value);
    }
}

}  // namespace

void TQmBillBase::QmBillImportADO(const QString &SSourceFile, db::ClientDataSet *SourceData)
{
    std::unique_ptr<TQmFileConnection> connection;
    std::unique_ptr<TQmFileDataSet> own;
    db::ClientDataSet *src = SourceData;
    if (!src) {
        src = openImportFile(SSourceFile, connection, own);
        if (!src)
            return;
    } else if (!src->Active()) {
        src->Open();
    }

    const QScopedValueRollback<bool> multiAsk(QmSelectBoxDetail->IsMultiAsk, false);
    // Source quantities are added to what the line holds, so a quantity preset in a new line would
    // distort them: a preset 1 and a source value of 5 would give 6. Both flags get their former
    // values back however the import ends.
    const QScopedValueRollback<bool> noInitialQty(m_noInitialQty, true);

    ImportRun run;
    run.src = src;
    // The mapping comes first: readImportRules looks up its columns in it, and a missing pick
    // column raises here, before the controls are switched off.
    mapImportColumns(run);
    run.openErrorList(*SqlDetail);
    readImportRules(run);

    SqlDetail->DisableControls();
    ControlsEnabler enable{*SqlDetail};
    for (src->First(); !src->Eof(); src->Next())
        importSourceRow(run);

    // The list shows while the lines' controls are still off.
    if (own) {
        // NRows<>1 keeps rows that made no line (0) and combinations met more than once (2 or
        // more). Only an import that opened its own file shows them; a caller passing its dataset
        // gets no list.
        run.errors.setFilter(QStringLiteral("NRows<>1"));
        run.errors.setFiltered(true);
        if (!run.errors.IsEmpty() && ShowImportErrors)
            ShowImportErrors(run.errors, QStringLiteral("重复或异常数据"));
        run.errors.setFiltered(false);
    }
}

db::ClientDataSet *TQmBillBase::openImportFile(const QString &SSourceFile, std::unique_ptr<TQmFileConnection> &connection,
                                               std::unique_ptr<TQmFileDataSet> &own)
{
    connection = std::make_unique<TQmFileConnection>();
    own = std::make_unique<TQmFileDataSet>();
    // The header flag is false here; for text files the Schema.ini written next states whether
    // there is a header line, and it has to be in place before OpenSource reads the file.
    const QString file = QmBillImportInit(*connection, *own, SSourceFile, false);
    if (file.isEmpty())
        return nullptr;
    const int kind = QmBillImportFileKind(file);
    if (kind != 0)
        QmWriteImportSchema(file, kind);
    try {
        own->OpenSource();
    } catch (const io::TableError &e) {
        RaiseMsg(e.message());
    }
    return own.get();
}

void TQmBillBase::mapImportColumns(ImportRun &run)
{
    // A column is found by the line field's name or, failing that, its label.
    for (int i = 0; i < SqlDetail->FieldCount(); ++i) {
        const db::Field &f = SqlDetail->fieldAt(i);
        const QString name = f.fieldName();
        // Amounts, the discounted price and the unit rate follow from the rest.
        if ((startsWith(name, "J_JE") && !startsWith(name, "J_JEFee")) || SameText(name, QStringLiteral("D_DJZK"))
            || SameText(name, QStringLiteral("HpUnitRate")))
            continue;
        const db::Field *column = run.src->FindField(name);
        if (!column)
            column = run.src->FindField(f.displayLabel());
        if (!column)
            continue;
        // The code goes to the front whatever its place among the line fields, because
        // importSourceRow stops at a column that comes before a placed article.
        if (SameText(name, QStringLiteral("Hpbh")))
            run.mapping.insert(run.mapping.begin(), {name, column->fieldName()});
        else
            run.mapping.emplace_back(name, column->fieldName());
    }
    // Without a column for the field the bill picks its articles by, the import stops with that
    // field's label.
    if (!QmDeltailPickField.isEmpty() && !run.mapped(QmDeltailPickField.toLatin1().constData())) {
        const db::Field *pick = SqlDetail->FindField(QmDeltailPickField);
        RaiseMsg(QStringLiteral("%1字段没有对应的数据!").arg(pick ? pick->displayLabel() : QmDeltailPickField));
    }
}

void TQmBillBase::readImportRules(ImportRun &run)
{
    run.features = &Features();
    run.pickIsHpbh = SameText(QmDeltailPickField, QStringLiteral("Hpbh"));
    run.noMerge =
        SameText(SqlDetail->QmAlias(), QStringLiteral("HpListStruMx")) || SameText(SqlDetail->QmAlias(), QStringLiteral("PDBillMx"));
    run.srcUnit = run.mapped("HpUnitName");
    run.srcPrice = run.mapped("D_DJ");
    run.srcZk = run.mapped("ZK");
    run.cleaChar = Session().App.PiDeBarCodeCleaChar;
    run.cleaLeft = Session().App.PiDeBarCodeCleaLeft;
    run.maxLen = Session().App.PiDeBarCodeMaxLen;
    run.cleaBlank = Session().App.PiDeBarCodeCleaBlank;
}

void TQmBillBase::importSourceRow(ImportRun &run)
{
    // Cleared for each row, so a code, unit or kind never carries over from the row before.
    run.row = {};
    ImportRun::Row &row = run.row;
    try {
        if (!SqlDetail->IsEmpty())
            SqlDetail->Edit();
        for (const auto &[lineField, column] : run.mapping) {
            const db::Variant value = run.src->FieldByName(column).value();
            if (run.pickIsHpbh && SameText(lineField, QStringLiteral("Hpbh"))) {
                // False means that no line was found or made for this row, so the loop ends before
                // any other column is written.
                if (!placeImportedArticle(run, value))
                    break;
                continue;
            }
            // The other columns belong to the row's article: none read, none written.
            if (!row.haveCode)
                break;
            db::Field *target = SqlDetail->FindField(lineField);
            if (!target)
                continue;
            putImportedValue(*target, lineField, value, row.barcodeType);
        }
        SqlDetail->CheckBrowseMode();
    } catch (const std::exception &) {
        // A row that fails leaves no half line behind and is listed.
        if (SqlDetail->State() != db::DataSetState::Browse)
            SqlDetail->Cancel();
        run.record(0);
    }
}

bool TQmBillBase::placeImportedArticle(ImportRun &run, const db::Variant &value)
{
    ImportRun::Row &row = run.row;
    QString &code = row.code;
    QString &unit = row.unit;
    code = trimSpaces(value.isNull() ? QString() : value.toString());
    // raw keeps the code as read, apart from outer blanks, so the error list shows what the source
    // held even after the cleaning below changes it.
    row.raw = code;
    if (run.srcUnit && !run.srcUnit->asString().isEmpty())
        unit = run.srcUnit->asString();
    // The code is cleaned as a scanner's would be.
    if (run.maxLen >= 1)
        code = code.left(run.maxLen);
    // The order matters, and the cut above comes first, on the uncleaned text. With a length of 8,
    // "-" as the text to drop and "A" as the prefix, "AB-12345X" becomes "AB-12345", then
    // "AB12345", then "B12345".
    if (!run.cleaChar.isEmpty())
        code.remove(run.cleaChar, Qt::CaseInsensitive);
    if (!run.cleaLeft.isEmpty() && code.startsWith(run.cleaLeft))
        code = code.mid(run.cleaLeft.size());
    if (run.cleaBlank)
        code.remove(u' ');
    // Rows without a code end here and make no entry in the error list.
    if (code.isEmpty())
        return false;
    const ImportRun::Unit u = run.lookUp(code, unit);
    if (!u.found) {
        run.record(0);
        return false;
    }
    // From here the article's own code and unit name replace what the source held, such as a
    // barcode, so comparing with the lines and counting errors use one spelling.
    code = u.hpbh;
    unit = u.unitName;
    row.barcodeType = u.barcodeType;
    auto lineText = [&](const char *f) {
        const db::Field *x = SqlDetail->FindField(QString::fromLatin1(f));
        return x ? x->asString() : QString();
    };
    auto lineNum = [&](const char *f) {
        const db::Field *x = SqlDetail->FindField(QString::fromLatin1(f));
        return x ? x->asFloat() : 0.0;
    };
    if (lineText("Hpbh") != code && !SqlDetail->IsEmpty()) {
        SqlDetail->CheckBrowseMode();
        SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(code));
    }
    // A row adds to the line of its article only where the price and
    // discount it brings are the line's.
    const BillFeatures &F = *run.features;
    const int type = row.barcodeType;
    // Prices are compared as numbers, so "12.50" in the source matches 12.5 in the line. A missing
    // price or discount column, or a bill that does not calculate it, puts no condition on
    // merging; an empty unit matches whatever unit the line has.
    const bool merge = !run.noMerge && !SqlDetail->IsEmpty() && lineText("Hpbh") == code
                       && (unit.isEmpty() || unit == lineText("HpUnitName")) && (type == 0 || type == 1)
                       && (!run.srcPrice || !F.FCalcAmt || toNumber(run.srcPrice->value()) == lineNum("D_DJ"))
                       && (!run.srcZk || !F.FCalcZk || toNumber(run.srcZk->value()) == lineNum("ZK"));
    if (merge) {
        SqlDetail->Edit();
    } else {
        SqlDetail->CheckBrowseMode();
        SqlDetail->Append();
        // Closed before OnSetHpbh gets the resolved code and unit, so goods opened for an earlier
        // line are not still open when the new line is filled.
        if (Engine().CurrentGoods)
            Engine().CurrentGoods->Close();
        if (QmSelectBoxDetail->OnSetHpbh)
            QmSelectBoxDetail->OnSetHpbh(*run.lineGoods, code, unit);
    }
    // The handler may have ended the edit, and the caller still has the row's other columns to
    // write.
    if (SqlDetail->State() == db::DataSetState::Browse)
        SqlDetail->Edit();
    run.record(1);
    row.haveCode = true;
    return true;
}
