/*
 * Sets up the supplier list: its query, the value lists of its coded columns and the starting
 * values of a new row. Two boxes in the search panel hold a default purchase price type and price
 * trace. DBGridQm1QmSetColumnEvent fills them and SqlItemNewRecord copies their keys into each new
 * supplier. Area and category values held in the session work in the same pair of places: the
 * column is locked in the one and the value written in the other.
 */
#include "masterdata/Item_GysdanFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "documents/QmItemDataPanel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QString keyOf(const TDBComboBoxQm *combo)
{
    // Without a selection the key is empty, which SqlItemNewRecord takes as "write nothing".
    return combo->currentIndex() < 0 ? QString() : combo->Value();
}

}  // namespace

TItem_Gysdan::TItem_Gysdan(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("供应商资料"));
    TabSheetPictureTag = 0;
}

TItem_Gysdan::TValueList TItem_Gysdan::PriceTypeXSList()
{
    // The second argument lists the keys to offer, separated by semicolons; they are stored as
    // numbers in the column.
    return ItemValueList(QStringLiteral("QmBillData_PriceTypeXS"), "0;1;2;3;4;5;11;12;13;14;20");
}

TItem_Gysdan::TValueList TItem_Gysdan::PriceTypeJHList()
{
    return ItemValueList(QStringLiteral("QmBillData_PriceTypeJH"), "21;20;0;1;2;3;4");
}

TItem_Gysdan::TValueList TItem_Gysdan::PriceTraceList()
{
    return ItemValueList(QStringLiteral("QmBillData_PriceTraceJH"), "101;102;103;105;108;100;");
}

TItem_Gysdan::TValueList TItem_Gysdan::CheckOutDateList()
{
    return ItemCheckOutDateList(QStringLiteral("每月%s日"), QStringLiteral("月末"));
}

void TItem_Gysdan::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("GYSDAN"));
    // Leaves out type 9. As with SQL comparisons in general, a row whose gystype is null is left
    // out too.
    SqlItem->setCommandSQL(QStringLiteral("select * from gysdan where gystype <>9"));
    LabelPriceType = new QLabel(QStringLiteral("默认价格"), QmPanelSearch);
    LabelPriceType->setObjectName(QStringLiteral("LabelPriceType"));
    DBComboBoxPriceType = new TDBComboBoxQm(QmPanelSearch);
    DBComboBoxPriceType->setObjectName(QStringLiteral("DBComboBoxPriceType"));
    LabelPriceTrace = new QLabel(QStringLiteral("价格跟踪"), QmPanelSearch);
    LabelPriceTrace->setObjectName(QStringLiteral("LabelPriceTrace"));
    DBComboBoxPriceTrace = new TDBComboBoxQm(QmPanelSearch);
    DBComboBoxPriceTrace->setObjectName(QStringLiteral("DBComboBoxPriceTrace"));
    QmPanelSearchLayout->addWidget(LabelPriceType);
    QmPanelSearchLayout->addWidget(DBComboBoxPriceType);
    QmPanelSearchLayout->addWidget(LabelPriceTrace);
    QmPanelSearchLayout->addWidget(DBComboBoxPriceTrace);
}

void TItem_Gysdan::FormShow(QObject *Sender)
{
    TQmItemData::FormShow(Sender);
    // The option is read on each show, after the base has run, so a changed setting takes effect
    // the next time the form is shown.
    CheckPrimaryFieldEx = Session().OptionBool(QStringLiteral("QmItemEditCheckItemmc"));
}

