#include "admin/SysImportDataRules.h"

#include "core/QmAccountOption.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPinyinUtils.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSQLParser.h"
#include "platform/db/FieldValues.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>

namespace {

const char *const kPartnerNever =
    "ItemType,J_Duesum,J_Sub,J_Due,j_advance,defaid,PriceTypeJH,PriceTypeXS,PriceTrace,DeYwbh,ywmc,ckbh,ckmc,LastSaleTime,"
    "LastSaleBillNo,j_LastSale_Je,LastCheckout,LastCheckOutBillNo,j_LastCheckOut_Je,Lastxsth,LastXsthBillNo,J_LastXsth_je,"
    "CheckOutType,CheckOutDate,CheckOutDay";

const std::vector<TImportKind> kKinds = {
    {"货品资料", "Hpdan", "HpdanImport",
     "HpWorkType,HpCalcType,HpCostType,s_kcsl,BarcodeType,j_kcje,defaid,s_orderjhsl,s_orderxssl,HpCalcTypeBase,Isscpc,stopuse,"
     "DeWorkLine,IsSend,HpSilIndex,ColorGroup,ColorBh,ColorName,SizeGroup,SizeBh,SizeName",
     "Hpdan.Hpbh=:Hpbh", "", "SELECT Hpbh FROM Hpdan", "HpType", "LbType_Hp", "", "", ""},
    {"客户资料", "khdan", "khdan", kPartnerNever, "Khdan.Itembh=:ItemBh", "SELECT Itembh FROM Khdan Where Itembh=:Itembh",
     "SELECT ItemBh FROM Khdan", "KhType", "LbType_Kh", "AreaTypeKey", "", "khdanQc"},
    {"供应商资料", "gysdan", "gysdan",
     "ItemType,GysType,j_Duesum,j_sub,J_Due,j_advance,defaid,PriceTypeJH,PriceTypeXS,PriceTrace,DeYwbh,ywmc,ckbh,ckmc,"
     "LastSaleTime,LastSaleBillNo,j_LastSale_Je,LastCheckout,LastCheckOutBillNo,j_LastCheckOut_Je,Lastxsth,LastXsthBillNo,"
     "J_LastXsth_je,CheckOutType,CheckOutDate,CheckOutDay",
     "Gysdan.Itembh=:Itembh", "", "SELECT ItemBh FROM Gysdan", "GysType", "LbType_Gys", "AreaTypeKey", "", "gysdanQc"},
    {"人员资料", "Rydan", "Rydan", "", "Rydan.Rybh=:Rybh", "SELECT Rybh FROM Rydan Where Rybh=:Rybh", "SELECT Rybh FROM Rydan",
     "RyType", "LbType_Ry", "", "RyDept", ""},
    {"期初库存", "InventoryQc", "InventoryQc", "Ckbh,Ckmc,HpUnit,S_KCSL,J_JE",
     "InventoryQc.Ckbh=%1 and InventoryQc.Hpbh=:Hpbh and InventoryQc.Scpc=:Scpc",
     "SELECT IdenCol FROM InventoryQc Where Ckbh=%1 and Hpbh=:Hpbh and Scpc=:Scpc",
     "SELECT Hpbh, Scpc FROM InventoryQc WHERE Ckbh=:Ckbh", "", "", "", "", ""},
    {"会员资料", "KHVipInfo", "KHVipInfo", kPartnerNever, "Khdan.Itembh=:ItemBh",
     "SELECT Itembh FROM Khdan Where Itembh=:Itembh", "SELECT ItemBh FROM Khdan", "KhType", "LbType_Kh", "AreaTypeKey", "", ""},
    {"颜色资料", "Item_Color", "Item_Color", "", "Item_Color.ColorBh=:ColorBh", "Select ColorBh FROM Item_Color Where ColorBh =:ColorBh",
     "SELECT ColorBh FROM Item_Color", "", "", "", "", ""},
    {"尺码资料", "Item_Size", "Item_Size", "", "Item_Size.SizeBh=:SizeBh", "Select SizeBh FROM Item_Size Where SizeBh =:SizeBh",
     "SELECT SizeBh FROM Item_Size", "", "", "", "", ""},
    {"员工福点(今目标)", "RyFDNote1", "RyFDNote", "", "RyFDNote.UseNo=:UseNo", "Select UseNo FROM RyFDNote Where UseNo =:UseNo",
     "SELECT UseNo FROM RyFDNote", "", "", "", "", "RyFDNoteMx"},
    // Point records carry no key: each sheet row is a record of its own.
    {"员工福点(其他)", "RyFDNote2", "RyFDNote", "", "", "", "", "", "", "", "", "RyFDNoteMx"},
};

bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool isBlankChar(QChar c)
{
    return c.isSpace() || c == QChar(0x3000);
}

const QChar kKeySep(0x1f);

double roundHalfAway(double v, int scale)
{
    const double f = std::pow(10.0, scale);
    return std::round(v * f) / f;
}

}  // namespace

