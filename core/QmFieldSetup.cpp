// The field set-up from the data dictionary and the SELECT list it trims.
#include "core/QmFieldSetup.h"

#include "platform/grid/CharFilter.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEventFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "platform/db/Field.h"

#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
// Lines of a generated SELECT stay shorter than this.
constexpr int kMaxLine = 161;

// The list must end in a comma, because expandMacro drops whatever follows the last one.
// BuildFieldMacros cuts fragments out of this text by their exact spelling, blanks included, so a
// change of order or spacing here has to be matched there.
QString goodsColumns(bool packEdition)
{
    QString s = QStringLiteral("Hpmc, [Hpmcgen], [HpVendorBh],HpCalcTypeBase, HpCostType, [LbType_Hp], "
                               "[LbType_HpText],[ggxh],[UnitPack],[HpUnit],[HpUnitEx],BarcodeType,");
    if (packEdition)
        s += QStringLiteral("ColorGroup,SizeGroup,") +
             QStringLiteral("[PhysicType],[ApprovalNo],[LeechdomKind], [CheckKind],");
    s += QStringLiteral("UnitBasic,UnitRate,[UnitBarcode],[D_JH],[D_SJ0],[D_SJ1],[D_SJ2],[D_SJ3],[D_SJ4],[D_SJ5],");
    s += QStringLiteral("D_SJCsMach,[D_SJDN],[D_SJUP],[D_CXDJ],[D_SJMember],[D_JHPrice],");
    s += QStringLiteral("[D_XSPrice],[D_CXPrice],[GysMaster],[GysItemmc],[Sccd],");
    s += QStringLiteral("[zlbz],[HpYear],[HpSex],[HpRange],[HpBrandName],[HpSeason],[HpDiscount],[HpLossRate], "
                        "BzDays,IsSil,[IsScpc],[BZ_Hpdan],");
    s += QStringLiteral("[LatelyStock], [LatelySale], [LatelyCheck],[CkStation], HpScaleType,");
    s += QStringLiteral("[PackGgxh],[PackColor],[UF_HP01],[UF_HP02],[UF_HP03],[UF_HP04],[UF_HP05],");
    s += QStringLiteral("[UF_HP06],[UF_HP07],[UF_HP08],[UF_HP09],[UF_HP10],[TimeFirstSale],IsNotCalcStock,");
    return s;
}

// Removes the first occurrence only, ignoring case; text that doesn't hold the part comes back
// unchanged.
QString removeFirst(QString s, const QString &part)
{
    const qsizetype at = s.indexOf(part, 0, Qt::CaseInsensitive);
    if (at >= 0)
        s.remove(at, part.size());
    return s;
}

// The dictionary rows of a dataset, found by exact column name.
struct StruIndex {
    std::vector<TStruFieldRow> rows;
    QHash<QString, int> byName;

    // A null or closed dictionary gives an empty index in which find knows no name. The rows are
    // copied, so later moves in the dictionary don't affect it. Filling the hash from the last row
    // to the first lets the first of several rows with the same name win.
    explicit StruIndex(const db::DataSet *stru)
    {
        if (!stru || !stru->Active())
            return;
        rows = ReadStruFieldRows(*stru);
        // Field names are names without case, as everywhere else: the server
        // names a column as its table declares it ("IsRead"), the dictionary
        // as its statement wrote it ("isread").
        for (int i = int(rows.size()) - 1; i >= 0; --i)
            byName.insert(rows[size_t(i)].Name.toCaseFolded(), i);
    }
    // The pointer leads into rows and is valid only as long as this index lives. Null means the
    // dictionary doesn't list the name.
    const TStruFieldRow *find(const QString &name) const
    {
        const auto it = byName.constFind(name.toCaseFolded());
        return it == byName.constEnd() ? nullptr : &rows[size_t(*it)];
    }
};

