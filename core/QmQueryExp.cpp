/*
 * Builds the conditions of a dataset's query from its condition rows, then opens or refreshes the
 * dataset. DoExecute drives a run: it collects handler text, renews the command from its template
 * and passes it to ExecuteByCustom when the template holds "--#" markers, otherwise to
 * ExecuteBySQL. Both walk StruFilter, and the row helpers read its current row, so the cursor must
 * stay put between them. GetQueryRowPower has to run first on a row, because it may rewrite the
 * values that GetQueryRowExp and GetQueryRowDesc then read.
 */
#include "core/QmQueryExp.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSQLParser.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "platform/db/FieldValues.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>

using fields::same;

namespace {

const QString kCRLF = QStringLiteral("\r\n");

bool endsWithCi(const QString &s, const QString &tail)
{
    return s.endsWith(tail, Qt::CaseInsensitive);
}


// The operators a condition row may carry. Anything else would be copied into
// the SQL as it stands, so it is refused.
bool knownOperator(const QString &op)
{
    static const QStringList ops = {QStringLiteral("="),    QStringLiteral("<>"),    QStringLiteral(">"),
                                    QStringLiteral("<"),    QStringLiteral(">="),    QStringLiteral("<="),
                                    QStringLiteral("!="),   QStringLiteral("=''"),   QStringLiteral("<>''"),
                                    QStringLiteral("LIKE"), QStringLiteral("LIKELEFT"), QStringLiteral("LIKERIGHT"),
                                    QStringLiteral("NOT LIKE")};
    return ops.contains(op.trimmed().toUpper());
}

// Decides whether buildValueCondition writes a value bare or quoted. The suffix test takes in
// bigint, smallint and tinyint along with int; a type such as float matches nothing here and is
// quoted.
bool numericType(const QString &fieldType)
{
    return same(fieldType, QStringLiteral("numeric")) || same(fieldType, QStringLiteral("decimal")) ||
           same(fieldType, QStringLiteral("bit")) || endsWithCi(fieldType, QStringLiteral("int"));
}

// Passes the value through a double, so what goes unquoted into the SQL is a number and not the
// typed text: " 12.50 " becomes "12.5" and "abc" becomes "0". At most 15 significant digits are
// kept.
QString numberText(const QString &value)
{
    bool ok = false;
    double v = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        v = 0;
    return QString::number(v, 'g', 15);
}

bool isCustomerTable(const QString &table)
{
    return same(table, QStringLiteral("Khdan")) || same(table, QStringLiteral("KhdanEx")) ||
           same(table, QStringLiteral("KhVIPEx"));
}

bool isSupplierTable(const QString &table)
{
    return same(table, QStringLiteral("Gysdan")) || same(table, QStringLiteral("GysdanEx"));
}

// An empty prefix list means no restriction, so it yields no condition at all and drops out of the
// joined text.
QString likeLeft(const QString &field, const QString &prefixes)
{
    return prefixes.isEmpty() ? QString() : BuildLikeFilter(field, prefixes, QStringLiteral("LikeLeft"));
}

// Swaps one column name for a related one inside a qualified field, so "A.Ckbh" becomes
// "A.Ckbhto". The search covers the whole string, table part included, and a string without the
// word comes back unchanged.
QString replaceFirstCi(QString s, const QString &what, const QString &with)
{
    const qsizetype at = s.indexOf(what, 0, Qt::CaseInsensitive);
    return at < 0 ? s : s.replace(at, what.size(), with);
}

QStringList &typeList()
{
    static QStringList list;
    return list;
}

} // namespace

// Keeps only the parts of the message that contain "=", since GetQueryRowDesc splits each entry
// there into operator and display name. The reference points at one shared list, which
// ResetQueryTypeList empties and the next call fills again.
const QStringList &QueryTypeList()
{
    QStringList &list = typeList();
    if (list.isEmpty()) {
        for (const QString &pair : GetLangText(QStringLiteral("QmQueryExp_QryType")).split(u';'))
            if (pair.contains(u'='))
                list.append(pair.trimmed());
    }
    return list;
}

void ResetQueryTypeList()
{
    typeList().clear();
}

TQmQueryExp::TQmQueryExp(QObject *AOwner) : QObject(AOwner) {}

QString TQmQueryExp::rowText(const QString &column) const
{
    return fields::text(StruFilter, column);
}

// Looks at Col_Text alone, so a row holding just a Col_Value still counts as missing. Callers ask
// after GetQueryRowPower, which may have filled the text by then.
bool TQmQueryExp::rowRequiredMissing() const
{
    return fields::textFlag(StruFilter, QStringLiteral("Col_Required"), false) && rowText(QStringLiteral("Col_Text")).isEmpty();
}