const std::vector<TImportKind> &ImportKinds()
{
    return kKinds;
}

const TImportKind *FindImportKind(const QString &key)
{
    for (const TImportKind &k : kKinds)
        if (same(key, k.key))
            return &k;
    return nullptr;
}

bool IsPointKind(const QString &key)
{
    return same(key, "RyFDNote1") || same(key, "RyFDNote2");
}

QStringList ImportLookupParams(const QString &lookupSql)
{
    static const QRegularExpression param(QStringLiteral(":(\\w+)"));
    QStringList out;
    for (auto it = param.globalMatch(lookupSql); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!out.contains(name, Qt::CaseInsensitive))
            out << name;
    }
    return out;
}

bool ImportFieldNeverOffered(const TImportKind &kind, const QString &fieldName)
{
    for (const QString &n : QString::fromLatin1(kind.neverOffered).split(u',', Qt::SkipEmptyParts))
        if (fieldName.contains(n, Qt::CaseInsensitive))
            return true;
    return false;
}

bool ImportFieldRequired(const QString &kindKey, const QString &fieldName)
{
    if (same(kindKey, "RyFDNote1"))
        return same(fieldName, "UseNo");
    if (IsPointKind(kindKey))
        return false;
    return same(fieldName, "Hpbh") || same(fieldName, "HpUnit") || same(fieldName, "ItemBh");
}

QString ImportCleanText(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlankChar(text[b]))
        ++b;
    while (e > b && isBlankChar(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QString ImportNormalizeBarcodes(QString text, bool alwaysTerminate)
{
    text.replace(QStringLiteral("；"), QStringLiteral(";"));
    text.replace(QStringLiteral("，"), QStringLiteral(";"));
    text.replace(u',', u';');
    if (text.startsWith(u';'))
        text.remove(0, 1);
    if ((alwaysTerminate || text.contains(u';')) && !text.isEmpty() && !text.endsWith(u';'))
        text += u';';
    return text;
}

QString ImportNextBarcode(const QString &start, int stagedCount)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(start).hasMatch() || start.size() > 18)
        return start;
    const qint64 next = start.toLongLong() + stagedCount + 1;
    return QString::number(next).rightJustified(start.size(), u'0');
}

TPointLine ParsePointLine(const QString &text)
{
    TPointLine out;
    const qsizetype colon = text.indexOf(u':') >= 0 ? text.indexOf(u':') : text.indexOf(QStringLiteral("："));
    if (colon < 0)
        return out;
    out.hasColon = true;
    out.staffName = ImportCleanText(text.left(colon));
    const QString rest = text.mid(colon + 1);
    qsizetype sign = -1;
    for (qsizetype i = rest.size() - 1; i >= 0; --i)
        if (rest[i] == u'+' || rest[i] == u'-') {
            sign = i;
            break;
        }
    if (sign < 0) {
        out.note = ImportCleanText(rest);
        return out;
    }
    out.note = ImportCleanText(rest.left(sign));
    out.points = rest.mid(sign);
    out.points.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
    return out;
}

// ---- staging ----

TImportStaging::TImportStaging(const TImportKind &kind, const TImportSettings &settings, TDataSetQm &up, TDataSetQm *up2)
    : m_kind(kind), m_set(settings), m_up(up), m_up2(up2)
{
}

void TImportStaging::problem(int row, const QString &text)
{
    Problems.push_back({m_set.sheet, row, text});
    Log << text;
}

bool TImportStaging::unchanged(const std::vector<db::Variant> &before) const
{
    for (int f = 0; f < m_up.FieldCount(); ++f)
        if (!(m_up.fieldAt(f).value() == before[size_t(f)]))
            return false;
    return true;
}

QString TImportStaging::keyOf(const std::vector<QString> &values) const
{
    return values.size() == 1 ? values[0] : QStringList(values.begin(), values.end()).join(kKeySep);
}