// Whether a select item of this name is needed; keep is the lower-case
// ";"-list of columns the dataset keeps whatever the dictionary says.
bool nameNeeded(const QString &name, const StruIndex *stru, const QString &keep)
{
    // A null index means no dictionary was given, and then each name is needed. That differs from
    // an empty index, under which an ordinary name survives only through the keep list.
    if (!stru || name == QLatin1String("*"))
        return true;
    if (SameText(name, QStringLiteral("IdenGuid")) || SameText(name, QStringLiteral("IdenCol")) ||
        SameText(name, QStringLiteral("IsNotCalcStock")) || name.contains(QLatin1String("--")))
        return true;
    const TStruFieldRow *row = stru->find(name);
    if (!row)
        return InSemicolonList(keep, name);
    // The name is sought with its semicolon, which is why keep must be lower case and end in ";".
    // DataSetSQLGen brings it into that form.
    if (keep.contains(name.toLower() + QLatin1Char(';')))
        return true;
    // A known column is dropped only if it is Fix, has no CalcType and is hidden. Hidden means
    // VisibleSys is off, or both the grid and the edit flag are. With Fix set, VisibleSys on and
    // only VisibleInEdit on, it stays.
    return !row->CalcType.isEmpty() || (row->VisibleSys && (row->VisibleInGrid || row->VisibleInEdit)) || !row->Fix;
}

// Looks the name up in "name=columns" entries, the application's if it has some, else a list built
// once without the pack-edition columns. An unknown name gives an empty string.
QString macroValue(const QString &name)
{
    static const QStringList fallback = BuildFieldMacros(false);
    const QStringList &macros = QmApplication && !QmApplication->FieldMacros.isEmpty() ? QmApplication->FieldMacros
                                                                                        : fallback;
    // The equals sign belongs to the prefix so that "Hpdan" doesn't match the entry "HpdanEx=...".
    const QString prefix = name + QLatin1Char('=');
    for (const QString &m : macros)
        if (m.startsWith(prefix, Qt::CaseInsensitive))
            return m.mid(prefix.size());
    return {};
}

// Turns a macro into a list of columns, each prefixed with the macro's name: "[ggxh]" of HpdanEx
// becomes "HpdanEx.[ggxh]". Columns already in selected are left out, then those nameNeeded
// rejects. The result has no comma at its end and is empty for an unknown macro or when selected
// holds each column. The selected text must be upper case.
QString expandMacro(const QString &name, const StruIndex *stru, const QString &keep, const QString &selected)
{
    const QString value = macroValue(name);
    if (value.isEmpty())
        return {};
    QStringList pieces = value.split(QLatin1Char(','));
    pieces.removeLast();  // the text behind the last comma is no column
    QStringList taken;
    for (const QString &piece : pieces) {
        const QString c = piece.trimmed();
        if (c.isEmpty())
            continue;
        QString bare = c;
        // The brackets go only for the comparisons; the output keeps them. When there is none, the
        // count is 0 and nothing is removed.
        bare.remove(bare.indexOf(QLatin1Char('[')), bare.contains(QLatin1Char('[')) ? 1 : 0);
        bare.remove(bare.indexOf(QLatin1Char(']')), bare.contains(QLatin1Char(']')) ? 1 : 0);
        const QString upper = bare.toUpper();
        // The dot in front and the comma or parenthesis behind make this a test for the whole
        // name: ".TEL," doesn't match ".TELEX,".
        if (!selected.isEmpty() && (selected.contains(QLatin1Char('.') + upper + QLatin1Char(',')) ||
                                    selected.contains(QLatin1Char('.') + upper + QLatin1Char(')'))))
            continue;
        // The first column always comes, so that the macro never leaves an empty item.
        if (taken.isEmpty() || nameNeeded(bare, stru, keep))
            taken << name + QLatin1Char('.') + c;
    }
    QString out;
    for (int i = 0; i < taken.size(); ++i) {
        // Six columns go on a line: the break comes before items 6, 12 and so on, counted from 0.
        if (i > 0)
            out += QLatin1Char(',') + (i % 6 == 0 ? kCRLF : QStringLiteral(" "));
        out += taken[i];
    }
    return out;
}

bool hasBlank(const QString &s)
{
    for (QChar c : s)
        if (c.isSpace())
            return true;
    return false;
}

// The field handlers keep the address of this object, so it must outlive them; the static fallback
// does. An Event assigned later isn't seen by handlers already installed.
TQmEvent &events()
{
    static TQmEvent fallback;
    return QmApplication && QmApplication->Event ? *QmApplication->Event : fallback;
}

bool isFloatKind(db::FieldType t)
{
    return t == db::FieldType::Float || t == db::FieldType::Currency || t == db::FieldType::BCD ||
           t == db::FieldType::FMTBcd;
}

}  // namespace

