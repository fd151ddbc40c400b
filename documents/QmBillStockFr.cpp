/*
 * Adds to the general bill window what stock bills share: a partner, a warehouse, a tax type and
 * rate, and the browse filters for them. A choice in the header is written to SqlMaster and then
 * copied row by row into SqlDetail, and for warehouses into SqlSil as well, after which the totals
 * or columns are refreshed where they depend on it. The overridden window events call the base
 * first and then adjust its result. Loops over the lines post a pending edit before they move and
 * silence the controls while they run. Free functions at the end build category conditions and
 * fill rows without needing the window.
 */
#include "documents/BillKeys.h"
#include "documents/QmBillStockFr.h"

#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/QmSelectBox.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/QmLabelPlace.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsText.h"
#include "core/SharedLists.h"
#include "platform/io/IniFile.h"
#include "platform/db/FieldHandle.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QScopedValueRollback>

namespace {

// The header, line and serial-row columns the stock bills' shared rules
// name. Every family has its own tables, so they are found where used.
struct StockColumns
{
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Num ZK{"ZK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Date EndDate{"EndDate"};
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text Hpbh{"Hpbh"};

    // Binds the handles to one dataset. A family may lack some of these columns, so callers test a
    // handle, as in "if (line.TaxRate)", before they write through an optional one.
    explicit StockColumns(const db::DataSet &ds)
    {
        fields::bindAll(ds, std::tie(TaxType, TaxRate, Ckbh, ZK, IsAuditing, EndDate, IdenGuid, Hpbh));
    }
};

}  // namespace

TQmBillStock::TQmBillStock(QWidget *owner) : TQmBillData(owner) {}

TQmBillStock::~TQmBillStock() = default;

void TQmBillStock::SetupUi()
{
    // The base goes first: HeaderRow1, BrowseRow2 and the panels used below are not created here.
    TQmBillData::SetupUi();
    QHBoxLayout *row1 = HeaderRow1;
    QmLabelItembh = ui::CreateNamed<QLabel>(QmPanel13, "QmLabelItembh", QStringLiteral("供应商&G"));
    row1->addWidget(QmLabelItembh);
    DBEditItembh = ui::CreateNamed<TDBEditQm>(QmPanel13, "DBEditItembh");
    DBEditItembh->setMaximumWidth(120);
    // The button gets no handler yet; FormCreate assigns it, since it depends on the partner
    // lookup.
    DBEditItembh->addEditButton(TEditButtonStyle::ebsEllipsisEh);
    row1->addWidget(DBEditItembh);
    DBEditItemmc = ui::CreateNamed<TDBEditQm>(QmPanel13, "DBEditItemmc");
    DBEditItemmc->setReadOnly(true);
    DBEditItemmc->setReadOnlyDe(true);
    row1->addWidget(DBEditItemmc, 2);
    QmLabelCkmc = ui::CreateNamed<QLabel>(QmPanel13, "QmLabelCkmc", QStringLiteral("采购仓库&R"));
    row1->addWidget(QmLabelCkmc);
    DBEditCkbh = ui::CreateNamed<TDBEditQm>(QmPanel13, "DBEditCkbh");
    DBEditCkbh->setMaximumWidth(160);
    // The warehouse is chosen from its tree; typed text never reaches the
    // field. Read-only by design, so that a change of the bill's state does
    // not open it for a moment (and repaint it) before closing it again.
    DBEditCkbh->setReadOnlyDe(true);
    DBEditCkbh->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditCkbhEditButtons0Click(s); });
    row1->addWidget(DBEditCkbh, 1);
    QmLabelTaxRate = ui::CreateNamed<QLabel>(QmPanel13, "QmLabelTaxRate", QStringLiteral("税率"));
    row1->addWidget(QmLabelTaxRate);
    DBEditTaxRate = ui::CreateNamed<TDBEditQm>(QmPanel13, "DBEditTaxRate");
    row1->addWidget(DBEditTaxRate);
    DBComboBoxTaxType = ui::CreateNamed<TDBComboBoxQm>(QmPanel13, "DBComboBoxTaxType");
    // Captions and keys pair by position, and the number in a caption is one above its key:
    // "3.价外计税" is stored as 2. Changing one list without the other shifts the stored types.
    SetComboPickList(DBComboBoxTaxType, QStringLiteral("1.收据;2.普通发票;3.价外计税;4.价内计税"), QStringLiteral("0;1;2;3"));
    // The Tab key passes the combo by; it takes the focus only from a click.
    DBComboBoxTaxType->setFocusPolicy(Qt::ClickFocus);
    row1->addWidget(DBComboBoxTaxType);
    row1->addStretch(1);

    QHBoxLayout *browse = BrowseRow2;
    QmLabelQryItemBh = ui::CreateNamed<QLabel>(QmPanel7, "QmLabelQryItemBh", QStringLiteral("往来单位"));
    browse->addWidget(QmLabelQryItemBh);
    DBEditQmQryItemBh = ui::CreateNamed<TDBEditQm>(QmPanel7, "DBEditQmQryItemBh");
    DBEditQmQryItemBh->setMaximumWidth(160);
    browse->addWidget(DBEditQmQryItemBh);
    QmLabelQryCkbh = ui::CreateNamed<QLabel>(QmPanel7, "QmLabelQryCkbh", QStringLiteral("仓库"));
    browse->addWidget(QmLabelQryCkbh);
    DBEditQmQryCkbh = ui::CreateNamed<TDBEditQm>(QmPanel7, "DBEditQmQryCkbh");
    DBEditQmQryCkbh->setMaximumWidth(180);
    DBEditQmQryCkbh->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditQmQryCkbhEditButtons0Click(s); });
    browse->addWidget(DBEditQmQryCkbh);
    browse->addStretch(1);

    DBEditItembh->setDataSource(DataSourceQm1.get());
    DBEditItembh->setDataField(QStringLiteral("ItemBh"));
    // The partner lookup serves the partner editor (and prices read its partner).
    QmSelectBoxMaster->setFocusControl(DBEditItembh);
    DBEditItemmc->setDataSource(DataSourceQm1.get());
    DBEditItemmc->setDataField(QStringLiteral("itemmc"));
    DBEditCkbh->setDataSource(DataSourceQm1.get());
    // The editor shows CKMC, while a choice from the tree is written to Ckbh by
    // SetHeaderWarehouse.
    DBEditCkbh->setDataField(QStringLiteral("CKMC"));
    // activated is emitted when the user picks an entry, not when code calls setCurrentIndex, so
    // loading a bill does not start a recalculation. ChooseTaxType has to call the handler itself
    // for the same reason.
    connect(DBComboBoxTaxType, qOverload<int>(&QComboBox::activated), this, [this](int) {
        // An exception must not leave a slot and pass through Qt's event loop, so it is handed to
        // the application's handler here.
        try {
            DBComboBoxTaxTypeChange(DBComboBoxTaxType);
        } catch (...) {
            if (ui::Application *app = ui::Application::instance())
                app->handleException(std::current_exception());
        }
    });
    connect(DBEditTaxRate, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the focus merely leaves the editor. Without this test,
        // tabbing through would overwrite the rate of each line.
        if (!DBEditTaxRate->isModified())
            return;
        try {
            DBEditTaxRateUpdateData(DBEditTaxRate);
        } catch (...) {
            if (ui::Application *app = ui::Application::instance())
                app->handleException(std::current_exception());
        }
    });
}