// What the walk asks the account set, read once: the keys there already, the
// barcodes in use with their goods, the goods' cost prices, staff and users.
void TImportStaging::readAccountSet(const db::DataPacket &source)
{
    m_existing.clear();
    m_dbBarcodes.clear();
    TDataSetQm rows(nullptr, QStringLiteral("SQLImportRead"));
    const auto read = [&](const QString &sql, const TVarArray &params = {}) {
        rows.SQLGet(sql, params);
        return rows.Data();
    };
    if (*m_kind.existingKeys) {
        const db::DataPacket keys = read(QString::fromUtf8(m_kind.existingKeys),
                                         same(m_kind.key, "InventoryQc") ? TVarArray{db::Variant(m_set.warehouse)} : TVarArray{});
        for (const auto &r : keys.rows) {
            std::vector<QString> v;
            for (const db::Variant &x : r)
                v.push_back(ImportCleanText(x.toString()));
            m_existing.insert(keyOf(v));
        }
    }
    if (same(m_kind.key, "Hpdan")) {
        const db::DataPacket codes =
            read(QStringLiteral("SELECT Hpbh, UnitBarcode FROM HpdanEx WHERE BarcodeType=9 AND UnitBarcode<>''"));
        for (const auto &r : codes.rows)
            for (const QString &b : r[1].toString().split(u';', Qt::SkipEmptyParts))
                m_dbBarcodes.insert(b, r[0].toString());
    }
    if (IsPointKind(QString::fromLatin1(m_kind.key))) {
        m_staffByName.clear();
        m_staffCodes.clear();
        m_users.clear();
        for (const auto &r : read(QStringLiteral("SELECT Rybh, Rymc FROM Rydan")).rows) {
            m_staffByName.insert(ImportCleanText(r[1].toString()), r[0].toString());
            m_staffCodes.insert(ImportCleanText(r[0].toString()));
        }
        for (const auto &r : read(QStringLiteral("SELECT UserID, UserName FROM UserInfo")).rows)
            m_users.insert(ImportCleanText(r[1].toString()), r[0].toString());
    }
    if (same(m_kind.key, "InventoryQc")) {
        m_goodsCost.clear();
        for (const auto &r : read(QStringLiteral("SELECT Hpbh, Cost_Price FROM Hpdan")).rows)
            m_goodsCost.insert(r[0].toString(), r[1].toDouble());
    }
    // Update mode: the rows already there whose keys the sheet names come
    // in first as unchanged rows, so that staging edits them.
    db::DataPacket base = m_up.Data();
    base.rows.clear();
    if (m_set.updateMode && m_keysInUp && !m_existing.isEmpty()) {
        QSet<QString> asked;
        TDataSetQm found(nullptr, QStringLiteral("SQLLookup"));
        for (const auto &r : source.rows) {
            std::vector<QString> v;
            TVarArray params;
            for (int c : m_paramColumns) {
                v.push_back(c >= 0 ? ImportCleanText(r[size_t(c)].toString()) : QString());
                params.push_back(db::Variant(v.back()));
            }
            const QString key = keyOf(v);
            if (!m_existing.contains(key) || asked.contains(key))
                continue;
            asked.insert(key);
            found.SQLGet(RowsSql, params);
            const db::DataPacket p = found.Data();
            for (const auto &fr : p.rows) {
                std::vector<db::Variant> row(size_t(base.fields.size()));
                for (int i = 0; i < base.fields.size(); ++i) {
                    const int at = p.fieldIndex(base.fields[i].name);
                    if (at >= 0)
                        row[size_t(i)] = fr[size_t(at)];
                }
                base.rows.push_back(std::move(row));
            }
        }
    }
    m_up.SetData(std::move(base));
}

