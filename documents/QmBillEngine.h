#pragma once

#include "documents/BillFeatures.h"

#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"

#include <QStringList>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class TDataSetQm;
class TQmEvent;

// The line fields the bill rules read and write, looked up once when the lines
// open (nullptr where the bill has no such column) so that a field change
// costs no name lookups.
#define LARK_BILL_LINE_FIELDS(X)                                                                       \
    X(Hpbh) X(HpUnitName) X(Hpmc) X(S_SLUnit) X(S_SL) X(HpUnitRate) X(UnitRate) X(S_SLEx) X(S_Pie)      \
    X(S_PRate) X(D_DJ) X(ZK) X(D_DJZK) X(D_DJTax) X(TaxRate) X(J_JE) X(J_JEZK) X(J_JEZKE) X(J_SE)       \
    X(J_JEHS) X(J_JEFee01) X(J_JEFee02) X(D_Reba) X(J_Reba) X(J_ShopDis) X(J_ShopDis2) X(J_ShopDis3)   \
    X(Cost_Price) X(D_COST_PRICE) X(J_JECost) X(J_JEML) X(S_CheckQty) X(S_CheckDif) X(S_Stock)         \
    X(HpLen) X(HpWidth) X(HpHeight) X(HpDensity) X(HpArea) X(HpVolume) X(HpWeight) X(R_SLArea)        \
    X(R_SLVolume) X(R_SLWeight) X(HpModule) X(R_SLModule) X(SCDate) X(BzDays) X(BZDate) X(Gifts)      \
    X(Ckbh) X(Ckmc) X(CkType) X(BarcodeType) X(IsNotCalcStock) X(IsScpc) X(Scpc) X(RootGuid)          \
    X(HpCalcTypeBase) X(IdenGuid) X(UnitPack) X(Ggxh) X(D_DJCurr) X(D_DJEx) X(D_Price) X(D_OrderPrice)

struct BillLineFields
{
#define LARK_DECLARE_FIELD(name) db::Field *name = nullptr;
    LARK_BILL_LINE_FIELDS(LARK_DECLARE_FIELD)
#undef LARK_DECLARE_FIELD
    // Base units per line unit: HpUnitRate, or UnitRate where the lines have no HpUnitRate.
    db::Field *Rate = nullptr;

    void Bind(const db::DataSet &lines);
};

// Takes the change handler off some fields for its lifetime and gives each
// back on every path out (absent fields are skipped). Nested guards on the same
// field restore in the right order because each keeps what it found.
class ChangeHandlersOff
{
public:
    ChangeHandlersOff(std::initializer_list<db::Field *> fields)
    {
        m_saved.reserve(fields.size());
        for (db::Field *f : fields)
            if (f)
                m_saved.emplace_back(f, std::exchange(f->OnChange, db::FieldNotify()));
    }
    ~ChangeHandlersOff()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            it->first->OnChange = std::move(it->second);
    }
    ChangeHandlersOff(const ChangeHandlersOff &) = delete;
    ChangeHandlersOff &operator=(const ChangeHandlersOff &) = delete;

private:
    std::vector<std::pair<db::Field *, db::FieldNotify>> m_saved;
};

// The price-type choice of a bill: the texts and keys of its combo and what
// the combo is bound to. A form without the combo has no automatic prices.
struct TBillPriceType
{
    bool Exists = false;
    QStringList Items;
    QStringList KeyItems;
    // The header field the combo writes ('' while unbound).
    QString DataField;
    // The key chosen while unbound.
    QString Value;

    // Items and keys of the header alias (purchase keys for "JH…", sales
    // keys otherwise); cost levels only for users who may see cost prices.
    void Setup(const QString &masterAlias, bool viewCostPrice);
    QString TextOfKey(const QString &key) const;
};

// The rules of one bill over its datasets: the line calculation, the header
// totals, quantity conversion and prices. The bill form owns one and routes
// its published handlers here; tests drive it on datasets of their own.
class TQmBillEngine
{
public:
    TQmBillEngine(TDataSetQm &master, TDataSetQm &detail);

    TDataSetQm &Master;
    TDataSetQm &Detail;
    // A clone cursor of the lines that the totals read, so that neither the
    // visible line nor the user's filter of the lines moves.
    TDataSetQm *Clone = nullptr;
    TDataSetQm *Sil = nullptr;
    // The article's unit rows (HpdanEx) that prices are read from.
    TDataSetQm *CurrentGoods = nullptr;
    // Results of the stock query of a warehouse change.
    TDataSetQm *StockData = nullptr;
    // Scratch results: stock of a batch, the partner's price row.
    TDataSetQm *SharedData1 = nullptr;
    TDataSetQm *SharedData2 = nullptr;

    BillFeatures Features;
    BillOptions Options;
    TBillPriceType PriceType;
    // The line alias ("POSPSMX" for retail lines, with shop discounts).
    QString LineAlias;
    // The header field the partner lookup fills ("ItemBh" when the header
    // names a customer or supplier) and the table it picks from ("Khdan…").
    QString MasterPickField;
    QString MasterSourceDb;
    // The scratch stock rows of a stock check, one per changed line or
    // colour/size row, written in one call when the check reads them.
    std::vector<std::vector<db::Variant>> KcTmpRows;
    // True while a line is filled from a unit's barcode typed (scanned) into
    // its goods code: the scan counts one of that unit.
    bool FillFromBarcode = false;

