/*
 * Edits the per-warehouse price rows of HpPrice, with everything hanging on one piece of state,
 * the warehouse key in SCurrenItemBh. ChooseWarehouse sets that key, and from then on it narrows
 * the query, lifts the write lock and is stamped on new rows; while it is empty the list can't be
 * edited. Picking goods or changing the unit fills the row's prices, from the goods record or from
 * the unit's own HpdanEx row. A second key, SImportCkbh, names the source of a copy that runs as
 * two SQL statements on the server, after which the list is read again.
 */
#include "masterdata/Item_PriceHpFR.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/QmLabel.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "documents/WindowKit.h"
#include "documents/QmItemDataPanel.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// The copy's check boxes in their order; the column is the box's name
// without "DBCheckBox".
const char *const kCopyColumns[] = {"CKSX", "CKXX", "D_SJ0", "D_SJ1", "D_SJ2", "D_SJ3", "D_SJMember", "D_SJ4", "D_SJUP", "D_SJDN"};

}  // namespace

// The base is told to accept any typed unit; the pick list of UnitPickListSQL then offers units
// without being the limit.
TItem_PriceHp::TItem_PriceHp(QWidget *owner) : TQmItemGoodsPrice(owner)
{
    setWindowTitle(QStringLiteral("货品分仓库设置"));
    UnitTyping = TUnitTyping::Any;
}

// Runs the base first, because the panel, the exit button and SqlItem that it builds on come from
// there.
void TItem_PriceHp::SetupUi()
{
    TQmItemGoodsPrice::SetupUi();
    // The alias must match the table prefix that QmQueryExpGetWhereEx writes into its condition.
    SqlItem->setQmAlias(QStringLiteral("HpPrice"));
    auto *top = static_cast<QHBoxLayout *>(QmPanelTop->layout());
    QmLabelCkbh = new QLabel(QStringLiteral("请先选择要设置的仓库"), QmPanelTop);
    QmLabelCkbh->setObjectName(QStringLiteral("QmLabelCkbh"));
    DBEditCkbh = new TDBEditQm(QmPanelTop);
    DBEditCkbh->setObjectName(QStringLiteral("DBEditCkbh"));
    // The text can't be typed here, so it changes only through ChooseWarehouse and stays equal to
    // SCurrenItemBh.
    DBEditCkbh->setReadOnly(true);
    DBEditCkbh->setMaximumWidth(140);
    DBEditCkbh->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditCkbhEditButtons0Click(s); });
    top->insertWidget(1, QmLabelCkbh);
    top->insertWidget(2, DBEditCkbh);
    static const kit::ButtonRow<TItem_PriceHp> bar[] = {
        {"QmBtnIMP1", "&I导入", kit::into<&TItem_PriceHp::QmBtnIMP1>, kit::NotDefault},
    };
    // The exit button's index is looked up after the two inserts above, so it already counts the
    // label and the edit.
    kit::Buttons(*this, bar, {QmPanelTop, top, top->indexOf(QmBtnExit)});

    // The copy panel, shown in a window of its own.
    QmPanelIMP1 = new QWidget(this);
    QmPanelIMP1->setObjectName(QStringLiteral("QmPanelIMP1"));
    // The panel stays hidden in the main window; QmBtnIMP1Click lends it to a dialog and takes it
    // back.
    QmPanelIMP1->hide();
    auto *panel = new QVBoxLayout(QmPanelIMP1);
    static const kit::FieldRow<TItem_PriceHp> source[] = {
        {"QmLabelCkmc", "选择要导入的仓库", kit::into<&TItem_PriceHp::QmLabelCkmc>, "DBEditIMPCkbh",
         kit::into<&TItem_PriceHp::DBEditIMPCkbh>, nullptr, 0, 0, kit::ReadOnly},
    };
    kit::Fields(*this, source, kit::Place{QmPanelIMP1, panel}, nullptr);
    DBEditIMPCkbh->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditIMPCkbhEditButtons0Click(s); });
    // The object names matter: QmBtnImportClick finds each box as "DBCheckBox" plus a column of
    // kCopyColumns. A new box needs its column there too, or ticking it copies nothing.
    static const kit::FieldRow<TItem_PriceHp> boxes[] = {
        {nullptr, "导入分仓上限", nullptr, "DBCheckBoxCKSX", kit::into<&TItem_PriceHp::DBCheckBoxCKSX>, nullptr},
        {nullptr, "导入分仓下限", nullptr, "DBCheckBoxCKXX", kit::into<&TItem_PriceHp::DBCheckBoxCKXX>, nullptr},
        {nullptr, "导入零售价", nullptr, "DBCheckBoxD_SJ0", kit::into<&TItem_PriceHp::DBCheckBoxD_SJ0>, nullptr},
        {nullptr, "导入销售价1", nullptr, "DBCheckBoxD_SJ1", kit::into<&TItem_PriceHp::DBCheckBoxD_SJ1>, nullptr},
        {nullptr, "导入销售价2", nullptr, "DBCheckBoxD_SJ2", kit::into<&TItem_PriceHp::DBCheckBoxD_SJ2>, nullptr},
        {nullptr, "导入销售价3", nullptr, "DBCheckBoxD_SJ3", kit::into<&TItem_PriceHp::DBCheckBoxD_SJ3>, nullptr},
        {nullptr, "导入会员价", nullptr, "DBCheckBoxD_SJMember", kit::into<&TItem_PriceHp::DBCheckBoxD_SJMember>, nullptr},
        {nullptr, "导入销售价4", nullptr, "DBCheckBoxD_SJ4", kit::into<&TItem_PriceHp::DBCheckBoxD_SJ4>, nullptr},
        {nullptr, "导入最高销价", nullptr, "DBCheckBoxD_SJUP", kit::into<&TItem_PriceHp::DBCheckBoxD_SJUP>, nullptr},
        {nullptr, "导入最低销价", nullptr, "DBCheckBoxD_SJDN", kit::into<&TItem_PriceHp::DBCheckBoxD_SJDN>, nullptr},
    };
    kit::Fields(*this, boxes, kit::Place{QmPanelIMP1, panel}, nullptr);
    auto *buttons = new QHBoxLayout;
    panel->addLayout(buttons);
    static const kit::ButtonRow<TItem_PriceHp> copy[] = {
        {"QmBtnImport", "开始导入", kit::into<&TItem_PriceHp::QmBtnImport>, kit::NotDefault},
        {"QmBtnExit2", "返回", kit::into<&TItem_PriceHp::QmBtnExit2>, kit::NotDefault},
    };
    kit::Buttons(*this, copy, {QmPanelIMP1, buttons});

    static const kit::LookupRow<TItem_PriceHp> lookups[] = {
        {"QmSelectBoxCkType", &TItem_PriceHp::QmSelectBoxCkType, "Cktype", "Key_", "Text", "CkType", "ckbh", "StopUse=0"},
    };
    kit::Lookups(*this, lookups);
    QmSelectBoxCkType->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxCkTypeSetTextAfter(f, t); };
    SqlTmp = new TDataSetQm(this, QStringLiteral("SqlTmp"));
    SqlTmp->ProviderName = QStringLiteral("DSPDBSrv");
    // The condition 1=2 brings the column layout and no rows; FormShow then appends the one blank
    // record.
    SqlTmp->SetCommandText(QStringLiteral("Select top 1  Itembh ,IdenGuid  From Price_Kh where 1=2"));
    QmBtnIMP1->OnClick = [this](QObject *s) { QmBtnIMP1Click(s); };
    QmBtnImport->OnClick = [this](QObject *s) { QmBtnImportClick(s); };
}