// The base name serves Chinese, other languages append their number: with LangID 3, "Col_Caption"
// becomes "Col_Caption3".
QString StruLanguageColumn(const QString &base)
{
    return MyLocale.Chinese ? base : base + QString::number(MyLocale.LangID);
}

// Reads the dictionary into plain rows, in its record order, through bookmarks rather than by
// stepping the cursor. Column positions are looked up once beforehand. A column the dictionary
// lacks gets -1 and yields an empty text, 0 or the flag's default, so a dictionary with fewer
// columns can still be read.
std::vector<TStruFieldRow> ReadStruFieldRows(const db::DataSet &stru)
{
    std::vector<TStruFieldRow> out;
    if (!stru.Active())
        return out;
    auto col = [&](const QString &name) {
        const db::Field *f = stru.FindField(name);
        return f ? f->index() : -1;
    };
    // In Chinese both names are those of the base columns, so CaptionLang repeats Caption and
    // PickListLang repeats PickList.
    const QString captionLang = StruLanguageColumn(QStringLiteral("Col_Caption"));
    const QString pickLang = StruLanguageColumn(QStringLiteral("Col_Picklist"));
    const int iID = col(QStringLiteral("Col_ID")), iType = col(QStringLiteral("Col_Type")),
              iName = col(QStringLiteral("Col_Name")), iTypeName = col(QStringLiteral("Col_TypeName")),
              iTable = col(QStringLiteral("Col_TableName")), iField = col(QStringLiteral("Col_FieldName")),
              iCaption = col(QStringLiteral("Col_Caption")), iCaptionLang = col(captionLang),
              iUser = col(QStringLiteral("Col_CaptionUser")), iPick = col(QStringLiteral("Col_PickList")),
              iPickLang = col(pickLang), iKeys = col(QStringLiteral("Col_KeyList")),
              iCalc = col(QStringLiteral("Col_CalcType")), iLink = col(QStringLiteral("Col_LinkField")),
              iMove = col(QStringLiteral("Col_MoveWay")), iFix = col(QStringLiteral("Col_Fix")),
              iSys = col(QStringLiteral("Col_VisibleSys")), iGrid = col(QStringLiteral("Col_VisibleInGrid")),
              iEdit = col(QStringLiteral("Col_VisibleInEdit")), iRO = col(QStringLiteral("Col_ReadOnly")),
              iDup = col(QStringLiteral("Col_IsHideDup")), iDupKeys = col(QStringLiteral("Col_IsHideDupKeys")),
              iPack = col(QStringLiteral("Col_CalcPack")), iWidth = col(QStringLiteral("Col_Width"));
    const int n = stru.RecordCount();
    out.reserve(size_t(n));
    for (int pos = 0; pos < n; ++pos) {
        const db::Bookmark bm = stru.BookmarkAt(pos);
        auto str = [&](int i) { return i < 0 ? QString() : stru.valueAt(bm, i).toString(); };
        // The default stands for a missing column or a null. A value that can't be read as a
        // boolean gives false, even where the default is true.
        auto flag = [&](int i, bool def) {
            if (i < 0 || stru.valueAt(bm, i).isNull())
                return def;
            bool ok = false;
            const bool v = stru.valueAt(bm, i).toBool(&ok);
            return ok && v;
        };
        auto num = [&](int i) { return i < 0 ? 0 : int(stru.valueAt(bm, i).toDouble()); };
        TStruFieldRow r;
        r.ID = num(iID);
        r.Type = num(iType);
        r.Name = str(iName);
        r.TypeName = str(iTypeName);
        r.TableName = str(iTable);
        r.FieldName = str(iField);
        r.Caption = str(iCaption);
        r.CaptionLang = str(iCaptionLang);
        r.CaptionUser = str(iUser);
        r.PickList = str(iPick);
        r.PickListLang = str(iPickLang);
        r.KeyList = str(iKeys);
        r.CalcType = str(iCalc);
        r.LinkField = str(iLink);
        r.MoveWay = str(iMove);
        r.Fix = flag(iFix, false);
        // The three visibility flags default to true and the other flags to false, so a row that
        // says nothing about them describes a visible, writable column.
        r.VisibleSys = flag(iSys, true);
        r.VisibleInGrid = flag(iGrid, true);
        r.VisibleInEdit = flag(iEdit, true);
        r.ReadOnly = flag(iRO, false);
        r.IsHideDup = flag(iDup, false);
        r.IsHideDupKeys = flag(iDupKeys, false);
        r.CalcPack = flag(iPack, false);
        r.Width = num(iWidth);
        out.push_back(std::move(r));
    }
    return out;
}

