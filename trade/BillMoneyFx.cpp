/*
 * Builds and runs the money bills from the TMoneySide that each subclass returns from Side(): it
 * decides which header edits exist, whether lines are shown and which defaults apply. Lists
 * supplies the account that belongs to a settlement method, both for a new bill and when the
 * method changes. SqlPayout holds the items of the side's kind; it feeds the item column's pick
 * list and gives a line its default amount. The Head, Lines and Payout handles are bound when
 * their data sets open, so they are used only after that.
 */
#include "trade/BillMoneyFx.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"
#include "platform/grid/GridColumn.h"

#include <QLabel>

namespace {

using X = TBillMoneyFx;
using kit::into;
using kit::plain;


}  // namespace

TBillMoneyFx::TBillMoneyFx(QWidget *owner)
    : TQmBillStock(owner), Lists(this), SqlPayout(new TDataSetQm(this, QStringLiteral("SqlPayout")))
{
    SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
    QmDeltailPickField = QStringLiteral("ItemName");
    // Bound on each opening, because the column setup closes and reopens this data set.
    SqlPayout->AfterOpen = [this](db::DataSet &) { Payout.Bind(*SqlPayout); };
}

TBillMoneyFx::~TBillMoneyFx() = default;

void TBillMoneyFx::SetupUi()
{
    TQmBillStock::SetupUi();
    const TMoneySide &side = Side();
    // No partner and no tax: the money is the firm's own.
    for (TDBEditQm *e : {DBEditItembh, DBEditItemmc})
        if (e)
            e->setDataField(QString());
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelItembh, DBEditItembh, DBEditItemmc, QmLabelTaxRate,
                                                       DBEditTaxRate, DBComboBoxTaxType})
        if (w)
            w->hide();
    if (QmLabelCkmc)
        QmLabelCkmc->setText(QString::fromUtf8(side.branchCaption));
    // The captions decide the rows: a side with no method but both accounts and an amount gets
    // four, namely the two accounts, the amount and the note number.
    std::vector<kit::FieldRow<X>> header;
    if (side.methodCaption)
        header.push_back({"QmLabelFkfs", side.methodCaption, plain<QLabel>, "DBLookupBoxFkfs", into<&X::DBLookupBoxFkfs>,
                          "Fkfs", 1, 110});
    header.push_back({"QmLabelAccName", side.accountCaption, plain<QLabel>, "DBLookupBoxAccName",
                      into<&X::DBLookupBoxAccName>, "AccName", 1, 150});
    if (side.accountToCaption)
        header.push_back({"QmLabelAccNameTo", side.accountToCaption, plain<QLabel>, "DBLookupBoxAccNameTo",
                          into<&X::DBLookupBoxAccNameTo>, "accnameto", 1, 150});
    if (side.amount) {
        header.push_back({"QmLabelJEFK", "金额", plain<QLabel>, "DBEditJEFK", into<&X::DBEditJEFK>, "j_jefk", 1, 100});
        header.push_back({"QmLabelNoteCode", "票号", plain<QLabel>, "DBEditNoteCode", into<&X::DBEditNoteCode>, "notecode",
                          1, 110});
    }
    // Build fills the edit pointers, so it has to run before Lists.Bind reads them. An edit whose
    // caption is nullptr is not built and its pointer stays null.
    kit::Build(*this, BillPlaces(), {.header = header});
    Lists.Bind(DBLookupBoxFkfs, DBLookupBoxAccName);
    Lists.Bind(nullptr, DBLookupBoxAccNameTo);
    if (!side.lines) {
        DBGridQm1->hide();
        QmDeltailPickField.clear();
        if (QmBtnDelete)
            QmBtnDelete->hide();
    }
}

void TBillMoneyFx::FormCreate(QObject *Sender)
{
    Lists.Open();
    // Only the command is set here; the items are read when the grid columns are set up.
    if (const char *kind = Side().payoutKind)
        SqlPayout->SetCommandText(QStringLiteral("select * From item_Payout Where ItemType=%1 Order by ItemName")
                                      .arg(SQLQuote(QString::fromUtf8(kind))));
    // A bill without a line table keeps its line dataset apart from the header.
    if (SqlDetail->QmAlias().isEmpty())
        SqlDetail->setQmParentDataSet(nullptr);
    TQmBillStock::FormCreate(Sender);
}

void TBillMoneyFx::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // The handles are bound before the base handler runs, so they are ready if it touches these
    // fields.
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
    if (Side().methodCaption)
        SqlMaster->SetFieldDefaultEvent(Head.Fkfs.name(), false);
}

void TBillMoneyFx::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    const TMoneySide &side = Side();
    // Without a method option the method and account stay as the base class left them.
    if (!side.methodOption)
        return;
    const QString method = Session().OptionText(QLatin1String(side.methodOption));
    Head.Fkfs.set(method);
    Head.AccName.set(Lists.AccountOf(method, side.userAccounts ? Session().App.RgAccName : QString()));
}

// A settlement method brings its account.
void TBillMoneyFx::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlMasterFieldChange(Sender);
    if (Side().methodCaption && Head.Fkfs.is(Sender))
        Head.AccName.set(Lists.AccountOf(Sender.asString(), Side().userAccounts ? Session().App.RgAccName : QString()));
}

void TBillMoneyFx::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    SqlDetail->SetFieldDefaultEvent(Lines.ItemName.name(), false);
    // Done after the base handler, so a change handler attached there is dropped as well.
    if (db::Field *amount = Lines.J_JE.field())
        amount->OnChange = nullptr;
}

// An item brings its default amount to a line that has none; no other line
// calculation runs on these bills.
void TBillMoneyFx::SqlDetailFieldChange(db::Field &Sender)
{
    // The base handler is deliberately not called, and a change to another field ends here.
    if (!Lines.ItemName.is(Sender))
        return;
    const QString item = Sender.asString();
    // An amount already entered is kept: with a default of 200, a line at 0 becomes 200, while a
    // line at 50 stays 50.
    if (item.isEmpty() || fields::num(*SqlDetail, "J_JE") != 0 || !SqlPayout->Active())
        return;
    // The Payout handles read the current row, so the walk moves the cursor of SqlPayout. The
    // first item with exactly this name wins, and an unknown name leaves the amount at 0.
    for (SqlPayout->First(); !SqlPayout->Eof(); SqlPayout->Next())
        if (Payout.ItemName.text() == item) {
            Lines.J_JE.set(fields::num(Payout.J_Defaje));
            return;
        }
}

void TBillMoneyFx::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    if (!Side().payoutKind)
        return;
    SetLineColumnReadOnly(QStringLiteral("J_JE"), false);
    if (grid::GridColumn *c = LineColumn(QStringLiteral("ItemName"))) {
        // Closing first makes Open read the items anew, so the pick list shows the current ones.
        if (SqlPayout->Active())
            SqlPayout->Close();
        SqlPayout->Open();
        QStringList names;
        for (SqlPayout->First(); !SqlPayout->Eof(); SqlPayout->Next())
            names << Payout.ItemName.text();
        c->pickList = names;
        c->dropDownRows = 14;
        DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("ItemName")));
    }
}