// Steps 3.3 and 3.4 of a run: whether the current row gives a condition.
bool TQmQueryExp::rowCounts() const
{
    const QString op = rowText(QStringLiteral("Col_QryType")).trimmed();
    // The two comparisons with the empty string carry their operand in the operator, so they count
    // even though the row has no text.
    if (rowText(QStringLiteral("Col_Text")).trimmed().isEmpty() && op != QStringLiteral("=''") &&
        op != QStringLiteral("<>''"))
        return false;
    // A hidden row counts only when it is a quick condition that has been modified.
    // GetQueryRowPower turns Col_Visible on for rows it restricts, which gets them past this test.
    if (!fields::textFlag(StruFilter, QStringLiteral("Col_Visible"), true))
        return fields::textFlag(StruFilter, QStringLiteral("Col_Quick"), false) &&
               StruFilter->UpdateStatus() == db::UpdateStatus::Modified;
    return true;
}

// Skips a description already contained in the text. ExecuteByCustom can meet the same row under
// several markers, and it would otherwise be listed once for each.
void TQmQueryExp::addDescription(const QString &desc)
{
    if (!desc.isEmpty() && !ExpressionText.contains(desc))
        ExpressionText = AddWithSep(ExpressionText, desc, QStringLiteral("  "));
}

void TQmQueryExp::DoExecute(QObject *Sender)
{
    QueryTypeList();
    if (!DataSet)
        return;
    StruFilter = DataSet->StruFilter();
    const bool wasFiltered = StruFilter->Filtered();
    // Rows hidden by the filter must take part too, since they may carry a restriction or a
    // required value. The guard below turns the filter back on however the method is left,
    // including the early return for OnExecuteCustom.
    StruFilter->setFiltered(false);
    const auto filterBack = qScopeGuard([this, wasFiltered] {
        if (StruFilter && wasFiltered && !StruFilter->Filter().isEmpty())
            StruFilter->setFiltered(true);
    });

    // Both texts start empty on each run, so extra conditions have to come from the handlers;
    // anything a caller stored here beforehand is lost.
    WhereEx.clear();
    SQLHaving.clear();
    if (OnGetWhereEx)
        WhereEx = OnGetWhereEx(this);
    if (OnGetHaving)
        SQLHaving = OnGetHaving(this);
    ExpressionNDate.clear();
    ExpressionText.clear();

    // This handler replaces the rest of the run: no SQL is built, the dataset is not opened here
    // and AfterExecute is not called.
    if (OnExecuteCustom) {
        OnExecuteCustom(nullptr);
        return;
    }
    if (DataSet->CommandText.isEmpty() && DataSet->CommandSQL().contains(QStringLiteral("--&")))
        DataSet->setCommandSQL(ExpandSizeColumns(DataSet->CommandSQL(),
                                                 QmApplication ? int(QmApplication->QmSizeTitle.size()) : 0));
    // A template with "--" markers is generated afresh on each run, because CommandText still
    // holds the conditions written by the previous one. If the generator returns nothing, the
    // present text stays.
    if (DataSet->CommandText.isEmpty() || DataSet->CommandSQL().contains(QStringLiteral("--"))) {
        const QString generated = DataSetSQLGen(*DataSet, DataSet->StruField(), true);
        if (!generated.isEmpty())
            DataSet->CommandText = generated;
    }
    if (OnGetCommandText)
        OnGetCommandText(DataSet, StruFilter);
    if (DataSet->CommandSQL().contains(QStringLiteral("--#")))
        ExecuteByCustom(DataSet);
    else
        ExecuteBySQL(DataSet);

    // With this handler set the dataset is closed first, so the new command takes the Open path
    // below instead of a refresh.
    if (OnGetCommandText)
        DataSet->Close();
    if (DataSet->Active()) {
        // Pending edits are dropped before the refresh replaces the rows they belong to.
        DataSet->CancelUpdatesEx(true);
        DataSet->RefreshEx(true);
    } else {
        DataSet->Open();
    }
    if (AfterExecute)
        AfterExecute(Sender);
}

