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
