/*
 * Puts a product in the header of a stock bill and shows its lines on tab pages split by goods
 * type. One grid and one line dataset serve both line pages: a page change posts a pending line,
 * sets the filter for the new page and moves the grid there, while saving lifts the filter so that
 * hidden lines are included. The picture pages exist once AddPicturePages has run, and
 * LoadProductImages fills them from the header row. The free functions set up lookups and swap
 * numbered rows for bills of this kind.
 */
#include "production/ProductBillFx.h"
#include "platform/db/FieldHandle.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/PageControlQm.h"
#include "components/pickers/QmSelectBox.h"
#include "components/views/QmImageViewFramFr.h"
#include "components/views/SysPublicPictures.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmPubUtilsText.h"
#include "platform/ui/FormBuilder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Auxiliary materials are goods of calculation type 7.
const char *const kAuxType = "7";

}  // namespace

TProductBill::TProductBill(QWidget *owner) : TQmBillStock(owner) {}

void TProductBill::SetupUi()
{
    // The base setup runs first because everything below moves, extends or sets up widgets that
    // the base class owns.
    TQmBillStock::SetupUi();
    UseProductLookup(*this, "Hpmc");
    PageControl2 = ui::CreateNamed<TPageControlQm>(QmPanelBillEdit, "PageControl2");
    // The grid only leaves the panel's layout here and stays alive; the tab control takes its
    // stretching place, and showLinesOn then gives the grid its new parent.
    if (auto *box = qobject_cast<QVBoxLayout *>(QmPanelBillEdit->layout())) {
        box->removeWidget(DBGridQm1);
        box->addWidget(PageControl2, 1);
    }
    AddPage("TabSheetMaterial", QStringLiteral("生产投料"), &TabSheetMaterial);
    AddPage("TabSheetAux", QStringLiteral("生产辅料"), &TabSheetAux);
    showLinesOn(TabSheetMaterial);
    // Connected after the pages are added, because QTabWidget emits currentChanged for its first
    // tab and PageControl2Change would otherwise run in the middle of the setup.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int) { PageControl2Change(PageControl2); });
    QmLabelQryGysMaster = ui::CreateNamed<QLabel>(QmPanel7, "QmLabelQryGysMaster", QStringLiteral("主供应商"));
    DBEditQryGysMaster = ui::CreateNamed<TDBEditQm>(QmPanel7, "DBEditQryGysMaster");
    DBEditQryGysMaster->setMaximumWidth(120);
    QmLabelQryGysMaster->setBuddy(DBEditQryGysMaster);
    // The label and box go in before the row's last item: with 5 items the label lands at 4, the
    // box at 5 and the old last item moves to 6. An empty row gives 0 instead of -1.
    const int at = std::max(0, int(BrowseRow2->count()) - 1);
    BrowseRow2->insertWidget(at, QmLabelQryGysMaster);
    BrowseRow2->insertWidget(at + 1, DBEditQryGysMaster);
    QmSelectBoxQryGysMaster = new TQmSelectBox(this);
    QmSelectBoxQryGysMaster->setObjectName(QStringLiteral("QmSelectBoxQryGysMaster"));
    QmSelectBoxQryGysMaster->QmAlias = QStringLiteral("GysdanSelect");
    QmSelectBoxQryGysMaster->SourceDb = QStringLiteral("GysdanEx");
    QmSelectBoxQryGysMaster->SourceKeys = QStringLiteral("ItemBh");
    QmSelectBoxQryGysMaster->SourceKeys2 = QStringLiteral("Itemmc");
    QmSelectBoxQryGysMaster->setFocusControl(DBEditQryGysMaster);
}

// A box that is empty or holds only spaces returns the condition unchanged. Otherwise the query
// that takes the result must have HpdanEx among its tables, since the added condition names it.
QString TProductBill::WithMainSupplier(const QString &where) const
{
    const QString supplier = DBEditQryGysMaster->text().trimmed();
    return supplier.isEmpty() ? where : JoinConditions(where, QStringLiteral("HpdanEx.GysMaster=") + SQLQuote(supplier));
}

