-- Material flow and outsourcing: what requisitions, returns and receipts
-- leave open on the lines they were taken from. The posting adds the
-- executed quantities (S_SLDraw, S_SLDrawRe, S_SLFin, S_JHSL); the open
-- quantities and end flags follow them here, so that they stay exact on
-- save, change, void and delete alike.

-- A material line's effective draw is what was drawn less what came back;
-- its difference is measured against the need only once anything was drawn.
CREATE TRIGGER PDMachiningMx_drawn AFTER UPDATE OF S_SLDraw, S_SLDrawRe, S_SL ON PDMachiningMx
BEGIN
    UPDATE PDMachiningMx SET S_SLDrawEff = round(S_SLDraw - S_SLDrawRe, 4),
        S_SLDrawDiff = CASE WHEN round(S_SLDraw - S_SLDrawRe, 4) <> 0 THEN round(S_SLDraw - S_SLDrawRe - S_SL, 4) ELSE 0 END
    WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER CsMachiningMx2_drawn AFTER UPDATE OF S_SLDraw, S_SLDrawRe, S_SL ON CsMachiningMx2
BEGIN
    UPDATE CsMachiningMx2 SET s_SLDrawEff = round(S_SLDraw - S_SLDrawRe, 4),
        S_SLDrawDiff = CASE WHEN round(S_SLDraw - S_SLDrawRe, 4) <> 0 THEN round(S_SLDraw - S_SLDrawRe - S_SL, 4) ELSE 0 END
    WHERE IdenGuid = new.IdenGuid;
END;

-- A drawn material stays on its outsourcing order.
CREATE TRIGGER CsMachiningMx2_drawn_delete BEFORE DELETE ON CsMachiningMx2
WHEN old.S_SLDraw > 0 OR old.S_SLDrawRe <> 0
BEGIN
    SELECT RAISE(ABORT, '物料已经有领料或退料不允许删除！');
END;

-- A task's finished goods: what is still to make, and whether all came in.
CREATE TRIGGER PDMachining_finished AFTER UPDATE OF S_SLFin, S_SL ON PDMachining
BEGIN
    UPDATE PDMachining SET S_SLUnf = max(0, round(S_SL - S_SLFin, 4)),
        RunEnd = CASE WHEN S_SL > 0 AND round(S_SLFin - S_SL, 4) >= 0 THEN 1 ELSE 0 END
    WHERE IdenGuid = new.IdenGuid;
END;

-- A task written without what is still to make (the window works it out,
-- an import or a plain apply does not) asks for all of it: entered so, it
-- showed nothing to make until a receipt came in on it.
CREATE TRIGGER PDMachining_finished_insert AFTER INSERT ON PDMachining
WHEN new.S_SLUnf <> max(0, round(new.S_SL - new.S_SLFin, 4))
BEGIN
    UPDATE PDMachining SET S_SLUnf = max(0, round(S_SL - S_SLFin, 4)) WHERE IdenGuid = new.IdenGuid;
END;
-- once PDMachining_finished_insert is new:
UPDATE PDMachining SET S_SLUnf = max(0, round(S_SL - S_SLFin, 4)) WHERE S_SLUnf <> max(0, round(S_SL - S_SLFin, 4));

-- A task's colour/size rows: what is still to make of each colour and size,
-- as the receipts linked to the row leave it.
CREATE TRIGGER PDMachiningRag_open_insert AFTER INSERT ON PDMachiningRag
WHEN new.S_SLUnf <> max(0, round(new.S_SL - new.s_slFin, 4))
BEGIN
    UPDATE PDMachiningRag SET S_SLUnf = max(0, round(new.S_SL - new.s_slFin, 4)) WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER PDMachiningRag_open_update AFTER UPDATE OF S_SL, s_slFin ON PDMachiningRag
WHEN new.S_SLUnf <> max(0, round(new.S_SL - new.s_slFin, 4))
BEGIN
    UPDATE PDMachiningRag SET S_SLUnf = max(0, round(new.S_SL - new.s_slFin, 4)) WHERE IdenGuid = new.IdenGuid;
END;

