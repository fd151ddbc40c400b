#include "production/ProductBillFx.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/PageControlQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmDataSetFx.h"
#include "platform/ui/FormBuilder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Auxiliary materials are goods of calculation type 7.
const char *const kAuxType = "7";

}  // namespace

TProductBill::TProductBill(QWidget *owner) : TQmBillStock(owner) {}

void TProductBill::SetupUi()
{
    TQmBillStock::SetupUi();
    // The header's lookup is the product's.
    QmSelectBoxMaster->SourceDb = QStringLiteral("HpdanEx");
    QmSelectBoxMaster->QmAlias = QStringLiteral("HpdanSelect");
    QmSelectBoxMaster->KeyField = QStringLiteral("Hpbh");
    QmSelectBoxMaster->SourceKeys = QStringLiteral("Hpbh");
    QmSelectBoxMaster->SourceKeys2 = QStringLiteral("Hpmc");
    QmLabelItembh->setText(QStringLiteral("产品编号&G"));
    DBEditItembh->setDataField(QStringLiteral("Hpbh"));
    DBEditItemmc->setDataField(QStringLiteral("Hpmc"));
    PageControl2 = ui::CreateNamed<TPageControlQm>(QmPanelBillEdit, "PageControl2");
    if (auto *box = qobject_cast<QVBoxLayout *>(QmPanelBillEdit->layout())) {
        box->removeWidget(DBGridQm1);
        box->addWidget(PageControl2, 1);
    }
    AddPage("TabSheetMaterial", QStringLiteral("生产投料"), &TabSheetMaterial);
    AddPage("TabSheetAux", QStringLiteral("生产辅料"), &TabSheetAux);
    showLinesOn(TabSheetMaterial);
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int) { PageControl2Change(PageControl2); });
}

QVBoxLayout *TProductBill::AddPage(const char *name, const QString &caption, QWidget **page)
{
    auto *w = ui::CreateNamed<QWidget>(PageControl2, name);
    auto *box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    PageControl2->addTab(w, caption);
    if (page)
        *page = w;
    return box;
}

void TProductBill::showLinesOn(QWidget *page)
{
    if (DBGridQm1->parentWidget() == page)
        return;
    DBGridQm1->setParent(page);
    page->layout()->addWidget(DBGridQm1);
    DBGridQm1->show();
}

QString TProductBill::LineFilter() const
{
    QWidget *page = PageControl2->currentWidget();
    if (page == TabSheetMaterial)
        return QStringLiteral("HpCalcTypeBase") + QStringLiteral("<>") + QLatin1String(kAuxType);
    if (page == TabSheetAux)
        return QStringLiteral("HpCalcTypeBase") + QStringLiteral("=") + QLatin1String(kAuxType);
    return {};
}

void TProductBill::PageControl2Change(QObject *)
{
    QWidget *page = PageControl2->currentWidget();
    if (page != TabSheetMaterial && page != TabSheetAux)
        return;
    if (SqlDetail->Active() && (SqlDetail->State() == db::DataSetState::Edit || SqlDetail->State() == db::DataSetState::Insert))
        SqlDetail->Post();
    if (SqlDetail->Active())
        SqlDetail->FilterEnable(LineFilter());
    showLinesOn(page);
}

QString TProductBill::QmSelectBoxDetailGetWhereEx(QObject *Sender)
{
    const QString where = TQmBillStock::QmSelectBoxDetailGetWhereEx(Sender);
    const bool materials = PageControl2->currentWidget() == TabSheetMaterial;
    return JoinConditions(where, QStringLiteral("HpdanMx.HpCalcTypeBase") + (materials ? QStringLiteral("<>") : QStringLiteral("="))
                                     + QLatin1String(kAuxType));
}

void TProductBill::QmBtnSaveClick(QObject *Sender)
{
    WithAllLines([&] { TQmBillStock::QmBtnSaveClick(Sender); });
}

void TProductBill::QmBtnPrintClick(QObject *Sender)
{
    SqlDetail->FilterDisable();
    TQmBillStock::QmBtnPrintClick(Sender);
}

QString TProductBill::Product() const
{
    return SqlMaster->GetFieldValue(QStringLiteral("Hpbh")).toString();
}