void TImportStaging::fillDefaults()
{
    const auto set = [&](const char *f, const db::Variant &v) {
        if (db::Field *field = m_up.FindField(QLatin1String(f)))
            field->setValue(v);
    };
    if (same(m_kind.key, "Hpdan")) {
        set("BarcodeType", db::Variant(9));
        // The goods record keeps the kind as a number here, not as its name.
        if (db::Field *calc = m_up.FindField(QStringLiteral("HpCalcType")); calc && calc->isText())
            calc->setValue(db::Variant(m_set.calcTypeText));
        set("HpCostType", db::Variant(m_set.costType));
        set("HpCalcTypeBase", db::Variant(m_set.calcTypeKey));
        if (!m_set.startBarcode.isEmpty())
            set("UnitBarcode", db::Variant(ImportNextBarcode(m_set.startBarcode, m_appended)));
    } else if (same(m_kind.key, "gysdan")) {
        set("LbType_Gys", db::Variant(m_set.defaultCategory));
        set("PriceTrace", db::Variant(101));
        set("PriceTypeJH", db::Variant(21));
        set("PriceTypeXS", db::Variant(0));
    } else if (same(m_kind.key, "khdan")) {
        set("ItemType", db::Variant(5));
        if (m_up.FindField(QStringLiteral("LbType_Kh")) && fields::text(m_up, QStringLiteral("LbType_Kh")).isEmpty())
            set("LbType_Kh", db::Variant(m_set.defaultCategory));
        set("PriceTrace", db::Variant(201));
        set("PriceTypeJH", db::Variant(21));
    } else if (same(m_kind.key, "InventoryQc")) {
        set("Ckbh", db::Variant(m_set.warehouse));
    } else if (IsPointKind(QString::fromLatin1(m_kind.key))) {
        set("BillNo", db::Variant(QStringLiteral("NEW")));
    }
}

void TImportStaging::setValues(const std::vector<db::Variant> &row, int rowNo, bool isNew)
{
    for (const Link &link : m_linked) {
        const TImportLink &l = *link.link;
        db::Field *f = link.field;
        const db::Variant &src = row[size_t(link.column)];
        if (l.required && !isNew)
            continue;
        if (l.required && ImportCleanText(src.toString()).isEmpty())
            throw TImportStop{QStringLiteral("SysImportData7"), {rowNo, l.line}};
        if (src.isNull())
            continue;
        db::Variant v = src;
        if (src.type() == db::VarType::String) {
            QString t = ImportCleanText(src.toString());
            if (f->isText()) {
                t.remove(u'\r');
                t.remove(u'\n');
            }
            if (link.barcodes)
                t = ImportNormalizeBarcodes(t, false);
            v = db::Variant(t);
            if (t.isEmpty() && !f->isText())
                v = db::Variant();
        }
        try {
            f->setValue(v);
        } catch (const std::exception &) {
            problem(rowNo, GetLangTextFmt(QStringLiteral("SysImportData7A"), {rowNo, l.column, src.toString()}));
        }
    }
}

// Category, area and department given as text where the code is unknown.
void TImportStaging::fixCodes()
{
    const auto textOf = [&](const QString &name) {
        if (db::Field *f = m_up.FindField(name))
            return ImportCleanText(f->asString());
        return QString();
    };
    const auto keyByText = [](const db::DataPacket &p, const QString &text) -> std::optional<QString> {
        const int k = p.fieldIndex(QStringLiteral("Key_")), t = p.fieldIndex(QStringLiteral("Text"));
        for (const auto &r : p.rows)
            if (r[size_t(t)].toString() == text)
                return r[size_t(k)].toString();
        return std::nullopt;
    };
    const auto isKey = [](const db::DataPacket &p, const QString &code) {
        const int k = p.fieldIndex(QStringLiteral("Key_"));
        for (const auto &r : p.rows)
            if (r[size_t(k)].toString() == code)
                return true;
        return false;
    };
    const auto fix = [&](const db::DataPacket &table, const QString &field, const QString &textField, const QString &fallback) {
        db::Field *f = m_up.FindField(field);
        if (!f || table.fields.isEmpty() || isKey(table, f->asString()))
            return;
        if (const auto key = keyByText(table, textOf(textField)))
            f->setValue(db::Variant(*key));
        else if (!fallback.isNull())
            f->setValue(db::Variant(fallback));
    };
    if (*m_kind.typeField) {
        const QString field = QString::fromLatin1(m_kind.typeField);
        fix(Types, field, field + QStringLiteral("Text"), m_set.defaultCategory.isEmpty() ? QString() : m_set.defaultCategory);
    }
    if (*m_kind.areaField)
        fix(Areas, QString::fromLatin1(m_kind.areaField), QStringLiteral("AreaTypeText"), QString());
    if (*m_kind.deptField)
        fix(Depts, QString::fromLatin1(m_kind.deptField), QStringLiteral("RyDeptmc"), QString());
}

