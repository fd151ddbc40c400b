/*
 * Supplies the payment methods and accounts to a money bill and works out which account a method
 * brings. The datasets belong to the bill and the data sources to this struct. Open fills the
 * lists, Bind hangs the combos on them, and AccountOf looks in the methods, so it finds a method's
 * account only after Open.
 */
#include "trade/MoneyLists.h"

#include "components/edits/DBComboBoxQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSession.h"
#include "core/SharedLists.h"

TMoneyLists::TMoneyLists(QObject *owner)
    : SqlFkFs(new TDataSetQm(owner, QStringLiteral("SqlFkFs"))),
      SqlAccount(new TDataSetQm(owner, QStringLiteral("SqlAccount"))),
      DatFkfs(std::make_unique<TDataSourceQm>()),
      DatAccount(std::make_unique<TDataSourceQm>())
{
    SqlFkFs->SetCommandText(QStringLiteral("select * from item_fkfs"));
    SqlAccount->SetCommandText(QStringLiteral("select * from item_account"));
    DatFkfs->setDataSet(SqlFkFs);
    DatAccount->setDataSet(SqlAccount);
}

TMoneyLists::~TMoneyLists() = default;

void TMoneyLists::Open()
{
    // An open shared list replaces the methods on each call; without one they are read from the
    // database only once.
    if (TDataSetQm *shared = TSharedLists().PaymentMethods(); shared && shared->Active())
        SqlFkFs->SetData(shared->Data());
    else if (!SqlFkFs->Active())
        SqlFkFs->Open();
    if (!SqlAccount->Active())
        SqlAccount->Open();
}

void TMoneyLists::Bind(TDBLookupComboboxQm *method, TDBLookupComboboxQm *account)
{
    for (auto [combo, source, list] : {std::tuple{method, DatFkfs.get(), "ItemName;J_MAXJE"},
                                       std::tuple{account, DatAccount.get(), "ItemName;acctype"}}) {
        // A bill with only one of the two combos passes null for the other.
        if (!combo)
            continue;
        combo->KeyField = QStringLiteral("ItemName");
        combo->ListField = QLatin1String(list);
        combo->setListSource(source);
    }
}

QString TMoneyLists::AccountOf(const QString &method, const QString &ownAccounts) const
{
    const QString restricted = ownAccounts.trimmed();
    // The user's own accounts win over the method: "A;B" gives A, whatever method was chosen.
    if (!restricted.isEmpty())
        return restricted.section(u';', 0, 0).trimmed();
    if (SqlFkFs->Active() && !method.isEmpty()) {
        const db::Variant account = SqlFkFs->Lookup(QStringLiteral("ItemName"), db::Variant(method), QStringLiteral("AccName"));
        // An unknown method, or one without an account, falls through to the empty string.
        if (!account.isNull())
            return account.toString();
    }
    return QString();
}

QString CustomerPartnerCondition(const TQmSession &session)
{
    QString w = QStringLiteral("KhdanEx.ItemType>=5");
    // Types 5 to 9 always pass. From 10 on, a row passes only if CkType lists its code under the
    // user's branch RgCkbh1.
    if (session.App.RgCkType > 0)
        w += QStringLiteral(" and ")
             + QStringLiteral("(KhdanEx.ItemType<10 or Exists(Select IdenCol From CkType Where KhdanEx.Itembh=CkType.Key_ "
                              "and CkType.Parent=%1))")
                   .arg(SQLQuote(session.App.RgCkbh1));
    return w;
}
