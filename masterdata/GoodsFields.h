#pragma once
// The fixed columns of the goods lists' data sets as field handles: the
// goods record (HpdanItemEdit and the lists of goods kinds), its unit rows
// (HpdanUnit) and the goods by unit (HpdanEx). A list binds them when its
// data set opens; a test opens each list and finds every column.

#include "platform/db/FieldHandle.h"

#include <tuple>

namespace goodsfields {

// A goods record as the goods window lists it.
struct Goods
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Hpmc{"Hpmc"};
    fields::Text HpUnit{"HpUnit"};
    fields::Text UnitBarcode{"UnitBarcode"};
    fields::Text LbType_Hp{"LbType_Hp"};
    fields::Int StopUse{"StopUse"};
    fields::Text AssessorBh{"AssessorBh"};
    fields::Date AuditingTime{"AuditingTime"};
    fields::Int BarcodeType{"BarcodeType"};

    auto all()
    {
        return std::tie(IdenGuid, Hpbh, Hpmc, HpUnit, UnitBarcode, LbType_Hp, StopUse, AssessorBh, AuditingTime, BarcodeType);
    }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// A unit row of the goods record (HpdanUnit), the goods window's unit page.
struct GoodsUnit
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Guid HPIdenGuid{"HPIdenGuid"};
    fields::Text UnitName{"UnitName"};
    fields::Num UnitRate{"UnitRate"};
    fields::Flag UnitBasic{"UnitBasic"};
    fields::Flag UnitStaple{"UnitStaple"};
    fields::Text UnitBarcode{"UnitBarcode"};

    auto all() { return std::tie(IdenGuid, HPIdenGuid, UnitName, UnitRate, UnitBasic, UnitStaple, UnitBarcode); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// A member of a goods package (the package recipe's rows, HpdanModule).
struct GoodsModule
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Num HpModuRate{"HpModuRate"};
    fields::Num S_Module{"S_Module"};
    fields::Num D_JH{"D_JH"};
    fields::Num D_SJ0{"D_SJ0"};

    auto all() { return std::tie(IdenGuid, HpUnitName, HpUnitRate, HpModuRate, S_Module, D_JH, D_SJ0); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// One unit of a goods (HpdanEx), as the goods by unit list shows it, a
// goods lookup finds it or a query of a goods' unit reads it.
struct GoodsByUnit
{
    fields::Text Hpbh{"Hpbh"};
    fields::Text UnitName{"UnitName"};
    fields::Text HpUnit{"HpUnit"};
    fields::Num D_SJ0{"D_SJ0"};
    fields::Num D_SJ1{"D_SJ1"};
    fields::Num D_SJ2{"D_SJ2"};
    fields::Num D_SJ3{"D_SJ3"};
    fields::Num D_SJMember{"D_SJMember"};

    auto all() { return std::tie(Hpbh, UnitName, HpUnit, D_SJ0, D_SJ1, D_SJ2, D_SJ3, D_SJMember); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// A row of the lists of goods settings per owner: a partner's agreed prices
// (Price_Kh, Price_Gys), a customer category's (HPKhType), a warehouse's
// (HpPrice). Each list has the columns of its owner.
struct GoodsPrice
{
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num D_SJ{"D_SJ"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text LbType_Kh{"LbType_Kh"};
    fields::Text LbType_KhText{"LbType_KhText"};

    auto all() { return std::tie(Hpbh, HpUnitName, D_SJ, ItemBh, Ckbh, LbType_Kh, LbType_KhText); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

}  // namespace goodsfields
