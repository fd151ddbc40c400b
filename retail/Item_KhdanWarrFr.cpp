/*
 * Runs the after-sales list, one row per goods sold. Rows are entered in the inherited list or
 * made from picked delivery lines, which AppendFromLines posts one by one. The three select boxes
 * fill further columns of the current row once their text is set, and a double click steps State
 * or Satisfy to its next key. SqlItemAfterOpen binds Row at each open, and painting and linking
 * then read the current record through it.
 */
#include "retail/Item_KhdanWarrFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmPubUtilsText.h"
#include "core/QmServerClock.h"
#include "core/QmSession.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/db/Variant.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "retail/NumberRun.h"
#include "platform/grid/DataGrid.h"

#include <QBoxLayout>

namespace {

using Form = TItem_KhdanWarr;

const kit::LookupRow<Form> kLookups[] = {
    {"QmSelectBoxItemBh", &Form::QmSelectBoxItemBh, "Khdan", "ItemBh", "Itemmc", "KhdanSelect", "ItemBh"},
    {"QmSelectBoxHpbh", &Form::QmSelectBoxHpbh, "Hpdan", "hpbh", "UnitBarcode", "HpdanSelect", "Hpbh"},
    {"QmSelectBoxYwbh", &Form::QmSelectBoxYwbh, "RydanMx", "Rybh", "Rymc", "RYDANSELECT", "Ywbh"},
};

const kit::ButtonRow<Form> kButtons[] = {
    {"QmBtnLinkBill", "关联销售单", kit::into<&Form::QmBtnLinkBill>, kit::NotDefault},
};

const char *const kLineSelection = "XSTHSELECTXS";

}  // namespace

// Only the last key is read, so the keys are taken to run 0, 1, 2 and on without gaps. With those
// three keys a Current of 1 gives 2, while 2 or more gives 0. With no keys, or a last key that is
// not a number, the result is just Current + 1.
int NextKeyOf(const QStringList &Keys, int Current)
{
    if (Keys.isEmpty())
        return Current + 1;
    bool ok = false;
    const int last = Keys.back().trimmed().toInt(&ok);
    if (ok && Current >= last)
        return 0;
    return Current + 1;
}

TItem_KhdanWarr::TItem_KhdanWarr(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("客户售后管理"));
}

// SqlItem, the grid and the top panel come from the base, so its SetupUi runs first. The boxes and
// the link button must exist before their handlers are attached. The bar index of QmBtnPrint is
// passed as the place for the new button.
void TItem_KhdanWarr::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("KhdanWarr"));
    kit::Lookups(*this, kLookups);
    auto *bar = qobject_cast<QBoxLayout *>(QmPanelTop->layout());
    kit::Buttons(*this, kButtons, {QmPanelTop, bar, bar->indexOf(QmBtnPrint)});
    QmBtnLinkBill->OnClick = [this](QObject *) { ShownIfRefused([this] { QmBtnLinkBillClick(); }); };
    QmSelectBoxItemBh->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxItemBhSetTextAfter(f, t); };
    QmSelectBoxHpbh->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxHpbhSetTextAfter(f, t); };
    QmSelectBoxYwbh->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxYwbhSetTextAfter(f, t); };
    DBGridQm1->OnGetCellParams = [this](TDBGridQm &, int, db::Field *f, grid::CellParams &p) { DBGridQm1GetCellParams(f, p); };
}

void TItem_KhdanWarr::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    // Bound before the base handler, so whatever that handler sets off already finds Row on this
    // dataset.
    Row.Bind(*SqlItem);
    TQmItemData::SqlItemAfterOpen(DataSet);
    for (TQmSelectBox *box : {QmSelectBoxItemBh, QmSelectBoxHpbh, QmSelectBoxYwbh})
        box->setFocusControl(DBGridQm1);
}

void TItem_KhdanWarr::SqlItemNewRecord(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemNewRecord(DataSet);
    // RgCkbh1 may hold several values parted by semicolons; the first is the default, so "01;02"
    // gives 01.
    SqlItem->SetFieldValue(QStringLiteral("Ckbh"), Session().App.RgCkbh1.split(u';').value(0));
    StampUserTime(SqlItem, QmServerTime());
}

void TItem_KhdanWarr::DBGridQm1DblClick(QObject *Sender)
{
    TQmItemData::DBGridQm1DblClick(Sender);
    db::Field *field = DBGridQm1->selectedField();
    if (!field || SqlItem->IsEmpty() || DBGridQm1->readOnly())
        return;
    const QString name = field->fieldName();
    if (!SameText(name, QStringLiteral("State")) && !SameText(name, QStringLiteral("Satisfy")))
        return;
    // The steps follow the key list of the grid column. A field without a column has no keys, and
    // NextKeyOf then simply adds one.
    const int c = DBGridQm1->columnOfField(name);
    const QStringList keys = c >= 0 ? DBGridQm1->column(c).keyList : QStringList();
    // A row already being edited or inserted stays in that state, and Post stores its pending
    // changes along with the new key.
    if (SqlItem->State() == db::DataSetState::Browse)
        SqlItem->Edit();
    field->setValue(db::Variant(NextKeyOf(keys, field->value().toInt())));
    SqlItem->Post();
}

