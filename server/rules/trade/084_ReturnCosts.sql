-- A sales return line in a larger unit (a box of 24) once came back into
-- stock at its line quantity times the cost of one base unit, a 24th of its
-- value, and the moving average fell with it. Account sets posted so have
-- their returns of such lines posted again once, at their base quantity: the
-- stock rows they came into gain what was missing, and the journal keeps
-- what they now moved. Bills posted since at the lower average keep what
-- they moved.
CREATE TABLE lark_return_costs (
    Done int NOT NULL DEFAULT 1
);
-- once lark_return_costs is new:
INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid)
SELECT 'XSTH', h.IdenGuid FROM XSTH h
WHERE h.ISOK = 1 AND h.UserVoid = ''
  AND EXISTS (SELECT 1 FROM XSTHMx m WHERE m.BillGuid = h.IdenGuid AND m.D_COST_PRICE <> 0 AND m.S_SLUnit <> m.S_SL);
-- once lark_return_costs is new:
INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid)
SELECT BillGuid, '' FROM lark_touched_bills WHERE BillTable = 'XSTH';