void TQmBillStock::FormCreate(QObject *Sender)
{
    TQmBillData::FormCreate(Sender);
    // Partners are found by code, else by name, in the partner lookup and the browse filter.
    for (TQmSelectBox *box : {QmSelectBoxMaster, QmSelectBoxQryItembh}) {
        // Keys that are already set are kept; only an empty one gets the default.
        if (box->SourceKeys.isEmpty())
            box->SourceKeys = QStringLiteral("ItemBh");
        if (box->SourceKeys2.isEmpty())
            box->SourceKeys2 = QStringLiteral("Itemmc");
    }
    // The partner's button opens the header lookup's list, as typing an
    // unknown or shared code or name does.
    if (!DBEditItembh->EditButtons.empty())
        DBEditItembh->EditButtons[0].OnClick = [this](QObject *) {
            // The click does nothing until the lookup has both its source and its alias, which
            // UseBillTables supplies.
            if (!QmSelectBoxMaster->SourceDb.isEmpty() && !QmSelectBoxMaster->QmAlias.isEmpty())
                QmSelectBoxMaster->QmButtonsClick(DBEditItembh);
        };
    QmSelectBoxQryItembh->setFocusControl(DBEditQmQryItemBh);
    // The combo is as wide as its button; its list is wider.
    DBComboBoxTaxType->view()->setMinimumWidth(100);
    // With a scroll bar extent of 17 pixels the combo is at most 37 wide, enough for the arrow but
    // not for the caption. TaxRateText therefore puts the caption in front of the rate.
    DBComboBoxTaxType->setMaximumWidth(DBComboBoxTaxType->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4 + 16);
    DBEditTaxRate->setMaximumWidth(100);
}

void TQmBillStock::FormShow(QObject *Sender)
{
    TQmBillData::FormShow(Sender);
    // 1.
    if (Features().FCalcTax && Session().App.QmDeTaxRateCustom) {
        // The tax editors are bound only here, when both the bill's feature and the user option
        // are on; otherwise they stay hidden and this method gives them no field.
        DBComboBoxTaxType->setDataSource(DataSourceQm1.get());
        DBComboBoxTaxType->setDataField(QStringLiteral("TaxType"));
        DBEditTaxRate->setDataSource(DataSourceQm1.get());
        DBEditTaxRate->setDataField(QStringLiteral("TaxRate"));
        DBComboBoxTaxType->show();
        QmLabelTaxRate->show();
        DBEditTaxRate->show();
    } else {
        // Without its label and field the rate's edit would stand empty and unnamed.
        DBComboBoxTaxType->hide();
        QmLabelTaxRate->hide();
        DBEditTaxRate->hide();
    }
    // 3.
    if (SqlMaster->FindField(QStringLiteral("ItemBh"))) {
        // The focus moves only on a visible editor of the edit page, so opening the window on its
        // browse page leaves the focus alone.
        if (DBEditItembh->isVisible() && EditPageActive()) {
            DBEditItembh->setFocus();
            // A default partner's code is typed over, not after.
            DBEditItembh->selectAll();
        }
    } else {
        // A header without ItemBh cannot be filtered by partner; QmQueryExpGetWhereEx ignores the
        // browse field in that case too.
        QmLabelQryItemBh->setEnabled(false);
    }
    // A bill with no partner to type and no entry bar starts in its lines,
    // or in its first list or entry when it has none: left alone, the
    // keyboard would fall to the first button of the tool bar, where typing
    // does nothing. (The date is passed by: entering it drops its calendar.)
    if (EditPageActive() && !DBEditItembh->isVisibleTo(this) && !(EditBar && EditBar->isVisibleTo(this))) {
        QWidget *first = DBGridQm1->isVisibleTo(this) ? DBGridQm1 : nullptr;
        // The focus chain is a ring, so the walk ends when it comes back to the panel. It also
        // passes widgets outside the panel, which is why each one is tested for being inside it.
        for (QWidget *w = QmPanel13->nextInFocusChain(); !first && w != QmPanel13; w = w->nextInFocusChain()) {
            auto *edit = qobject_cast<QLineEdit *>(w);
            if (QmPanel13->isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
                && ((edit && !edit->isReadOnly() && !w->inherits("TDBDateTimeEditQm")) || qobject_cast<QComboBox *>(w)))
                first = w;
        }
        if (first)
            first->setFocus();
    }
    billkeys::Apply(*this);
}

