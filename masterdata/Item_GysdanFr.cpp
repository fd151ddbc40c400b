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

TItem_Gysdan::TValueList listOf(const char *messageKey, const char *keys)
{
    TItem_Gysdan::TValueList list;
    list.Keys = QString::fromLatin1(keys).split(u';');
    list.Items = GetLangText(QLatin1String(messageKey)).split(u';');
    while (list.Items.size() < list.Keys.size())
        list.Items << QString();
    list.Items = list.Items.mid(0, list.Keys.size());
    return list;
}

void fill(QComboBox *combo, const TItem_Gysdan::TValueList &list)
{
    combo->clear();
    combo->addItems(list.Items);
    if (auto *qm = dynamic_cast<TDBComboBoxQm *>(combo))
        qm->KeyItems = list.Keys;
}

QString keyOf(const TDBComboBoxQm *combo)
{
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
    return listOf("QmBillData_PriceTypeXS", "0;1;2;3;4;5;11;12;13;14;20");
}

TItem_Gysdan::TValueList TItem_Gysdan::PriceTypeJHList()
{
    return listOf("QmBillData_PriceTypeJH", "21;20;0;1;2;3;4");
}

TItem_Gysdan::TValueList TItem_Gysdan::PriceTraceList()
{
    return listOf("QmBillData_PriceTraceJH", "101;102;103;105;108;100;");
}

TItem_Gysdan::TValueList TItem_Gysdan::CheckOutDateList()
{
    // No day 31: month end is its own key.
    TValueList list{{QString()}, {QStringLiteral("0")}};
    for (int day = 1; day <= 30; ++day) {
        list.Items << QStringLiteral("每月%1日").arg(day);
        list.Keys << QString::number(day);
    }
    list.Items << QStringLiteral("月末");
    list.Keys << QStringLiteral("32");
    return list;
}

void TItem_Gysdan::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("GYSDAN"));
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
    CheckPrimaryFieldEx = GetOptionBool(QStringLiteral("QmItemEditCheckItemmc"));
}

void TItem_Gysdan::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmItemData::DBGridQm1QmSetColumnEvent(Sender);
    const std::pair<const char *, TValueList> lists[] = {{"PriceTypeXS", PriceTypeXSList()},
                                                         {"PriceTypeJH", PriceTypeJHList()},
                                                         {"PriceTrace", PriceTraceList()},
                                                         {"CheckOutDate", CheckOutDateList()}};
    for (const auto &[field, list] : lists) {
        const QString name = QLatin1String(field);
        if (const int c = DBGridQm1->columnOfField(name); c >= 0) {
            grid::GridColumn &column = DBGridQm1->column(c);
            column.pickList = list.Items;
            column.keyList = list.Keys;
            if (name == QLatin1String("PriceTypeJH") || name == QLatin1String("PriceTrace"))
                column.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            DBGridQm1->columnChanged(c);
        }
        if (auto *combo = qobject_cast<QComboBox *>(ItemDataPanelControl(DBPanelEdit1, name)))
            fill(combo, list);
    }
    if (DBComboBoxPriceType->count() == 0) {
        fill(DBComboBoxPriceType, PriceTypeJHList());
        DBComboBoxPriceType->setCurrentIndex(0);
    }
    if (DBComboBoxPriceTrace->count() == 0) {
        fill(DBComboBoxPriceTrace, PriceTraceList());
        DBComboBoxPriceTrace->setCurrentIndex(0);
    }
    if (const int c = DBGridQm1->columnOfField(QStringLiteral("GysType")); c >= 0)
        DBGridQm1->setColumnVisible(c, false);
    if (QWidget *type = ItemDataPanelControl(DBPanelEdit1, QStringLiteral("GysType")))
        SetItemDataEditorReadOnly(type, true);
    if (QmApplication && !QmApplication->RgAreaType_Gys.isEmpty())
        DBGridQm1->ColumnReadOnly(QStringLiteral("AreaTypeKey"), true);
    if (QmApplication && !QmApplication->RgLbtype_Gys.isEmpty())
        DBGridQm1->ColumnReadOnly(QStringLiteral("LbType_Gys"), true);
}

void TItem_Gysdan::SqlItemNewRecord(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemNewRecord(DataSet);
    auto set = [this](const char *name, const db::Variant &v) {
        if (db::Field *f = SqlItem->FindField(QLatin1String(name)))
            f->setValue(v);
    };
    // 1 New suppliers wait stopped until someone releases them.
    if (GetOptionBool(QStringLiteral("DeStopUseItem")))
        set("StopUse", db::Variant(1));
    // 2
    if (DBComboBoxPriceType->currentIndex() < 0 || DBComboBoxPriceType->currentText().isEmpty())
        DBComboBoxPriceType->setCurrentIndex(0);
    // 3
    const QString trace = keyOf(DBComboBoxPriceTrace);
    const QString price = keyOf(DBComboBoxPriceType);
    if (!trace.isEmpty())
        set("PriceTrace", db::Variant(trace.toInt()));
    if (!price.isEmpty())
        set("PriceTypeJH", db::Variant(price.toInt()));
    set("PriceTypeXS", db::Variant(0));
    // 4
    if (QmApplication && !QmApplication->RgLbtype_Gys.isEmpty())
        set("LbType_Gys", db::Variant(QmApplication->RgLbtype_Gys));
    if (QmApplication && !QmApplication->RgAreaType_Gys.isEmpty())
        set("AreaTypeKey", db::Variant(QmApplication->RgAreaType_Gys));
    // 5
    if (Name().compare(QStringLiteral("Item_Gysdan9"), Qt::CaseInsensitive) == 0)
        set("ItemType", db::Variant(4));
}

// The supplier list stamps nothing on the client: the server's defaults do.
void TItem_Gysdan::SqlItemBeforePost(TDataSetQm &) {}