// Adds or removes the minus sign in the characters the named fields accept; names the dataset
// lacks are skipped. DataSetFieldInit writes the list of its float fields anew, so for those this
// has to run after it.
void AcceptMinusSign(db::DataSet &DataSet, std::initializer_list<const char *> fields, bool accept)
{
    for (const char *name : fields) {
        db::Field *f = DataSet.FindField(QLatin1String(name));
        if (!f)
            continue;
        // Spelled out even where it is the type's, so that the sign a typed
        // amount takes can be read from the list.
        QString chars = grid::fieldValidCharList(*f);
        // Changes the list only when it disagrees with accept, so a second call doesn't add a
        // second minus.
        if (chars.contains(u'-') != accept) {
            if (accept)
                chars += u'-';
            else
                chars.remove(u'-');
        }
        f->setValidChars(chars);
    }
}

// Builds the sections for positive, negative and zero values. Styles 0 and 1 use optional
// decimals, higher ones fixed decimals; styles 0 and 2 put "#" in the zero section, the others
// "0". Style 2 with 2 decimals gives "#,##0.00;-#,##0.00;#", style 1 gives "#,##0.##;-#,##0.##;0".
// A negative count of decimals is taken as 0.
QString NumberDisplayMask(int style, int decimals)
{
    const QString mask = QStringLiteral("#,##0.") + QString(std::max(0, decimals), style <= 1 ? u'#' : u'0');
    const QChar zero = style == 0 || style == 2 ? u'#' : u'0';
    return mask + QStringLiteral(";-") + mask + QLatin1Char(';') + zero;
}

// Each entry has the form "name=columns," that macroValue searches and expandMacro splits; the
// comma at the end is required.
QStringList BuildFieldMacros(bool withPackEditionColumns)
{
    const QString goods = goodsColumns(withPackEditionColumns);
    // Hpdan gets the goods list without four of its columns. A fragment that no longer matches
    // goodsColumns would simply stay in.
    QString plain = removeFirst(goods, QStringLiteral("UnitBasic,UnitRate,"));
    plain = removeFirst(plain, QStringLiteral("[LbType_HpText],"));
    plain = removeFirst(plain, QStringLiteral("[GysItemmc],"));
    return {
        QStringLiteral("HpdanEx=") + goods,
        QStringLiteral("HpdanMx=") + goods,
        QStringLiteral("Hpdan=") + plain,
        QStringLiteral("GysdanEx=Itemmc,LbType_Gys,LbType_GysText,AreaTypeKey,AreaTypeText, Lxr,SJ,Tel,Fax,Postid,"
                       "Address,BankName,BankID,email, Http, bz_gysdan,J_DueSum,J_Sub,J_Due,J_Advance,j_qcyfJe, "),
        QStringLiteral("KhdanEx=ItemType, Itemmc,LbType_KH,LbType_KhText,AreaTypeKey,AreaTypeText, Lxr,SJ,Tel,Fax,"
                       "Postid,Address,BankName,BankID,email,HTTP,DeYwbh,DeYwmc,BZ_Khdan,VIPType,J_DueSUM, J_Sub,J_Due,"
                       "J_Advance,J_Qcyfje,J_DueMax,LastSaleTime,Lastxsth,LastXsthBillNo,J_LastXsth_je,LastCheckOut,"
                       "LastCheckOutBillNo,J_LastCheckOut_Je,UF_KH01,UF_KH02,UF_KH03,UF_KH04,UF_KH05,UF_KH06,"
                       "UF_KH07,UF_KH08,UF_KH09,UF_KH10,"),
        QStringLiteral("vInvenMx=S_OrderJHSL, S_OrderXSSL, S_KcWay, S_Draft, s_kcpie, S_KCSL, [j_kcje], "),
    };
}