// Gives the text of the rate as shown: the bare number while it is being edited, otherwise the tax
// type's caption followed by the number. A null rate shows nothing.
QString TQmBillStock::TaxRateText(const db::Field &field) const
{
    if (field.isNull())
        return {};
    const QString plain = field.displayText();
    const QWidget *focus = QApplication::focusWidget();
    // Without a focus widget, with the controls disabled or away from the edit page, the plain
    // number is enough.
    if (!focus || SqlMaster->ControlsDisabled() || !EditPageActive())
        return plain;
    // While the rate's own editor or the grid's TaxRate column has the focus, the caption must
    // stay out, or it would become part of the text being edited.
    if (focus == DBEditTaxRate || (focus == DBGridQm1 && DBGridQm1->selectedField() && DBGridQm1->selectedField()->fieldName().compare(QLatin1String("TaxRate"), Qt::CaseInsensitive) == 0))
        return plain;
    QString type = DBComboBoxTaxType->currentText();
    // "3.价外计税" with rate 13 becomes "价外计税 13". Without a dot indexOf gives -1, so mid(0) keeps the
    // whole text.
    type = type.mid(type.indexOf(u'.') + 1);
    return type + u' ' + plain;
}

void TQmBillStock::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    TQmBillData::SqlMasterAfterOpen(DataSet);
    // The handler belongs to the field object, so it is set again after each opening. It reads the
    // combo and the focus at the time of display, not of opening.
    if (db::Field *rate = SqlMaster->FindField(QStringLiteral("TaxRate")))
        rate->OnGetText = [this](db::Field &f, QString &text, bool) { text = TaxRateText(f); };
}

void TQmBillStock::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillData::DBGridQm1QmSetColumnEvent(Sender);
    // 1.
    if (LineColumn(QStringLiteral("J_JE")) && LineColumn(QStringLiteral("J_JEHS")))
        SetLineColumnReadOnly(QStringLiteral("J_JEHS"), true);
    // 2. the tax columns follow the tax type
    if (!Features().FCalcTax || !SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // The header's stored type decides, not the combo, so the columns are right for a bill that
    // has just been loaded as well.
    switch (TaxColumnsOf(StockColumns(*SqlMaster).TaxType.value().toInt())) {
    case TaxColumns::Hide: {
        // Bills with a fee column keep J_JEHS as it is even when the tax columns are hidden.
        const bool fees = LineColumn(QStringLiteral("J_JEFee01")) || LineColumn(QStringLiteral("J_JEFee02"));
        for (const char *f : {"TaxRate", "J_SE", "D_DJTax"})
            SetLineColumnVisible(QLatin1String(f), false);
        if (!fees)
            SetLineColumnVisible(QStringLiteral("J_JEHS"), false);
        QmLabelTaxRate->setEnabled(false);
        break;
    }
    case TaxColumns::Show:
        // Prices stay hidden from a user who may not see them.
        for (const char *f : {"TaxRate", "J_SE", "D_DJTax", "J_JEHS"})
            SetLineColumnVisible(QLatin1String(f), !(FPower->acPriceHide && (qstrcmp(f, "D_DJTax") == 0 || qstrcmp(f, "J_JEHS") == 0)));
        QmLabelTaxRate->setEnabled(true);
        break;
    // Other types change neither the columns nor the label, so both stay as the previous bill left
    // them.
    case TaxColumns::Keep:
        break;
    }
}

void TQmBillStock::QmEventUpdateState(QObject *Sender)
{
    TQmBillData::QmEventUpdateState(Sender);
    // This comes after the base, which sets the editors by the bill's state: the warehouse and the
    // partner's name are not for typing in any state.
    DBEditCkbh->setReadOnly(true);
    DBEditItemmc->setReadOnly(true);
}

// The editor the form made for the partner; a search only where it was
// renamed. The save checks it on every bill.
TDBEditQm *TQmBillStock::PartnerEditor()
{
    if (DBEditItembh && DBEditItembh->objectName() == QLatin1String("DBEditItembh"))
        return DBEditItembh;
    return TQmBillData::PartnerEditor();
}

// Sets the tax type from code as if the user had picked it, with the same effect on header, lines
// and totals. A type that is not among the keys leaves the combo's choice, and the handler then
// runs with that one.
void TQmBillStock::ChooseTaxType(int taxType)
{
    const int index = DBComboBoxTaxType->KeyItems.indexOf(QString::number(taxType));
    if (index >= 0)
        DBComboBoxTaxType->setCurrentIndex(index);
    DBComboBoxTaxTypeChange(DBComboBoxTaxType);
}

void TQmBillStock::DBComboBoxTaxTypeChange(QObject *)
{
    // The flag stops the handler from entering itself while its own writes cause events. Disabled
    // controls mean that some other code is working through the header.
    if (m_taxTypeChanging || SqlMaster->ControlsDisabled() || !SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // The rollback restores the flag on leaving by an exception too; otherwise the combo would
    // stay dead for the rest of the window's life.
    const QScopedValueRollback<bool> changing(m_taxTypeChanging, true);
    // 1.
    const int type = DBComboBoxTaxType->Value().toInt();
    // The header is put into edit but not posted here; the change is stored with the next post of
    // the header.
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    const StockColumns header(*SqlMaster);
    header.TaxType.set(type);
    // 2.
    const double rate = type == 2 || type == 3 ? Session().App.QmDeTaxRate : 0;
    if (header.TaxRate)
        header.TaxRate.set(rate);
    // 3. every line recalculates with the new rate
    const StockColumns line(*SqlDetail);
    if (SqlDetail->Active() && line.TaxRate) {
        // A line still being edited is posted first, because the loop moves the cursor away from
        // it.
        if (SqlDetail->State() != db::DataSetState::Browse)
            SqlDetail->Post();
        // The position is remembered by IdenGuid, since each post in the loop may change more than
        // the cursor.
        const QString current = SqlDetail->IsEmpty() ? QString() : line.IdenGuid.value().toString();
        {
            // The block ends before Locate, so the controls are live again when the cursor returns
            // to the user's line.
            db::ControlsDisabler quiet(*SqlDetail);
            for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
                SqlDetail->Edit();
                // The lines take the value as the header field holds it, not the local number, so
                // both agree after any conversion by the field.
                line.TaxRate.setValue(header.TaxRate.value());
                SqlDetail->Post();
            }
        }
        if (!current.isEmpty())
            SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(current));
        // 4.
        TQmBillEvent::Fire(BillEvent->OnBillMasterSum, nullptr);
    }
    // The columns depend on the type just written, so they are refreshed even when the lines have
    // no TaxRate.
    if (SqlDetail->Active())
        DBGridQm1QmSetColumnEvent(DBGridQm1);
}

