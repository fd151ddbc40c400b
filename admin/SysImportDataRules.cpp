/*
 * Turns the rows of an import sheet into records of a staging dataset, logs the rows it cannot
 * take, and sends the result to the database. PrepareImport comes first: it picks the kind's entry
 * from a fixed table, opens the staging set without rows and loads the SQL and code tables that
 * Stage depends on. Stage then reads what the account set already holds and walks the sheet,
 * skipping, editing or appending for each row; ApplyImport saves the set or sets in one call. A
 * new row goes through the same rules either by way of the dataset's fields or in a value buffer
 * handed over whole, and Row hides which. An error that stops the walk leaves the staging sets
 * empty.
 */
#include "admin/SysImportDataRules.h"

#include "core/QmAccountOption.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmDataSetSupport.h"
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

// Customers and members share this list. The literals are joined into one string, so the comma at
// the end of each line is needed to keep two names from running together.
const char *const kPartnerNever =
    "ItemType,J_Duesum,J_Sub,J_Due,j_advance,defaid,PriceTypeJH,PriceTypeXS,PriceTrace,DeYwbh,ywmc,ckbh,ckmc,LastSaleTime,"
    "LastSaleBillNo,j_LastSale_Je,LastCheckout,LastCheckOutBillNo,j_LastCheckOut_Je,Lastxsth,LastXsthBillNo,J_LastXsth_je,"
    "CheckOutType,CheckOutDate,CheckOutDay";

// The entries are positional. An empty string switches a step off and is tested by its first
// character, so no member may be a null pointer. %1 stands for the quoted warehouse. The columns
// of the existing-keys query must come in the order in which the lookup first names its
// parameters, since both are joined into one key: for stock that is Hpbh, then Scpc.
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

// Kind keys and field names are compared without regard to case, because the table, the SQL and
// the links spell them differently, as in ItemBh and Itembh.
bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// U+3000 is the full-width space common in Chinese text; a cell padded with it must match the same
// value without it.
bool isBlankChar(QChar c)
{
    return c.isSpace() || c == QChar(0x3000);
}

// A control character between the parts of a joined key keeps the pairs 1, 23 and 12, 3 apart,
// which plain joining would make equal.
const QChar kKeySep(0x1f);

// std::round takes halves away from zero, so 0.125 at scale 2 becomes 12.5, then 13, and gives
// 0.13, and -0.125 gives -0.13.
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

// The pointer leads into the constant table, so the caller does not own it and it stays valid for
// the whole run. An unknown key gives nullptr.
const TImportKind *FindImportKind(const QString &key)
{
    for (const TImportKind &k : kKinds)
        if (same(key, k.key))
            return &k;
    return nullptr;
}

// Both kinds write to the same tables and differ in how a sheet row is read and whether it has a
// key.
bool IsPointKind(const QString &key)
{
    return same(key, "RyFDNote1") || same(key, "RyFDNote2");
}

// Names come in order of first appearance, and a repeat in another case is dropped. The order
// matters because Stage builds each row's key from it: the stock lookup gives Hpbh, Scpc.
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

// An entry hides each field whose name contains it, not just the field of that name: J_Due alone
// would already hide J_Duesum. A short new entry can therefore hide more than intended.
bool ImportFieldNeverOffered(const TImportKind &kind, const QString &fieldName)
{
    for (const QString &n : QString::fromLatin1(kind.neverOffered).split(u',', Qt::SkipEmptyParts))
        if (fieldName.contains(n, Qt::CaseInsensitive))
            return true;
    return false;
}

// The first point kind needs its UseNo and the second needs nothing; both are settled before the
// general names are tried. For the other kinds the name alone decides, whichever kind it is.
bool ImportFieldRequired(const QString &kindKey, const QString &fieldName)
{
    if (same(kindKey, "RyFDNote1"))
        return same(fieldName, "UseNo");
    if (IsPointKind(kindKey))
        return false;
    return same(fieldName, "Hpbh") || same(fieldName, "HpUnit") || same(fieldName, "ItemBh");
}