// Collects the rows level by level and merges the result into the command through the SQL parser.
// Within a level the plain rows are joined by "and", the Col_ISOR rows by "or" in one bracket; the
// levels themselves are joined by "and", starting from WhereEx.
void TQmQueryExp::ExecuteBySQL(TDataSetQm *SQLDataSet)
{
    if (!StruFilter)
        StruFilter = SQLDataSet->StruFilter();
    QString where = WhereEx;
    QString andText;
    QString orText;
    // Without a template, the command as it stands before this run's conditions are merged becomes
    // the template.
    if (SQLDataSet->CommandSQL().isEmpty())
        SQLDataSet->setCommandSQL(SQLDataSet->CommandText);

    const bool levels = StruFilter->FindField(QStringLiteral("Col_Level")) != nullptr;
    const QString oldIndex = StruFilter->IndexFieldNames();
    // Groups are closed where the level changes, so the rows must be sorted by level; unsorted
    // rows would break one group into several and separate its "or" rows.
    if (levels)
        StruFilter->setIndexFieldNames(QStringLiteral("Col_Level;Col_Index"));
    const auto reorder = qScopeGuard([this, levels, oldIndex] {
        if (levels)
            StruFilter->setIndexFieldNames(StruFilter->FindField(QStringLiteral("Col_Index"))
                                               ? QStringLiteral("Col_Index")
                                               : oldIndex);
        StruFilter->First();
    });
    auto level = [this] { return StruFilter->GetFieldValue(QStringLiteral("Col_Level")).toInt(); };
    int currentLevel = 0;
    // The "or" rows are bracketed before they meet the "and" part, because "and" binds tighter in
    // SQL: a and b or c would let c pass without a and b.
    auto closeGroup = [&] {
        where = AddWithSep(where, AddWithSep(andText, Parenthesize(orText), QStringLiteral(" and ")),
                           QStringLiteral(" and "));
        andText.clear();
        orText.clear();
    };

    StruFilter->First();
    while (!StruFilter->Eof()) {
        // Must precede the two tests below: it can put a value into an empty row and make a hidden
        // row visible, which changes both answers. A condition it returns goes to the "and" part
        // even for a Col_ISOR row, so an alternative cannot bypass it.
        const QString power = GetQueryRowPower();
        if (!power.isEmpty())
            andText = AddWithSep(andText, power, QStringLiteral(" and "));
        if (rowRequiredMissing()) {
            // Other languages keep their caption in a column named with the language number; when
            // that is empty the message falls back to Col_Caption.
            const QString caption = MyLocale.Chinese
                                        ? rowText(QStringLiteral("Col_Caption"))
                                        : rowText(QStringLiteral("Col_Caption") + QString::number(MyLocale.LangID));
            RaiseMsgFmt(QStringLiteral("QmApp_SelectFirst"),
                        {caption.isEmpty() ? rowText(QStringLiteral("Col_Caption")) : caption});
        }
        if (rowCounts()) {
            QString cond;
            if (OnGetRowExp)
                cond = OnGetRowExp(StruFilter, QString());
            // The window's handler comes first, and the standard condition fills in only if it
            // returned nothing. A row with a grouping word gets no standard condition, but its
            // description is still added below.
            if (cond.isEmpty() && !IsGroupingWord(rowText(QStringLiteral("Col_Text")).trimmed()))
                cond = GetQueryRowExp(false);
            if (cond == QStringLiteral("1=1"))
                cond.clear();
            if (!cond.isEmpty()) {
                if (fields::textFlag(StruFilter, QStringLiteral("Col_ISOR"), false))
                    orText = AddWithSep(orText, cond + kCRLF, QStringLiteral("\t or "));
                else
                    andText = AddWithSep(andText, cond + kCRLF, QStringLiteral("\t and "));
            }
            addDescription(GetQueryRowDesc());
        }
        StruFilter->Next();
        // A group ends where the level changes; the first level counts from 0.
        if (StruFilter->Eof() || (levels && level() != currentLevel)) {
            // With levels 0, 0, 1 the cursor stands on the third row after the second Next; 1
            // differs from 0, so the first two rows are closed as a group and the third starts the
            // next one. The end of the rows closes the last group.
            closeGroup();
            if (!StruFilter->Eof())
                currentLevel = level();
        }
    }

    TQmSQLParser parser(SQLDataSet->CommandText);
    // Starting from DefaultWhere puts aside the WHERE part left in CommandText by an earlier run,
    // so conditions do not pile up from run to run.
    parser.setSQLWhere(SQLDataSet->DefaultWhere);
    if (!where.isEmpty())
        parser.SQLWhereAdd(where);
    // The parser's HAVING part carries its keyword; a window's extra HAVING
    // text on a query without one needs it in front.
    QString having = AddWithSep(SQLDataSet->DefaultHaving.trimmed(), SQLHaving.trimmed(), QStringLiteral(" and "));
    if (!having.isEmpty() && !having.startsWith(QStringLiteral("HAVING"), Qt::CaseInsensitive))
        having = QStringLiteral("HAVING ") + having;
    parser.setSQLHaving(having);
    SQLDataSet->CommandText = parser.SQLText();
}

