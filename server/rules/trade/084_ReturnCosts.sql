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
-- A return line without a cost of its own (no cost amount, no cost price)
-- comes back at the average of the moment it first posts; the cost per base
-- unit is kept here for the line, its goods and its warehouse, so that the
-- line posted again brings back what it brought back before.
CREATE TABLE lark_return_line_costs (
    LineGuid nvarchar(38) NOT NULL PRIMARY KEY,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Cost numeric(18,4) NOT NULL DEFAULT 0
);