// Trims both ends and leaves blanks inside the text alone; text of blanks only becomes empty.
// Sheet cells and the keys read from the database both pass through here, so stray padding on
// either side does not make two keys differ.
QString ImportCleanText(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlankChar(text[b]))
        ++b;
    while (e > b && isBlankChar(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// Brings a list of barcodes to one form, separated by semicolons. "691,692" becomes "691;692;",
// while "691" stays as it is unless alwaysTerminate is set, which gives "691;". Empty text stays
// empty.
QString ImportNormalizeBarcodes(QString text, bool alwaysTerminate)
{
    text.replace(QStringLiteral("；"), QStringLiteral(";"));
    text.replace(QStringLiteral("，"), QStringLiteral(";"));
    text.replace(u',', u';');
    // The commas must already be semicolons here, or a leading comma would be kept as the start of
    // the list.
    if (text.startsWith(u';'))
        text.remove(0, 1);
    if ((alwaysTerminate || text.contains(u';')) && !text.isEmpty() && !text.endsWith(u';'))
        text += u';';
    return text;
}

// Counts on from the start code and keeps its width: "0099" gives "0100" for the first new row and
// "0101" for the second, so the start code itself is not handed out. A number that outgrows the
// width gets longer, as "99" becomes "100".
QString ImportNextBarcode(const QString &start, int stagedCount)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // Text that is not all digits comes back unchanged. Eighteen digits is the longest length at
    // which each value, and the count added to it, fits a qint64.
    if (!digits.match(start).hasMatch() || start.size() > 18)
        return start;
    const qint64 next = start.toLongLong() + stagedCount + 1;
    return QString::number(next).rightJustified(start.size(), u'0');
}

// Splits "name:note+points". "A:2-3 shift+10" gives the name A, the note "2-3 shift" and the
// points "+10". Without a colon the result stays empty with hasColon false; without a sign all the
// text after the colon is the note and points stays empty.
TPointLine ParsePointLine(const QString &text)
{
    TPointLine out;
    // A half-width colon wins wherever it stands; the full-width one is looked for just when there
    // is none.
    const qsizetype colon = text.indexOf(u':') >= 0 ? text.indexOf(u':') : text.indexOf(QStringLiteral("："));
    if (colon < 0)
        return out;
    out.hasColon = true;
    out.staffName = ImportCleanText(text.left(colon));
    const QString rest = text.mid(colon + 1);
    // The search runs from the right because a note may hold a plus or minus of its own, while the
    // points come last.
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
    // Blanks inside the number go too, so "+ 10" can still be converted to a number later.
    out.points.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
    return out;
}

// ---- staging ----

// The row the rules write: the staging set's current row, through its fields
// and their events, or the values of a new row made whole in memory.
class TImportStaging::Row
{
public:
    // Without a buffer m_values stays null, and that is what the methods below test to work on the
    // dataset's current record instead.
    Row() = default;
    // `written` collects the fields set, so that the values can be made the
    // next new row's again by setting back only those.
    Row(std::vector<db::Variant> &values, std::vector<int> &written) : m_values(&values), m_written(&written) {}

    // The buffer is indexed by field index, so it must hold one value for each field of the
    // staging set, in field order.
    const db::Variant &value(const db::Field &f) const { return m_values ? (*m_values)[size_t(f.index())] : f.value(); }
    // As the field's asString reads it; '' without a field.
    QString text(const db::Field *f) const
    {
        // Callers pass the result of a field search straight in, so a field the staging set lacks
        // reads as empty text.
        if (!f)
            return QString();
        if (!m_values)
            return f->asString();
        const db::Variant &v = value(*f);
        if (v.isNull())
            return QString();
        if (f->dataType() == db::FieldType::Time)
            return db::formatDateTime(QStringLiteral("hh:nn:ss"), v.toDateTime().days);
        return v.toString();
    }
    // As the field's setValue writes it: refused for a read-only field or a
    // value of another kind, else converted to the field's.
    void set(db::Field &f, const db::Variant &v)
    {
        if (!m_values) {
            f.setValue(v);
            return;
        }
        // The buffer bypasses the field's own setValue, so the refusal has to be made here.
        // setValues catches it and logs the cell, as it does on the dataset path.
        if (f.readOnly())
            throw db::DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(f.fieldName()));
        (*m_values)[size_t(f.index())] = f.coerce(v);
        // Recorded after the value is converted, so a refused value leaves neither a change nor an
        // entry. A field set twice is listed twice, which merely resets it twice.
        m_written->push_back(f.index());
    }

private:
    // Row owns neither vector; both belong to the staging object and must outlive the Row.
    std::vector<db::Variant> *m_values = nullptr;
    std::vector<int> *m_written = nullptr;
};

namespace {

}  // namespace


// Nothing is read here. LookupSql, RowsSql and the code tables must be filled in before Stage is
// called, as PrepareImport does. up2 is null for a kind without a second table.
TImportStaging::TImportStaging(const TImportKind &kind, const TImportSettings &settings, TDataSetQm &up, TDataSetQm *up2)
    : m_kind(kind), m_set(settings), m_up(up), m_up2(up2)
{
}

// A problem goes to two places: Problems with sheet and row number, and Log as plain text among
// the other messages of the run. Row numbers start at 1 for the first data row.
void TImportStaging::problem(int row, const QString &text)
{
    Problems.push_back({m_set.sheet, row, text});
    Log << text;
}

// Compares field by field with a copy taken before the edit. It has to run before the user and
// time stamps are written, since they would make each re-read row look changed.
bool TImportStaging::unchanged(const std::vector<db::Variant> &before) const
{
    for (int f = 0; f < m_up.FieldCount(); ++f)
        if (!(m_up.fieldAt(f).value() == before[size_t(f)]))
            return false;
    return true;
}

// A key of one part is used bare. Without parts the key is empty, which is what each row of a kind
// without a lookup gets.
QString TImportStaging::keyOf(const std::vector<QString> &values) const
{
    return values.size() == 1 ? values[0] : QStringList(values.begin(), values.end()).join(kKeySep);
}

