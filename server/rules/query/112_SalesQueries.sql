-- The rows the sales and money queries read: the posted sales lines
-- (deliveries less returns), the dated movements of what customers owe and
-- what is owed to suppliers, the split bills' processing pay, and the kinds
-- of receivable adjustments.

-- Posted sales bills: deliveries (BillType 1; goods on consignment are no
-- sale) and returns (BillType 2), with their due day, total and what is still
-- open of them (a return's as a negative).
CREATE VIEW XSAll AS
SELECT h.IdenGuid, h.BillNo, h.NDate, h.BillNaID, 1 AS BillType, h.ItemBh, h.Ckbh, h.Ywbh, h.SaleType, h.Fkfs,
       h.AccName, h.Shipped, h.FkDay, h.J_JEHSSUM, h.J_JEWF
FROM XS h WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted) AND h.IsDepute = 0
UNION ALL
SELECT h.IdenGuid, h.BillNo, h.NDate, h.BillNaID, 2, h.ItemBh, h.Ckbh, h.Ywbh, h.SaleType, h.Fkfs, h.AccName, 0,
       h.FkDay, -h.J_JEHSSUM, -h.J_JEWF
FROM XSTH h WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted);

-- A sales return line's cost as the books took it back: the value its own
-- stock step brought in (what it made up of a shortage and a value set
-- right later are none of its cost). A line without a cost of its own came
-- back at the average of its first posting, which its J_JECost (0) does not
-- hold; a line of goods whose stock is not kept has no step and keeps its
-- own. Its margin is the one its window works out, over that cost.
CREATE VIEW lark_return_lines AS
SELECT m.*, coalesce((SELECT sum(p.Amount - p.Amount2) FROM lark_posting p
                      WHERE p.BillGuid = m.BillGuid AND p.Kind = 'I' AND p.LineGuid = m.IdenGuid AND p.Flag <> 2),
                     m.J_JECost) AS BookCost
FROM XSTHMx m;

-- Their lines, returns with negative quantity and amounts (so that a sum is
-- the net sale); S_SLXS/J_JEHSXS and S_SLTH/J_JEHSTH keep the two apart.
CREATE VIEW XSAllMx AS
SELECT m.BillGuid, m.IdenGuid, m.Hpbh, m.Ckbh, m.HpUnitName, m.S_SL, m.J_JE, m.J_JEHS, m.J_JECost, m.J_JEML,
       m.S_SL AS S_SLXS, m.J_JEHS AS J_JEHSXS, 0 AS S_SLTH, 0 AS J_JEHSTH, m.ZK
FROM XSMx m JOIN XS h ON h.IdenGuid = m.BillGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted) AND h.IsDepute = 0
UNION ALL
SELECT m.BillGuid, m.IdenGuid, m.Hpbh, m.Ckbh, m.HpUnitName, -m.S_SL, -m.J_JE, -m.J_JEHS, -m.BookCost,
       m.BookCost - CASE WHEN m.Gifts <> 0 THEN 0 ELSE m.J_JEZK END, 0, 0, m.S_SL, m.J_JEHS, m.ZK
FROM lark_return_lines m JOIN XSTH h ON h.IdenGuid = m.BillGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted);

-- One row per posted sales line with its bill's date, customer and type;
-- each family joined on its own, so that the lines are found by their bill.
CREATE VIEW XsAllDetail AS
SELECT h.BillNo, h.NDate, 1 AS BillType, h.ItemBh, h.SaleType, h.Ywbh, h.Shipped, m.Hpbh, m.Ckbh, m.S_SL, m.J_JEHS,
       m.J_JECost, m.J_JEML, m.S_SL AS S_SLXS, m.J_JEHS AS J_JEHSXS, 0 AS S_SLTH, 0 AS J_JEHSTH, m.IdenGuid
FROM XS h JOIN XSMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted) AND h.IsDepute = 0
UNION ALL
SELECT h.BillNo, h.NDate, 2, h.ItemBh, h.SaleType, h.Ywbh, 0, m.Hpbh, m.Ckbh, -m.S_SL, -m.J_JEHS, -m.BookCost,
       m.BookCost - CASE WHEN m.Gifts <> 0 THEN 0 ELSE m.J_JEZK END, 0, 0, m.S_SL, m.J_JEHS, m.IdenGuid
FROM XSTH h JOIN lark_return_lines m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted);