    // What the rules hand to the form and to neighbouring rules.
    struct Hooks
    {
        std::function<void()> GetPrice;
        std::function<void(const QString &fieldName)> UpdateKcCur;
        std::function<void(const QString &idenGuid, double qty)> HpModuleQty;
        std::function<void(const QString &rootGuid)> HpModuleCost;
        // The package content window of a package article (false: cancelled)
        // and the member lines it generates under a line.
        std::function<bool(const QString &hpIdenGuid)> SelectHpModule;
        std::function<void(const QString &rootGuid, const QString &lastGuid, const QString &hpIdenGuid)> HpModuleInit;
        // The quantity panel shows the editors of the line's packing.
        std::function<void()> QtyPanelRefresh;
        // The totals after lines were priced in one go (else MasterSum).
        std::function<void()> MasterSum;
        // True when the user works in the bill's line grid (tool tips then).
        std::function<bool()> LineGridFocused;
    } hooks;

    // Looks the line fields up again and gives the fields that run the line
    // calculation the lines' change (and, for Ckbh and Gifts, validate)
    // handler; after every open of the lines.
    void BindLineEvents();
    const BillLineFields &Line() const { return m_line; }
    // Reopens the clone over the lines with their aggregates; only top-level
    // lines count when the bill has package lines.
    void OpenClone();

    // The header's TaxType when the bill has tax columns, else 0.
    int TaxType() const;

    void DetailFieldChange(db::Field &F);
    void DetailFieldValidate(db::Field &F);
    void DetailFieldGetText(db::Field &F, QString &Text, bool DisplayText);

    void MasterSum();
    // Rounding loss of a tax-inclusive total by the loss type.
    static double CalcLos(const db::Field *totalField, double total, int losType);
    void QtyCalc(TDataSetQm &DataSet, const QString &FieldName);
    void QtyInit(TDataSetQm &DataSet);
    void DeleZero();

    void GetPrice();
    // Prices every line again; Ask first asks the clerk ("QmBillData32").
    void SetPrice(bool Ask = true);

private:
    void measureStep(db::Field &F, int typeOption, db::Field *perUnit, db::Field *total);
    void secondUnitStep();
    void qtyCalc(db::DataSet &ds, db::Field *rate, db::Field *slUnit, db::Field *sl, db::Field *changed);
    void warehouseChanged(const BillLineFields &L, db::DataSet &lines);
    void stockWarning(db::Field &F);
    double levelPrice(int level) const;

    // The early branches and the general steps of DetailFieldChange.
    struct LineChange;
    void giftChanged(db::Field &F);
    void expiryFollowsProductionDate(db::Field &F);
    void areaAndWeightFollowSize();
    void amountNeedsQuantity(const LineChange &c);
    void modulesStep(const LineChange &c);
    void measuresStep(const LineChange &c);
    void rebateStep(const LineChange &c);
    void countedQtyStep(const LineChange &c);
    void priceFromTypedAmount(const LineChange &c);
    void netPriceStep(const LineChange &c);
    void discountedPriceStep(const LineChange &c);
    void taxInclusivePriceStep(const LineChange &c);
    void amountStep(const LineChange &c);
    // The discounted amount; returns the base the tax is reckoned on.
    double discountedAmountStep(const LineChange &c);
    void taxStep(const LineChange &c, double base);
    void costStep(const LineChange &c);
    void packagesStep(const LineChange &c);

    BillLineFields m_line;
};

// How the line fields of a bill show and take text: signed quantities for
// users who may enter negative ones, pack quantities, typed measures, the
// margin with its rate, empty batches and attached files by name.
// The texts go through the application's event component (a private one
// when there is none).
void BindBillLineTextHandlers(db::DataSet &lines, bool acceptMinus, bool packQty, TQmEvent *events = nullptr);

namespace bill {

// Field values read NULL-safe (NULL and absent fields read 0/''/False).
using fields::num;
using fields::flag;
inline QString str(const db::Field *f)
{
    return fields::text(f);
}
// Half away from zero to the field's decimals (0 for a field without a BCD scale).
double roundTo(const db::Field *f, double v);
// The fraction cut off as the field shows the value: at its BCD scale, four
// places for money, 15 significant digits for a plain float.
double cutTo(const db::Field *f, double v);
// A line inside a package (its root link set; an empty text counts as none).
inline bool isPackageMember(const BillLineFields &L)
{
    return L.RootGuid && !L.RootGuid->asString().isEmpty();
}
// Copies a linked row into the line fields whose name, or origin table
// followed by ".*", the ';'-list names (source column by name, else by origin;
// a field named in the list is copied also without an origin table).
void copyLinkedFields(db::DataSet &target, const QString &fieldList, const db::DataSet &link);
// Writes a number; a write to an absent field is dropped.
inline void put(db::Field *f, double v)
{
    if (f)
        f->setValue(db::Variant(v));
}

// The price column of a goods unit row for a price level (a partner's price
// kind); '' for a level that names none.
QString PriceLevelColumn(int level);

}  // namespace bill
