-- A receipt posts again when its settlement lines change, and takes them
-- with it when it goes.
CREATE TRIGGER BillAcc_touch_PS_insert AFTER INSERT ON BillAcc
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid)
    SELECT 'PS', new.BillGuid WHERE EXISTS (SELECT 1 FROM PS WHERE IdenGuid = new.BillGuid);
END;

CREATE TRIGGER BillAcc_touch_PS_update AFTER UPDATE ON BillAcc
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid)
    SELECT 'PS', new.BillGuid WHERE EXISTS (SELECT 1 FROM PS WHERE IdenGuid = new.BillGuid);
END;

CREATE TRIGGER BillAcc_touch_PS_delete AFTER DELETE ON BillAcc
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid)
    SELECT 'PS', old.BillGuid WHERE EXISTS (SELECT 1 FROM PS WHERE IdenGuid = old.BillGuid);
END;

CREATE TRIGGER PS_BillAcc_delete AFTER DELETE ON PS
BEGIN
    DELETE FROM BillAcc WHERE BillGuid = old.IdenGuid;
END;

-- The receipt's header under the name of its data set: the bill window reads
-- a header by that name (a bill number's uniqueness, a newer copy).
CREATE VIEW POSPS AS SELECT * FROM PS;

-- The day closing reads the receipts not yet closed.
CREATE INDEX PS_DaySum ON PS (DaySumGuid) WHERE DaySumGuid = '';

-- The printers a register's computer prints its receipts on.
CREATE TABLE QmPrinter (
    HostName nvarchar(50) NOT NULL DEFAULT '',
    PrinterName nvarchar(200) NOT NULL DEFAULT '',
    PrintCount int NOT NULL DEFAULT 0,
    BZ_QmPrinter nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX QmPrinter_Host ON QmPrinter (HostName);

-- The cashiers' shifts, by name; the queries offer them as a condition's choices.
CREATE TABLE PosRuns (
    RunsName nvarchar(50) NOT NULL DEFAULT '',
    BZ_PosRuns nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE UNIQUE INDEX PosRuns_Name ON PosRuns (RunsName);

-- The day-closing bills: one per day and warehouse of the receipts a closing
-- found, with one line per settlement account.
CREATE TABLE PosDaySum (
    BillNo nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    TriGuid nvarchar(38) NOT NULL DEFAULT '',
    NCount int NOT NULL DEFAULT 0,
    S_SLSUM numeric(18,4) NOT NULL DEFAULT 0,
    J_JEHSSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFK numeric(18,2) NOT NULL DEFAULT 0,
    TimeInsert datetime NOT NULL DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PosDaySum_Tri ON PosDaySum (TriGuid);

CREATE TABLE PosDaySumMx (
    BillGuid uniqueidentifier,
    AccName nvarchar(50) NOT NULL DEFAULT '',
    NCount int NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PosDaySumMx_BillGuid ON PosDaySumMx (BillGuid);

-- One row per day closing; inserting it closes every posted receipt not yet
-- closed. Running it again closes only what came in since: the receipts
-- themselves stay as they are, bar the closing they now belong to.
CREATE TABLE QmTriDaySum (
    DaySumDate datetime NOT NULL DEFAULT (getdate()),
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE TRIGGER QmTriDaySum_close AFTER INSERT ON QmTriDaySum
BEGIN
    INSERT INTO PosDaySum (BillNo, NDate, Ckbh, zdrbh, TriGuid, NCount, S_SLSUM, J_JEHSSUM, J_JEFK)
    SELECT 'RJ' || replace(date(p.NDate), '-', '') || '-' || p.Ckbh || '-' || (SELECT count(*) FROM QmTriDaySum),
           date(p.NDate) || ' 00:00:00',
           p.Ckbh, new.zdrbh, new.IdenGuid, count(*), round(sum(p.S_SLSUM), 4), round(sum(p.J_JEHSSUM), 2),
           round(sum(p.J_JEFK), 2)
    FROM PS p WHERE p.DaySumGuid = '' AND p.ISOK = 1 AND p.UserVoid = ''
    GROUP BY date(p.NDate), p.Ckbh;
    UPDATE PS SET DaySumGuid = (SELECT d.IdenGuid FROM PosDaySum d WHERE d.TriGuid = new.IdenGuid
                                AND d.NDate = date(PS.NDate) || ' 00:00:00' AND d.Ckbh = PS.Ckbh)
    WHERE DaySumGuid = '' AND ISOK = 1 AND UserVoid = '';
    -- What each account took: the settlement lines, or the header's account
    -- on a receipt paid without them.
    INSERT INTO PosDaySumMx (BillGuid, AccName, NCount, J_JE)
    SELECT m.DaySum, m.AccName, count(DISTINCT m.Receipt), round(sum(m.Paid), 2) FROM (
        SELECT d.IdenGuid AS DaySum, a.AccName AS AccName, p.IdenGuid AS Receipt, a.J_Pay AS Paid
        FROM PosDaySum d JOIN PS p ON p.DaySumGuid = d.IdenGuid JOIN BillAcc a ON a.BillGuid = p.IdenGuid
        WHERE d.TriGuid = new.IdenGuid
        UNION ALL
        SELECT d.IdenGuid, p.AccName, p.IdenGuid, p.J_FkJEPay
        FROM PosDaySum d JOIN PS p ON p.DaySumGuid = d.IdenGuid
        WHERE d.TriGuid = new.IdenGuid AND NOT EXISTS (SELECT 1 FROM BillAcc a WHERE a.BillGuid = p.IdenGuid)
    ) m GROUP BY m.DaySum, m.AccName;
END;
