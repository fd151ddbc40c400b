-- Stock by warehouse, goods and batch (Scpc, Scpc2), with its value: the
-- moving-average cost is J_KCJE / S_KCSL, kept in Cost_Price, divided as
-- reals (whole figures are stored as integers). Quantities are in base
-- units. Only the posting of bills and the opening stock write it.
CREATE TABLE Inventory (
    Ckbh nvarchar(20) NOT NULL,
    Hpbh nvarchar(30) NOT NULL,
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    S_KCSL numeric(18,4) NOT NULL DEFAULT 0,
    S_KCPie numeric(18,4) NOT NULL DEFAULT 0,
    J_KCJE numeric(18,2) NOT NULL DEFAULT 0,
    Cost_Price numeric(18,4) NOT NULL DEFAULT 0,
    TimeUpdate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()),
    PRIMARY KEY (Ckbh, Hpbh, Scpc, Scpc2)
);
CREATE INDEX Inventory_Hpbh ON Inventory (Hpbh);

-- Stock of colour/size goods per colour and size.
CREATE TABLE InventoryRag (
    Ckbh nvarchar(20) NOT NULL,
    Hpbh nvarchar(30) NOT NULL,
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    S_KCSL numeric(18,4) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()),
    PRIMARY KEY (Ckbh, Hpbh, ColorBh, SizeBh)
);

