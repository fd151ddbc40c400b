/*
 * Keeps a customer's agreed sale prices by goods and unit, on top of a shared partner price window
 * that calls back into the overrides here. Picking goods or changing the unit fills the row, and
 * while the price box is ticked the price comes from the column belonging to the customer's price
 * kind. The import writes through the same data set: it maps file columns to fields, checks all
 * goods codes, and only then edits or appends rows that go to the server as one batch. The price
 * box's state is kept in the local settings between openings.
 */
#include "masterdata/Item_KhPriceFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmJet.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "documents/SysDataSetStruOrderFr.h"
#include "documents/QmBillEngine.h"
#include "documents/WindowKit.h"
#include "platform/db/FieldValues.h"
#include "platform/io/IniFile.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QScopeGuard>

namespace {

// Columns the import leaves alone: what the bills track, not what a file gives.
bool trackedColumn(const QString &name)
{
    for (const char *c : {"D_Price", "D_PriceTax", "D_PriceEx", "D_OrderPrice", "D_OrderPriceTax", "ZK"})
        if (SameText(name, QLatin1String(c)))
            return true;
    return false;
}

}  // namespace

TItem_KhPrice::TItem_KhPrice(QWidget *owner) : TQmItemPartnerPrice(owner)
{
    setWindowTitle(QStringLiteral("销售价格跟踪"));
}

void TItem_KhPrice::SetupUi()
{
    TQmItemPartnerPrice::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("Price_Kh"));
    auto *top = static_cast<QHBoxLayout *>(QmPanelTop->layout());
    static const kit::ButtonRow<TItem_KhPrice> buttons[] = {
        {"QmBtnImport", "&I导入", kit::into<&TItem_KhPrice::QmBtnImport>, kit::NotDefault},
    };
    // The import button goes in at the exit button's index, which puts it just before that button;
    // the layout made by the base SetupUi must therefore exist already.
    kit::Buttons(*this, buttons, {QmPanelTop, top, top->indexOf(QmBtnExit)});
    DBCheckBoxD_SJ = new QCheckBox(QStringLiteral("&S指定销价"), QmPanelSearch);
    DBCheckBoxD_SJ->setObjectName(QStringLiteral("DBCheckBoxD_SJ"));
    DBCheckBoxD_CKSJ = new QCheckBox(QStringLiteral("&I分店销价"), QmPanelSearch);
    DBCheckBoxD_CKSJ->setObjectName(QStringLiteral("DBCheckBoxD_CKSJ"));
    QmPanelSearchLayout->addWidget(DBCheckBoxD_SJ);
    QmPanelSearchLayout->addWidget(DBCheckBoxD_CKSJ);
    connect(QmBtnImport, &QPushButton::clicked, this, [this] { QmBtnImportClick(QmBtnImport); });
}

// The texts and queries that turn the shared partner window into the customer one. The static
// object lives as long as the program, so the returned reference stays valid.
const TQmItemPartnerPrice::TPartnerSide &TItem_KhPrice::Side() const
{
    static const TPartnerSide side{"请先选择要设置价格的客户", "请先选择要设置价格资料的客户!", "KhdanEx",
                                   "KhdanSelect", "SELECT * FROM KhdanEx Where Itembh=:P1",
                                   "GysdanEx.*;KhdanEx.*;Khdan.*", false, false};
    return side;
}

void TItem_KhPrice::FormCreate(QObject *Sender)
{
    // The stored state is put back before the base FormCreate runs; without local settings the box
    // starts unticked.
    DBCheckBoxD_SJ->setChecked(LocalIni && LocalIni->readBool(Name(), QStringLiteral("DBCheckBoxD_SJ.Checked"), false));
    DBCheckBoxD_CKSJ->setVisible(false);
    TQmItemPartnerPrice::FormCreate(Sender);
}

void TItem_KhPrice::FormClose(QObject *Sender, TCloseAction &Action)
{
    if (LocalIni)
        LocalIni->writeBool(Name(), QStringLiteral("DBCheckBoxD_SJ.Checked"), DBCheckBoxD_SJ->isChecked());
    TQmItemPartnerPrice::FormClose(Sender, Action);
}