// A point sheet row: who handled and approved it, and its lines of points
// per member of staff, each name or number it cannot place logged.
void TImportStaging::completePoints(const std::vector<db::Variant> &row, int rowNo)
{
    const auto column = [&](const char *name) -> std::optional<QString> {
        const int c = m_source->fieldIndex(QString::fromUtf8(name));
        if (c < 0)
            return std::nullopt;
        return ImportCleanText(row[size_t(c)].toString());
    };
    const auto set = [&](const char *f, const db::Variant &v) {
        if (db::Field *field = m_up.FindField(QLatin1String(f)))
            field->setValue(v);
    };
    const QString guid = m_up.FieldByName(QStringLiteral("IdenGuid")).asString();
    const auto line = [&](const QString &rybh, const QString &note) {
        m_up2->Append();
        m_up2->FieldByName(QStringLiteral("BillGuid")).setValue(db::Variant(guid));
        m_up2->FieldByName(QStringLiteral("ISOK")).setValue(db::Variant(true));
        m_up2->FieldByName(QStringLiteral("Rybh")).setValue(db::Variant(rybh));
        m_up2->FieldByName(QStringLiteral("BZ_RyFDNoteMx")).setValue(db::Variant(note));
    };
    const auto points = [&](const char *field, const QString &text) {
        bool ok = false;
        const double v = QString(text).remove(u'+').toDouble(&ok);
        if (ok)
            m_up2->FieldByName(QLatin1String(field)).setValue(db::Variant(v));
        return ok;
    };
    set("zdrbh", db::Variant(MyLocale.LoginUserID));
    set("ISOK", db::Variant(true));
    const QString handler = ImportCleanText(fields::text(m_up, QStringLiteral("Ywmc")));
    if (same(m_kind.key, "RyFDNote1")) {
        set("Ywbh", db::Variant(m_staffByName.value(handler)));
        if (const auto flow = column("审批流程")) {
            const QString name = ImportCleanText(flow->mid(flow->indexOf(u':') + 1));
            if (const auto user = m_users.constFind(name); user != m_users.cend()) {
                set("IsAuditing", db::Variant(true));
                set("AssessorBh", db::Variant(*user));
                set("AssessorMc", db::Variant(name));
            } else {
                problem(rowNo, QStringLiteral("表格中第%1行,无法识别审核人:%2, 忽略...").arg(rowNo).arg(name));
            }
        }
        const QString content = column("申请内容").value_or(QString());
        const TPointLine p = ParsePointLine(content);
        const auto staff = m_staffByName.constFind(p.staffName);
        if (!p.hasColon || staff == m_staffByName.cend()) {
            problem(rowNo, QStringLiteral("表格中第%1行,无法识别员工资料:%2, 忽略...").arg(rowNo).arg(content));
            return;
        }
        line(*staff, p.note);
        if (!points("FD2", p.points))
            problem(rowNo, QStringLiteral("表格中第%1行,无法识别福点:%2, 忽略...").arg(rowNo).arg(p.points));
        m_up2->Post();
        return;
    }
    const QString assessor = ImportCleanText(fields::text(m_up, QStringLiteral("AssessorMc")));
    if (const auto user = m_users.constFind(assessor); user != m_users.cend()) {
        set("IsAuditing", db::Variant(true));
        set("AssessorBh", db::Variant(*user));
    }
    if (const auto staff = m_staffByName.constFind(handler); staff != m_staffByName.cend())
        set("Ywbh", db::Variant(*staff));
    else
        problem(rowNo, QStringLiteral("表格中第%1行,无法识别经手人:%2, 忽略...").arg(rowNo).arg(handler));
    const QString code = column("工号").value_or(QString());
    if (!m_staffCodes.contains(code)) {
        problem(rowNo, QStringLiteral("表格中第%1行,无法识别员工编号:%2, 忽略...").arg(rowNo).arg(code));
        return;
    }
    line(code, column("积分事件").value_or(QString()));
    points("FD1", column("A分").value_or(QString()));
    points("FD2", column("B分").value_or(QString()));
    m_up2->Post();
}