// Copies a typed rate into all lines and sums the bill once. Unlike a change of type, it reads the
// editor's text instead of the header, and it leaves the cursor on the first line.
void TQmBillStock::DBEditTaxRateUpdateData(QObject *)
{
    const StockColumns line(*SqlDetail);
    if (!SqlDetail->Active() || !line.TaxRate)
        return;
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    // Text that is not a plain number, such as "13%", converts to 0.
    const double rate = DBEditTaxRate->text().trimmed().toDouble();
    {
        db::ControlsDisabler quiet(*SqlDetail);
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            SqlDetail->Edit();
            line.TaxRate.set(rate);
            SqlDetail->Post();
        }
        SqlDetail->First();
    }
    TQmBillEvent::Fire(BillEvent->OnBillMasterSum, nullptr);
}

// An empty answer means the choice was cancelled; SetHeaderWarehouse and the browse filter both
// take it as "leave things as they are".
QString TQmBillStock::pickWarehouse(QWidget *host, const QString &alias, const QString &current)
{
    if (!PopSelectItemTypeExecute(host, alias, current))
        return {};
    return PopSelectItemTypeGetKey(alias);
}

void TQmBillStock::DBEditCkbhEditButtons0Click(QObject *)
{
    // The editor is read-only in every state, so its own flag cannot tell whether the bill may be
    // changed. The grid, the DBEditQmBz editor and the save button are asked instead.
    if (QmEvent->QmReadOnly || DBGridQm1->readOnly() || DBEditQmBz->ReadOnlyDe() || !QmBtnSave->isEnabled())
        return;
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    SetHeaderWarehouse(pickWarehouse(DBEditCkbh, WarehouseTreeAliasOf(Name()), StockColumns(*SqlMaster).Ckbh.value().toString()));
}

// Stores a warehouse in the header and carries it into the lines and serial rows. An empty key
// changes nothing.
void TQmBillStock::SetHeaderWarehouse(const QString &key)
{
    if (key.isEmpty())
        return;
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    const StockColumns header(*SqlMaster);
    header.Ckbh.set(key);
    // The header is posted before its value is read back, so the lines get what was stored rather
    // than the raw key.
    SqlMaster->Post();
    const QString ckbh = header.Ckbh.text();
    // Lines follow only where they have a Ckbh column and their grid is shown.
    if (const StockColumns line(*SqlDetail); SqlDetail->Active() && line.Ckbh && DBGridQm1->isVisibleTo(this)) {
        if (SqlDetail->State() != db::DataSetState::Browse)
            SqlDetail->Post();
        db::ControlsDisabler quiet(*SqlDetail);
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            SqlDetail->Edit();
            line.Ckbh.set(ckbh);
            SqlDetail->Post();
        }
    }
    if (const StockColumns serial(*SqlSil); SqlSil->Active() && serial.Ckbh) {
        const bool filtered = SqlSil->Filtered();
        // The filter would hide serial rows from the loop, and those would keep the old warehouse.
        // It is lifted for the walk and put back to its former state afterwards.
        SqlSil->setFiltered(false);
        for (SqlSil->First(); !SqlSil->Eof(); SqlSil->Next()) {
            SqlSil->Edit();
            serial.Ckbh.set(ckbh);
            SqlSil->Post();
        }
        SqlSil->setFiltered(filtered);
    }
}

void TQmBillStock::DBEditQmQryCkbhEditButtons0Click(QObject *)
{
    const QString form = Name();
    // The kind is compared differently by form: for BillPsRequisition 0 gives CKTYPE1 and 3 gives
    // CKTYPE5, while for the remaining forms only 11 gives CKTYPE1.
    const int kind = Session().App.RgCkType;
    QString alias;
    if (form.compare(QLatin1String("BillPosPromotion"), Qt::CaseInsensitive) == 0)
        alias = QStringLiteral("CKTYPE");
    else if (form.compare(QLatin1String("BillPsRequisition"), Qt::CaseInsensitive) == 0)
        alias = kind != 0 ? QStringLiteral("CKTYPE5") : QStringLiteral("CKTYPE1");
    else
        alias = kind != 11 ? QStringLiteral("CKTYPE5") : QStringLiteral("CKTYPE1");
    // The filter's text has the form "key|name", so the part before the bar is the key that the
    // tree opens on.
    const QString key = pickWarehouse(DBEditQmQryCkbh, alias, DBEditQmQryCkbh->text().section(u'|', 0, 0));
    if (key.isEmpty())
        return;
    TDataSetQm *tree = TSharedLists().Warehouses();
    const QString name = tree ? tree->Lookup(QStringLiteral("Key_"), db::Variant(key), QStringLiteral("Text")).toString() : QString();
    // Key 0102 with name Main is shown as "0102|Main"; when the tree has no name for it the text
    // ends at the bar. QmQueryExpGetWhereEx cuts the key out again.
    DBEditQmQryCkbh->setText(key + u'|' + name);
}