// SqlTmp gets its connection before it is opened, and is open with its blank record before the
// base shows the form.
void TItem_PriceHp::FormShow(QObject *Sender)
{
    if (SysData)
        SqlTmp->RemoteServer = &SysData->RODataSnapConnection;
    SqlTmp->Open();
    SqlTmp->Append();
    TQmItemGoodsPrice::FormShow(Sender);
}

// The key must be in place before the two calls at the end, since QmQueryExpGetWhereEx and
// QmEventCheckReadOnly both read it.
void TItem_PriceHp::ChooseWarehouse(const QString &Key)
{
    SCurrenItemBh = Key;
    DBEditCkbh->setText(Key);
    runQuickSearch();
    QmEvent->UpdateState(nullptr);
}

// Only a confirmed dialog changes the warehouse; after a cancel the former choice and its rows
// stay.
void TItem_PriceHp::DBEditCkbhEditButtons0Click(QObject *)
{
    TSelectForm *dialog = SelectFormExecute(DBEditCkbh, QStringLiteral("ckType"), QString(), false, QString());
    if (dialog && dialog->ModalResult() == ui::mrOk)
        ChooseWarehouse(fields::text(*dialog->SqlItem, "Key_"));
}

// An empty text is ignored, so clearing the box doesn't drop the chosen warehouse.
void TItem_PriceHp::QmSelectBoxCkTypeSetTextAfter(db::Field *, const QString &Text)
{
    if (!Text.isEmpty())
        ChooseWarehouse(Text);
}

// With a warehouse chosen its condition takes the place of the base's condition and isn't added to
// it. For key 01 the result compares HpPrice.Ckbh with the quoted 01; without a key the base's
// condition stands.
QString TItem_PriceHp::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TQmItemGoodsPrice::QmQueryExpGetWhereEx(Sender);
    if (SCurrenItemBh.isEmpty())
        return where;
    return QStringLiteral("HpPrice.") + QStringLiteral("Ckbh") + QStringLiteral("=") + SQLQuote(SCurrenItemBh);
}