// A partner's opening balance comes with the partner's first staging only:
// a re-import in update mode must not add a second one.
void TImportStaging::complete(bool isNew)
{
    if ((same(m_kind.key, "khdan") || same(m_kind.key, "gysdan")) && m_up2 && isNew) {
        const double opening = m_up.FindField(QStringLiteral("J_Qcyfje")) ? m_up.FieldByName(QStringLiteral("J_Qcyfje")).asFloat() : 0;
        if (same(m_kind.key, "khdan") || opening != 0) {
            m_up2->Append();
            m_up2->FieldByName(QStringLiteral("GysIdenGuid")).setValue(m_up.FieldByName(QStringLiteral("IdenGuid")).value());
            m_up2->FieldByName(QStringLiteral("NType")).setValue(db::Variant(0));
            for (const char *f : {"J_JE", "J_JEHS", "J_JEWF"})
                m_up2->FieldByName(QLatin1String(f)).setValue(db::Variant(opening));
            m_up2->Post();
        }
    } else if (same(m_kind.key, "KHVipInfo")) {
        if (db::Field *sum = m_up.FindField(QStringLiteral("JFSUM")))
            if (db::Field *qc = m_up.FindField(QStringLiteral("JFQC")))
                sum->setValue(qc->value());
        m_up.FieldByName(QStringLiteral("ItemType")).setValue(db::Variant(8));
    } else if (same(m_kind.key, "InventoryQc")) {
        db::Field &price = m_up.FieldByName(QStringLiteral("D_DJ"));
        if (price.asFloat() <= 0)
            price.setValue(db::Variant(m_goodsCost.value(fields::text(m_up, QStringLiteral("Hpbh")))));
        const double amount = m_up.FieldByName(QStringLiteral("S_KCQC")).asFloat() * price.asFloat();
        db::Field &je = m_up.FieldByName(QStringLiteral("J_JE"));
        je.setValue(db::Variant(roundHalfAway(amount, je.scale() > 0 ? je.scale() : 2)));
    }
}

