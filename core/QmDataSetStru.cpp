// The data-dictionary companions of a TDataSetQm: the field rows (StruField)
// and the query-condition rows (StruFilter) of its alias.
#include "core/QmDataSetFx.h"

#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/FieldValues.h"

#include <QScopeGuard>

using fields::text;
using fields::same;

namespace {

// Line breaks inside the SQL texts; they separate clauses where no blank is written, so dropping
// one would join two words, such as the table name and "Where".
const QString kCRLF = QStringLiteral("\r\n");
const QString kStruFieldAlias = QStringLiteral("SQLDBSetStru");
// Also serves as a marker: UpdateStruFilter takes a dataset with this alias to be a condition set
// and writes into its own rows.
const QString kStruFilterAlias = QStringLiteral("QmDBSetQuery");

// Points a companion at the application-wide default provider and server. It must run before the
// first open, because OpenStruField looks at RemoteServer to choose its statement.
void bindLikeSQLStruField(TDataSetQm *companion)
{
    companion->ProviderName = DefaultProviderName;
    companion->RemoteServer = DefaultRemoteServer;
}

// The caption or pick-list column of the session language: the plain name
// holds the Chinese text.
QString languageColumn(const QString &base)
{
    // With LangID 1033, "Col_Caption" becomes "Col_Caption1033"; a Chinese session gets
    // "Col_Caption" unchanged.
    return MyLocale.Chinese ? base : base + QString::number(MyLocale.LangID);
}

// Drops a companion; one this dataset owns is closed and freed.
void dropCompanion(QPointer<TDataSetQm> &slot, QObject *owner)
{
    // The slot is emptied before the object is freed, so nothing that runs during Close or the
    // destructor can reach the old companion through it. A companion with another parent is merely
    // forgotten and stays open for its owner.
    TDataSetQm *old = slot.data();
    slot.clear();
    if (old && old->parent() == owner) {
        old->Close();
        delete old;
    }
}

} // namespace

// The direct select of the field rows, used when the companion has no remote server. The numbered
// caption and pick-list columns are asked for only outside a Chinese session, the same test by
// which languageColumn picks a numbered name.
QString BuildStruFieldSQL(const QString &Alias)
{
    const bool other = !MyLocale.Chinese;
    return QStringLiteral("Select Col_ID, Col_Type, Col_Name, Col_TypeName,Col_TableName, Col_FieldName,Col_Caption,") +
           kCRLF + (other ? QStringLiteral("Col_Caption1033,Col_Caption1036,") : QString()) +
           QStringLiteral("Col_CaptionUser, Col_Fix, Col_VisibleInGrid,Col_VisibleInEdit,Col_VisibleSys,") + kCRLF +
           QStringLiteral("Col_IsHideDup,Col_IsHideDupKeys, Col_CalcPack,Col_Readonly,Col_Width, Col_CalcType, "
                          "Col_PickList,") +
           kCRLF + (other ? QStringLiteral("Col_Picklist1033,Col_Picklist1036,") : QString()) +
           QStringLiteral("Col_KeyList, Col_LinkField, Col_MoveWay,IdenGuid From QmDBSetStru") + kCRLF +
           QStringLiteral("Where DBName=") + SQLQuote(Alias);
}

// Visible is a three-way switch: 0 or 1 selects the rows with that Col_Visible value, while 2 or
// more leaves the condition out and returns both kinds. Rows with Col_VisibleSys other than 1 are
// excluded in every case.
QString BuildStruFilterSQL(const QString &Alias, quint16 Visible)
{
    QString sql = QStringLiteral("Select DBNAME, Col_Index, Col_Caption, Col_CaptionUser,");
    if (MyLocale.LangID != DefaultLangID)
        sql += QStringLiteral("Col_Caption") + QString::number(MyLocale.LangID) + QLatin1Char(',');
    // Col_Level is a constant zero column here, so the result has a level field that
    // UpdateStruFilter can find and fill.
    sql += QStringLiteral("Col_Field, Col_FieldType, Col_QryType, cast(0 as smallint) as Col_Level, Col_ISOR, "
                          "Col_PickList, Col_KeyList,") +
           kCRLF +
           QStringLiteral("\tCol_ControlType, Col_VisibleSys, Col_Visible, Col_Quick, Col_Text, Col_Value, UserNotCanChang, "
                          "UserNotCanChang2, IdenGuid") +
           kCRLF + QStringLiteral("From QmDBSetQuery") + kCRLF + QStringLiteral("Where DBName=") + SQLQuote(Alias) +
           QStringLiteral(" and Col_VisibleSys=1");
    if (Visible <= 1)
        sql += QStringLiteral(" and Col_Visible=") + QString::number(Visible);
    return sql + kCRLF + QStringLiteral("Order By Col_Index, Col_Field, IdenCol");
}

