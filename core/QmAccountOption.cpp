/*
 * Keeps account options in one cached dataset, where a row is found by option name and user. The
 * typed getters convert the text that GetOptionStr finds; SetOption writes to the server, then to
 * the cache, then has the session snapshot rebuilt, which CopyAccountOptions fills from the same
 * cache. Also here are the lookup of a query set's SQL and the writing of operation log entries.
 */
#include "core/QmAccountOption.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSession.h"
#include "core/SysDataFx.h"
#include "core/SysDataSets.h"

#include <memory>

namespace {

// Gives null when the dataset is missing or closed, which the callers treat as having no options.
TDataSetQm *cache()
{
    TDataSetQm *ds = SysDataSet(QStringLiteral("SqlAccountOption"));
    if (!ds || !ds->Active())
        return nullptr;
    // A row left in edit by SetOption goes into the local change log now.
    if (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert)
        ds->Post();
    return ds;
}

// Both key columns are compared without regard to case. A hit moves the cache's cursor to the row,
// which the callers then read or edit.
bool locate(TDataSetQm *ds, const QString &OptionName, const QString &UserID)
{
    db::LocateOptions nocase;
    nocase.caseInsensitive = true;
    return ds->Locate(QStringLiteral("OptionName;zdrbh"), {db::Variant(OptionName), db::Variant(UserID)}, nocase);
}

} // namespace

namespace qmoption {

// Blanks around the number are allowed: " 42 " gives 42, while "12.5", an empty text or a number
// too large for int gives Default.
int toInt(const QString &text, int Default)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : Default;
}

double toFloat(const QString &text, double Default)
{
    bool ok = false;
    QString t = text.trimmed();
    t.replace(MyLocale.FormatSettings.DecimalSeparator, QLatin1Char('.'));
    const double v = t.toDouble(&ok);
    return ok ? v : Default;
}

bool toBool(const QString &text, bool Default)
{
    if (text.isEmpty())
        return Default;
    return IsTrueText(text);
}

} // namespace qmoption

// Default stands in only for a missing row; a row with an empty value returns the empty text.
QString GetOptionStr(const QString &OptionName, const QString &UserID, const QString &Default)
{
    TDataSetQm *ds = cache();
    if (!ds || !locate(ds, OptionName, UserID))
        return Default;
    return ds->GetFieldValue(QStringLiteral("OptionValue")).toString();
}

int GetOptionInt(const QString &OptionName, const QString &UserID, int Default)
{
    // No text default is passed on, so a missing row arrives as empty text, fails the conversion
    // and gives Default.
    return qmoption::toInt(GetOptionStr(OptionName, UserID), Default);
}

double GetOptionFloat(const QString &OptionName, const QString &UserID, double Default)
{
    return qmoption::toFloat(GetOptionStr(OptionName, UserID), Default);
}

bool GetOptionBool(const QString &OptionName, const QString &UserID, bool Default)
{
    return qmoption::toBool(GetOptionStr(OptionName, UserID), Default);
}

void SetOption(const QString &OptionName, const QString &OptionValue, const QString &UserID)
{
    ExecSQL(QStringLiteral("Execute ") + QStringLiteral(" dbo.SaveAccountOption :P1, :P2, :P3"),
            {db::Variant(OptionName), db::Variant(OptionValue), db::Variant(UserID)});
    TDataSetQm *ds = cache();
    if (!ds)
        return;
    // Either branch leaves the row open for the value set below; the next cache() call posts it.
    if (locate(ds, OptionName, UserID)) {
        ds->Edit();
    } else {
        ds->Append();
        ds->SetFieldValue(QStringLiteral("OptionName"), OptionName);
        ds->SetFieldValue(QStringLiteral("zdrbh"), UserID);
        if (ds->FindField(QStringLiteral("IdenGuid")))
            ds->SetFieldValue(QStringLiteral("IdenGuid"), NewGuid());
    }
    // Saved on the server already: the row stays in the local change log only.
    ds->SetFieldValue(QStringLiteral("OptionValue"), OptionValue);
    // Renewing runs CopyAccountOptions, whose cache() call posts the row left open above, so the
    // new snapshot already holds the new value.
    if (QmApplication)
        QmApplication->RenewSession();
}

void CopyAccountOptions(TQmSession &session)
{
    TDataSetQm *ds = cache();
    if (!ds)
        return;
    // A clone cursor, so that the cache's own position (a locate in flight) stays.
    TDataSetQm rows;
    rows.CloneCursor(*ds);
    const db::Field *name = rows.FindField(QStringLiteral("OptionName"));
    const db::Field *user = rows.FindField(QStringLiteral("zdrbh"));
    const db::Field *value = rows.FindField(QStringLiteral("OptionValue"));
    if (!name || !user || !value)
        return;
    for (rows.First(); !rows.Eof(); rows.Next())
        session.SetOptionText(name->asString(), user->asString(), value->asString());
}

QString GetDataSetSortOption(const db::DataSet *DataSet)
{
    if (!DataSet)
        return {};
    // Owner "SaleForm" and dataset "Lines" give "SaleForm.Lines.Sort"; without a parent the name
    // starts with the dot.
    QString owner;
    if (const auto *qm = dynamic_cast<const TDataSetQm *>(DataSet); qm && qm->parent())
        owner = qm->parent()->objectName();
    return GetOptionStr(owner + QLatin1Char('.') + DataSet->Name() + QStringLiteral(".Sort"));
}

QString GetDBSetSQL(const TDataSetQm *DataSet)
{
    if (!DataSet || DataSet->QmAlias().isEmpty())
        return {};
    // A dataset of its own, so the caller's one is not disturbed.
    auto ds = std::make_unique<TDataSetQm>();
    ds->ProviderName = DefaultProviderName;
    ds->RemoteServer = DefaultRemoteServer;
    ds->SQLGet(QStringLiteral("Select DBSQL From QmDBSetInfo Where dbname= ") + SQLQuote(DataSet->QmAlias()));
    const QString sql = ds->IsEmpty() ? QString() : ds->GetFieldValue(QStringLiteral("DBSQL")).toString();
    ds->Close();
    return sql;
}

void WriteSysLog(const QString &LogDesc, const QString &LogType, const QString &LogModule, const QString &BillNo,
                 const QString &LinkGuid)
{
    // Without an account set, a connection or a proxy the entry is dropped silently, so callers
    // need no check of their own.
    if (!MyLocale.isOnline || MyLocale.AccountDataBase.isEmpty() || !DBSrvProxy)
        return;
    if (!SysData || !SysData->RODataSnapConnection.Channel())
        return;
    DBSrvProxy->Log(LogDesc, LogType, LogModule, BillNo, LinkGuid);
}
