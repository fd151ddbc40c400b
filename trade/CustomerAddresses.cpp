#include "trade/CustomerAddresses.h"

#include "components/edits/DBComboBoxQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "trade/SalesTerms.h"

#include <QSignalBlocker>

namespace customeraddr {

void Load(TDBComboBoxQm *combo, const TDataSetQm &header)
{
    if (!combo || (QmApplication && QmApplication->PrHideCustomer) || !header.Active())
        return;
    const QString chosen = header.IsEmpty() ? QString() : header.GetFieldValue(QStringLiteral("AddrBh")).toString();
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->KeyItems.clear();
    const QString customer = header.IsEmpty() ? QString() : header.GetFieldValue(QStringLiteral("ItemBh")).toString();
    if (customer.isEmpty())
        return;
    TDataSetQm rows(nullptr, QStringLiteral("KhdanAddr"));
    OpenSQL(QStringLiteral("Execute ") + QStringLiteral("GetKhdanAddr ") + SQLQuote(customer), {}, &rows);
    const int codeSize = rows.FindField(QStringLiteral("AddrBh")) ? rows.FieldByName(QStringLiteral("AddrBh")).size() : 20;
    const int addressSize = rows.FindField(QStringLiteral("Address")) ? rows.FieldByName(QStringLiteral("Address")).size() : 200;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString code = rows.GetFieldValue(QStringLiteral("AddrBh")).toString();
        combo->addItem(salesterms::PadFieldText(code, codeSize) + u' '
                       + salesterms::PadFieldText(rows.GetFieldValue(QStringLiteral("Address")).toString(), addressSize));
        combo->KeyItems << code;
    }
    rows.Close();
    combo->setCurrentIndex(int(combo->KeyItems.indexOf(chosen)));
}

void Take(TDBComboBoxQm *combo, TDataSetQm &header)
{
    combo->setToolTip(combo->currentText().trimmed());
    const QString code = combo->Value();
    if (code == header.GetFieldValue(QStringLiteral("AddrBh")).toString())
        return;
    if (header.State() == db::DataSetState::Browse)
        header.Edit();
    header.FieldByName(QStringLiteral("AddrBh")).setValue(code);
    const QString customer = header.GetFieldValue(QStringLiteral("ItemBh")).toString();
    TDataSetQm row(nullptr, QStringLiteral("Address"));
    if (code.isEmpty())
        OpenSQL(QStringLiteral("SELECT Address,Lxr,Tel,Fax,SJ From Khdan Where Itembh =:P1"), {customer}, &row);
    else
        OpenSQL(QStringLiteral("SELECT KhdanAddr.Address,KhdanAddr.Lxr,KhdanAddr.Tel, KhdanAddr.Fax, KhdanAddr.SJ From KhdanAddr ")
                    + QStringLiteral("\r\n")
                    + QStringLiteral("INNER JOIN Khdan ON KhdanAddr.LinkGuid = Khdan.IdenGuid Where Khdan.Itembh=:P1 and KhdanAddr.Addrbh=:P2"),
                {customer, code}, &row);
    for (const char *name : {"Address", "Lxr", "Tel", "Fax", "SJ"})
        if (db::Field *f = header.FindField(QLatin1String(name)))
            f->setValue(row.IsEmpty() ? db::Variant(QString()) : row.GetFieldValue(QLatin1String(name)));
}

}  // namespace customeraddr