// Loads the field rows of Alias into Companion, replacing whatever it held. With a remote server
// the stored procedure GetStruField delivers them for the given version name and language; without
// one the select from BuildStruFieldSQL is used.
void OpenStruField(TDataSetQm *Companion, const QString &Alias)
{
    QString sql;
    if (Companion->RemoteServer)
        sql = QStringLiteral("Execute GetStruField %1,%2,%3")
                  .arg(SQLQuote(Alias), SQLQuote(VerName), SQLQuote(QString::number(MyLocale.LangID)));
    else
        sql = BuildStruFieldSQL(Alias);
    // The companion is closed first so that Open runs the new statement instead of keeping the
    // rows of the previous alias.
    Companion->Close();
    Companion->SetCommandText(sql);
    Companion->Open();
}

// Loads the condition rows of Alias into Companion. The choice between procedure and select
// follows MyLocale.isOnline here, not the companion's RemoteServer as in OpenStruField.
void OpenStruFilter(TDataSetQm *Companion, const QString &Alias)
{
    // An alias the caller has already set is kept; the default is filled in only where there is
    // none.
    if (Companion->QmAlias().isEmpty())
        Companion->setQmAlias(kStruFilterAlias);
    QString sql;
    if (MyLocale.isOnline) {
        sql = QStringLiteral("Execute GetStruFilter %1, %2, %3")
                  .arg(SQLQuote(Alias), SQLQuote(VerName), QString::number(MyLocale.LangID));
    } else {
        // The caption of the session language is returned under the name Col_Caption, so readers
        // of the rows need not know the language. With LangID 1033 the select holds
        // "Col_Caption1033 as Col_Caption".
        const QString caption = MyLocale.LangID == DefaultLangID
                                    ? QStringLiteral("Col_Caption")
                                    : QStringLiteral("Col_Caption") + QString::number(MyLocale.LangID);
        sql = QStringLiteral("SELECT DBNAME, Col_Index,Col_ProjectName,") + caption + QStringLiteral(" as Col_Caption,") +
              kCRLF + QStringLiteral("Col_Caption1033, Col_Caption1028, Col_Field, col_FieldType, ") + kCRLF +
              QStringLiteral("Col_QryType, Col_Quick,Col_Level, Col_ISOR, Col_PickList, Col_PickList1033, "
                             "Col_PickList1028,") +
              kCRLF + QStringLiteral("Col_KeyList, Col_ControlType, Col_Text, Col_Value, UserNotCanChang,") + kCRLF +
              QStringLiteral("UserNotCanChang2, Col_GroupCase, IDENCOL, IDENGUID From QmDBSetQuery ") + kCRLF +
              QStringLiteral("Where DBName=") + SQLQuote(Alias) +
              QStringLiteral(" and Col_ProjectName='Default' and Col_VisibleSys=1 and Col_Visible=1") + kCRLF +
              QStringLiteral("Order By Col_Index,Col_Field,IdenCol");
    }
    Companion->Close();
    Companion->SetCommandText(sql);
    Companion->Open();
    Companion->setIndexFieldNames(QStringLiteral("Col_Index"));
    // Drops the field rows that belonged to the companion's earlier contents; its StruField()
    // builds them again when next asked.
    Companion->setStruField(nullptr);
}

