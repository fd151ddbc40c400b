/*
 * Extends the TItemType tree editor with a return date, a delivery flag and a discount, and adds a
 * button that imports missing categories from a template table. The edit page is filled in
 * PageControl1Change and written back in QmTreeQmonDoedit, which assigns a field only when the
 * control differs from it or, for the discount, when the field is still null. The date edit stays
 * hidden but still takes part in both steps, so it carries the stored value through an edit.
 */
#include "masterdata/ItemTypeHpFr.h"

#include "components/edits/DBEditQm.h"
#include "components/buttons/QmBtn.h"
#include "components/views/QmTreeView.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLocale>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QTabWidget>

namespace {

// Stands for "no return date" in the edit, both for new nodes and for stored ones whose field is
// null.
const QString kEmptyDate = QStringLiteral("1900-01-01");

// The discount as stored: an empty or unreadable text counts as 0.
double discountOf(const QString &text)
{
    bool ok = false;
    // Commas are dropped before parsing, so "1,234.5" reads as 1234.5. A blank text fails to parse
    // and gives 0, which matches PageControl1Change showing a discount of 0 as blank.
    const double v = QString(text).remove(u',').toDouble(&ok);
    return ok ? v : 0.0;
}

}  // namespace

TItemTypeHp::TItemTypeHp(QWidget *owner) : TItemType(owner) {}

void TItemTypeHp::SetupUi()
{
    TItemType::SetupUi();
    DBEditBackDate = new TDBEditQm(TabSheet2);
    DBEditBackDate->setObjectName(QStringLiteral("DBEditBackDate"));
    DBCheckBoxIsDeliver = new QCheckBox(QStringLiteral("需要送货安装"), TabSheet2);
    DBCheckBoxIsDeliver->setObjectName(QStringLiteral("DBCheckBoxIsDeliver"));
    DBEditDiscountHpType = new TDBEditQm(TabSheet2);
    DBEditDiscountHpType->setObjectName(QStringLiteral("DBEditDiscountHpType"));
    EditLayout->addRow(QStringLiteral("退货期限"), DBEditBackDate);
    EditLayout->addRow(QString(), DBCheckBoxIsDeliver);
    EditLayout->addRow(QStringLiteral("销售折扣"), DBEditDiscountHpType);
    // The return deadline is carried, not shown.
    DBEditBackDate->hide();
    // The form layout creates the caption itself, so it has to be looked up and hidden separately,
    // or it would stay behind without its edit.
    if (QWidget *label = EditLayout->labelForField(DBEditBackDate))
        label->hide();
    QmBtnIMP = new TQmBtn(this);
    QmBtnIMP->setObjectName(QStringLiteral("QmBtnIMP"));
    QmBtnIMP->SetCaption(QStringLiteral("&K导入百货货品类别"));
    QmBtnIMP->setAutoDefault(false);
    // The button joins the bar that is the first item of the layout around QmBtnRefresh. If that
    // item is not a horizontal layout, the cast gives null and the button is left out of the bar.
    if (auto *bar = qobject_cast<QHBoxLayout *>(QmBtnRefresh->parentWidget()->layout()->itemAt(0)->layout()))
        bar->addWidget(QmBtnIMP);
    QmBtnIMP->OnClick = [this](QObject *s) { QmBtnIMPClick(s); };
}

void TItemTypeHp::PageControl1Change(QObject *Sender)
{
    TItemType::PageControl1Change(Sender);
    if (PageControl1->currentWidget() != TabSheet2 || !QmTree->currentItem())
        return;
    // For a new node the base call above has run, but SQLType has no record of this node, so none
    // of its fields are read below.
    if (!NodeIsStored()) {
        // A new category starts with the delivery flag and discount last shown.
        DBEditBackDate->setText(kEmptyDate);
        return;
    }
    const db::Field *back = SQLType->FindField(QStringLiteral("BackDate"));
    DBEditBackDate->setText(back && !back->isNull() ? back->value().toQDateTime().toString(QStringLiteral("yyyy-MM-dd")) : kEmptyDate);
    const db::Field *deliver = SQLType->FindField(QStringLiteral("IsDeliver"));
    DBCheckBoxIsDeliver->setChecked(deliver && deliver->asBoolean());
    const double discount = discountOf(TypeValue(QStringLiteral("DiscountHpType")));
    // Written in the C locale with two decimals, so 0.9 shows as "0.90" and discountOf can read it
    // back whatever the user's locale is.
    DBEditDiscountHpType->setText(discount == 0.0 ? QString() : QLocale::c().toString(discount, 'f', 2));
}

void TItemTypeHp::QmTreeQmonDoedit(db::DataSet &ds)
{
    TItemType::QmTreeQmonDoedit(ds);
    if (db::Field *back = ds.FindField(QStringLiteral("BackDate"))) {
        // The field is formatted exactly as PageControl1Change shows it, so an untouched date
        // compares equal and is not assigned. A null field gives an empty text, so the placeholder
        // "1900-01-01" does get written to it.
        const QString shown = back->isNull() ? QString() : back->value().toQDateTime().toString(QStringLiteral("yyyy-MM-dd"));
        if (!DBEditBackDate->text().isEmpty() && shown != DBEditBackDate->text())
            back->setAsString(DBEditBackDate->text());
    }
    if (db::Field *deliver = ds.FindField(QStringLiteral("IsDeliver")); deliver && deliver->asBoolean() != DBCheckBoxIsDeliver->isChecked())
        deliver->setValue(db::Variant(DBCheckBoxIsDeliver->isChecked()));
    if (db::Field *discount = ds.FindField(QStringLiteral("DiscountHpType"))) {
        const double v = discountOf(DBEditDiscountHpType->text());
        // The null test makes a blank discount end up as a stored 0 instead of null; without it a
        // field that reads as 0 would be skipped.
        if (discount->isNull() || discount->asFloat() != v)
            discount->setValue(db::Variant(v));
    }
}

void TItemTypeHp::QmBtnIMPClick(QObject *)
{
    // Counts with the same condition the insert uses, so the question appears only when there is
    // something to add. Keys already in HpType are left as they are.
    const int missing = int(GetSQLValue(QStringLiteral("SELECT Count(*) FROM TempUpSPx.dbo.HpTypeTemp \r\n"
                                                       "Where Key_ not in (SELECT Key_ FROM HpType )"))
                                .toInt());
    // The second button is the default, so pressing Enter at once declines the import.
    if (missing > 0
        && MsgBox(QStringLiteral("@导入百化行业货品类别,是否继续?"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDYES)
        ExecSQL(QStringLiteral("Insert Into HpType(Key_, Parent, Text )\r\n"
                               "SELECT Key_, Parent, Text  FROM TempUpSPx.dbo.HpTypeTemp Where Key_ not in (SELECT Key_ FROM HpType )"));
    // Runs after a refusal or an empty import too, so the tree is reloaded in every case.
    QmBtnRefresh->click();
}
