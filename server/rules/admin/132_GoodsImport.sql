-- The kinds of goods the import wizard offers for a new goods record: the
-- key goes to Hpdan.HpCalcTypeBase.
CREATE TABLE HpCalcType (
    TypeBase int NOT NULL PRIMARY KEY,
    TypeName nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);
