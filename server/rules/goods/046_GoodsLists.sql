-- Ways goods are packed (carton, bag, pallet), offered where goods are named.
CREATE TABLE Item_Pack (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(100) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);