void TImportStaging::Stage(const db::DataPacket &source, const std::vector<TImportLink> &links)
{
    m_source = &source;
    m_links = &links;
    Problems.clear();
    Log.clear();
    RunBarcodes.clear();
    m_staged.clear();
    m_appended = 0;
    if (m_up2 && m_up2->Active())
        m_up2->EmptyDataSet();

    // The lookup's parameters and the source columns matched to them.
    m_params = ImportLookupParams(LookupSql);
    m_paramColumns.clear();
    m_keysInUp = !m_params.isEmpty();
    QStringList keyColumns;
    for (const QString &p : m_params) {
        int column = -1;
        for (const TImportLink &l : links)
            if (same(l.field, p.toUtf8().constData()))
                column = source.fieldIndex(l.column), keyColumns << l.column;
        m_paramColumns.push_back(column);
        m_keysInUp = m_keysInUp && m_up.FindField(p);
    }
    readAccountSet(source);
    m_now = QmServerTime();
    // The unchanged rows read for update mode are found by their keys.
    for (m_up.First(); !m_up.Eof(); m_up.Next()) {
        std::vector<QString> v;
        for (const QString &p : m_params)
            v.push_back(ImportCleanText(m_up.FieldByName(p).asString()));
        m_staged.insert(keyOf(v), m_up.GetBookmark());
    }

    // The fields and source columns of the links, found once for the walk.
    m_linked.clear();
    for (const TImportLink &l : links) {
        db::Field *f = m_up.FindField(l.field);
        const int c = source.fieldIndex(l.column);
        if (f && c >= 0)
            m_linked.push_back({&l, f, c, same(f->fieldName(), "UnitBarcode")});
    }
    db::Field *const barcodeType = m_up.FindField(QStringLiteral("BarcodeType"));
    db::Field *const unitBarcode = m_up.FindField(QStringLiteral("UnitBarcode"));
    db::Field *const hpbh = m_up.FindField(QStringLiteral("Hpbh"));
    db::Field *const hpmc = m_up.FindField(QStringLiteral("Hpmc"));
    db::Field *const py = m_up.FindField(QStringLiteral("Py"));
    db::Field *const timeFirstSale = m_up.FindField(QStringLiteral("TimeFirstSale"));

    const bool goods = same(m_kind.key, "Hpdan");
    db::Field *const pyName =
        m_up.FindField(QLatin1String(goods ? "hpmc" : same(m_kind.key, "Rydan") ? "rymc" : "itemmc"));
    const int barcodeColumn = [&] {
        for (const TImportLink &l : links)
            if (same(l.field, "UNITBARCODE"))
                return source.fieldIndex(l.column);
        return -1;
    }();
    const int codeColumn = [&] {
        for (const TImportLink &l : links)
            if (same(l.field, "HPBH"))
                return source.fieldIndex(l.column);
        return -1;
    }();

    m_up.DisableControls();
    const auto enable = qScopeGuard([&] { m_up.EnableControls(); });
    try {
        for (size_t i = 0; i < source.rows.size(); ++i) {
            const auto &row = source.rows[i];
            const int rowNo = int(i) + 1;
            // 1. key values
            std::vector<QString> keys;
            bool allEmpty = true;
            for (int c : m_paramColumns) {
                keys.push_back(c >= 0 ? ImportCleanText(row[size_t(c)].toString()) : QString());
                allEmpty = allEmpty && keys.back().isEmpty();
            }
            if (!LookupSql.isEmpty() && allEmpty) {
                problem(rowNo, GetLangTextFmt(QStringLiteral("SysImportData11"), {rowNo, keyColumns.join(u',')}));
                continue;
            }
            const QString key = keyOf(keys);
            const QString code = codeColumn >= 0 ? ImportCleanText(row[size_t(codeColumn)].toString()) : QString();
            // 2. barcodes used elsewhere: a goods record keeps its own.
            if (goods && !m_set.barcodeRepeat && barcodeColumn >= 0) {
                const QString codes = ImportNormalizeBarcodes(ImportCleanText(row[size_t(barcodeColumn)].toString()), true);
                QString taken;
                for (const QString &b : codes.split(u';', Qt::SkipEmptyParts)) {
                    const auto run = RunBarcodes.constFind(b);
                    bool used = run != RunBarcodes.cend() && run->hpbh != code;
                    for (auto it = m_dbBarcodes.constFind(b); !used && it != m_dbBarcodes.cend() && it.key() == b; ++it)
                        used = *it != code;
                    if (used) {
                        taken = b;
                        break;
                    }
                }
                if (!taken.isEmpty()) {
                    problem(rowNo, QStringLiteral("表格中第%1行，忽略条码重复的货品编号:%2, 条码%3").arg(rowNo).arg(code, taken));
                    continue;
                }
            }
            // 3. opening stock of goods that are not there
            if (same(m_kind.key, "InventoryQc")) {
                const int c = m_paramColumns.empty() ? -1 : m_paramColumns[0];
                const QString hpbh = c >= 0 ? ImportCleanText(row[size_t(c)].toString()) : QString();
                if (!m_goodsCost.contains(hpbh)) {
                    problem(rowNo, QStringLiteral("表格中第%1行，忽略不存在的货品编号:%2").arg(rowNo).arg(hpbh));
                    continue;
                }
            }
            // 4. existence
            const bool inDb = m_existing.contains(key);
            bool found = false;
            db::Bookmark at;
            if (m_keysInUp) {
                if (!m_set.updateMode && inDb)
                    found = true;
                else if (const auto it = m_staged.constFind(key); it != m_staged.cend())
                    found = true, at = *it;
            } else {
                found = inDb;
            }
            QStringList described;
            for (size_t k = 0; k < keys.size(); ++k)
                described << keyColumns.value(int(k)) + u':' + keys[k];
            // 5. skip, edit or append
            if (found && !m_set.updateMode) {
                problem(rowNo, GetLangTextFmt(QStringLiteral("SysImportData15"), {rowNo, described.join(u',')}));
                continue;
            }
            const bool isNew = !found;
            std::vector<db::Variant> before;
            if (found) {
                m_up.GotoBookmark(at);
                for (int f = 0; f < m_up.FieldCount(); ++f)
                    before.push_back(m_up.fieldAt(f).value());
                m_up.Edit();
            } else {
                m_up.Append();
                fillDefaults();
            }
            // 6. values
            setValues(row, rowNo, isNew);
            // 7. the run's barcodes
            if (goods && (barcodeType ? *barcodeType : m_up.FieldByName(QStringLiteral("BarcodeType"))).asInteger() == 9)
                for (const QString &b : fields::text(unitBarcode).split(u';', Qt::SkipEmptyParts))
                    RunBarcodes.insert(b, {fields::text(hpbh), fields::text(hpmc)});
            // 8. codes given as text
            fixCodes();
            // 9. search code
            if (py && py->asString().isEmpty() && pyName)
                py->setValue(db::Variant(GetPinyinShortOf(pyName->asString()).left(py->size() > 0 ? py->size() : 50)));
            // 10. the kind's own completion
            complete(isNew);
            if (IsPointKind(QString::fromLatin1(m_kind.key)) && m_up2 && isNew) {
                completePoints(row, rowNo);
                if (db::Field *audited = m_up.FindField(QStringLiteral("AuditingTime")))
                    audited->setValue(m_up.FieldByName(QStringLiteral("NDate")).value());
            }
            // A row read again with the values it has stays as it was.
            if (!isNew && unchanged(before)) {
                m_up.Cancel();
                Log << GetLangTextFmt(QStringLiteral("SysImportData15"), {rowNo, described.join(u',')});
                continue;
            }
            StampUserTime(&m_up, m_now);
            if (db::Field *first = timeFirstSale; first && goods && isNew
                && (first->isNull() || first->asDateTime() == db::kEmptyDate))
                first->setAsDateTime(m_now);
            m_up.Post();
            if (isNew) {
                ++m_appended;
                m_staged.insert(key, m_up.GetBookmark());
            }
            // 11.
            if (found)
                Log << GetLangTextFmt(QStringLiteral("SysImportData15"), {rowNo, described.join(u',')});
        }
    } catch (...) {
        if (m_up.State() != db::DataSetState::Browse)
            m_up.Cancel();
        m_up.EmptyDataSet();
        if (m_up2 && m_up2->Active())
            m_up2->EmptyDataSet();
        RunBarcodes.clear();
        throw;
    }
    m_up.First();
}