// The partner goes into the returned condition text, while warehouse and branch are set as
// structure filters on SqlMaster. The result alone is therefore not the whole restriction.
QString TQmBillStock::QmQueryExpGetWhereEx(QObject *Sender)
{
    QString Result = TQmBillData::QmQueryExpGetWhereEx(Sender);
    const QString alias = SqlMaster->QmAlias();
    QString W;
    // 1.
    if (Sender == QmBtnSearch || DBEditQryBillNo->text().trimmed().isEmpty()) {
        // The partner and the typed warehouse count with the search button or an empty bill
        // number. A lookup by number skips them, but the branch limit below still applies.
        const QString partner = DBEditQmQryItemBh->text().trimmed();
        if (!partner.isEmpty() && SqlMaster->FindField(QStringLiteral("ItemBh")) != nullptr) {
            const QString c = alias + QStringLiteral(".ItemBh=") + SQLQuote(partner);
            Result = Result.isEmpty() ? c : Result + QStringLiteral(" and ") + c;
        }
        W = DBEditQmQryCkbh->text().section(u'|', 0, 0).trimmed();
    }
    // 2. the user's branch
    const QString branch = Session().App.RgCkbh1;
    if (!branch.isEmpty() && Name().compare(QLatin1String("BillXSPay"), Qt::CaseInsensitive) != 0) {
        if (alias.startsWith(QLatin1String("XS"), Qt::CaseInsensitive))
            SqlMaster->UpdateStruFilter(QStringLiteral("ItemBh"), branch, QString(), QStringLiteral("LikeLeft"), true, 10);
        bool within = false;
        // With branches "01;02" a typed 0203 stays, while 03 or an empty field is replaced by the
        // whole "01;02". Empty parts are skipped because every text starts with an empty one,
        // which would let any warehouse through.
        for (const QString &b : branch.split(u';', Qt::SkipEmptyParts))
            within = within || W.startsWith(b, Qt::CaseInsensitive);
        if (!within)
            W = branch;
    }
    // 3.
    if (!W.isEmpty()) {
        TDataSetQm *tree = TSharedLists().Warehouses();
        fields::Text treeText{"Text"};
        if (tree)
            treeText.bind(*tree);
        // When the value is a key of the tree, the filter shows the tree's text and compares the
        // key; otherwise the value serves as its own text.
        if (tree && tree->Active() && tree->Locate(QStringLiteral("Key_"), db::Variant(W)))
            SqlMaster->UpdateStruFilter(QStringLiteral("Ckbh"), treeText.value().toString(), W,
                                        QStringLiteral("LikeLeft"), true, 10);
        else
            SqlMaster->UpdateStruFilter(QStringLiteral("Ckbh"), W, QString(), QStringLiteral("LikeLeft"), true, 10);
        // Ckbhto is filtered too, but only for bills whose structure rows list that column.
        if (TDataSetQm *rows = SqlMaster->StruField(); rows && rows->Active()
            && rows->Locate(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("Ckbhto"))))
            SqlMaster->UpdateStruFilter(QStringLiteral("Ckbhto"),
                                        tree && tree->Active() ? treeText.value().toString() : W, W,
                                        QStringLiteral("="), true, 10);
    }
    return Result;
}

QString TQmBillStock::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    QString Result = TQmBillData::QmSelectBoxMasterGetWhereEx(Sender);
    const QString source = QmSelectBoxMaster->SourceDb;
    // The extra conditions name columns of KhdanEx, so they are added only when the lookup reads
    // from it.
    if (source.compare(QLatin1String("KhdanEx"), Qt::CaseInsensitive) != 0)
        return Result;
    QString own;
    if (!PartnersAreBranches()) {
        if (!Session().App.PIBillXSUseVIP)
            own = source + QStringLiteral(".ItemType<>8");
    } else if (AppRunning() && Session().App.RgCkType == 0) {
        own = source + QStringLiteral(".ItemType in (11, 13, 20, 30) ");
    }
    // No extra rule applies, so the base's condition stands without a dangling "and".
    if (own.isEmpty())
        return Result;
    return Result.isEmpty() ? own : Result + QStringLiteral(" and ") + own;
}

void TQmBillStock::TakeHeaderDiscount()
{
    db::Field *zk = SqlDetail->FindField(QStringLiteral("ZK"));
    if (!zk || !SqlMaster->FindField(QStringLiteral("ZK")))
        return;
    const db::Variant headerZk = StockColumns(*SqlMaster).ZK.value();
    // A zero or empty header discount leaves the line's own value untouched.
    if (headerZk.toDouble() == 0)
        return;
    // The line's change handlers are suspended until the method ends, so writing ZK does not start
    // the work they do for a typed discount.
    const db::SlotSuspend<db::FieldNotify> quiet(SqlDetail->OnFieldChange);
    zk->setValue(headerZk);
}

// Walks SclDetail and issues no moves on SqlDetail, the dataset being edited. It stops at the
// first line that passes, with SclDetail's cursor left there; a closed dataset counts as no match.
bool TQmBillStock::AnyLine(const std::function<bool(const db::DataSet &line)> &test) const
{
    if (!SclDetail->Active())
        return false;
    for (SclDetail->First(); !SclDetail->Eof(); SclDetail->Next())
        if (test(*SclDetail))
            return true;
    return false;
}

double TQmBillStock::LinesSum(const QString &field) const
{
    double sum = 0;
    // The test adds up and answers false each time, so AnyLine never stops early. A closed dataset
    // or a missing column gives 0.
    if (SclDetail->Active() && SclDetail->FindField(field))
        AnyLine([&](const db::DataSet &line) {
            sum += line.FieldByName(field).asFloat();
            return false;
        });
    return sum;
}

void TQmBillStock::LockPartner(bool locked)
{
    // The tooltip tells the user why the partner is locked, and goes away together with the lock.
    DBEditItembh->setReadOnly(locked);
    DBEditItembh->setToolTip(locked ? GetLangText(QStringLiteral("QmBillData_MsgLinkData")) : QString());
}

