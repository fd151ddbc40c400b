-- Open items of receivables (Khysmx) and payables (Gysyfmx): one row per
-- posted bill that changes what a partner owes, and per opening item.
-- BillType, the item's kind: 0 opening balance, 1 sale or purchase, 2 return;
-- receivables 3 adjustment, 5 advance received, 6 deposit received; payables
-- 3 advance paid, 4 adjustment. Money taken or paid ahead (opening advances
-- too) has a kind of its own, so that the receipts and payments, which load
-- what is left to settle, can leave it out by kind. NoType: 0 receivable or
-- payable, 1 advance, 5 deposit. J_JEWF = J_JEHSSUM - J_JEFK - J_JELosSUM
-- stays open.
CREATE TABLE Khysmx (
    BillType int NOT NULL DEFAULT 1,
    NoType int NOT NULL DEFAULT 0,
    BillTable nvarchar(50) NOT NULL DEFAULT '',
    BillNo nvarchar(30) NOT NULL DEFAULT '',
    UseNo nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime NOT NULL,
    EndDate datetime,
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    BillHpType nvarchar(50) NOT NULL DEFAULT '',
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_SESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHSSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFK numeric(18,2) NOT NULL DEFAULT 0,
    J_JETH numeric(18,2) NOT NULL DEFAULT 0,
    J_FkAdvanceDec numeric(18,2) NOT NULL DEFAULT 0,
    J_JELosSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEWF numeric(18,2) NOT NULL DEFAULT 0,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    BZ_Khysmx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL PRIMARY KEY,
    FKDay datetime
);
CREATE INDEX Khysmx_ItemBh ON Khysmx (ItemBh, NDate);
-- FKDay: the day an item falls due, its bill's due date, else the bill's date.
CREATE TRIGGER Khysmx_due_insert AFTER INSERT ON Khysmx
BEGIN
    UPDATE Khysmx SET FKDay = coalesce(new.EndDate, new.NDate) WHERE IdenGuid = new.IdenGuid;
END;
CREATE TRIGGER Khysmx_due_update AFTER UPDATE OF EndDate, NDate ON Khysmx
BEGIN
    UPDATE Khysmx SET FKDay = coalesce(new.EndDate, new.NDate) WHERE IdenGuid = new.IdenGuid;
END;

CREATE TABLE Gysyfmx (
    BillType int NOT NULL DEFAULT 1,
    NoType int NOT NULL DEFAULT 0,
    BillTable nvarchar(50) NOT NULL DEFAULT '',
    BillNo nvarchar(30) NOT NULL DEFAULT '',
    UseNo nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime NOT NULL,
    EndDate datetime,
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    BillHpType nvarchar(50) NOT NULL DEFAULT '',
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_SESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHSSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFK numeric(18,2) NOT NULL DEFAULT 0,
    J_JETH numeric(18,2) NOT NULL DEFAULT 0,
    J_FkAdvanceDec numeric(18,2) NOT NULL DEFAULT 0,
    J_JELosSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEWF numeric(18,2) NOT NULL DEFAULT 0,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    BZ_GysYfMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL PRIMARY KEY
);
CREATE INDEX Gysyfmx_ItemBh ON Gysyfmx (ItemBh, NDate);

-- What each partner owes, kept as the open items change, so that a partner's
-- balance costs one row read however many items it has had: per ledger and
-- partner the opening items (BillType 0, NoType 0), all that is owed
-- (NoType 0), advances (NoType 1) and deposits (NoType 5) still open.
CREATE TABLE lark_partner_due (
    Ledger nvarchar(10) NOT NULL,
    ItemBh nvarchar(30) NOT NULL,
    J_Opening numeric(18,4) NOT NULL DEFAULT 0,
    J_Due numeric(18,4) NOT NULL DEFAULT 0,
    J_Advance numeric(18,4) NOT NULL DEFAULT 0,
    J_Deposit numeric(18,4) NOT NULL DEFAULT 0,
    PRIMARY KEY (Ledger, ItemBh)
);
-- The same figures summed from the open items themselves: what fills the
-- table for an account set that had none, and again after a job that moved
-- open items as they are.
CREATE VIEW lark_partner_due_summed AS
SELECT 'Khysmx' AS Ledger, ItemBh, round(total(CASE WHEN BillType = 0 AND NoType = 0 THEN J_JEWF END), 4) AS J_Opening,
       round(total(CASE WHEN NoType = 0 THEN J_JEWF END), 4) AS J_Due, round(total(CASE WHEN NoType = 1 THEN J_JEWF END), 4) AS J_Advance,
       round(total(CASE WHEN NoType = 5 THEN J_JEWF END), 4) AS J_Deposit