std::unique_ptr<TImportStaging> PrepareImport(const TImportSettings &settings, TDataSetQm &up, TDataSetQm &up2)
{
    const TImportKind &k = *FindImportKind(settings.kind);
    up.Close();
    up.setQmAlias(QString::fromLatin1(k.alias));
    // A new firm's goods may be a hundred thousand rows in one call.
    up.setProperty(QmCompactInsertsProperty, true);
    QString dictionary = GetDBSetSQL(&up);
    if (same(settings.kind, "InventoryQc"))
        dictionary.replace(QStringLiteral("&HpdanMx,"), QString(), Qt::CaseInsensitive);
    // The opening balance a partner row brings travels in a column of the
    // staging only; the second staging dataset turns it into an opening row.
    if (same(settings.kind, "khdan") || same(settings.kind, "gysdan")) {
        static const QRegularExpression from(QStringLiteral("\\s+from\\s+"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = from.match(dictionary);
        if (m.hasMatch())
            dictionary.replace(m.capturedStart(), m.capturedLength(), QStringLiteral(", CAST(0 AS numeric(18,2)) AS J_Qcyfje FROM "));
    }
    const auto withWarehouse = [&](QString sql) {
        return sql.contains(QStringLiteral("%1")) ? sql.arg(SQLQuote(settings.warehouse)) : sql;
    };
    TQmSQLParser keyed(dictionary);
    keyed.SQLWhereAdd(withWarehouse(QString::fromLatin1(k.keyCondition)));
    // A kind without a key has no lookup: taking the bare dictionary statement
    // as one would skip every row for its empty key.
    const QString lookup = *k.lookup ? withWarehouse(QString::fromUtf8(k.lookup)) : *k.keyCondition ? keyed.SQLText() : QString();
    TQmSQLParser empty(dictionary);
    empty.SQLWhereAdd(QStringLiteral("1=2"));
    up.SQLGet(empty.SQLText());
    up2.Close();
    if (*k.secondTable)
        up2.SQLGet(QStringLiteral("SELECT Top 0 * From ") + QString::fromLatin1(k.secondTable));

    auto staging = std::make_unique<TImportStaging>(k, settings, up, *k.secondTable ? &up2 : nullptr);
    staging->DictionarySql = dictionary;
    staging->LookupSql = lookup;
    staging->RowsSql = keyed.SQLText();
    const auto table = [](const QString &sql) {
        TDataSetQm rows;
        rows.SQLGet(sql);
        return rows.Data();
    };
    if (*k.typeTable)
        staging->Types = table(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(k.typeTable));
    if (*k.areaField)
        staging->Areas = table(QStringLiteral("SELECT * FROM AreaType"));
    if (*k.deptField)
        staging->Depts = table(QStringLiteral("SELECT Key_, Text  FROM Item_Dept"));
    return staging;
}

void ApplyImport(const QString &kindKey, TDataSetQm &up, TDataSetQm *up2)
{
    std::vector<TDataSetQm *> sets{&up};
    if (up2 && up2->Active())
        sets.push_back(up2);
    if (IsPointKind(kindKey))
        QmApplyUpdates(sets, QStringLiteral("RyFDNote"), NewGuid());
    // The goods' unit rows are made in the save's own transaction: goods are
    // never stored without them, and a failed save leaves none behind.
    else if (same(kindKey, "Hpdan"))
        QmApplyUpdatesExec(sets, QStringLiteral("QmGenHpdanUnit"));
    else
        QmApplyUpdates(sets);
}
