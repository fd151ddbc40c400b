-- The settlement lines of a bill: how much of it was paid on which account
-- (the settlement window writes them with the bill, in the same apply).
-- J_Gat is what was tendered, J_Pay (J_Acc on purchase bills) what of it
-- went to the bill, J_Back the change given back.
CREATE TABLE BillAcc (
    BillGuid uniqueidentifier,
    AccName nvarchar(50) NOT NULL DEFAULT '',
    AccGuid nvarchar(38) NOT NULL DEFAULT '',
    J_Gat numeric(18,2) NOT NULL DEFAULT 0,
    J_Pay numeric(18,2) NOT NULL DEFAULT 0,
    J_Acc numeric(18,2) NOT NULL DEFAULT 0,
    J_Back numeric(18,2) NOT NULL DEFAULT 0,
    PayType int NOT NULL DEFAULT 0,
    ISOK bit NOT NULL DEFAULT 0,
    TradeNo nvarchar(64) NOT NULL DEFAULT '',
    BZ_BillAcc nvarchar(200) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX BillAcc_BillGuid ON BillAcc (BillGuid);

-- A sales delivery posts again when its settlement changes.
CREATE TRIGGER BillAcc_touch_insert AFTER INSERT ON BillAcc
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid)
    SELECT 'XS', new.BillGuid WHERE EXISTS (SELECT 1 FROM XS WHERE IdenGuid = new.BillGuid);
END;

CREATE TRIGGER BillAcc_touch_update AFTER UPDATE ON BillAcc
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid)
    SELECT 'XS', new.BillGuid WHERE EXISTS (SELECT 1 FROM XS WHERE IdenGuid = new.BillGuid);
END;

CREATE TRIGGER BillAcc_touch_delete AFTER DELETE ON BillAcc
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid)
    SELECT 'XS', old.BillGuid WHERE EXISTS (SELECT 1 FROM XS WHERE IdenGuid = old.BillGuid);
END;

-- A deleted bill takes its settlement lines with it.
CREATE TRIGGER XS_BillAcc_delete AFTER DELETE ON XS
BEGIN
    DELETE FROM BillAcc WHERE BillGuid = old.IdenGuid;
END;

-- The tiers of the shops' promotion discount: a bill of at least Qty pieces
-- and Amount yuan gets the discount ZK (the lowest discount reached wins).
CREATE TABLE POSCXA (
    ZK numeric(18,2) NOT NULL DEFAULT 100,
    Qty numeric(18,4) NOT NULL DEFAULT 0,
    Amount numeric(18,2) NOT NULL DEFAULT 0,
    BZ_POSCXA nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