// Expands a single macro by the same rules as DataSetSQLGen. The texts are passed on as they are:
// keepFields must be lower case with ";" after each name, alreadySelected upper case. Without stru
// no column is dropped for being unneeded.
QString FieldMacroExpand(const QString &name, TDataSetQm *stru, const QString &keepFields,
                         const QString &alreadySelected)
{
    const StruIndex index(stru);
    return expandMacro(name, stru ? &index : nullptr, keepFields, alreadySelected);
}

// Needs QmApplication to exist; without it nothing is installed, not even the hook that runs
// DataSetFieldInit. Macros and an event object already set are kept, so a repeated call does no
// harm to them.
void QmFieldSetupInitialize()
{
    if (!QmApplication)
        return;
    if (QmApplication->FieldMacros.isEmpty()) {
        const QString folder = MyLocale.AppPath.isEmpty() ? QStringLiteral(".") : MyLocale.AppPath;
        // The presence of this file in the program folder decides whether the goods macros carry
        // the pack-edition columns.
        QmApplication->FieldMacros =
            BuildFieldMacros(QFileInfo::exists(folder + QStringLiteral("/LarkNB.cfg")));
    }
    if (!QmApplication->Event)
        QmApplication->Event = new TQmEvent;
    DataSetFieldInitEvent = [](TDataSetQm &ds) { DataSetFieldInit(ds); };
}