// Copies the command line by line and puts conditions in place of each "--#" line. The rows are
// walked again for each marker, and a row is used only where the marker names its field or its
// table. A marker line never reaches the output itself, even when no row matches it.
void TQmQueryExp::ExecuteByCustom(TDataSetQm *SQLDataSet)
{
    if (!StruFilter)
        StruFilter = SQLDataSet->StruFilter();
    QString out;
    QString previous;
    const QStringList lines = SQLDataSet->CommandText.split(QRegularExpression(QStringLiteral("\r?\n")));
    for (const QString &line : lines) {
        if (!line.contains(QStringLiteral("--#"))) {
            out += line + kCRLF;
            previous = line;
            continue;
        }
        // Field and scope are both compared in upper case. The marker is cut off by position, so
        // it has to stand at the start of its line: "--##a.*" gives the scope "A.*".
        QString scope = line.trimmed().toUpper();
        scope = scope.startsWith(QStringLiteral("--##")) ? scope.mid(4) : scope.mid(3);
        scope = scope.trimmed();
        // Under an "SQL:" scope the standard row condition is left out; restrictions and
        // conditions returned by OnGetRowExp are still written.
        const bool powerOnly = scope.startsWith(QStringLiteral("SQL:"));
        QString andText;
        QString orText;
        StruFilter->First();
        while (!StruFilter->Eof()) {
            const QString field = rowText(QStringLiteral("Col_Field")).toUpper();
            const QString table = field.section(u'.', 0, 0);
            // The field A.B is picked up by a scope holding "A.B" or "A.*". The test is for
            // contained text, so one marker can name several fields.
            if (!field.isEmpty() && (scope.contains(field) || scope.contains(table + QStringLiteral(".*")))) {
                const QString power = GetQueryRowPower();
                if (!power.isEmpty())
                    andText = AddWithSep(andText, power, QStringLiteral(" and "));
                if (rowRequiredMissing())
                    RaiseMsgFmt(QStringLiteral("QmApp_SelectFirst"), {rowText(QStringLiteral("Col_Caption"))});
                if (rowCounts()) {
                    QString cond;
                    if (OnGetRowExp)
                        cond = OnGetRowExp(StruFilter, line);
                    if (cond.isEmpty() && !powerOnly && !IsGroupingWord(rowText(QStringLiteral("Col_Text")).trimmed()))
                        cond = GetQueryRowExp(false);
                    if (cond == QStringLiteral("1=1"))
                        cond.clear();
                    if (!cond.isEmpty()) {
                        if (fields::textFlag(StruFilter, QStringLiteral("Col_ISOR"), false))
                            orText = AddWithSep(orText, cond, QStringLiteral(" or "));
                        else
                            andText = AddWithSep(andText, cond, QStringLiteral(" and "));
                    }
                    addDescription(GetQueryRowDesc());
                }
            }
            StruFilter->Next();
        }
        const QString conds = AddWithSep(andText, Parenthesize(orText), QStringLiteral(" and "));
        // Leaving here keeps the previous line as it was, so the next marker is still judged by
        // the last real SQL line.
        if (conds.isEmpty())
            continue;
        const QString indent = line.left(line.size() - QString(line).remove(QRegularExpression(QStringLiteral("^\\s+"))).size());
        // After a line that starts with WHERE, or at a "--##" marker, the conditions continue an
        // existing clause with "and"; otherwise they open one with WHERE. After a line "WHERE a=1"
        // a plain "--#" therefore yields "and ...".
        const bool joinAnd = line.contains(QStringLiteral("##")) ||
                             previous.trimmed().startsWith(QStringLiteral("WHERE"), Qt::CaseInsensitive);
        out += indent + (joinAnd ? QStringLiteral(" and ") : QStringLiteral(" WHERE ")) + conds + kCRLF;
        previous = line;
    }
    StruFilter->First();
    if (out.contains(QStringLiteral("--&")))
        out = ExpandSizeColumns(out, QmApplication ? int(QmApplication->QmSizeTitle.size()) : 0);
    if (!SQLHaving.isEmpty())
        out += kCRLF + SQLHaving;
    SQLDataSet->CommandText = out;
}

QString TQmQueryExp::FillDefaultDateRange(TDataSetQm *StruFilter)
{
    const QString control = StruFilter->GetFieldValue(QStringLiteral("Col_ControlType")).toString();
    // Only an unmodified row is filled, so a period the user has already changed is not
    // overwritten.
    if (StruFilter->UpdateStatus() != db::UpdateStatus::Unmodified ||
        !control.startsWith(QStringLiteral("NItemDate"), Qt::CaseInsensitive))
        return {};
    bool ok = false;
    // The prefix is nine letters long, so "NItemDate7" gives 7. A control without a number after
    // the prefix is left alone.
    const int kind = control.mid(9).toInt(&ok);
    if (!ok)
        return {};
    const QString value = GetDateRangeText(kind, QueryNDateTime);
    StruFilter->Edit();
    StruFilter->SetFieldValue(QStringLiteral("Col_Text"), value);
    StruFilter->Post();
    return value;
}

