-- The customer master's pages: contacts, delivery addresses and follow-up
-- visits, each keyed to its customer's IdenGuid; and the goods prices per
-- customer category.
CREATE TABLE KhdanCont (
    ParentGuid uniqueidentifier NOT NULL,
    ContName nvarchar(50) NOT NULL DEFAULT '',
    ContDuty nvarchar(50) NOT NULL DEFAULT '',
    ContSJ nvarchar(50) NOT NULL DEFAULT '',
    ContTel nvarchar(50) NOT NULL DEFAULT '',
    ContEmail nvarchar(100) NOT NULL DEFAULT '',
    ContQQ nvarchar(50) NOT NULL DEFAULT '',
    birthday datetime,
    BZ_KhdanCont nvarchar(200) NOT NULL DEFAULT '',
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX KhdanCont_Parent ON KhdanCont (ParentGuid);

-- The delivery addresses beyond the one on the record; the sales bills offer
-- them by code (GetKhdanAddr).
CREATE TABLE KhdanAddr (
    LinkGuid uniqueidentifier NOT NULL,
    addrBh nvarchar(20) NOT NULL DEFAULT '',
    Lxr nvarchar(50) NOT NULL DEFAULT '',
    Tel nvarchar(50) NOT NULL DEFAULT '',
    Fax nvarchar(50) NOT NULL DEFAULT '',
    SJ nvarchar(50) NOT NULL DEFAULT '',
    Address nvarchar(200) NOT NULL DEFAULT '',
    DefaID bit NOT NULL DEFAULT 0,
    BZ_KhdanAddr nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX KhdanAddr_Link ON KhdanAddr (LinkGuid, addrBh);

-- CareState 0 planned, 1 done.
CREATE TABLE KhdanCare (
    ParentGuid uniqueidentifier NOT NULL,
    Itembh nvarchar(30) NOT NULL DEFAULT '',
    Itemmc nvarchar(100) NOT NULL DEFAULT '',
    CareTime datetime,
    CareTitle nvarchar(100) NOT NULL DEFAULT '',
    CareMemo nvarchar(1000) NOT NULL DEFAULT '',
    CareState int NOT NULL DEFAULT 0,
    -- 0: the visit of a sales bill (LinkGuid); the customer's own visits
    -- link to nothing.
    CareType int NOT NULL DEFAULT 0,
    LinkGuid nvarchar(38) NOT NULL DEFAULT '',
    BZ_Care nvarchar(200) NOT NULL DEFAULT '',
    BZ_Care02 nvarchar(200) NOT NULL DEFAULT '',
    BZ_Care03 nvarchar(200) NOT NULL DEFAULT '',
    BZ_Care04 nvarchar(200) NOT NULL DEFAULT '',
    BZ_Care05 nvarchar(200) NOT NULL DEFAULT '',
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX KhdanCare_Parent ON KhdanCare (ParentGuid, CareTime);
CREATE INDEX KhdanCare_Link ON KhdanCare (LinkGuid);

-- A customer's contacts, addresses and visits go with it.
CREATE TRIGGER Khdan_pages_delete AFTER DELETE ON Khdan
BEGIN
    DELETE FROM KhdanCont WHERE ParentGuid = old.IdenGuid;
    DELETE FROM KhdanAddr WHERE LinkGuid = old.IdenGuid;
    DELETE FROM KhdanCare WHERE ParentGuid = old.IdenGuid;
END;

-- The walk-in customer of the point of sale and the special rows (ItemType
-- above 10) keep their code, name and kind, and stay: whoever writes.
CREATE TRIGGER Khdan_special_delete BEFORE DELETE ON Khdan
WHEN old.ItemType > 10 OR upper(old.ItemBh) = 'POS8866'
BEGIN
    SELECT lark_bill_refuse('Item_Khdan1', '特殊客户不能删除，也不能修改编号、名称和类型！');
END;
CREATE TRIGGER Khdan_special_update BEFORE UPDATE OF ItemBh, Itemmc, ItemType ON Khdan
WHEN (old.ItemType > 10 OR upper(old.ItemBh) = 'POS8866')
     AND (new.ItemBh IS NOT old.ItemBh OR new.Itemmc IS NOT old.Itemmc OR new.ItemType IS NOT old.ItemType)
BEGIN
    SELECT lark_bill_refuse('Item_Khdan1', '特殊客户不能删除，也不能修改编号、名称和类型！');
END;

-- The sale price and other goods attributes per customer category.
CREATE TABLE HPKhType (
    LbType_Kh nvarchar(50) NOT NULL,
    Hpbh nvarchar(30) NOT NULL,
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    D_SJ numeric(18,4) NOT NULL DEFAULT 0,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    BZ_HPKhType nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE UNIQUE INDEX HPKhType_Key ON HPKhType (LbType_Kh, Hpbh, HpUnitName);

-- A price row names goods that exist, whoever writes it. (The warehouse
-- settings are seeded before the goods, so their list's lookup checks them.)
CREATE TRIGGER Price_Kh_goods BEFORE INSERT ON Price_Kh
WHEN NOT EXISTS (SELECT 1 FROM Hpdan WHERE Hpbh = new.Hpbh)
BEGIN
    SELECT RAISE(ABORT, 'SQL Error Code: 50000 价格表的货品编号不存在，不能保存！');
END;
CREATE TRIGGER Price_Gys_goods BEFORE INSERT ON Price_Gys
WHEN NOT EXISTS (SELECT 1 FROM Hpdan WHERE Hpbh = new.Hpbh)
BEGIN
    SELECT RAISE(ABORT, 'SQL Error Code: 50000 价格表的货品编号不存在，不能保存！');
END;
CREATE TRIGGER HPKhType_goods BEFORE INSERT ON HPKhType
WHEN NOT EXISTS (SELECT 1 FROM Hpdan WHERE Hpbh = new.Hpbh)
BEGIN
    SELECT RAISE(ABORT, 'SQL Error Code: 50000 价格表的货品编号不存在，不能保存！');
END;

-- An agreed price remembers the level price it was agreed against (the
-- customer's price level, of the goods unit), so that a bill can ask when
-- the level has moved since.
CREATE TRIGGER Price_Kh_level_insert AFTER INSERT ON Price_Kh
WHEN new.D_Price <> 0
BEGIN
    UPDATE Price_Kh SET D_PriceCurr = coalesce((
        SELECT CASE k.PriceTypeXS WHEN 0 THEN e.D_SJ0 WHEN 1 THEN e.D_SJ1 WHEN 2 THEN e.D_SJ2 WHEN 3 THEN e.D_SJ3
                   WHEN 4 THEN e.D_SJ4 WHEN 5 THEN e.D_SJ5 WHEN 11 THEN e.D_SJMember WHEN 12 THEN e.D_CXDJ
                   WHEN 13 THEN e.D_SJDN WHEN 14 THEN e.D_SJUP WHEN 20 THEN e.Cost_Price WHEN 21 THEN e.D_JH END
        FROM Khdan k, HpdanEx e WHERE k.ItemBh = new.ItemBh AND e.Hpbh = new.Hpbh AND e.UnitName = new.HpUnitName), 0)
    WHERE IdenGuid = new.IdenGuid;
END;
CREATE TRIGGER Price_Kh_level_update AFTER UPDATE OF D_Price, Hpbh, HpUnitName ON Price_Kh
WHEN new.D_Price <> 0
BEGIN
    UPDATE Price_Kh SET D_PriceCurr = coalesce((
        SELECT CASE k.PriceTypeXS WHEN 0 THEN e.D_SJ0 WHEN 1 THEN e.D_SJ1 WHEN 2 THEN e.D_SJ2 WHEN 3 THEN e.D_SJ3
                   WHEN 4 THEN e.D_SJ4 WHEN 5 THEN e.D_SJ5 WHEN 11 THEN e.D_SJMember WHEN 12 THEN e.D_CXDJ
                   WHEN 13 THEN e.D_SJDN WHEN 14 THEN e.D_SJUP WHEN 20 THEN e.Cost_Price WHEN 21 THEN e.D_JH END
        FROM Khdan k, HpdanEx e WHERE k.ItemBh = new.ItemBh AND e.Hpbh = new.Hpbh AND e.UnitName = new.HpUnitName), 0)
    WHERE IdenGuid = new.IdenGuid;
END;