FROM Khysmx GROUP BY ItemBh
UNION ALL
SELECT 'Gysyfmx', ItemBh, round(total(CASE WHEN BillType = 0 AND NoType = 0 THEN J_JEWF END), 4),
       round(total(CASE WHEN NoType = 0 THEN J_JEWF END), 4), round(total(CASE WHEN NoType = 1 THEN J_JEWF END), 4),
       round(total(CASE WHEN NoType = 5 THEN J_JEWF END), 4)
FROM Gysyfmx GROUP BY ItemBh;
-- once lark_partner_due is new:
INSERT OR REPLACE INTO lark_partner_due (Ledger, ItemBh, J_Opening, J_Due, J_Advance, J_Deposit)
SELECT * FROM lark_partner_due_summed;

-- A customer's open advance follows onto its record (Khdan.J_Advance).
CREATE TRIGGER lark_partner_due_advance_add AFTER INSERT ON lark_partner_due
WHEN new.Ledger = 'Khysmx'
BEGIN
    UPDATE Khdan SET J_Advance = new.J_Advance WHERE ItemBh = new.ItemBh AND J_Advance IS NOT new.J_Advance;
END;
CREATE TRIGGER lark_partner_due_advance_set AFTER UPDATE OF J_Advance ON lark_partner_due
WHEN new.Ledger = 'Khysmx' AND new.J_Advance IS NOT old.J_Advance
BEGIN
    UPDATE Khdan SET J_Advance = new.J_Advance WHERE ItemBh = new.ItemBh;
END;
CREATE TRIGGER lark_partner_due_advance_gone AFTER DELETE ON lark_partner_due
WHEN old.Ledger = 'Khysmx'
BEGIN
    UPDATE Khdan SET J_Advance = 0 WHERE ItemBh = old.ItemBh AND J_Advance <> 0;
END;
-- once Khdan.J_Advance is new:
UPDATE Khdan SET J_Advance = coalesce((SELECT d.J_Advance FROM lark_partner_due d
                                       WHERE d.Ledger = 'Khysmx' AND d.ItemBh = Khdan.ItemBh), 0);

CREATE TRIGGER Khysmx_due_add AFTER INSERT ON Khysmx
BEGIN
    INSERT INTO lark_partner_due (Ledger, ItemBh, J_Opening, J_Due, J_Advance, J_Deposit)
    VALUES ('Khysmx', new.ItemBh, CASE WHEN new.BillType = 0 AND new.NoType = 0 THEN new.J_JEWF ELSE 0 END,
            CASE WHEN new.NoType = 0 THEN new.J_JEWF ELSE 0 END, CASE WHEN new.NoType = 1 THEN new.J_JEWF ELSE 0 END,
            CASE WHEN new.NoType = 5 THEN new.J_JEWF ELSE 0 END)
    ON CONFLICT (Ledger, ItemBh) DO UPDATE SET J_Opening = round(J_Opening + excluded.J_Opening, 4),
        J_Due = round(J_Due + excluded.J_Due, 4), J_Advance = round(J_Advance + excluded.J_Advance, 4),
        J_Deposit = round(J_Deposit + excluded.J_Deposit, 4);