// Gives the fields of DataSet their formats, accepted characters and text handlers by data type,
// then origin, linked field and label from their dictionary rows. Without an open dictionary
// nothing is changed. Fields the dictionary doesn't list still get the part that depends on the
// type.
void DataSetFieldInit(TDataSetQm &DataSet)
{
    TDataSetQm *stru = DataSet.StruField();
    if (!stru || !stru->Active())
        return;
    stru->Tag = 1;
    const StruIndex index(stru);
    const TQmApplication defaults;
    const TQmApplication &app = QmApplication ? *QmApplication : defaults;
    // Pack units need both columns in the dataset besides the setting, otherwise none of the pack
    // handlers is installed.
    const bool packUnits = app.PiUseUnitPack && DataSet.FindField(QStringLiteral("UnitPack")) &&
                           DataSet.FindField(QStringLiteral("Ggxh"));
    TQmEvent *ev = &events();
    const bool ragCross = InheritsFromName(&DataSet, QStringLiteral("TRagCross"));
    // The minus sign isn't in this list; AcceptMinusSign adds it for single fields.
    QString validChars = QStringLiteral("()*+/0123456789CcMmPpRrSs");
    validChars += MyLocale.FormatSettings.DecimalSeparator;

    DataSet.Tag = 1;
    // Resets the mark on each way out, including an exception.
    const auto done = qScopeGuard([&] { DataSet.Tag = 0; });
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        db::Field &f = DataSet.fieldAt(i);
        const QString name = f.fieldName();
        const TStruFieldRow *row = index.find(name);
        const db::FieldType type = f.dataType();
        if (type == db::FieldType::String || type == db::FieldType::WideString) {
            // A handler set before this call is kept. In a TRagCross dataset text columns take
            // typed numbers, so they get the numeric handler.
            if (!f.OnSetText) {
                if (ragCross)
                    f.OnSetText = [ev](db::Field &s, const QString &t) { ev->SetTextNumericField(s, t); };
                else
                    f.OnSetText = [ev](db::Field &s, const QString &t) { ev->SetTextStringField(s, t); };
            }
        } else if (isFloatKind(type)) {
            // The prefix picks the style: "D_JH" is shown as a price, "J_Due" as an amount,
            // "S_KCSL" as a quantity. The field's size supplies the number of decimals.
            int style = app.App_Field_DisplayFormatQty;
            if (name.startsWith(QLatin1String("d_"), Qt::CaseInsensitive))
                style = app.App_Field_DisplayFormatPrice;
            else if (name.startsWith(QLatin1String("j_"), Qt::CaseInsensitive))
                style = app.App_Field_DisplayFormatAmt;
            f.setDisplayFormat(NumberDisplayMask(style, f.size()));
            f.setValidChars(validChars);
            if (!f.OnSetText)
                f.OnSetText = [ev](db::Field &s, const QString &t) { ev->SetTextNumericField(s, t); };
            if (!f.OnGetText) {
                // The price rule is tested first, so a price column that is also marked CalcPack
                // gets the unit-price handler when PiQmBillPriceByUnit is on.
                if (app.PiQmBillPriceByUnit && packUnits &&
                    (name.startsWith(QLatin1String("D_"), Qt::CaseInsensitive) ||
                     name.right(10).compare(QLatin1String("Cost_Price"), Qt::CaseInsensitive) == 0))
                    f.OnGetText = [ev](db::Field &s, QString &t, bool d) { ev->GetTextUnitPriceField(s, t, d); };
                else if (packUnits && row && row->CalcPack)
                    f.OnGetText = [ev](db::Field &s, QString &t, bool d) { ev->GetTextPackSlField(s, t, d); };
            }
            // This looks at the column's own row; the base row of a size column is only fetched
            // further down, so its SUM isn't inherited.
            if (row && SameText(row->CalcType, QStringLiteral("SUM")))
                DataSet.AggregatesAdd(name, QStringLiteral("SUM(") + name + QLatin1Char(')'));
        } else if (type == db::FieldType::Date || type == db::FieldType::DateTime) {
            // Unlike the other handlers this one replaces whatever was set, and so a date field
            // never gets the link handler below.
            f.OnGetText = [ev](db::Field &s, QString &t, bool d) { ev->GetTextDate(s, t, d); };
            f.setDisplayFormat(MyLocale.FormatSettings.ShortDateFormat);
        }
        // A size column takes the dictionary row of its base column.
        if (const qsizetype rs = name.indexOf(QLatin1String("_Rs")); rs >= 0)
            row = index.find(name.left(rs));
        if (!row)
            continue;
        // The first field decides the table to update, so the SELECT should begin with a column of
        // that table. If the dictionary doesn't list that field, inUpdateTable stays as it was.
        if (i == 0)
            DataSet.inUpdateTable = row->TableName;
        const QString origin = f.origin();
        // Completes the origin that FieldLinkValue later splits into table and column. With table
        // Khdan, ".Tel" becomes "Khdan.Tel"; an empty origin is built from the row's table and
        // field name; a complete one stays.
        if (origin.startsWith(QLatin1Char('.')))
            f.setOrigin(row->TableName + origin);
        else if (origin.isEmpty())
            f.setOrigin(row->TableName + QLatin1Char('.') + row->FieldName);
        if (!f.OnGetText && !row->LinkField.isEmpty()) {
            // The leading "#" isn't part of the field name and is cut for the lookup, but the
            // lookup field set below keeps it.
            const QString linked = row->LinkField.startsWith(QLatin1Char('#')) ? row->LinkField.mid(1) : row->LinkField;
            if (DataSet.FindField(linked)) {
                f.OnGetText = [ev](db::Field &s, QString &t, bool d) { ev->GetTextLinkField(s, t, d); };
                f.setLookupResultField(row->LinkField);
            }
        }
        const QString label = row->CaptionUser.isEmpty() ? row->Caption : row->CaptionUser;
        f.setDisplayLabel(MyLocale.ChineseTrad ? ToTraditional(label) : label);
    }
    stru->First();
}

