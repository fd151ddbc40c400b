-- The rows the query windows read beyond the bill tables: every stock
-- movement of a posted bill line, every serial number a bill moved, and one
-- row per bill of every family for the document centre. Void bills move
-- nothing, so they are left out of the movements; the document centre shows
-- them.

-- What counts in a query: the bills that have posted, as the posting
-- journal records them (each posting writes the bill's own step, kind B).
-- Drafts, bills still waiting for the audit their kind asks for, void and
-- deleted bills have none. Every view below that reads movements, sales,
-- receivables or payables takes its bills from here.
CREATE VIEW lark_posted AS SELECT BillGuid FROM lark_posting WHERE Kind = 'B';

-- The goods whose stock is kept: posting moves no stock of a goods marked
-- not to be stocked, nor of one of calculation kind 3.
CREATE VIEW lark_stocked_goods AS SELECT Hpbh FROM Hpdan WHERE IsNotCalcStock = 0 AND HpCalcTypeBase <> 3;

-- Stock movements in base units, as posting moves them: S_SL enters (+) or
-- leaves (-) the warehouse Ckbh (the line's, else the header's) at the value
-- J_JE the posting journal records for it (goods going out leave at the
-- average cost of the moment they posted, which no column of the line
-- holds); a transfer is one row out of its warehouse and one into Ckbhto once
-- its line has arrived there (where transfers are received in a second step,
-- the journal holds the arrival of each received line), an
-- assembly takes its materials out and brings its product in, a split the
-- other way round, a count its gains and losses once it has ended, a cost
-- adjustment value alone; till receipts and material requisitions take
-- out, material returns, production and outsourcing receipts bring in (an
-- outsourced product at the stock value its receipt states). Only posted
-- bills move anything, and only goods whose stock is kept. Each branch
-- reads one line table, so a goods condition runs on its (Hpbh, Ckbh) index.
CREATE VIEW vStockFlow AS
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END AS Ckbh, m.Hpbh, -m.S_SL AS S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END) AS J_JE, h.ItemBh, m.IdenGuid
FROM XS h JOIN XSMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted) AND coalesce(m.LinkXSBillGuid, '') = ''
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), h.ItemBh, m.IdenGuid
FROM XSTH h JOIN XSTHMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), h.ItemBh, m.IdenGuid
FROM JH h JOIN JHMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, -m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), h.ItemBh, m.IdenGuid
FROM JHTH h JOIN JHTHMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, -m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), '', m.IdenGuid
FROM DisCard h JOIN DisCardMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), h.ItemBh, m.IdenGuid
FROM IvBorrowIn h JOIN IvBorrowInMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, -m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), '', m.IdenGuid
FROM ZC h JOIN ZCMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbhto <> '' THEN m.Ckbhto ELSE h.Ckbhto END, m.Hpbh, m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbhto <> '' THEN m.Ckbhto ELSE h.Ckbhto END), '', m.IdenGuid
FROM ZC h JOIN ZCMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND EXISTS (SELECT 1 FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I' AND p.Qty > 0 AND p.Hpbh = m.Hpbh
              AND (p.LineGuid = m.IdenGuid OR p.LineGuid = ''))
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, -m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), '', m.IdenGuid
FROM ZZ h JOIN ZZMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), '', m.IdenGuid
FROM CF h JOIN CFMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, m.S_SLLoss, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), '', m.IdenGuid
FROM PDBill h JOIN PDBillMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, 0, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), '', m.IdenGuid
FROM PdAdjustPrice h JOIN PdAdjustPriceMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, -m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), h.ItemBh, m.IdenGuid
FROM PS h JOIN PSMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, -m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), h.ItemBh, m.IdenGuid
FROM DrawHp h JOIN DrawHpMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), h.ItemBh, m.IdenGuid
FROM DrawReHp h JOIN DrawReHpMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), h.ItemBh, m.IdenGuid
FROM PDMachStock h JOIN PDMachStockMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END, m.Hpbh, m.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = m.IdenGuid AND p.Hpbh = m.Hpbh AND p.Ckbh = CASE WHEN m.Ckbh <> '' THEN m.Ckbh ELSE h.Ckbh END), h.ItemBh, m.IdenGuid
FROM CsMachStock h JOIN CsMachStockMx m ON m.BillGuid = h.IdenGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
  AND m.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN h.Ckbhto <> '' THEN h.Ckbhto ELSE h.Ckbh END, h.Hpbh, h.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = '' AND p.Hpbh = h.Hpbh AND p.Ckbh = CASE WHEN h.Ckbhto <> '' THEN h.Ckbhto ELSE h.Ckbh END), '', h.IdenGuid
FROM ZZ h WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted) AND h.Hpbh <> ''
  AND h.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods)
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN h.Ckbhto <> '' THEN h.Ckbhto ELSE h.Ckbh END, h.Hpbh, -h.S_SL, (SELECT coalesce(SUM(p.Amount), 0) FROM lark_posting p WHERE p.BillGuid = h.IdenGuid AND p.Kind = 'I'
        AND p.LineGuid = '' AND p.Hpbh = h.Hpbh AND p.Ckbh = CASE WHEN h.Ckbhto <> '' THEN h.Ckbhto ELSE h.Ckbh END), '', h.IdenGuid
FROM CF h WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted) AND h.Hpbh <> ''
  AND h.Hpbh IN (SELECT Hpbh FROM lark_stocked_goods);