END;
CREATE TRIGGER Khysmx_due_change AFTER UPDATE OF ItemBh, BillType, NoType, J_JEWF ON Khysmx
BEGIN
    INSERT INTO lark_partner_due (Ledger, ItemBh, J_Opening, J_Due, J_Advance, J_Deposit)
    VALUES ('Khysmx', old.ItemBh, CASE WHEN old.BillType = 0 AND old.NoType = 0 THEN -old.J_JEWF ELSE 0 END,
            CASE WHEN old.NoType = 0 THEN -old.J_JEWF ELSE 0 END, CASE WHEN old.NoType = 1 THEN -old.J_JEWF ELSE 0 END,
            CASE WHEN old.NoType = 5 THEN -old.J_JEWF ELSE 0 END)
    ON CONFLICT (Ledger, ItemBh) DO UPDATE SET J_Opening = round(J_Opening + excluded.J_Opening, 4),
        J_Due = round(J_Due + excluded.J_Due, 4), J_Advance = round(J_Advance + excluded.J_Advance, 4),
        J_Deposit = round(J_Deposit + excluded.J_Deposit, 4);
    INSERT INTO lark_partner_due (Ledger, ItemBh, J_Opening, J_Due, J_Advance, J_Deposit)
    VALUES ('Khysmx', new.ItemBh, CASE WHEN new.BillType = 0 AND new.NoType = 0 THEN new.J_JEWF ELSE 0 END,
            CASE WHEN new.NoType = 0 THEN new.J_JEWF ELSE 0 END, CASE WHEN new.NoType = 1 THEN new.J_JEWF ELSE 0 END,
            CASE WHEN new.NoType = 5 THEN new.J_JEWF ELSE 0 END)
    ON CONFLICT (Ledger, ItemBh) DO UPDATE SET J_Opening = round(J_Opening + excluded.J_Opening, 4),
        J_Due = round(J_Due + excluded.J_Due, 4), J_Advance = round(J_Advance + excluded.J_Advance, 4),
        J_Deposit = round(J_Deposit + excluded.J_Deposit, 4);
END;
CREATE TRIGGER Khysmx_due_remove AFTER DELETE ON Khysmx
BEGIN
    INSERT INTO lark_partner_due (Ledger, ItemBh, J_Opening, J_Due, J_Advance, J_Deposit)
    VALUES ('Khysmx', old.ItemBh, CASE WHEN old.BillType = 0 AND old.NoType = 0 THEN -old.J_JEWF ELSE 0 END,
            CASE WHEN old.NoType = 0 THEN -old.J_JEWF ELSE 0 END, CASE WHEN old.NoType = 1 THEN -old.J_JEWF ELSE 0 END,
            CASE WHEN old.NoType = 5 THEN -old.J_JEWF ELSE 0 END)
    ON CONFLICT (Ledger, ItemBh) DO UPDATE SET J_Opening = round(J_Opening + excluded.J_Opening, 4),
        J_Due = round(J_Due + excluded.J_Due, 4), J_Advance = round(J_Advance + excluded.J_Advance, 4),
        J_Deposit = round(J_Deposit + excluded.J_Deposit, 4);
END;

CREATE TRIGGER Gysyfmx_due_add AFTER INSERT ON Gysyfmx
BEGIN
    INSERT INTO lark_partner_due (Ledger, ItemBh, J_Opening, J_Due, J_Advance, J_Deposit)
    VALUES ('Gysyfmx', new.ItemBh, CASE WHEN new.BillType = 0 AND new.NoType = 0 THEN new.J_JEWF ELSE 0 END,
            CASE WHEN new.NoType = 0 THEN new.J_JEWF ELSE 0 END, CASE WHEN new.NoType = 1 THEN new.J_JEWF ELSE 0 END,
            CASE WHEN new.NoType = 5 THEN new.J_JEWF ELSE 0 END)
    ON CONFLICT (Ledger, ItemBh) DO UPDATE SET J_Opening = round(J_Opening + excluded.J_Opening, 4),
        J_Due = round(J_Due + excluded.J_Due, 4), J_Advance = round(J_Advance + excluded.J_Advance, 4),
        J_Deposit = round(J_Deposit + excluded.J_Deposit, 4);
END;
CREATE TRIGGER Gysyfmx_due_change AFTER UPDATE OF ItemBh, BillType, NoType, J_JEWF ON Gysyfmx
BEGIN
    INSERT INTO lark_partner_due (Ledger, ItemBh, J_Opening, J_Due, J_Advance, J_Deposit)
    VALUES ('Gysyfmx', old.ItemBh, CASE WHEN old.BillType = 0 AND old.NoType = 0 THEN -old.J_JEWF ELSE 0 END,
            CASE WHEN old.NoType = 0 THEN -old.J_JEWF ELSE 0 END, CASE WHEN old.NoType = 1 THEN -old.J_JEWF ELSE 0 END,
            CASE WHEN old.NoType = 5 THEN -old.J_JEWF ELSE 0 END)
    ON CONFLICT (Ledger, ItemBh) DO UPDATE SET J_Opening = round(J_Opening + excluded.J_Opening, 4),
        J_Due = round(J_Due + excluded.J_Due, 4), J_Advance = round(J_Advance + excluded.J_Advance, 4),
        J_Deposit = round(J_Deposit + excluded.J_Deposit, 4);
    INSERT INTO lark_partner_due (Ledger, ItemBh, J_Opening, J_Due, J_Advance, J_Deposit)
    VALUES ('Gysyfmx', new.ItemBh, CASE WHEN new.BillType = 0 AND new.NoType = 0 THEN new.J_JEWF ELSE 0 END,
            CASE WHEN new.NoType = 0 THEN new.J_JEWF ELSE 0 END, CASE WHEN new.NoType = 1 THEN new.J_JEWF ELSE 0 END,
            CASE WHEN new.NoType = 5 THEN new.J_JEWF ELSE 0 END)
    ON CONFLICT (Ledger, ItemBh) DO UPDATE SET J_Opening = round(J_Opening + excluded.J_Opening, 4),
        J_Due = round(J_Due + excluded.J_Due, 4), J_Advance = round(J_Advance + excluded.J_Advance, 4),
        J_Deposit = round(J_Deposit + excluded.J_Deposit, 4);