void TItem_Gysdan::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmItemData::DBGridQm1QmSetColumnEvent(Sender);
    // Pairs each coded column with its list, so grid and edit panel get the same choices from one
    // table. A further coded column needs only another entry here.
    const std::pair<const char *, TValueList> lists[] = {{"PriceTypeXS", PriceTypeXSList()},
                                                         {"PriceTypeJH", PriceTypeJHList()},
                                                         {"PriceTrace", PriceTraceList()},
                                                         {"CheckOutDate", CheckOutDateList()}};
    for (const auto &[field, list] : lists) {
        const QString name = QLatin1String(field);
        SetItemFieldValueList(DBGridQm1, DBPanelEdit1, name, list,
                              name == QLatin1String("PriceTypeJH") || name == QLatin1String("PriceTrace"));
    }
    // The boxes are filled only while empty. This handler can run again when the columns are
    // rebuilt, and refilling would throw away the default the user has picked.
    if (DBComboBoxPriceType->count() == 0) {
        FillItemValueList(DBComboBoxPriceType, PriceTypeJHList());
        DBComboBoxPriceType->setCurrentIndex(0);
    }
    if (DBComboBoxPriceTrace->count() == 0) {
        FillItemValueList(DBComboBoxPriceTrace, PriceTraceList());
        DBComboBoxPriceTrace->setCurrentIndex(0);
    }
    // The type is hidden in the grid and read-only in the edit panel, so it cannot be changed from
    // either place.
    if (const int c = DBGridQm1->columnOfField(QStringLiteral("GysType")); c >= 0)
        DBGridQm1->setColumnVisible(c, false);
    if (QWidget *type = ItemDataPanelControl(DBPanelEdit1, QStringLiteral("GysType")))
        SetItemDataEditorReadOnly(type, true);
    // When the session fixes the area, SqlItemNewRecord writes it into new rows and the grid
    // column is locked so that it stays that way. The category below is treated alike.
    if (!Session().App.RgAreaType_Gys.isEmpty())
        DBGridQm1->ColumnReadOnly(QStringLiteral("AreaTypeKey"), true);
    if (!Session().App.RgLbtype_Gys.isEmpty())
        DBGridQm1->ColumnReadOnly(QStringLiteral("LbType_Gys"), true);
}

void TItem_Gysdan::SqlItemNewRecord(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemNewRecord(DataSet);
    // Looks the field up by name and skips it when the dataset does not have it, so the steps
    // below need no checks of their own.
    auto set = [this](const char *name, const db::Variant &v) {
        if (db::Field *f = SqlItem->FindField(QLatin1String(name)))
            f->setValue(v);
    };
    // 1 New suppliers wait stopped until someone releases them.
    if (Session().OptionBool(QStringLiteral("DeStopUseItem")))
        set("StopUse", db::Variant(1));
    // 2
    if (DBComboBoxPriceType->currentIndex() < 0 || DBComboBoxPriceType->currentText().isEmpty())
        DBComboBoxPriceType->setCurrentIndex(0);
    // 3
    const QString trace = keyOf(DBComboBoxPriceTrace);
    // Read only after the price box has been put back on its first entry if nothing was selected.
    // The trace box gets no such reset, so without a selection PriceTrace keeps what the base or
    // the server gives it.
    const QString price = keyOf(DBComboBoxPriceType);
    if (!trace.isEmpty())
        set("PriceTrace", db::Variant(trace.toInt()));
    // The key is text and the column a number: key "21" is stored as 21. The empty case is tested
    // first because toInt would turn it into 0, which is itself one of the offered keys.
    if (!price.isEmpty())
        set("PriceTypeJH", db::Variant(price.toInt()));
    set("PriceTypeXS", db::Variant(0));
    // 4
    if (!Session().App.RgLbtype_Gys.isEmpty())
        set("LbType_Gys", db::Variant(Session().App.RgLbtype_Gys));
    // Follows the same rule as the category above: an empty session value leaves the field alone.
    if (!Session().App.RgAreaType_Gys.isEmpty())
        set("AreaTypeKey", db::Variant(Session().App.RgAreaType_Gys));
    // 5
    if (Name().compare(QStringLiteral("Item_Gysdan9"), Qt::CaseInsensitive) == 0)
        set("ItemType", db::Variant(4));
}

// The supplier list stamps nothing on the client: the server's defaults do.
void TItem_Gysdan::SqlItemBeforePost(TDataSetQm &) {}
