-- What a closing keeps of the period it closes (the QmBalance row whose NDate
-- is the first day of the next period): the stock of every goods in every
-- warehouse and what every partner owed at the period's end, summed from the
-- opening stock, the stock the posted bills dated before it moved, and the
-- partners' open items dated before it. The row of the account set's start
-- closes nothing. A reversal takes back what its closing kept.
CREATE TABLE QmBalanceStock (
    NDate datetime NOT NULL,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0
);
CREATE INDEX QmBalanceStock_NDate ON QmBalanceStock (NDate, Ckbh, Hpbh);

-- PartnerType 0 a customer, 1 a supplier; J_DUE what is owed, J_Advance the
-- advances and deposits not yet offset.
CREATE TABLE QmBalancePartner (
    NDate datetime NOT NULL,
    PartnerType int NOT NULL DEFAULT 0,
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    J_DUE numeric(18,2) NOT NULL DEFAULT 0,
    J_Advance numeric(18,2) NOT NULL DEFAULT 0
);
CREATE INDEX QmBalancePartner_NDate ON QmBalancePartner (NDate, PartnerType, ItemBh);

CREATE TRIGGER QmBalance_close AFTER INSERT ON QmBalance
WHEN julianday(new.NDate) > (SELECT julianday(min(NDate)) FROM QmBalance)
BEGIN
    INSERT INTO QmBalanceStock (NDate, Ckbh, Hpbh, S_SL, J_JE)
    SELECT new.NDate, m.Ckbh, m.Hpbh, round(sum(m.Qty), 4), round(sum(m.Amount), 2)
    FROM (SELECT Ckbh, Hpbh, S_KCQC AS Qty, J_JE AS Amount FROM InventoryQc
          UNION ALL
          SELECT p.Ckbh, p.Hpbh, p.Qty, p.Amount FROM lark_posting p
          WHERE p.Kind = 'I'
            AND p.BillGuid IN (SELECT IdenGuid FROM StockFlow WHERE julianday(NDate) < julianday(new.NDate))) m
    GROUP BY m.Ckbh, m.Hpbh;
    INSERT INTO QmBalancePartner (NDate, PartnerType, ItemBh, J_DUE, J_Advance)
    SELECT new.NDate, 0, ItemBh, round(sum(CASE WHEN NoType = 0 THEN J_JEWF ELSE 0 END), 2),
           round(sum(CASE WHEN NoType = 0 THEN 0 ELSE J_JEWF END), 2)
    FROM Khysmx WHERE julianday(NDate) < julianday(new.NDate) GROUP BY ItemBh;
    INSERT INTO QmBalancePartner (NDate, PartnerType, ItemBh, J_DUE, J_Advance)
    SELECT new.NDate, 1, ItemBh, round(sum(CASE WHEN NoType = 0 THEN J_JEWF ELSE 0 END), 2),
           round(sum(CASE WHEN NoType = 0 THEN 0 ELSE J_JEWF END), 2)
    FROM Gysyfmx WHERE julianday(NDate) < julianday(new.NDate) GROUP BY ItemBh;
END;

CREATE TRIGGER QmBalance_reverse AFTER DELETE ON QmBalance
BEGIN
    DELETE FROM QmBalanceStock WHERE NDate = old.NDate;
    DELETE FROM QmBalancePartner WHERE NDate = old.NDate;
END;