// Can only tighten the base's answer: a row the base locks stays locked, and without a warehouse
// all are locked, as a new row would have no key to carry.
void TItem_PriceHp::QmEventCheckReadOnly(QObject *Sender, bool &vReadOnly)
{
    TQmItemGoodsPrice::QmEventCheckReadOnly(Sender, vReadOnly);
    vReadOnly = vReadOnly || SCurrenItemBh.isEmpty();
}

void TItem_PriceHp::DBCheckBoxEditStateClick(QObject *Sender)
{
    if (DBCheckBoxEditState->isChecked() && SCurrenItemBh.isEmpty()) {
        MsgBox(QStringLiteral("@请先选择要设置的仓库!"), ui::MB_OK | ui::MB_ICONERROR);
        // The box is unticked before the base handler runs, so the base sees editing as switched
        // off.
        DBCheckBoxEditState->setChecked(false);
    }
    TQmItemGoodsPrice::DBCheckBoxEditStateClick(Sender);
}

// The key written here is the one the list is filtered by; a row with another key would be missing
// after the next refresh.
void TItem_PriceHp::SqlItemNewRecord(TDataSetQm &DataSet)
{
    TQmItemGoodsPrice::SqlItemNewRecord(DataSet);
    Price.Ckbh.set(SCurrenItemBh);
}

// Runs after the base so that this handler is the one left on the field. Ckbh then reports changes
// through the same OnFieldChange as the data set's general handler.
void TItem_PriceHp::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    TQmItemGoodsPrice::SqlItemAfterOpen(DataSet);
    if (db::Field *f = SqlItem->FindField(QStringLiteral("Ckbh")))
        f->OnChange = SqlItem->OnFieldChange;
}

// Fills the row from the goods record in a fixed order: code, unit, prices. The prices come after
// the unit because a change of HpUnitName can itself load prices through SqlItemFieldChange. If
// the record's UnitName differs from its HpUnit, say a box against a piece, unitPrices finally
// replaces them with the piece's prices.
void TItem_PriceHp::GoodsPicked(TDataSetQm &Goods)
{
    // 1
    if (!Price.Hpbh.isNull())
        FieldLinkValue(*SqlItem, QStringLiteral("Hpbh"), QString(), &Goods, QString());
    // 2, 3
    goodsfields::GoodsByUnit picked;
    picked.Bind(Goods);
    Price.HpUnitName.setValue(picked.HpUnit.value());
    for (const char *f : {"D_SJ0", "D_SJ1", "D_SJ2", "D_SJ3", "D_SJMember"})
        SqlItem->FieldByName(QLatin1String(f)).setValue(Goods.GetFieldValue(QLatin1String(f)));
    // A typed code finds the goods' common packing unit: the prices are those of the base unit the row names.
    if (!SameText(fields::text(Goods, "UnitName"), fields::text(Goods, "HpUnit")))
        unitPrices();
}

// Reads the prices of the row's goods and unit from HpdanEx and writes them over the row's five
// prices. When ReadGoodsUnit returns false the prices already in the row stay as they are.
void TItem_PriceHp::unitPrices()
{
    TDataSetQm unit(nullptr, QStringLiteral("SQLGoodsUnit"));
    if (ReadGoodsUnit(QStringLiteral("SELECT Hpbh,D_SJ0,D_SJ1,D_SJ2,D_SJ3,D_SJMember FROM HpdanEx Where Hpbh=:P1 and UnitName=:P2"),
                      &unit))
        for (const char *f : {"D_SJ0", "D_SJ1", "D_SJ2", "D_SJ3", "D_SJMember"})
            SqlItem->FieldByName(QLatin1String(f)).setValue(unit.FieldByName(QLatin1String(f)).value());
}

// Offers only the units HpdanEx holds for the row's own goods. The code is quoted into the
// statement, so the parameter array stays unused.
QString TItem_PriceHp::UnitPickListSQL(TVarArray &) const
{
    return QStringLiteral("Select Hpbh,UnitName From HpdanEx where hpbh=") + SQLQuote(fields::text(*SqlItem, "Hpbh"));
}

// unitPrices writes price fields and never HpUnitName, so the changes it causes don't start it
// again.
void TItem_PriceHp::SqlItemFieldChange(db::Field &Sender)
{
    TQmItemGoodsPrice::SqlItemFieldChange(Sender);
    if (SameText(Sender.fieldName(), QStringLiteral("HpUnitName")))
        unitPrices();
}