// The font colour goes by the row's State and applies to each of its cells: 0 blue, 1 dark green,
// other values unchanged. The red background marks the Satisfy cell alone, when it holds 3.
void TItem_KhdanWarr::DBGridQm1GetCellParams(db::Field *Field, grid::CellParams &Params)
{
    if (!SqlItem->Active() || SqlItem->IsEmpty())
        return;
    const int state = Row.State.integer();
    if (state == 0)
        Params.fontColor = Qt::blue;
    else if (state == 1)
        Params.fontColor = Qt::darkGreen;
    if (Field && Row.Satisfy.is(*Field) && Field->value().toInt() == 3)
        Params.background = Qt::red;
}

// The selection is narrowed to the current row's customer only while that row names a customer but
// no goods yet.
void TItem_KhdanWarr::QmBtnLinkBillClick()
{
    QString where;
    if (SqlItem->Active() && !SqlItem->IsEmpty()) {
        const QString customer = Row.ItemBh.trimmed();
        if (!customer.isEmpty() && Row.Hpbh.trimmed().isEmpty())
            where = QStringLiteral("XS.ItemBh=") + SQLQuote(customer);
    }
    TSelectForm *dialog = SelectFormExecute(nullptr, QString::fromLatin1(kLineSelection), QString(), true, where);
    if (!dialog || dialog->ModalResult() != ui::mrOk)
        return;
    // Without marks, the line under the cursor counts as the choice; an empty selection gives no
    // bookmarks and appends nothing.
    std::vector<db::Bookmark> marked = dialog->DBGridQm1->marks();
    if (marked.empty() && !dialog->SqlItem->IsEmpty())
        marked.push_back(dialog->SqlItem->GetBookmark());
    AppendFromLines(*dialog->SqlItem, marked);
}

// Moves the cursor of Lines from bookmark to bookmark and skips those no longer valid. Each line
// is posted before the next is read. A column that Lines lacks reads as empty text.
void TItem_KhdanWarr::AppendFromLines(db::DataSet &Lines, const std::vector<db::Bookmark> &Marked)
{
    const auto text = [&Lines](const char *name) {
        const db::Field *f = Lines.FindField(QString::fromLatin1(name));
        return f ? f->value().toString() : QString();
    };
    fields::Date soldOn{"NDate"};
    soldOn.bind(Lines);
    for (const db::Bookmark &bm : Marked) {
        if (!Lines.BookmarkValid(bm))
            continue;
        Lines.GotoBookmark(bm);
        SqlItem->Append();
        Row.ItemBh->setText(text("ItemBh"));
        SqlItem->SetFieldValue(QStringLiteral("NDateBuy"), soldOn.value());
        SqlItem->SetFieldValue(QStringLiteral("NDateSetup"), db::Variant::fromDateTime(ServerTime(Session())));
        Row.Hpbh->setText(text("Hpbh"));
        // Written after the customer and the goods, so the line's own contact values are the ones
        // the row ends up with. A column missing on either side is left alone.
        for (const char *name : {"NoteCode", "Lxr", "Address", "SJ", "Tel", "Fax", "Ywbh"})
            if (SqlItem->FindField(QString::fromLatin1(name)) && Lines.FindField(QString::fromLatin1(name)))
                SqlItem->SetFieldValue(QString::fromLatin1(name), text(name));
        SqlItem->SetFieldValue(QStringLiteral("LinkBillNo"), text("BillNo"));
        SqlItem->SetFieldValue(QStringLiteral("LinkGuid"), text("IdenGuid"));
        SqlItem->SetFieldValue(QStringLiteral("BZ_KhdanWarr"), text("BZ_XSMX"));
        SqlItem->Post();
    }
}

void TItem_KhdanWarr::QmSelectBoxItemBhSetTextAfter(db::Field *, const QString &Text)
{
    TDataSetQm *picked = QmSelectBoxItemBh->SQLDataSet;
    if (Text.isEmpty() || !picked || !picked->Active())
        return;
    FieldLinkValue(*SqlItem, QStringLiteral("ItemBh"), QStringLiteral("KhdanEx.*;Lxr;SJ;Tel;Fax;Address"), picked,
                   QStringLiteral("ItemBh"));
}

void TItem_KhdanWarr::QmSelectBoxHpbhSetTextAfter(db::Field *, const QString &Text)
{
    TDataSetQm *picked = QmSelectBoxHpbh->SQLDataSet;
    if (Text.isEmpty() || !picked || !picked->Active())
        return;
    FieldLinkValue(*SqlItem, QStringLiteral("Hpbh"), QStringLiteral("HpdanMx.*;HpdanEx.*;Hpdan.*"), picked, QString());
}

void TItem_KhdanWarr::QmSelectBoxYwbhSetTextAfter(db::Field *, const QString &Text)
{
    TDataSetQm *picked = QmSelectBoxYwbh->SQLDataSet;
    if (Text.isEmpty() || !picked || !picked->Active())
        return;
    // The key has two names: Ywbh in the warranty row, Rybh in the picked record.
    FieldLinkValue(*SqlItem, QStringLiteral("Ywbh"), QStringLiteral("Rydan.*"), picked, QStringLiteral("Rybh"));
}
