-- Production: the master lists of processes, work centres and work groups,
-- the process rows of production tasks, what plans and tasks take of sales
-- orders and plans, the checks that keep bills of materials free of cycles,
-- and the views of material needs that the shortage queries read.

CREATE TABLE Item_WorkProc (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    IsOutProc int NOT NULL DEFAULT 0,
    CostPrice numeric(18,4) NOT NULL DEFAULT 0,
    D_WorkPiece numeric(18,4) NOT NULL DEFAULT 0,
    D_WorkTime numeric(18,4) NOT NULL DEFAULT 0,
    StopUse bit NOT NULL DEFAULT 0,
    BZ_WorkProc nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE Item_WorkCenter (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    BZ_WorkCenter nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE Item_WorkGroup (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    WorkCenterBh nvarchar(20) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    BZ_WorkGroup nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- Further rows of a task and the size table of a bill of materials keep
-- their rows by bill.
CREATE TABLE PDMachIningLis (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    ColName nvarchar(50) NOT NULL DEFAULT '',
    C_Col1 nvarchar(20) NOT NULL DEFAULT '', C_Col2 nvarchar(20) NOT NULL DEFAULT '',
    C_Col3 nvarchar(20) NOT NULL DEFAULT '', C_Col4 nvarchar(20) NOT NULL DEFAULT '',
    C_Col5 nvarchar(20) NOT NULL DEFAULT '', C_Col6 nvarchar(20) NOT NULL DEFAULT '',
    C_Col7 nvarchar(20) NOT NULL DEFAULT '', C_Col8 nvarchar(20) NOT NULL DEFAULT '',
    C_Col9 nvarchar(20) NOT NULL DEFAULT '', C_Col10 nvarchar(20) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX PDMachIningLis_BillGuid ON PDMachIningLis (BillGuid);

-- ---- What plans and tasks take of sales orders and plans -------------------
-- An order line knows how much of it plans hold (S_MachPlanned, the rest
-- S_MachPlanNot) and how much production tasks hold (S_PDMachSL); a plan
-- line how much tasks hold. Saved bills count as soon as they are saved, as
-- the next bill's choice of open quantities needs them.

CREATE VIEW lark_order_planned AS
SELECT m.IdenGuid,
       coalesce((SELECT sum(p.S_SL) FROM CsMachProjectMx p WHERE p.LinkGuid = m.IdenGuid), 0) AS Planned,
       coalesce((SELECT sum(t.S_SL) FROM PDMachining t WHERE t.LinkOrderGuid = m.IdenGuid AND t.UserVoid = ''), 0)
           AS Tasked
FROM XSOrderMx m;

CREATE TRIGGER CsMachProjectMx_plan_insert AFTER INSERT ON CsMachProjectMx
WHEN new.LinkGuid IS NOT NULL
BEGIN
    UPDATE XSOrderMx SET S_MachPlanned = (SELECT Planned FROM lark_order_planned WHERE IdenGuid = new.LinkGuid),
        S_MachPlanNot = max(0, round(S_SL - (SELECT Planned FROM lark_order_planned WHERE IdenGuid = new.LinkGuid), 4))
    WHERE IdenGuid = new.LinkGuid;
    SELECT RAISE(ABORT, '生产计划数量超过销售订单未计划数量！')
    WHERE EXISTS (SELECT 1 FROM XSOrderMx WHERE IdenGuid = new.LinkGuid AND round(S_MachPlanned - S_SL, 4) > 0);
END;

CREATE TRIGGER CsMachProjectMx_plan_update AFTER UPDATE OF S_SL, LinkGuid ON CsMachProjectMx
BEGIN
    UPDATE XSOrderMx SET S_MachPlanned = (SELECT Planned FROM lark_order_planned o WHERE o.IdenGuid = XSOrderMx.IdenGuid),
        S_MachPlanNot = max(0, round(S_SL - (SELECT Planned FROM lark_order_planned o WHERE o.IdenGuid = XSOrderMx.IdenGuid), 4))
    WHERE IdenGuid IN (new.LinkGuid, old.LinkGuid);
    SELECT RAISE(ABORT, '生产计划数量超过销售订单未计划数量！')
    WHERE EXISTS (SELECT 1 FROM XSOrderMx WHERE IdenGuid = new.LinkGuid AND round(S_MachPlanned - S_SL, 4) > 0);
END;

-- A plan line that tasks, outsourcing or assembly took up stays.
CREATE TRIGGER CsMachProjectMx_taken_delete BEFORE DELETE ON CsMachProjectMx
WHEN old.S_PDMachSL <> 0 OR old.S_CSMachSL <> 0 OR old.S_ZZFin <> 0
BEGIN
    SELECT RAISE(ABORT, '生产计划明细已经下达生产或委外，不能删除！');
END;

CREATE TRIGGER CsMachProjectMx_plan_delete AFTER DELETE ON CsMachProjectMx
WHEN old.LinkGuid IS NOT NULL
BEGIN
    UPDATE XSOrderMx SET S_MachPlanned = (SELECT Planned FROM lark_order_planned WHERE IdenGuid = old.LinkGuid),
        S_MachPlanNot = max(0, round(S_SL - (SELECT Planned FROM lark_order_planned WHERE IdenGuid = old.LinkGuid), 4))
    WHERE IdenGuid = old.LinkGuid;
END;

-- An order line's quantity not yet planned follows its own quantity too.
CREATE TRIGGER XSOrderMx_plan_open_insert AFTER INSERT ON XSOrderMx
WHEN new.S_MachPlanNot <> max(0, round(new.S_SL - new.S_MachPlanned, 4))
BEGIN
    UPDATE XSOrderMx SET S_MachPlanNot = max(0, round(new.S_SL - new.S_MachPlanned, 4)) WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER XSOrderMx_plan_open_update AFTER UPDATE OF S_SL ON XSOrderMx
WHEN new.S_MachPlanNot <> max(0, round(new.S_SL - new.S_MachPlanned, 4))
BEGIN
    UPDATE XSOrderMx SET S_MachPlanNot = max(0, round(new.S_SL - new.S_MachPlanned, 4)) WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER PDMachining_taken_insert AFTER INSERT ON PDMachining
BEGIN
    UPDATE XSOrderMx SET S_PDMachSL = (SELECT Tasked FROM lark_order_planned o WHERE o.IdenGuid = XSOrderMx.IdenGuid)
    WHERE IdenGuid = new.LinkOrderGuid;
    UPDATE CsMachProjectMx SET S_PDMachSL = coalesce((SELECT sum(t.S_SL) FROM PDMachining t
                                                      WHERE t.LinkGuid = CsMachProjectMx.IdenGuid AND t.UserVoid = ''), 0)
    WHERE IdenGuid = new.LinkGuid;
END;

CREATE TRIGGER PDMachining_taken_update AFTER UPDATE OF S_SL, LinkGuid, LinkOrderGuid, UserVoid ON PDMachining
BEGIN
    UPDATE XSOrderMx SET S_PDMachSL = (SELECT Tasked FROM lark_order_planned o WHERE o.IdenGuid = XSOrderMx.IdenGuid)
    WHERE IdenGuid IN (new.LinkOrderGuid, old.LinkOrderGuid);
    UPDATE CsMachProjectMx SET S_PDMachSL = coalesce((SELECT sum(t.S_SL) FROM PDMachining t
                                                      WHERE t.LinkGuid = CsMachProjectMx.IdenGuid AND t.UserVoid = ''), 0)
    WHERE IdenGuid IN (new.LinkGuid, old.LinkGuid);
END;

CREATE TRIGGER PDMachining_taken_delete AFTER DELETE ON PDMachining
BEGIN
    UPDATE XSOrderMx SET S_PDMachSL = (SELECT Tasked FROM lark_order_planned o WHERE o.IdenGuid = XSOrderMx.IdenGuid)
    WHERE IdenGuid = old.LinkOrderGuid;
    UPDATE CsMachProjectMx SET S_PDMachSL = coalesce((SELECT sum(t.S_SL) FROM PDMachining t
                                                      WHERE t.LinkGuid = CsMachProjectMx.IdenGuid AND t.UserVoid = ''), 0)
    WHERE IdenGuid = old.LinkGuid;
    DELETE FROM PDMachiningProc WHERE BillGuid = old.IdenGuid;
END;

-- A task is not made smaller than what was already received into stock or
-- dispatched to work at its processes.
CREATE TRIGGER PDMachining_below_done BEFORE UPDATE OF S_SL ON PDMachining
WHEN round(new.S_SL - old.S_SLFin, 4) < 0
  OR EXISTS (SELECT 1 FROM PDMachiningProc p WHERE p.BillGuid = new.IdenGuid AND round(new.S_SL - p.S_Procing, 4) < 0)
BEGIN
    SELECT RAISE(ABORT, '生产任务的加工数量不能小于已完工数量或已派工数量！');
END;

-- A material line with drawn or returned material stays on its task.
CREATE TRIGGER PDMachiningMx_drawn_delete BEFORE DELETE ON PDMachiningMx
WHEN old.S_SLDraw > 0 OR old.S_SLDrawRe <> 0
BEGIN
    SELECT RAISE(ABORT, '物料已经有领料或退料不允许删除！');
END;

-- ---- Bills of materials ---------------------------------------------------
-- Where the materials of each bill of materials lead: its own lines, then
-- the lines of the default bill of every material that has one, as deep as
-- they go. UNION stops at a pair already reached, so a cycle that stands in
-- the data ends the walk instead of running forever.
CREATE VIEW lark_bom_reach AS
WITH RECURSIVE reach(RootGuid, Hpbh) AS (
    SELECT BillGuid, Hpbh FROM HpListStruMx
    UNION
    SELECT r.RootGuid, m.Hpbh
    FROM reach r
    JOIN HpListStru d ON d.Hpbh = r.Hpbh AND d.DefaId = 1
    JOIN HpListStruMx m ON m.BillGuid = d.IdenGuid
)
SELECT RootGuid, Hpbh FROM reach;

-- A bill of materials may not contain its own product at any depth.
CREATE TRIGGER HpListStruMx_cycle_insert AFTER INSERT ON HpListStruMx
WHEN EXISTS (SELECT 1 FROM lark_bom_reach r JOIN HpListStru h ON h.IdenGuid = r.RootGuid
             WHERE r.RootGuid = new.BillGuid AND r.Hpbh = h.Hpbh)
BEGIN
    SELECT RAISE(ABORT, 'BOM物料清单不能包含它自己的产品（循环引用）！');
END;

CREATE TRIGGER HpListStruMx_cycle_update AFTER UPDATE OF Hpbh, BillGuid ON HpListStruMx
WHEN EXISTS (SELECT 1 FROM lark_bom_reach r JOIN HpListStru h ON h.IdenGuid = r.RootGuid
             WHERE r.RootGuid = new.BillGuid AND r.Hpbh = h.Hpbh)
BEGIN
    SELECT RAISE(ABORT, 'BOM物料清单不能包含它自己的产品（循环引用）！');
END;

CREATE TRIGGER HpListStru_cycle_update AFTER UPDATE OF Hpbh, DefaId ON HpListStru
WHEN EXISTS (SELECT 1 FROM lark_bom_reach r JOIN HpListStru h ON h.IdenGuid = r.RootGuid
             WHERE r.Hpbh = h.Hpbh AND (h.IdenGuid = new.IdenGuid OR h.DefaId = 1))
BEGIN
    SELECT RAISE(ABORT, 'BOM物料清单不能包含它自己的产品（循环引用）！');
END;

-- What one unit (base unit) of a product takes of each material, in the
-- material's base unit, through its default bill of materials: semi-finished
-- goods (HpCalcTypeBase 6) with a default bill of their own are taken apart
-- in turn, wastage included at every level. Ckbh is the issuing warehouse of
-- the product's own bill. A path never passes a goods twice.
CREATE VIEW vHpListStruExpand AS
WITH RECURSIVE x(Hpbh, Ckbh, HpbhMt, S_SLSing, LevelNo, Path, Expand) AS (
    SELECT h.Hpbh, h.Ckbh, m.Hpbh,
           m.S_SLSing * (CASE WHEN m.HpUnitRate = 0 THEN 1 ELSE m.HpUnitRate END),
           1, '/' || h.Hpbh || '/' || m.Hpbh || '/',
           coalesce((SELECT g.HpCalcTypeBase FROM Hpdan g WHERE g.Hpbh = m.Hpbh), 0) = 6
    FROM HpListStru h JOIN HpListStruMx m ON m.BillGuid = h.IdenGuid
    WHERE h.DefaId = 1 AND h.IsZZBom = 0
    UNION ALL
    SELECT x.Hpbh, x.Ckbh, m.Hpbh,
           x.S_SLSing * m.S_SLSing * (CASE WHEN m.HpUnitRate = 0 THEN 1 ELSE m.HpUnitRate END),
           x.LevelNo + 1, x.Path || m.Hpbh || '/',
           coalesce((SELECT g.HpCalcTypeBase FROM Hpdan g WHERE g.Hpbh = m.Hpbh), 0) = 6
    FROM x
    JOIN HpListStru d ON d.Hpbh = x.HpbhMt AND d.DefaId = 1 AND d.IsZZBom = 0
    JOIN HpListStruMx m ON m.BillGuid = d.IdenGuid
    WHERE x.Expand AND instr(x.Path, '/' || m.Hpbh || '/') = 0
)
SELECT x.Hpbh, x.Ckbh, x.HpbhMt, CAST(x.S_SLSing AS numeric(18,6)) AS S_SLSing, x.LevelNo
FROM x
WHERE NOT (x.Expand AND EXISTS (SELECT 1 FROM HpListStru d WHERE d.Hpbh = x.HpbhMt AND d.DefaId = 1 AND d.IsZZBom = 0));

-- Stock per warehouse under the name the material panels read.
CREATE VIEW VInventoryMx AS SELECT * FROM vInvenMx;

-- The materials that open sales-order lines still need (the quantity not yet
-- delivered, taken apart through the products' default bills), per order
-- line and material, against the stock and the open purchase orders of the
-- issuing warehouse. A draft order is not in force yet, and a paused order
-- or line is not going on: neither asks for materials nor brings any in.
CREATE VIEW vXSOrderBOMNeed AS
SELECT o.BillNo, o.NDate, o.ItemBh, k.Itemmc, m.IdenGuid AS LinkGuid, m.Hpbh, p.Hpmc,
       m.S_JHNotSL AS S_OrderSL, x.HpbhMt, g.Hpmc AS HpmcMt, g.Ggxh AS GgxhMt, g.HpUnit AS HpUnitMt, g.GysMaster,
       CASE WHEN x.Ckbh = '' THEN m.Ckbh ELSE x.Ckbh END AS Ckbh, x.LevelNo,
       CAST(round(m.S_JHNotSL * x.S_SLSing, 4) AS numeric(18,4)) AS S_Need,
       CAST(coalesce((SELECT sum(i.S_KCSL) FROM Inventory i WHERE i.Hpbh = x.HpbhMt
                      AND i.Ckbh = CASE WHEN x.Ckbh = '' THEN m.Ckbh ELSE x.Ckbh END), 0) AS numeric(18,4)) AS S_KCSL,
       CAST(coalesce((SELECT sum(j.S_JHNotSL) FROM JHOrderMx j JOIN JHOrder jo ON jo.IdenGuid = j.BillGuid
                      WHERE j.Hpbh = x.HpbhMt AND j.Ckbh = CASE WHEN x.Ckbh = '' THEN m.Ckbh ELSE x.Ckbh END
                        AND jo.ISOK = 1 AND jo.UserVoid = '' AND jo.runcancel = 0 AND jo.RunEnd = 0 AND j.MxRunEnd = 0
                        AND j.MxRunCancel = 0), 0)
            AS numeric(18,4)) AS S_OrderJHSL
FROM XSOrderMx m
JOIN XSOrder o ON o.IdenGuid = m.BillGuid
JOIN vHpListStruExpand x ON x.Hpbh = m.Hpbh
LEFT JOIN Hpdan p ON p.Hpbh = m.Hpbh
LEFT JOIN Hpdan g ON g.Hpbh = x.HpbhMt
LEFT JOIN Khdan k ON k.ItemBh = o.ItemBh
WHERE o.ISOK = 1 AND o.UserVoid = '' AND o.RunEnd = 0 AND o.runcancel = 0 AND m.MxRunEnd = 0 AND m.MxRunCancel = 0
  AND m.S_JHNotSL > 0;

-- Each need with what stock and open purchase orders leave uncovered of it.
CREATE VIEW vXSOrderBOMBeShort AS
SELECT n.*, CAST(max(0, round(n.S_Need - n.S_KCSL - n.S_OrderJHSL, 4)) AS numeric(18,4)) AS S_BeShort
FROM vXSOrderBOMNeed n;

-- The same needs summed per material and issuing warehouse: the shortage is
-- what stock and open purchase orders leave uncovered.
CREATE VIEW vXSOrderBOMBeShortSum AS
SELECT s.HpbhMt AS Hpbh, g.Hpmc, g.Ggxh, g.HpUnit, g.GysMaster, y.Itemmc AS GysItemmc, s.Ckbh, c.Text AS Ckmc,
       CAST(s.S_Need AS numeric(18,4)) AS S_Need,
       CAST(s.S_KCSL AS numeric(18,4)) AS S_KCSL,
       CAST(s.S_OrderJHSL AS numeric(18,4)) AS S_OrderJHSL,
       CAST(max(0, round(s.S_Need - s.S_KCSL - s.S_OrderJHSL, 4)) AS numeric(18,4)) AS S_BeShort
FROM (SELECT HpbhMt, Ckbh, sum(S_Need) AS S_Need, max(S_KCSL) AS S_KCSL, max(S_OrderJHSL) AS S_OrderJHSL
      FROM vXSOrderBOMNeed GROUP BY HpbhMt, Ckbh) s
LEFT JOIN Hpdan g ON g.Hpbh = s.HpbhMt
LEFT JOIN Gysdan y ON y.ItemBh = g.GysMaster
LEFT JOIN CkType c ON c.Key_ = s.Ckbh;

-- ---- Goods ---------------------------------------------------------------
-- A changed purchase price of the goods carries to its units by their rate.
-- Whoever sets the units' prices himself switches it off meanwhile.
CREATE TRIGGER TRI_A_Hpdan AFTER UPDATE OF D_JH ON Hpdan
WHEN new.D_JH <> old.D_JH
BEGIN
    UPDATE HpdanUnit SET D_JH = round(new.D_JH * (CASE WHEN UnitRate = 0 THEN 1 ELSE UnitRate END), 4)
    WHERE HPIdenGuid = new.IdenGuid;
END;