void TQmBillStock::KeepGoodsCategory(bool on)
{
    // The flag gates only CategoryCondition. The handlers below, once assigned, look at the
    // datasets alone, and assigning them replaces handlers set earlier.
    m_keepCategory = on;
    if (!on)
        return;
    SqlDetail->BeforePost = [this](db::DataSet &) {
        db::Field *kept = SqlMaster->FindField(QStringLiteral("BillHpType"));
        const db::Field *category = SqlDetail->FindField(QStringLiteral("LbType_Hp"));
        // Only the first line decides.
        if (!kept || !category || SqlDetail->RecordCount() > 1
            || (SqlDetail->RecordCount() == 1 && SqlDetail->State() != db::DataSetState::Insert))
            return;
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        // A first line of category "03-12" keeps "03-" in the header; CategoryCondition then
        // limits the goods lookup to that group.
        kept->setValue(BillCategoryPrefix(category->asString()));
    };
    // Once the last line is gone the kept category is cleared, so that the next first line can
    // choose another group.
    SqlDetail->AfterDelete = [this](db::DataSet &) {
        db::Field *kept = SqlMaster->FindField(QStringLiteral("BillHpType"));
        if (!kept || !SqlDetail->IsEmpty())
            return;
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        kept->setValue(QString());
    };
}

// Empty while the rule is off, the header has no BillHpType or nothing has been kept yet; the
// goods lookup is then not narrowed.
QString TQmBillStock::CategoryCondition() const
{
    const db::Field *kept = SqlMaster->FindField(QStringLiteral("BillHpType"));
    return m_keepCategory && kept ? BillCategoryCondition(kept->asString()) : QString();
}

QString TQmBillStock::QmSelectBoxDetailGetWhereEx(QObject *Sender)
{
    return JoinConditions(TQmBillData::QmSelectBoxDetailGetWhereEx(Sender), CategoryCondition());
}

// Sets the table aliases and the partner lookup of a bill family in one call. An alias of XSBill
// gives XSBillMx for the lines, XSBillRag and, with serials, XSBillSil.
void TQmBillStock::UseBillTables(const QString &alias, Partner partner, bool serials)
{
    SqlMaster->setQmAlias(alias);
    SqlDetail->setQmAlias(alias + QStringLiteral("Mx"));
    SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
    SqlRag->setQmAlias(alias + QStringLiteral("Rag"));
    if (serials)
        SqlSil->setQmAlias(alias + QStringLiteral("Sil"));
    QmDeltailPickField = QStringLiteral("Hpbh");
    const bool customer = partner == Partner::Customer;
    // For customers the source is the KhdanEx that QmSelectBoxMasterGetWhereEx tests, so its
    // partner type rules reach customers and not suppliers.
    QmSelectBoxMaster->SourceDb = customer ? QStringLiteral("KhdanEx") : QStringLiteral("GysdanEx");
    QmSelectBoxMaster->QmAlias = customer ? QStringLiteral("KhdanSelect") : QStringLiteral("GysdanSelect");
    QmSelectBoxMaster->KeyField = QStringLiteral("ItemBh");
}

void TQmBillStock::PostPendingEdits()
{
    // The open editor is flushed first, so that text still being typed reaches its field before
    // the datasets are posted.
    PostActiveEditor();
    // The header comes last on purpose: posting a line can put it into edit again, as the
    // BeforePost handler of KeepGoodsCategory does.
    for (TDataSetQm *ds : {SqlRag, SqlDetail, SqlMaster})
        if (ds->Active() && (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert))
            ds->Post();
}

// Columns that this bill's grid does not have are skipped, so one list can serve several families.
void TQmBillStock::ShowLineColumns(std::initializer_list<const char *> fields, bool visible)
{
    for (const char *f : fields)
        if (LineColumn(QLatin1String(f)))
            SetLineColumnVisible(QLatin1String(f), visible);
}

QLabel *TQmBillStock::AddTitleLabel(const char *name, const QString &text)
{
    auto *label = ui::CreateNamed<QLabel>(QmPanel6, name, text);
    label->hide();
    // Its place stays taken while it is hidden: shown as a save ends, it
    // would otherwise move every button of the title bar, and all of them
    // would be laid out and painted again for a word.
    auto *place = new TQmLabelPlace(label, QmPanel6);
    if (QmPanel6->layout())
        QmPanel6->layout()->addWidget(place);
    return label;
}

// Fills the price type combo where the form has one. leadItems and leadKeys need the same number
// of entries, and each needs a closing semicolon when not empty, since the fixed lists are
// appended directly.
void TQmBillStock::UsePurchasePriceTypes(const QString &leadItems, const QString &leadKeys, const QString &value, bool remembered)
{
    auto *combo = findChild<TDBComboBoxQm *>(QStringLiteral("DBComboBoxPriceType"));
    if (!combo)
        return;
    combo->clear();
    combo->addItems((leadItems + GetLangText(QStringLiteral("QmBillData_PriceTypeJH"))).split(u';', Qt::SkipEmptyParts));
    // Keys pair with the captions by position: with leadKeys "9;" index 0 is 9 and index 1 is 21.
    combo->KeyItems = (leadKeys + QStringLiteral("21;20;0;1;2;3;4;")).split(u';', Qt::SkipEmptyParts);
    QString chosen = value;
    if (remembered && LocalIni) {
        const QString kept = LocalIni->readString(QStringLiteral("Form.") + Name(), QStringLiteral("DBComboBoxPriceType.Value"));
        // A remembered key counts only while it is still in the list; otherwise the caller's value
        // stands.
        if (combo->KeyItems.contains(kept))
            chosen = kept;
    }
    // A value that is not among the keys gives index -1, which leaves the combo without a choice.
    combo->setCurrentIndex(int(combo->KeyItems.indexOf(chosen)));
}

void TQmBillStock::RememberPriceType()
{
    auto *combo = findChild<TDBComboBoxQm *>(QStringLiteral("DBComboBoxPriceType"));
    // With nothing chosen, value(-1) yields an empty string. UsePurchasePriceTypes does not find
    // that among its keys and falls back to its default.
    if (combo && LocalIni)
        LocalIni->writeString(QStringLiteral("Form.") + Name(), QStringLiteral("DBComboBoxPriceType.Value"),
                              combo->KeyItems.value(combo->currentIndex()));
}