// Turns the current row into one bracketed condition. Col_Value is preferred over Col_Text, which
// lets a row show a name while filtering by its key. The value's form picks the branch: a
// semicolon makes a list, an equals sign a range, anything else a single comparison.
QString TQmQueryExp::GetQueryRowExp(bool RowDesc)
{
    const QString fieldType = rowText(QStringLiteral("Col_FieldType")).trimmed();
    if (same(fieldType, QStringLiteral("exp"))) {
        const QString value = rowText(QStringLiteral("Col_Value")).trimmed();
        if (value.isEmpty())
            return {};
        // The SQL of an "exp" row is one of the dictionary's own keys, never
        // text that reached the row from elsewhere.
        const QStringList keys = rowText(QStringLiteral("Col_KeyList")).split(u';');
        bool listed = false;
        for (const QString &k : keys)
            listed = listed || k.trimmed() == value;
        if (!listed)
            RaiseMsgFmt(QStringLiteral("QmQueryExp_ExpNotInList"), {rowText(QStringLiteral("Col_Caption"))});
        return u'(' + value + u')';
    }
    if (same(fieldType, QStringLiteral("exp2")))
        return {};

    QString field = rowText(QStringLiteral("Col_Field"));
    if (field.startsWith(QStringLiteral("EXP_"), Qt::CaseInsensitive))
        field = field.mid(6);
    const QString pickList = rowText(QStringLiteral("Col_PickList"));
    const QString keyList = rowText(QStringLiteral("Col_KeyList"));
    // With no pick list to translate, Col_KeyList holds the SQL expression to compare in place of
    // the field.
    if (pickList.isEmpty() && !keyList.isEmpty())
        field = keyList;
    QString value = rowText(QStringLiteral("Col_Value")).trimmed();
    if (value.isEmpty())
        value = rowText(QStringLiteral("Col_Text")).trimmed();

    const QString op = rowText(QStringLiteral("Col_QryType")).trimmed().toUpper();
    QString cond;
    if (value.contains(u';')) {
        // Each item becomes its own comparison: "1;2" with "=" on a text field f gives (f='1' or
        // f='2'). NOT LIKE needs "and", since a row must avoid every pattern in the list. Empty
        // parts are kept, so a trailing semicolon adds a comparison with an empty value.
        const QString sep = op == QStringLiteral("NOT LIKE") ? QStringLiteral(" and ") : QStringLiteral(" or ");
        for (const QString &item : value.split(u';'))
            cond = AddWithSep(cond, buildValueCondition(field, fieldType, item), sep);
    } else if (!value.contains(u'=')) {
        cond = buildValueCondition(field, fieldType, value);
    } else if (endsWithCi(fieldType, QStringLiteral("datetime"))) {
        if (const QString filled = FillDefaultDateRange(StruFilter); !filled.isEmpty())
            value = filled;
        // A date range is half open: the start is included and the computed end is not, so times
        // just before the end still match without naming a last moment.
        cond = field + QStringLiteral(">=") + SQLQuote(DateTimeToStrStd(ParseRangeBegin(value))) +
               QStringLiteral(" and ") + field + QStringLiteral("<") +
               SQLQuote(DateTimeToStrStd(ParseRangeEnd(value)));
    } else {
        // Other ranges include both ends: "100=200" gives f>='100' and f<='200'. The row's
        // operator plays no part, and at most 100 characters are read after the equals sign.
        const qsizetype eq = value.indexOf(u'=');
        cond = field + QStringLiteral(">=") + SQLQuote(value.left(eq)) + QStringLiteral(" and ") + field +
               QStringLiteral("<=") + SQLQuote(value.mid(eq + 1, 100));
    }
    if (cond.isEmpty())
        return {};
    cond = u'(' + cond + u')';
    // The run methods pass false because they add the description themselves, also for rows that
    // give no condition.
    if (RowDesc)
        addDescription(GetQueryRowDesc());
    return cond;
}

// Writes one comparison for one value, using the operator of the current row; an empty operator
// means "=". An operator outside the known list is reported with the row's caption before any text
// is built from it.
QString TQmQueryExp::buildValueCondition(const QString &field, const QString &fieldType, const QString &value)
{
    QString op = rowText(QStringLiteral("Col_QryType")).trimmed().toUpper();
    if (op.isEmpty())
        op = QStringLiteral("=");
    if (!knownOperator(op))
        RaiseMsgFmt(QStringLiteral("QmQueryExp_BadOperator"), {rowText(QStringLiteral("Col_Caption")), op});
    if (op.contains(QStringLiteral("LIKE"))) {
        // The value goes through LikeLiteral before the wildcards are added, so the percent signs
        // put on here keep their meaning. "ab" becomes ab% for LIKELEFT, %ab for LIKERIGHT and
        // %ab% for the other two.
        const QString v = LikeLiteral(value);
        QString pattern;
        if (op == QStringLiteral("LIKELEFT"))
            pattern = v + u'%';
        else if (op == QStringLiteral("LIKERIGHT"))
            pattern = u'%' + v;
        else
            pattern = u'%' + v + u'%';
        const QString word = op == QStringLiteral("NOT LIKE") ? QStringLiteral(" NOT  LIKE ") : QStringLiteral(" Like ");
        return field + word + SQLQuote(pattern);
    }
    // Operators ending in a quote already contain their empty operand, so the value is ignored.
    if (op.endsWith(u'\''))
        return field + op;
    return field + op + (numericType(fieldType) ? numberText(value) : SQLQuote(value));
}

