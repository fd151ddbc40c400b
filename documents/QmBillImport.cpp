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
    const auto refilter = qScopeGuard([this] { SqlSil->setFiltered(true); });
    BillHPSilShow(SqlSil, false);
}

void TQmBillBase::QmBillImportADO(const QString &SSourceFile, db::ClientDataSet *SourceData)
{
    std::unique_ptr<TQmFileConnection> connection;
    std::unique_ptr<TQmFileDataSet> own;
    db::ClientDataSet *src = SourceData;
    if (!src) {
        connection = std::make_unique<TQmFileConnection>();
        own = std::make_unique<TQmFileDataSet>();
        const QString file = QmBillImportInit(*connection, *own, SSourceFile, false);
        if (file.isEmpty())
            return;
        const int kind = QmBillImportFileKind(file);
        if (kind != 0)
            QmWriteImportSchema(file, kind);
        try {
            own->OpenSource();
        } catch (const io::TableError &e) {
            RaiseMsg(e.message());
        }
        src = own.get();
    } else if (!src->Active()) {
        src->Open();
    }

    const QScopedValueRollback<bool> multiAsk(QmSelectBoxDetail->IsMultiAsk, false);
    const QScopedValueRollback<bool> noInitialQty(m_noInitialQty, true);

    // line field -> source column, the article code first
    std::vector<std::pair<QString, QString>> mapping;
    for (int i = 0; i < SqlDetail->FieldCount(); ++i) {
        const db::Field &f = SqlDetail->fieldAt(i);
        const QString name = f.fieldName();
        if ((startsWith(name, "J_JE") && !startsWith(name, "J_JEFee")) || SameText(name, QStringLiteral("D_DJZK"))
            || SameText(name, QStringLiteral("HpUnitRate")))
            continue;
        const db::Field *column = src->FindField(name);
        if (!column)
            column = src->FindField(f.displayLabel());
        if (!column)
            continue;
        if (SameText(name, QStringLiteral("Hpbh")))
            mapping.insert(mapping.begin(), {name, column->fieldName()});
        else
            mapping.emplace_back(name, column->fieldName());
    }
    auto mapped = [&](const char *field) -> const db::Field * {
        for (const auto &[line, column] : mapping)
            if (SameText(line, QLatin1String(field)))
                return src->FindField(column);
        return nullptr;
    };
    if (!QmDeltailPickField.isEmpty() && !mapped(QmDeltailPickField.toLatin1().constData())) {
        const db::Field *pick = SqlDetail->FindField(QmDeltailPickField);
        RaiseMsg(QStringLiteral("%1字段没有对应的数据!").arg(pick ? pick->displayLabel() : QmDeltailPickField));
    }

    // The error list: one row per article, unit, colour and size read.
    db::ClientDataSet errors;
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
    fields::bindAll(errors, std::tie(error.Hpbh, error.HpUnitName, error.ColorBh, error.SizeBh, error.Barcode, error.NRows, error.SMsg));
    fields::Text lineColor{"ColorBh"}, lineSize{"SizeBh"};
    fields::Text lineGoods{"Hpbh"};
    fields::bindAll(*SqlDetail, std::tie(lineColor, lineSize, lineGoods));
    auto record = [&](const QString &code, const QString &unit, const QString &raw, int count) {
        const QString color = lineColor && count ? lineColor.text() : QString();
        const QString size = lineSize && count ? lineSize.text() : QString();
        if (errors.Locate(QStringLiteral("Hpbh;HpUnitName;ColorBh;SizeBh;SMsg"),
                          {db::Variant(code), db::Variant(unit), db::Variant(color), db::Variant(size), db::Variant(QString())}))
            errors.Edit();
        else {
            errors.Append();
            error.Hpbh.set(code);
            error.HpUnitName.set(unit);
            error.ColorBh.set(color);
            error.SizeBh.set(size);
            error.SMsg.set(QString());
            error.Barcode.set(raw);
            error.NRows.set(0);
        }
        error.NRows.set(error.NRows.integer() + count);
        errors.Post();
    };

    // The unit rows of one code and unit do not change during an import.
    struct Unit {
        bool found = false;
        QString hpbh, unitName;
        int barcodeType = 9;
    };
    std::map<std::pair<QString, QString>, Unit> units;
    auto lookUp = [&](const QString &code, const QString &unit) {
        const auto key = std::make_pair(code, unit);
        if (const auto it = units.find(key); it != units.end())
            return it->second;
        TDataSetQm q;
        Unit u;
        const int n = OpenSQL(QStringLiteral("Execute ") + QStringLiteral("GetHpdanUnit :P1, :P2, :P3"),
                              TVarArray{QString(), code, unit}, &q);
        if (n >= 1) {
            u.found = true;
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
    };

    const BillFeatures &F = Features();
    const bool pickIsHpbh = SameText(QmDeltailPickField, QStringLiteral("Hpbh"));
    const bool noMerge =
        SameText(SqlDetail->QmAlias(), QStringLiteral("HpListStruMx")) || SameText(SqlDetail->QmAlias(), QStringLiteral("PDBillMx"));
    const db::Field *srcUnit = mapped("HpUnitName");
    const db::Field *srcPrice = mapped("D_DJ");
    const db::Field *srcZk = mapped("ZK");
    const QString cleaChar = Session().App.PiDeBarCodeCleaChar;
    const QString cleaLeft = Session().App.PiDeBarCodeCleaLeft;
    const int maxLen = Session().App.PiDeBarCodeMaxLen;
    const bool cleaBlank = Session().App.PiDeBarCodeCleaBlank;

    struct Enable {
        db::DataSet &ds;
        ~Enable()
        {
            ds.First();
            ds.EnableControls();
        }
    };
    SqlDetail->DisableControls();
    Enable enable{*SqlDetail};

    for (src->First(); !src->Eof(); src->Next()) {
        QString code, unit, raw;
        bool haveCode = false;
        // The article's kind from its goods row: not every bill's lines carry it.
        int barcodeType = 9;
        try {
            if (!SqlDetail->IsEmpty())
                SqlDetail->Edit();
            for (const auto &[lineField, column] : mapping) {
                const db::Variant value = src->FieldByName(column).value();
                if (pickIsHpbh && SameText(lineField, QStringLiteral("Hpbh"))) {
                    code = value.isNull() ? QString() : value.toString();
                    while (!code.isEmpty() && (code.front() == u' ' || code.front() == QChar(0x3000)))
                        code.remove(0, 1);
                    while (!code.isEmpty() && (code.back() == u' ' || code.back() == QChar(0x3000)))
                        code.chop(1);
                    raw = code;
                    if (srcUnit && !srcUnit->asString().isEmpty())
                        unit = srcUnit->asString();
                    if (maxLen >= 1)
                        code = code.left(maxLen);
                    if (!cleaChar.isEmpty())
                        code.remove(cleaChar, Qt::CaseInsensitive);
                    if (!cleaLeft.isEmpty() && code.startsWith(cleaLeft))
                        code = code.mid(cleaLeft.size());
                    if (cleaBlank)
                        code.remove(u' ');
                    if (code.isEmpty())
                        break;
                    const Unit u = lookUp(code, unit);
                    if (!u.found) {
                        record(code, unit, raw, 0);
                        break;
                    }
                    code = u.hpbh;
                    unit = u.unitName;
                    barcodeType = u.barcodeType;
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
                    const int type = barcodeType;
                    const bool merge = !noMerge && !SqlDetail->IsEmpty() && lineText("Hpbh") == code
                                       && (unit.isEmpty() || unit == lineText("HpUnitName")) && (type == 0 || type == 1)
                                       && (!srcPrice || !F.FCalcAmt || toNumber(srcPrice->value()) == lineNum("D_DJ"))
                                       && (!srcZk || !F.FCalcZk || toNumber(srcZk->value()) == lineNum("ZK"));
                    if (merge) {
                        SqlDetail->Edit();
                    } else {
                        SqlDetail->CheckBrowseMode();
                        SqlDetail->Append();
                        if (Engine().CurrentGoods)
                            Engine().CurrentGoods->Close();
                        if (QmSelectBoxDetail->OnSetHpbh)
                            QmSelectBoxDetail->OnSetHpbh(*lineGoods, code, unit);
                    }
                    if (SqlDetail->State() == db::DataSetState::Browse)
                        SqlDetail->Edit();
                    record(code, unit, raw, 1);
                    haveCode = true;
                    continue;
                }
                if (!haveCode)
                    break;
                db::Field *target = SqlDetail->FindField(lineField);
                if (!target)
                    continue;
                if (startsWith(lineField, "S_SL")) {
                    if (barcodeType == 9)
                        target->setValue(target->asFloat() + toNumber(value));
                } else if (QmIsNumericField(*target)) {
                    target->setValue(toNumber(value));
                } else if (SameText(lineField, QStringLiteral("HpUnitName"))) {
                    if (!value.isNull() && !value.toString().isEmpty())
                        target->setValue(value.toString());
                } else if (target->dataType() == db::FieldType::DateTime || target->dataType() == db::FieldType::Date) {
                    QString t = value.isNull() ? QString() : value.toString().trimmed();
                    if (value.type() == db::VarType::DateTime) {
                        target->setValue(value);
                        continue;
                    }
                    t.replace(u'/', u'-');
                    if (t.count(u':') == 1)
                        t += QStringLiteral(":00");
                    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-M-d H:mm:ss"));
                    if (!dt.isValid())
                        dt = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-M-d")), QTime(0, 0));
                    bool ok = false;
                    const double days = t.toDouble(&ok);
                    if (dt.isValid())
                        target->setValue(db::Variant::fromDateTime(dt));
                    else if (!t.contains(u'-') && t.contains(u'.') && ok)
                        target->setValue(db::Variant(db::DateTime{days}));
                    else
                        target->setValue(t);
                } else {
                    target->setValue(value);
                }
            }
            SqlDetail->CheckBrowseMode();
        } catch (const std::exception &) {
            if (SqlDetail->State() != db::DataSetState::Browse)
                SqlDetail->Cancel();
            record(code, unit, raw, 0);
        }
    }

    if (own) {
        errors.setFilter(QStringLiteral("NRows<>1"));
        errors.setFiltered(true);
        if (!errors.IsEmpty() && ShowImportErrors)
            ShowImportErrors(errors, QStringLiteral("重复或异常数据"));
        errors.setFiltered(false);
    }
}
