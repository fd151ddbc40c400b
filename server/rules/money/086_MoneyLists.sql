-- Income and expense items of the other income and expense bills: ItemType
-- '收入类' or '支出类', J_Defaje the amount a new line takes.
CREATE TABLE Item_Payout (
    ItemName nvarchar(50) NOT NULL PRIMARY KEY,
    ItemType nvarchar(20) NOT NULL DEFAULT '',
    J_Defaje numeric(18,2) NOT NULL DEFAULT 0,
    BZ_Payout nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- Kinds of receivable and payable adjustments: ItemType 0 receivables,
-- 1 payables, 3 both.
CREATE TABLE Item_AccAdjType (
    ItemName nvarchar(50) NOT NULL PRIMARY KEY,
    ItemType int NOT NULL DEFAULT 3,
    StopUse bit NOT NULL DEFAULT 0,
    BZ_AccAdjType nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- The cheque register: fcType 0 a customer's cheque received, otherwise a
-- cheque given to a supplier.
CREATE TABLE Item_FcCheck (
    CheckNo nvarchar(50) NOT NULL DEFAULT '',
    NDate datetime,
    fcType int NOT NULL DEFAULT 0,
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    BankName nvarchar(100) NOT NULL DEFAULT '',
    AccName nvarchar(50) NOT NULL DEFAULT '',
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    EndDate datetime,
    YWBH nvarchar(20) NOT NULL DEFAULT '',
    IsCashed bit NOT NULL DEFAULT 0,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    BZ_FcCheck nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX Item_FcCheck_NDate ON Item_FcCheck (NDate);