// The price of the customer's price kind; a kind that names no price leaves it.
void TItem_KhPrice::fillPriceOfKind(const db::DataSet &Goods)
{
    const QString column = bill::PriceLevelColumn(int(fields::num(*SqlItem, "PriceTypeXS")));
    if (!column.isEmpty() && Goods.FindField(column))
        Price.D_SJ.setValue(Goods.FieldByName(column).value());
}

void TItem_KhPrice::GoodsPicked(TDataSetQm &Goods)
{
    // 1
    const QString unit = fields::text(Goods, "UnitName");
    // The picked row's own unit wins; goods without one fall back to HpUnit. An empty UnitName
    // with HpUnit "PCS" gives PCS.
    Price.HpUnitName.set(unit.isEmpty() ? fields::text(Goods, "HpUnit") : unit);
    // 2
    if (DBCheckBoxD_SJ->isChecked())
        fillPriceOfKind(Goods);
    // 3
    FieldLinkValue(*SqlItem, QStringLiteral("Hpbh"), QString(), &Goods, QString());
}

QString TItem_KhPrice::UnitPickListSQL(TVarArray &) const
{
    return QStringLiteral("Select hpbh,UnitName From HpdanEx Where hpbh=") + SQLQuote(fields::text(*SqlItem, "Hpbh"));
}

// After the base handling only a changed unit matters, and only while a price box is ticked. The
// goods are then read again for that code and unit; if no such unit is found, the linked values
// and the price stay.
void TItem_KhPrice::SqlItemFieldChange(db::Field &Sender)
{
    TQmItemPartnerPrice::SqlItemFieldChange(Sender);
    if (!SameText(Sender.fieldName(), QStringLiteral("HpUnitName"))
        || !(DBCheckBoxD_SJ->isChecked() || DBCheckBoxD_CKSJ->isChecked()))
        return;
    TDataSetQm *goods = PickedGoods();
    if (!goods || !ReadGoodsUnit(QStringLiteral("Select * From HpdanEx Where Hpbh=:P1 and UnitName=:P2"), goods))
        return;
    FieldLinkValue(*SqlItem, QStringLiteral("Hpbh"), QString(), goods, QString());
    if (DBCheckBoxD_SJ->isChecked())
        fillPriceOfKind(*goods);
}

void TItem_KhPrice::QmBtnCopyClick(QObject *Sender)
{
    QmBtnImportClick(Sender);
}

void TItem_KhPrice::QmBtnImportClick(QObject *)
{
    ImportFile(QString());
}