// Shows the copy panel in a modal dialog that lives on the stack, and borrows the panel for just
// that time.
void TItem_PriceHp::QmBtnIMP1Click(QObject *)
{
    // 1
    if (SCurrenItemBh.isEmpty())
        RaiseMsg(QStringLiteral("@") + QmLabelCkbh->text());
    // 2
    QDialog window(this, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.setFont(font());
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QmPanelIMP1->setParent(&window);
    layout->addWidget(QmPanelIMP1);
    QmPanelIMP1->show();
    // Declared after the dialog, so it runs before the dialog is destroyed, even on an exception.
    // Without it the dialog would delete the panel as its child, and with it the check boxes and
    // the edit the form still points to.
    const auto back = qScopeGuard([this] {
        QmPanelIMP1->hide();
        QmPanelIMP1->setParent(this);
    });
    // The dialog is the receiver, so Qt drops this connection along with it and repeated openings
    // don't pile up.
    connect(QmBtnExit2, &QPushButton::clicked, &window, &QDialog::reject);
    window.exec();
}

// The edit shows the name while SImportCkbh keeps the key; the copy works with the key. Cancelling
// leaves both as they were, so they keep naming the same warehouse.
void TItem_PriceHp::DBEditIMPCkbhEditButtons0Click(QObject *)
{
    const QString table = Session().App.RgCkType != 0 ? QStringLiteral("CKTYPE5") : QStringLiteral("CkType9");
    QString key, text;
    if (!ItemDataPickCategory(DBEditIMPCkbh, table, SImportCkbh, key, text))
        return;
    SImportCkbh = key;
    DBEditIMPCkbh->setText(text);
}

// Copies the ticked columns from the source to the chosen warehouse. Rows are matched by goods and
// unit together; target rows without a partner in the source are left alone. The checks come
// first, so nothing is written until the source, the columns and the answer are settled.
void TItem_PriceHp::QmBtnImportClick(QObject *)
{
    // 4
    if (SImportCkbh.isEmpty())
        RaiseMsg(QStringLiteral("@") + QmLabelCkmc->text());
    // Copying a warehouse onto itself would only rewrite its own values, so it is turned down and
    // the focus goes back to the source.
    if (SameText(SImportCkbh, SCurrenItemBh)) {
        DBEditIMPCkbh->setFocus();
        RaiseMsg(QStringLiteral("@请选择其他仓库！"));
    }
    // 5
    QStringList columns, assignments;
    for (const char *column : kCopyColumns)
        if (auto *box = QmPanelIMP1->findChild<QCheckBox *>(QStringLiteral("DBCheckBox") + QLatin1String(column));
            box && box->isChecked()) {
            columns << QLatin1String(column);
            assignments << QLatin1String(column) + QStringLiteral("=I.") + QLatin1String(column);
        }
    // Without a column both statements would end in a dangling comma or an empty SET list.
    if (columns.isEmpty())
        RaiseMsg(QStringLiteral("@请选择要导入的项目 ！"));
    const QString list = columns.join(u',');
    // 6
    if (MsgBoxFmt(QStringLiteral("从 %s 导入到 %s, 是否继续？"), {DBEditIMPCkbh->text(), DBEditCkbh->text()},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        == ui::IDNO)
        return;
    // 7 rows the target lacks
    ExecSQL(QStringLiteral("INSERT INTO HpPrice(Ckbh, Hpbh, HpUnitName,") + list + QStringLiteral(")") + QStringLiteral("\r\n")
                + QStringLiteral("SELECT :P0, Hpbh, HpUnitName,") + list + QStringLiteral("\r\n")
                + QStringLiteral("FROM HPPrice Where HPPrice.Ckbh=:P1 ") + QStringLiteral("\r\n")
                + QStringLiteral("and not Exists (SELECT 1 FROM HPPrice I Where I.Ckbh=:P2 and I.Hpbh=HPPrice.Hpbh and "
                                 "I.HpUnitName=HPPrice.HpUnitName) "),
            {SCurrenItemBh, SImportCkbh, SCurrenItemBh});
    // 8 rows both have
    ExecSQL(QStringLiteral("UPDATE HPPrice SET ") + assignments.join(u',') + QStringLiteral("\r\n")
                + QStringLiteral("FROM HPPrice INNER JOIN HPPrice I ON HPPrice.Ckbh=:P1 and I.Ckbh=:P2 and "
                                 "HPPrice.Hpbh=I.Hpbh and HPPrice.HpUnitName=I.HpUnitName")
                + QStringLiteral("\r\n") + QStringLiteral("Where HPPrice.Ckbh=:P3 "),
            {SCurrenItemBh, SImportCkbh, SCurrenItemBh});
    // 9
    QmBtnRefreshClick(QmBtnRefresh);
    MsgBox(QStringLiteral("SysImportData9"), ui::MB_OK | ui::MB_ICONINFORMATION);
}