-- What a customer owes, as dated movements whose sum is KhdanEx.J_DueSUM:
-- each open item as its bill made it (sales and adjustments add, returns
-- take off, with what the bill itself settled), and each receipt's share of
-- an item on the receipt's own date. J_jeAdd increase; J_jeSk received;
-- J_jeTh returned; j_fklos discount; j_jedec = received + returned;
-- j_jehssum the net change.
CREATE VIEW KhyskFlow AS
SELECT ItemBh, NDate, BillNo, BillType, J_jeAdd, J_jeSk, J_jeTh, j_fklos, J_jeSk + J_jeTh AS j_jedec,
       J_jeAdd - J_jeSk - J_jeTh - j_fklos AS j_jehssum
FROM (
    SELECT y.ItemBh, y.NDate, y.BillNo, y.BillType,
           CASE WHEN y.BillType = 2 THEN 0 ELSE y.J_JEHSSUM END AS J_jeAdd,
           y.J_JEFK - coalesce((SELECT sum(p.Amount) FROM lark_posting p
                                WHERE p.LinkGuid = y.IdenGuid AND p.Kind = 'K' AND p.Target = 'Khysmx'), 0) AS J_jeSk,
           CASE WHEN y.BillType = 2 THEN -y.J_JEHSSUM ELSE 0 END AS J_jeTh,
           y.J_JELosSUM - coalesce((SELECT sum(p.Amount2) FROM lark_posting p
                                    WHERE p.LinkGuid = y.IdenGuid AND p.Kind = 'K' AND p.Target = 'Khysmx'), 0)
               AS j_fklos
    FROM Khysmx y WHERE y.NoType = 0
    UNION ALL
    SELECT y.ItemBh, h.NDate, h.BillNo, 4, 0, p.Amount, 0, p.Amount2
    FROM lark_posting p
    JOIN Khysmx y ON y.IdenGuid = p.LinkGuid AND y.NoType = 0
    JOIN XSSK h ON h.IdenGuid = p.BillGuid
    WHERE p.Kind = 'K' AND p.Target = 'Khysmx'
) f;

-- The same for what is owed to suppliers (GysdanEx.J_DueSUM); a payable
-- adjustment's row is of kind 3 as a receivable's is, 4 the payments.
CREATE VIEW GysFkFlow AS
SELECT ItemBh, NDate, BillNo, BillType, J_jeAdd, J_jeSk, J_jeTh, j_fklos, J_jeSk + J_jeTh AS j_jedec,
       J_jeAdd - J_jeSk - J_jeTh - j_fklos AS j_jehssum
FROM (
    SELECT y.ItemBh, y.NDate, y.BillNo, CASE WHEN y.BillType = 4 THEN 3 ELSE y.BillType END AS BillType,
           CASE WHEN y.BillType = 2 THEN 0 ELSE y.J_JEHSSUM END AS J_jeAdd,
           y.J_JEFK - coalesce((SELECT sum(p.Amount) FROM lark_posting p
                                WHERE p.LinkGuid = y.IdenGuid AND p.Kind = 'K' AND p.Target = 'Gysyfmx'), 0) AS J_jeSk,
           CASE WHEN y.BillType = 2 THEN -y.J_JEHSSUM ELSE 0 END AS J_jeTh,
           y.J_JELosSUM - coalesce((SELECT sum(p.Amount2) FROM lark_posting p
                                    WHERE p.LinkGuid = y.IdenGuid AND p.Kind = 'K' AND p.Target = 'Gysyfmx'), 0)
               AS j_fklos
    FROM Gysyfmx y WHERE y.NoType = 0
    UNION ALL
    SELECT y.ItemBh, h.NDate, h.BillNo, 4, 0, p.Amount, 0, p.Amount2
    FROM lark_posting p
    JOIN Gysyfmx y ON y.IdenGuid = p.LinkGuid AND y.NoType = 0
    JOIN JHFK h ON h.IdenGuid = p.BillGuid
    WHERE p.Kind = 'K' AND p.Target = 'Gysyfmx'
) f;


-- The processing pay of posted split bills, per line.
CREATE VIEW vCfPay AS
SELECT h.BillNo, h.NDate, h.Ywbh, m.Hpbh, m.S_SL, m.R_SLArea, m.J_JEPay
FROM CF h JOIN CFMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted);


-- What the posted bills moved on each settlement account, by the bill's date
-- (the account ledger's movements; the account's balance J_JESUM is its
-- opening balance plus all of them).
CREATE VIEW VAccountFlowMx AS
SELECT a.ItemBh AS AccBh, a.ItemName AS accname, f.NDate, f.BillNo, f.BillTable, 1 AS BillType, p.Amount AS j_fkjepaySum
FROM lark_account_posting p
JOIN Item_Account a ON a.ItemBh = p.ItemBh
JOIN StockFlow f ON f.IdenGuid = p.BillGuid;