// Rebuilds the dataset's SELECT with only the columns nameNeeded accepts and with macros expanded.
// The list before FROM is split into items, filtered and wrapped into lines; then the rest of the
// statement is appended and searched for further macros. As a side effect inKeepField is stored
// back in lower case with a closing semicolon. A statement without FROM gives an empty string.
QString DataSetSQLGen(TDataSetQm &DataSet, TDataSetQm *vStruData, bool vGenMacro)
{
    QString keep = DataSet.inKeepField.toLower();
    if (!keep.endsWith(QLatin1Char(';')))
        keep += QLatin1Char(';');
    DataSet.inKeepField = keep;

    const QString sql = DataSet.CommandSQL();
    // Same length as sql, so that positions found in it cut sql.
    QString upper = sql.toUpper();
    // Each break or tab becomes one blank, so " FROM " is also found at the start or end of a
    // line.
    upper.replace(QLatin1Char('\r'), QLatin1Char(' '));
    upper.replace(QLatin1Char('\n'), QLatin1Char(' '));
    upper.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // A union has several column lists that must stay in step, so it is returned untouched, macros
    // included.
    if (upper.contains(QLatin1String("UNION ")))
        return sql;
    const qsizetype from = upper.indexOf(QLatin1String(" FROM "));
    if (from < 0)
        return {};

    const StruIndex index(vStruData);
    const StruIndex *stru = vStruData ? &index : nullptr;
    const QStringList pieces = sql.left(from).split(QLatin1Char(','));
    QStringList kept;
    QString item;
    for (int p = 0; p < pieces.size(); ++p) {
        // Splitting at commas also cuts calls apart: "IsNull(a,0) x" arrives as "IsNull(a" and "0)
        // x". Pieces are joined again until the parentheses balance or the pieces run out.
        item = item.isEmpty() ? pieces[p].trimmed() : item + QStringLiteral(", ") + pieces[p].trimmed();
        // A function call with several arguments stays one item.
        if (item.count(QLatin1Char('(')) != item.count(QLatin1Char(')')) && p + 1 < pieces.size())
            continue;
        const QString whole = std::exchange(item, QString());
        const qsizetype open = whole.indexOf(QLatin1Char('[')), close = whole.indexOf(QLatin1Char(']'));
        if (open >= 0 && close >= 0) {
            if (nameNeeded(whole.mid(open + 1, close - open - 1), stru, keep))
                kept << whole;
        } else if (whole.startsWith(QLatin1Char('&'))) {
            // The upper-case statement goes along so that a column written out with a table prefix
            // isn't selected again by the macro.
            const QString expanded = vGenMacro ? expandMacro(whole.mid(1), stru, keep, upper) : whole;
            if (!expanded.isEmpty())
                kept << expanded;
        } else if (!hasBlank(whole) && !whole.contains(QLatin1Char('=')) && !whole.contains(QLatin1String("--"))) {
            const qsizetype dot = whole.indexOf(QLatin1Char('.'));
            // The table prefix is cut off, as the dictionary is searched by bare column name:
            // "a.Tel" is looked up as "Tel".
            const QString name = (dot >= 0 ? whole.mid(dot + 1) : whole).left(50);
            if (nameNeeded(name, stru, keep))
                kept << whole;
        } else if (!whole.isEmpty()) {
            // Items with a blank, an equals sign or a comment are kept without asking the
            // dictionary. This also holds for an unbracketed first column, which still carries the
            // word SELECT.
            kept << whole;
        }
    }

    QString list;
    int line = 0;
    for (int i = 0; i < kept.size(); ++i) {
        const QString &k = kept[i];
        if (i > 0) {
            list += QLatin1Char(',');
            ++line;
            // For an expanded macro only the part up to its first break has to fit on the current
            // line.
            const qsizetype firstBreak = k.indexOf(QLatin1Char('\r'));
            const int head = int(firstBreak >= 0 ? firstBreak : k.size());
            // The 1 is the blank that would follow the comma. With 151 characters on the line, a
            // head of 8 makes 160 and stays, one of 9 makes 161 and wraps. An item starting with
            // "--" gets a line of its own start.
            if (line + 1 + head >= kMaxLine || k.startsWith(QLatin1String("--"))) {
                list += kCRLF;
                line = 0;
            } else {
                list += QLatin1Char(' ');
                ++line;
            }
        }
        list += k;
        // An expanded macro brings its own line breaks.
        const qsizetype lastBreak = k.lastIndexOf(QLatin1Char('\n'));
        line = lastBreak >= 0 ? int(k.size() - lastBreak - 1) : line + int(k.size());
    }
    // Cut from the original text to keep its case; the +1 skips the blank before FROM, which the
    // line break replaces.
    QString result = list + kCRLF + sql.mid(from + 1);

    // Macros elsewhere in the text (a joined view's columns in a sub-select).
    int pos = 1;
    QStringList tokens;
    // Positions count from 1 here. Tokens are collected first and replaced afterwards, because a
    // replacement would shift the position being scanned.
    while (pos <= result.size()) {
        const QString token = NextToken(result, pos);
        if (token.startsWith(QLatin1Char('&')) && !tokens.contains(token))
            tokens << token;
    }
    // No selected text is passed, so these expansions don't leave out columns that also stand in
    // the outer list.
    for (const QString &token : tokens)
        result.replace(token, vGenMacro ? expandMacro(token.mid(1), stru, keep, {}) : QString());
    return result;
}