// Closing the field companion is what makes the change take effect: StruField() reopens an
// inactive companion with the alias current at that moment. Setting the same alias again returns
// early and so costs no reload.
void TDataSetQm::setQmAlias(const QString &alias)
{
    if (alias == m_alias)
        return;
    m_alias = alias;
    if (m_struField)
        m_struField->Close();
}

// Creates the field companion on first use and opens it whenever it is found closed, so callers
// get an open set without preparing anything. m_struField can be null again later, through
// setStruField(nullptr) or because a companion was destroyed elsewhere.
TDataSetQm *TDataSetQm::StruField()
{
    if (!m_struField) {
        // Companions are datasets of this same class and could ask for companions of their own.
        // Those named StruField or StruFilter use the shared global set when it exists, rather
        // than creating a further one.
        if (same(Name(), QStringLiteral("StruField")) && SQLStruField) {
            m_struField = SQLStruField;
        } else if (same(Name(), QStringLiteral("StruFilter")) && SQLStruFilter) {
            m_struField = SQLStruFilter;
        } else {
            m_struField = new TDataSetQm(this, QStringLiteral("StruField"));
        }
        m_struField->setQmAlias(kStruFieldAlias);
        bindLikeSQLStruField(m_struField);
    }
    if (!m_struField->Active())
        OpenStruField(m_struField, m_alias);
    return m_struField;
}

// Replaces the companion, or drops it when given null; the next StruField() call then creates a
// new one. The parent of the new companion is not changed, so it is freed with a later replacement
// only if this dataset is already its parent.
void TDataSetQm::setStruField(TDataSetQm *companion)
{
    // Without this test, setting the current companion again would free it and then store the
    // dangling pointer.
    if (companion == m_struField.data())
        return;
    dropCompanion(m_struField, this);
    m_struField = companion;
}

// The condition rows, created and opened on demand in the same way as StruField(), but with no
// shared set to fall back on.
TDataSetQm *TDataSetQm::StruFilter()
{
    if (!m_struFilter) {
        m_struFilter = new TDataSetQm(this, QStringLiteral("StruFilter"));
        m_struFilter->setQmAlias(kStruFilterAlias);
        bindLikeSQLStruField(m_struFilter);
    }
    if (!m_struFilter->Active())
        OpenStruFilter(m_struFilter, m_alias);
    return m_struFilter;
}

// Follows the ownership rule of setStruField: the old companion is freed only when this dataset is
// its parent.
void TDataSetQm::setStruFilter(TDataSetQm *companion)
{
    if (companion == m_struFilter.data())
        return;
    dropCompanion(m_struFilter, this);
    m_struFilter = companion;
}

// Takes the first caption that is not empty: the user's own, that of the session language, the
// plain one, and at last the display label of the field itself. An unknown field gives an empty
// text. The search moves the current row of the field companion.
QString TDataSetQm::GetStruFieldCaption(const QString &SFieldName)
{
    QString result;
    TDataSetQm *stru = StruField();
    db::LocateOptions nocase;
    nocase.caseInsensitive = true;
    if (stru->FindField(QStringLiteral("Col_Name")) &&
        stru->Locate(QStringLiteral("Col_Name"), db::Variant(SFieldName), nocase)) {
        result = text(*stru, QStringLiteral("Col_CaptionUser"));
        if (result.isEmpty())
            result = text(*stru, languageColumn(QStringLiteral("Col_Caption")));
        if (result.isEmpty())
            result = text(*stru, QStringLiteral("Col_Caption"));
    }
    if (result.isEmpty()) {
        const db::Field *f = FindField(SFieldName);
        return f ? f->displayLabel() : QString();
    }
    // Traditional characters are produced from the dictionary captions; a display label has
    // already been returned above as it stands.
    return MyLocale.ChineseTrad ? ToTraditional(result) : result;
}