-- Serial numbers: InvState 0 in stock, 1 gone out; LinkGuid is the serial
-- row of the bill that moved it last.
CREATE TABLE InvenSil (
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Barcode1 nvarchar(50) NOT NULL DEFAULT '',
    Barcode2 nvarchar(50) NOT NULL DEFAULT '',
    Barcode3 nvarchar(50) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 1,
    InvState int NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    NDate datetime DEFAULT (getdate()),
    isOut bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX InvenSil_Barcode ON InvenSil (Hpbh, Barcode1);
CREATE INDEX InvenSil_Link ON InvenSil (LinkGuid);
-- isOut is what the queries ask of a serial (gone out of stock); InvState,
-- which the posting keeps, decides it.
CREATE TRIGGER InvenSil_isOut_add AFTER INSERT ON InvenSil
WHEN new.isOut <> (new.InvState <> 0)
BEGIN
    UPDATE InvenSil SET isOut = (InvState <> 0) WHERE IdenGuid = new.IdenGuid;
END;
CREATE TRIGGER InvenSil_isOut_set AFTER UPDATE OF InvState, isOut ON InvenSil
WHEN new.isOut <> (new.InvState <> 0)
BEGIN
    UPDATE InvenSil SET isOut = (InvState <> 0) WHERE IdenGuid = new.IdenGuid;
END;
-- once InvenSil.isOut is new:
UPDATE InvenSil SET isOut = (InvState <> 0);

-- Stock held by bills being edited: one row per client, bill kind and line
-- (colour/size row), set to the line's change against its stored quantity.
CREATE TABLE InventoryCur (
    ClientID nvarchar(38) NOT NULL,
    BillType nvarchar(50) NOT NULL,
    BillMxGuid nvarchar(38) NOT NULL,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    S_KCSL numeric(18,4) NOT NULL DEFAULT 0,
    TimeUpdate datetime DEFAULT (getdate()),
    PRIMARY KEY (ClientID, BillType, BillMxGuid)
);
CREATE INDEX InventoryCur_Goods ON InventoryCur (Hpbh, Ckbh);

CREATE TABLE InventoryCurRag (
    ClientID nvarchar(38) NOT NULL,
    BillType nvarchar(50) NOT NULL,
    BillMxGuid nvarchar(38) NOT NULL,
    RagGuid nvarchar(38) NOT NULL,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    S_KCSL numeric(18,4) NOT NULL DEFAULT 0,
    TimeUpdate datetime DEFAULT (getdate()),
    PRIMARY KEY (ClientID, BillType, RagGuid)
);
CREATE INDEX InventoryCurRag_Goods ON InventoryCurRag (Hpbh, Ckbh);

-- The quantities a bill being saved moves, per client, for the stock check.
CREATE TABLE InventoryTmp (
    ClientId nvarchar(38) NOT NULL,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    S_SLNew numeric(18,4) NOT NULL DEFAULT 0,
    S_SLOld numeric(18,4) NOT NULL DEFAULT 0,
    LinkGuid nvarchar(38),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX InventoryTmp_Client ON InventoryTmp (ClientId);

-- Opening stock, entered per warehouse, goods and batch; it reaches
-- Inventory through the triggers below.
CREATE TABLE InventoryQc (
    Ckbh nvarchar(20) NOT NULL,
    Hpbh nvarchar(30) NOT NULL,
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    BzDays int NOT NULL DEFAULT 0,
    S_KCQC numeric(18,4) NOT NULL DEFAULT 0,
    D_DJ numeric(18,4) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    -- The figures of the stock row as InventoryQcGen last read them.
    S_KCSL numeric(18,4) NOT NULL DEFAULT 0,
    D_Cost_Price numeric(18,4) NOT NULL DEFAULT 0,
    J_KCJE numeric(18,2) NOT NULL DEFAULT 0,
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX InventoryQc_Goods ON InventoryQc (Ckbh, Hpbh);

CREATE TRIGGER InventoryQc_in AFTER INSERT ON InventoryQc
BEGIN
    INSERT INTO Inventory (Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, J_KCJE)
    VALUES (new.Ckbh, new.Hpbh, new.Scpc, new.Scpc2, new.SCDate, new.BZDate, new.S_KCQC, new.J_JE)
    ON CONFLICT (Ckbh, Hpbh, Scpc, Scpc2) DO UPDATE SET S_KCSL = S_KCSL + excluded.S_KCSL,
        J_KCJE = round(J_KCJE + excluded.J_KCJE, 2);
    UPDATE Inventory SET Cost_Price = CASE WHEN S_KCSL <> 0 THEN round(J_KCJE * 1.0 / S_KCSL, 4) ELSE Cost_Price END
    WHERE Ckbh = new.Ckbh AND Hpbh = new.Hpbh AND Scpc = new.Scpc AND Scpc2 = new.Scpc2;
END;

CREATE TRIGGER InventoryQc_out AFTER DELETE ON InventoryQc
BEGIN
    UPDATE Inventory SET S_KCSL = S_KCSL - old.S_KCQC, J_KCJE = round(J_KCJE - old.J_JE, 2)
    WHERE Ckbh = old.Ckbh AND Hpbh = old.Hpbh AND Scpc = old.Scpc AND Scpc2 = old.Scpc2;
    UPDATE Inventory SET Cost_Price = CASE WHEN S_KCSL <> 0 THEN round(J_KCJE * 1.0 / S_KCSL, 4) ELSE Cost_Price END
    WHERE Ckbh = old.Ckbh AND Hpbh = old.Hpbh AND Scpc = old.Scpc AND Scpc2 = old.Scpc2;
END;

CREATE TRIGGER InventoryQc_change AFTER UPDATE OF Ckbh, Hpbh, Scpc, Scpc2, S_KCQC, J_JE ON InventoryQc
BEGIN
    UPDATE Inventory SET S_KCSL = S_KCSL - old.S_KCQC, J_KCJE = round(J_KCJE - old.J_JE, 2)
    WHERE Ckbh = old.Ckbh AND Hpbh = old.Hpbh AND Scpc = old.Scpc AND Scpc2 = old.Scpc2;
    INSERT INTO Inventory (Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, J_KCJE)
    VALUES (new.Ckbh, new.Hpbh, new.Scpc, new.Scpc2, new.SCDate, new.BZDate, new.S_KCQC, new.J_JE)
    ON CONFLICT (Ckbh, Hpbh, Scpc, Scpc2) DO UPDATE SET S_KCSL = S_KCSL + excluded.S_KCSL,
        J_KCJE = round(J_KCJE + excluded.J_KCJE, 2);
    UPDATE Inventory SET Cost_Price = CASE WHEN S_KCSL <> 0 THEN round(J_KCJE * 1.0 / S_KCSL, 4) ELSE Cost_Price END
    WHERE (Ckbh = old.Ckbh AND Hpbh = old.Hpbh AND Scpc = old.Scpc AND Scpc2 = old.Scpc2)
       OR (Ckbh = new.Ckbh AND Hpbh = new.Hpbh AND Scpc = new.Scpc AND Scpc2 = new.Scpc2);
END;

-- The server's own: what posting did to each bill, so that un-posting undoes
-- exactly that. Kind: I stock, R colour/size stock, S serial, O executed
-- quantity of a linked line, A open item of the bill, K settlement of an open
-- item, B the bill itself (written whenever it posts, whatever else it moves),
-- P a customer's price on a delivery, dated by the delivery (SaleDate, so that
-- the latest price is read from an index without visiting the deliveries).
CREATE TABLE lark_posting (
    BillGuid nvarchar(38) NOT NULL,
    Kind nvarchar(1) NOT NULL,
    Target nvarchar(50) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    LinkGuid nvarchar(38) NOT NULL DEFAULT '',
    Qty numeric(18,4) NOT NULL DEFAULT 0,
    Amount numeric(18,2) NOT NULL DEFAULT 0,
    Amount2 numeric(18,2) NOT NULL DEFAULT 0,
    Flag int NOT NULL DEFAULT 0,
    -- The line of the bill the step posts ('' for the bill's own steps).
    LineGuid nvarchar(38) NOT NULL DEFAULT '',
    SaleDate nvarchar(30)
);
CREATE INDEX lark_posting_Bill ON lark_posting (BillGuid);
-- The bills that have posted (each posting's own step, of kind B).
CREATE INDEX lark_posting_Posted ON lark_posting (BillGuid) WHERE Kind = 'B';
-- once lark_posting_Posted is new:
INSERT INTO lark_posting (BillGuid, Kind) SELECT BillGuid, 'B' FROM lark_posting GROUP BY BillGuid;

-- Bills whose rows an apply touched, posted again at its end.
CREATE TABLE lark_touched_bills (
    BillTable nvarchar(50) NOT NULL,
    BillGuid nvarchar(38) NOT NULL,
    PRIMARY KEY (BillTable, BillGuid)
);

-- The lines of goods bills an apply touched ('' for the whole bill), so that
-- a long bill posts again only what changed.
CREATE TABLE lark_touched_lines (
    BillGuid nvarchar(38) NOT NULL,
    LineGuid nvarchar(38) NOT NULL,
    PRIMARY KEY (BillGuid, LineGuid)
);