-- The name of each kind of bill (BillNaID), for the windows that list bills
-- of several kinds.
CREATE VIEW vBillKinds AS
SELECT BillNaID, min(BZTXT) AS BillNaName FROM No_BillID GROUP BY BillNaID;

-- Serial numbers as the bills moved them: S_SL +1 in, -1 out.
CREATE VIEW vStockFlowSil AS
SELECT s.Barcode1, s.Hpbh, s.Ckbh, h.BillNo, h.NDate, h.BillNaID, h.ItemBh, -1 AS S_SL
FROM XSSil s JOIN XS h ON h.IdenGuid = s.BillGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
UNION ALL
SELECT s.Barcode1, s.Hpbh, s.Ckbh, h.BillNo, h.NDate, h.BillNaID, h.ItemBh, 1
FROM XSTHSil s JOIN XSTH h ON h.IdenGuid = s.BillGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
UNION ALL
SELECT s.Barcode1, s.Hpbh, s.Ckbh, h.BillNo, h.NDate, h.BillNaID, h.ItemBh, 1
FROM JHSil s JOIN JH h ON h.IdenGuid = s.BillGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
UNION ALL
SELECT s.Barcode1, s.Hpbh, s.Ckbh, h.BillNo, h.NDate, h.BillNaID, h.ItemBh, -1
FROM JHTHSil s JOIN JHTH h ON h.IdenGuid = s.BillGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted)
UNION ALL
SELECT s.Barcode1, s.Hpbh, s.Ckbh, h.BillNo, h.NDate, h.BillNaID, '', 0
FROM ZCSil s JOIN ZC h ON h.IdenGuid = s.BillGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted);

-- One row per bill of every family, for the document centre. Each branch
-- reads one header table, so a date condition on the view runs on that
-- table's NDate index; a later bill family adds its branch here.
CREATE VIEW vBillCenter AS
SELECT 'XS' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, BillState FROM XS
UNION ALL
SELECT 'XSTH' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM XSTH
UNION ALL
SELECT 'XSOrder' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM XSOrder
UNION ALL
SELECT 'XSQuote' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM XSQuote
UNION ALL
SELECT 'JhQuote' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM JhQuote
UNION ALL
SELECT 'XSPick' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM XSPick
UNION ALL
SELECT 'JHOrder' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM JHOrder
UNION ALL
SELECT 'JH' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM JH
UNION ALL
SELECT 'JHTH' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM JHTH
UNION ALL
SELECT 'ZC' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, '' AS ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM ZC
UNION ALL
SELECT 'XSSK' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, 0 AS S_SLSUM, J_FkJESUM AS J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM XSSK
UNION ALL
SELECT 'JHFK' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, 0 AS S_SLSUM, J_FkJESUM AS J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM JHFK
UNION ALL
SELECT 'XSAdj' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, 0 AS S_SLSUM, J_JESUM AS J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM XSAdj
UNION ALL
SELECT 'JHAdj' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, 0 AS S_SLSUM, J_JESUM AS J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM JHAdj
UNION ALL
SELECT 'EarnOther' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, '' AS ItemBh, Ckbh, 0 AS S_SLSUM, J_JESUM AS J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM EarnOther
UNION ALL
SELECT 'PayOther' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, '' AS ItemBh, Ckbh, 0 AS S_SLSUM, J_JESUM AS J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM PayOther
UNION ALL
SELECT 'MoveMoney' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, '' AS ItemBh, Ckbh, 0 AS S_SLSUM, j_jefk AS J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM MoveMoney
UNION ALL
SELECT 'AcBorrowPay' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, '' AS ItemBh, Ckbh, 0 AS S_SLSUM, J_JESUM AS J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM AcBorrowPay
UNION ALL
SELECT 'XSDeliver' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, 0 AS S_SLSUM, 0 AS J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM XSDeliver
UNION ALL
SELECT 'HPPriceADJ' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, 0 AS S_SLSUM, 0 AS J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM HPPriceADJ
UNION ALL
SELECT 'ZZ' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, '' AS ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM ZZ
UNION ALL
SELECT 'CF' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, '' AS ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM CF
UNION ALL
SELECT 'DisCard' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, '' AS ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM DisCard
UNION ALL
SELECT 'IvBorrowIn' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM IvBorrowIn
UNION ALL
SELECT 'PdAdjustPrice' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, '' AS ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM PdAdjustPrice
UNION ALL
SELECT 'PDBill' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, '' AS ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM PDBill
UNION ALL
SELECT 'HpListStru' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM HpListStru
UNION ALL
SELECT 'CsMachProject' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM CsMachProject
UNION ALL
SELECT 'PDMachining' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM PDMachining
UNION ALL
SELECT 'PS' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM PS
UNION ALL
SELECT 'DrawHp' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM DrawHp
UNION ALL
SELECT 'DrawReHp' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM DrawReHp
UNION ALL
SELECT 'PDMachStock' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM PDMachStock
UNION ALL
SELECT 'CsMachining' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM CsMachining
UNION ALL
SELECT 'CsMachStock' AS BillTable, IdenGuid, BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid, 0 AS BillState FROM CsMachStock;

-- The warehouse limits of the goods, one row per warehouse and goods (the
-- price rows are per unit; the limits are the same on each).
CREATE VIEW vHpPriceLimit AS
SELECT Ckbh, Hpbh, max(CKXX) AS CKXX, max(CKSX) AS CKSX FROM HpPrice GROUP BY Ckbh, Hpbh;