// What the walk asks the account set, read once: the keys there already, the
// barcodes in use with their goods, the goods' cost prices, staff and users.
void TImportStaging::readAccountSet(const db::DataPacket &source)
{
    // Needs m_paramColumns and m_keysInUp, so Stage works those out first. It ends by replacing
    // the rows of m_up, which also drops what an earlier staging left there.
    m_existing.clear();
    m_dbBarcodes.clear();
    TDataSetQm rows(nullptr, QStringLiteral("SQLImportRead"));
    const auto read = [&](const QString &sql, const TVarArray &params = {}) {
        rows.SQLGet(sql, params);
        return rows.Data();
    };
    // A kind without this query leaves m_existing empty, so none of its rows counts as already
    // there.
    if (*m_kind.existingKeys) {
        // The stock query is the one that names a parameter, the warehouse; the same goods in
        // another warehouse are no duplicate.
        const db::DataPacket keys = read(QString::fromUtf8(m_kind.existingKeys),
                                         same(m_kind.key, "InventoryQc") ? TVarArray{db::Variant(m_set.warehouse)} : TVarArray{});
        for (const auto &r : keys.rows) {
            // The parts are cleaned and joined just as Stage does with the sheet's cells; a
            // difference between the two would let duplicates through.
            std::vector<QString> v;
            for (const db::Variant &x : r)
                v.push_back(ImportCleanText(x.toString()));
            m_existing.insert(keyOf(v));
        }
    }
    // One record may hold several codes separated by semicolons, and one code may belong to
    // several goods, so each code is entered on its own with its goods number.
    if (same(m_kind.key, "Hpdan")) {
        const db::DataPacket codes =
            read(QStringLiteral("SELECT Hpbh, UnitBarcode FROM HpdanEx WHERE BarcodeType=9 AND UnitBarcode<>''"));
        for (const auto &r : codes.rows)
            for (const QString &b : r[1].toString().split(u';', Qt::SkipEmptyParts))
                m_dbBarcodes.insert(b, r[0].toString());
    }
    // Sheets name staff and approvers by name while the records store their codes, so names are
    // mapped to codes. The set of staff codes serves the kind whose sheet gives the number itself.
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
    // Used twice: Stage skips goods that are not in here, and complete takes the cost from here
    // when the sheet gives no price.
    if (same(m_kind.key, "InventoryQc")) {
        m_goodsCost.clear();
        for (const auto &r : read(QStringLiteral("SELECT Hpbh, Cost_Price FROM Hpdan")).rows)
            m_goodsCost.insert(r[0].toString(), r[1].toDouble());
    }
    // Update mode: the rows already there whose keys the sheet names come
    // in first as unchanged rows, so that staging edits them.
    db::DataPacket base = m_up.Data();
    // The field layout is kept and the rows go. Outside update mode the set therefore starts the
    // walk empty.
    base.rows.clear();
    // The rows must carry their key fields, or Stage could not find them again; hence m_keysInUp.
    if (m_set.updateMode && m_keysInUp && !m_existing.isEmpty()) {
        QSet<QString> asked;
        TDataSetQm found(nullptr, QStringLiteral("SQLLookup"));
        for (const auto &r : source.rows) {
            std::vector<QString> v;
            TVarArray params;
            for (int c : m_paramColumns) {
                // A parameter matched to no column counts as empty text, exactly as in the walk.
                v.push_back(c >= 0 ? ImportCleanText(r[size_t(c)].toString()) : QString());
                params.push_back(db::Variant(v.back()));
            }
            const QString key = keyOf(v);
            // A key named on sheet rows 3 and 9 is fetched once; a second fetch would put the same
            // record into the staging set twice.
            if (!m_existing.contains(key) || asked.contains(key))
                continue;
            asked.insert(key);
            found.SQLGet(RowsSql, params);
            const db::DataPacket p = found.Data();
            for (const auto &fr : p.rows) {
                // Values are matched by field name, so the column order of the two results need
                // not agree. A field the query does not return stays NULL.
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

// The kind's flags, the fields its rules write on every new row with their
// values, and its code tables, found once a staging rather than by name on
// every row.
void TImportStaging::findOnce()
{
    // Runs after readAccountSet because the field pointers gathered here belong to m_up as it
    // stands once its data has been set.
    const QString key = QString::fromLatin1(m_kind.key);
    m_is = {};
    m_is.goods = same(key, "Hpdan");
    m_is.customers = same(key, "khdan");
    m_is.suppliers = same(key, "gysdan");
    m_is.partners = m_is.customers || m_is.suppliers;
    m_is.stock = same(key, "InventoryQc");
    m_is.members = same(key, "KHVipInfo");
    m_is.points = IsPointKind(key);
    m_is.pointsWithUseNo = same(key, "RyFDNote1");

    m_defaults.clear();
    m_startBarcode = nullptr;
    // A default whose field the staging set does not have is dropped without a message.
    const auto set = [&](const char *f, const db::Variant &v) {
        if (db::Field *field = m_up.FindField(QLatin1String(f)))
            m_defaults.push_back({field, v, false});
    };
    if (m_is.goods) {
        set("BarcodeType", db::Variant(9));
        // The goods record keeps the kind as a number here, not as its name.
        if (db::Field *calc = m_up.FindField(QStringLiteral("HpCalcType")); calc && calc->isText())
            m_defaults.push_back({calc, db::Variant(m_set.calcTypeText), false});
        set("HpCostType", db::Variant(m_set.costType));
        set("HpCalcTypeBase", db::Variant(m_set.calcTypeKey));
        // This barcode differs from row to row, so it cannot sit among the fixed defaults; the
        // field is remembered and fillDefaults works out the value.
        if (!m_set.startBarcode.isEmpty())
            m_startBarcode = m_up.FindField(QStringLiteral("UnitBarcode"));
    } else if (m_is.suppliers) {
        set("LbType_Gys", db::Variant(m_set.defaultCategory));
        set("PriceTrace", db::Variant(101));
        set("PriceTypeJH", db::Variant(21));
        set("PriceTypeXS", db::Variant(0));
    } else if (m_is.customers) {
        set("ItemType", db::Variant(5));
        // The flag makes this default apply just where the new row has no category yet; the other
        // defaults overwrite.
        if (db::Field *type = m_up.FindField(QStringLiteral("LbType_Kh")))
            m_defaults.push_back({type, db::Variant(m_set.defaultCategory), true});
        set("PriceTrace", db::Variant(201));
        set("PriceTypeJH", db::Variant(21));
    } else if (m_is.stock) {
        set("Ckbh", db::Variant(m_set.warehouse));
    } else if (m_is.points) {
        set("BillNo", db::Variant(QStringLiteral("NEW")));
    }

    m_codes.clear();
    // Builds one lookup from code to text for fixCodes. A missing field or a table that was not
    // loaded simply adds none.
    const auto codes = [&](const db::DataPacket &table, const QString &field, const QString &textField, const QString &fallback) {
        Codes c;
        c.field = m_up.FindField(field);
        if (!c.field || table.fields.isEmpty())
            return;
        c.text = m_up.FindField(textField);
        // A null string means there is no fallback. The caller turns an empty default category
        // into a null one, so that an unknown category is then left as it is rather than
        // overwritten with blank text.
        c.fallback = !fallback.isNull();
        c.fallbackValue = db::Variant(fallback);
        const int k = table.fieldIndex(QStringLiteral("Key_")), t = table.fieldIndex(QStringLiteral("Text"));
        if (k >= 0)
            for (const auto &r : table.rows)
                c.keys.insert(r[size_t(k)].toString());
        // The first row of a text gives its key.
        if (k >= 0 && t >= 0)
            for (auto r = table.rows.rbegin(); r != table.rows.rend(); ++r)
                c.byText.insert((*r)[size_t(t)].toString(), (*r)[size_t(k)].toString());
        m_codes.push_back(std::move(c));
    };
    if (*m_kind.typeField) {
        const QString field = QString::fromLatin1(m_kind.typeField);
        codes(Types, field, field + QStringLiteral("Text"), m_set.defaultCategory.isEmpty() ? QString() : m_set.defaultCategory);
    }
    // Areas and departments get no fallback: a text that cannot be placed leaves the code field
    // untouched.
    if (*m_kind.areaField)
        codes(Areas, QString::fromLatin1(m_kind.areaField), QStringLiteral("AreaTypeText"), QString());
    if (*m_kind.deptField)
        codes(Depts, QString::fromLatin1(m_kind.deptField), QStringLiteral("RyDeptmc"), QString());
}

// Runs before setValues, so a cell of the sheet replaces a default.
void TImportStaging::fillDefaults(Row &row)
{
    for (const Defaults &d : m_defaults)
        if (!d.whenEmpty || row.text(d.field).isEmpty())
            row.set(*d.field, d.value);
    // m_appended counts the new rows already staged, so skipped and edited rows use up no number.
    // With a start of 1000 the first new row gets 1001 and the next 1002, even if a cell then
    // replaces the first.
    if (m_startBarcode)
        row.set(*m_startBarcode, db::Variant(ImportNextBarcode(m_set.startBarcode, m_appended)));
}

// Copies the matched cells of one sheet row into the record. The checks are ordered: required
// fields first, then NULL cells, then cleaning and writing.
void TImportStaging::setValues(const std::vector<db::Variant> &source, int rowNo, bool isNew, Row &row)
{
    for (const Link &link : m_linked) {
        const TImportLink &l = *link.link;
        db::Field *f = link.field;
        const db::Variant &src = source[size_t(link.column)];
        // An existing record keeps its required fields; the sheet may change just the others.
        if (l.required && !isNew)
            continue;
        // Thrown outside the try below, so it is not logged as a bad cell: it ends the whole
        // staging. A NULL cell stops it too, because this test comes before the NULL test.
        if (l.required && ImportCleanText(src.toString()).isEmpty())
            throw TImportStop{QStringLiteral("SysImportData7"), {rowNo, l.line}};
        // A NULL cell does not erase anything: a new row keeps its default and an edited one its
        // old value.
        if (src.isNull())
            continue;
        db::Variant v = src;
        // Numbers and dates from the sheet go to the field as they are; cleaning concerns text
        // alone.
        if (src.type() == db::VarType::String) {
            QString t = ImportCleanText(src.toString());
            // Line breaks inside a cell are removed for text fields, since trimming takes them off
            // the ends alone.
            if (f->isText()) {
                t.remove(u'\r');
                t.remove(u'\n');
            }
            if (link.barcodes)
                t = ImportNormalizeBarcodes(t, false);
            // A cell taken as it stands keeps sharing the sheet's text.
            const QString *cell = src.stringPtr();
            // A blank cell for a number or date becomes NULL instead of text that cannot be
            // converted; for a text field it stays empty text.
            if (t.isEmpty() && !f->isText())
                v = db::Variant();
            else if (!(t.size() == cell->size() && t.constData() == cell->constData()))
                v = db::Variant(t);
        }
        try {
            row.set(*f, v);
        } catch (const std::exception &) {
            // A refused value costs the row this one field: the cell is logged and the row goes on
            // with what the field held before.
            problem(rowNo, GetLangTextFmt(QStringLiteral("SysImportData7A"), {rowNo, l.column, src.toString()}));
        }
    }
}

// Category, area and department given as text where the code is unknown.
void TImportStaging::fixCodes(Row &row)
{
    // A known code is left alone. Otherwise the text decides: with a table row of code 7 and text
    // Drinks, a record with an unknown code and the text Drinks gets 7. This also runs for edited
    // rows.
    for (const Codes &c : m_codes) {
        if (c.keys.contains(row.text(c.field)))
            continue;
        const QString text = ImportCleanText(row.text(c.text));
        if (const auto key = c.byText.constFind(text); key != c.byText.cend())
            row.set(*c.field, db::Variant(*key));
        else if (c.fallback)
            row.set(*c.field, c.fallbackValue);
    }
}

// A point sheet row: who handled and approved it, and its lines of points
// per member of staff, each name or number it cannot place logged.
void TImportStaging::completePoints(const std::vector<db::Variant> &row, int rowNo)
{
    // A missing column gives nullopt and a blank cell gives empty text, so that a sheet without an
    // approval column is not reported as having an unknown approver.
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
    // The detail lines point to their record by this value, so it is read while m_up still stands
    // on the new record.
    const QString guid = m_up.FieldByName(QStringLiteral("IdenGuid")).asString();
    // Leaves m_up2 in insert state on purpose: the caller still writes the points and must then
    // call Post.
    const auto line = [&](const QString &rybh, const QString &note) {
        m_up2->Append();
        m_up2->FieldByName(QStringLiteral("BillGuid")).setValue(db::Variant(guid));
        m_up2->FieldByName(QStringLiteral("ISOK")).setValue(db::Variant(true));
        m_up2->FieldByName(QStringLiteral("Rybh")).setValue(db::Variant(rybh));
        m_up2->FieldByName(QStringLiteral("BZ_RyFDNoteMx")).setValue(db::Variant(note));
    };
    // Returns false and leaves the field alone when the text is no number. A leading plus is
    // removed first, so "+10" is stored as 10 and "-5" as -5.
    const auto points = [&](const char *field, const QString &text) {
        bool ok = false;
        const double v = QString(text).remove(u'+').toDouble(&ok);
        if (ok)
            m_up2->FieldByName(QLatin1String(field)).setValue(db::Variant(v));
        return ok;
    };
    set("zdrbh", db::Variant(MyLocale.LoginUserID));
    set("ISOK", db::Variant(true));
    // Read from the staged record, not from the sheet, so setValues must already have run.
    const QString handler = ImportCleanText(fields::text(m_up, QStringLiteral("Ywmc")));
    if (m_is.pointsWithUseNo) {
        set("Ywbh", db::Variant(m_staffByName.value(handler)));
        if (const auto flow = column("审批流程")) {
            // Takes what follows the first colon. Without a colon indexOf gives -1, so the text is
            // taken from position 0, that is, whole.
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
        // Without a known member of staff no detail line is made, but the record itself is still
        // staged by Stage.
        if (!p.hasColon || staff == m_staffByName.cend()) {
            problem(rowNo, QStringLiteral("表格中第%1行,无法识别员工资料:%2, 忽略...").arg(rowNo).arg(content));
            return;
        }
        // The line is made before the points are tried, so points that cannot be read are logged
        // while the line is kept with its note.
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
    // This kind checks the staff number directly rather than going by name; an unknown number
    // leaves the record without a detail line.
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
    // A customer gets an opening row even when the balance is zero, a supplier just when it is
    // not. The balance comes from J_Qcyfje, the column PrepareImport adds to the staging query.
    if (m_is.partners && m_up2 && isNew) {
        const double opening = m_up.FindField(QStringLiteral("J_Qcyfje")) ? m_up.FieldByName(QStringLiteral("J_Qcyfje")).asFloat() : 0;
        if (m_is.customers || opening != 0) {
            m_up2->Append();
            m_up2->FieldByName(QStringLiteral("GysIdenGuid")).setValue(m_up.FieldByName(QStringLiteral("IdenGuid")).value());
            m_up2->FieldByName(QStringLiteral("NType")).setValue(db::Variant(0));
            for (const char *f : {"J_JE", "J_JEHS", "J_JEWF"})
                m_up2->FieldByName(QLatin1String(f)).setValue(db::Variant(opening));
            m_up2->Post();
        }
    } else if (m_is.members) {
        // The total takes over the opening points, on edited rows as well as on new ones.
        if (db::Field *sum = m_up.FindField(QStringLiteral("JFSUM")))
            if (db::Field *qc = m_up.FindField(QStringLiteral("JFQC")))
                sum->setValue(qc->value());
        m_up.FieldByName(QStringLiteral("ItemType")).setValue(db::Variant(8));
    } else if (m_is.stock) {
        db::Field &price = m_up.FieldByName(QStringLiteral("D_DJ"));
        // A price that is missing, zero or negative is replaced by the goods' cost. Stage has
        // already skipped unknown goods, so there is an entry to find.
        if (price.asFloat() <= 0)
            price.setValue(db::Variant(m_goodsCost.value(fields::text(m_up, QStringLiteral("Hpbh")))));
        const double amount = m_up.FieldByName(QStringLiteral("S_KCQC")).asFloat() * price.asFloat();
        db::Field &je = m_up.FieldByName(QStringLiteral("J_JE"));
        // The amount is rounded to the field's own scale, or to 2 places if it states none: 2.5
        // pieces at 0.25 make 0.625, stored as 0.63.
        je.setValue(db::Variant(roundHalfAway(amount, je.scale() > 0 ? je.scale() : 2)));
    }
}

// The steps before the walk depend on one another: key parameters, then the account set, then
// fields and defaults, then the links, and last the choice of path for new rows. Staging again
// starts from nothing.
void TImportStaging::Stage(const db::DataPacket &source, const std::vector<TImportLink> &links)
{
    // Pointers to the caller's data, not copies; completePoints reads the sheet through m_source
    // during the walk.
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
    // True when the lookup has parameters and the staging set has a field for each of them; staged
    // rows can then be found again by key.
    m_keysInUp = !m_params.isEmpty();
    QStringList keyColumns;
    for (const QString &p : m_params) {
        int column = -1;
        for (const TImportLink &l : links)
            if (same(l.field, p.toUtf8().constData()))
                column = source.fieldIndex(l.column), keyColumns << l.column;
        // An unmatched parameter keeps -1 and counts as empty text on each row.
        m_paramColumns.push_back(column);
        m_keysInUp = m_keysInUp && m_up.FindField(p);
    }
    readAccountSet(source);
    findOnce();
    RunBarcodes.reserve(qsizetype(source.rows.size()));
    m_staged.reserve(qsizetype(source.rows.size()) + m_up.RecordCount());
    // The time is taken once, so all rows stamped in this run carry the same one.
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
    // A link whose field or column does not exist is left out here, so setValues needs no test for
    // either.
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
    m_userInsert = m_up.FindField(QStringLiteral("UserInsert"));
    m_timeInsert = m_up.FindField(QStringLiteral("TimeInsert"));
    m_timeUpdate = m_up.FindField(QStringLiteral("TimeUpdate"));
    m_newRow.clear();
    m_directRows = 0;
    // Must follow the building of m_linked, which the test inspects.
    m_direct = canStageDirectly();

    const bool goods = m_is.goods;
    // The name from which a missing search code is made; which field holds it depends on the kind.
    // A search code that is already filled in is kept.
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
    // A scope guard, so that the controls are switched on again when the walk ends in an exception
    // too.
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
            // A row is skipped when all its key parts are empty; a stock row with goods but no
            // Scpc goes on. Kinds without a lookup have no key and must not be stopped here.
            if (!LookupSql.isEmpty() && allEmpty) {
                problem(rowNo, GetLangTextFmt(QStringLiteral("SysImportData11"), {rowNo, keyColumns.join(u',')}));
                continue;
            }
            const QString key = keyOf(keys);
            const QString code = codeColumn >= 0 ? ImportCleanText(row[size_t(codeColumn)].toString()) : QString();
            // 2. barcodes used elsewhere: a goods record keeps its own.
            if (goods && !m_set.barcodeRepeat && barcodeColumn >= 0) {
                // The cell is normalised before it is split, because the codes recorded from
                // earlier rows and from the database are single codes.
                const QString codes = ImportNormalizeBarcodes(ImportCleanText(row[size_t(barcodeColumn)].toString()), true);
                QString taken;
                for (const QString &b : codes.split(u';', Qt::SkipEmptyParts)) {
                    const auto run = RunBarcodes.constFind(b);
                    // A code counts as taken when another goods number holds it. If goods A has
                    // the code 690, a row for A passes and a row for B is skipped. Both this run's
                    // rows and the database are asked.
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
            if (m_is.stock) {
                // The first parameter of the stock lookup is the goods number; a change to the
                // order in that lookup would break this check.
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
            // In update mode m_staged knows both the records loaded from the database and the rows
            // added so far. A key new on row 1 and repeated on row 5 is then edited on row 5;
            // outside update mode row 5 is skipped.
            if (m_keysInUp) {
                if (!m_set.updateMode && inDb)
                    found = true;
                else if (const auto it = m_staged.constFind(key); it != m_staged.cend())
                    found = true, at = *it;
            } else {
                found = inDb;
            }
            // The key as the log names it, made only for a row it names.
            const auto described = [&] {
                QStringList out;
                for (size_t k = 0; k < keys.size(); ++k)
                    out << keyColumns.value(int(k)) + u':' + keys[k];
                return out.join(u',');
            };
            // 5. skip, edit or append
            if (found && !m_set.updateMode) {
                problem(rowNo, GetLangTextFmt(QStringLiteral("SysImportData15"), {rowNo, described()}));
                continue;
            }
            const bool isNew = !found;
            const bool direct = isNew && m_direct;
            std::vector<db::Variant> before;
            Row current;
            if (found) {
                m_up.GotoBookmark(at);
                // The values before the edit, kept for unchanged, which decides later whether the
                // row counts as modified.
                for (int f = 0; f < m_up.FieldCount(); ++f)
                    before.push_back(m_up.fieldAt(f).value());
                m_up.Edit();
            } else if (direct) {
                // From here the rules write to the buffer and the dataset is not touched until
                // postDirectly.
                current = Row(newRowValues(), m_written);
            } else {
                m_up.Append();
            }
            if (isNew)
                fillDefaults(current);
            // 6. values
            setValues(row, rowNo, isNew, current);
            // 7. the run's barcodes
            if (goods && current.value(barcodeType ? *barcodeType : m_up.FieldByName(QStringLiteral("BarcodeType"))).toInt() == 9)
                for (const QString &b : current.text(unitBarcode).split(u';', Qt::SkipEmptyParts))
                    RunBarcodes.insert(b, {current.text(hpbh), current.text(hpmc)});
            // 8. codes given as text
            fixCodes(current);
            // 9. search code
            if (py && current.text(py).isEmpty() && pyName)
                current.set(*py, db::Variant(GetPinyinShortOf(current.text(pyName)).left(py->size() > 0 ? py->size() : 50)));
            // The kind's completion can be left out on this path because canStageDirectly refuses
            // the kinds that have one. What StampUserTime and Post would do is done here and in
            // postDirectly.
            if (direct) {
                // The stamps of a new row, as StampUserTime gives them.
                if (m_userInsert)
                    current.set(*m_userInsert, MyLocale.LoginUserID.isEmpty() && !m_userInsert->isText()
                                                       && m_userInsert->dataType() != db::FieldType::Blob
                                                   ? db::Variant()
                                                   : db::Variant(MyLocale.LoginUserID));
                if (m_timeInsert) {
                    current.set(*m_timeInsert, db::Variant(db::DateTime{m_now}));
                    if (m_timeUpdate)
                        current.set(*m_timeUpdate, db::Variant(db::DateTime{m_now}));
                }
                if (db::Field *first = timeFirstSale; first && goods
                    && (current.value(*first).isNull() || current.value(*first).toDateTime().days == db::kEmptyDate))
                    current.set(*first, db::Variant(db::DateTime{m_now}));
                const int pos = postDirectly();
                ++m_appended;
                // Recorded by position, so that a later sheet row with the same key finds this
                // one.
                m_staged.insert(key, m_up.BookmarkAt(pos));
                continue;
            }
            // 10. the kind's own completion
            complete(isNew);
            // Just for new records: editing one in update mode adds no further detail lines.
            if (m_is.points && m_up2 && isNew) {
                completePoints(row, rowNo);
                if (db::Field *audited = m_up.FindField(QStringLiteral("AuditingTime")))
                    audited->setValue(m_up.FieldByName(QStringLiteral("NDate")).value());
            }
            // A row read again with the values it has stays as it was.
            if (!isNew && unchanged(before)) {
                // Cancelled before the stamps are written, so re-importing the same sheet leaves
                // the record unmodified.
                m_up.Cancel();
                Log << GetLangTextFmt(QStringLiteral("SysImportData15"), {rowNo, described()});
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
                Log << GetLangTextFmt(QStringLiteral("SysImportData15"), {rowNo, described()});
        }
    } catch (...) {
        // An open edit is ended first, then both sets are emptied, so a half-staged sheet can
        // never be applied. Problems and Log are kept.
        if (m_up.State() != db::DataSetState::Browse)
            m_up.Cancel();
        m_up.EmptyDataSet();
        if (m_up2 && m_up2->Active())
            m_up2->EmptyDataSet();
        RunBarcodes.clear();
        // A failure while catching up is swallowed, so that the caller receives the error that
        // ended the walk.
        try {
            catchUpIdentity();
        } catch (...) {
        }
        throw;
    }
    catchUpIdentity();
    m_up.First();
}

// Whether new rows can be made whole in memory and stored as a post stores
// them: nothing of the staging set's own runs for a new row (no handler of
// a field or of the set, no second set to complete, no rows hidden by a
// filter), and no link writes the row's identity.
bool TImportStaging::canStageDirectly() const
{
    // These kinds need complete or completePoints, which work on the dataset's current record and
    // could not see a row held in the buffer.
    if (m_up2 || m_is.partners || m_is.members || m_is.stock || m_is.points)
        return false;
    if (m_up.ReadOnly() || m_up.QmAutoApplyUpdates || m_up.Filtered() || (m_up.QmAutoRefreshChild && !m_up.DataSetChild.isEmpty()))
        return false;
    // A handler added to the staging set moves the import to the slower path, where it runs;
    // without this test it would be passed over silently.
    if (m_up.BeforeInsert || m_up.AfterInsert || m_up.BeforePost || m_up.AfterPost || m_up.BeforeScroll || m_up.AfterScroll
        || m_up.OnNewRecord || m_up.BeforeCancel || m_up.AfterCancel)
        return false;
    for (int f = 0; f < m_up.FieldCount(); ++f)
        if (m_up.fieldAt(f).OnChange || m_up.fieldAt(f).OnValidate)
            return false;
    for (const Link &l : m_linked)
        if (same(l.field->fieldName(), "IdenGuid") || same(l.field->fieldName(), "IdenCol"))
            return false;
    return true;
}

// A new row's values before the rules: the first as Append makes it (every
// blank, a key and a number of its own), each later one a copy of it with a
// key and a number of its own.
std::vector<db::Variant> &TImportStaging::newRowValues()
{
    // Append followed by Cancel yields a model row without leaving a record behind. The lists
    // below are worked out from it once for the run.
    if (m_newRow.empty()) {
        m_up.Append();
        m_newRow.reserve(size_t(m_up.FieldCount()));
        for (int f = 0; f < m_up.FieldCount(); ++f)
            m_newRow.push_back(m_up.fieldAt(f).value());
        m_up.Cancel();
        m_directRows = 0;
        m_idenGuid = m_idenCol = -1;
        m_filled.clear();
        m_required.clear();
        for (int i = 0; i < m_up.FieldCount(); ++i) {
            db::Field &f = m_up.fieldAt(i);
            const bool named7 = f.fieldName().size() == 7;
            if (named7 && same(f.fieldName(), "IdenCol") && !m_newRow[size_t(i)].isNull()) {
                m_idenCol = i;
                continue;
            }
            if (f.dataType() == db::FieldType::Guid && same(f.fieldName(), "IdenGuid") && !m_newRow[size_t(i)].isNull()) {
                m_idenGuid = i;
                continue;
            }
            // Read-only and self-numbering fields are not checked, since no rule can fill them.
            if (f.required() && !f.readOnly() && !f.isAutoIncrement())
                m_required.push_back(i);
            // What a post fills in where a rule left the field NULL.
            if (f.readOnly() || (named7 && same(f.fieldName(), "IdenCol")))
                continue;
            // Dates get the empty-date value and other types their zero; a type without a zero
            // stays NULL and is not listed.
            db::Variant blank =
                f.dataType() == db::FieldType::DateTime ? db::Variant(db::DateTime{db::kEmptyDate}) : qmdata::ZeroOfType(f.dataType());
            if (!blank.isNull())
                m_filled.push_back({i, f.coerce(blank)});
        }
        // A field no rule of the walk writes, not NULL in a new row: NULL
        // after a post when the store took the row whole.
        m_intact = -1;
        // Serves as a marker for the buffer's condition. If no field qualifies it stays -1, and
        // each row is then copied whole from the model.
        for (int i = 0; i < m_up.FieldCount() && m_intact < 0; ++i) {
            db::Field *f = &m_up.fieldAt(i);
            const bool ruled = std::any_of(m_linked.begin(), m_linked.end(), [f](const Link &l) { return l.field == f; })
                               || std::any_of(m_defaults.begin(), m_defaults.end(), [f](const Defaults &d) { return d.field == f; })
                               || std::any_of(m_codes.begin(), m_codes.end(), [f](const Codes &c) { return c.field == f; })
                               || f == m_startBarcode || i == m_idenGuid || i == m_idenCol || f->readOnly();
            if (!ruled && !m_newRow[size_t(i)].isNull())
                m_intact = i;
        }
        m_written.clear();
    }
    // One buffer for every row: the store takes its values, not its memory.
    // A row kept over the one before it leaves the buffer as it was, and only
    // the fields written for it are set back; a row kept whole took them all.
    std::vector<db::Variant> &values = m_made;
    // A NULL marker means the store took the values away, so a full copy is needed; otherwise it
    // is enough to reset the fields written for the previous row.
    if (m_directRows == 0 || m_intact < 0 || values.size() != m_newRow.size() || values[size_t(m_intact)].isNull())
        values = m_newRow;
    else
        for (int f : m_written)
            values[size_t(f)] = m_newRow[size_t(f)];
    m_written.clear();
    // The first row keeps the identity Append gave it. With 501 in the model, the second row gets
    // 502 and the third 503, each with a new GUID.
    if (m_directRows > 0) {
        if (m_idenGuid >= 0) {
            values[size_t(m_idenGuid)] = m_up.fieldAt(m_idenGuid).coerce(db::Variant(NewGuid()));
            m_written.push_back(m_idenGuid);
        }
        if (m_idenCol >= 0) {
            values[size_t(m_idenCol)] =
                m_up.fieldAt(m_idenCol).coerce(db::Variant(m_newRow[size_t(m_idenCol)].toInt64() + m_directRows));
            m_written.push_back(m_idenCol);
        }
    }
    return values;
}

// The post of a new row made in memory: the blanks of what the rules left
// NULL and the check of the required fields, as Post gives them, then the
// store's own post. Answers the row's position.
int TImportStaging::postDirectly()
{
    std::vector<db::Variant> &values = m_made;
    // The blanks come before the required check, so a required field with a blank of its own
    // passes and just one without a blank can fail.
    for (const Blank &b : m_filled)
        if (values[size_t(b.field)].isNull()) {
            values[size_t(b.field)] = b.value;
            // Blanks are recorded like rule values, or they would remain in the buffer for the
            // next row and hide that row's model value.
            m_written.push_back(b.field);
        }
    for (int f : m_required)
        if (values[size_t(f)].isNull())
            throw db::DataSetError(QStringLiteral("Field '%1' must have a value").arg(m_up.fieldAt(f).fieldName()));
    // Counted after the required check has passed, so a refused row takes no number.
    ++m_directRows;
    return m_up.PostValues(std::move(values));
}

// The set numbers its new rows: those made in memory took theirs from the
// first one's, so the set's count goes on after the last of them.
void TImportStaging::catchUpIdentity()
{
    // Append already counted the first row, so five rows made in memory move the count on by four.
    // The counter is set to zero at once, so a second call does nothing.
    const int taken = std::exchange(m_directRows, 0);
    m_newRow.clear();
    if (m_idenCol >= 0 && taken > 1)
        m_up.TakeIdenCols(taken - 1);
}

// settings.kind must be a key of the table, since the entry is used without a test. The caller
// owns the result, but the two datasets stay the caller's own and must outlive it.
std::unique_ptr<TImportStaging> PrepareImport(const TImportSettings &settings, TDataSetQm &up, TDataSetQm &up2)
{
    const TImportKind &k = *FindImportKind(settings.kind);
    up.Close();
    // The alias is set before GetDBSetSQL is given the dataset to find the statement for.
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
        // The first FROM is replaced: "SELECT * FROM gysdan" becomes "SELECT *, CAST(0 AS
        // numeric(18,2)) AS J_Qcyfje FROM gysdan".
        if (m.hasMatch())
            dictionary.replace(m.capturedStart(), m.capturedLength(), QStringLiteral(", CAST(0 AS numeric(18,2)) AS J_Qcyfje FROM "));
    }
    const auto withWarehouse = [&](QString sql) {
        // The warehouse goes in as a quoted literal, so ImportLookupParams does not count it as
        // part of the key.
        return sql.contains(QStringLiteral("%1")) ? sql.arg(SQLQuote(settings.warehouse)) : sql;
    };
    // One statement with two uses: it loads a record by its key in update mode, and it is the
    // lookup for a kind that has a key condition but no lookup of its own.
    TQmSQLParser keyed(dictionary);
    keyed.SQLWhereAdd(withWarehouse(QString::fromLatin1(k.keyCondition)));
    // A kind without a key has no lookup: taking the bare dictionary statement
    // as one would skip every row for its empty key.
    const QString lookup = *k.lookup ? withWarehouse(QString::fromUtf8(k.lookup)) : *k.keyCondition ? keyed.SQLText() : QString();
    TQmSQLParser empty(dictionary);
    // A condition that never holds gives the set its fields without any rows.
    empty.SQLWhereAdd(QStringLiteral("1=2"));
    up.SQLGet(empty.SQLText());
    up2.Close();
    if (*k.secondTable)
        up2.SQLGet(QStringLiteral("SELECT Top 0 * From ") + QString::fromLatin1(k.secondTable));

    // The second set is handed over just for kinds that use one; null tells the staging to leave
    // detail and opening rows out.
    auto staging = std::make_unique<TImportStaging>(k, settings, up, *k.secondTable ? &up2 : nullptr);
    staging->DictionarySql = dictionary;
    staging->LookupSql = lookup;
    staging->RowsSql = keyed.SQLText();
    const auto table = [](const QString &sql) {
        TDataSetQm rows;
        rows.SQLGet(sql);
        return rows.Data();
    };
    // A table that is not loaded stays without fields, which findOnce takes as a sign to skip it.
    if (*k.typeTable)
        staging->Types = table(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(k.typeTable));
    if (*k.areaField)
        staging->Areas = table(QStringLiteral("SELECT * FROM AreaType"));
    if (*k.deptField)
        staging->Depts = table(QStringLiteral("SELECT Key_, Text  FROM Item_Dept"));
    return staging;
}

// Both sets go into one call with the main one first, so records and their detail lines are saved
// together.
void ApplyImport(const QString &kindKey, TDataSetQm &up, TDataSetQm *up2)
{
    std::vector<TDataSetQm *> sets{&up};
    // PrepareImport leaves the second set closed for a kind without a second table, and a closed
    // set is not sent.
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