-- An outsourcing order's colour/size rows: what is still to come back of
-- each (what receipts bring back keeps it through the posting's own step).
CREATE TRIGGER CsMachiningRag_open_insert AFTER INSERT ON CsMachiningRag
WHEN new.S_JHNotSL <> max(0, round(new.S_SL - new.S_JHSL, 4))
BEGIN
    UPDATE CsMachiningRag SET S_JHNotSL = max(0, round(new.S_SL - new.S_JHSL, 4)) WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER CsMachiningRag_open_update AFTER UPDATE OF S_SL ON CsMachiningRag
WHEN new.S_JHNotSL <> max(0, round(new.S_SL - new.S_JHSL, 4))
BEGIN
    UPDATE CsMachiningRag SET S_JHNotSL = max(0, round(new.S_SL - new.S_JHSL, 4)) WHERE IdenGuid = new.IdenGuid;
END;

-- An outsourcing order's product line: what is still to come back, in both
-- units; the line is run through once all came back, the order once all its
-- lines are.
CREATE TRIGGER CsMachiningMx_received AFTER UPDATE OF S_JHSL, S_SL, S_SLUnit ON CsMachiningMx
BEGIN
    UPDATE CsMachiningMx SET
        S_JHSLUnit = CASE WHEN HpUnitRate > 0 THEN round(S_JHSL / HpUnitRate, 4) ELSE S_JHSL END,
        S_JHNotSL = max(0, round(S_SL - S_JHSL, 4)),
        MxRunEnd = CASE WHEN S_SL > 0 AND round(S_JHSL - S_SL, 4) >= 0 THEN 1 ELSE 0 END
    WHERE IdenGuid = new.IdenGuid;
    UPDATE CsMachiningMx SET S_JHNotSLUnit = max(0, round(S_SLUnit - S_JHSLUnit, 4)) WHERE IdenGuid = new.IdenGuid;
    UPDATE CsMachining SET RunEnd = CASE WHEN EXISTS (SELECT 1 FROM CsMachiningMx m WHERE m.BillGuid = CsMachining.IdenGuid
                                                       AND m.MxRunEnd = 0) THEN 0 ELSE 1 END
    WHERE IdenGuid = new.BillGuid;
END;

CREATE TRIGGER CsMachiningMx_open_insert AFTER INSERT ON CsMachiningMx
BEGIN
    UPDATE CsMachiningMx SET S_JHNotSL = max(0, round(S_SL - S_JHSL, 4)),
        S_JHNotSLUnit = max(0, round(S_SLUnit - S_JHSLUnit, 4))
    WHERE IdenGuid = new.IdenGuid;
END;

-- A product line that came back (in part) stays on its order.
CREATE TRIGGER CsMachiningMx_received_delete BEFORE DELETE ON CsMachiningMx
WHEN old.S_JHSL <> 0
BEGIN
    SELECT RAISE(ABORT, '委外加工明细已经入仓，不能删除！');
END;

-- A process order line: the pieces not yet back.
CREATE TRIGGER PEMachiningMx_finished AFTER UPDATE OF S_SLFin, S_SL ON PEMachiningMx
BEGIN
    UPDATE PEMachiningMx SET S_SLUnf = round(S_SL - S_SLFin, 4) WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER PEMachiningMx_open_insert AFTER INSERT ON PEMachiningMx
BEGIN
    UPDATE PEMachiningMx SET S_SLUnf = round(S_SL - S_SLFin, 4) WHERE IdenGuid = new.IdenGuid;
END;

-- Every line of every bill of materials with its product (Prhpbh) and
-- whether its bill is the product's default: what an outsourcing order's
-- product line fills its materials from.
CREATE VIEW HpListStruAll AS
SELECT m.*, h.Hpbh AS Prhpbh, h.DefaId AS DefaID, h.BillNo AS PrBillNo, h.Ckbh AS PrCkbh,
       coalesce(g.Cost_Price, 0) AS Cost_Price
FROM HpListStruMx m
JOIN HpListStru h ON h.IdenGuid = m.BillGuid
LEFT JOIN Hpdan g ON g.Hpbh = m.Hpbh;
