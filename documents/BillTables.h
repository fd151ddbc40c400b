/*
 * Gives compile-time names to the columns of the bill tables, one struct per table, grouped by
 * bill family as header, lines and, where the family has them, child rows. Each struct follows one
 * pattern: a handle per column built from the column's name, all() which ties the handles into one
 * tuple, and Bind which passes that tuple to bindAll for an open data set. The structs share no
 * base class and no state, so two structs with equal members are still unrelated types, and common
 * code has to be a template that relies on member names. Bind comes first; the handles are meant
 * to be used after it.
 */
#pragma once
// Written by tools/billschema/gen_bills.py from the bill families; change it there.
// Each bill table's columns as field handles: a window or rule names a
// column through its table's struct and binds the struct when the data
// set opens (Bind), so that a misspelt column fails to compile.

#include "platform/db/FieldHandle.h"

#include <tuple>

namespace billtables {

// 销售出货单: header
struct XS
{
    // The 22 columns from BillNo to TimeUpdate open each header struct in this namespace, in this
    // order and with these handle types. A template over headers can count on them; anything after
    // TimeUpdate depends on the bill family.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    // ISOK stands in the header and again in the lines, colour/size rows and serial rows of this
    // family, each with its own Flag handle. Binding the header says nothing about the other
    // three.
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // ItemBh and the five columns after it, up to Address, aren't common to all headers: ZC,
    // DisCard and EarnOther have none of them, and XSSK has ItemBh alone.
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    // TaxType is an Int handle and TaxRate a Num handle. TaxRate occurs again in XSMx, so code
    // that holds both structs must say which one it reads.
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    // Eleven totals from S_SLSUM to J_CalcLos form a block that recurs unchanged in many headers.
    // With the 22 opening columns, six partner columns and two tax columns before it, the block
    // ends at the 41st column.
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // The settlement columns run from here to J_FkVIP. Headers such as XSQuote and XSPick leave
    // most of them out, so code for paid amounts can't be pointed at any header at will.
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    fields::Text NoteCode{"NoteCode"};
    // NoteCode2 exists in this struct alone; the other settlement headers go straight from
    // NoteCode to ZK.
    fields::Text NoteCode2{"NoteCode2"};
    fields::Num ZK{"ZK"};
    fields::Date FkDay{"FkDay"};
    // TBillSettlement names J_JEFK, J_JEWF, J_FkJEPay and J_JEHSSUM in its DepositCols too. Those
    // are separate handles with a binding of their own, so binding one struct leaves the other
    // unbound.
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkJEPay{"J_FkJEPay"};
    fields::Num J_FkAdvance{"J_FkAdvance"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Num J_FkSubDec{"J_FkSubDec"};
    fields::Num J_FkLos{"J_FkLos"};
    fields::Num J_FkVIP{"J_FkVIP"};
    fields::Text SaleType{"SaleType"};
    fields::Text TransportType{"TransportType"};
    fields::Text TransportItembh{"TransportItembh"};
    fields::Text addrBh{"addrBh"};
    fields::Text BZ_XS{"BZ_XS"};
    // The member starts with a small j, as the column name does. C++ tells cases apart, so
    // J_duesum won't compile, and neither will the J_DueSUM spelling of XSSK.
    fields::Num j_duesum{"j_duesum"};
    fields::Int BillState{"BillState"};
    fields::Flag Shipped{"Shipped"};
    // ShipTime is a Date handle beside the Shipped flag. The two are independent columns here, and
    // nothing in the struct keeps them in step.
    fields::Date ShipTime{"ShipTime"};
    fields::Text Shipper{"Shipper"};
    fields::Text DeliverMan{"DeliverMan"};
    fields::Date DeliverTime{"DeliverTime"};
    fields::Int PriceTypeXS{"PriceTypeXS"};
    fields::Int PriceTrace{"PriceTrace"};
    // IsDepute is an Int in the header but a Flag in XSMx, so the two can't be exchanged in code
    // that is typed on the handle.
    fields::Int IsDepute{"IsDepute"};
    // Spelled BillHpType here and in JH, but BillHPType in XSSK and JHFK; a template over these
    // headers can't use one member name for both.
    fields::Text BillHpType{"BillHpType"};
    fields::Text LastSaleBillNo{"LastSaleBillNo"};
    fields::Text VIPType{"VIPType"};
    fields::Num JFAdd{"JFAdd"};
    fields::Num S_DepuFinSUM{"S_DepuFinSUM"};
    fields::Num S_DepuUnfSUM{"S_DepuUnfSUM"};
    fields::Text ExpNo{"ExpNo"};
    fields::Int CheckOutType{"CheckOutType"};
    fields::Int CheckOutDay{"CheckOutDay"};
    // An Int handle in spite of its name, as are CheckOutType and CheckOutDay. It can't stand in
    // where a Date handle such as FkDay is expected.
    fields::Int CheckOutDate{"CheckOutDate"};
    // TransportItemmc sits far from TransportItembh because the members keep the table's column
    // order, which doesn't group related columns.
    fields::Text TransportItemmc{"TransportItemmc"};
    fields::Flag StopProm{"StopProm"};
    fields::Flag Rebate{"Rebate"};
    fields::Text ShipperName{"ShipperName"};
    fields::Flag IsReceive{"IsReceive"};
    // IdenCol and IdenGuid, an Int and a Guid, close each struct in this namespace, child rows
    // included. A column that is new to a table therefore belongs above this pair only if the
    // table has it there.
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // std::tie yields a tuple of references to the members, not copies, so what bindAll does
        // to the tuple reaches this object's own handles. The tuple must not outlive the struct,
        // and a handle missing from the list would be left out of the binding without any compile
        // error.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Fkfs, AccName, NoteCode, NoteCode2, ZK, FkDay, J_JEFK,
                        J_JEWF, J_JELosSUM, J_JETH, J_FkJEPay, J_FkAdvance, J_FkAdvanceDec, J_FkSubDec, J_FkLos,
                        J_FkVIP, SaleType, TransportType, TransportItembh, addrBh, BZ_XS, j_duesum, BillState, Shipped,
                        ShipTime, Shipper, DeliverMan, DeliverTime, PriceTypeXS, PriceTrace, IsDepute, BillHpType,
                        LastSaleBillNo, VIPType, JFAdd, S_DepuFinSUM, S_DepuUnfSUM, ExpNo, CheckOutType, CheckOutDay,
                        CheckOutDate, TransportItemmc, StopProm, Rebate, ShipperName, IsReceive, IdenCol, IdenGuid);
    }
    // all() has a deduced return type and so must stay defined above Bind; with the two swapped,
    // the call in Bind would not compile. The data set is taken as const: only the handles change.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售出货单: lines
struct XSMx
{
    // The twelve columns from BillGuid to TimeUpdate open nearly all the Mx structs in this order.
    // HpWorkLineMx and CsMachiningMx2 are the exceptions, so a template over lines has to leave
    // those two out.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    // RootGuid and LastGuid are Guid handles, unlike the link columns further down, which are Text
    // even where their names end in Guid.
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    // TimeUpdate is the twelfth column, in the middle of the line, whereas UserInsert, TimeInsert
    // and UserUpdate of the header have no counterpart here.
    fields::Date TimeUpdate{"TimeUpdate"};
    // From S_SLUnit to J_JEHS run twelve quantity, price and amount columns that recur in the same
    // order in the goods lines of other families.
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    // The line has its own ZK and TaxRate beside those of the header. The handles are bound from
    // different data sets, so reading the wrong struct compiles and gives the other level's value.
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    // Spelled in capitals as D_COST_PRICE. CF's header has D_Cost_Price and some lines have
    // Cost_Price, each a member of its own.
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    // HpModuRate ends a run of 35 columns that the goods lines with cost and batch columns share:
    // 12 opening ones, 12 for amounts, 3 for cost, 4 from Scpc to BZDate and 4 from BarcodeType
    // on. What follows is particular to the bill.
    fields::Num HpModuRate{"HpModuRate"};
    fields::Num S_CheckQty{"S_CheckQty"};
    fields::Num S_CheckDif{"S_CheckDif"};
    // The links to other bills are Text handles, also LinkPickGuid and LinkXSBillGuid, while
    // IdenGuid and BillGuid are Guid handles. Matching a link with a row's IdenGuid means
    // comparing two different handle types.
    fields::Text JHOrderID{"JHOrderID"};
    fields::Text JHOrderNo{"JHOrderNo"};
    // Written Useno with a small n here and in JHMx, where the header has UseNo.
    fields::Text JHOrderUseno{"JHOrderUseno"};
    fields::Text LinkPickGuid{"LinkPickGuid"};
    fields::Text LinkPickNo{"LinkPickNo"};
    fields::Text LinkXSBillGuid{"LinkXSBillGuid"};
    fields::Text LinkXSBillNo{"LinkXSBillNo"};
    fields::Num S_THSL{"S_THSL"};
    fields::Num S_DepuFin{"S_DepuFin"};
    fields::Num S_DepuUnf{"S_DepuUnf"};
    fields::Num J_DepuFin{"J_DepuFin"};
    fields::Num J_DepuUnf{"J_DepuUnf"};
    fields::Num D_Reba{"D_Reba"};
    fields::Num J_Reba{"J_Reba"};
    fields::Num J_JEFee01{"J_JEFee01"};
    fields::Num J_JEFee02{"J_JEFee02"};
    fields::Text BZ_XSMX{"BZ_XSMX"};
    fields::Text ShopDisID{"ShopDisID"};
    fields::Flag IsSpecial{"IsSpecial"};
    fields::Flag IsPromote{"IsPromote"};
    // A Flag here, an Int in the header XS.
    fields::Flag IsDepute{"IsDepute"};
    fields::Num D_DJEx{"D_DJEx"};
    fields::Num J_JEEx{"J_JEEx"};
    fields::Text BZ_XSMX2{"BZ_XSMX2"};
    // The numbers of the BZ_XSMX columns jump from 2 to 5; there are no handles for 3 and 4, so a
    // loop over names built from numbers would ask for columns this struct doesn't know.
    fields::Text BZ_XSMX5{"BZ_XSMX5"};
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    fields::Text LinkFileName{"LinkFileName"};
    // S_SLEx starts a block of twelve columns that ends at R_SLWeight and returns in the same
    // order in XSOrderMx, XSQuoteMx, XSPickMx and PDMachStockMx. S_SLText is the only Text handle
    // in it.
    fields::Num S_SLEx{"S_SLEx"};
    fields::Text S_SLText{"S_SLText"};
    fields::Num HpLen{"HpLen"};
    fields::Num HpWidth{"HpWidth"};
    fields::Num HpHeight{"HpHeight"};
    fields::Num HpDensity{"HpDensity"};
    fields::Num HpArea{"HpArea"};
    fields::Num HpVolume{"HpVolume"};
    fields::Num HpWeight{"HpWeight"};
    fields::Num R_SLArea{"R_SLArea"};
    fields::Num R_SLVolume{"R_SLVolume"};
    fields::Num R_SLWeight{"R_SLWeight"};
    // S_OrderSL and OrderEndDate follow the measurements rather than the JHOrder links, since
    // position in the struct follows the table and not the subject.
    fields::Num S_OrderSL{"S_OrderSL"};
    fields::Date OrderEndDate{"OrderEndDate"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The line tuple begins with BillGuid where the header tuple begins with BillNo, so
        // positional access with std::get can't be shared between the two levels.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, S_CheckQty, S_CheckDif, JHOrderID, JHOrderNo, JHOrderUseno, LinkPickGuid,
                        LinkPickNo, LinkXSBillGuid, LinkXSBillNo, S_THSL, S_DepuFin, S_DepuUnf, J_DepuFin, J_DepuUnf,
                        D_Reba, J_Reba, J_JEFee01, J_JEFee02, BZ_XSMX, ShopDisID, IsSpecial, IsPromote, IsDepute,
                        D_DJEx, J_JEEx, BZ_XSMX2, BZ_XSMX5, KhOrderBillNo, LinkFileName, S_SLEx, S_SLText, HpLen,
                        HpWidth, HpHeight, HpDensity, HpArea, HpVolume, HpWeight, R_SLArea, R_SLVolume, R_SLWeight,
                        S_OrderSL, OrderEndDate, IdenCol, IdenGuid);
    }
    // Binds the lines' handles only. Header, lines, colour/size rows and serial rows are four
    // structs, and each needs a Bind with its own data set.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售出货单: colour/size rows
struct XSRag
{
    // A colour/size struct opens with the ten columns from BillGuid to LinkBillNo in each family
    // that has one; extra columns stand between LinkBillNo and IdenCol.
    fields::Guid BillGuid{"BillGuid"};
    // A second Guid key beside BillGuid. The Rag and Sil structs have it, while the plain line
    // structs carry BillGuid alone.
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    // The only Num handle of the row: there is no S_SLUnit, price or amount at this level, so
    // those have to be read from the line struct.
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    // A Guid handle, as in the other Rag and Sil structs. Several Mx structs have a LinkGuid too,
    // but there it is often Text.
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    // This extra column is Text although the LinkGuid above it is a Guid; the other colour/size
    // structs don't have it.
    fields::Text LinkOrderMxID{"LinkOrderMxID"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // S_SL is the seventh entry here, position 6 counted from zero. In the serial rows it is
        // the eighth, so positions don't carry over between the two child structs.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo,
                        LinkOrderMxID, IdenCol, IdenGuid);
    }
    // Takes the colour/size data set; passing the lines' data set also compiles, because the
    // parameter type is the same for every struct.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售出货单: serial rows
struct XSSil
{
    // Serial rows share their first four columns with the colour/size rows and then go their own
    // way with three barcodes.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    // Three separate Text handles, not an array, so code that looks for a barcode in any of them
    // has to name all three.
    fields::Text Barcode1{"Barcode1"};
    fields::Text Barcode2{"Barcode2"};
    fields::Text Barcode3{"Barcode3"};
    fields::Num S_SL{"S_SL"};
    // ColorBh and SizeBh come after S_SL here but before it in XSRag. Access by member name is
    // unaffected; access by tuple position isn't.
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Flag ISOK{"ISOK"};
    // There is a LinkGuid but no LinkBillNo at this level, unlike in XSRag.
    fields::Guid LinkGuid{"LinkGuid"};
    // BZ_XSSil is extra to this family; the serial structs of XSTH, JH, JHTH and ZC have BZ_Sil
    // only.
    fields::Text BZ_XSSil{"BZ_XSSil"};
    fields::Text BZ_Sil{"BZ_Sil"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Sixteen entries, one more than the serial structs that lack BZ_XSSil. Code that
        // addresses BZ_Sil by position would find it at 13 here and at 12 in XSTHSil.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, Barcode1, Barcode2, Barcode3, S_SL, ColorBh, SizeBh, ISOK,
                        LinkGuid, BZ_XSSil, BZ_Sil, IdenCol, IdenGuid);
    }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售退货单: header
struct XSTH
{
    // Repeats the first 41 columns of XS, down to J_CalcLos, and most of its settlement columns,
    // but it is a separate type and takes a separate binding.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // Goes from NoteCode directly to ZK, without the NoteCode2 of XS. A template over both sales
    // headers must not name NoteCode2.
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    fields::Text NoteCode{"NoteCode"};
    fields::Num ZK{"ZK"};
    fields::Date FkDay{"FkDay"};
    // The four columns that TBillSettlement's DepositCols names are present here: J_JEFK, J_JEWF,
    // J_FkJEPay and, among the totals, J_JEHSSUM.
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkJEPay{"J_FkJEPay"};
    fields::Num J_FkAdvance{"J_FkAdvance"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Num J_FkSubDec{"J_FkSubDec"};
    fields::Num J_FkLos{"J_FkLos"};
    fields::Num J_FkVIP{"J_FkVIP"};
    fields::Text SaleType{"SaleType"};
    fields::Text TransportType{"TransportType"};
    fields::Text TransportItembh{"TransportItembh"};
    fields::Text addrBh{"addrBh"};
    // Ends in a small th, whereas the lines have BZ_XSTHMX in capitals; the name can't be built
    // from the struct's name.
    fields::Text BZ_XSth{"BZ_XSth"};
    fields::Num j_duesum{"j_duesum"};
    // An Int handle that the lines repeat under the same name, so a row's NoType and the bill's
    // are two values.
    fields::Int NoType{"NoType"};
    // A second Date handle beside NDate of the opening block.
    fields::Date NDateInv{"NDateInv"};
    fields::Flag IsWaster{"IsWaster"};
    // Shared with XS by name and type, as is StopProm below. The shipping and delivery columns of
    // XS, from BillState to DeliverTime, aren't here.
    fields::Text LastSaleBillNo{"LastSaleBillNo"};
    fields::Flag StopProm{"StopProm"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The tail after j_duesum is short: NoType, NDateInv, IsWaster, LastSaleBillNo and
        // StopProm, then the closing pair.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Fkfs, AccName, NoteCode, ZK, FkDay, J_JEFK, J_JEWF,
                        J_JELosSUM, J_JETH, J_FkJEPay, J_FkAdvance, J_FkAdvanceDec, J_FkSubDec, J_FkLos, J_FkVIP,
                        SaleType, TransportType, TransportItembh, addrBh, BZ_XSth, j_duesum, NoType, NDateInv,
                        IsWaster, LastSaleBillNo, StopProm, IdenCol, IdenGuid);
    }
    // Once bound, the handles belong to the data set given here; a window that also shows XS needs
    // an XS object beside this one.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售退货单: lines
struct XSTHMx
{
    // The first 35 columns, down to HpModuRate, match XSMx in name, type and order, so templates
    // over goods lines can take both.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // JHGuid is Text, although RootGuid and LastGuid in the same row are Guid handles.
    fields::Text JHGuid{"JHGuid"};
    // JHNO is written in capitals and stands beside JHUseNo with a small o, so the pair doesn't
    // follow one spelling.
    fields::Text JHNO{"JHNO"};
    fields::Text JHUseNo{"JHUseNo"};
    // The header XSTH has the same member, also an Int; qualify the struct when both are at hand.
    fields::Int NoType{"NoType"};
    // IsSpecial and IsPromote match the flags of XSMx, but the IsDepute that follows them there is
    // absent here.
    fields::Flag IsSpecial{"IsSpecial"};
    fields::Flag IsPromote{"IsPromote"};
    // In capitals to the end, unlike BZ_XSth of the header.
    fields::Text BZ_XSTHMX{"BZ_XSTHMX"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The nine entries after HpModuRate are what sets this line apart: JHGuid to BZ_XSTHMX and
        // then the closing pair.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, JHGuid, JHNO, JHUseNo, NoType, IsSpecial, IsPromote, BZ_XSTHMX, IdenCol,
                        IdenGuid);
    }
    // The lines need a data set of their own; NDate, Ckbh and ItemBh exist in the header as well,
    // so a mix-up of data sets wouldn't show in the column names alone.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售退货单: colour/size rows
struct XSTHRag
{
    // The plain shape of a colour/size struct: the ten common columns and the closing pair, twelve
    // in all. XSRag has LinkOrderMxID in addition.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    // A Text handle next to the Guid handle LinkGuid, so the link is available in both forms.
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // With no extra column, IdenCol follows LinkBillNo at position 10; in the structs with
        // extras it stands later.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, IdenCol,
                        IdenGuid);
    }
    // The same body as in each other struct, repeated since there is no base class that could call
    // the right all().
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售退货单: serial rows
struct XSTHSil
{
    // Fifteen columns, the shape that JHSil and JHTHSil share. The equal layout doesn't make the
    // types convertible.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text Barcode1{"Barcode1"};
    fields::Text Barcode2{"Barcode2"};
    fields::Text Barcode3{"Barcode3"};
    // Stands between the barcodes and ColorBh, and is the only Num handle of the row.
    fields::Num S_SL{"S_SL"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    // The common name of the serial rows' BZ column; unlike at header and line level it doesn't
    // carry the table's name.
    fields::Text BZ_Sil{"BZ_Sil"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // LinkGuid is followed by BZ_Sil at once, without the BZ_XSSil that XSSil puts between
        // them.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, Barcode1, Barcode2, Barcode3, S_SL, ColorBh, SizeBh, ISOK,
                        LinkGuid, BZ_Sil, IdenCol, IdenGuid);
    }
    // Goes with the serial data set, the fourth one of this bill family.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售订单: header
struct XSOrder
{
    // The order shares the first 41 columns and the settlement columns with the return XSTH, then
    // differs from SaleType's block on, with its own state and end date.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    fields::Text NoteCode{"NoteCode"};
    fields::Num ZK{"ZK"};
    fields::Date FkDay{"FkDay"};
    // TBillSettlement's DepositCols names J_JEFK, J_FkJEPay, J_JEHSSUM and J_JEWF of an order.
    // SumDeposit works through those handles, so a value read here is a second view of the same
    // column name.
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkJEPay{"J_FkJEPay"};
    fields::Num J_FkAdvance{"J_FkAdvance"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Num J_FkSubDec{"J_FkSubDec"};
    fields::Num J_FkLos{"J_FkLos"};
    fields::Num J_FkVIP{"J_FkVIP"};
    fields::Text SaleType{"SaleType"};
    fields::Text TransportType{"TransportType"};
    fields::Text TransportItembh{"TransportItembh"};
    fields::Text addrBh{"addrBh"};
    // All in small letters, in contrast to RunEnd beside it. The lines spell the matching pair
    // MxRunCancel and MxRunEnd.
    fields::Flag runcancel{"runcancel"};
    fields::Flag RunEnd{"RunEnd"};
    // EndDate with a capital D; in XSOrderMx the member is Enddate, so header code copied to the
    // lines won't compile unchanged.
    fields::Date EndDate{"EndDate"};
    // Small letters here but BZ_XSOrder02 and BZ_XSOrder03 next to it, and the first one has no
    // number. The three names don't follow one pattern that code could build.
    fields::Text BZ_xsorder{"BZ_xsorder"};
    fields::Text BZ_XSOrder02{"BZ_XSOrder02"};
    fields::Text BZ_XSOrder03{"BZ_XSOrder03"};
    fields::Num j_duesum{"j_duesum"};
    // An Int handle that XS has too; the purchase headers have PriceTypeJH instead.
    fields::Int PriceTypeXS{"PriceTypeXS"};
    // Ckbhto is present at all three levels of this family, in the lines and in the colour/size
    // rows as well.
    fields::Text Ckbhto{"Ckbhto"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The columns from runcancel to Ckbhto stand between addrBh and the closing pair; in XS
        // that place is taken by BZ_XS and the shipping columns.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Fkfs, AccName, NoteCode, ZK, FkDay, J_JEFK, J_JEWF,
                        J_JELosSUM, J_JETH, J_FkJEPay, J_FkAdvance, J_FkAdvanceDec, J_FkSubDec, J_FkLos, J_FkVIP,
                        SaleType, TransportType, TransportItembh, addrBh, runcancel, RunEnd, EndDate, BZ_xsorder,
                        BZ_XSOrder02, BZ_XSOrder03, j_duesum, PriceTypeXS, Ckbhto, IdenCol, IdenGuid);
    }
    // This family has a header, lines and colour/size rows, so a fully bound order takes three
    // structs; there is no serial struct for it here.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售订单: lines
struct XSOrderMx
{
    // Starts with the same 35 columns as the other goods lines and adds progress, measurement,
    // production and link columns after HpModuRate.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // Four related handles: S_JHSL and S_JHNotSL, each with a Unit twin. Code that changes one
    // pair mustn't take the twin for a mere display copy, since each is a column of its own.
    fields::Num S_JHSL{"S_JHSL"};
    fields::Num S_JHSLUnit{"S_JHSLUnit"};
    fields::Num S_JHNotSL{"S_JHNotSL"};
    fields::Num S_JHNotSLUnit{"S_JHNotSLUnit"};
    // MxRunEnd comes before MxRunCancel here, while XSQuoteMx has them the other way round. Both
    // are Flags, so a mix-up by position would compile.
    fields::Flag MxRunEnd{"MxRunEnd"};
    fields::Flag MxRunCancel{"MxRunCancel"};
    // A small d in Enddate, unlike the EndDate of the order's header and of XSQuoteMx.
    fields::Date Enddate{"Enddate"};
    fields::Flag StopZK{"StopZK"};
    fields::Num D_SJDN{"D_SJDN"};
    // The twelve measurement columns, S_SLEx to R_SLWeight, are the same as in XSMx and in the
    // same order.
    fields::Num S_SLEx{"S_SLEx"};
    fields::Text S_SLText{"S_SLText"};
    fields::Num HpLen{"HpLen"};
    fields::Num HpWidth{"HpWidth"};
    fields::Num HpHeight{"HpHeight"};
    fields::Num HpDensity{"HpDensity"};
    fields::Num HpArea{"HpArea"};
    fields::Num HpVolume{"HpVolume"};
    fields::Num HpWeight{"HpWeight"};
    fields::Num R_SLArea{"R_SLArea"};
    fields::Num R_SLVolume{"R_SLVolume"};
    fields::Num R_SLWeight{"R_SLWeight"};
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    fields::Text LinkFileName{"LinkFileName"};
    // The five Num columns from S_MachPlanned to S_CSMachSL are particular to this line;
    // CsMachProjectMx repeats S_PDMachSL, S_PDMachFin and S_CSMachSL under the same names.
    fields::Num S_MachPlanned{"S_MachPlanned"};
    fields::Num S_MachPlanNot{"S_MachPlanNot"};
    fields::Num S_PDMachSL{"S_PDMachSL"};
    fields::Num S_PDMachFin{"S_PDMachFin"};
    fields::Num S_CSMachSL{"S_CSMachSL"};
    // JHID is a Text handle, not a Guid, and so is JHNO.
    fields::Text JHID{"JHID"};
    fields::Text JHNO{"JHNO"};
    // The line's own Ckbhto, separate from the one in the header and the one in XSOrderRag.
    fields::Text Ckbhto{"Ckbhto"};
    fields::Text BZ_XSOrderMx{"BZ_XSOrderMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // A long list in which neighbours often share a handle type, such as S_JHSL and
        // S_JHSLUnit. The order matters to anything that reads the tuple by position, and swapping
        // two such entries gives no compile error.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, S_JHSL, S_JHSLUnit, S_JHNotSL, S_JHNotSLUnit, MxRunEnd, MxRunCancel,
                        Enddate, StopZK, D_SJDN, S_SLEx, S_SLText, HpLen, HpWidth, HpHeight, HpDensity, HpArea,
                        HpVolume, HpWeight, R_SLArea, R_SLVolume, R_SLWeight, KhOrderBillNo, LinkFileName,
                        S_MachPlanned, S_MachPlanNot, S_PDMachSL, S_PDMachFin, S_CSMachSL, JHID, JHNO, Ckbhto,
                        BZ_XSOrderMx, IdenCol, IdenGuid);
    }
    // Works on the lines' data set; the column names that the lines share with the header are
    // looked up anew for these handles.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售订单: colour/size rows
struct XSOrderRag
{
    // The ten common columns, then three of the order's own before the closing pair.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    // S_JHSL and S_JHNotSL come down from the line without their Unit twins, so a value per unit
    // has to be taken from XSOrderMx.
    fields::Num S_JHSL{"S_JHSL"};
    fields::Num S_JHNotSL{"S_JHNotSL"};
    // The third Ckbhto of the family. With it each colour/size row can name one independently of
    // its line.
    fields::Text Ckbhto{"Ckbhto"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // IdenCol is at position 13 here as against 10 in the plain colour/size structs, because
        // of the three extras.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, S_JHSL,
                        S_JHNotSL, Ckbhto, IdenCol, IdenGuid);
    }
    // Must be given the colour/size rows; S_SL, S_JHSL and Ckbhto also exist in the lines' data
    // set.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售报价单: header
struct XSQuote
{
    // The first 41 columns are those of XSOrder, but the rest is much shorter, with neither the
    // J_JEFK block nor a transport block.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // In XSQuote the trio runcancel, RunEnd, EndDate precedes Fkfs; in XSOrder it comes long after
    // it. Only access by name works for both.
    fields::Flag runcancel{"runcancel"};
    fields::Flag RunEnd{"RunEnd"};
    fields::Date EndDate{"EndDate"};
    // Fkfs stands alone, without AccName and FkDay. There is no J_JEFK or J_JEWF either, so the
    // columns that DepositCols binds aren't all found in a quotation.
    fields::Text Fkfs{"Fkfs"};
    fields::Num ZK{"ZK"};
    // NoteCode follows ZK here and precedes it in the order headers. One is Text and the other
    // Num, so a positional mix-up would be a type error rather than a silent one.
    fields::Text NoteCode{"NoteCode"};
    fields::Num j_duesum{"j_duesum"};
    fields::Text SaleType{"SaleType"};
    // Spelled with a small s in Xs, while the lines have BZ_XSQuoteMx with a capital one.
    fields::Text BZ_XsQuote{"BZ_XsQuote"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Ends with SaleType and BZ_XsQuote before the closing pair; JhQuote differs from this
        // list in just those two places.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, runcancel, RunEnd, EndDate, Fkfs, ZK, NoteCode, j_duesum,
                        SaleType, BZ_XsQuote, IdenCol, IdenGuid);
    }
    // Binds 52 handles, as many as JhQuote. The equal number hides that SaleType here is Text and
    // PriceTypeJH there an Int.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售报价单: lines
struct XSQuoteMx
{
    // The 35 common goods columns come first, then the quotation's progress columns, and only
    // after BZ_XSQuoteMx the measurements.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // Four columns in two pairs. The names differ from the order's S_JHSL group, so a template for
    // progress can't serve both line types.
    fields::Num S_OrderSL{"S_OrderSL"};
    fields::Num S_OrderSLUnit{"S_OrderSLUnit"};
    // S_UnFinSl and its twin end in a small l, unlike S_OrderSL two lines above.
    fields::Num S_UnFinSl{"S_UnFinSl"};
    fields::Num S_UnFinSlUnit{"S_UnFinSlUnit"};
    // MxRunCancel before MxRunEnd, the reverse of the order lines.
    fields::Flag MxRunCancel{"MxRunCancel"};
    fields::Flag MxRunEnd{"MxRunEnd"};
    fields::Flag StopZK{"StopZK"};
    fields::Num D_SJDN{"D_SJDN"};
    // Cost_Price exists beside D_COST_PRICE in the same row. They are two columns, and both are
    // Num handles, so choosing the wrong one goes unnoticed by the compiler.
    fields::Num Cost_Price{"Cost_Price"};
    // With a capital D, as in the quotation's header and unlike Enddate in XSOrderMx.
    fields::Date EndDate{"EndDate"};
    fields::Text BZ_XSQuoteMx{"BZ_XSQuoteMx"};
    // The measurement block again, S_SLEx to R_SLWeight. Here it comes after the BZ column,
    // whereas in XSOrderMx it precedes it.
    fields::Num S_SLEx{"S_SLEx"};
    fields::Text S_SLText{"S_SLText"};
    fields::Num HpLen{"HpLen"};
    fields::Num HpWidth{"HpWidth"};
    fields::Num HpHeight{"HpHeight"};
    fields::Num HpDensity{"HpDensity"};
    fields::Num HpArea{"HpArea"};
    fields::Num HpVolume{"HpVolume"};
    fields::Num HpWeight{"HpWeight"};
    fields::Num R_SLArea{"R_SLArea"};
    fields::Num R_SLVolume{"R_SLVolume"};
    fields::Num R_SLWeight{"R_SLWeight"};
    // KhOrderBillNo has a small o at its end; XSPickMx has the same name with a capital O.
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    fields::Text LinkFileName{"LinkFileName"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Sixty-two entries. The block from HpLen to R_SLWeight is a row of ten Num handles, the
        // place where a wrong order would be hardest to see.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, S_OrderSL, S_OrderSLUnit, S_UnFinSl, S_UnFinSlUnit, MxRunCancel,
                        MxRunEnd, StopZK, D_SJDN, Cost_Price, EndDate, BZ_XSQuoteMx, S_SLEx, S_SLText, HpLen, HpWidth,
                        HpHeight, HpDensity, HpArea, HpVolume, HpWeight, R_SLArea, R_SLVolume, R_SLWeight,
                        KhOrderBillNo, LinkFileName, IdenCol, IdenGuid);
    }
    // Needs the quotation lines' data set; binding a header object doesn't reach these handles.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售报价单: colour/size rows
struct XSQuoteRag
{
    // The plain twelve-column shape: the quotation's colour/size rows have none of the progress
    // columns that its lines have.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    // The row's only number. Progress such as S_OrderSL has to be read at line level, since it
    // isn't kept per colour and size here.
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The same list as in XSTHRag, so a template written for one of the plain colour/size
        // structs takes this one too.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, IdenCol,
                        IdenGuid);
    }
    // The handles stay separate from those in XSQuoteMx, even for names such as Hpbh and Ckbh that
    // both structs have.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购询价单: header
struct JhQuote
{
    // Written JhQuote with a small h, unlike JHOrder, JH and JHTH. The columns match XSQuote apart
    // from the two before IdenCol.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // The state columns come before Fkfs, as in XSQuote.
    fields::Flag runcancel{"runcancel"};
    fields::Flag RunEnd{"RunEnd"};
    fields::Date EndDate{"EndDate"};
    fields::Text Fkfs{"Fkfs"};
    fields::Num ZK{"ZK"};
    fields::Text NoteCode{"NoteCode"};
    fields::Num j_duesum{"j_duesum"};
    // An Int handle in the place where XSQuote has the Text handle SaleType. JHOrder and JH have
    // PriceTypeJH as well.
    fields::Int PriceTypeJH{"PriceTypeJH"};
    // With a small jh, whereas the lines have BZ_JhQuoteMx.
    fields::Text BZ_jhQuote{"BZ_jhQuote"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // No column of the J_JEFK group is listed, so the paid and open amounts can't be read from
        // this header.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, runcancel, RunEnd, EndDate, Fkfs, ZK, NoteCode, j_duesum,
                        PriceTypeJH, BZ_jhQuote, IdenCol, IdenGuid);
    }
    // Together with JhQuoteMx and JhQuoteRag this makes three Bind calls for one inquiry, one for
    // each data set.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购询价单: lines
struct JhQuoteMx
{
    // The same progress columns as XSQuoteMx but none of its measurement columns, so code that
    // reads HpLen or S_SLEx can't take this line type.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // The pairs S_OrderSL and S_UnFinSl with their Unit twins are named as in XSQuoteMx, which
    // lets one template handle the progress of both quotations.
    fields::Num S_OrderSL{"S_OrderSL"};
    fields::Num S_OrderSLUnit{"S_OrderSLUnit"};
    fields::Num S_UnFinSl{"S_UnFinSl"};
    fields::Num S_UnFinSlUnit{"S_UnFinSlUnit"};
    fields::Flag MxRunCancel{"MxRunCancel"};
    fields::Flag MxRunEnd{"MxRunEnd"};
    fields::Flag StopZK{"StopZK"};
    // Follows StopZK directly. In XSQuoteMx D_SJDN stands between them, and this struct has no
    // D_SJDN.
    fields::Num Cost_Price{"Cost_Price"};
    // EndDate at line level as well as in the header JhQuote, with equal spelling in both.
    fields::Date EndDate{"EndDate"};
    fields::Text BZ_JhQuoteMx{"BZ_JhQuoteMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // After the 35 common entries come ten of the inquiry's own and the closing pair, 47 in
        // all.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, S_OrderSL, S_OrderSLUnit, S_UnFinSl, S_UnFinSlUnit, MxRunCancel,
                        MxRunEnd, StopZK, Cost_Price, EndDate, BZ_JhQuoteMx, IdenCol, IdenGuid);
    }
    // The handles of the lines are bound apart from JhQuote's, though EndDate, ZK and TaxRate
    // occur in both.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购询价单: colour/size rows
struct JhQuoteRag
{
    // Has the same twelve columns as XSQuoteRag, again as a type of its own.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    // A Guid handle at this level; JhQuoteMx has no LinkGuid at all, only RootGuid and LastGuid.
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Nothing stands between LinkBillNo and IdenCol, so no progress is tracked by colour and
        // size in this table.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, IdenCol,
                        IdenGuid);
    }
    // Meant for the inquiry's colour/size rows, whose columns a plain Rag struct of another family
    // would equally match.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售备货单: header
struct XSPick
{
    // A header with the 41 common columns and then transport and state columns, but no Fkfs and no
    // paid or open amounts.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // SaleType to addrBh follow the totals directly, since the settlement block that separates
    // them in XSOrder is absent.
    fields::Text SaleType{"SaleType"};
    fields::Text TransportType{"TransportType"};
    fields::Text TransportItembh{"TransportItembh"};
    fields::Text addrBh{"addrBh"};
    // The state trio follows addrBh, as in XSOrder, and is spelled the same way.
    fields::Flag runcancel{"runcancel"};
    fields::Flag RunEnd{"RunEnd"};
    fields::Date EndDate{"EndDate"};
    // ZK is here without its usual neighbours Fkfs and FkDay.
    fields::Num ZK{"ZK"};
    fields::Text NoteCode{"NoteCode"};
    fields::Num j_duesum{"j_duesum"};
    fields::Text BZ_XSPick{"BZ_XSPick"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Fifty-four entries; a template that reaches for J_JEFK compiles for XSOrder and fails
        // for this struct.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, SaleType, TransportType, TransportItembh, addrBh,
                        runcancel, RunEnd, EndDate, ZK, NoteCode, j_duesum, BZ_XSPick, IdenCol, IdenGuid);
    }
    // The data set of the picking header; LinkOrderGuid and the other order links are in the
    // lines, not here.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售备货单: lines
struct XSPickMx
{
    // Follows XSOrderMx closely as far as R_SLWeight, then replaces the production columns with
    // links to an order.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // The same four S_JH columns as in XSOrderMx, in the same order, so progress code can be
    // shared between the two.
    fields::Num S_JHSL{"S_JHSL"};
    fields::Num S_JHSLUnit{"S_JHSLUnit"};
    fields::Num S_JHNotSL{"S_JHNotSL"};
    fields::Num S_JHNotSLUnit{"S_JHNotSLUnit"};
    fields::Flag MxRunEnd{"MxRunEnd"};
    fields::Flag MxRunCancel{"MxRunCancel"};
    // Enddate again with a small d, against EndDate in the header XSPick.
    fields::Date Enddate{"Enddate"};
    fields::Flag StopZK{"StopZK"};
    fields::Num D_SJDN{"D_SJDN"};
    // Start of the twelve measurement columns, in the order used by XSMx.
    fields::Num S_SLEx{"S_SLEx"};
    fields::Text S_SLText{"S_SLText"};
    fields::Num HpLen{"HpLen"};
    fields::Num HpWidth{"HpWidth"};
    fields::Num HpHeight{"HpHeight"};
    fields::Num HpDensity{"HpDensity"};
    fields::Num HpArea{"HpArea"};
    fields::Num HpVolume{"HpVolume"};
    fields::Num HpWeight{"HpWeight"};
    fields::Num R_SLArea{"R_SLArea"};
    fields::Num R_SLVolume{"R_SLVolume"};
    fields::Num R_SLWeight{"R_SLWeight"};
    // LinkOrderGuid is Text here, while HpListStru and PDMachining have a Guid handle under the
    // same name. Shared code must not fix the handle type.
    fields::Text LinkOrderGuid{"LinkOrderGuid"};
    fields::Text LinkOrderNo{"LinkOrderNo"};
    // Useno with a small n, in the same row as LinkOrderNo.
    fields::Text LinkOrderUseno{"LinkOrderUseno"};
    // The last letter is a capital O, unlike KhOrderBillNo in XSMx, XSOrderMx and XSQuoteMx. A
    // template over the sales lines can't use one spelling for all four.
    fields::Text KhOrderBillNO{"KhOrderBillNO"};
    // Comes after the order links, while S_JHSL and its group stand far above; S_OrderSL has no
    // Unit twin in this struct.
    fields::Num S_OrderSL{"S_OrderSL"};
    fields::Text LinkFileName{"LinkFileName"};
    fields::Text BZ_XSPickMx{"BZ_XSPickMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The first 57 entries, up to R_SLWeight, are in the same order as in XSOrderMx; after
        // that the two lists part.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, S_JHSL, S_JHSLUnit, S_JHNotSL, S_JHNotSLUnit, MxRunEnd, MxRunCancel,
                        Enddate, StopZK, D_SJDN, S_SLEx, S_SLText, HpLen, HpWidth, HpHeight, HpDensity, HpArea,
                        HpVolume, HpWeight, R_SLArea, R_SLVolume, R_SLWeight, LinkOrderGuid, LinkOrderNo,
                        LinkOrderUseno, KhOrderBillNO, S_OrderSL, LinkFileName, BZ_XSPickMx, IdenCol, IdenGuid);
    }
    // Has to be called for the lines even if the header is bound, because LinkOrderNo and the S_JH
    // columns exist only at this level and below it.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售备货单: colour/size rows
struct XSPickRag
{
    // The common ten, three numbers of its own and the closing pair: fifteen columns like
    // XSOrderRag, but not the same fifteen.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Num S_JHSL{"S_JHSL"};
    fields::Num S_JHNotSL{"S_JHNotSL"};
    // Stands where XSOrderRag has the Text handle Ckbhto. The two structs have equal length, so
    // the number of columns doesn't tell them apart.
    fields::Num S_OrderSL{"S_OrderSL"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // S_SL, S_JHSL, S_JHNotSL and S_OrderSL are four Num handles, three of them side by side;
        // their order has to match the members above if positions are used.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, S_JHSL,
                        S_JHNotSL, S_OrderSL, IdenCol, IdenGuid);
    }
    // Takes the picking bill's colour/size rows, whose S_OrderSL repeats a name from XSPickMx.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购订单: header
struct JHOrder
{
    // Has the common columns and the settlement block as XSOrder does, but no SaleType or
    // transport columns after J_FkVIP.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    fields::Text NoteCode{"NoteCode"};
    fields::Num ZK{"ZK"};
    fields::Date FkDay{"FkDay"};
    // The columns J_JEFK, J_JEWF and J_FkJEPay, with J_JEHSSUM among the totals, are the ones
    // DepositCols asks for, so this order header can supply all four.
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkJEPay{"J_FkJEPay"};
    fields::Num J_FkAdvance{"J_FkAdvance"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Num J_FkSubDec{"J_FkSubDec"};
    fields::Num J_FkLos{"J_FkLos"};
    fields::Num J_FkVIP{"J_FkVIP"};
    // Follows J_FkVIP at once; in XSOrder four sale and transport columns stand in between.
    fields::Flag runcancel{"runcancel"};
    fields::Flag RunEnd{"RunEnd"};
    fields::Date EndDate{"EndDate"};
    // JhType is Text and PriceTypeJH further down is Int, although both are called types.
    fields::Text JhType{"JhType"};
    // Small letters in the first BZ column, capitals and two-digit numbers in the next two.
    fields::Text BZ_jhorder{"BZ_jhorder"};
    fields::Text BZ_JHOrder02{"BZ_JHOrder02"};
    fields::Text BZ_JHOrder03{"BZ_JHOrder03"};
    // Two Text links to a sales order, with no Guid among them in the header; LinkXSOrderID is in
    // the lines.
    fields::Text LinkXSOrderNo{"LinkXSOrderNo"};
    fields::Text LinkXSOrderUseNo{"LinkXSOrderUseNo"};
    // KhItembh and KhItemmc are held in addition to ItemBh of the opening columns, with a small b
    // in bh.
    fields::Text KhItembh{"KhItembh"};
    fields::Text KhItemmc{"KhItemmc"};
    fields::Int PriceTypeJH{"PriceTypeJH"};
    // j_duesum comes after PriceTypeJH here and before it in JhQuote.
    fields::Num j_duesum{"j_duesum"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Has 71 entries, as XSOrder does. The equal size is a coincidence of different columns,
        // so it can't serve as a check that the right struct is used.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Fkfs, AccName, NoteCode, ZK, FkDay, J_JEFK, J_JEWF,
                        J_JELosSUM, J_JETH, J_FkJEPay, J_FkAdvance, J_FkAdvanceDec, J_FkSubDec, J_FkLos, J_FkVIP,
                        runcancel, RunEnd, EndDate, JhType, BZ_jhorder, BZ_JHOrder02, BZ_JHOrder03, LinkXSOrderNo,
                        LinkXSOrderUseNo, KhItembh, KhItemmc, PriceTypeJH, j_duesum, IdenCol, IdenGuid);
    }
    // The purchase order's header alone; JHOrderMx and JHOrderRag are bound from their own data
    // sets.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购订单: lines
struct JHOrderMx
{
    // Equal to XSOrderMx down to D_SJDN, then without measurements and production columns.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // S_JHSL, S_JHNotSL and their Unit twins, as in XSOrderMx, XSPickMx and CsMachiningMx, which
    // makes them usable through one template.
    fields::Num S_JHSL{"S_JHSL"};
    fields::Num S_JHSLUnit{"S_JHSLUnit"};
    fields::Num S_JHNotSL{"S_JHNotSL"};
    fields::Num S_JHNotSLUnit{"S_JHNotSLUnit"};
    fields::Flag MxRunEnd{"MxRunEnd"};
    fields::Flag MxRunCancel{"MxRunCancel"};
    // Spelled Enddate, while the header JHOrder has EndDate.
    fields::Date Enddate{"Enddate"};
    fields::Flag StopZK{"StopZK"};
    fields::Num D_SJDN{"D_SJDN"};
    // JHID and JHNO are Text handles, the same pair as in XSOrderMx.
    fields::Text JHID{"JHID"};
    fields::Text JHNO{"JHNO"};
    // A Text handle for an ID; the header holds LinkXSOrderNo and LinkXSOrderUseNo, so the three
    // parts of the link are spread over two levels.
    fields::Text LinkXSOrderID{"LinkXSOrderID"};
    // Five BZ columns follow, the first without a number and the rest numbered 2 to 5 with no
    // leading zero, unlike the header's 02 and 03.
    fields::Text BZ_JHOrderMx{"BZ_JHOrderMx"};
    fields::Text BZ_JHOrderMx2{"BZ_JHOrderMx2"};
    fields::Text BZ_JHOrderMx3{"BZ_JHOrderMx3"};
    fields::Text BZ_JHOrderMx4{"BZ_JHOrderMx4"};
    fields::Text BZ_JHOrderMx5{"BZ_JHOrderMx5"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Ends with five Text entries before IdenCol, which are easy to swap unnoticed because
        // they share one handle type.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, S_JHSL, S_JHSLUnit, S_JHNotSL, S_JHNotSLUnit, MxRunEnd, MxRunCancel,
                        Enddate, StopZK, D_SJDN, JHID, JHNO, LinkXSOrderID, BZ_JHOrderMx, BZ_JHOrderMx2, BZ_JHOrderMx3,
                        BZ_JHOrderMx4, BZ_JHOrderMx5, IdenCol, IdenGuid);
    }
    // Binds the order lines; S_JHNotSL and its twin can be read only after this call and not
    // through the header's struct.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购订单: colour/size rows
struct JHOrderRag
{
    // The plain twelve columns. Unlike XSOrderRag it has no S_JHSL or S_JHNotSL, so progress isn't
    // available by colour and size for a purchase order.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    // Guid here. The lines JHOrderMx have no LinkGuid but a Text LinkXSOrderID.
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Of the order families, XSOrderRag has three entries more than this one, and code that
        // names S_JHSL won't compile for this struct.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, IdenCol,
                        IdenGuid);
    }
    // Its data set is the third of the purchase order.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购入库单: header
struct JH
{
    // These are the columns of the table set that TBillStockPlain selects with
    // UseBillTables("JH"). The header has the common 41, the settlement block and then the
    // receipt's own.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    fields::Text NoteCode{"NoteCode"};
    fields::Num ZK{"ZK"};
    fields::Date FkDay{"FkDay"};
    // DepositCols of TBillSettlement uses the same column names; all four exist in this header.
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkJEPay{"J_FkJEPay"};
    fields::Num J_FkAdvance{"J_FkAdvance"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Num J_FkSubDec{"J_FkSubDec"};
    fields::Num J_FkLos{"J_FkLos"};
    fields::Num J_FkVIP{"J_FkVIP"};
    // A Text handle, also found in JHOrder.
    fields::Text JhType{"JhType"};
    fields::Text BZ_jh{"BZ_jh"};
    // The Int handle PriceTypeJH takes the place of PriceTypeXS in XS, while PriceTrace beside it
    // has the same name in both.
    fields::Int PriceTypeJH{"PriceTypeJH"};
    fields::Int PriceTrace{"PriceTrace"};
    fields::Int CheckOutType{"CheckOutType"};
    fields::Int CheckOutDay{"CheckOutDay"};
    // CheckOutType, CheckOutDay and CheckOutDate are Ints here as in XS, though the last one
    // sounds like a date.
    fields::Int CheckOutDate{"CheckOutDate"};
    // With a small p in Hp, as in XS; the payment header JHFK has BillHPType.
    fields::Text BillHpType{"BillHpType"};
    fields::Num j_duesum{"j_duesum"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // j_duesum closes the receipt's own columns, after BillHpType. In XS the corresponding
        // order puts j_duesum before the CheckOut columns.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Fkfs, AccName, NoteCode, ZK, FkDay, J_JEFK, J_JEWF,
                        J_JELosSUM, J_JETH, J_FkJEPay, J_FkAdvance, J_FkAdvanceDec, J_FkSubDec, J_FkLos, J_FkVIP,
                        JhType, BZ_jh, PriceTypeJH, PriceTrace, CheckOutType, CheckOutDay, CheckOutDate, BillHpType,
                        j_duesum, IdenCol, IdenGuid);
    }
    // TBillStockPlain looks up its one column with FindField and doesn't go through these structs,
    // so changing a handle here has no effect on its check.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购入库单: lines
struct JHMx
{
    // The goods lines of the receipt: 35 common columns and ten more, the last two of them the
    // closing pair.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // TBillStockPlain finds this column by its quoted name, S_SLUnit, and asks for confirmation
    // when it is below zero. A rename of this member wouldn't reach that lookup.
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // Text handles for the three order links, named as in XSMx, with Useno in the same spelling.
    fields::Text JHOrderID{"JHOrderID"};
    fields::Text JHOrderNo{"JHOrderNo"};
    fields::Text JHOrderUseno{"JHOrderUseno"};
    fields::Num S_THSL{"S_THSL"};
    // D_DJLast is a Num beside D_DJ and is found in this line struct only.
    fields::Num D_DJLast{"D_DJLast"};
    fields::Text BZ_JHMX{"BZ_JHMX"};
    // S_CheckQty and S_CheckDif stand after the BZ column here, but before the order links in
    // XSMx.
    fields::Num S_CheckQty{"S_CheckQty"};
    fields::Num S_CheckDif{"S_CheckDif"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The two check columns directly precede the closing pair, so they sit at positions 41 and
        // 42, against 35 and 36 in XSMx.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, JHOrderID, JHOrderNo, JHOrderUseno, S_THSL, D_DJLast, BZ_JHMX,
                        S_CheckQty, S_CheckDif, IdenCol, IdenGuid);
    }
    // Handles S_SLUnit and the rest of the lines; the window class gets at the same column through
    // SqlDetail without this call.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购入库单: colour/size rows
struct JHRag
{
    // TBillStockPlain switches on the colour/size matrix for the receipt; this struct has the
    // plain twelve columns for such rows.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    // One quantity for each row, without the Unit twin that the lines have, so the sign test on
    // S_SLUnit in TBillStockPlain can't be repeated at this level under the same name.
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // No order link stands here: LinkGuid and LinkBillNo are the only link columns, where
        // XSRag adds LinkOrderMxID.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, IdenCol,
                        IdenGuid);
    }
    // For the receipt's colour/size data set, separate from JHSil's.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购入库单: serial rows
struct JHSil
{
    // The fifteen-column serial shape, equal to XSTHSil and JHTHSil in names, types and order.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    // As in the other serial structs there are three Text handles for barcodes, and nothing here
    // says which of them is filled.
    fields::Text Barcode1{"Barcode1"};
    fields::Text Barcode2{"Barcode2"};
    fields::Text Barcode3{"Barcode3"};
    fields::Num S_SL{"S_SL"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Flag ISOK{"ISOK"};
    // A Guid without a LinkBillNo beside it, while JHRag has both.
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text BZ_Sil{"BZ_Sil"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // ColorBh and SizeBh follow S_SL, the reverse of JHRag, so a shared template should go by
        // name.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, Barcode1, Barcode2, Barcode3, S_SL, ColorBh, SizeBh, ISOK,
                        LinkGuid, BZ_Sil, IdenCol, IdenGuid);
    }
    // Completes the receipt's four structs. None of them calls another's Bind.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购退货单: header
struct JHTH
{
    // Shares the 41 common columns and the settlement block with JH; after J_FkVIP it has NoType
    // and transport columns in place of the receipt's price and check-out columns.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // The settlement block is the fifteen-column form without NoteCode2, as in JH and XSTH.
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    fields::Text NoteCode{"NoteCode"};
    fields::Num ZK{"ZK"};
    fields::Date FkDay{"FkDay"};
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkJEPay{"J_FkJEPay"};
    fields::Num J_FkAdvance{"J_FkAdvance"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Num J_FkSubDec{"J_FkSubDec"};
    fields::Num J_FkLos{"J_FkLos"};
    fields::Num J_FkVIP{"J_FkVIP"};
    // An Int that recurs in the lines JHTHMx, as NoType does in XSTH and XSTHMx.
    fields::Int NoType{"NoType"};
    // TransportType and TransportItembh are here, but SaleType and addrBh, which surround them in
    // XSTH, are not.
    fields::Text TransportType{"TransportType"};
    fields::Text TransportItembh{"TransportItembh"};
    // All in small letters after BZ_, while the lines have BZ_JHTHMX.
    fields::Text BZ_jhth{"BZ_jhth"};
    fields::Num j_duesum{"j_duesum"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Sixty-three entries. NoType comes before the transport columns, whereas XSTH has it
        // after them.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Fkfs, AccName, NoteCode, ZK, FkDay, J_JEFK, J_JEWF,
                        J_JELosSUM, J_JETH, J_FkJEPay, J_FkAdvance, J_FkAdvanceDec, J_FkSubDec, J_FkLos, J_FkVIP,
                        NoType, TransportType, TransportItembh, BZ_jhth, j_duesum, IdenCol, IdenGuid);
    }
    // For the return's header; PriceTypeJH and the CheckOut columns of JH have no handle here to
    // be bound.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购退货单: lines
struct JHTHMx
{
    // Goods lines with the common 35 columns, a link of three parts, NoType and the BZ column.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // LinkGuid is Text in these lines but a Guid in JHTHRag and JHTHSil of the same family.
    // Comparing a line's link with a child row's link needs a conversion.
    fields::Text LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    // UseNo with a capital N here, unlike JHOrderUseno in the receipt lines.
    fields::Text LinkUseNo{"LinkUseNo"};
    // The line's own NoType; the header has another one under the same name.
    fields::Int NoType{"NoType"};
    fields::Text BZ_JHTHMX{"BZ_JHTHMX"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The link names differ from XSTHMx, which has JHGuid, JHNO and JHUseNo in the same three
        // positions, 35 to 37.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, LinkGuid, LinkBillNo, LinkUseNo, NoType, BZ_JHTHMX, IdenCol, IdenGuid);
    }
    // Both this struct and the two child structs have a LinkGuid, and each gets it from its own
    // data set.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购退货单: colour/size rows
struct JHTHRag
{
    // The plain colour/size shape once more; the return's NoType isn't repeated at this level.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    // The Guid form of the link, as against the Text form in JHTHMx.
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // A template that takes any plain Rag struct can take this one, provided it doesn't expect
        // XSRag's LinkOrderMxID.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, IdenCol,
                        IdenGuid);
    }
    // Takes the colour/size rows of the purchase return.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购退货单: serial rows
struct JHTHSil
{
    // The same fifteen columns as JHSil, so receipt and return serial rows can go through one
    // template.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text Barcode1{"Barcode1"};
    fields::Text Barcode2{"Barcode2"};
    fields::Text Barcode3{"Barcode3"};
    // Sits between Barcode3 and ColorBh, at position 7 of the tuple.
    fields::Num S_SL{"S_SL"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    // Bears the name common to the serial structs and not one made from JHTHSil.
    fields::Text BZ_Sil{"BZ_Sil"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Four Text handles stand before S_SL in a row, from Ckbh to Barcode3; a swapped pair
        // there would bind without a compile error.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, Barcode1, Barcode2, Barcode3, S_SL, ColorBh, SizeBh, ISOK,
                        LinkGuid, BZ_Sil, IdenCol, IdenGuid);
    }
    // Fourth and last binding of the purchase return.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 仓库调拨单: header
struct ZC
{
    // The opening 22 columns are followed by the tax columns at once: the transfer header has no
    // ItemBh and no contact columns.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // TaxType is at position 22 here, against 28 in headers that have the six partner columns.
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // Ckbhto in addition to Ckbh. The pair is repeated in the lines, the colour/size rows and the
    // serial rows.
    fields::Text Ckbhto{"Ckbhto"};
    // IsReceive too is held at all four levels of this family, so a change at one level leaves the
    // other three as they were unless code carries it over.
    fields::Flag IsReceive{"IsReceive"};
    // In small letters in the header only; the lines ZCMx have ZK in capitals. XS and the other
    // headers with this column also have it in capitals.
    fields::Num zk{"zk"};
    fields::Text BZ_ZC{"BZ_ZC"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // No Fkfs and no J_JEFK: the settlement block is absent, and the totals are followed
        // directly by Ckbhto.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, TaxType, TaxRate, S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM,
                        J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM, J_JEFee02SUM, J_RebaSUM, J_CalcLos, Ckbhto,
                        IsReceive, zk, BZ_ZC, IdenCol, IdenGuid);
    }
    // A template that binds headers works here too, since it needs just Bind; one that goes on to
    // read ItemBh doesn't.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 仓库调拨单: lines
struct ZCMx
{
    // ItemBh is the sixth column here although the header ZC has none, because the twelve opening
    // columns are the same for the goods lines of all families.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    // ZK in capitals, as opposed to zk in the header of the same family.
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // Each line has its own Ckbhto beside Ckbh, independent of the header's pair.
    fields::Text Ckbhto{"Ckbhto"};
    fields::Flag IsReceive{"IsReceive"};
    // S_SLEx and S_SLText appear without the ten measurement columns that follow them in XSMx.
    fields::Num S_SLEx{"S_SLEx"};
    fields::Text S_SLText{"S_SLText"};
    fields::Text BZ_ZCMX{"BZ_ZCMX"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The five columns between HpModuRate and BZ_ZCMX are the transfer's own part: Ckbhto,
        // IsReceive, S_SLEx and S_SLText, then the BZ column itself.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, Ckbhto, IsReceive, S_SLEx, S_SLText, BZ_ZCMX, IdenCol, IdenGuid);
    }
    // Has to be repeated for each level that carries IsReceive, since each level's handle is a
    // member of a different struct.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 仓库调拨单: colour/size rows
struct ZCRag
{
    // The common ten columns, then Ckbhto and IsReceive.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    // ISOK and IsReceive further down are two Flags in one row; they differ only by name to the
    // compiler.
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    // Here Ckbhto comes after the link columns, away from Ckbh.
    fields::Text Ckbhto{"Ckbhto"};
    fields::Flag IsReceive{"IsReceive"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Fourteen entries; the two extras move IdenCol to position 12.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, Ckbhto,
                        IsReceive, IdenCol, IdenGuid);
    }
    // For the transfer's colour/size rows only; the serial rows follow in ZCSil.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 仓库调拨单: serial rows
struct ZCSil
{
    // The longest of the serial structs, with seventeen columns, because Ckbhto and IsReceive are
    // added to the usual fifteen.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text Barcode1{"Barcode1"};
    fields::Text Barcode2{"Barcode2"};
    fields::Text Barcode3{"Barcode3"};
    fields::Num S_SL{"S_SL"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    // Placed between LinkGuid and BZ_Sil, so BZ_Sil is at position 14 here and at 12 in JHSil.
    fields::Text Ckbhto{"Ckbhto"};
    fields::Flag IsReceive{"IsReceive"};
    fields::Text BZ_Sil{"BZ_Sil"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Templates for serial rows can use the names up to LinkGuid for each family; from
        // position 12 on the lists differ.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, Barcode1, Barcode2, Barcode3, S_SL, ColorBh, SizeBh, ISOK,
                        LinkGuid, Ckbhto, IsReceive, BZ_Sil, IdenCol, IdenGuid);
    }
    // Last of the four bindings for a transfer.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售收款单: header
struct XSSK
{
    // A settlement header: ItemBh comes straight after the opening 22 columns and is followed by
    // Fkfs, with no contact, tax or total columns between.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // ItemBh is here without Lxr, Tel and the other contact columns that follow it in the trade
    // headers.
    fields::Text ItemBh{"ItemBh"};
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    fields::Text NoteCode{"NoteCode"};
    fields::Num ZK{"ZK"};
    fields::Date FkDay{"FkDay"};
    // J_JEFK and J_JEWF are present, but J_JEHSSUM isn't in this header; it stands in the lines.
    // The four columns of DepositCols therefore can't all come from here.
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkJEPay{"J_FkJEPay"};
    fields::Num J_FkAdvance{"J_FkAdvance"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Num J_FkSubDec{"J_FkSubDec"};
    fields::Num J_FkLos{"J_FkLos"};
    fields::Num J_FkVIP{"J_FkVIP"};
    fields::Int NoType{"NoType"};
    fields::Num J_Advance{"J_Advance"};
    // J_Sub sets this header apart from JHFK, which otherwise has the same columns up to its BZ
    // column.
    fields::Num J_Sub{"J_Sub"};
    // Written J_DueSUM here and in JHFK, but j_duesum in the trade headers.
    fields::Num J_DueSUM{"J_DueSUM"};
    // Four sums with similar names follow: J_FkJEPaySum, J_FkLosSum, J_FkJEPaySum2 and J_FkJESUM.
    // The endings Sum and SUM both occur, so the spelling has to be taken from here.
    fields::Num J_FkJEPaySum{"J_FkJEPaySum"};
    fields::Num J_FkLosSum{"J_FkLosSum"};
    fields::Num J_FkJEPaySum2{"J_FkJEPaySum2"};
    fields::Num J_FkJESUM{"J_FkJESUM"};
    // With a capital P in HP, unlike BillHpType in XS and JH.
    fields::Text BillHPType{"BillHPType"};
    fields::Text BZ_XSSK{"BZ_XSSK"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Fifty entries, one more than JHFK because of J_Sub; from J_DueSUM on each position is
        // one higher than there.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Fkfs, AccName, NoteCode, ZK, FkDay, J_JEFK, J_JEWF,
                        J_JELosSUM, J_JETH, J_FkJEPay, J_FkAdvance, J_FkAdvanceDec, J_FkSubDec, J_FkLos, J_FkVIP,
                        NoType, J_Advance, J_Sub, J_DueSUM, J_FkJEPaySum, J_FkLosSum, J_FkJEPaySum2, J_FkJESUM,
                        BillHPType, BZ_XSSK, IdenCol, IdenGuid);
    }
    // Covers the receipt of payment's header; the amounts for each settled bill are in XSSKMx.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 销售收款单: lines
struct XSSKMx
{
    // The twelve opening columns of a goods line, Hpbh and HpUnitRate included, though no S_SL or
    // price follows them here.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // JHNO and JHNOID are both Text, and LinkNDate is a Date beside the row's own NDate.
    fields::Text JHNO{"JHNO"};
    fields::Text JHNOID{"JHNOID"};
    fields::Date LinkNDate{"LinkNDate"};
    // J_JESUM, J_SESUM and J_JEHSSUM are names known from the headers' totals. In this struct they
    // are columns of a line, so a template can't take their presence as the sign of a header.
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JEWF{"J_JEWF"};
    // FKJE is in capitals here, in contrast to J_FkLos next to it and J_FkJEPay in the header.
    fields::Num J_FKJE{"J_FKJE"};
    fields::Num J_FkLos{"J_FkLos"};
    // Like its header, the line has an Int NoType.
    fields::Int NoType{"NoType"};
    fields::Text BZ_XSSKMX{"BZ_XSSKMX"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // J_FkAdvanceDec comes between J_JETH and J_JELosSUM, an order that differs from the
        // header's settlement block.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, JHNO, JHNOID, LinkNDate, J_JESUM, J_SESUM, J_JEHSSUM, J_JEFK, J_JETH,
                        J_FkAdvanceDec, J_JELosSUM, J_JEWF, J_FKJE, J_FkLos, NoType, BZ_XSSKMX, IdenCol, IdenGuid);
    }
    // J_JEFK, J_JEWF and J_FkLos exist in the header and in the lines, so a wrong data set can't
    // be told from these names.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购付款单: header
struct JHFK
{
    // The purchase counterpart of XSSK with the same column order, except that J_Sub is missing.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    fields::Text NoteCode{"NoteCode"};
    fields::Num ZK{"ZK"};
    fields::Date FkDay{"FkDay"};
    // The settlement columns J_JEFK to J_FkVIP are the same ten as in the trade headers, in the
    // same order.
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkJEPay{"J_FkJEPay"};
    fields::Num J_FkAdvance{"J_FkAdvance"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Num J_FkSubDec{"J_FkSubDec"};
    fields::Num J_FkLos{"J_FkLos"};
    fields::Num J_FkVIP{"J_FkVIP"};
    fields::Int NoType{"NoType"};
    // J_Advance is followed by J_DueSUM directly; in XSSK J_Sub stands between them.
    fields::Num J_Advance{"J_Advance"};
    fields::Num J_DueSUM{"J_DueSUM"};
    fields::Num J_FkJEPaySum{"J_FkJEPaySum"};
    fields::Num J_FkLosSum{"J_FkLosSum"};
    // J_FkJEPaySum2 is a column beside J_FkJEPaySum and not an array element; both have to be
    // named in full.
    fields::Num J_FkJEPaySum2{"J_FkJEPaySum2"};
    fields::Num J_FkJESUM{"J_FkJESUM"};
    fields::Text BillHPType{"BillHPType"};
    fields::Text BZ_JHFK{"BZ_JHFK"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Code shared with XSSK must not name J_Sub, and must not use positions past J_Advance.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Fkfs, AccName, NoteCode, ZK, FkDay, J_JEFK, J_JEWF,
                        J_JELosSUM, J_JETH, J_FkJEPay, J_FkAdvance, J_FkAdvanceDec, J_FkSubDec, J_FkLos, J_FkVIP,
                        NoType, J_Advance, J_DueSUM, J_FkJEPaySum, J_FkLosSum, J_FkJEPaySum2, J_FkJESUM, BillHPType,
                        BZ_JHFK, IdenCol, IdenGuid);
    }
    // Goes with the payment header, and JHFKMx takes the lines.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 采购付款单: lines
struct JHFKMx
{
    // Agrees with XSSKMx in every column but the BZ one, so one template can read the amounts of
    // both.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text JHNO{"JHNO"};
    fields::Text JHNOID{"JHNOID"};
    // A Date handle separate from NDate, which belongs to the opening columns.
    fields::Date LinkNDate{"LinkNDate"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JEWF{"J_JEWF"};
    // The spelling J_FKJE is the same as in XSSKMx, so the odd capitals don't get in the way of
    // shared code.
    fields::Num J_FKJE{"J_FKJE"};
    fields::Num J_FkLos{"J_FkLos"};
    fields::Int NoType{"NoType"};
    fields::Text BZ_JHFKMX{"BZ_JHFKMX"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Twenty-nine entries as in XSSKMx, with equal positions; the BZ column is at 26 in both.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, JHNO, JHNOID, LinkNDate, J_JESUM, J_SESUM, J_JEHSSUM, J_JEFK, J_JETH,
                        J_FkAdvanceDec, J_JELosSUM, J_JEWF, J_FKJE, J_FkLos, NoType, BZ_JHFKMX, IdenCol, IdenGuid);
    }
    // The payment lines hold J_JEFK and J_JEWF once more, bound here from their own data set.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 其它收入单: header
struct EarnOther
{
    // A short header: the opening 22 columns, four of its own, then the BZ column and the closing
    // pair are everything but ItemBh, tax and most totals.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // Fkfs and AccName are taken over from the settlement block; NoteCode, ZK and FkDay aren't.
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    // The only total, and the only Num handle in this header.
    fields::Num J_JESUM{"J_JESUM"};
    // bz_ in small letters in the header, BZ_ in capitals in the lines.
    fields::Text bz_EarnOther{"bz_EarnOther"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // With no tax or partner columns, Fkfs follows TimeUpdate at position 22.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, Fkfs, AccName, J_JESUM, bz_EarnOther, IdenCol, IdenGuid);
    }
    // Income and expense headers have the same layout apart from their BZ column, but each needs
    // an object of its own type.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 其它收入单: lines
struct EarnOtherMx
{
    // The twelve opening columns are kept although no goods columns follow them; the row's own
    // data is just ItemName, J_JE and the BZ column.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // A Text column ItemName in addition to ItemBh of the opening columns.
    fields::Text ItemName{"ItemName"};
    // J_JE stands alone, without J_JEZK, J_SE or J_JEHS, so templates for goods amounts don't fit
    // this line.
    fields::Num J_JE{"J_JE"};
    fields::Text BZ_EarnOtherMx{"BZ_EarnOtherMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The same seventeen positions as in PayOtherMx and AcBorrowPayMx; only the name at
        // position 14 differs.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, ItemName, J_JE, BZ_EarnOtherMx, IdenCol, IdenGuid);
    }
    // For the lines of the income bill; J_JESUM of the header isn't touched by it.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 其它支出单: header
struct PayOther
{
    // Has the layout of EarnOther, with bz_PayOther in the place of bz_EarnOther.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    // As in EarnOther, J_JESUM is the sole Num, while MoveMoney and AcBorrowPay have j_jefk.
    fields::Num J_JESUM{"J_JESUM"};
    // The prefix is in small letters, as in EarnOther and AcBorrowPay, but not in MoveMoney.
    fields::Text bz_PayOther{"bz_PayOther"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // A template over the two can use each name except the BZ column's, which carries the
        // table's name.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, Fkfs, AccName, J_JESUM, bz_PayOther, IdenCol, IdenGuid);
    }
    // Takes the expense header, whose data set has the same column names as EarnOther's but for
    // one.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 其它支出单: lines
struct PayOtherMx
{
    // The expense lines repeat EarnOtherMx with another BZ column.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // ItemName and J_JE can be used by one template for the income, expense, loan and adjustment
    // lines, as all of them have both.
    fields::Text ItemName{"ItemName"};
    fields::Num J_JE{"J_JE"};
    fields::Text BZ_PayOtherMx{"BZ_PayOtherMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // BZ_PayOtherMx is at position 14, between J_JE and IdenCol.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, ItemName, J_JE, BZ_PayOtherMx, IdenCol, IdenGuid);
    }
    // Independent of PayOther's Bind, and neither has to come first as far as these structs go.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 资金转帐单: header
struct MoveMoney
{
    // The only bill family here with nothing but a header; there's no Mx struct to bind with it.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // AccName is in mixed case and accnameto beside it in small letters, so the two names of the
    // transfer follow different spellings.
    fields::Text AccName{"AccName"};
    fields::Text accnameto{"accnameto"};
    // Small letters throughout: j_jefk is a different member from the J_JEFK of the trade headers,
    // and a template for J_JEFK doesn't accept this struct.
    fields::Num j_jefk{"j_jefk"};
    // notecode as well is in small letters, against NoteCode in the settlement headers.
    fields::Text notecode{"notecode"};
    fields::Text BZ_MoveMoney{"BZ_MoveMoney"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // No J_JESUM is listed, so j_jefk is the only Num handle of the bill.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, AccName, accnameto, j_jefk, notecode, BZ_MoveMoney,
                        IdenCol, IdenGuid);
    }
    // One call binds the whole bill, as there are no lines or child rows.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 内部借款单: header
struct AcBorrowPay
{
    // Combines the columns of PayOther with j_jefk and notecode as they are spelled in MoveMoney.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    // j_jefk and J_JESUM further down are both Num handles of this header; which one is meant has
    // to be clear from the name, since the types don't help.
    fields::Num j_jefk{"j_jefk"};
    fields::Text notecode{"notecode"};
    // Placed after j_jefk and notecode, whereas in EarnOther and PayOther it follows AccName
    // directly.
    fields::Num J_JESUM{"J_JESUM"};
    fields::Text bz_AcBorrowPay{"bz_AcBorrowPay"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Positions 22 and 23, Fkfs and AccName, agree with EarnOther and PayOther; from 24 on
        // they don't.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, Fkfs, AccName, j_jefk, notecode, J_JESUM, bz_AcBorrowPay,
                        IdenCol, IdenGuid);
    }
    // For the header of the loan bill, with AcBorrowPayMx for its lines.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 内部借款单: lines
struct AcBorrowPayMx
{
    // The same line layout as EarnOtherMx and PayOtherMx.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemName{"ItemName"};
    // The row's only Num besides HpUnitRate of the opening columns.
    fields::Num J_JE{"J_JE"};
    // BZ_ in capitals and the table's name after it, where the header has bz_ in small letters.
    fields::Text BZ_AcBorrowPayMx{"BZ_AcBorrowPayMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Twelve opening columns, three of the bill's own and the closing pair: 17 entries.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, ItemName, J_JE, BZ_AcBorrowPayMx, IdenCol, IdenGuid);
    }
    // Binds J_JE for the rows; the header has no J_JE, just J_JESUM.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 应收调帐单: header
struct XSAdj
{
    // An adjustment header with ItemBh but no contact, tax or payment method columns.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Num J_JESUM{"J_JESUM"};
    // J_JEFK, J_JELosSUM and J_JEWF come in this order here; the trade headers have J_JEWF before
    // J_JELosSUM.
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    // J_JEWF and J_JEFK are here without J_FkJEPay and J_JEHSSUM, so this header can't serve
    // DepositCols.
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num j_duesum{"j_duesum"};
    // ADJ in capitals although the struct is XSAdj, and with bz_ in small letters.
    fields::Text bz_XSADJ{"bz_XSADJ"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The five Num handles from J_JESUM to j_duesum stand side by side; a changed order among
        // them would compile.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, J_JESUM, J_JEFK, J_JELosSUM, J_JEWF, j_duesum,
                        bz_XSADJ, IdenCol, IdenGuid);
    }
    // The same names, bz_ column apart, are bound for JHAdj from the purchase side's data set.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 应收调帐单: lines
struct XSAdjMx
{
    // Like the income and expense lines, with J_JEAdj added after J_JE.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemName{"ItemName"};
    fields::Num J_JE{"J_JE"};
    // Two Num handles side by side, J_JE and J_JEAdj. JHAdjMx has the same two, so one template
    // can read both kinds of adjustment line.
    fields::Num J_JEAdj{"J_JEAdj"};
    fields::Text BZ_XSAdjMx{"BZ_XSAdjMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // J_JEAdj moves the BZ column to position 15, one further than in EarnOtherMx.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, ItemName, J_JE, J_JEAdj, BZ_XSAdjMx, IdenCol, IdenGuid);
    }
    // Binds the lines of the adjustment; the running amounts J_JEFK and J_JEWF are found in the
    // header only.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 应付调帐单: header
struct JHAdj
{
    // Same columns and order as XSAdj except for the BZ column.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JEWF{"J_JEWF"};
    // A small j as in the trade headers, and not the J_DueSUM of the payment headers.
    fields::Num j_duesum{"j_duesum"};
    // Wholly in small letters, where XSAdj has bz_XSADJ.
    fields::Text bz_jhadj{"bz_jhadj"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Thirty-one entries, and equal positions with XSAdj throughout.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, J_JESUM, J_JEFK, J_JELosSUM, J_JEWF, j_duesum,
                        bz_jhadj, IdenCol, IdenGuid);
    }
    // Takes the purchase adjustment's header data set.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 应付调帐单: lines
struct JHAdjMx
{
    // Agrees with XSAdjMx in all but the BZ column's name.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemName{"ItemName"};
    fields::Num J_JE{"J_JE"};
    // As in XSAdjMx, the column follows J_JE and has no total of the same name in the header.
    fields::Num J_JEAdj{"J_JEAdj"};
    fields::Text BZ_JHAdjMx{"BZ_JHAdjMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Positions 13 and 14 are J_JE and J_JEAdj, the same as on the sales side.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, ItemName, J_JE, J_JEAdj, BZ_JHAdjMx, IdenCol, IdenGuid);
    }
    // The lines have no J_JEWF, so the open amount has to be read through JHAdj.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 送货派工单: header
struct XSDeliver
{
    // Has the partner and tax columns of a trade header, but none of its eleven totals.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    // Transport columns as in XS, without SaleType before them and addrBh after them.
    fields::Text TransportType{"TransportType"};
    fields::Text TransportItembh{"TransportItembh"};
    // J_FreightSum ends in Sum and J_FeeSUM in SUM. PS has J_FreightSum and J_FeeSum, so the
    // second name differs between the two headers by case alone.
    fields::Num J_FreightSum{"J_FreightSum"};
    fields::Num J_FeeSUM{"J_FeeSUM"};
    fields::Text bz_XSDeliver{"bz_XSDeliver"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // TransportType follows TaxRate at position 30, where the other partner headers have
        // S_SLSUM unless they too leave out the totals.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        TransportType, TransportItembh, J_FreightSum, J_FeeSUM, bz_XSDeliver, IdenCol, IdenGuid);
    }
    // Delivery header only; the figures of single rows are in XSDeliverMx.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 送货派工单: lines
struct XSDeliverMx
{
    // Delivery lines go from the twelve opening columns to S_SLUnit and S_SL and have no price,
    // discount or tax columns.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    // WorkerBh is held for each row; the header has no such column.
    fields::Text WorkerBh{"WorkerBh"};
    // J_Freight and J_Fee have counterparts in the header, J_FreightSum and J_FeeSUM, whose
    // endings differ in case.
    fields::Num J_Freight{"J_Freight"};
    fields::Num J_Fee{"J_Fee"};
    fields::Text BZ_XSDeliverMx{"BZ_XSDeliverMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // After S_SL the list goes straight to WorkerBh, so D_DJ and J_JE can't be used in a
        // template that should accept this line.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, WorkerBh, J_Freight, J_Fee, BZ_XSDeliverMx, IdenCol, IdenGuid);
    }
    // For the delivery rows, which with XSDeliver make up the family; it has no child rows here.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 提成比例设置: header
struct XSTcRate
{
    // The shortest form of a header with partner and tax columns: after TaxRate there is only the
    // BZ column and the closing pair.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    // bz_ in small letters, as in XSDeliver and the adjustment headers.
    fields::Text bz_XSTcRate{"bz_XSTcRate"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Thirty opening entries down to TaxRate, then three more. The rates themselves are all in
        // the lines.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        bz_XSTcRate, IdenCol, IdenGuid);
    }
    // Without the lines' Bind this gives no access to any rate but TaxRate.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 提成比例设置: lines
struct XSTcRateMx
{
    // The widest use of numbered columns here: 12 opening columns, LbType_hp, three runs of 20
    // numbers and the closing pair make 75.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // With a small h at the end, unlike LbType_Hp in PDMachStock.
    fields::Text LbType_hp{"LbType_hp"};
    // First of the run fZk1 to fZk20. They are twenty members and not an array, so a step n can be
    // reached in a loop only by position: fZk n is at 12 + n in all(), which puts fZk1 at 13 and
    // fZk20 at 32.
    fields::Num fZk1{"fZk1"};
    fields::Num fZk2{"fZk2"};
    fields::Num fZk3{"fZk3"};
    fields::Num fZk4{"fZk4"};
    fields::Num fZk5{"fZk5"};
    fields::Num fZk6{"fZk6"};
    fields::Num fZk7{"fZk7"};
    fields::Num fZk8{"fZk8"};
    fields::Num fZk9{"fZk9"};
    fields::Num fZk10{"fZk10"};
    fields::Num fZk11{"fZk11"};
    fields::Num fZk12{"fZk12"};
    fields::Num fZk13{"fZk13"};
    fields::Num fZk14{"fZk14"};
    fields::Num fZk15{"fZk15"};
    fields::Num fZk16{"fZk16"};
    fields::Num fZk17{"fZk17"};
    fields::Num fZk18{"fZk18"};
    fields::Num fZk19{"fZk19"};
    fields::Num fZk20{"fZk20"};
    // The second run of twenty. Its element n is at position 32 + n of the tuple, so fRateA1 is at
    // 33 and fRateA20 at 52.
    fields::Num fRateA1{"fRateA1"};
    fields::Num fRateA2{"fRateA2"};
    fields::Num fRateA3{"fRateA3"};
    fields::Num fRateA4{"fRateA4"};
    fields::Num fRateA5{"fRateA5"};
    fields::Num fRateA6{"fRateA6"};
    fields::Num fRateA7{"fRateA7"};
    fields::Num fRateA8{"fRateA8"};
    fields::Num fRateA9{"fRateA9"};
    fields::Num fRateA10{"fRateA10"};
    fields::Num fRateA11{"fRateA11"};
    fields::Num fRateA12{"fRateA12"};
    fields::Num fRateA13{"fRateA13"};
    fields::Num fRateA14{"fRateA14"};
    fields::Num fRateA15{"fRateA15"};
    fields::Num fRateA16{"fRateA16"};
    fields::Num fRateA17{"fRateA17"};
    fields::Num fRateA18{"fRateA18"};
    fields::Num fRateA19{"fRateA19"};
    fields::Num fRateA20{"fRateA20"};
    // The third run, with element n at 52 + n: fRateB1 is at 53 and fRateB20 at 72. A wrong offset
    // by 20 lands in the neighbouring run, which has the same handle type and so compiles.
    fields::Num fRateB1{"fRateB1"};
    fields::Num fRateB2{"fRateB2"};
    fields::Num fRateB3{"fRateB3"};
    fields::Num fRateB4{"fRateB4"};
    fields::Num fRateB5{"fRateB5"};
    fields::Num fRateB6{"fRateB6"};
    fields::Num fRateB7{"fRateB7"};
    fields::Num fRateB8{"fRateB8"};
    fields::Num fRateB9{"fRateB9"};
    fields::Num fRateB10{"fRateB10"};
    fields::Num fRateB11{"fRateB11"};
    fields::Num fRateB12{"fRateB12"};
    fields::Num fRateB13{"fRateB13"};
    fields::Num fRateB14{"fRateB14"};
    fields::Num fRateB15{"fRateB15"};
    fields::Num fRateB16{"fRateB16"};
    fields::Num fRateB17{"fRateB17"};
    fields::Num fRateB18{"fRateB18"};
    fields::Num fRateB19{"fRateB19"};
    // The last numbered column; all three runs end at 20, so a new step would need a handle in
    // each of them and would shift the later runs in the tuple.
    fields::Num fRateB20{"fRateB20"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The runs are listed one after the other and not step by step. A row's step 3, for
        // example, is made up of positions 15, 35 and 55.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, LbType_hp, fZk1, fZk2, fZk3, fZk4, fZk5, fZk6, fZk7, fZk8, fZk9, fZk10, fZk11,
                        fZk12, fZk13, fZk14, fZk15, fZk16, fZk17, fZk18, fZk19, fZk20, fRateA1, fRateA2, fRateA3,
                        fRateA4, fRateA5, fRateA6, fRateA7, fRateA8, fRateA9, fRateA10, fRateA11, fRateA12, fRateA13,
                        fRateA14, fRateA15, fRateA16, fRateA17, fRateA18, fRateA19, fRateA20, fRateB1, fRateB2,
                        fRateB3, fRateB4, fRateB5, fRateB6, fRateB7, fRateB8, fRateB9, fRateB10, fRateB11, fRateB12,
                        fRateB13, fRateB14, fRateB15, fRateB16, fRateB17, fRateB18, fRateB19, fRateB20, IdenCol,
                        IdenGuid);
    }
    // Binds the 60 numbered handles with the rest in one call, so no step has to be bound by
    // itself.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// POS小票: header
struct PS
{
    // The receipt header has the 41 common columns and the settlement block as the sales bill
    // does, followed by card, cash and points columns of its own.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    fields::Text NoteCode{"NoteCode"};
    fields::Num ZK{"ZK"};
    fields::Date FkDay{"FkDay"};
    // The four names that DepositCols of TBillSettlement uses are here as well, J_JEHSSUM being
    // among the totals above.
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkJEPay{"J_FkJEPay"};
    fields::Num J_FkAdvance{"J_FkAdvance"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Num J_FkSubDec{"J_FkSubDec"};
    fields::Num J_FkLos{"J_FkLos"};
    fields::Num J_FkVIP{"J_FkVIP"};
    // j_Card and j_Cash start with a small j, in contrast to J_FreightSum and J_FeeSum after them.
    fields::Num j_Card{"j_Card"};
    fields::Num j_Cash{"j_Cash"};
    fields::Num J_FreightSum{"J_FreightSum"};
    // Written J_FeeSum, where XSDeliver has J_FeeSUM; code for the one won't compile with the
    // other.
    fields::Num J_FeeSum{"J_FeeSum"};
    fields::Text VIPType{"VIPType"};
    // JFAdd is shared with XS, JFDec isn't; the latter turns up again in the lines PSPromotionMx.
    fields::Num JFAdd{"JFAdd"};
    fields::Num JFDec{"JFDec"};
    fields::Flag StopProm{"StopProm"};
    fields::Text PSName{"PSName"};
    // Text and not a Guid handle in spite of its name, while IdenGuid below it is a Guid.
    fields::Text DaySumGuid{"DaySumGuid"};
    fields::Text BZ_PS{"BZ_PS"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Sixty-nine entries, as many as XSTH has, with another tail after J_FkVIP.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Fkfs, AccName, NoteCode, ZK, FkDay, J_JEFK, J_JEWF,
                        J_JELosSUM, J_JETH, J_FkJEPay, J_FkAdvance, J_FkAdvanceDec, J_FkSubDec, J_FkLos, J_FkVIP,
                        j_Card, j_Cash, J_FreightSum, J_FeeSum, VIPType, JFAdd, JFDec, StopProm, PSName, DaySumGuid,
                        BZ_PS, IdenCol, IdenGuid);
    }
    // Takes the header of the till receipt; the two flags StopZK and StopJF belong to its lines.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// POS小票: lines
struct PSMx
{
    // The 35 common goods columns come first, so templates for goods lines accept a till receipt
    // too.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // IsSpecial and IsPromote as in XSMx and XSTHMx; PSPromotionMx has IsSpecial alone.
    fields::Flag IsSpecial{"IsSpecial"};
    fields::Flag IsPromote{"IsPromote"};
    // StopZK and StopJF are Flags at line level, whereas StopProm is a Flag in the header.
    fields::Flag StopZK{"StopZK"};
    fields::Flag StopJF{"StopJF"};
    // A Text handle that XSMx has as well.
    fields::Text ShopDisID{"ShopDisID"};
    fields::Text BZ_PSMX{"BZ_PSMX"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The four flags IsSpecial, IsPromote, StopZK and StopJF follow each other at positions 35
        // to 38, where a swap would go unnoticed by the compiler.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, IsSpecial, IsPromote, StopZK, StopJF, ShopDisID, BZ_PSMX, IdenCol,
                        IdenGuid);
    }
    // Lines only; the family has neither colour/size nor serial rows here.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 促销－时段促销单: header
struct PSPromotion
{
    // Past the opening 22 columns nothing is shared with the trade headers: there are no partner,
    // tax or total columns.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // Two Date handles for days, followed by two for times. All four have the same handle type.
    fields::Date NDateBegin{"NDateBegin"};
    fields::Date NDateEnd{"NDateEnd"};
    // A Date handle although the name speaks of a time; a bound for the time of day therefore
    // comes through the same kind of handle as NDateBegin.
    fields::Date NTimeBegin{"NTimeBegin"};
    fields::Date NTimeEnd{"NTimeEnd"};
    // A Flag apart from ISOK and IsAuditing of the opening columns, so the header has several
    // yes/no columns that may differ.
    fields::Flag IsActive{"IsActive"};
    // Seven Flags, WeekDay1 to WeekDay7, each a member. Nothing here says which day is number 1.
    // In the tuple number n is at position 26 + n, so WeekDay1 is at 27 and WeekDay7 at 33.
    fields::Flag WeekDay1{"WeekDay1"};
    fields::Flag WeekDay2{"WeekDay2"};
    fields::Flag WeekDay3{"WeekDay3"};
    fields::Flag WeekDay4{"WeekDay4"};
    fields::Flag WeekDay5{"WeekDay5"};
    fields::Flag WeekDay6{"WeekDay6"};
    fields::Flag WeekDay7{"WeekDay7"};
    // An Int handle among Flags and Text; the struct doesn't define the values it may take.
    fields::Int FRange{"FRange"};
    fields::Text BZ_PsPromotion{"BZ_PsPromotion"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Eight Flags in a row, from IsActive to WeekDay7; taking IsActive for the first day would
        // shift each day by one and still compile.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, NDateBegin, NDateEnd, NTimeBegin, NTimeEnd, IsActive,
                        WeekDay1, WeekDay2, WeekDay3, WeekDay4, WeekDay5, WeekDay6, WeekDay7, FRange, BZ_PsPromotion,
                        IdenCol, IdenGuid);
    }
    // Periods and days are bound here, prices with the lines in PSPromotionMx.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 促销－时段促销单: lines
struct PSPromotionMx
{
    // After the opening columns there is no quantity S_SL, discount block or tax, just the
    // promotion's own columns.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num D_DJ{"D_DJ"};
    // D_Promote and s_promote further down differ in more than case: the prefixes are D and s, and
    // both are Num handles in the same row.
    fields::Num D_Promote{"D_Promote"};
    fields::Num HpDiscount{"HpDiscount"};
    fields::Flag IsSpecial{"IsSpecial"};
    // A Flag that only this line struct has, next to IsSpecial, which the sales lines share.
    fields::Flag StopSales{"StopSales"};
    // Ends in Max after SUM in capitals; it isn't one of the headers' totals, which are named
    // S_SLSUM.
    fields::Num S_SLSUMMax{"S_SLSUMMax"};
    fields::Num s_promote{"s_promote"};
    // The same name as in the header PS, here for each line.
    fields::Num JFDec{"JFDec"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // There is no BZ column before the closing pair, unlike in most line structs, so a
        // template mustn't take position size minus three for it.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, D_DJ, D_Promote, HpDiscount, IsSpecial, StopSales, S_SLSUMMax, s_promote, JFDec,
                        IdenCol, IdenGuid);
    }
    // Has to be bound with the promotion's lines for D_Promote; the header PSPromotion has no
    // price column.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 客户往来帐: header
struct WasteBook
{
    // ItemBh follows the opening columns, then four sums and the BZ column; no contact or tax
    // columns.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    // The three numbered sums are spelled j_je1Sum with small letters, J_JESUM after them in
    // capitals. The lines have J_JE1, J_JE2 and J_JE3, so names at the two levels can't be derived
    // by adding Sum.
    fields::Num j_je1Sum{"j_je1Sum"};
    fields::Num j_je2Sum{"j_je2Sum"};
    fields::Num j_je3Sum{"j_je3Sum"};
    // The total without a number, listed after the three numbered ones as J_JE is in the lines.
    fields::Num J_JESUM{"J_JESUM"};
    fields::Text BZ_WasteBook{"BZ_WasteBook"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The four sums stand at positions 23 to 26, directly behind ItemBh.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, j_je1Sum, j_je2Sum, j_je3Sum, J_JESUM,
                        BZ_WasteBook, IdenCol, IdenGuid);
    }
    // The supplier side has the same members in WasteBookGys, to be bound separately.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 客户往来帐: lines
struct WasteBookMx
{
    // Three numbered amounts, J_JE and a quantity follow the twelve opening columns; there's no
    // price or unit column.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // Numbered members and not an array: J_JE1 to J_JE3 are at positions 12 to 14, followed by
    // J_JE at 15.
    fields::Num J_JE1{"J_JE1"};
    fields::Num J_JE2{"J_JE2"};
    fields::Num J_JE3{"J_JE3"};
    fields::Num J_JE{"J_JE"};
    fields::Num S_SL{"S_SL"};
    fields::Date EndDate{"EndDate"};
    // Spelled S_jHSL with a small j in the middle, unlike S_JHSL in the order lines. Templates for
    // order progress don't accept it.
    fields::Num S_jHSL{"S_jHSL"};
    // A Text handle that the supplier's lines lack; otherwise the two line structs match.
    fields::Text LinkPic{"LinkPic"};
    fields::Text BZ_WasteBookMx{"BZ_WasteBookMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // LinkPic stands before the BZ column, so from position 19 on the list is one ahead of
        // WasteBookGysMx.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, J_JE1, J_JE2, J_JE3, J_JE, S_SL, EndDate, S_jHSL, LinkPic, BZ_WasteBookMx, IdenCol,
                        IdenGuid);
    }
    // EndDate and S_jHSL are bound here for each line, the header having neither.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 供应商往来帐: header
struct WasteBookGys
{
    // Equal to WasteBook in every column except the BZ one.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    // The same small-letter sums as on the customer side, which lets one template add up both.
    fields::Num j_je1Sum{"j_je1Sum"};
    fields::Num j_je2Sum{"j_je2Sum"};
    fields::Num j_je3Sum{"j_je3Sum"};
    // J_JESUM has this spelling in both account headers and in the trade headers.
    fields::Num J_JESUM{"J_JESUM"};
    fields::Text BZ_WasteBookGys{"BZ_WasteBookGys"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Positions agree with WasteBook from start to end, the BZ column being at 27 in both.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, j_je1Sum, j_je2Sum, j_je3Sum, J_JESUM,
                        BZ_WasteBookGys, IdenCol, IdenGuid);
    }
    // For the supplier's account header, with a data set distinct from the customer's.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 供应商往来帐: lines
struct WasteBookGysMx
{
    // Has the customer's line columns without LinkPic.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num J_JE1{"J_JE1"};
    fields::Num J_JE2{"J_JE2"};
    fields::Num J_JE3{"J_JE3"};
    fields::Num J_JE{"J_JE"};
    fields::Num S_SL{"S_SL"};
    fields::Date EndDate{"EndDate"};
    // The odd spelling S_jHSL is the same as in WasteBookMx, so shared code is possible.
    fields::Num S_jHSL{"S_jHSL"};
    fields::Text BZ_WasteBookGysMx{"BZ_WasteBookGysMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Here the BZ column follows S_jHSL directly; shared code for both sides must not name
        // LinkPic.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, J_JE1, J_JE2, J_JE3, J_JE, S_SL, EndDate, S_jHSL, BZ_WasteBookGysMx, IdenCol,
                        IdenGuid);
    }
    // Binds the supplier's rows; with WasteBookGys it completes the family.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 货品价格调整单: header
struct HPPriceADJ
{
    // A header with little of its own: ItemBh, the tax pair and the BZ column after the opening
    // 22. The prices are in the lines.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    // The tax pair follows ItemBh at once, as the five contact columns that normally stand between
    // them are absent.
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    // ADJ in capitals as in the struct's name, while XSAdj and JHAdj have it in mixed case.
    fields::Text BZ_HPPriceADJ{"BZ_HPPriceADJ"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Twenty-eight entries, with TaxType at 23 against 28 in headers that have the contact
        // columns.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, TaxType, TaxRate, BZ_HPPriceADJ, IdenCol, IdenGuid);
    }
    // The price columns have to be bound through HPPriceADJMx.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 货品价格调整单: lines
struct HPPriceADJMx
{
    // Nine groups of three columns make up the line: 12 opening columns, 27 prices and rates, the
    // BZ column and the closing pair give 42.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // Each group has a column, the same name with NEW behind it, and the same name with ZK in
    // front. Here they are D_JH, D_JHNEW and ZKD_JH, and the other eight groups keep this order.
    fields::Num D_JH{"D_JH"};
    fields::Num D_JHNEW{"D_JHNEW"};
    fields::Num ZKD_JH{"ZKD_JH"};
    // The D_SJ groups are numbered from 0 to 4. By position, group number k starts at 15 + 3k, so
    // D_SJ0 is at 15 and D_SJ4 at 27.
    fields::Num D_SJ0{"D_SJ0"};
    // NEW is joined to the name without an underscore, so with a number it reads D_SJ0NEW.
    fields::Num D_SJ0NEW{"D_SJ0NEW"};
    fields::Num ZKD_SJ0{"ZKD_SJ0"};
    fields::Num D_SJ1{"D_SJ1"};
    fields::Num D_SJ1NEW{"D_SJ1NEW"};
    fields::Num ZKD_SJ1{"ZKD_SJ1"};
    fields::Num D_SJ2{"D_SJ2"};
    fields::Num D_SJ2NEW{"D_SJ2NEW"};
    fields::Num ZKD_SJ2{"ZKD_SJ2"};
    fields::Num D_SJ3{"D_SJ3"};
    fields::Num D_SJ3NEW{"D_SJ3NEW"};
    fields::Num ZKD_SJ3{"ZKD_SJ3"};
    fields::Num D_SJ4{"D_SJ4"};
    fields::Num D_SJ4NEW{"D_SJ4NEW"};
    fields::Num ZKD_SJ4{"ZKD_SJ4"};
    // From here on the groups have endings in letters, Member, DN and UP, and a loop over the
    // numbers 0 to 4 doesn't reach them.
    fields::Num D_SJMember{"D_SJMember"};
    fields::Num D_SJMemberNEW{"D_SJMemberNEW"};
    fields::Num ZKD_SJMember{"ZKD_SJMember"};
    // D_SJDN is also a column of XSOrderMx, XSQuoteMx and other lines; D_SJDNNEW and ZKD_SJDN
    // belong to this struct alone.
    fields::Num D_SJDN{"D_SJDN"};
    fields::Num D_SJDNNEW{"D_SJDNNEW"};
    fields::Num ZKD_SJDN{"ZKD_SJDN"};
    fields::Num D_SJUP{"D_SJUP"};
    fields::Num D_SJUPNEW{"D_SJUPNEW"};
    // End of the ninth group; a group added after it would have to be listed in all() with all
    // three members to be bound.
    fields::Num ZKD_SJUP{"ZKD_SJUP"};
    fields::Text BZ_HPPriceADJMx{"BZ_HPPriceADJMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The 27 Num handles stand together. Since all have one type, an entry in the wrong place
        // would swap an old price for a new one by position without any complaint from the
        // compiler.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, D_JH, D_JHNEW, ZKD_JH, D_SJ0, D_SJ0NEW, ZKD_SJ0, D_SJ1, D_SJ1NEW, ZKD_SJ1, D_SJ2,
                        D_SJ2NEW, ZKD_SJ2, D_SJ3, D_SJ3NEW, ZKD_SJ3, D_SJ4, D_SJ4NEW, ZKD_SJ4, D_SJMember,
                        D_SJMemberNEW, ZKD_SJMember, D_SJDN, D_SJDNNEW, ZKD_SJDN, D_SJUP, D_SJUPNEW, ZKD_SJUP,
                        BZ_HPPriceADJMx, IdenCol, IdenGuid);
    }
    // Binds the 27 columns at once, including groups that a window may not show.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 组装单: header
struct ZZ
{
    // The assembly header holds goods columns of its own after the totals, from Hpbh to J_JE. In
    // most families such columns are found in the lines alone.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // Tax and totals follow the opening columns directly, as there are no partner columns in this
    // header.
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // Hpbh in the header and Hpbh in ZZMx are different columns of different tables; code that
    // holds both structs must name the one it wants.
    fields::Text Hpbh{"Hpbh"};
    fields::Text Hpmc{"Hpmc"};
    fields::Text HpUnitName{"HpUnitName"};
    // UnitRate here, HpUnitRate in the lines' opening columns. The line struct ZZMx has both
    // names.
    fields::Num UnitRate{"UnitRate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num J_JE{"J_JE"};
    // Ckbhto is repeated in the lines and the colour/size rows, Ckmcto isn't.
    fields::Text Ckbhto{"Ckbhto"};
    fields::Text Ckmcto{"Ckmcto"};
    fields::Num RateOut{"RateOut"};
    // S_ZZSL and S_ZZSing are two Num handles apart from S_SL; S_ZZSing has its counterpart in
    // S_SLSing of the lines by ending only.
    fields::Num S_ZZSL{"S_ZZSL"};
    fields::Num S_ZZSing{"S_ZZSing"};
    fields::Text LinkBomBillNo{"LinkBomBillNo"};
    // A Text handle here. PDMachining has a Guid handle with the same name, so a link taken from
    // one to the other changes its type.
    fields::Text LinkBomGuid{"LinkBomGuid"};
    // S_Pie is also found in PDBillMx, at line level.
    fields::Num S_Pie{"S_Pie"};
    fields::Text BZ_ZZ{"BZ_ZZ"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Goods columns start at position 35, after the 22 opening ones, 2 for tax and 11 totals.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, TaxType, TaxRate, S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM,
                        J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM, J_JEFee02SUM, J_RebaSUM, J_CalcLos, Hpbh, Hpmc,
                        HpUnitName, UnitRate, S_SLUnit, S_SL, Scpc, Scpc2, SCDate, BZDate, D_DJ, J_JE, Ckbhto, Ckmcto,
                        RateOut, S_ZZSL, S_ZZSing, LinkBomBillNo, LinkBomGuid, S_Pie, BZ_ZZ, IdenCol, IdenGuid);
    }
    // D_DJ and J_JE bound here are the header's; the lines have handles of the same names in ZZMx.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 组装单: lines
struct ZZMx
{
    // The usual 35 goods columns, then four of the assembly's own.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    fields::Text Ckbhto{"Ckbhto"};
    // S_SLSing is a third quantity beside S_SLUnit and S_SL. CFMx, HpListStruMx and PDMachiningMx
    // have it too.
    fields::Num S_SLSing{"S_SLSing"};
    // UnitRate stands beside HpUnitRate of the opening columns, both Num, and the names differ by
    // two letters only.
    fields::Num UnitRate{"UnitRate"};
    fields::Text BZ_ZZMX{"BZ_ZZMX"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Forty-one entries; Ckbhto at 35 follows HpModuRate, as it does in ZCMx and CFMx.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, Ckbhto, S_SLSing, UnitRate, BZ_ZZMX, IdenCol, IdenGuid);
    }
    // For the rows that go with ZZ; binding them doesn't fill the header's goods columns.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 组装单: colour/size rows
struct ZZRag
{
    // Ten common columns, Ckbhto and S_SLSing, then the closing pair. CFRag is laid out the same
    // way.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Text Ckbhto{"Ckbhto"};
    // The colour/size rows repeat the line's S_SLSing, so it can differ between colours and sizes
    // of one line.
    fields::Num S_SLSing{"S_SLSing"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Ckbhto is at position 10, as in ZCRag; the entry after it is a Num here and a Flag
        // there.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, Ckbhto,
                        S_SLSing, IdenCol, IdenGuid);
    }
    // Third binding of the assembly family, which has no serial rows here.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 拆分单: header
struct CF
{
    // Laid out like ZZ as far as BZDate; after that come cost and pay columns in place of D_DJ,
    // J_JE and the BOM links.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Hpmc{"Hpmc"};
    fields::Text HpUnitName{"HpUnitName"};
    // UnitRate as in ZZ, and without an Hp in front.
    fields::Num UnitRate{"UnitRate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    // Mixed case in the header, D_Cost_Price, against D_COST_PRICE in the lines. J_JECost next to
    // it has the same spelling at both levels.
    fields::Num D_Cost_Price{"D_Cost_Price"};
    fields::Num J_JECost{"J_JECost"};
    fields::Text Ckbhto{"Ckbhto"};
    fields::Text Ckmcto{"Ckmcto"};
    // An Int handle; its values aren't defined here.
    fields::Int PayType{"PayType"};
    fields::Num D_DJPay{"D_DJPay"};
    // j_jePay and j_jePaySum are in small letters, whereas the lines have J_JEPay. D_DJPay has one
    // spelling for both levels.
    fields::Num j_jePay{"j_jePay"};
    fields::Num j_jePaySum{"j_jePaySum"};
    fields::Text BZ_CF{"BZ_CF"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Shares positions 0 to 44 with ZZ, up to BZDate, and none of the names from D_Cost_Price
        // to J_JECost with it.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, TaxType, TaxRate, S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM,
                        J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM, J_JEFee02SUM, J_RebaSUM, J_CalcLos, Hpbh, Hpmc,
                        HpUnitName, UnitRate, S_SLUnit, S_SL, Scpc, Scpc2, SCDate, BZDate, D_Cost_Price, J_JECost,
                        Ckbhto, Ckmcto, PayType, D_DJPay, j_jePay, j_jePaySum, BZ_CF, IdenCol, IdenGuid);
    }
    // Hpbh, S_SL and J_JECost are bound for the header here and once more for the lines in CFMx.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 拆分单: lines
struct CFMx
{
    // The 35 goods columns are followed by the same Ckbhto and S_SLSing as in ZZMx, then by pay
    // columns.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    fields::Text Ckbhto{"Ckbhto"};
    fields::Num S_SLSing{"S_SLSing"};
    // D_DJPay and J_JEPay are new against ZZMx, which has UnitRate in their place.
    fields::Num D_DJPay{"D_DJPay"};
    fields::Num J_JEPay{"J_JEPay"};
    // R_SLArea comes alone, without R_SLVolume, R_SLWeight and the Hp measurements that surround
    // it in XSMx.
    fields::Num R_SLArea{"R_SLArea"};
    fields::Text BZ_CFMX{"BZ_CFMX"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Code shared with ZZMx can rely on positions up to 36; afterwards the two lists part.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, Ckbhto, S_SLSing, D_DJPay, J_JEPay, R_SLArea, BZ_CFMX, IdenCol, IdenGuid);
    }
    // The header's j_jePaySum isn't reachable through these handles.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 拆分单: colour/size rows
struct CFRag
{
    // Column for column the same as ZZRag, so assembly and splitting can share a template for
    // these rows.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Text Ckbhto{"Ckbhto"};
    // S_SLSing but none of the pay columns: D_DJPay and J_JEPay end at line level.
    fields::Num S_SLSing{"S_SLSing"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Fourteen entries, with IdenCol at position 12 as in ZZRag and ZCRag.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, Ckbhto,
                        S_SLSing, IdenCol, IdenGuid);
    }
    // To be called with the splitting bill's colour/size rows.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 报损单: header
struct DisCard
{
    // A stock header without partner: the 22 opening columns, tax and totals, then nType and the
    // BZ column.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // nType with a small n is an Int like NoType in the return and payment headers, but under
    // another name.
    fields::Int nType{"nType"};
    // A capital C inside DisCard, as in the struct's name and in the lines' BZ column.
    fields::Text BZ_DisCard{"BZ_DisCard"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The common part ends at position 34 with J_CalcLos, as in ZC, PdAdjustPrice, JHPrint and
        // PDBill.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, TaxType, TaxRate, S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM,
                        J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM, J_JEFee02SUM, J_RebaSUM, J_CalcLos, nType,
                        BZ_DisCard, IdenCol, IdenGuid);
    }
    // Just the header; nType has no counterpart in the lines.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 报损单: lines
struct DisCardMx
{
    // The goods line in its simplest form: the common 35 columns, one BZ column and the closing
    // pair, 38 in all.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // The only column of its own that the line adds; its name differs from the header's by the
    // ending Mx.
    fields::Text BZ_DisCardMx{"BZ_DisCardMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // A template that needs no more than the common goods columns can be tried on this struct,
        // as nothing else is present to rely on.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, BZ_DisCardMx, IdenCol, IdenGuid);
    }
    // The lines share Ckbh, NDate and ISOK with DisCard by name, so both data sets satisfy those
    // three handles.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 报损单: colour/size rows
struct DisCardRag
{
    // Plain colour/size rows: nothing between LinkBillNo and IdenCol.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    // Held without a Unit twin, as in the other colour/size structs.
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Equal in names and positions to the rows of XSTH, JH and the other plain structs.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, IdenCol,
                        IdenGuid);
    }
    // Takes the third data set of the write-off bill.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 借进单: header
struct IvBorrowIn
{
    // Has the 41 common columns with partner, tax and totals, and no settlement columns, although
    // goods are borrowed from a partner.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // EndDate comes before runcancel and there is no RunEnd, unlike in XSOrder, where the order is
    // runcancel, RunEnd, EndDate.
    fields::Date EndDate{"EndDate"};
    fields::Flag runcancel{"runcancel"};
    // Named after the struct with its capitals kept, which isn't so in every header.
    fields::Text BZ_IvBorrowIn{"BZ_IvBorrowIn"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Forty-six entries. Code that tests RunEnd can't take this header.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, EndDate, runcancel, BZ_IvBorrowIn, IdenCol, IdenGuid);
    }
    // S_ReSL and the other columns for returned goods are in the lines, which need their own Bind.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 借进单: lines
struct IvBorrowInMx
{
    // The common goods columns, an end date, a cancel flag and four columns for returns.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // Enddate with a small d, against EndDate in the header IvBorrowIn.
    fields::Date Enddate{"Enddate"};
    // MxRuncancel with a small c. The order lines have MxRunCancel, so a template over both can't
    // name the flag in one way.
    fields::Flag MxRuncancel{"MxRuncancel"};
    // Two pairs, S_ReSL and S_ReNotSL, each with a Unit twin. They are built like the S_JH pairs
    // of the orders but have other names.
    fields::Num S_ReSL{"S_ReSL"};
    fields::Num S_ReSLUnit{"S_ReSLUnit"};
    fields::Num S_ReNotSL{"S_ReNotSL"};
    fields::Num S_ReNotSLUnit{"S_ReNotSLUnit"};
    fields::Text BZ_IvBorrowInMx{"BZ_IvBorrowInMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The returns' columns are at positions 37 to 40, in the order S_ReSL, S_ReSLUnit,
        // S_ReNotSL, S_ReNotSLUnit.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, Enddate, MxRuncancel, S_ReSL, S_ReSLUnit, S_ReNotSL, S_ReNotSLUnit,
                        BZ_IvBorrowInMx, IdenCol, IdenGuid);
    }
    // Gives access to the returned quantities by line; those by colour and size are in
    // IvBorrowInRag.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 借进单: colour/size rows
struct IvBorrowInRag
{
    // Two quantity columns are added to the common ten.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    // This row has S_JHSL where its line IvBorrowInMx has S_ReSL, although the next column is
    // S_ReNotSL at both levels. Code that goes from line to row has to switch names for the first
    // of the two.
    fields::Num S_JHSL{"S_JHSL"};
    fields::Num S_ReNotSL{"S_ReNotSL"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // S_JHSL and S_ReNotSL stand at positions 10 and 11, as S_JHSL and S_JHNotSL do in
        // XSOrderRag.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, S_JHSL,
                        S_ReNotSL, IdenCol, IdenGuid);
    }
    // Needs the colour/size rows of the borrowing bill, for which S_ReSL isn't a known handle.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 成本调价单: header
struct PdAdjustPrice
{
    // The same columns as DisCard without nType: opening columns, tax, totals, BZ column and
    // closing pair.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // Written Pd with a small d, as in the struct's name; other families spell PD in capitals.
    fields::Text BZ_PdAdjustPrice{"BZ_PdAdjustPrice"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The BZ column follows J_CalcLos at position 35 without anything between them.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, TaxType, TaxRate, S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM,
                        J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM, J_JEFee02SUM, J_RebaSUM, J_CalcLos,
                        BZ_PdAdjustPrice, IdenCol, IdenGuid);
    }
    // The header has no column for the adjustment itself; J_JELost and RatejeLost are in the
    // lines.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 成本调价单: lines
struct PdAdjustPriceMx
{
    // Two columns are added to the common goods line, J_JELost and RatejeLost.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // J_JELost ends in Lost, while PDBillMx has J_JELoss and several headers have J_JELosSUM. The
    // three are easily confused and aren't interchangeable.
    fields::Num J_JELost{"J_JELost"};
    // A Num whose je is in small letters, in contrast to J_JELost above it.
    fields::Num RatejeLost{"RatejeLost"};
    fields::Text BZ_PdAdjustPriceMx{"BZ_PdAdjustPriceMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Forty entries, the two extras being at positions 35 and 36.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, J_JELost, RatejeLost, BZ_PdAdjustPriceMx, IdenCol, IdenGuid);
    }
    // For the cost adjustment's lines; D_COST_PRICE and J_JECost are among the common columns
    // bound with it.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 成本调价单: colour/size rows
struct PdAdjustPriceRag
{
    // The plain shape without the line's J_JELost, so the adjustment isn't broken down by colour
    // and size in this table.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    // The sole Num handle, as in the other plain colour/size structs.
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Twelve entries in the usual order; a shared template for these rows needs no special
        // case here.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, IdenCol,
                        IdenGuid);
    }
    // Third and last binding of the cost adjustment.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 条码打印: header
struct JHPrint
{
    // Built like the stock headers without partner, with ZK added after the totals.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // ZK in capitals, whereas the transfer header ZC has zk; both are Num handles after the
    // totals.
    fields::Num ZK{"ZK"};
    // Small letters for bz_jh and a capital P, against BZ_JHPrintMx in the lines.
    fields::Text bz_jhPrint{"bz_jhPrint"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // ZK is at position 35, where DisCard has the Int handle nType.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, TaxType, TaxRate, S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM,
                        J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM, J_JEFee02SUM, J_RebaSUM, J_CalcLos, ZK,
                        bz_jhPrint, IdenCol, IdenGuid);
    }
    // The barcode column is found in the lines, not in this header.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 条码打印: lines
struct JHPrintMx
{
    // The common goods columns and one more Text column for the barcode.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    // An Int in the common part of the line, separate from the Text UnitBarcode further down.
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // One barcode for each line here, while the serial structs have three in Barcode1 to Barcode3.
    fields::Text UnitBarcode{"UnitBarcode"};
    fields::Text BZ_JHPrintMx{"BZ_JHPrintMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // UnitBarcode follows HpModuRate at position 35, and the BZ column comes right after it.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, UnitBarcode, BZ_JHPrintMx, IdenCol, IdenGuid);
    }
    // UnitBarcode can be read after this call; JHPrintRag has no barcode of its own.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 条码打印: colour/size rows
struct JHPrintRag
{
    // Plain colour/size rows without a barcode column.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    // The row's quantity, the only number at this level.
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The list is the same as JHRag's, so rows of a receipt and rows for printing can be read
        // by one template.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, IdenCol,
                        IdenGuid);
    }
    // For the print list's colour/size data set.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 库存盘点单: header
struct PDBill
{
    // A stock header without partner, with two Text columns that refer to another record before
    // its BZ column.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // PDIdenGuid is Text and IdenGuid at the end is a Guid. They are two columns, and taking one
    // for the other shows up as a type difference.
    fields::Text PDIdenGuid{"PDIdenGuid"};
    // PdBillNo is held in addition to BillNo of the opening columns and is spelled with a small d,
    // unlike PDIdenGuid above it.
    fields::Text PdBillNo{"PdBillNo"};
    fields::Text BZ_PdBill{"BZ_PdBill"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Forty entries. The two link columns are at 35 and 36, directly after the totals.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, TaxType, TaxRate, S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM,
                        J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM, J_JEFee02SUM, J_RebaSUM, J_CalcLos, PDIdenGuid,
                        PdBillNo, BZ_PdBill, IdenCol, IdenGuid);
    }
    // Stock figures and differences aren't in the header and have to be bound through PDBillMx.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 库存盘点单: lines
struct PDBillMx
{
    // The common goods line is followed by eight count columns; there's no BZ column in this one.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // S_Pie, S_KCPie and S_PieLoss run in parallel to S_SL, S_KCSL and S_SLLoss, but the members
    // are mixed in table order and not set side by side.
    fields::Num S_Pie{"S_Pie"};
    fields::Num S_KCSL{"S_KCSL"};
    fields::Num S_KCPie{"S_KCPie"};
    fields::Num J_KCJE{"J_KCJE"};
    // S_SLLoss and S_PieLoss are quantities by prefix like S_KCSL, while J_JELoss at the end has
    // the amount prefix J; the common ending Loss doesn't make them one kind.
    fields::Num S_SLLoss{"S_SLLoss"};
    fields::Num S_PieLoss{"S_PieLoss"};
    // J_JEPD stands beside J_JE of the common columns and J_KCJE above, three separate Num
    // columns.
    fields::Num J_JEPD{"J_JEPD"};
    fields::Num J_JELoss{"J_JELoss"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The eight Num entries from S_Pie to J_JELoss are at positions 35 to 42. IdenCol follows
        // at once, where other lines have a BZ column.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, S_Pie, S_KCSL, S_KCPie, J_KCJE, S_SLLoss, S_PieLoss, J_JEPD, J_JELoss,
                        IdenCol, IdenGuid);
    }
    // Binds the count lines; S_KCSL and S_SLLoss exist for the colour/size rows too and are bound
    // there again.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 库存盘点单: colour/size rows
struct PDBillRag
{
    // Of the line's count columns just S_KCSL and S_SLLoss return in these rows.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    // Has the same name as in PDBillMx but is a column of this table, so the rows' values and the
    // line's can differ as far as these structs go.
    fields::Num S_KCSL{"S_KCSL"};
    fields::Num S_SLLoss{"S_SLLoss"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // S_KCSL and S_SLLoss come after the links, apart from S_SL at position 6.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, S_KCSL,
                        S_SLLoss, IdenCol, IdenGuid);
    }
    // Takes the stocktake's colour/size rows, without the Pie and amount columns of the lines.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 领料单: header
struct DrawHp
{
    // The 41 common columns with partner and totals, then work group columns and a flag.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // WorkGroupBh and WorkGroupName are stored side by side in the header, while PDMachStock has
    // the first without the second.
    fields::Text WorkGroupBh{"WorkGroupBh"};
    fields::Text WorkGroupName{"WorkGroupName"};
    // IsAddition is repeated in the lines and in the colour/size rows; DrawReHp has it at none of
    // its levels.
    fields::Flag IsAddition{"IsAddition"};
    fields::Text BZ_DrawHp{"BZ_DrawHp"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Forty-seven entries, one more than DrawReHp because of IsAddition.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, WorkGroupBh, WorkGroupName, IsAddition, BZ_DrawHp, IdenCol,
                        IdenGuid);
    }
    // Sets up the header's IsAddition only; the handles of the same name at the two lower levels
    // are separate.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 领料单: lines
struct DrawHpMx
{
    // The common goods columns and then a large set of links, to another bill, an order and a
    // project.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    fields::Flag IsAddition{"IsAddition"};
    // LinkHpGuid and, three lines below, LinkGuid are both Text here; the colour/size rows have
    // LinkGuid as a Guid.
    fields::Text LinkHpGuid{"LinkHpGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Text LinkUseNo{"LinkUseNo"};
    fields::Text LinkGuid{"LinkGuid"};
    // The order link comes as number, use number and Guid in that order, all Text. The project
    // link has just the first two parts.
    fields::Text LinkOrderNo{"LinkOrderNo"};
    fields::Text LinkOrderUseNo{"LinkOrderUseNo"};
    fields::Text LinkOrderGuid{"LinkOrderGuid"};
    fields::Text LinkProjectNo{"LinkProjectNo"};
    fields::Text LinkProjectUseNo{"LinkProjectUseNo"};
    // With a small o at the end, as in most structs but not in XSPickMx.
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    // Cost_Price in addition to D_COST_PRICE of the common columns, as in XSQuoteMx.
    fields::Num Cost_Price{"Cost_Price"};
    // IsScpc is a Flag, while Scpc among the common columns is Text.
    fields::Flag IsScpc{"IsScpc"};
    // Five BZ columns, the first without a number. DrawReHpMx has just the one.
    fields::Text BZ_DrawHpMx{"BZ_DrawHpMx"};
    fields::Text BZ_DrawHpMx2{"BZ_DrawHpMx2"};
    fields::Text BZ_DrawHpMx3{"BZ_DrawHpMx3"};
    fields::Text BZ_DrawHpMx4{"BZ_DrawHpMx4"};
    fields::Text BZ_DrawHpMx5{"BZ_DrawHpMx5"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Nine of the ten links from LinkHpGuid to KhOrderBillNo would be hard to tell apart by
        // position, for each of them is a Text handle like its neighbours.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, IsAddition, LinkHpGuid, LinkBillNo, LinkUseNo, LinkGuid, LinkOrderNo,
                        LinkOrderUseNo, LinkOrderGuid, LinkProjectNo, LinkProjectUseNo, KhOrderBillNo, Cost_Price,
                        IsScpc, BZ_DrawHpMx, BZ_DrawHpMx2, BZ_DrawHpMx3, BZ_DrawHpMx4, BZ_DrawHpMx5, IdenCol, IdenGuid);
    }
    // Links to orders and projects become readable here, as the header DrawHp has none.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 领料单: colour/size rows
struct DrawHpRag
{
    // The common ten and IsAddition, then the closing pair: thirteen columns.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    // A Guid, whereas the LinkGuid of DrawHpMx is Text.
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    // The lowest of the three levels that hold this flag.
    fields::Flag IsAddition{"IsAddition"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // IsAddition at position 10 takes IdenCol one further than in DrawReHpRag.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo,
                        IsAddition, IdenCol, IdenGuid);
    }
    // For the colour/size rows of the material issue.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 退料单: header
struct DrawReHp
{
    // The return's header has the columns of DrawHp without IsAddition.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    fields::Text WorkGroupBh{"WorkGroupBh"};
    // Followed by the BZ column directly, since the flag that DrawHp has here is absent.
    fields::Text WorkGroupName{"WorkGroupName"};
    // Re stands in the middle of the name, BZ_DrawReHp, as it does in the struct's name.
    fields::Text BZ_DrawReHp{"BZ_DrawReHp"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Equal to DrawHp's list up to WorkGroupName at position 42.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, WorkGroupBh, WorkGroupName, BZ_DrawReHp, IdenCol, IdenGuid);
    }
    // A template that handles issue and return together mustn't name IsAddition.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 退料单: lines
struct DrawReHpMx
{
    // The same links as DrawHpMx in the same order, without IsAddition before them.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // At position 35 here and at 36 in DrawHpMx, since IsAddition comes first there. The names are
    // equal, so only positional code has to care.
    fields::Text LinkHpGuid{"LinkHpGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Text LinkUseNo{"LinkUseNo"};
    fields::Text LinkGuid{"LinkGuid"};
    fields::Text LinkOrderNo{"LinkOrderNo"};
    fields::Text LinkOrderUseNo{"LinkOrderUseNo"};
    // A Text handle, as in DrawHpMx; HpListStru and PDMachining hold a Guid under this name.
    fields::Text LinkOrderGuid{"LinkOrderGuid"};
    fields::Text LinkProjectNo{"LinkProjectNo"};
    fields::Text LinkProjectUseNo{"LinkProjectUseNo"};
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    fields::Num Cost_Price{"Cost_Price"};
    fields::Flag IsScpc{"IsScpc"};
    // The only BZ column of the line; BZ_DrawHpMx2 to 5 have no equivalents here.
    fields::Text BZ_DrawReHpMx{"BZ_DrawReHpMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Fifty entries against 55 in DrawHpMx: one for the flag and four for the BZ columns make
        // the difference.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, LinkHpGuid, LinkBillNo, LinkUseNo, LinkGuid, LinkOrderNo, LinkOrderUseNo,
                        LinkOrderGuid, LinkProjectNo, LinkProjectUseNo, KhOrderBillNo, Cost_Price, IsScpc,
                        BZ_DrawReHpMx, IdenCol, IdenGuid);
    }
    // For the returned material's lines, a separate data set from the issue's even where the links
    // name the same order.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 退料单: colour/size rows
struct DrawReHpRag
{
    // Plain colour/size rows, as the family has no IsAddition.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    // The Guid form again, against Text in DrawReHpMx.
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The shared names with DrawHpRag end at LinkBillNo and resume at IdenCol.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, IdenCol,
                        IdenGuid);
    }
    // Last of the three bindings for returned material.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 生产入仓单: header
struct PDMachStock
{
    // Has the 41 common columns, then production columns such as WorkGroupBh, sccd and UnitRate.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    fields::Text WorkGroupBh{"WorkGroupBh"};
    // Itemmc is in the header and again in the lines, with a small mc in both.
    fields::Text Itemmc{"Itemmc"};
    // FKorType is an Int and, unlike LbType_Hp below, not Text.
    fields::Int FKorType{"FKorType"};
    fields::Text sccd{"sccd"};
    // UnitRate without the Hpbh and S_SLUnit that come with it in the headers ZZ, CF and
    // PDMachining.
    fields::Num UnitRate{"UnitRate"};
    // LbType_Hp and LbType_HpText are two Text handles; XSTcRateMx spells the first one LbType_hp.
    fields::Text LbType_Hp{"LbType_Hp"};
    fields::Text LbType_HpText{"LbType_HpText"};
    // In small letters, s_slUnitSum, beside S_SLSUM among the totals. Both are Num handles.
    fields::Num s_slUnitSum{"s_slUnitSum"};
    // Pd here but PD in the lines' BZ columns and in the struct's name.
    fields::Text BZ_PdMachStock{"BZ_PdMachStock"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The production columns are at positions 41 to 48 and differ in type, so a shift among
        // them mostly shows when compiled.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, WorkGroupBh, Itemmc, FKorType, sccd, UnitRate, LbType_Hp,
                        LbType_HpText, s_slUnitSum, BZ_PdMachStock, IdenCol, IdenGuid);
    }
    // Goes with the header; links to orders and projects come with the lines.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 生产入仓单: lines
struct PDMachStockMx
{
    // One of the longest lines: common goods columns, the twelve measurements, three sets of links
    // and ten BZ columns.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // The measurement block from S_SLEx to R_SLWeight follows HpModuRate directly, at positions 35
    // to 46.
    fields::Num S_SLEx{"S_SLEx"};
    fields::Text S_SLText{"S_SLText"};
    fields::Num HpLen{"HpLen"};
    fields::Num HpWidth{"HpWidth"};
    fields::Num HpHeight{"HpHeight"};
    fields::Num HpDensity{"HpDensity"};
    fields::Num HpArea{"HpArea"};
    fields::Num HpVolume{"HpVolume"};
    fields::Num HpWeight{"HpWeight"};
    fields::Num R_SLArea{"R_SLArea"};
    fields::Num R_SLVolume{"R_SLVolume"};
    fields::Num R_SLWeight{"R_SLWeight"};
    // Three sets of links follow, to a bill, a project and an order, and all their Guid columns
    // are Text handles. PDMachStockRag has LinkGuid as a Guid.
    fields::Text LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Text LinkUseNo{"LinkUseNo"};
    fields::Text LinkProjectNo{"LinkProjectNo"};
    fields::Text LinkProjectUseNo{"LinkProjectUseNo"};
    // Text here, a Guid in PePiecerate, though the name is the same.
    fields::Text LinkProjectGuid{"LinkProjectGuid"};
    fields::Text LinkOrderNo{"LinkOrderNo"};
    fields::Text LinkOrderUseNo{"LinkOrderUseNo"};
    fields::Text LinkOrderGuid{"LinkOrderGuid"};
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    fields::Text Itemmc{"Itemmc"};
    // ISSil has IS in capitals, unlike IsScpc in the draw lines. It is a Flag; the family has no
    // Sil struct here.
    fields::Flag ISSil{"ISSil"};
    // First of ten BZ columns. The first has no number and the others run from 2 to 10, so number
    // 1 as part of a name doesn't exist.
    fields::Text BZ_PDMachStockMx{"BZ_PDMachStockMx"};
    fields::Text BZ_PDMachStockMx2{"BZ_PDMachStockMx2"};
    fields::Text BZ_PDMachStockMx3{"BZ_PDMachStockMx3"};
    fields::Text BZ_PDMachStockMx4{"BZ_PDMachStockMx4"};
    fields::Text BZ_PDMachStockMx5{"BZ_PDMachStockMx5"};
    fields::Text BZ_PDMachStockMx6{"BZ_PDMachStockMx6"};
    fields::Text BZ_PDMachStockMx7{"BZ_PDMachStockMx7"};
    fields::Text BZ_PDMachStockMx8{"BZ_PDMachStockMx8"};
    fields::Text BZ_PDMachStockMx9{"BZ_PDMachStockMx9"};
    // Two digits without leading zeros in the numbers below ten, so sorting the names as text
    // would put 10 before 2.
    fields::Text BZ_PDMachStockMx10{"BZ_PDMachStockMx10"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Ends in ten Text entries before the closing pair; they are listed by number and not as
        // text would sort.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, S_SLEx, S_SLText, HpLen, HpWidth, HpHeight, HpDensity, HpArea, HpVolume,
                        HpWeight, R_SLArea, R_SLVolume, R_SLWeight, LinkGuid, LinkBillNo, LinkUseNo, LinkProjectNo,
                        LinkProjectUseNo, LinkProjectGuid, LinkOrderNo, LinkOrderUseNo, LinkOrderGuid, KhOrderBillNo,
                        Itemmc, ISSil, BZ_PDMachStockMx, BZ_PDMachStockMx2, BZ_PDMachStockMx3, BZ_PDMachStockMx4,
                        BZ_PDMachStockMx5, BZ_PDMachStockMx6, BZ_PDMachStockMx7, BZ_PDMachStockMx8, BZ_PDMachStockMx9,
                        BZ_PDMachStockMx10, IdenCol, IdenGuid);
    }
    // Binds all ten BZ columns whether or not a window shows them.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 生产入仓单: colour/size rows
struct PDMachStockRag
{
    // The common ten columns and an order link of two parts.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Text LinkOrderNo{"LinkOrderNo"};
    // LinkOrderID here, where the lines have LinkOrderGuid; both are Text. A template for the
    // order link needs both names.
    fields::Text LinkOrderID{"LinkOrderID"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Fourteen entries. LinkBillNo, LinkOrderNo and LinkOrderID are three Text handles in a
        // row.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo,
                        LinkOrderNo, LinkOrderID, IdenCol, IdenGuid);
    }
    // For the colour/size rows of goods received from production.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 委外加工单: header
struct CsMachining
{
    // An order header of its own kind: common columns and the state trio, but without the
    // settlement block.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // runcancel, RunEnd and EndDate are spelled and ordered as in XSOrder.
    fields::Flag runcancel{"runcancel"};
    fields::Flag RunEnd{"RunEnd"};
    fields::Date EndDate{"EndDate"};
    fields::Text Ckbhto{"Ckbhto"};
    // A small j followed by JEFK in capitals, so neither J_JEFK of the trade headers nor j_jefk of
    // MoveMoney. No J_JEWF goes with it, so DepositCols can't be served from here.
    fields::Num j_JEFK{"j_JEFK"};
    // IsEndDraw is also a Flag of PDMachining; IsSendOut beside it has a capital O, against
    // IsSendout in CsMachProject.
    fields::Flag IsEndDraw{"IsEndDraw"};
    fields::Flag IsSendOut{"IsSendOut"};
    fields::Num j_duesum{"j_duesum"};
    fields::Text BZ_CsMachining{"BZ_CsMachining"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Ckbhto at position 44 is found in the header only; neither the lines nor the child rows
        // of this family repeat it.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, runcancel, RunEnd, EndDate, Ckbhto, j_JEFK, IsEndDraw,
                        IsSendOut, j_duesum, BZ_CsMachining, IdenCol, IdenGuid);
    }
    // First of four bindings: the family also has lines, colour/size rows and the Mx2 rows.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 委外加工单: lines
struct CsMachiningMx
{
    // Order lines like JHOrderMx as far as D_SJDN, then links and five BZ columns.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    // The S_JH group has the names it has in the sales and purchase order lines, so progress code
    // can be shared.
    fields::Num S_JHSL{"S_JHSL"};
    fields::Num S_JHSLUnit{"S_JHSLUnit"};
    fields::Num S_JHNotSL{"S_JHNotSL"};
    fields::Num S_JHNotSLUnit{"S_JHNotSLUnit"};
    fields::Flag MxRunEnd{"MxRunEnd"};
    fields::Flag MxRunCancel{"MxRunCancel"};
    // Enddate, with EndDate in the header.
    fields::Date Enddate{"Enddate"};
    fields::Flag StopZK{"StopZK"};
    fields::Num D_SJDN{"D_SJDN"};
    fields::Flag IsRework{"IsRework"};
    // LinkGuid is Text here and a Guid in CsMachiningRag.
    fields::Text LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Text LinkUseNo{"LinkUseNo"};
    // LinkOrderBillNo, where the draw lines have LinkOrderNo for the order's number. PEMachiningMx
    // and CsMachStockMx use the longer name too.
    fields::Text LinkOrderBillNo{"LinkOrderBillNo"};
    fields::Text LinkOrderUseNo{"LinkOrderUseNo"};
    fields::Text LinkOrderGuid{"LinkOrderGuid"};
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    // A Text handle that stands alone, without a bill number or use number for the same link.
    fields::Text LinkPDMachGuid{"LinkPDMachGuid"};
    fields::Text BZ_CsMachiningMx{"BZ_CsMachiningMx"};
    // Numbers 2 to 5 follow the unnumbered first one, as in JHOrderMx.
    fields::Text BZ_CsMachiningMx2{"BZ_CsMachiningMx2"};
    fields::Text BZ_CsMachiningMx3{"BZ_CsMachiningMx3"};
    fields::Text BZ_CsMachiningMx4{"BZ_CsMachiningMx4"};
    fields::Text BZ_CsMachiningMx5{"BZ_CsMachiningMx5"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Positions 0 to 43 agree with JHOrderMx and XSOrderMx; IsRework at 44 is where this line
        // starts to differ.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, S_JHSL, S_JHSLUnit, S_JHNotSL, S_JHNotSLUnit, MxRunEnd, MxRunCancel,
                        Enddate, StopZK, D_SJDN, IsRework, LinkGuid, LinkBillNo, LinkUseNo, LinkOrderBillNo,
                        LinkOrderUseNo, LinkOrderGuid, KhOrderBillNo, LinkPDMachGuid, BZ_CsMachiningMx,
                        BZ_CsMachiningMx2, BZ_CsMachiningMx3, BZ_CsMachiningMx4, BZ_CsMachiningMx5, IdenCol, IdenGuid);
    }
    // The S_JH columns exist at this level and partly in the colour/size rows; each has to be
    // bound by itself.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 委外加工单: colour/size rows
struct CsMachiningRag
{
    // Four columns are added to the common ten, two quantities and two parts of an order link.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    // S_JHSL and S_JHNotSL without Unit twins, as in XSOrderRag.
    fields::Num S_JHSL{"S_JHSL"};
    fields::Num S_JHNotSL{"S_JHNotSL"};
    fields::Text LinkOrderBillNo{"LinkOrderBillNo"};
    // Text, while LinkGuid in the same row is a Guid. The use number of the order is kept in the
    // lines only.
    fields::Text LinkOrderGuid{"LinkOrderGuid"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Sixteen entries, with the link parts after the quantities.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, S_JHSL,
                        S_JHNotSL, LinkOrderBillNo, LinkOrderGuid, IdenCol, IdenGuid);
    }
    // Reads the same two S_JH names as the lines, from the colour/size data set.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 委外加工单: Mx2 rows
struct CsMachiningMx2
{
    // A child table of another kind: it has BillMxGuid like a colour/size row but carries goods,
    // unit and price columns like a line. Templates written for either kind don't fit.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    // Ckbh comes before Hpbh here; everywhere else in the lines and child rows Hpbh is first. Both
    // are Text, so positional code would swap them silently.
    fields::Text Ckbh{"Ckbh"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    // S_SLSing, S_SL and S_SLUnit come in this order, where goods lines have S_SLUnit before S_SL.
    fields::Num S_SLSing{"S_SLSing"};
    fields::Num S_SL{"S_SL"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num J_JE{"J_JE"};
    // D_JH, known otherwise from HPPriceADJMx, stands next to Cost_Price; with D_DJ the row has
    // three price columns.
    fields::Num D_JH{"D_JH"};
    fields::Num Cost_Price{"Cost_Price"};
    fields::Num S_SLDraw{"S_SLDraw"};
    fields::Num S_SLDrawRe{"S_SLDrawRe"};
    // A small s at the start, unlike S_SLDraw, S_SLDrawRe and S_SLDrawDiff around it.
    // PDMachiningMx spells the same column S_SLDrawEff, so shared code can't name it.
    fields::Num s_SLDrawEff{"s_SLDrawEff"};
    fields::Num S_SLDrawDiff{"S_SLDrawDiff"};
    // Near the end here, directly before the closing pair, and not the twelfth column as in the
    // lines.
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Has no ISOK, NDate or ItemBh, so code that filters lines by those names can't take this
        // struct.
        return std::tie(BillGuid, BillMxGuid, Ckbh, Hpbh, HpUnitName, HpUnitRate, S_SLSing, S_SL, S_SLUnit, D_DJ, J_JE,
                        D_JH, Cost_Price, S_SLDraw, S_SLDrawRe, s_SLDrawEff, S_SLDrawDiff, TimeUpdate, IdenCol,
                        IdenGuid);
    }
    // Fourth binding of the family; BillGuid and BillMxGuid are the Guid handles that tell which
    // bill and line a row goes with.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 委外入仓单: header
struct CsMachStock
{
    // Common columns plus the full settlement block, then just j_duesum and the BZ column: 41, 15,
    // 2 and the closing 2 make 60.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    fields::Text NoteCode{"NoteCode"};
    fields::Num ZK{"ZK"};
    fields::Date FkDay{"FkDay"};
    // All four columns of DepositCols are found in this header, which CsMachining with its j_JEFK
    // doesn't offer.
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkJEPay{"J_FkJEPay"};
    fields::Num J_FkAdvance{"J_FkAdvance"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Num J_FkSubDec{"J_FkSubDec"};
    fields::Num J_FkLos{"J_FkLos"};
    fields::Num J_FkVIP{"J_FkVIP"};
    // After the settlement block, spelled as in the purchase bills.
    fields::Num j_duesum{"j_duesum"};
    fields::Text BZ_CsMachStock{"BZ_CsMachStock"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The list is that of JHTH without NoType and the transport columns.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Fkfs, AccName, NoteCode, ZK, FkDay, J_JEFK, J_JEWF,
                        J_JELosSUM, J_JETH, J_FkJEPay, J_FkAdvance, J_FkAdvanceDec, J_FkSubDec, J_FkLos, J_FkVIP,
                        j_duesum, BZ_CsMachStock, IdenCol, IdenGuid);
    }
    // Takes the header of goods received from outside work; quantities and links follow with the
    // lines.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 委外入仓单: lines
struct CsMachStockMx
{
    // The common goods columns, two sets of links, six figures and five BZ columns.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num D_COST_PRICE{"D_COST_PRICE"};
    fields::Num J_JECost{"J_JECost"};
    fields::Num J_JEML{"J_JEML"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Int BarcodeType{"BarcodeType"};
    fields::Flag Gifts{"Gifts"};
    fields::Num S_Module{"S_Module"};
    fields::Num HpModuRate{"HpModuRate"};
    fields::Text LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Text LinkOrderBillNo{"LinkOrderBillNo"};
    fields::Text LinkOrderUseNo{"LinkOrderUseNo"};
    // Ends in BillID, where CsMachiningMx has LinkOrderGuid. Both are Text handles, but a template
    // can't use one name for the two.
    fields::Text LinkOrderBillID{"LinkOrderBillID"};
    fields::Text LinkProjectBillNo{"LinkProjectBillNo"};
    fields::Text LinkProjectUseNo{"LinkProjectUseNo"};
    fields::Text LinkProjectBillID{"LinkProjectBillID"};
    // KH in capitals, against KhOrderBillNo in the other lines.
    fields::Text KHOrderBillNo{"KHOrderBillNo"};
    // Four S_Mach figures follow the links. S_MachSL recurs in the colour/size rows, the other
    // three don't.
    fields::Num S_MachUnit{"S_MachUnit"};
    fields::Num S_MachSL{"S_MachSL"};
    fields::Num S_MachFin{"S_MachFin"};
    fields::Num S_MachUnf{"S_MachUnf"};
    // D_Inven and J_Inven are a pair by prefix, as D_DJ and J_JE are among the common columns.
    fields::Num D_Inven{"D_Inven"};
    fields::Num J_Inven{"J_Inven"};
    fields::Text BZ_CsMachStockMx{"BZ_CsMachStockMx"};
    fields::Text BZ_CsMachStockMx2{"BZ_CsMachStockMx2"};
    fields::Text BZ_CsMachStockMx3{"BZ_CsMachStockMx3"};
    fields::Text BZ_CsMachStockMx4{"BZ_CsMachStockMx4"};
    fields::Text BZ_CsMachStockMx5{"BZ_CsMachStockMx5"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Each of the nine link entries is a Text handle; LinkGuid to KHOrderBillNo take positions
        // 35 to 43.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, D_COST_PRICE, J_JECost, J_JEML, Scpc, Scpc2, SCDate, BZDate, BarcodeType, Gifts,
                        S_Module, HpModuRate, LinkGuid, LinkBillNo, LinkOrderBillNo, LinkOrderUseNo, LinkOrderBillID,
                        LinkProjectBillNo, LinkProjectUseNo, LinkProjectBillID, KHOrderBillNo, S_MachUnit, S_MachSL,
                        S_MachFin, S_MachUnf, D_Inven, J_Inven, BZ_CsMachStockMx, BZ_CsMachStockMx2, BZ_CsMachStockMx3,
                        BZ_CsMachStockMx4, BZ_CsMachStockMx5, IdenCol, IdenGuid);
    }
    // Separate from CsMachStock, which has none of the links, so an order number can be read only
    // after this call.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 委外入仓单: colour/size rows
struct CsMachStockRag
{
    // One extra column, S_MachSL, between the common ten and the closing pair.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    // A second quantity beside S_SL, under the name it has in the lines.
    fields::Num S_MachSL{"S_MachSL"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Thirteen entries; position 10 is a Num here, a Text handle in XSRag and a Flag in
        // DrawHpRag.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, S_MachSL,
                        IdenCol, IdenGuid);
    }
    // For the colour/size rows of goods received from outside work.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 工序外发加工单: header
struct PEMachining
{
    // The common 41 columns with the state trio and the BZ column, and no settlement or link
    // columns.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // Same trio as in XSOrder, in the same spelling and order.
    fields::Flag runcancel{"runcancel"};
    fields::Flag RunEnd{"RunEnd"};
    fields::Date EndDate{"EndDate"};
    fields::Text BZ_PEMachining{"BZ_PEMachining"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Forty-seven entries. Ckbhto, which the matching PEMachStock has, isn't here.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, runcancel, RunEnd, EndDate, BZ_PEMachining, IdenCol,
                        IdenGuid);
    }
    // With PEMachiningMx this is the whole family; it has no colour/size rows here.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 工序外发加工单: lines
struct PEMachiningMx
{
    // Stops sharing with the goods lines after J_JEHS: there are no cost, batch or barcode
    // columns, and the work step follows at once.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    // Step and centre each come as Bh and Name, at positions 24 to 27, where ordinary goods lines
    // have D_COST_PRICE, J_JECost, J_JEML and Scpc.
    fields::Text WorkProcBh{"WorkProcBh"};
    fields::Text WorkProcName{"WorkProcName"};
    fields::Text WorkCenterBh{"WorkCenterBh"};
    fields::Text WorkCenterName{"WorkCenterName"};
    fields::Date EndDate{"EndDate"};
    // A small c in MxRuncancel, as in IvBorrowInMx and CsMachProjectMx.
    fields::Flag MxRuncancel{"MxRuncancel"};
    fields::Num S_SLPass{"S_SLPass"};
    fields::Num S_SLFin{"S_SLFin"};
    fields::Num S_SLUnf{"S_SLUnf"};
    // Numbered 1 without a second one in this struct; PDMachiningProc and PePiecerateMx have
    // S_SLReject2 as well.
    fields::Num S_SLReject1{"S_SLReject1"};
    // Five columns on rejects, up to J_RejectDedu, and after them five built the same way for
    // unfinished work.
    fields::Num S_RejectRate{"S_RejectRate"};
    fields::Num S_RejectQty{"S_RejectQty"};
    // An Int in the middle of Num handles. The prefix S_ suggests a quantity like its neighbours,
    // but the handle type is that of a code or count.
    fields::Int S_RejectAct{"S_RejectAct"};
    fields::Num D_RejectDedu{"D_RejectDedu"};
    fields::Num J_RejectDedu{"J_RejectDedu"};
    fields::Num S_UnFinRate{"S_UnFinRate"};
    // Spelled S_UnFunQty, with Fun, although the columns around it have UnFin. Code must use the
    // name as it stands, since the column is looked up by it.
    fields::Num S_UnFunQty{"S_UnFunQty"};
    fields::Int S_UnFinAct{"S_UnFinAct"};
    fields::Num D_UnFinDedu{"D_UnFinDedu"};
    fields::Num J_UnFinDedu{"J_UnFinDedu"};
    // J_JEPass and J_JEAct are two amounts apart from J_JE of the common part and from the two
    // deductions.
    fields::Num J_JEPass{"J_JEPass"};
    fields::Num J_JEAct{"J_JEAct"};
    fields::Text LinkPDMachBillNo{"LinkPDMachBillNo"};
    fields::Text LinkPDMachUseNo{"LinkPDMachUseNo"};
    // Text here and in PEMachStockMx, but a Guid in PePiecerate.
    fields::Text LinkPDProcGuid{"LinkPDProcGuid"};
    fields::Text LinkOrderBillNo{"LinkOrderBillNo"};
    fields::Text LinkOrderUseNo{"LinkOrderUseNo"};
    fields::Text LinkOrderGuid{"LinkOrderGuid"};
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    fields::Text BZ_PEMachiningMx{"BZ_PEMachiningMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The reject and unfinished groups are parallel, rate, quantity, act, price and amount,
        // and lie five positions apart: S_RejectRate is at 34 and S_UnFinRate at 39.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, WorkProcBh, WorkProcName, WorkCenterBh, WorkCenterName, EndDate, MxRuncancel, S_SLPass,
                        S_SLFin, S_SLUnf, S_SLReject1, S_RejectRate, S_RejectQty, S_RejectAct, D_RejectDedu,
                        J_RejectDedu, S_UnFinRate, S_UnFunQty, S_UnFinAct, D_UnFinDedu, J_UnFinDedu, J_JEPass, J_JEAct,
                        LinkPDMachBillNo, LinkPDMachUseNo, LinkPDProcGuid, LinkOrderBillNo, LinkOrderUseNo,
                        LinkOrderGuid, KhOrderBillNo, BZ_PEMachiningMx, IdenCol, IdenGuid);
    }
    // Gives the rates and deductions by line; the header holds no total for them beyond the common
    // ones.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 工序外发收货单: header
struct PEMachStock
{
    // Like PEMachining but with EndDate alone in place of the state trio, and with Ckbhto.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // No runcancel or RunEnd goes with it, so code for the state of orders can't take this header.
    fields::Date EndDate{"EndDate"};
    // In the header only; the lines PEMachStockMx have Ckbh without it.
    fields::Text Ckbhto{"Ckbhto"};
    fields::Text BZ_PEMachStock{"BZ_PEMachStock"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Forty-six entries: the common 41, three of its own and the closing pair.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, EndDate, Ckbhto, BZ_PEMachStock, IdenCol, IdenGuid);
    }
    // Passed and rejected quantities aren't here but in the lines.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 工序外发收货单: lines
struct PEMachStockMx
{
    // Shares the first 28 columns with PEMachiningMx, down to WorkCenterName, and then has figures
    // of its own.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Text WorkProcBh{"WorkProcBh"};
    fields::Text WorkProcName{"WorkProcName"};
    fields::Text WorkCenterBh{"WorkCenterBh"};
    fields::Text WorkCenterName{"WorkCenterName"};
    // S_MachSL with Fin, Unf, Pass and Reject1 forms, followed by S_SLPass and s_slReject1. The
    // first group has Mach in the name and the second hasn't.
    fields::Num S_MachSL{"S_MachSL"};
    fields::Num S_MachSLFin{"S_MachSLFin"};
    fields::Num S_MachSLUnf{"S_MachSLUnf"};
    fields::Num S_MachSLPass{"S_MachSLPass"};
    // A small s in s_MachSLReject1 and s_slReject1, while the other figures of the row start with
    // a capital.
    fields::Num s_MachSLReject1{"s_MachSLReject1"};
    fields::Num S_SLPass{"S_SLPass"};
    fields::Num s_slReject1{"s_slReject1"};
    // Links to the outside work bill, the production bill and the order follow; each Guid among
    // them is a Text handle.
    fields::Text LinkPEMachBillNo{"LinkPEMachBillNo"};
    fields::Text LinkPEMachUseNo{"LinkPEMachUseNo"};
    fields::Text LinkPEMachGuid{"LinkPEMachGuid"};
    fields::Text LinkPDMachBillNo{"LinkPDMachBillNo"};
    fields::Text LinkPDMachUseNo{"LinkPDMachUseNo"};
    fields::Text LinkPDProcGuid{"LinkPDProcGuid"};
    fields::Text LinkOrderBillNo{"LinkOrderBillNo"};
    // UseNO with a capital O, against LinkPEMachUseNo and LinkPDMachUseNo in the same row and
    // LinkOrderUseNo in PEMachiningMx.
    fields::Text LinkOrderUseNO{"LinkOrderUseNO"};
    fields::Text LinkOrderGuid{"LinkOrderGuid"};
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    fields::Text BZ_PEMachStockMx{"BZ_PEMachStockMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The seven figures are at positions 28 to 34 and all are Num handles, so their order is
        // protected by nothing but this list.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, WorkProcBh, WorkProcName, WorkCenterBh, WorkCenterName, S_MachSL, S_MachSLFin,
                        S_MachSLUnf, S_MachSLPass, s_MachSLReject1, S_SLPass, s_slReject1, LinkPEMachBillNo,
                        LinkPEMachUseNo, LinkPEMachGuid, LinkPDMachBillNo, LinkPDMachUseNo, LinkPDProcGuid,
                        LinkOrderBillNo, LinkOrderUseNO, LinkOrderGuid, KhOrderBillNo, BZ_PEMachStockMx, IdenCol,
                        IdenGuid);
    }
    // Second and last binding of the family of received work steps.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// BOM物料清单: header
struct HpListStru
{
    // Describes a product in its header: after the 41 common columns come the goods columns,
    // links, cost columns and a work line.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    // UnitRate as in ZZ and PDMachining, whereas the lines have HpUnitRate.
    fields::Num UnitRate{"UnitRate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Text LinkOrderUseNo{"LinkOrderUseNo"};
    // A Guid handle. In the purchase, sales and draw lines a LinkOrderGuid is Text.
    fields::Guid LinkOrderGuid{"LinkOrderGuid"};
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    // HpIdenGuid, LinkOrderGuid, WorkLineGuid and IdenGuid are four Guid handles of one type in
    // one row; only the member name tells them apart.
    fields::Guid HpIdenGuid{"HpIdenGuid"};
    // DefaId is a Flag in spite of its ending, and HpWorkLine has the same one.
    fields::Flag DefaId{"DefaId"};
    fields::Flag IsZZBom{"IsZZBom"};
    // A Text handle, so versions compare as text: 10 sorts before 9.
    fields::Text FVersion{"FVersion"};
    fields::Num EligibleRate{"EligibleRate"};
    fields::Num Manhour{"Manhour"};
    fields::Num RateOut{"RateOut"};
    // Sl with a small l, beside S_SL above.
    fields::Num S_SlBtc{"S_SlBtc"};
    fields::Num CostRate1{"CostRate1"};
    // J_JECostAdjust1Add, J_JECostWorker and the J_JECostOther columns are separate parts. The
    // first Other has no number, the next ones go from 2 to 4.
    fields::Num J_JECostAdjust1Add{"J_JECostAdjust1Add"};
    fields::Num J_JECostWorker{"J_JECostWorker"};
    fields::Num J_JECostOther{"J_JECostOther"};
    fields::Num J_JECostOther2{"J_JECostOther2"};
    fields::Num J_JECostOther3{"J_JECostOther3"};
    fields::Num J_JECostOther4{"J_JECostOther4"};
    // J_JECostSUM2 is a column beside J_JECostSUM of the common totals; they differ by the last
    // digit only.
    fields::Num J_JECostSUM2{"J_JECostSUM2"};
    fields::Text WorkLineBh{"WorkLineBh"};
    fields::Guid WorkLineGuid{"WorkLineGuid"};
    // The order's number is here, but its use number and Guid stand twenty columns above.
    fields::Text LinkOrderBillNo{"LinkOrderBillNo"};
    fields::Flag StopUse{"StopUse"};
    // Four bz_ columns in small letters, numbered from the second one on.
    fields::Text bz_HpListStru{"bz_HpListStru"};
    fields::Text bz_HpListStru2{"bz_HpListStru2"};
    fields::Text bz_HpListStru3{"bz_HpListStru3"};
    fields::Text bz_HpListStru4{"bz_HpListStru4"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Seventy-five entries, with the goods columns at 41 to 45 and the parts of the cost at 58
        // to 64.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Hpbh, HpUnitName, UnitRate, S_SLUnit, S_SL, LinkOrderUseNo,
                        LinkOrderGuid, KhOrderBillNo, HpIdenGuid, DefaId, IsZZBom, FVersion, EligibleRate, Manhour,
                        RateOut, S_SlBtc, CostRate1, J_JECostAdjust1Add, J_JECostWorker, J_JECostOther, J_JECostOther2,
                        J_JECostOther3, J_JECostOther4, J_JECostSUM2, WorkLineBh, WorkLineGuid, LinkOrderBillNo,
                        StopUse, bz_HpListStru, bz_HpListStru2, bz_HpListStru3, bz_HpListStru4, IdenCol, IdenGuid);
    }
    // The header alone holds the cost parts and links; the materials come from HpListStruMx.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// BOM物料清单: lines
struct HpListStruMx
{
    // Ends the common part at J_JEHS like the PEMachining lines, then adds four columns.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    // S_SLSing and WastageRate appear together here and in PDMachiningMx, with the same names.
    fields::Num S_SLSing{"S_SLSing"};
    fields::Num WastageRate{"WastageRate"};
    // ParentColorBh is a Text handle in the lines. There is no ColorBh beside it and no Rag struct
    // in this family here.
    fields::Text ParentColorBh{"ParentColorBh"};
    fields::Text BZ_HpListStruMx{"BZ_HpListStruMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Thirty entries, 24 common ones followed by S_SLSing at 24.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, S_SLSing, WastageRate, ParentColorBh, BZ_HpListStruMx, IdenCol, IdenGuid);
    }
    // Binds the material rows, the second and last data set of the family.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 工艺路线: header
struct HpWorkLine
{
    // A header with partner and tax columns but no totals; the goods and the name of the work line
    // follow TaxRate.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    // WorkLineName is the only work line column of this header; others refer to a line by
    // WorkLineBh and WorkLineGuid.
    fields::Text WorkLineName{"WorkLineName"};
    // Hpbh and HpUnitName without a rate or quantity, unlike in the HpListStru header.
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    // DefaId and StopUse, two Flags, have the same names as in HpListStru.
    fields::Flag DefaId{"DefaId"};
    fields::Flag StopUse{"StopUse"};
    fields::Text BZ_HpWorkLine{"BZ_HpWorkLine"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // WorkLineName is at position 30, where headers with totals have S_SLSUM.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        WorkLineName, Hpbh, HpUnitName, DefaId, StopUse, BZ_HpWorkLine, IdenCol, IdenGuid);
    }
    // The steps of the line are rows of HpWorkLineMx.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 工艺路线: lines
struct HpWorkLineMx
{
    // Doesn't begin like the other Mx structs: after BillGuid and Hpbh comes IdCol, and NDate,
    // ISOK, Ckbh and RootGuid are absent. Templates over goods lines can't take it.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    // IdCol is an Int beside IdenCol near the end, which is an Int too. The names differ by two
    // letters, so a slip between them compiles.
    fields::Int IdCol{"IdCol"};
    fields::Text WorkProcBh{"WorkProcBh"};
    // An Int and not a Flag, although the name begins with Is; it may hold more than two values.
    // PDMachiningProc has it as an Int too.
    fields::Int IsOutProc{"IsOutProc"};
    // CostPrice without an underscore, against Cost_Price in other lines.
    fields::Num CostPrice{"CostPrice"};
    fields::Num D_WorkPiece{"D_WorkPiece"};
    fields::Num D_WorkTime{"D_WorkTime"};
    fields::Text WorkCenterBh{"WorkCenterBh"};
    fields::Text WorkGroupBh{"WorkGroupBh"};
    // Five OutSupp columns copy details of a supplier into the row; PDMachiningProc keeps just
    // OutSupplier.
    fields::Text OutSupplier{"OutSupplier"};
    fields::Text OutSuppName{"OutSuppName"};
    fields::Text OutSuppTel{"OutSuppTel"};
    fields::Text OutSuppSJ{"OutSuppSJ"};
    fields::Text OutSuppFax{"OutSuppFax"};
    fields::Text WorkerBh{"WorkerBh"};
    fields::Text WorkerName{"WorkerName"};
    fields::Text RyDept{"RyDept"};
    fields::Text RyDeptText{"RyDeptText"};
    // Four times and an offset, all Num and not Date handles.
    fields::Num TimeQueue{"TimeQueue"};
    fields::Num TimeSetup{"TimeSetup"};
    fields::Num TimeWait{"TimeWait"};
    fields::Num TimeMove{"TimeMove"};
    // Timeoffset with a small o here, TimeOffset in PDMachiningProc.
    fields::Num Timeoffset{"Timeoffset"};
    fields::Text bz_HpWorkLineMx{"bz_HpWorkLineMx"};
    fields::Text bz_HpWorkLineMx2{"bz_HpWorkLineMx2"};
    // Third from the end, as in CsMachiningMx2 and PDMachiningProc, and not twelfth.
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Twenty-nine entries whose order is close to PDMachiningProc's but not the same, so steps
        // have to be copied from one to the other by name.
        return std::tie(BillGuid, Hpbh, IdCol, WorkProcBh, IsOutProc, CostPrice, D_WorkPiece, D_WorkTime, WorkCenterBh,
                        WorkGroupBh, OutSupplier, OutSuppName, OutSuppTel, OutSuppSJ, OutSuppFax, WorkerBh, WorkerName,
                        RyDept, RyDeptText, TimeQueue, TimeSetup, TimeWait, TimeMove, Timeoffset, bz_HpWorkLineMx,
                        bz_HpWorkLineMx2, TimeUpdate, IdenCol, IdenGuid);
    }
    // For the steps of a work line; IdCol and IdenCol are both bound.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 生产计划单: header
struct CsMachProject
{
    // The 41 common columns, two dates and four flags before the BZ column.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // Begindate has a small d and EndDate next to it a capital one.
    fields::Date Begindate{"Begindate"};
    fields::Date EndDate{"EndDate"};
    // IsPlanEnd and RunEnd are two Flags, and runcancel comes after RunEnd here, the reverse of
    // XSOrder.
    fields::Flag IsPlanEnd{"IsPlanEnd"};
    fields::Flag RunEnd{"RunEnd"};
    fields::Flag runcancel{"runcancel"};
    // IsSendout with a small o, against IsSendOut in CsMachining.
    fields::Flag IsSendout{"IsSendout"};
    fields::Text BZ_CsMachProject{"BZ_CsMachProject"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Four Flags in a row at positions 43 to 46; their order differs from the other order
        // headers, so they should be read by name.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Begindate, EndDate, IsPlanEnd, RunEnd, runcancel,
                        IsSendout, BZ_CsMachProject, IdenCol, IdenGuid);
    }
    // Takes the plan's header; what has been passed on to production is in the lines.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 生产计划单: lines
struct CsMachProjectMx
{
    // Has the price part and the batch part of a goods line but not the three cost columns between
    // them.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    // Scpc follows J_JEHS at position 24, whereas in ordinary goods lines it's at 27.
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Date EndDate{"EndDate"};
    // With a small c, although the header has runcancel and the order lines MxRunCancel.
    fields::Flag MxRuncancel{"MxRuncancel"};
    // A Guid handle here, unlike in JHTHMx, DrawHpMx and CsMachStockMx, where LinkGuid is Text.
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Text LinkUseNo{"LinkUseNo"};
    // Billno with a small n, the third spelling of this column among the line structs after
    // KhOrderBillNo and KhOrderBillNO.
    fields::Text KhOrderBillno{"KhOrderBillno"};
    // S_PDMachSL and S_CSMachSL have finished counterparts, S_PDMachFin and S_CSMachFin; S_ZZFin
    // stands between them without one.
    fields::Num S_PDMachSL{"S_PDMachSL"};
    fields::Num S_CSMachSL{"S_CSMachSL"};
    fields::Num S_ZZFin{"S_ZZFin"};
    fields::Num S_PDMachFin{"S_PDMachFin"};
    fields::Num S_CSMachFin{"S_CSMachFin"};
    fields::Int MergeType{"MergeType"};
    // A second Guid link in the row, next to the Int MergeType.
    fields::Guid LinkMergeGuid{"LinkMergeGuid"};
    fields::Text BZ_CsMachProjectMx{"BZ_CsMachProjectMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Forty-four entries. The common part ends at J_JEHS, so the ones after it can't be
        // matched to other goods lines by position.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, Scpc, Scpc2, SCDate, BZDate, EndDate, MxRuncancel, LinkGuid, LinkBillNo, LinkUseNo,
                        KhOrderBillno, S_PDMachSL, S_CSMachSL, S_ZZFin, S_PDMachFin, S_CSMachFin, MergeType,
                        LinkMergeGuid, BZ_CsMachProjectMx, IdenCol, IdenGuid);
    }
    // Binds the plan's lines, with the five quantities that the header doesn't have.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 生产计划单: colour/size rows
struct CsMachProjectRag
{
    // Plain colour/size rows, without the S_PDMachSL group of the lines.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    // Here line and colour/size row agree: LinkGuid is a Guid in both, which isn't so in most
    // families that have it twice.
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The usual twelve entries, IdenCol being at position 10.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, IdenCol,
                        IdenGuid);
    }
    // Third binding of the plan's family.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 生产任务单: header
struct PDMachining
{
    // The widest production header with 77 columns: common part, product, progress, links, BOM,
    // work line and state.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // The product's goods columns are in the header, named as in HpListStru, and start at position
    // 41 in both.
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num UnitRate{"UnitRate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Text LinkOrderUseNo{"LinkOrderUseNo"};
    // A Guid handle. In this family LinkGuid, LinkBomGuid and WorkLineGuid are Guids as well.
    fields::Guid LinkOrderGuid{"LinkOrderGuid"};
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    // S_SLFin and S_SLUnf begin with a capital S; the colour/size rows have s_slFin with small
    // letters and S_SLUnf with capitals.
    fields::Num S_SLFin{"S_SLFin"};
    fields::Num S_SLUnf{"S_SLUnf"};
    // The same mixed spelling of Begindate and EndDate as in CsMachProject.
    fields::Date Begindate{"Begindate"};
    fields::Date EndDate{"EndDate"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Text LinkUseNo{"LinkUseNo"};
    fields::Guid LinkGuid{"LinkGuid"};
    // The order's number is kept here, apart from LinkOrderUseNo and LinkOrderGuid, which stand
    // ten lines above.
    fields::Text LinkOrderNo{"LinkOrderNo"};
    // Two dates of the order are copied into the header, in addition to the bill's own NDate and
    // EndDate.
    fields::Date LinkOrderNDate{"LinkOrderNDate"};
    fields::Date LinkOrderEndDate{"LinkOrderEndDate"};
    fields::Text LinkBomBillNo{"LinkBomBillNo"};
    // Guid here, Text in ZZ.
    fields::Guid LinkBomGuid{"LinkBomGuid"};
    fields::Text WorkLineBh{"WorkLineBh"};
    fields::Guid WorkLineGuid{"WorkLineGuid"};
    // WorkGroupBh is also held for each step in PDMachiningProc.
    fields::Text WorkGroupBh{"WorkGroupBh"};
    fields::Text MateType{"MateType"};
    fields::Num D_DJMach{"D_DJMach"};
    fields::Text MateIng{"MateIng"};
    fields::Num Cost_Price{"Cost_Price"};
    // RunEnd, IsEndDraw and runcancel are three Flags in this order, so RunEnd and runcancel
    // aren't adjacent as they are in other headers.
    fields::Flag RunEnd{"RunEnd"};
    fields::Flag IsEndDraw{"IsEndDraw"};
    fields::Flag runcancel{"runcancel"};
    // The first is bz_PdMachining in small letters with Pd, the next three are BZ_PDMachining with
    // numbers from 2 to 4.
    fields::Text bz_PdMachining{"bz_PdMachining"};
    fields::Text BZ_PDMachining2{"BZ_PDMachining2"};
    fields::Text BZ_PDMachining3{"BZ_PDMachining3"};
    fields::Text BZ_PDMachining4{"BZ_PDMachining4"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // LinkOrderUseNo and LinkOrderGuid at 46 and 47 agree with HpListStru, and so does
        // KhOrderBillNo at 48; S_SLFin at 49 is where the two headers part.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Hpbh, HpUnitName, UnitRate, S_SLUnit, S_SL, LinkOrderUseNo,
                        LinkOrderGuid, KhOrderBillNo, S_SLFin, S_SLUnf, Begindate, EndDate, LinkBillNo, LinkUseNo,
                        LinkGuid, LinkOrderNo, LinkOrderNDate, LinkOrderEndDate, LinkBomBillNo, LinkBomGuid,
                        WorkLineBh, WorkLineGuid, WorkGroupBh, MateType, D_DJMach, MateIng, Cost_Price, RunEnd,
                        IsEndDraw, runcancel, bz_PdMachining, BZ_PDMachining2, BZ_PDMachining3, BZ_PDMachining4,
                        IdenCol, IdenGuid);
    }
    // First of four bindings: the material lines, colour/size rows and steps have their own data
    // sets.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 生产任务单: lines
struct PDMachiningMx
{
    // Material lines with 24 common columns, then quantities for need and for material drawn.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    // S_SLMach, S_SLSing and S_SL of the common part are three different quantities in the row.
    fields::Num S_SLMach{"S_SLMach"};
    fields::Num S_SLSing{"S_SLSing"};
    fields::Num WastageRate{"WastageRate"};
    fields::Text ParentColorBh{"ParentColorBh"};
    // Four columns on drawn material, all spelled with a capital S. CsMachiningMx2 has the same
    // four with s_SLDrawEff as the odd one.
    fields::Num S_SLDraw{"S_SLDraw"};
    fields::Num S_SLDrawRe{"S_SLDrawRe"};
    fields::Num S_SLDrawEff{"S_SLDrawEff"};
    fields::Num S_SLDrawDiff{"S_SLDrawDiff"};
    fields::Text BZ_PDMachiningMx{"BZ_PDMachiningMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The draw columns are at positions 28 to 31, after ParentColorBh.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, S_SLMach, S_SLSing, WastageRate, ParentColorBh, S_SLDraw, S_SLDrawRe, S_SLDrawEff,
                        S_SLDrawDiff, BZ_PDMachiningMx, IdenCol, IdenGuid);
    }
    // For the materials of the production bill; the product itself is in the header.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 生产任务单: colour/size rows
struct PDMachiningRag
{
    // Four columns after the common ten: two quantities and two parts of the order link.
    fields::Guid BillGuid{"BillGuid"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text LinkBillNo{"LinkBillNo"};
    // Small letters in s_slFin, capitals in S_SLUnf next to it, while the header has capitals in
    // both. Code that goes through header and rows has to switch spelling for the first.
    fields::Num s_slFin{"s_slFin"};
    fields::Num S_SLUnf{"S_SLUnf"};
    fields::Text LinkOrderNo{"LinkOrderNo"};
    // A Guid here as in the header, in contrast to the Text LinkOrderGuid of CsMachiningRag.
    fields::Guid LinkOrderGuid{"LinkOrderGuid"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Sixteen entries like CsMachiningRag, but the names and one handle type differ in
        // positions 10 to 13.
        return std::tie(BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, ISOK, LinkGuid, LinkBillNo, s_slFin,
                        S_SLUnf, LinkOrderNo, LinkOrderGuid, IdenCol, IdenGuid);
    }
    // Takes the colour/size rows; finished quantities by step are in PDMachiningProc.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 生产任务单: Proc rows
struct PDMachiningProc
{
    // Rows for work steps, hung on the bill by BillGuid alone: there's no BillMxGuid and no Hpbh,
    // so the product has to be taken from the header.
    fields::Guid BillGuid{"BillGuid"};
    // IdCol is an Int as in HpWorkLineMx, besides IdenCol at the end.
    fields::Int IdCol{"IdCol"};
    fields::Text WorkProcBh{"WorkProcBh"};
    fields::Text WorkCenterBh{"WorkCenterBh"};
    fields::Text WorkGroupBh{"WorkGroupBh"};
    fields::Text WorkerBh{"WorkerBh"};
    fields::Text WorkerName{"WorkerName"};
    fields::Text RyDept{"RyDept"};
    fields::Text RyDeptText{"RyDeptText"};
    // The times TimeQueue to TimeOffset are Num handles. TimeOffset has a capital O, unlike in
    // HpWorkLineMx.
    fields::Num TimeQueue{"TimeQueue"};
    fields::Num TimeSetup{"TimeSetup"};
    fields::Num TimeWait{"TimeWait"};
    fields::Num TimeMove{"TimeMove"};
    fields::Num TimeOffset{"TimeOffset"};
    // An Int although it begins with Is, and IsAutoTrans below is one too, while IsRunEnd is a
    // Flag.
    fields::Int IsOutProc{"IsOutProc"};
    fields::Text OutSupplier{"OutSupplier"};
    // Three prices of the step with the same names as in HpWorkLineMx, so a copy between the
    // tables can go by name here.
    fields::Num CostPrice{"CostPrice"};
    fields::Num D_WorkPiece{"D_WorkPiece"};
    fields::Num D_WorkTime{"D_WorkTime"};
    fields::Text BZ_PdMachiningProc{"BZ_PdMachiningProc"};
    fields::Text BZ_PdMachiningProc2{"BZ_PdMachiningProc2"};
    // Planned start and end are followed by BeginDate; there's no EndDate for the actual end in
    // this struct.
    fields::Date BeginDatePlan{"BeginDatePlan"};
    fields::Date EndDatePlan{"EndDatePlan"};
    fields::Date BeginDate{"BeginDate"};
    // S_SL opens a run of ten quantities down to S_SLTime, partly named S_SL and partly S_Proc.
    fields::Num S_SL{"S_SL"};
    fields::Num S_SLReceive{"S_SLReceive"};
    fields::Num S_Procing{"S_Procing"};
    fields::Num S_ProcNot{"S_ProcNot"};
    fields::Num S_SLPass{"S_SLPass"};
    fields::Num S_SLLose{"S_SLLose"};
    // Two numbered reject columns; PEMachiningMx has the first one only.
    fields::Num S_SLReject1{"S_SLReject1"};
    fields::Num S_SLReject2{"S_SLReject2"};
    fields::Num S_ProcUnf{"S_ProcUnf"};
    fields::Num S_SLTime{"S_SLTime"};
    fields::Num J_JEPiece{"J_JEPiece"};
    fields::Num J_JETime{"J_JETime"};
    // Written IsRunEnd, as against IsRunend in PePiecerate and RunEnd in the header.
    fields::Flag IsRunEnd{"IsRunEnd"};
    // s_slTrans and s_slTransNot in small letters follow the flag, apart from the other
    // quantities.
    fields::Num s_slTrans{"s_slTrans"};
    fields::Num s_slTransNot{"s_slTransNot"};
    fields::Int IsAutoTrans{"IsAutoTrans"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Forty-three entries with an order of their own: WorkProcBh, WorkCenterBh and WorkGroupBh
        // are at 2 to 4, and all three are Text.
        return std::tie(BillGuid, IdCol, WorkProcBh, WorkCenterBh, WorkGroupBh, WorkerBh, WorkerName, RyDept,
                        RyDeptText, TimeQueue, TimeSetup, TimeWait, TimeMove, TimeOffset, IsOutProc, OutSupplier,
                        CostPrice, D_WorkPiece, D_WorkTime, BZ_PdMachiningProc, BZ_PdMachiningProc2, BeginDatePlan,
                        EndDatePlan, BeginDate, S_SL, S_SLReceive, S_Procing, S_ProcNot, S_SLPass, S_SLLose,
                        S_SLReject1, S_SLReject2, S_ProcUnf, S_SLTime, J_JEPiece, J_JETime, IsRunEnd, s_slTrans,
                        s_slTransNot, IsAutoTrans, TimeUpdate, IdenCol, IdenGuid);
    }
    // Fourth and last binding of the production bill.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 工序汇报单: header
struct PePiecerate
{
    // After the common 41 columns come the step being reported, its links, quantities and sums of
    // the lines.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // Hpbh and HpUnitName in the header, without a rate; PDMachining has UnitRate as well.
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Text WorkCenterBh{"WorkCenterBh"};
    fields::Text WorkProcBh{"WorkProcBh"};
    // BeginDate with a capital D here, against Begindate in PDMachining.
    fields::Date BeginDate{"BeginDate"};
    fields::Date EndDate{"EndDate"};
    fields::Text LinkPDMachBillNo{"LinkPDMachBillNo"};
    fields::Text LinkPDMachUseNo{"LinkPDMachUseNo"};
    // A Guid handle, where PEMachiningMx and PEMachStockMx have Text under this name.
    fields::Guid LinkPDProcGuid{"LinkPDProcGuid"};
    fields::Text LinkProjectBillNo{"LinkProjectBillNo"};
    // LinkProjectUseNO ends in a capital O, LinkPDMachUseNo four lines above in a small one.
    fields::Text LinkProjectUseNO{"LinkProjectUseNO"};
    fields::Guid LinkProjectGuid{"LinkProjectGuid"};
    fields::Num D_WorkPiece{"D_WorkPiece"};
    fields::Num D_WorkTime{"D_WorkTime"};
    fields::Num S_SLReceive{"S_SLReceive"};
    // S_Procing and S_ProcNot have the names used in PDMachiningProc.
    fields::Num S_Procing{"S_Procing"};
    fields::Num S_ProcNot{"S_ProcNot"};
    fields::Flag IsRunend{"IsRunend"};
    // Four sums whose names differ in case: S_SLPassSum, S_SLLosesum, S_SLreject1Sum and
    // S_SLreject2sum. None can be formed by a fixed rule from the line columns S_SLPass to
    // S_SLReject2.
    fields::Num S_SLPassSum{"S_SLPassSum"};
    fields::Num S_SLLosesum{"S_SLLosesum"};
    fields::Num S_SLreject1Sum{"S_SLreject1Sum"};
    fields::Num S_SLreject2sum{"S_SLreject2sum"};
    fields::Num J_JETimeSum{"J_JETimeSum"};
    fields::Num J_JEPieceSum{"J_JEPieceSum"};
    // J_jePaySum has je in small letters, unlike J_JETimeSum and J_JEPieceSum before it.
    fields::Num J_jePaySum{"J_jePaySum"};
    // Bz with a small z, a third form of the prefix beside BZ_ and bz_.
    fields::Text Bz_PePiecerate{"Bz_PePiecerate"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The seven sums stand at positions 59 to 65, after the flag IsRunend.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Hpbh, HpUnitName, WorkCenterBh, WorkProcBh, BeginDate,
                        EndDate, LinkPDMachBillNo, LinkPDMachUseNo, LinkPDProcGuid, LinkProjectBillNo,
                        LinkProjectUseNO, LinkProjectGuid, D_WorkPiece, D_WorkTime, S_SLReceive, S_Procing, S_ProcNot,
                        IsRunend, S_SLPassSum, S_SLLosesum, S_SLreject1Sum, S_SLreject2sum, J_JETimeSum, J_JEPieceSum,
                        J_jePaySum, Bz_PePiecerate, IdenCol, IdenGuid);
    }
    // The sums bound here belong to the header's table; the values they're named after are in
    // PePiecerateMx and need its Bind.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 工序汇报单: lines
struct PePiecerateMx
{
    // The 24 columns of the common and price part, then worker, results and pay for each row.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_SL{"S_SL"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num ZK{"ZK"};
    fields::Num D_DJZK{"D_DJZK"};
    fields::Num D_DJTax{"D_DJTax"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEZK{"J_JEZK"};
    fields::Num J_JEZKE{"J_JEZKE"};
    fields::Num J_SE{"J_SE"};
    fields::Num J_JEHS{"J_JEHS"};
    // Worker and work group come as Bh and Name pairs, four Text handles in a row.
    fields::Text WorkerBh{"WorkerBh"};
    fields::Text WorkerName{"WorkerName"};
    fields::Text WorkGroupBh{"WorkGroupBh"};
    fields::Text WorkGroupName{"WorkGroupName"};
    // The four results have the same spelling as in PDMachiningProc, though the sums in the header
    // don't.
    fields::Num S_SLPass{"S_SLPass"};
    fields::Num S_SLLose{"S_SLLose"};
    fields::Num S_SLReject1{"S_SLReject1"};
    fields::Num S_SLReject2{"S_SLReject2"};
    // Price and amount for pieces stand together, then price, quantity and amount for time.
    // D_WorkPiece and D_WorkTime are also in the header.
    fields::Num D_WorkPiece{"D_WorkPiece"};
    fields::Num J_JEPiece{"J_JEPiece"};
    fields::Num D_WorkTime{"D_WorkTime"};
    fields::Num S_SLTime{"S_SLTime"};
    fields::Num J_JETime{"J_JETime"};
    // J_CallbackPay stands between J_JETime and J_JEPay, and has no sum in the header, while the
    // other two have.
    fields::Num J_CallbackPay{"J_CallbackPay"};
    fields::Num J_JEPay{"J_JEPay"};
    // BZ_PieceRateMx leaves out the Pe of the struct's name and has a capital R in Rate.
    fields::Text BZ_PieceRateMx{"BZ_PieceRateMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // From position 34 the order is J_CallbackPay-free up to J_JETime at 36; the pay columns
        // follow at 37 and 38.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, S_SLUnit, S_SL, D_DJ, ZK, D_DJZK, D_DJTax, TaxRate, J_JE, J_JEZK, J_JEZKE, J_SE,
                        J_JEHS, WorkerBh, WorkerName, WorkGroupBh, WorkGroupName, S_SLPass, S_SLLose, S_SLReject1,
                        S_SLReject2, D_WorkPiece, J_JEPiece, D_WorkTime, S_SLTime, J_JETime, J_CallbackPay, J_JEPay,
                        BZ_PieceRateMx, IdenCol, IdenGuid);
    }
    // For the rows of a step report; the step and its links are read through PePiecerate.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 工资数据录入单: header
struct PeWage
{
    // The common 41 columns are kept although this is a payroll header; its own ones start with
    // DeptText.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // DeptText in addition to DeptBh of the opening columns.
    fields::Text DeptText{"DeptText"};
    // FOnDuty, FAllDayBonus and FSubsidy have a capital F; the lines have OnDuty without F and
    // fSubsidy with a small one.
    fields::Num FOnDuty{"FOnDuty"};
    fields::Num FAllDayBonus{"FAllDayBonus"};
    fields::Num FSubsidy{"FSubsidy"};
    // The sums add SUM to the line names that already end in Sum: YfPaySum becomes YfPaySumSUM.
    // DeductSum and SfPaySum follow the same rule.
    fields::Num YfPaySumSUM{"YfPaySumSUM"};
    fields::Num DeductSumSUM{"DeductSumSUM"};
    fields::Num SfPaySumSUM{"SfPaySumSUM"};
    // Prefix Bz as in PePiecerate and PeReward, and BZ in the lines.
    fields::Text Bz_PeWage{"Bz_PeWage"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // The three SUM columns are at positions 45 to 47, in the order of the lines' YfPaySum,
        // DeductSum and SfPaySum.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, DeptText, FOnDuty, FAllDayBonus, FSubsidy, YfPaySumSUM,
                        DeductSumSUM, SfPaySumSUM, Bz_PeWage, IdenCol, IdenGuid);
    }
    // Takes the payroll header; pay for each person comes with PeWageMx.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 工资数据录入单: lines
struct PeWageMx
{
    // The twelve opening columns of a goods line come first even here; a person's columns start
    // with Rybh at position 12.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text Rybh{"Rybh"};
    fields::Text Rymc{"Rymc"};
    fields::Text RyDept{"RyDept"};
    fields::Text RyDeptText{"RyDeptText"};
    // BasicWage and, three lines down, addBasicWage are separate columns, and the same goes for
    // fSubsidy and addSubsidy.
    fields::Num BasicWage{"BasicWage"};
    fields::Num OnDuty{"OnDuty"};
    fields::Num fSubsidy{"fSubsidy"};
    // The prefix add is spelled add, ADD and Add in turn, so the columns can't be picked out by a
    // case-sensitive prefix.
    fields::Num addBasicWage{"addBasicWage"};
    fields::Num addAllDayBonus{"addAllDayBonus"};
    fields::Num addSubsidy{"addSubsidy"};
    // ADDS_SL is in capitals, with S_SL as its second part; AddS_SLTime two lines below is in
    // mixed case.
    fields::Num ADDS_SL{"ADDS_SL"};
    fields::Num ADDPieceRate{"ADDPieceRate"};
    fields::Num AddS_SLTime{"AddS_SLTime"};
    fields::Num AddJ_JETime{"AddJ_JETime"};
    // AddField01 to AddField10 are ten members with two-digit numbers. By position, number n is at
    // 25 + n, so AddField01 is at 26 and AddField10 at 35.
    fields::Num AddField01{"AddField01"};
    fields::Num AddField02{"AddField02"};
    fields::Num AddField03{"AddField03"};
    fields::Num AddField04{"AddField04"};
    fields::Num AddField05{"AddField05"};
    fields::Num AddField06{"AddField06"};
    fields::Num AddField07{"AddField07"};
    fields::Num AddField08{"AddField08"};
    fields::Num AddField09{"AddField09"};
    fields::Num AddField10{"AddField10"};
    // The ten DecField columns follow at 35 + n: DecField01 is at 36 and DecField10 at 45. The two
    // runs touch, so a loop that goes one step too far over the first reads DecField01.
    fields::Num DecField01{"DecField01"};
    fields::Num DecField02{"DecField02"};
    fields::Num DecField03{"DecField03"};
    fields::Num DecField04{"DecField04"};
    fields::Num DecField05{"DecField05"};
    fields::Num DecField06{"DecField06"};
    fields::Num DecField07{"DecField07"};
    fields::Num DecField08{"DecField08"};
    fields::Num DecField09{"DecField09"};
    fields::Num DecField10{"DecField10"};
    // DecAbsence has the prefix of the run above but no number, so a loop over the ten DecField
    // columns misses it.
    fields::Num DecAbsence{"DecAbsence"};
    // YfPaySum, DeductSum and SfPaySum are stored columns of the row; nothing in this struct
    // computes them from the Add and Dec columns.
    fields::Num YfPaySum{"YfPaySum"};
    fields::Num DeductSum{"DeductSum"};
    fields::Num SfPaySum{"SfPaySum"};
    fields::Text BZ_PeWageMx{"BZ_PeWageMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Fifty-three entries, of which 31 Num handles from BasicWage to DecAbsence are in one
        // unbroken row, and three more follow.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, Rybh, Rymc, RyDept, RyDeptText, BasicWage, OnDuty, fSubsidy, addBasicWage,
                        addAllDayBonus, addSubsidy, ADDS_SL, ADDPieceRate, AddS_SLTime, AddJ_JETime, AddField01,
                        AddField02, AddField03, AddField04, AddField05, AddField06, AddField07, AddField08, AddField09,
                        AddField10, DecField01, DecField02, DecField03, DecField04, DecField05, DecField06, DecField07,
                        DecField08, DecField09, DecField10, DecAbsence, YfPaySum, DeductSum, SfPaySum, BZ_PeWageMx,
                        IdenCol, IdenGuid);
    }
    // All numbered columns are bound together, used or not.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 奖罚数据录入单: header
struct PeReward
{
    // The common 41 columns and nothing else but a BZ column and the closing pair, which makes it
    // the barest header with totals and partner.
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text UseNo{"UseNo"};
    fields::Int BillNaID{"BillNaID"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text zdrmc{"zdrmc"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text DeptBh{"DeptBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Flag ISOK{"ISOK"};
    fields::Flag IsAuditing{"IsAuditing"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Text AssessorBh2{"AssessorBh2"};
    fields::Date AuditingTime2{"AuditingTime2"};
    fields::Text UserVoid{"UserVoid"};
    fields::Date TimeVoid{"TimeVoid"};
    fields::Int PrintCount{"PrintCount"};
    fields::Text UserInsert{"UserInsert"};
    fields::Date TimeInsert{"TimeInsert"};
    fields::Text UserUpdate{"UserUpdate"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Lxr{"Lxr"};
    fields::Text Tel{"Tel"};
    fields::Text Fax{"Fax"};
    fields::Text SJ{"SJ"};
    fields::Text Address{"Address"};
    fields::Int TaxType{"TaxType"};
    fields::Num TaxRate{"TaxRate"};
    fields::Num S_SLSUM{"S_SLSUM"};
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEZKSUM{"J_JEZKSUM"};
    fields::Num J_JEZKESUM{"J_JEZKESUM"};
    fields::Num J_SESUM{"J_SESUM"};
    fields::Num J_JEHSSUM{"J_JEHSSUM"};
    fields::Num J_JECostSUM{"J_JECostSUM"};
    fields::Num J_JEFee01SUM{"J_JEFee01SUM"};
    fields::Num J_JEFee02SUM{"J_JEFee02SUM"};
    fields::Num J_RebaSUM{"J_RebaSUM"};
    fields::Num J_CalcLos{"J_CalcLos"};
    // The only column that isn't common to the other full headers, with the prefix Bz.
    fields::Text Bz_PeReward{"Bz_PeReward"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Forty-four entries. Each name but Bz_PeReward can be used by a template over the full
        // headers.
        return std::tie(BillNo, NDate, UseNo, BillNaID, zdrbh, zdrmc, Ywbh, DeptBh, Ckbh, ISOK, IsAuditing, AssessorBh,
                        AuditingTime, AssessorBh2, AuditingTime2, UserVoid, TimeVoid, PrintCount, UserInsert,
                        TimeInsert, UserUpdate, TimeUpdate, ItemBh, Lxr, Tel, Fax, SJ, Address, TaxType, TaxRate,
                        S_SLSUM, J_JESUM, J_JEZKSUM, J_JEZKESUM, J_SESUM, J_JEHSSUM, J_JECostSUM, J_JEFee01SUM,
                        J_JEFee02SUM, J_RebaSUM, J_CalcLos, Bz_PeReward, IdenCol, IdenGuid);
    }
    // Who is concerned and the amount are in the lines, bound through PeRewardMx.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// 奖罚数据录入单: lines
struct PeRewardMx
{
    // Opening columns of a goods line, then the person, a type and one amount.
    fields::Guid BillGuid{"BillGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Date NDate{"NDate"};
    fields::Flag ISOK{"ISOK"};
    fields::Guid RootGuid{"RootGuid"};
    fields::Guid LastGuid{"LastGuid"};
    fields::Text Ywbh{"Ywbh"};
    fields::Date TimeUpdate{"TimeUpdate"};
    // Rybh, Rymc, RyDept and RyDeptText have the names and positions they have in PeWageMx, 12 to
    // 15, so both lines can share code for the person.
    fields::Text Rybh{"Rybh"};
    fields::Text Rymc{"Rymc"};
    fields::Text RyDept{"RyDept"};
    fields::Text RyDeptText{"RyDeptText"};
    // RewardType is Text, unlike NoType and similar Int columns elsewhere.
    fields::Text RewardType{"RewardType"};
    // A plain Num handle; the struct puts no rule on its sign, and RewardType beside it is a
    // separate column.
    fields::Num J_JE{"J_JE"};
    fields::Text BZ_PeRewardMx{"BZ_PeRewardMx"};
    fields::Int IdenCol{"IdenCol"};
    fields::Guid IdenGuid{"IdenGuid"};

    // Every column, in the table's order.
    auto all()
    {
        // Twenty-one entries: 12 opening ones, four for the person, three of the bill's own and
        // the closing pair.
        return std::tie(BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, RootGuid, LastGuid, Ywbh,
                        TimeUpdate, Rybh, Rymc, RyDept, RyDeptText, RewardType, J_JE, BZ_PeRewardMx, IdenCol, IdenGuid);
    }
    // Binds the rows of rewards and penalties, the second data set of this family.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

}  // namespace billtables