// Gives the readable form of the current row for ExpressionText, built from Col_Text and not from
// the key in Col_Value. As a side effect, a datetime range is also stored in ExpressionNDate,
// where a later range replaces an earlier one.
QString TQmQueryExp::GetQueryRowDesc()
{
    QString desc = rowText(QStringLiteral("Col_Caption"));
    const QString fieldType = rowText(QStringLiteral("Col_FieldType")).trimmed();
    const QString value = rowText(QStringLiteral("Col_Text")).trimmed();
    if (same(fieldType, QStringLiteral("exp"))) {
        if (!value.isEmpty())
            return desc + u'[' + value + u']';
        desc += QStringLiteral("=[]");
    }
    if (!value.contains(u'=')) {
        QString op = rowText(QStringLiteral("Col_QryType")).trimmed();
        if (op.isEmpty())
            op = QStringLiteral("=");
        QString shown = op;
        // LIKE operators are shown by their display name from QueryTypeList; one without an entry
        // there is shown as it is.
        if (op.contains(QStringLiteral("like"), Qt::CaseInsensitive)) {
            for (const QString &pair : QueryTypeList())
                if (same(pair.section(u'=', 0, 0).trimmed(), op))
                    shown = pair.section(u'=', 1);
        }
        desc += shown;
        if (!op.endsWith(u'\''))
            desc += u'[' + value + u']';
        // A single customer number also gets the customer's name, which costs one database query
        // each time such a row is described.
        if (desc.startsWith(QStringLiteral("客户编号")) && rowText(QStringLiteral("Col_Caption")) == QStringLiteral("客户编号") &&
            op == QStringLiteral("=") && !value.isEmpty()) {
            const QString name =
                GetSQLValue(QStringLiteral("SELECT Itemmc FROM KhdanEx Where Itembh=:P1"), {db::Variant(value)},
                            QStringLiteral("Itemmc"))
                    .toString();
            desc += QStringLiteral(" 客户名称=") + u'[' + name + u']';
        }
        return desc;
    }
    QString range = value;
    // Only the first equals sign is the range separator; in Chinese "A=C" is shown as [A至C].
    range.replace(range.indexOf(u'='), 1, LangStr(QStringLiteral("至"), QStringLiteral("To")));
    const QString bracket = u'[' + range + u']';
    if (endsWithCi(fieldType, QStringLiteral("datetime")))
        ExpressionNDate = bracket;
    return desc + bracket;
}

