#pragma once

#include "documents/QmItemDataFx.h"
#include "masterdata/GoodsFields.h"
#include "platform/db/Variant.h"

#include <vector>

using TVarArray = std::vector<db::Variant>;

namespace db {
class DataSet;
}

class TQmSelectBox;

// A list of goods settings for one owner at a time (a partner, a warehouse, a
// customer category): the owner is chosen first, then goods are added by
// picking them (several at once), each row with its unit and the unit's
// prices. The list has no code of its own: no numbering, no duplicate check,
// no client-side stamps (the server's defaults stamp the rows).
class TQmItemGoodsPrice : public TQmItemData
{
    Q_OBJECT
public:
    explicit TQmItemGoodsPrice(QWidget *owner = nullptr);

    TQmSelectBox *QmSelectBoxHpdan = nullptr;
    // The list's row, bound when it opens.
    goodsfields::GoodsPrice Price;

    // Whether a unit typed into the grid is taken.
    enum class TUnitTyping { Listed, Any, Never };

    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    void SqlItemAfterScroll(TDataSetQm &DataSet) override;
    void SqlItemBeforePost(TDataSetQm &DataSet) override;
    virtual void QmSelectBoxHpdanSetTextAfter(db::Field *Sender, const QString &Text);

    // The goods row the lookup took last (the shared goods dataset).
    TDataSetQm *PickedGoods() const;
    // The units of the current row's goods as the unit column's pick list.
    void LoadUnitPickList();

protected:
    void SetupUi() override;
    // What a list does with each goods row taken from the lookup; the unit's
    // change event is off meanwhile.
    virtual void GoodsPicked(TDataSetQm &Goods) = 0;
    // The statement of the goods' units and its parameters ('' none).
    virtual QString UnitPickListSQL(TVarArray &Params) const = 0;
    // Reads the one HpdanEx row of the current goods and unit into Into with
    // Sql (P1 goods, P2 unit); false unless exactly one row came back.
    bool ReadGoodsUnit(const QString &Sql, db::DataSet *Into) const;

    TUnitTyping UnitTyping = TUnitTyping::Listed;
    bool UnitsFollowScroll = true;

private:
    void unitSetText(db::Field &Sender, const QString &Text);
};

// The agreed prices of one partner (customer or supplier) per goods unit.
class TQmItemPartnerPrice : public TQmItemGoodsPrice
{
    Q_OBJECT
public:
    explicit TQmItemPartnerPrice(QWidget *owner = nullptr);

    TDataSetQm *SQLKhdan = nullptr;
    TDataSourceQm *DataSourceKhdan = nullptr;
    QLabel *QmLabelItembh = nullptr;
    TDBEditQm *DBEditItembh = nullptr;
    TQmSelectBox *QmSelectBoxKhdan = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    virtual void QmSelectBoxKhdanSetTextAfter(db::Field *Sender, const QString &Text);

    // The chosen partner's code, '' for none.
    QString PartnerCode() const;
    // Chooses a partner as the lookup does.
    Q_INVOKABLE void ChoosePartner(const QString &Code);

protected:
    void SetupUi() override;

    // What tells the twins apart.
    struct TPartnerSide {
        const char *label;        // the top bar's caption
        const char *missing;      // a row without a partner
        const char *source;       // the lookup's table and alias
        const char *alias;
        const char *partnerSQL;   // the partner's joined columns
        const char *linkFields;
        bool quickAlways;         // the condition even without a code
        bool multiSelect;
    };
    virtual const TPartnerSide &Side() const = 0;
};