QString TQmBillStock::MainSupplierText(const QString &hpbh)
{
    if (!hpbh.isEmpty()) {
        TDataSetQm main(nullptr, QStringLiteral("MainSupplier"));
        OpenSQL(QStringLiteral("SELECT ") + QStringLiteral("GysMaster,gysdan.itemmc,gysdan.tel ,gysdan.fax From hpdan") + QStringLiteral("\r\n")
                    + QStringLiteral("Inner join gysdan on hpdan.gysmaster=gysdan.itembh ") + QStringLiteral("\r\n") + QStringLiteral(" WHERE ")
                    + QStringLiteral("hpbh=") + SQLQuote(hpbh),
                &main);
        fields::Text supplier{"GysMaster"}, name{"itemmc"}, tel{"Tel"}, fax{"Fax"};
        fields::bindAll(main, std::tie(supplier, name, tel, fax));
        // No match, because the goods or their supplier are absent, falls through to the same
        // sentence with blank places.
        if (main.RecordCount() == 1)
            return GetLangTextFmt(QStringLiteral("BillJHOrder1"), {supplier.value().toString(), name.value().toString(),
                                                                   tel.value().toString(), fax.value().toString()});
    }
    return GetLangTextFmt(QStringLiteral("BillJHOrder1"), {QString(), QString(), QString(), QString()});
}

void TQmBillStock::TakeHeaderSchedule()
{
    // EndDate has the same name in both tables, while the header's runcancel goes to the line's
    // MxRuncancel. A line without the column is passed over.
    for (const char *f : {"EndDate", "runcancel"})
        if (db::Field *line = SqlDetail->FindField(QLatin1String(qstrcmp(f, "runcancel") == 0 ? "MxRuncancel" : f)))
            line->setValue(SqlMaster->GetFieldValue(QLatin1String(f)));
}

void TQmBillStock::SetHeaderAndLines(const QString &field, const QString &key, bool serials)
{
    if (key.isEmpty())
        return;
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    SqlMaster->FieldByName(field).setValue(key);
    // The header is stored before the lines are touched, so a failed post leaves them unchanged.
    SqlMaster->Post();
    SetInAllLines(field, db::Variant(key), serials);
}

void TQmBillStock::DropPartnerAndTaxRate()
{
    // FormShow shows the rate's label and editor again when the tax feature and option are on, so
    // for such bills the hiding lasts only if done after it.
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelItembh, DBEditItembh, DBEditItemmc, QmLabelTaxRate, DBEditTaxRate})
        w->hide();
    // The hidden partner editors are also unbound, so they no longer read or write the header.
    DBEditItembh->setDataField(QString());
    DBEditItemmc->setDataField(QString());
}

// Runs the callback once per line, with that line already in edit. The callback should only set
// fields: moving or posting SqlDetail inside it would upset the loop.
void TQmBillStock::EachLine(const std::function<void()> &edit)
{
    if (!SqlDetail->Active())
        return;
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    // Taken after the pending post, since an empty dataset or a fresh line may have no IdenGuid;
    // the cursor is then not brought back.
    const db::Variant at = StockColumns(*SqlDetail).IdenGuid.value();
    {
        const db::ControlsDisabler quiet(*SqlDetail);
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            SqlDetail->Edit();
            edit();
            SqlDetail->Post();
        }
    }
    if (!at.isNull())
        SqlDetail->Locate(QStringLiteral("IdenGuid"), at);
}

void TQmBillStock::SetInAllLines(const QString &field, const db::Variant &value, bool serials)
{
    // Without the column in the lines they are skipped, yet the serial rows may still be filled.
    if (SqlDetail->Active() && SqlDetail->FindField(field))
        EachLine([&] { SqlDetail->FieldByName(field).setValue(value); });
    if (serials)
        SetInEveryRow(*SqlSil, field, value);
}

void SetInEveryRow(TDataSetQm &rows, const QString &field, const db::Variant &value)
{
    if (!rows.Active() || !rows.FindField(field))
        return;
    const bool filtered = rows.Filtered();
    rows.setFiltered(false);
    {
        // The controls come back before the filter is restored, so the filter's effect is not
        // hidden from them.
        const db::ControlsDisabler quiet(rows);
        for (rows.First(); !rows.Eof(); rows.Next()) {
            rows.Edit();
            rows.FieldByName(field).setValue(value);
            rows.Post();
        }
    }
    rows.setFiltered(filtered);
}

QString BillCategoryPrefix(const QString &lbTypeHp)
{
    const qsizetype dash = lbTypeHp.indexOf(u'-');
    // The dash is kept: "03-12" gives "03-", which cannot match "031-5" as a bare "03" would. A
    // category without a dash gives an empty prefix and so no restriction.
    return dash < 0 ? QString() : lbTypeHp.left(dash + 1);
}

QString BillCategoryCondition(const QString &billHpType)
{
    if (billHpType.isEmpty())
        return {};
    // A kept "03-" gives HpdanMx.LbType_Hp Like '03-%'.
    return QStringLiteral("HpdanMx.LbType_Hp Like ") + SQLQuote(billHpType + u'%');
}

// Adds no parentheses, so a part with an "or" at its top level must bring its own.
QString JoinConditions(const QString &a, const QString &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QStringLiteral(" and ") + b;
}

void TQmBillStock::HidePurchaseMoney(bool mayEnterPrices)
{
    if (!AppRunning() || !SqlMaster->Active())
        return;
    // Prices are shown only to a user who may enter them, and only until the bill is audited.
    const bool show = mayEnterPrices && !StockColumns(*SqlMaster).IsAuditing.value().toBool();
    // Each option rules its own group of columns; when it is off, the group is left as it was
    // rather than shown.
    if (Session().App.PrHideJHPrice)
        ShowLineColumns({"D_DJ", "D_DJTax", "ZK"}, show);
    if (Session().App.PrHideJHAmount)
        ShowLineColumns({"J_JE", "J_JEZK", "J_JEZKE", "J_JEHS"}, show);
}

void TQmBillStock::DropPricePickers()
{
    if (grid::GridColumn *unit = LineColumn(QStringLiteral("HpUnitName")))
        unit->onButtonClick = nullptr;
    // Only a column with exactly one button is cleared; a price column with several keeps them
    // all.
    if (grid::GridColumn *price = LineColumn(QStringLiteral("D_DJ")); price && price->editButtons.size() == 1)
        price->editButtons.clear();
}

