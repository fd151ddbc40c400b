/*
 * Fills an address combo from a customer's address rows and writes the chosen address back into a
 * bill's header. Load keeps two lists in step, the visible texts and KeyItems with the codes, and
 * Take reads the code back from the combo. Both reach the header through the same column handles,
 * so they work on any header that has these columns. Load has to run again when the header moves
 * to another customer, since it reads the customer once per call.
 */
#include "trade/CustomerAddresses.h"

#include "components/edits/DBComboBoxQm.h"
#include "core/QmSession.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/FieldHandle.h"
#include "trade/SalesTerms.h"

#include <QSignalBlocker>
#include <tuple>

namespace customeraddr {

namespace {

// The columns the sales families' headers and the customer's address rows
// have alike: the address code, the customer, the address and its contacts.
struct AddressColumns
{
    fields::Text AddrBh{"AddrBh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Address{"Address"};

    explicit AddressColumns(const db::DataSet &rows) { fields::bindAll(rows, std::tie(AddrBh, ItemBh, Address)); }
};

}  // namespace

// A user barred from customer data leaves before the combo is touched, while a header without a
// customer leaves it emptied.
void Load(TDBComboBoxQm *combo, const TDataSetQm &header, const TQmSession &session)
{
    if (!combo || session.App.PrHideCustomer || !header.Active())
        return;
    const AddressColumns head(header);
    const QString chosen = header.IsEmpty() ? QString() : head.AddrBh.text();
    // Clearing and refilling would otherwise signal a change of choice, and a handler calling Take
    // could overwrite the header's address.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->KeyItems.clear();
    const QString customer = header.IsEmpty() ? QString() : head.ItemBh.text();
    if (customer.isEmpty())
        return;
    TDataSetQm rows(nullptr, QStringLiteral("KhdanAddr"));
    OpenSQL(QStringLiteral("Execute ") + QStringLiteral("GetKhdanAddr ") + SQLQuote(customer), {}, &rows);
    const AddressColumns address(rows);
    // Widths come from the columns themselves; 20 and 200 stand in when the result lacks them.
    const int codeSize = address.AddrBh ? address.AddrBh->size() : 20;
    const int addressSize = address.Address ? address.Address->size() : 200;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString code = address.AddrBh.text();
        combo->addItem(salesterms::PadFieldText(code, codeSize) + u' '
                       + salesterms::PadFieldText(address.Address.text(), addressSize));
        combo->KeyItems << code;
    }
    rows.Close();
    // A code no longer among the rows gives -1, which leaves nothing selected; the header keeps
    // its code.
    combo->setCurrentIndex(int(combo->KeyItems.indexOf(chosen)));
}

void Take(TDBComboBoxQm *combo, TDataSetQm &header)
{
    combo->setToolTip(combo->currentText().trimmed());
    const QString code = combo->Value();
    const AddressColumns head(header);
    // Choosing the same code again changes nothing, so contacts edited by hand in the header
    // survive.
    if (code == head.AddrBh.text())
        return;
    if (header.State() == db::DataSetState::Browse)
        header.Edit();
    head.AddrBh.set(code);
    const QString customer = head.ItemBh.text();
    TDataSetQm row(nullptr, QStringLiteral("Address"));
    // An address code is looked up together with its customer, so the same code under another
    // customer is not taken.
    if (code.isEmpty())
        OpenSQL(QStringLiteral("SELECT Address,Lxr,Tel,Fax,SJ From Khdan Where Itembh =:P1"), {customer}, &row);
    else
        OpenSQL(QStringLiteral("SELECT KhdanAddr.Address,KhdanAddr.Lxr,KhdanAddr.Tel, KhdanAddr.Fax, KhdanAddr.SJ From KhdanAddr ")
                    + QStringLiteral("\r\n")
                    + QStringLiteral("INNER JOIN Khdan ON KhdanAddr.LinkGuid = Khdan.IdenGuid Where Khdan.Itembh=:P1 and KhdanAddr.Addrbh=:P2"),
                {customer, code}, &row);
    // Columns the header lacks are skipped. If no row was found the fields are emptied, so the old
    // address does not stay beside the new code.
    for (const char *name : {"Address", "Lxr", "Tel", "Fax", "SJ"})
        if (db::Field *f = header.FindField(QLatin1String(name)))
            f->setValue(row.IsEmpty() ? db::Variant(QString()) : row.GetFieldValue(QLatin1String(name)));
}

}  // namespace customeraddr