// Applies the user's rights to the current row in one of two ways: it returns a condition for the
// caller to add with "and", or it writes the allowed values into the row and returns nothing,
// leaving the row's standard condition to apply them. The kind of restriction is chosen by the end
// of the field name.
QString TQmQueryExp::GetQueryRowPower()
{
    const TQmApplication *app = QmApplication;
    if (!app || !StruFilter || StruFilter->IsEmpty())
        return {};
    const QString field = rowText(QStringLiteral("Col_Field"));
    const QString table = field.section(u'.', 0, 0);
    QString value = rowText(QStringLiteral("Col_Value"));
    if (value.isEmpty())
        value = rowText(QStringLiteral("Col_Text"));
    const QString alias = DataSet ? DataSet->QmAlias() : QString();

    // Puts the row in edit with the restriction as its condition, so that
    // the standard condition of the row applies it.
    auto restrictRow = [this](const QString &op, const QString &val, const QString &text) {
        StruFilter->Edit();
        if (!op.isEmpty())
            StruFilter->SetFieldValue(QStringLiteral("Col_QryType"), op);
        StruFilter->SetFieldValue(QStringLiteral("Col_Value"), val);
        StruFilter->SetFieldValue(QStringLiteral("Col_Text"), text);
        if (StruFilter->FindField(QStringLiteral("Col_Visible")))
            StruFilter->SetFieldValue(QStringLiteral("Col_Visible"), true);
    };

    // 1. Warehouses.
    if (endsWithCi(field, QStringLiteral(".Ckbh")) || endsWithCi(field, QStringLiteral("CkType.Key_"))) {
        // An empty RgCkbh1 means no warehouse restriction. A value that already matches either
        // list is left as the user entered it.
        if (app->RgCkbh1.isEmpty() || MatchPrefixList(app->RgCkbh1, value) || MatchPrefixList(app->RgCkbh2, value))
            return {};
        if (app->RgViewAllKhdan && app->RgViewAllKhVIP && isCustomerTable(table))
            return {};
        const bool stockView = alias.startsWith(QStringLiteral("vInven"), Qt::CaseInsensitive) ||
                               alias.startsWith(QStringLiteral("QyInventory"), Qt::CaseInsensitive) ||
                               same(alias, QStringLiteral("InventoryRag")) || same(alias, QStringLiteral("QySimpInvenMx")) ||
                               same(alias, QStringLiteral("ViewInventoryMx"));
        if (app->RgViewAllInven && stockView)
            return {};
        if (app->RgViewAllXSOrder && field.startsWith(QStringLiteral("XSOrder"), Qt::CaseInsensitive))
            return {};
        if (field.contains(QStringLiteral("Ckbh"), Qt::CaseInsensitive)) {
            // If the rows also hold the matching Ckbhto field, a record is allowed when either
            // warehouse is permitted. That needs an "or" across two fields, so it is returned as
            // text and the row stays untouched.
            const QString toField = replaceFirstCi(field, QStringLiteral("Ckbh"), QStringLiteral("Ckbhto"));
            db::LocateOptions nocase;
            nocase.caseInsensitive = true;
            if (!StruFilter->FindRecord(QStringLiteral("Col_Field"), {db::Variant(toField)}, nocase).isNull())
                return u'(' + likeLeft(field, app->RgCkbh1) + QStringLiteral(" or ") + likeLeft(toField, app->RgCkbh1) +
                       u')';
        }
        // The display text is looked up for Col_Text only; the keys go into Col_Value, which
        // GetQueryRowExp reads first. Without a lookup result the keys themselves are shown.
        QString ckText = app->RgCkbh1;
        if (SysData) {
            if (TDataSetQm *ck = SysData->DataSetByName(QStringLiteral("SqlCkType")); ck && ck->Active()) {
                const db::Variant t = ck->Lookup(QStringLiteral("Key_"), {db::Variant(app->RgCkbh1)}, QStringLiteral("Text"));
                if (!t.isNull() && !t.toString().isEmpty())
                    ckText = t.toString();
            }
        }
        restrictRow(QStringLiteral("LikeLeft"), app->RgCkbh1, ckText);
        // When only one of the two view-all rights is held, records on the permitted side of
        // ItemType 8 pass freely and the others need an allowed warehouse.
        if (isCustomerTable(table) && endsWithCi(field, QStringLiteral("Ckbh")) &&
            app->RgViewAllKhdan != app->RgViewAllKhVIP) {
            const QString typeField = replaceFirstCi(field, QStringLiteral("Ckbh"), QStringLiteral("ItemType"));
            const QString own = GetQueryRowExp(false);
            // The row was edited only to let GetQueryRowExp build the warehouse part. The edit is
            // undone because the caller would otherwise add that part again with "and", cancelling
            // the alternative returned here.
            StruFilter->Cancel();
            return u'(' + typeField + (app->RgViewAllKhdan ? QStringLiteral("<>8") : QStringLiteral("=8")) +
                   QStringLiteral(" or ") + own + u')';
        }
        return {};
    }
    // 2. Customer classes.
    if (endsWithCi(field, QStringLiteral("LbType_Kh"))) {
        // RgLbType_Kh lists the permitted classes, with ItemType above 10 exempt, while
        // RgLbType_KhLimit lists excluded ones. Both may apply together, and they are returned as
        // text so the user's own value still narrows the result.
        QString cond;
        if (!app->RgLbType_Kh.isEmpty())
            cond = u'(' + replaceFirstCi(field, QStringLiteral("LbType_Kh"), QStringLiteral("ItemType")) +
                   QStringLiteral(">10") + QStringLiteral(" or ") + likeLeft(field, app->RgLbType_Kh) + u')';
        if (!app->RgLbType_KhLimit.isEmpty())
            cond = AddWithSep(cond, QStringLiteral(" not ") + Parenthesize(likeLeft(field, app->RgLbType_KhLimit)),
                              QStringLiteral(" and "));
        return cond;
    }
    // 3. Supplier classes, customer and supplier areas, goods classes.
    QString limit;
    if (endsWithCi(field, QStringLiteral("LbType_Gys")))
        limit = app->RgLbtype_Gys;
    else if (endsWithCi(field, QStringLiteral("AreaTypeKey")) && isCustomerTable(table))
        limit = app->RgAreaType_Kh;
    else if (endsWithCi(field, QStringLiteral("AreaTypeKey")) && isSupplierTable(table))
        limit = app->RgAreaType_Gys;
    else if (endsWithCi(field, QStringLiteral("LbType_Hp")))
        limit = app->RgLbtype_HpEdit;
    if (!limit.isEmpty()) {
        // A value within the limit is kept; an empty or foreign one is replaced by the whole
        // limit. The empty operator argument leaves the row's own operator in place.
        if (!MatchPrefixList(limit, value))
            restrictRow(QString(), limit, limit);
        return {};
    }
    // 4. Accounts.
    if (endsWithCi(field, QStringLiteral("AccName"))) {
        // Col_Value is emptied so that GetQueryRowExp falls back to the list in Col_Text.
        if (!app->RgAccName.isEmpty() && !MatchPrefixList(app->RgAccName, value))
            restrictRow(QString(), QString(), app->RgAccName);
        return {};
    }
    // 5. Tax types.
    if (endsWithCi(field, QStringLiteral("TaxType")) && app->RgTaxType > 0)
        restrictRow(QString(), QString(), QString::number(app->RgTaxType - 1));
    return {};
}

