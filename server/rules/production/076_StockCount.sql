-- Stock counts: one row of PD per count of one warehouse, open (BillNo 'NEW',
-- IsPdEnd 0) until the console ends it; the book stock at the count's time
-- (NDate) is recorded in PDInvenMx (goods and batch) and PDInvenRag (colour
-- and size), and the count bills (PDBill) compare their counted figures
-- with it. Ending a count posts the bills' gains and losses.
CREATE TABLE PD (
    BillNo nvarchar(30) NOT NULL DEFAULT 'NEW',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    NDate datetime,
    EndDate datetime NOT NULL DEFAULT '1900-01-01',
    IsPdEnd bit NOT NULL DEFAULT 0,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX PD_Open ON PD (Ckbh) WHERE IsPdEnd = 0;

CREATE TABLE PDInvenMx (
    BillGuid uniqueidentifier NOT NULL,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    S_KCSL numeric(18,4) NOT NULL DEFAULT 0,
    S_KCPie numeric(18,4) NOT NULL DEFAULT 0,
    D_Cost_Price numeric(18,4) NOT NULL DEFAULT 0,
    J_KCJE numeric(18,2) NOT NULL DEFAULT 0
);
CREATE INDEX PDInvenMx_Goods ON PDInvenMx (BillGuid, Ckbh, Hpbh, Scpc, Scpc2);

CREATE TABLE PDInvenRag (
    BillGuid uniqueidentifier NOT NULL,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    S_KCSL numeric(18,4) NOT NULL DEFAULT 0
);
CREATE INDEX PDInvenRag_Goods ON PDInvenRag (BillGuid, Ckbh, Hpbh, ColorBh, SizeBh);
CREATE INDEX PDBill_Count ON PDBill (PDIdenGuid);

-- The counts with their warehouse's name, as the console lists them.
CREATE VIEW vPD AS
SELECT PD.*, CkType.Text AS Ckmc FROM PD LEFT JOIN CkType ON CkType.Key_ = PD.Ckbh;

-- Goods sent by transfers not yet received, by receiving warehouse.
CREATE VIEW vInventoryTransit AS
SELECT m.Ckbhto AS Ckbh, m.Hpbh, m.Scpc, m.Scpc2, sum(m.S_SL) AS S_SL
FROM ZC z JOIN ZCMx m ON m.BillGuid = z.IdenGuid
WHERE z.UserVoid = '' AND m.IsReceive = 0
GROUP BY m.Ckbhto, m.Hpbh, m.Scpc, m.Scpc2;