QVBoxLayout *TProductBill::AddPage(const char *name, const QString &caption, QWidget **page)
{
    auto *w = ui::CreateNamed<QWidget>(PageControl2, name);
    auto *box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    PageControl2->addTab(w, caption);
    // Callers that need only the layout may pass a null Page.
    if (page)
        *page = w;
    return box;
}

void TProductBill::AddPicturePages()
{
    QWidget *page = nullptr;
    QVBoxLayout *pictures = AddPage("TabSheetPicture", QStringLiteral("货品图片"), &page);
    QmImageProduct = ui::CreateNamed<TQmImageViewFram>(page, "QmImageProduct");
    QmImageProduct->PictureFileDirectory = QStringLiteral("Product Files\\");
    // The goods record keeps these; here they are only shown.
    QmImageProduct->QmPanelImageAction->hide();
    QmImageProduct->QmBtnPicAdd->setEnabled(false);
    pictures->addWidget(QmImageProduct);
    pictures = AddPage("TabSheetProcPicture", QStringLiteral("工艺效果图"), &page);
    QmImageProcess = ui::CreateNamed<TQmImageViewFram>(page, "QmImageProcess");
    QmImageProcess->PictureFileDirectory = QStringLiteral("Other Files\\");
    // New process pictures belong to the header row, so this strip gets the header dataset; the
    // product strip gets none because it only displays.
    QmImageProcess->DataSet = SqlMaster;
    pictures->addWidget(QmImageProcess);
}

void TProductBill::LoadProductImages()
{
    // Testing one strip is enough, since AddPicturePages creates both; a window without picture
    // pages returns here.
    if (!SqlMaster->Active() || !QmImageProduct)
        return;
    // An empty key is replaced by a newly made GUID, which no stored record carries, so the strip
    // comes out empty instead of keeping the pictures of the previous bill.
    const auto orNone = [](QString key) { return key.isEmpty() ? QUuid::createUuid().toString(QUuid::WithBraces).toUpper() : key; };
    const QString hpbh = SqlMaster->IsEmpty() ? QString() : Product();
    // The pictures hang on the goods record's IdenGuid, not on the product code, so the code is
    // translated first. A code that is not found yields an empty key and takes the path through
    // orNone.
    const QString goods = hpbh.isEmpty() ? QString()
                                         : GetSQLValue(QStringLiteral("SELECT IdenGuid FROM Hpdan Where Hpbh=:P1"), {hpbh}, QStringLiteral("IdenGuid"))
                                               .toString();
    GetLinkImage(QmImageProduct->ImagePanel, orNone(goods), QmImageProduct->PictureFileDirectory);
    GetLinkImage(QmImageProcess->ImagePanel, orNone(SqlMaster->IsEmpty() ? QString() : ProcessPicturesKey()), QmImageProcess->PictureFileDirectory);
}

void TProductBill::showLinesOn(QWidget *page)
{
    if (DBGridQm1->parentWidget() == page)
        return;
    DBGridQm1->setParent(page);
    page->layout()->addWidget(DBGridQm1);
    // Qt hides a widget when its parent changes, so without this call the grid would vanish after
    // the first move.
    DBGridQm1->show();
}

// The brackets keep an "or" inside the window's own condition from widening the page's filter:
// with the own condition A=1 the auxiliary page gives (HpCalcTypeBase=7) and (A=1).
QString TProductBill::LineFilter() const
{
    QWidget *page = PageControl2->currentWidget();
    QString kind;
    if (page == TabSheetMaterial)
        kind = QStringLiteral("HpCalcTypeBase") + QStringLiteral("<>") + QLatin1String(kAuxType);
    else if (page == TabSheetAux)
        kind = QStringLiteral("HpCalcTypeBase") + QStringLiteral("=") + QLatin1String(kAuxType);
    else
        return {};
    const QString own = OwnLineFilter();
    return own.isEmpty() ? kind : u'(' + kind + QStringLiteral(") and (") + own + u')';
}

