-- Goods: categories, the goods record with its base unit, further units,
-- barcodes, package members and prices per warehouse. Prices keep scale 4,
-- amounts scale 2, quantities scale 4 (a carton may hold 0.25 of a pallet).
CREATE TABLE HpType (
    Key_ nvarchar(50) NOT NULL PRIMARY KEY,
    Parent nvarchar(50) NOT NULL DEFAULT 'O_',
    Text nvarchar(100) NOT NULL DEFAULT '',
    TypeTxt nvarchar(100) NOT NULL DEFAULT '',
    BackDate datetime,
    IsDeliver bit NOT NULL DEFAULT 0,
    DiscountHpType numeric(18,2) NOT NULL DEFAULT 0,
    Remark nvarchar(200) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE Hpdan (
    Hpbh nvarchar(30) NOT NULL PRIMARY KEY,
    Hpmc nvarchar(100) NOT NULL DEFAULT '',
    py nvarchar(50) NOT NULL DEFAULT '',
    LbType_Hp nvarchar(50) NOT NULL DEFAULT '',
    HpCalcTypeBase int NOT NULL DEFAULT 0,
    HpCalcType int NOT NULL DEFAULT 0,
    HpCostType int NOT NULL DEFAULT 0,
    HpWorkType int NOT NULL DEFAULT 0,
    HpUnit nvarchar(20) NOT NULL DEFAULT '',
    HpUnitEx nvarchar(20) NOT NULL DEFAULT '',
    HpUnitPiec nvarchar(20) NOT NULL DEFAULT '',
    UnitBarcode nvarchar(30) NOT NULL DEFAULT '',
    UnitPack nvarchar(50) NOT NULL DEFAULT '',
    Ggxh nvarchar(100) NOT NULL DEFAULT '',
    BarcodeType int NOT NULL DEFAULT 9,
    ColorGroup nvarchar(20) NOT NULL DEFAULT '',
    SizeGroup nvarchar(20) NOT NULL DEFAULT '',
    StopUse int NOT NULL DEFAULT 0,
    IsGift bit NOT NULL DEFAULT 0,
    IsSil bit NOT NULL DEFAULT 0,
    IsScpc bit NOT NULL DEFAULT 0,
    BzDays int NOT NULL DEFAULT 0,
    BzDay2 int NOT NULL DEFAULT 0,
    IsNotCalcStock bit NOT NULL DEFAULT 0,
    HpScaleType int NOT NULL DEFAULT 0,
    HpLossRate numeric(18,4) NOT NULL DEFAULT 0,
    HpSilIndex int NOT NULL DEFAULT 0,
    TimeMyShop datetime NOT NULL DEFAULT '1900-01-01',
    TimeFirstSale datetime NOT NULL DEFAULT '1900-01-01',
    BackDateLimit int NOT NULL DEFAULT 0,
    AssessorBh nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime datetime,
    GysMaster nvarchar(20) NOT NULL DEFAULT '',
    HpBrandName nvarchar(50) NOT NULL DEFAULT '',
    HpSex nvarchar(20) NOT NULL DEFAULT '',
    HpRange nvarchar(20) NOT NULL DEFAULT '',
    CkStation nvarchar(50) NOT NULL DEFAULT '',
    HpYear nvarchar(10) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    HpLen numeric(18,4) NOT NULL DEFAULT 0,
    HpWidth numeric(18,4) NOT NULL DEFAULT 0,
    HpHeight numeric(18,4) NOT NULL DEFAULT 0,
    HpDensity numeric(18,4) NOT NULL DEFAULT 0,
    HpArea numeric(18,4) NOT NULL DEFAULT 0,
    HpVolume numeric(18,4) NOT NULL DEFAULT 0,
    HpWeight numeric(18,4) NOT NULL DEFAULT 0,
    HpModule numeric(18,4) NOT NULL DEFAULT 0,
    KCSX numeric(18,4) NOT NULL DEFAULT 0,
    KCXX numeric(18,4) NOT NULL DEFAULT 0,
    D_JH numeric(18,4) NOT NULL DEFAULT 0,
    Cost_Price numeric(18,4) NOT NULL DEFAULT 0,
    HpCost_Price numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ0 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ1 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ2 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ3 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ4 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ5 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJMember numeric(18,4) NOT NULL DEFAULT 0,
    D_SJCsMach numeric(18,4) NOT NULL DEFAULT 0,
    D_SJDN numeric(18,4) NOT NULL DEFAULT 0,
    D_SJUP numeric(18,4) NOT NULL DEFAULT 0,
    D_Reba numeric(18,4) NOT NULL DEFAULT 0,
    -- The outsourcing price of a product; its own stock figures stay 0 (stock
    -- lives in Inventory) and serve statements written against the record.
    D_d_sjCsmach numeric(18,4) NOT NULL DEFAULT 0,
    S_KCSL numeric(18,4) NOT NULL DEFAULT 0,
    j_kcje numeric(18,2) NOT NULL DEFAULT 0,
    D_CXDJ numeric(18,4) NOT NULL DEFAULT 0,
    JFJEWhen numeric(18,2) NOT NULL DEFAULT 0,
    HPDiscount numeric(18,2) NOT NULL DEFAULT 0,
    StopZK bit NOT NULL DEFAULT 0,
    -- The least of the goods an order takes in base units (0: no limit).
    MinOrderSL numeric(18,4) NOT NULL DEFAULT 0,
    UF_HP01 nvarchar(100) NOT NULL DEFAULT '',
    UF_HP02 nvarchar(100) NOT NULL DEFAULT '',
    UF_HP03 nvarchar(100) NOT NULL DEFAULT '',
    UF_HP04 nvarchar(100) NOT NULL DEFAULT '',
    UF_HP05 nvarchar(100) NOT NULL DEFAULT '',
    UF_HP06 nvarchar(100) NOT NULL DEFAULT '',
    UF_HP07 nvarchar(100) NOT NULL DEFAULT '',
    UF_HP08 nvarchar(100) NOT NULL DEFAULT '',
    UF_HP09 nvarchar(100) NOT NULL DEFAULT '',
    UF_HP10 nvarchar(100) NOT NULL DEFAULT '',
    Sccd nvarchar(100) NOT NULL DEFAULT '',
    zlbz nvarchar(100) NOT NULL DEFAULT '',
    HpSeason nvarchar(50) NOT NULL DEFAULT '',
    PackColor nvarchar(100) NOT NULL DEFAULT '',
    PackGgxh nvarchar(100) NOT NULL DEFAULT '',
    BZ_Hpdan nvarchar(200) NOT NULL DEFAULT '',
    IsSend bit NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime DEFAULT (getdate()),
    TimeSend datetime,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);
CREATE UNIQUE INDEX Hpdan_IdenGuid ON Hpdan (IdenGuid);
CREATE INDEX Hpdan_UnitBarcode ON Hpdan (UnitBarcode);

-- One row per unit of a goods record; the base unit's row (rate 1) mirrors
-- the goods record.
CREATE TABLE HpdanUnit (
    HPIdenGuid uniqueidentifier NOT NULL,
    UnitName nvarchar(20) NOT NULL,
    UnitRate numeric(18,4) NOT NULL DEFAULT 1,
    UnitBasic bit NOT NULL DEFAULT 0,
    UnitStaple bit NOT NULL DEFAULT 0,
    UnitStop bit NOT NULL DEFAULT 0,
    UnitBarcode nvarchar(30) NOT NULL DEFAULT '',
    UnitPID int NOT NULL DEFAULT 0,
    D_JH numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ0 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ1 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ2 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ3 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ4 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ5 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJMember numeric(18,4) NOT NULL DEFAULT 0,
    D_CXDJ numeric(18,4) NOT NULL DEFAULT 0,
    D_SJCsMach numeric(18,4) NOT NULL DEFAULT 0,
    D_SJDN numeric(18,4) NOT NULL DEFAULT 0,
    D_SJUP numeric(18,4) NOT NULL DEFAULT 0,
    D_Reba numeric(18,4) NOT NULL DEFAULT 0,
    JFJEWhen numeric(18,2) NOT NULL DEFAULT 0,
    IsSend bit NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime DEFAULT (getdate()),
    TimeSend datetime,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE UNIQUE INDEX HpdanUnit_Unit ON HpdanUnit (HPIdenGuid, UnitName);
CREATE INDEX HpdanUnit_Barcode ON HpdanUnit (UnitBarcode);

CREATE TABLE HpdanBarcode (
    HPIdenGuid uniqueidentifier NOT NULL,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Hpmc nvarchar(100) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    Ggxh nvarchar(100) NOT NULL DEFAULT '',
    Barcode nvarchar(30) NOT NULL DEFAULT '',
    BarcodeEx nvarchar(30) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    ColorName nvarchar(50) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    SizeName nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX HpdanBarcode_Barcode ON HpdanBarcode (Barcode);

-- Members of a package (HpCalcTypeBase 3).
CREATE TABLE HPModule (
    ParentGuid uniqueidentifier NOT NULL,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    HpUnitRate numeric(18,4) NOT NULL DEFAULT 1,
    S_Module numeric(18,4) NOT NULL DEFAULT 1,
    D_JH numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ0 numeric(18,4) NOT NULL DEFAULT 0,
    J_JH numeric(18,2) NOT NULL DEFAULT 0,
    J_SJ0 numeric(18,2) NOT NULL DEFAULT 0,
    HpModuRate numeric(18,4) NOT NULL DEFAULT 0,
    HpModuType int NOT NULL DEFAULT 0,
    HpModuGroup nvarchar(50) NOT NULL DEFAULT '',
    HpModuQty numeric(18,4) NOT NULL DEFAULT 0,
    BZ_HPModule nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX HPModule_Parent ON HPModule (ParentGuid);

-- Prices and stock limits of goods per warehouse or store.
CREATE TABLE HpPrice (
    Ckbh nvarchar(20) NOT NULL,
    Hpbh nvarchar(30) NOT NULL,
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    CKSX numeric(18,4) NOT NULL DEFAULT 0,
    CKXX numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ0 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ1 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ2 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ3 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ4 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJMember numeric(18,4) NOT NULL DEFAULT 0,
    D_SJUP numeric(18,4) NOT NULL DEFAULT 0,
    D_SJDN numeric(18,4) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE UNIQUE INDEX HpPrice_Key ON HpPrice (Ckbh, Hpbh, HpUnitName);

-- One row per goods unit: the goods record with the unit's barcode and
-- prices; Cost_Price is per unit of the row.
CREATE VIEW HpdanEx AS
SELECT h.Hpbh, h.Hpmc, h.py, h.LbType_Hp, t.Text AS LbType_HpText, h.HpCalcTypeBase, h.HpCalcType, h.HpCostType,
       h.HpWorkType, h.HpUnit, h.HpUnitEx, h.HpUnitPiec, h.UnitPack, h.Ggxh, h.BarcodeType, h.ColorGroup, h.SizeGroup,
       h.StopUse, h.IsGift, h.IsSil, h.IsScpc, h.BzDays, h.IsNotCalcStock, h.HpScaleType, h.HpLossRate,
       h.AssessorBh, h.GysMaster, h.HpBrandName, h.HpSex, h.HpRange, h.HpYear, h.HpLen, h.HpWidth, h.HpHeight,
       h.HpDensity, h.HpArea, h.HpVolume, h.HpWeight, h.HpModule, h.KCSX, h.KCXX, h.HPDiscount AS HpDiscount,
       coalesce(t.DiscountHpType, 0) AS DiscountHpType, h.StopZK, h.BZ_Hpdan, h.HpCost_Price,
       h.HpSilIndex, h.CkStation, h.Sccd, h.zlbz, h.HpSeason, h.PackColor, h.PackGgxh,
       (SELECT g.Itemmc FROM Gysdan g WHERE g.ItemBh = h.GysMaster) AS GysItemmc,
       h.UF_HP01, h.UF_HP02, h.UF_HP03, h.UF_HP04, h.UF_HP05, h.UF_HP06, h.UF_HP07, h.UF_HP08, h.UF_HP09, h.UF_HP10,
       u.UnitName, u.UnitRate, u.UnitBasic, u.UnitStaple, u.UnitStop, u.UnitBarcode,
       u.D_JH, u.D_SJ0, u.D_SJ1, u.D_SJ2, u.D_SJ3, u.D_SJ4, u.D_SJ5, u.D_SJMember, u.D_CXDJ, u.D_SJCsMach, u.D_SJDN,
       u.D_SJUP, u.D_Reba, u.JFJEWhen,
       CAST(h.Cost_Price * u.UnitRate AS numeric(18,4)) AS Cost_Price,
       u.D_JH AS D_JHPrice, u.D_SJ0 AS D_XSPrice, u.D_CXDJ AS D_CxPrice,
       h.IdenGuid AS HpIdenGuid, u.IdenCol, u.IdenGuid
FROM Hpdan h
JOIN HpdanUnit u ON u.HPIdenGuid = h.IdenGuid
LEFT JOIN HpType t ON t.Key_ = h.LbType_Hp;

CREATE VIEW HPModuleEx AS
SELECT m.*, h.Hpmc, h.HpCalcTypeBase, h.HpUnit, h.Ggxh
FROM HPModule m
LEFT JOIN Hpdan h ON h.Hpbh = m.Hpbh;
