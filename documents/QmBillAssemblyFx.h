#pragma once

#include "documents/QmBillStockFr.h"

#include <functional>

// The columns the article's bill reads on its header: the article with its
// unit, batch and warehouse.
struct TAssemblyHead
{
    fields::Text Hpbh{"Hpbh"};
    fields::Text Hpmc{"Hpmc"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num UnitRate{"UnitRate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num D_DJ{"D_DJ"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text Ckbhto{"Ckbhto"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date BZDate{"BZDate"};
    fields::Date SCDate{"SCDate"};

    auto all() { return std::tie(Hpbh, Hpmc, HpUnitName, UnitRate, S_SLUnit, D_DJ, Ckbh, Ckbhto, Scpc, Scpc2, BZDate, SCDate); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The quantities of a line or of a colour/size row, and what links them.
struct TAssemblyQty
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbhto{"Ckbhto"};
    fields::Num S_SL{"S_SL"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SLSing{"S_SLSing"};

    auto all() { return std::tie(IdenGuid, BillMxGuid, Hpbh, Ckbhto, S_SL, S_SLUnit, S_SLSing); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The bill of one article in the header made of, or taken into, the goods of
// its lines (assembly and split): the partner editors serve the article,
// which stands in its own warehouse Ckbhto; the lines' quantities may follow
// a quantity per unit of the header (S_SLSing, with option "DeZZUseSing");
// the colour/size matrix is typed per unit of the header, each cell's
// quantity following it; and the lines can be loaded from a bill of
// materials of the article.
class TQmBillAssembly : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TQmBillAssembly(QWidget *owner = nullptr);

    // The lines' quantities follow their quantity per unit of the header.
    bool PiDeZZUseSing = false;
    QLabel *QmLabelCkbhTo = nullptr;
    TDBEditQm *DBEditCkbhTo = nullptr;

    void FormCreate(QObject *Sender) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlRagNewRecord(db::DataSet &DataSet) override;
    void SqlRagAfterOpen(db::DataSet &DataSet) override;
    void SqlRagFieldChange(db::Field &Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    // The article's list shows the stock of the article's own warehouse.
    virtual db::Variant QmSelectBoxMasterGetParamValue(const QString &Param);
    virtual void DBEditCkbhToEditButtons0Click(QObject *Sender);

    // The article's warehouse: the header's, and every line's with it.
    void SetProductWarehouse(const QString &key);
    // The article's batch from the stock of the header's warehouse, picked
    // under Host: the whole batch (second batch and dates with it), or the
    // second batch alone.
    void PickProductBatch(QWidget *Host, bool SecondOnly);
    // The article's unit, picked under Host: its name, the linked unit
    // columns, the rate when WithRate, and a picked price as D_DJ.
    void PickProductUnit(QWidget *Host, bool WithRate);

protected:
    void SetupUi() override;
    // The header units a quantity per unit counts in: the article's
    // quantity (a split's), or an assembly's number of batches.
    virtual double PerUnitBase() const;
    // The article's caption, the warehouse editor of Ckbhto with its caption
    // and the tree its button opens.
    void SetupProduct(const QString &productCaption, const QString &warehouseCaption, const QString &warehouseTree);
    // A line's own quantity and its quantity per unit of the header (the
    // base taken as 1 when 0) follow each other when either changes; false
    // when Sender is neither.
    bool FollowPerUnit(const db::Field &Sender);
    // Every colour/size row, and the line it belongs to, again at the header
    // units now; every other line too with PiDeZZUseSing; then the totals.
    void RescaleLines();
    // The lines of the bill of materials Bom: Each runs for every BOM line
    // with the bill's line of its goods current, Appended telling whether
    // that line was added for it (a goods already on the bill gets none).
    void LoadBomLines(const db::Variant &bom, const std::function<void(const db::DataSet &bomLine, bool appended)> &each);

private:
    QString m_warehouseTree;
    const TAssemblyHead &head() const;
    const TAssemblyQty &lines() const;
    const TAssemblyQty &rags() const;
    mutable TBoundCols<TAssemblyHead> m_head;
    mutable TBoundCols<TAssemblyQty> m_lines;
    mutable TBoundCols<TAssemblyQty> m_rags;
};

// The per-unit rule as figures: the line quantity of a quantity per unit,
// and the quantity per unit of a line quantity (Base 0 counts as 1).
double LineQuantityOf(double perUnit, double base);
double PerUnitOf(double lineQuantity, double base);
