#pragma once

#include "documents/QmItemDataFx.h"
#include "documents/QmItemDataPanel.h"

class TDBComboBoxQm;

// The suppliers (table Gysdan). Under its own name "Item_Gysdan" it lists
// the suppliers proper; as "Item_Gysdan9" the carriers (ItemType 4), numbered
// apart from the others.
class TItem_Gysdan : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_Gysdan(QWidget *owner = nullptr);

    QLabel *LabelPriceType = nullptr;
    TDBComboBoxQm *DBComboBoxPriceType = nullptr;
    QLabel *LabelPriceTrace = nullptr;
    TDBComboBoxQm *DBComboBoxPriceTrace = nullptr;

    void FormShow(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    void SqlItemBeforePost(TDataSetQm &DataSet) override;

    // The value lists of the supplier's price and settlement columns.
    using TValueList = TItemValueList;
    static TValueList PriceTypeXSList();
    static TValueList PriceTypeJHList();
    static TValueList PriceTraceList();
    static TValueList CheckOutDateList();

protected:
    void SetupUi() override;
};