// Writes one condition into the row of SFieldName, completing the text from the value or the value
// from the text where the row has a pick list. Nothing happens when no row matches.
void TDataSetQm::UpdateStruFilter(const QString &SFieldName, QString SText, QString SValue, const QString &SQryType,
                                  bool ISOR, qint8 FLevel)
{
    // A condition set holds the rows itself, so it is updated directly; an ordinary dataset passes
    // the change to its StruFilter().
    const bool isConditionSet =
        same(m_alias, kStruFilterAlias) || (parent() && parent()->inherits("TQmQueryExp"));
    TDataSetQm *target = isConditionSet ? this : StruFilter();
    db::LocateOptions nocase;
    nocase.caseInsensitive = true;
    if (!target->Locate(QStringLiteral("Col_Field"), db::Variant(SFieldName), nocase)) {
        // Conditions usually name the field with its table: "Hpdan.Hpbh".
        target->FilterEnable(QStringLiteral("Col_Field Like ") +
                             SQLQuote(QStringLiteral("%.") + SFieldName.trimmed()));
        target->First();
    }
    // The guard removes the filter on each way out, including the early return and the exception
    // below; otherwise the set would stay narrowed to this one field.
    const auto filterOff = qScopeGuard([target] { target->FilterDisable(); });
    if (target->IsEmpty())
        return;

    const QString pickList = text(*target, QStringLiteral("Col_PickList"));
    // Splitting an empty text yields one empty entry, so with no key list position 0 is still in
    // range and gives an empty value.
    const QStringList keys = text(*target, QStringLiteral("Col_KeyList")).split(QLatin1Char(';'));
    target->Edit();
    // A text without a value is read as a zero-based position in the pick list. With picks
    // "No;Yes" and keys "N;Y", the text "1" becomes "Yes" and the value "Y". The two lists are
    // checked separately because their lengths may differ.
    if (!SText.isEmpty() && SValue.isEmpty() && !pickList.isEmpty()) {
        bool ok = false;
        const int pos = SText.trimmed().toInt(&ok);
        if (!ok)
            throw db::DataSetError(QStringLiteral("'%1' is not a valid integer value").arg(SText));
        const QStringList picks = pickList.split(QLatin1Char(';'));
        if (pos >= 0 && pos < picks.size())
            SText = picks[pos];
        if (pos >= 0 && pos < keys.size())
            SValue = keys[pos];
    } else if (SText.isEmpty() && !SValue.isEmpty() && !pickList.isEmpty()) {
        // The opposite direction: with keys "N;Y" the value "Y" is at position 1 and fetches the
        // second caption. The match is exact, including case; an unknown value leaves the text
        // empty.
        const qsizetype pos = keys.indexOf(SValue);
        if (pos >= 0) {
            const QStringList picks =
                text(*target, languageColumn(QStringLiteral("Col_PickList"))).split(QLatin1Char(';'));
            if (pos < picks.size())
                SText = MyLocale.ChineseTrad ? ToTraditional(picks[pos]) : picks[pos];
        }
    }
    // An empty query type means that the row keeps the one it has.
    if (!SQryType.isEmpty())
        target->SetFieldValue(QStringLiteral("Col_QryType"), SQryType.trimmed());
    target->SetFieldValue(QStringLiteral("Col_Text"), SText);
    target->SetFieldValue(QStringLiteral("Col_Value"), SValue);
    if (text(*target, QStringLiteral("Col_FieldType")).endsWith(QStringLiteral("datetime"), Qt::CaseInsensitive) &&
        !text(*target, QStringLiteral("Col_ControlType")).isEmpty())
        target->SetFieldValue(QStringLiteral("Col_ControlType"), QString());
    if (target->FindField(QStringLiteral("Col_Level")))
        target->SetFieldValue(QStringLiteral("Col_Level"), int(FLevel));
    target->SetFieldValue(QStringLiteral("Col_ISOR"), ISOR);
    // The local select of OpenStruFilter has no Col_Visible column, hence the test for the field
    // before it is read.
    if (target->FindField(QStringLiteral("Col_Visible")) && !target->GetFieldValue(QStringLiteral("Col_Visible")).toBool())
        target->SetFieldValue(QStringLiteral("Col_Visible"), true);
}
