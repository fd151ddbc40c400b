-- A customer's delivery addresses beyond the one on his record; a sales bill
-- offers them by code (GetKhdanAddr).
CREATE TABLE KhdanAddr (
    LinkGuid uniqueidentifier NOT NULL,
    Addrbh nvarchar(20) NOT NULL DEFAULT '',
    Address nvarchar(200) NOT NULL DEFAULT '',
    Lxr nvarchar(50) NOT NULL DEFAULT '',
    Tel nvarchar(50) NOT NULL DEFAULT '',
    Fax nvarchar(50) NOT NULL DEFAULT '',
    SJ nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX KhdanAddr_Link ON KhdanAddr (LinkGuid, Addrbh);

-- The warehouses and shops a promotion holds in.
CREATE TABLE PSPromotionCk (
    BillGuid uniqueidentifier NOT NULL,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX PSPromotionCk_Bill ON PSPromotionCk (BillGuid, Ckbh);
CREATE INDEX PSPromotionMx_Goods ON PSPromotionMx (Hpbh, HpUnitName);
