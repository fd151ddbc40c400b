// Copying a linked record into a row, and one value onto every row.
#include "core/QmDataSetFx.h"
#include "core/QmDataSetSupport.h"
#include "core/QmFieldSetup.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/Field.h"

#include <QScopeGuard>

namespace {

// "dbo.Khdan.Itemmc" -> "Khdan".
QString originTable(const QString &origin)
{
    // Text without a dot counts as both table and column: "Itemmc" gives "Itemmc" here and in
    // originColumn.
    QString o = origin;
    if (o.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        o = o.mid(4);
    const qsizetype dot = o.indexOf(QLatin1Char('.'));
    return dot >= 0 ? o.left(dot) : o;
}

// "dbo.Khdan.Itemmc" -> "Itemmc".
QString originColumn(const QString &origin)
{
    QString o = origin;
    if (o.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        o = o.mid(4);
    const qsizetype dot = o.indexOf(QLatin1Char('.'));
    return (dot >= 0 ? o.mid(dot + 1) : o).left(30);
}

// A linked record that is missing leaves empty values, dates the empty date.
void emptyByType(db::Field &f)
{
    // A type for which ZeroOfType returns null leaves the field with the value it had.
    if (f.dataType() == db::FieldType::Date || f.dataType() == db::FieldType::DateTime)
        f.setAsDateTime(2.0);  // 1900-01-01
    else if (const db::Variant zero = qmdata::ZeroOfType(f.dataType()); !zero.isNull())
        f.setValue(zero);
}

// The key column of a master table that the second FieldLinkValue reads.
QString linkKeyColumn(const QString &table)
{
    static const struct {
        const char *key;
        std::initializer_list<const char *> tables;
    } keys[] = {
        {"Key_", {"KhType", "GysType", "HpType", "CkType", "AreaType", "QmFileType"}},
        {"ItemBh", {"Khdan", "Gysdan", "KhdanEx", "GysdanEx", "Item_WorkProc", "Item_WorkCenter", "Item_WorkGroup"}},
        {"UserID", {"UserInfo"}},
        {"Rybh", {"Rydan", "RydanMx"}},
    };
    for (const auto &k : keys)
        for (const char *t : k.tables)
            if (SameText(table, QLatin1String(t)))
                return QLatin1String(k.key);
    return {};
}

}  // namespace

// Copies one record of LinkDataSet into the current row of DataSet. With LinkKeyFields given, the
// record is located by the text of SKeyField; without them the link's current row is taken if
// there is one. When no record is found, the chosen fields are emptied instead, so old linked
// values don't stay beside a new key. Nothing is posted here; the row is left in edit for the
// caller.
void FieldLinkValue(TDataSetQm &DataSet, const QString &SKeyField, const QString &SFieldList,
                    db::DataSet *LinkDataSet, const QString &LinkKeyFields)
{
    const QString keyValue = SKeyField.isEmpty() ? QString() : DataSet.FieldByName(SKeyField).asString();
    bool found = false;
    if (LinkDataSet && LinkDataSet->Active()) {
        if (!LinkKeyFields.isEmpty())
            found = LinkDataSet->Locate(LinkKeyFields, db::Variant(keyValue));
        else
            found = !LinkDataSet->IsEmpty();
    }
    // An entry is a field name or a table with ".*". "Khdan.*" takes each field whose origin lies
    // in Khdan, even if that is the row's own table, because the exclusion below applies to an
    // empty list only.
    const QStringList fieldList = SFieldList.isEmpty() ? QStringList() : SFieldList.split(QLatin1Char(';'));
    auto listed = [&](const QString &s) {
        for (const QString &f : fieldList)
            if (SameText(f.trimmed(), s))
                return true;
        return false;
    };
    const QString mainTable = DataSet.FieldCount() > 0 ? originTable(DataSet.fieldAt(0).origin()) : QString();
    const bool transport = SameText(SKeyField, QStringLiteral("TransportItembh")) ||
                           SameText(SKeyField, QStringLiteral("TransportItemmc")) ||
                           SameText(SKeyField, QStringLiteral("OutSuppName"));

    if (DataSet.State() != db::DataSetState::Edit && DataSet.State() != db::DataSetState::Insert)
        DataSet.Edit();
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        db::Field &f = DataSet.fieldAt(i);
        const QString origin = f.origin();
        if (origin.isEmpty())
            continue;
        const QString table = originTable(origin);
        if (fieldList.isEmpty()) {
            // Columns of the row's own table (the provider's key among them) are not copied.
            if (f.def().inKey || SameText(table, mainTable))
                continue;
        } else if (!listed(f.fieldName()) && !listed(table + QStringLiteral(".*"))) {
            continue;
        }
        QString source;
        if (LinkDataSet && LinkDataSet->FindField(f.fieldName())) {
            source = f.fieldName();
        } else {
            // The link has no column of the field's own name, so the column in the origin is
            // tried. The three transport keys read Itemmc whatever the origin says.
            source = transport ? QStringLiteral("Itemmc") : originColumn(origin);
            // The name has to exist in the link only when there is a record to read. Without one,
            // a non-empty source merely lets the field through to emptyByType.
            if (found && LinkDataSet && !LinkDataSet->FindField(source)) {
                // The dictionary knows the column under which the linked table holds it.
                source.clear();
                if (TDataSetQm *stru = DataSet.StruFieldIfAny(); stru && stru->Active()) {
                    db::LocateOptions nocase;
                    nocase.caseInsensitive = true;
                    const db::Bookmark bm =
                        stru->FindRecord(QStringLiteral("Col_Name"), {db::Variant(f.fieldName())}, nocase);
                    const db::Field *column = stru->FindField(QStringLiteral("Col_FieldName"));
                    if (!bm.isNull() && column) {
                        const QString name = stru->valueAt(bm, column->index()).toString();
                        if (LinkDataSet->FindField(name))
                            source = name;
                    }
                }
            }
        }
        // No source column could be settled, so the field keeps its value.
        if (source.isEmpty())
            continue;
        if (found) {
            if (db::Field *from = LinkDataSet->FindField(source))
                f.setValue(from->value());
        } else {
            emptyByType(f);
        }
    }
}

// Reads the linked record by the key field's value and hands it to the overload above with no
// LinkKeyFields, so the first row returned counts as the match. SLinkTable must be a table
// linkKeyColumn lists, since that answer names the column in the Where clause. A field of another
// kind of dataset is ignored.
void FieldLinkValue(db::Field &FKeyField, const QString &SLinkTable, const QString &SFieldList)
{
    auto *ds = dynamic_cast<TDataSetQm *>(&FKeyField.dataSet());
    if (!ds)
        return;
    TDataSetQm link(nullptr, QStringLiteral("SQLFieldLink"));
    OpenSQL(QStringLiteral("Select * From %1 Where %2 = %3")
                .arg(SLinkTable, linkKeyColumn(SLinkTable), SQLQuote(FKeyField.asString())),
            &link);
    FieldLinkValue(*ds, FKeyField.fieldName(), SFieldList, &link, QString());
}

void FieldReplValue(TDataSetQm &DataSet, const QString &FieldName, const db::Variant &FieldValue,
                    bool FTimeUpdate, const std::function<void()> &)
{
    // Rows are remembered by IdenGuid, as the loop moves the cursor to the end. Without that value
    // the cursor stays there.
    db::Variant guid;
    if (db::Field *g = DataSet.FindField(QStringLiteral("IdenGuid")); g && !g->isNull())
        guid = g->value();
    db::Field *timeUpdate = FTimeUpdate ? DataSet.FindField(QStringLiteral("TimeUpdate")) : nullptr;
    db::Field &field = DataSet.FieldByName(FieldName);
    // Converted once to the field's type, so that the comparison in the loop is between like
    // values.
    const db::Variant value = field.coerce(FieldValue);
    DataSet.DisableControls();
    // Runs on an exception too. The row is found again before the controls are enabled, so they
    // don't show the move.
    const auto enable = qScopeGuard([&] {
        if (!guid.isNull())
            DataSet.Locate(QStringLiteral("IdenGuid"), guid);
        DataSet.EnableControls();
    });
    DataSet.First();
    while (!DataSet.Eof()) {
        DataSet.Edit();
        // Null is compared separately, so a null and a value that compare as equal still count as
        // different.
        if (db::Variant::compare(field.value(), value) != 0 || field.isNull() != value.isNull())
            field.setValue(value);
        // A day is 1.0, so this adds one second: 10:00:00 becomes 10:00:01. It happens for
        // unchanged rows as well.
        if (timeUpdate)
            timeUpdate->setAsDateTime(timeUpdate->asDateTime() + 1.0 / 86400.0);
        if (DataSet.State() == db::DataSetState::Edit || DataSet.State() == db::DataSetState::Insert)
            DataSet.Post();
        DataSet.Next();
    }
}
