-- The rows the query windows read beyond the bill tables: every stock
-- movement of a posted bill line, every serial number a bill moved, and one
-- row per bill of every family for the document centre. Void bills move
-- nothing, so they are left out of the movements; the document centre shows
-- them.

-- Stock movements in base units: S_SL enters (+) or leaves (-) the warehouse
-- Ckbh; a transfer is one row out of its warehouse and one into Ckbhto.
CREATE VIEW vStockFlow AS
SELECT h.BillNo, h.NDate, h.BillNaID, m.Ckbh, m.Hpbh, -m.S_SL AS S_SL, m.J_JECost AS J_JE, h.ItemBh, m.IdenGuid
FROM XS h JOIN XSMx m ON m.BillGuid = h.IdenGuid WHERE h.ISOK = 1 AND h.UserVoid = '' AND h.IsDepute = 0
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, m.Ckbh, m.Hpbh, m.S_SL, m.J_JECost, h.ItemBh, m.IdenGuid
FROM XSTH h JOIN XSTHMx m ON m.BillGuid = h.IdenGuid WHERE h.ISOK = 1 AND h.UserVoid = ''
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, m.Ckbh, m.Hpbh, m.S_SL, m.J_JEZK, h.ItemBh, m.IdenGuid
FROM JH h JOIN JHMx m ON m.BillGuid = h.IdenGuid WHERE h.ISOK = 1 AND h.UserVoid = ''
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, m.Ckbh, m.Hpbh, -m.S_SL, -m.J_JECost, h.ItemBh, m.IdenGuid
FROM JHTH h JOIN JHTHMx m ON m.BillGuid = h.IdenGuid WHERE h.ISOK = 1 AND h.UserVoid = ''
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, m.Ckbh, m.Hpbh, -m.S_SL, -m.J_JECost, '', m.IdenGuid
FROM ZC h JOIN ZCMx m ON m.BillGuid = h.IdenGuid WHERE h.ISOK = 1 AND h.UserVoid = ''
UNION ALL
SELECT h.BillNo, h.NDate, h.BillNaID, CASE WHEN m.Ckbhto <> '' THEN m.Ckbhto ELSE h.Ckbhto END, m.Hpbh, m.S_SL,
       m.J_JECost, '', m.IdenGuid
FROM ZC h JOIN ZCMx m ON m.BillGuid = h.IdenGuid WHERE h.ISOK = 1 AND h.UserVoid = '';

-- Serial numbers as the bills moved them: S_SL +1 in, -1 out.
CREATE VIEW vStockFlowSil AS
SELECT s.Barcode1, s.Hpbh, s.Ckbh, h.BillNo, h.NDate, h.BillNaID, h.ItemBh, -1 AS S_SL
FROM XSSil s JOIN XS h ON h.IdenGuid = s.BillGuid
UNION ALL
SELECT s.Barcode1, s.Hpbh, s.Ckbh, h.BillNo, h.NDate, h.BillNaID, h.ItemBh, 1
FROM XSTHSil s JOIN XSTH h ON h.IdenGuid = s.BillGuid
UNION ALL
SELECT s.Barcode1, s.Hpbh, s.Ckbh, h.BillNo, h.NDate, h.BillNaID, h.ItemBh, 1
FROM JHSil s JOIN JH h ON h.IdenGuid = s.BillGuid
UNION ALL
SELECT s.Barcode1, s.Hpbh, s.Ckbh, h.BillNo, h.NDate, h.BillNaID, h.ItemBh, -1
FROM JHTHSil s JOIN JHTH h ON h.IdenGuid = s.BillGuid
UNION ALL
SELECT s.Barcode1, s.Hpbh, s.Ckbh, h.BillNo, h.NDate, h.BillNaID, '', 0
FROM ZCSil s JOIN ZC h ON h.IdenGuid = s.BillGuid;

-- One row per bill of the families with goods lines.
CREATE VIEW vBillCenter AS
SELECT BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid FROM XS
UNION ALL SELECT BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid FROM XSTH
UNION ALL SELECT BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid FROM XSOrder
UNION ALL SELECT BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid FROM XSQuote
UNION ALL SELECT BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid FROM JH
UNION ALL SELECT BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid FROM JHTH
UNION ALL SELECT BillNo, NDate, BillNaID, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid FROM JHOrder
UNION ALL SELECT BillNo, NDate, BillNaID, '', Ckbh, S_SLSUM, J_JEHSSUM, zdrmc, ISOK, IsAuditing, UserVoid FROM ZC;
