-- Stock per warehouse and goods over all batches, with the quantities that
-- open orders in force will move (a draft order, or a paused order or line,
-- moves nothing yet) and that draft bills hold, in base units.
CREATE VIEW vInvenMx AS
SELECT i.Ckbh, c.Text AS Ckmc, i.Hpbh, h.Hpmc, h.HpUnit, h.Ggxh, h.LbType_Hp,
       sum(i.S_KCSL) AS S_KCSL, sum(i.S_KCPie) AS S_KCPie, sum(i.J_KCJE) AS J_KCJE,
       CAST(CASE WHEN sum(i.S_KCSL) <> 0 THEN round(sum(i.J_KCJE) / sum(i.S_KCSL), 4) ELSE h.Cost_Price END
            AS numeric(18,4)) AS Cost_Price,
       coalesce((SELECT sum(m.S_JHNotSL) FROM JHOrderMx m JOIN JHOrder o ON o.IdenGuid = m.BillGuid
                 WHERE m.Hpbh = i.Hpbh AND m.Ckbh = i.Ckbh AND o.ISOK = 1 AND o.UserVoid = '' AND o.runcancel = 0
                   AND o.RunEnd = 0 AND m.MxRunEnd = 0 AND m.MxRunCancel = 0), 0) AS S_OrderJHSL,
       coalesce((SELECT sum(m.S_JHNotSL) FROM XSOrderMx m JOIN XSOrder o ON o.IdenGuid = m.BillGuid
                 WHERE m.Hpbh = i.Hpbh AND m.Ckbh = i.Ckbh AND o.ISOK = 1 AND o.UserVoid = '' AND o.runcancel = 0
                   AND o.RunEnd = 0 AND m.MxRunEnd = 0 AND m.MxRunCancel = 0), 0) AS S_OrderXSSL,
       coalesce((SELECT sum(m.S_SL) FROM XSMx m JOIN XS x ON x.IdenGuid = m.BillGuid
                 WHERE m.Hpbh = i.Hpbh AND m.Ckbh = i.Ckbh AND x.ISOK = 0 AND x.UserVoid = ''), 0) AS S_Draft
FROM Inventory i
LEFT JOIN CkType c ON c.Key_ = i.Ckbh
LEFT JOIN Hpdan h ON h.Hpbh = i.Hpbh
GROUP BY i.Ckbh, i.Hpbh;

-- The goods picker's rows: one per goods unit, with the stock of all
-- warehouses in that unit.
CREATE VIEW HpdanMx AS
SELECT e.*, CAST(coalesce((SELECT sum(i.S_KCSL) FROM Inventory i WHERE i.Hpbh = e.Hpbh), 0) / e.UnitRate
                 AS numeric(18,4)) AS S_KCSL
FROM HpdanEx e;

-- Stock of colour/size goods with the names of colours and sizes.
CREATE VIEW vInventoryRag AS
SELECT r.Ckbh, r.Hpbh, r.ColorBh, c.ColorName, r.SizeBh, s.SizeName, r.S_KCSL
FROM InventoryRag r
LEFT JOIN Item_Color c ON c.ColorBh = r.ColorBh
LEFT JOIN Item_Size s ON s.SizeBh = r.SizeBh;