void TProductBill::PageControl2Change(QObject *)
{
    QWidget *page = PageControl2->currentWidget();
    // The picture pages hold no lines, so the filter and the grid stay as the last line page left
    // them.
    if (page != TabSheetMaterial && page != TabSheetAux)
        return;
    // A line still being edited is posted before the filter changes, because the new filter may
    // hide that very row.
    if (SqlDetail->Active() && (SqlDetail->State() == db::DataSetState::Edit || SqlDetail->State() == db::DataSetState::Insert))
        SqlDetail->Post();
    if (SqlDetail->Active())
        SqlDetail->FilterEnable(LineFilter());
    showLinesOn(page);
}

// Offers goods by the same calculation type that LineFilter tests, so that an article picked on a
// line page stays visible there once it is on the line.
QString TProductBill::QmSelectBoxDetailGetWhereEx(QObject *Sender)
{
    const QString where = TQmBillStock::QmSelectBoxDetailGetWhereEx(Sender);
    const bool materials = PageControl2->currentWidget() == TabSheetMaterial;
    return JoinConditions(where, QStringLiteral("HpdanMx.HpCalcTypeBase") + (materials ? QStringLiteral("<>") : QStringLiteral("="))
                                     + QLatin1String(kAuxType));
}

void TProductBill::QmBtnSaveClick(QObject *Sender)
{
    // The filter is put back by a destructor, so it returns even when the base save throws; lines
    // that the save has closed are left unfiltered.
    WithAllLines([&] { TQmBillStock::QmBtnSaveClick(Sender); });
}

void TProductBill::QmBtnPrintClick(QObject *Sender)
{
    SqlDetail->FilterDisable();
    TQmBillStock::QmBtnPrintClick(Sender);
}

QString TProductBill::Product() const
{
    // Every product bill's header names its product by this column.
    fields::Text product{"Hpbh"};
    product.bind(*SqlMaster);
    return product.text();
}

// Reads the bill's lookup, label and edits at once, so the bill's base setup must have run before
// the call.
void UseProductLookup(TQmBillStock &bill, const char *nameField)
{
    TQmSelectBox *box = bill.QmSelectBoxMaster;
    box->SourceDb = QStringLiteral("HpdanEx");
    box->QmAlias = QStringLiteral("HpdanSelect");
    box->KeyField = QStringLiteral("Hpbh");
    box->SourceKeys = QStringLiteral("Hpbh");
    box->SourceKeys2 = QStringLiteral("Hpmc");
    bill.QmLabelItembh->setText(QStringLiteral("产品编号&G"));
    bill.DBEditItembh->setDataField(QStringLiteral("Hpbh"));
    bill.DBEditItemmc->setDataField(QLatin1String(nameField));
}

void LinkNameOnChoice(TQmSelectBox &box, const QString &table, const QString &nameField)
{
    // The table and column names are captured by value because the handler outlives this call. It
    // replaces a handler set earlier on the same box.
    box.OnSetTextAfter = [table, nameField](db::Field *f, const QString &) {
        if (f)
            FieldLinkValue(*f, table, nameField);
    };
}

// Swaps two numbers in two posts. With the current row at 2 and Offset 1, the row at 3 is set to
// 2, then the original row is found again and set to 3. The numbers must run from 1 without gaps,
// as the end checks compare them with 1 and the row count.
void MoveNumberedRow(TDataSetQm &rows, int offset)
{
    if (rows.State() == db::DataSetState::Edit || rows.State() == db::DataSetState::Insert)
        rows.Post();
    if (!rows.Active() || rows.IsEmpty())
        return;
    // The place of the row among its bill's rows, and its own key.
    fields::Int place{"IdCol"};
    fields::Guid key{"IdenGuid"};
    place.bind(rows);
    key.bind(rows);
    const int a = place.integer();
    if ((offset < 0 && a == 1) || (offset > 0 && a >= rows.RecordCount()))
        return;
    const QString row = key.text();
    // When no row holds the neighbouring number, nothing has been written yet and the numbering
    // stays as it was.
    if (!rows.Locate(place.name(), db::Variant(a + offset)))
        return;
    rows.Edit();
    place.set(a);
    rows.Post();
    // Both rows carry the number a at this moment and the cursor is on the neighbour, so only the
    // row's own key can tell them apart.
    rows.Locate(key.name(), db::Variant(row));
    rows.Edit();
    place.set(a + offset);
    rows.Post();
}
