#pragma once
// The columns of the member and till tables the retail windows read and
// write outside the bill tables, as field handles: a window binds a row's
// struct to the data set it opened and reads it through the members. A test
// opens each data set and finds every column.

#include "core/QmDataSetSupport.h"
#include "documents/QmBillBaseFx.h"
#include "platform/db/FieldHandle.h"

#include <tuple>

namespace retailtables {

// KHVIPEx: a member, his card and the rates his card type copied to him.
// The counter window reads it joined to its shop's name (Ckmc).
struct Member
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Int ItemType{"ItemType"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Itemmc{"Itemmc"};
    fields::Text SJ{"SJ"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text VIPType{"VIPType"};
    fields::Int DiscountType{"DiscountType"};
    fields::Num DisCount{"DisCount"};
    fields::Flag IsUseJf{"IsUseJf"};
    fields::Num JfJeWhen{"JfJeWhen"};
    fields::Num JfAddStep{"JfAddStep"};
    fields::Date VIPBegin{"VIPBegin"};
    fields::Date VIPOut{"VIPOut"};
    fields::Date VIPEnd{"VIPEnd"};
    fields::Date birthday{"birthday"};
    fields::Flag StopUse{"StopUse"};
    fields::Flag StopUseAll{"StopUseAll"};
    fields::Num J_VIPJE{"J_VIPJE"};
    fields::Num JFSUM{"JFSUM"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};

    auto all()
    {
        return std::tie(IdenGuid, ItemType, ItemBh, Itemmc, SJ, Ckbh, VIPType, DiscountType, DisCount, IsUseJf, JfJeWhen,
                        JfAddStep, VIPBegin, VIPOut, VIPEnd, birthday, StopUse, StopUseAll, J_VIPJE, JFSUM, UserInsert,
                        TimeInsert);
    }
    // The rates a card type gives the members of its type.
    auto rates() { return std::tie(DiscountType, DisCount, IsUseJf, JfJeWhen, JfAddStep); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// KhVipCardType: a kind of member card and the rates it gives.
struct CardType
{
    fields::Text ItemBh{"ItemBh"};
    fields::Flag DefaID{"DefaID"};
    fields::Int DiscountType{"DiscountType"};
    fields::Num DisCount{"DisCount"};
    fields::Flag IsUseJf{"IsUseJf"};
    fields::Num JfJeWhen{"JfJeWhen"};
    fields::Num JfAddStep{"JfAddStep"};

    auto all() { return std::tie(ItemBh, DefaID, DiscountType, DisCount, IsUseJf, JfJeWhen, JfAddStep); }
    // In the order of Member::rates().
    auto rates() { return std::tie(DiscountType, DisCount, IsUseJf, JfJeWhen, JfAddStep); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// KHVIPSave: one top-up or points change of a card.
struct CardSave
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text CardNo{"CardNo"};
    fields::Date NDate{"NDate"};
    fields::Text AccName{"AccName"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text BZ_KHVIPSave{"BZ_KHVIPSave"};
    fields::Num J_JESave{"J_JESave"};
    fields::Num J_Gift{"J_Gift"};
    fields::Num JFAdj{"JFAdj"};

    auto all() { return std::tie(IdenGuid, CardNo, NDate, AccName, Ckbh, zdrbh, BZ_KHVIPSave, J_JESave, J_Gift, JFAdj); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// HpdanEx: a goods in one of its units, with its retail price.
struct GoodsUnit
{
    fields::Text Hpbh{"Hpbh"};
    fields::Text Hpmc{"Hpmc"};
    fields::Text Ggxh{"Ggxh"};
    fields::Text HpUnit{"HpUnit"};
    fields::Text UnitName{"UnitName"};
    fields::Num D_SJ0{"D_SJ0"};

    auto all() { return std::tie(Hpbh, Hpmc, Ggxh, HpUnit, UnitName, D_SJ0); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// PosPC: a register's settings, the row of one computer or the defaults of
// every register (ALLMACHINESET). Read with the tolerant readers: a column
// the row lacks gives the register's default.
struct Till
{
    fields::Text PSName{"PSName"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text BillPageType{"BillPageType"};
    fields::Int PrintCount{"PrintCount"};
    fields::Int CheckOutButton{"CheckOutButton"};
    fields::Text DePosFkfs{"DePosFkfs"};
    fields::Flag IsVipCardNeedRegi{"IsVipCardNeedRegi"};

    auto all() { return std::tie(PSName, Ckbh, BillPageType, PrintCount, CheckOutButton, DePosFkfs, IsVipCardNeedRegi); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// PsPromotionCk: a warehouse or shop a timed promotion holds in, with the
// name the window shows beside its code.
struct PromotionShop
{
    fields::Text Ckbh{"Ckbh"};
    fields::Text Ckmc{"Ckmc"};

    auto all() { return std::tie(Ckbh, Ckmc); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The header of the sales bill a customer visit is written for: the bill
// and the customer it was sold to.
struct VisitedBill
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Itemmc{"Itemmc"};

    auto all() { return std::tie(IdenGuid, ItemBh, Itemmc); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// KhdanCare: a visit to a customer, planned or made, about a sales bill
// (LinkGuid) or about himself.
struct CustomerVisit
{
    fields::Guid ParentGuid{"ParentGuid"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Itemmc{"Itemmc"};
    fields::Date CareTime{"CareTime"};
    fields::Text CareMemo{"CareMemo"};
    fields::Int CareState{"CareState"};
    fields::Int CareType{"CareType"};
    fields::Text LinkGuid{"LinkGuid"};
    fields::Guid IdenGuid{"IdenGuid"};

    auto all() { return std::tie(ParentGuid, ItemBh, Itemmc, CareTime, CareMemo, CareState, CareType, LinkGuid, IdenGuid); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// Item_msg with the operator's own copy: a message and whether he read it.
struct Message
{
    fields::Int idencol{"idencol"};
    fields::Flag isread{"isread"};

    auto all() { return std::tie(idencol, isread); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// Item_TelIncoming: a call registered, from a customer, a supplier or
// nobody known (ItemType), of a call type (fType).
struct IncomingCall
{
    fields::Int ItemType{"ItemType"};
    fields::Text fType{"fType"};
    fields::Date NDate{"NDate"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text Itembh{"Itembh"};

    auto all() { return std::tie(ItemType, fType, NDate, zdrbh, Itembh); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// QmSMSTmp: a window's text message rule, its text and the field its
// numbers are read from.
struct MessageRule
{
    fields::Text FormName{"FormName"};
    fields::Text ActionMobile{"ActionMobile"};
    fields::Text MsgText{"MsgText"};
    fields::Guid IdenGuid{"IdenGuid"};

    auto all() { return std::tie(FormName, ActionMobile, MsgText, IdenGuid); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// HpdanUnit as the scale list shows it: a goods unit with its PLU number,
// its shelf life and the promotion price of the day.
struct ScaleGoods
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Hpmc{"Hpmc"};
    fields::Text UnitName{"UnitName"};
    fields::Text UnitBarcode{"UnitBarcode"};
    fields::Num UnitRate{"UnitRate"};
    fields::Int UnitPID{"UnitPID"};
    fields::Int BzDays{"BzDays"};
    fields::Int BzDay2{"BzDay2"};
    fields::Num D_CXPrice{"D_CXPrice"};

    auto all() { return std::tie(IdenGuid, Hpbh, Hpmc, UnitName, UnitBarcode, UnitRate, UnitPID, BzDays, BzDay2, D_CXPrice); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// KhdanWarr: a warranty of goods sold to a customer and its state.
struct Warranty
{
    fields::Text ItemBh{"ItemBh"};
    fields::Text Hpbh{"Hpbh"};
    fields::Int State{"State"};
    fields::Int Satisfy{"Satisfy"};

    auto all() { return std::tie(ItemBh, Hpbh, State, Satisfy); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// QmPrinter: a printer of a computer and the copies it prints.
struct Printer
{
    fields::Text HostName{"HostName"};
    fields::Text PrinterName{"PrinterName"};
    fields::Int PrintCount{"PrintCount"};

    auto all() { return std::tie(HostName, PrinterName, PrintCount); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The shared list of staff (SqlSales): a salesperson's code and name.
struct Staff
{
    fields::Text Rybh{"Rybh"};
    fields::Text Rymc{"Rymc"};

    auto all() { return std::tie(Rybh, Rymc); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The shared list of warehouses and shops (SqlCkType): a code and its name.
struct Shop
{
    fields::Text Key_{"Key_"};
    fields::Text Text{"Text"};

    auto all() { return std::tie(Key_, Text); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

}  // namespace retailtables