// Works on text alone. With two sizes, "Q=SUM(T.Q),--&" stays without its marker and is followed
// by Q_Rs01=SUM(CASE WHEN vItem_SizeGroupMx.ColID=1 Then T.Q ELSE null END ), and the same for
// Q_Rs02 with ColID 2. Lines without the marker are copied as they are.
QString TQmQueryExp::ExpandSizeColumns(const QString &sql, int sizeCount)
{
    QString out;
    const QStringList lines = sql.split(QRegularExpression(QStringLiteral("\r?\n")));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const QString eol = i + 1 < lines.size() ? kCRLF : QString();
        const qsizetype marker = line.indexOf(QStringLiteral("--&"));
        if (marker < 0) {
            out += line + eol;
            continue;
        }
        const QString head = line.left(marker);
        out += head + kCRLF;
        const QString name = head.section(u'=', 0, 0).trimmed();
        const QString upper = line.toUpper();
        QString expr;
        const qsizetype elsePos = upper.indexOf(QStringLiteral(" ELSE "));
        const qsizetype endPos = elsePos >= 0 ? upper.indexOf(QStringLiteral(" END"), elsePos) : -1;
        if (elsePos >= 0 && endPos >= 0) {
            // In a CASE line the summed expression is the ELSE branch; 6 is the length of " ELSE "
            // with its blanks.
            expr = line.mid(elsePos + 6, endPos - elsePos - 6).trimmed();
        } else {
            const qsizetype sum = upper.indexOf(QStringLiteral("SUM("));
            // The expression ends at the first closing bracket after SUM(, so it must not contain
            // brackets of its own.
            const qsizetype close = sum >= 0 ? line.indexOf(u')', sum) : -1;
            if (sum >= 0 && close > sum)
                expr = line.mid(sum + 4, close - sum - 4).trimmed();
        }
        // The whole line is searched, so the table name may also stand after the marker, in the
        // part that is not copied.
        const QString sizeTable =
            upper.contains(QStringLiteral("HPSIZEGROUPEX")) ? QStringLiteral("HPSizeGroupEx") : QStringLiteral("vItem_SizeGroupMx");
        for (int n = 1; n <= sizeCount; ++n)
            out += QStringLiteral(" ") + name + QStringLiteral("_Rs") + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) +
                   QStringLiteral("=SUM(CASE WHEN ") + sizeTable + QStringLiteral(".ColID=") + QString::number(n) +
                   QStringLiteral(" Then ") + expr + QStringLiteral(" ELSE null END ),") + kCRLF;
        // If the marker was on the last line, the final line break is removed again so that the
        // text ends as it did before.
        if (eol.isEmpty() && out.endsWith(kCRLF))
            out.chop(2);
    }
    return out;
}

// Builds the customer restriction for a query that uses the given table alias, without any
// condition rows. Area, class and excluded classes are joined by "and"; the ItemType exemption is
// then joined by "or", and the whole is bracketed so it can be combined further. An empty result
// means no restriction.
QString GetKhRowPowerWhere(const QString &alias)
{
    const TQmApplication *app = QmApplication;
    if (!app)
        return {};
    QString conds = likeLeft(alias + QStringLiteral(".AreaTypeKey"), app->RgAreaType_Kh);
    conds = AddWithSep(conds, likeLeft(alias + QStringLiteral(".LbType_Kh"), app->RgLbType_Kh), QStringLiteral(" and "));
    if (!app->RgLbType_KhLimit.isEmpty())
        conds = AddWithSep(conds,
                           QStringLiteral(" not ") + Parenthesize(likeLeft(alias + QStringLiteral(".LbType_Kh"),
                                                                          app->RgLbType_KhLimit)),
                           QStringLiteral(" and "));
    QString alternative;
    // Without a warehouse restriction the exemption is needed only if some other condition exists;
    // alone it would itself become a filter.
    if (app->RgCkbh1.isEmpty() || (app->RgViewAllKhdan && app->RgViewAllKhVIP)) {
        if (!conds.isEmpty())
            alternative = alias + QStringLiteral(".ItemType") + QStringLiteral(" >=10 ");
    } else {
        conds = AddWithSep(conds, likeLeft(alias + QStringLiteral(".Ckbh"), app->RgCkbh1), QStringLiteral(" and "));
        // Lacking RgViewAllKhdan, only ItemType 8 and above is exempt. Holding it means
        // RgViewAllKhVIP is missing in this branch, so everything except 8 is exempt.
        if (!app->RgViewAllKhdan)
            alternative = alias + QStringLiteral(".ItemType") + QStringLiteral(">=8");
        else if (!app->RgViewAllKhVIP)
            alternative = alias + QStringLiteral(".ItemType") + QStringLiteral("<>8");
    }
    if (alternative.isEmpty() && conds.isEmpty())
        return {};
    return u'(' + AddWithSep(alternative, conds, QStringLiteral(" or ")) + u')';
}

// Supplier counterpart without an exemption: area and class must both match, and a list left empty
// adds nothing. The result has no outer brackets of its own.
QString GetGysRowPowerWhere(const QString &alias)
{
    const TQmApplication *app = QmApplication;
    if (!app)
        return {};
    return AddWithSep(likeLeft(alias + QStringLiteral(".AreaTypeKey"), app->RgAreaType_Gys),
                      likeLeft(alias + QStringLiteral(".LbType_Gys"), app->RgLbtype_Gys), QStringLiteral(" and "));
}

// The whole text must match, so callers trim it first. The Chinese words are accepted in
// simplified and traditional script, the English one in any letter case.
bool IsGroupingWord(const QString &text)
{
    return text == QStringLiteral("分类汇总") || text == QStringLiteral("分類匯總") ||
           text.compare(QLatin1String("Group By"), Qt::CaseInsensitive) == 0;
}