bool TQmBillStock::BrowseNarrowed(QObject *Sender) const
{
    // The same rule by which QmQueryExpGetWhereEx admits the partner and warehouse fields.
    return Sender == QmBtnSearch || DBEditQryBillNo->text().trimmed().isEmpty();
}

void TQmBillStock::FilterEquals(const char *field, const QString &value)
{
    // An empty value means "no restriction", not "equal to empty".
    if (!value.isEmpty())
        SqlMaster->UpdateStruFilter(QLatin1String(field), value, value, QStringLiteral("="), false, 0);
}

void TQmBillStock::ListHandlers(TDBLookupComboboxQm *box)
{
    box->KeyField = QStringLiteral("rybh");
    box->ListField = QStringLiteral("rymc");
    box->setMinimumWidth(100);
    TDataSetQm *sales = TSharedLists().Staff();
    if (!sales || !sales->Active())
        return;
    // One data source serves every box listed here. The window owns it, so it is still there while
    // the boxes use it.
    if (!m_handlers)
        m_handlers = std::make_unique<TDataSourceQm>();
    m_handlers->setDataSet(sales);
    box->setListSource(m_handlers.get());
    box->loadList();
    // No handler is chosen at the start, so FilterByHandler adds no filter until the user picks
    // one.
    box->setCurrentIndex(-1);
}

void TQmBillStock::FilterByHandler(const TDBLookupComboboxQm *box)
{
    FilterEquals("Ywbh", box->KeyValue().toString());
}

void AddKeptFields(TDataSetQm &dataSet, const char *fields)
{
    // The separator is added only where needed: "A;B" plus "C" becomes "A;B;C", and "A;B;" plus
    // "C" gives the same.
    if (!dataSet.inKeepField.isEmpty() && !dataSet.inKeepField.endsWith(u';'))
        dataSet.inKeepField += u';';
    dataSet.inKeepField += QLatin1String(fields);
}

void TQmBillStock::LockLinkedLine(bool linked, std::initializer_list<const char *> batch, bool batchFollowsList)
{
    // Without FPower no column counts as listed.
    auto listed = [this](const char *f) { return FPower && InSemicolonList(FPower->acReadOnlyMx, QLatin1String(f)); };
    auto lock = [this](const char *f, bool readOnly) {
        if (LineColumn(QLatin1String(f)))
            SetLineColumnReadOnly(QLatin1String(f), readOnly);
    };
    // The batch columns are locked on a linked line, and by the user's read-only list only if the
    // caller asks for that.
    for (const char *f : batch)
        lock(f, linked || (batchFollowsList && listed(f)));
    const bool goodsFixed = linked || listed("Hpbh");
    lock("Hpbh", goodsFixed);
    const bool multiUnit = Session().App.PiMultiUnit;
    // The unit is open only when the goods themselves may be changed, several units are in use and
    // the list does not name the column.
    lock("HpUnitName", goodsFixed || !multiUnit || listed("HpUnitName"));
}

void TQmBillStock::EndDateToLines(bool editable, const QString &question, QVariantList args, bool askOnlyWithLines)
{
    // The header must have an EndDate column, as the field is used before anything is tested.
    const db::Field &date = *StockColumns(*SqlMaster).EndDate;
    if (!editable || date.isNull() || !SqlDetail->Active())
        return;
    // The date becomes the last argument of the question, after those of the caller.
    args << DateToStrStd(date.value().toQDateTime());
    // The default button is No, so a careless Enter leaves the lines alone. With askOnlyWithLines
    // and no lines the question is skipped.
    if ((!askOnlyWithLines || !SqlDetail->IsEmpty())
        && MsgBoxFmt(question, args, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDNO)
        return;
    FieldReplValue(*SqlDetail, QStringLiteral("Enddate"), date.value(), false);
}

void TQmBillStock::AcceptNegativeQuantities()
{
    AcceptMinusSign(*SqlDetail, {"S_SLUnit", "S_SL"});
}

void TQmBillStock::WarnMissingBatch()
{
    if (FCalcScpcType != 2 || !SqlDetail->Active())
        return;
    QString text;
    // The walk stops at the first line that needs a batch and has none, so the message names one
    // line even if several lack it. It only warns; the caller gets no answer back.
    AnyLine([&](const db::DataSet &line) {
        const db::Field *managed = line.FindField(QStringLiteral("IsScpc"));
        const db::Field *batch = line.FindField(QStringLiteral("Scpc"));
        if (!managed || !managed->asBoolean() || (batch && !batch->asString().trimmed().isEmpty()))
            return false;
        // The text joins the goods code and the batch column's label; without a Scpc column the
        // label part is empty.
        text = StockColumns(line).Hpbh.trimmed() + u' ' + (batch ? batch->displayLabel() : QString());
        return true;
    });
    if (!text.isEmpty())
        MsgBoxFmt(QStringLiteral("QmApp_ValidEmpty"), {text}, ui::MB_ICONWARNING);
}

void LoadTransportTypes(TDBComboBoxQm *edit, TDBComboBoxQm *browse)
{
    TDataSetQm kinds(nullptr, QStringLiteral("TransportTypes"));
    try {
        OpenSQL(QStringLiteral("SELECT ") + QStringLiteral("Itembh FROM Item_TransportType"), {}, &kinds);
    } catch (const std::exception &) {
        // No transport types: the combos stay empty.
        return;
    }
    for (TDBComboBoxQm *c : {edit, browse}) {
        // Either combo may be null when a form has only one of them.
        if (!c)
            continue;
        c->LoadItemsFromDataSet(&kinds, QStringLiteral("Itembh"), QStringLiteral("Itembh"));
        // The blank entry lets the user clear the choice. Its blank key is added along with it to
        // keep captions and keys in step.
        c->addItem(QString());
        c->KeyItems << QString();
    }
    // The browse combo starts without a choice, while the edit combo's index is left as loading
    // set it.
    if (browse)
        browse->setCurrentIndex(-1);
}
