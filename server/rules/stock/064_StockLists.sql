-- Reasons stock changes outside purchase and sale (breakage, samples, gifts),
-- named on the other stock-change bills.
CREATE TABLE Item_OthChang (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(100) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);
