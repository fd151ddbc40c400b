-- Purchase types: the list of the purchase-type box that documents copy.
CREATE TABLE Item_JHType (
    JHTypeBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);