END;
CREATE TRIGGER Gysyfmx_due_remove AFTER DELETE ON Gysyfmx
BEGIN
    INSERT INTO lark_partner_due (Ledger, ItemBh, J_Opening, J_Due, J_Advance, J_Deposit)
    VALUES ('Gysyfmx', old.ItemBh, CASE WHEN old.BillType = 0 AND old.NoType = 0 THEN -old.J_JEWF ELSE 0 END,
            CASE WHEN old.NoType = 0 THEN -old.J_JEWF ELSE 0 END, CASE WHEN old.NoType = 1 THEN -old.J_JEWF ELSE 0 END,
            CASE WHEN old.NoType = 5 THEN -old.J_JEWF ELSE 0 END)
    ON CONFLICT (Ledger, ItemBh) DO UPDATE SET J_Opening = round(J_Opening + excluded.J_Opening, 4),
        J_Due = round(J_Due + excluded.J_Due, 4), J_Advance = round(J_Advance + excluded.J_Advance, 4),
        J_Deposit = round(J_Deposit + excluded.J_Deposit, 4);
END;

-- An opening item is an open item of its own: an opening balance of kind 0,
-- an opening advance or deposit of the kind money taken ahead has.
DROP TRIGGER IF EXISTS khdanQc_item;
CREATE TRIGGER khdanQc_open_item AFTER INSERT ON khdanQc
BEGIN
    INSERT INTO Khysmx (BillType, NoType, BillTable, BillNo, NDate, ItemBh, J_JESUM, J_JEHSSUM, J_JEFK, J_JEWF, IdenGuid)
    SELECT CASE new.NType WHEN 1 THEN 5 WHEN 5 THEN 6 ELSE 0 END, new.NType, 'khdanQc', '期初', new.NDate, k.ItemBh,
           new.J_JE, new.J_JE, new.J_JEFK, new.J_JE - new.J_JEFK, new.IdenGuid
    FROM Khdan k WHERE k.IdenGuid = new.GysIdenGuid;
END;

DROP TRIGGER IF EXISTS khdanQc_change;
CREATE TRIGGER khdanQc_item_change AFTER UPDATE OF NType, NDate, J_JE ON khdanQc
BEGIN
    UPDATE Khysmx SET BillType = CASE new.NType WHEN 1 THEN 5 WHEN 5 THEN 6 ELSE 0 END, NoType = new.NType,
        NDate = new.NDate, J_JESUM = new.J_JE, J_JEHSSUM = new.J_JE, J_JEWF = round(new.J_JE - J_JEFK - J_JELosSUM, 2)
    WHERE IdenGuid = old.IdenGuid;
END;

-- An opening item shows what was settled on it (J_JEFK, discounts
-- included) and what is left open; one that receipts or payments settled is
-- no longer changed or removed.
CREATE INDEX lark_posting_Settles ON lark_posting (LinkGuid) WHERE Kind = 'K';
-- The lines a bill executes, found from the executed line. Only these and
-- the settlements are looked up by the row they name: an index of every
-- step's link would take an entry for each stock and price step too.
CREATE INDEX lark_posting_Executes ON lark_posting (LinkGuid) WHERE Kind = 'O';
-- once lark_posting_Executes is new:
DROP INDEX IF EXISTS lark_posting_Link;
DROP TRIGGER IF EXISTS khdanQc_gone;
CREATE TRIGGER khdanQc_settled_gone BEFORE DELETE ON khdanQc
BEGIN
    SELECT RAISE(ABORT, '期初款项已经结算，不能删除')
    WHERE EXISTS (SELECT 1 FROM lark_posting WHERE Kind = 'K' AND LinkGuid = old.IdenGuid);
    DELETE FROM Khysmx WHERE IdenGuid = old.IdenGuid;