void TItem_KhPrice::ImportFile(const QString &FileName)
{
    // 1
    if (PartnerCode().isEmpty())
        RaiseMsg(QStringLiteral("@") + QString::fromUtf8(Side().missing));
    // 2
    TQmFileConnection connection;
    TQmFileDataSet rows;
    if (OpenExcelOrTextFile(connection, &rows, FileName, true).isEmpty())
        return;
    // Set up only after a file was opened, the guard closes it on every later way out, including
    // cancelling and raised errors.
    const auto closeFile = qScopeGuard([&] {
        rows.Close();
        connection.Close();
    });
    rows.OpenSource();
    // 3 field -> file column, by name or by the field's caption
    std::vector<std::pair<QString, QString>> mapping;
    TDataSetQm *stru = SqlItem->StruField();
    // A field takes part only if its structure entry exists and is not read-only. A column headed
    // with the field name is preferred over one headed with its caption, so a file having both
    // uses the former.
    for (int i = 0; i < SqlItem->FieldCount(); ++i) {
        const db::Field &f = SqlItem->fieldAt(i);
        if (SameText(f.fieldName(), QStringLiteral("ItemBh")) || trackedColumn(f.fieldName()))
            continue;
        db::LocateOptions nocase;
        nocase.caseInsensitive = true;
        if (!stru || !stru->Active() || !stru->Locate(QStringLiteral("Col_Name"), db::Variant(f.fieldName()), nocase)
            || fields::flag(*stru, "Col_Readonly"))
            continue;
        if (rows.FindField(f.fieldName()))
            mapping.emplace_back(f.fieldName(), f.fieldName());
        else if (rows.FindField(f.displayLabel()))
            mapping.emplace_back(f.fieldName(), f.displayLabel());
    }
    // 4 the user drops the fields not to take
    QList<QPair<QString, QString>> entries;
    for (const auto &[field, column] : mapping)
        entries.append({SqlItem->FieldByName(field).displayLabel(), field});
    // Cancelling the choice leaves before any price row is touched, whereas confirming goes on
    // with just the fields kept.
    const std::optional<QStringList> kept = PickStruEntries(QStringLiteral("导入数据的字段:"), entries);
    if (!kept)
        return;
    std::erase_if(mapping, [&](const auto &m) { return !kept->contains(m.first); });
    QStringList shown;
    for (const auto &[field, column] : mapping)
        shown << field + QStringLiteral("=") + column;
    MsgBox(QStringLiteral("@") + shown.join(QStringLiteral("\r\n")), ui::MB_OK | ui::MB_ICONERROR);
    // 5
    auto columnOf = [&](const char *field) {
        for (const auto &[f, c] : mapping)
            if (SameText(f, QLatin1String(field)))
                return c;
        return QString();
    };
    const QString goodsColumn = columnOf("Hpbh"), unitColumn = columnOf("HpUnitName");
    // The goods code identifies the row, so it is required; dropping it in the choice above ends
    // the import just as a missing column does.
    if (goodsColumn.isEmpty())
        RaiseMsgFmt(QStringLiteral("%s 导入文件中没有对应的字段！"), {Price.Hpbh->displayLabel()});
    // Every row is checked before any is taken: a batch with a bad row imports nothing.
    QStringList bad;
    // Counting from the header makes the numbers match the file: the first data row is reported as
    // 2. Rows with a blank goods code are counted but neither checked nor imported.
    int line = 1;  // the header row
    for (rows.First(); !rows.Eof(); rows.Next()) {
        ++line;
        const QString goods = fields::trimmed(rows, goodsColumn);
        if (!goods.isEmpty()
            && GetSQLValue(QStringLiteral("SELECT Hpbh FROM Hpdan WHERE Hpbh=:P1"), {goods}, QString()).toString().isEmpty())
            bad << QStringLiteral("第%1行: 货品%2不存在").arg(line).arg(goods);
    }
    if (!bad.isEmpty())
        RaiseMsg(QStringLiteral("@") + bad.join(QStringLiteral("\r\n")));
    // 6 the rows go to the server together
    const bool autoApply = SqlItem->QmAutoApplyUpdates;
    // With automatic applying off, each Post below stays local until ApplyUpdatesEx. The guard
    // restores the former setting even when an error is thrown.
    SqlItem->QmAutoApplyUpdates = false;
    const auto restore = qScopeGuard([&] { SqlItem->QmAutoApplyUpdates = autoApply; });
    try {
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const QString goods = fields::trimmed(rows, goodsColumn);
            if (goods.isEmpty())
                continue;
            const QString unit = unitColumn.isEmpty() ? QString() : fields::trimmed(rows, unitColumn);
            bool found = false;
            // The existing row is found by goods code and unit. Without a unit the first row of
            // those goods is taken: with rows for PCS and BOX, a file line naming only the goods
            // updates whichever comes first. A line repeated in the file can meet the row appended
            // for its predecessor and update it.
            for (SqlItem->First(); !SqlItem->Eof(); SqlItem->Next())
                if (SameText(fields::text(*SqlItem, "Hpbh"), goods)
                    && (unit.isEmpty() || SameText(fields::text(*SqlItem, "HpUnitName"), unit))) {
                    found = true;
                    break;
                }
            if (found) {
                SqlItem->Edit();
            } else {
                SqlItem->Append();
                Price.Hpbh->setText(goods);
                if (!unit.isEmpty())
                    Price.HpUnitName.set(unit);
            }
            // The file's values are written last, so they override what setting the goods and unit
            // filled in. Empty cells are not skipped; their value replaces the stored one. Hpbh is
            // left out because the row already holds it.
            for (const auto &[field, column] : mapping)
                if (!SameText(field, QStringLiteral("Hpbh")))
                    SqlItem->FieldByName(field).setValue(rows.FieldByName(column).value());
            SqlItem->Post();
        }
        SqlItem->ApplyUpdatesEx();
    } catch (...) {
        // The pending changes are dropped before the error goes on to the caller, so no half-taken
        // batch stays in the data set.
        SqlItem->CancelUpdatesEx(true);
        throw;
    }
}
