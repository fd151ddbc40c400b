-- The counters of a shop floor, each with its own goods and staff.
CREATE TABLE Item_Counter (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(100) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- The day's weather, noted beside the takings because it moves them.
CREATE TABLE Item_Weather (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(100) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- The shops of the firm as the tills know them.
CREATE TABLE CkTypeEx (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(100) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- Members' spend-and-save tiers: a receipt of at least Amount yuan is
-- reduced by J_JE.
CREATE TABLE POSCXD (
    Amount numeric(18,2) NOT NULL PRIMARY KEY,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    BZ_POSCXD nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- Members' discount by points: a member holding at least JF points buys at
-- ZK percent.
CREATE TABLE KhVipCardsZk (
    JF numeric(18,2) NOT NULL PRIMARY KEY,
    ZK numeric(18,2) NOT NULL DEFAULT 100,
    BZ_KhVipCardsZk nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- Members' points offers: JF points are taken in place of J_JE yuan.
CREATE TABLE KHVipJF5 (
    JF numeric(18,2) NOT NULL PRIMARY KEY,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    BZ_KHVipJF5 nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);