END;

CREATE TRIGGER khdanQc_settled_change BEFORE UPDATE OF NType, J_JE ON khdanQc
WHEN (new.NType IS NOT old.NType OR new.J_JE IS NOT old.J_JE)
  AND EXISTS (SELECT 1 FROM lark_posting WHERE Kind = 'K' AND LinkGuid = old.IdenGuid)
BEGIN
    SELECT RAISE(ABORT, '期初款项已经结算，不能修改');
END;

CREATE TRIGGER Khysmx_opening_settled AFTER UPDATE OF J_JEFK, J_JELosSUM, J_JEWF ON Khysmx
WHEN new.BillTable = 'khdanQc'
BEGIN
    UPDATE khdanQc SET J_JEFK = round(new.J_JEFK + new.J_JELosSUM, 2),
        J_JEWF = CASE WHEN NType = 0 THEN new.J_JEWF ELSE 0 END
    WHERE IdenGuid = new.IdenGuid
      AND (J_JEFK IS NOT round(new.J_JEFK + new.J_JELosSUM, 2) OR J_JEWF IS NOT (CASE WHEN NType = 0 THEN new.J_JEWF ELSE 0 END));
END;
-- Items settled before they showed it.
UPDATE khdanQc SET J_JEFK = round(i.J_JEFK + i.J_JELosSUM, 2), J_JEWF = CASE WHEN khdanQc.NType = 0 THEN i.J_JEWF ELSE 0 END
FROM Khysmx i
WHERE i.IdenGuid = khdanQc.IdenGuid
  AND (khdanQc.J_JEFK IS NOT round(i.J_JEFK + i.J_JELosSUM, 2)
       OR khdanQc.J_JEWF IS NOT (CASE WHEN khdanQc.NType = 0 THEN i.J_JEWF ELSE 0 END));

DROP TRIGGER IF EXISTS GysdanQc_item;
CREATE TRIGGER GysdanQc_open_item AFTER INSERT ON GysdanQc
BEGIN
    INSERT INTO Gysyfmx (BillType, NoType, BillTable, BillNo, NDate, ItemBh, J_JESUM, J_JEHSSUM, J_JEFK, J_JEWF, IdenGuid)
    SELECT CASE new.NType WHEN 1 THEN 3 ELSE 0 END, new.NType, 'GysdanQc', '期初', new.NDate, g.ItemBh, new.J_JE, new.J_JE,
           new.J_JEFK, new.J_JE - new.J_JEFK, new.IdenGuid
    FROM Gysdan g WHERE g.IdenGuid = new.GysIdenGuid;
END;

DROP TRIGGER IF EXISTS GysdanQc_change;
CREATE TRIGGER GysdanQc_item_change AFTER UPDATE OF NType, NDate, J_JE ON GysdanQc
BEGIN
    UPDATE Gysyfmx SET BillType = CASE new.NType WHEN 1 THEN 3 ELSE 0 END, NoType = new.NType, NDate = new.NDate,
        J_JESUM = new.J_JE, J_JEHSSUM = new.J_JE, J_JEWF = round(new.J_JE - J_JEFK - J_JELosSUM, 2)
    WHERE IdenGuid = old.IdenGuid;
END;

-- An opening item shows what receipts and payments settled on it (J_JEFK,
-- with their discounts) and what is left open: an item settled in part is no
-- longer changed or removed.
DROP TRIGGER IF EXISTS GysdanQc_gone;
CREATE TRIGGER GysdanQc_settled_gone BEFORE DELETE ON GysdanQc
BEGIN
    SELECT RAISE(ABORT, '期初款项已经结算，不能删除')
    WHERE EXISTS (SELECT 1 FROM lark_posting WHERE Kind = 'K' AND LinkGuid = old.IdenGuid);
    DELETE FROM Gysyfmx WHERE IdenGuid = old.IdenGuid;
END;

CREATE TRIGGER GysdanQc_settled_change BEFORE UPDATE OF NType, J_JE ON GysdanQc
WHEN (new.NType IS NOT old.NType OR new.J_JE IS NOT old.J_JE)
  AND EXISTS (SELECT 1 FROM lark_posting WHERE Kind = 'K' AND LinkGuid = old.IdenGuid)
BEGIN
    SELECT RAISE(ABORT, '期初款项已经结算，不能修改');
END;

CREATE TRIGGER Gysyfmx_opening_settled AFTER UPDATE OF J_JEFK, J_JELosSUM, J_JEWF ON Gysyfmx
WHEN new.BillTable = 'GysdanQc'
BEGIN
    UPDATE GysdanQc SET J_JEFK = round(new.J_JEFK + new.J_JELosSUM, 2),
        J_JEWF = CASE WHEN NType = 0 THEN new.J_JEWF ELSE 0 END
    WHERE IdenGuid = new.IdenGuid
      AND (J_JEFK IS NOT round(new.J_JEFK + new.J_JELosSUM, 2) OR J_JEWF IS NOT (CASE WHEN NType = 0 THEN new.J_JEWF ELSE 0 END));
END;
-- Items settled before they showed it.
UPDATE GysdanQc SET J_JEFK = round(i.J_JEFK + i.J_JELosSUM, 2), J_JEWF = CASE WHEN GysdanQc.NType = 0 THEN i.J_JEWF ELSE 0 END
FROM Gysyfmx i
WHERE i.IdenGuid = GysdanQc.IdenGuid
  AND (GysdanQc.J_JEFK IS NOT round(i.J_JEFK + i.J_JELosSUM, 2)
       OR GysdanQc.J_JEWF IS NOT (CASE WHEN GysdanQc.NType = 0 THEN i.J_JEWF ELSE 0 END));

-- Account sets whose items knew one kind (4) for all money taken or paid
-- ahead, kept opening advances as openings and payable adjustments as 3 get
-- the kinds above once. Balances follow NoType and do not move.
CREATE TABLE lark_item_kinds (
    Done int NOT NULL DEFAULT 1
);
-- once lark_item_kinds is new:
UPDATE Khysmx SET BillType = CASE NoType WHEN 1 THEN 5 ELSE 6 END WHERE NoType IN (1, 5);
-- once lark_item_kinds is new:
UPDATE Gysyfmx SET BillType = CASE WHEN NoType = 1 THEN 3 ELSE 4 END WHERE NoType = 1 OR (BillType = 3 AND NoType = 0);

-- Partners with their category and balances: opening balance, what they owe
-- (J_DUE, J_DueSUM), advances and deposits not yet offset.
CREATE VIEW KhdanEx AS
SELECT k.*, t.Text AS LbType_KhText, r.Rymc AS Deywbhmc,
       coalesce(d.J_Opening, 0) AS J_Qcyfje, coalesce(d.J_Due, 0) AS J_DUE, coalesce(d.J_Due, 0) AS J_DueSUM,
       coalesce(d.J_Deposit, 0) AS J_Sub,
       k.J_XYED AS J_DueMax,
       t.PriceWarnLowest, t.PriceWarnCost
FROM Khdan k
LEFT JOIN KhType t ON t.Key_ = k.LbType_Kh
LEFT JOIN RydanMx r ON r.Rybh = k.Deywbh
LEFT JOIN lark_partner_due d ON d.Ledger = 'Khysmx' AND d.ItemBh = k.ItemBh;

CREATE VIEW GysdanEx AS
SELECT g.*, t.Text AS LbType_GysText, r.Rymc AS Deywbhmc,
       coalesce(d.J_Opening, 0) AS J_QCYFJE, coalesce(d.J_Due, 0) AS J_DUE, coalesce(d.J_Due, 0) AS J_DueSUM,
       coalesce(d.J_Advance, 0) AS J_Advance
FROM Gysdan g
LEFT JOIN GysType t ON t.Key_ = g.LbType_Gys
LEFT JOIN RydanMx r ON r.Rybh = g.Deywbh
LEFT JOIN lark_partner_due d ON d.Ledger = 'Gysyfmx' AND d.ItemBh = g.ItemBh;

-- Members with their card type's rules.
CREATE VIEW KHVIPEx AS
SELECT k.*, c.DiscountType, c.DisCount, c.IsUseJf, c.JfJeWhen, c.JfAddStep
FROM Khdan k
LEFT JOIN KhVipCardType c ON c.Itembh = k.VIPType
WHERE k.ItemType = 8;
