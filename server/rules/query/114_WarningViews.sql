-- The rows behind the quick-warning lists. OrderState of an order line: 0 not
-- yet in force, 1 executed (the order ended, the line ended or fully
-- delivered), 2 paused, 3 still to deliver. FKDay: the day a payable falls due,
-- as receivables keep it. Exp01 of a staff member: days until the next
-- birthday (0 today).
CREATE VIEW vXSOrderMxState AS
SELECT m.*, CASE WHEN o.ISOK = 0 THEN 0
                 WHEN o.RunEnd <> 0 OR m.MxRunEnd <> 0 OR m.S_JHNotSL <= 0 THEN 1
                 WHEN o.runcancel <> 0 OR m.MxRunCancel <> 0 THEN 2
                 ELSE 3 END AS OrderState
FROM XSOrderMx m JOIN XSOrder o ON o.IdenGuid = m.BillGuid;

CREATE VIEW vJHOrderMxState AS
SELECT m.*, CASE WHEN o.ISOK = 0 THEN 0
                 WHEN o.RunEnd <> 0 OR m.MxRunEnd <> 0 OR m.S_JHNotSL <= 0 THEN 1
                 WHEN o.runcancel <> 0 OR m.MxRunCancel <> 0 THEN 2
                 ELSE 3 END AS OrderState
FROM JHOrderMx m JOIN JHOrder o ON o.IdenGuid = m.BillGuid;

CREATE VIEW vGysYfMxDue AS
SELECT g.*, coalesce(g.EndDate, g.NDate) AS FKDay FROM Gysyfmx g;

CREATE VIEW vRydanBirthday AS
SELECT r.*, CASE WHEN r.Birthday IS NULL OR r.Birthday < '1900-01-02' THEN NULL
                 WHEN julianday(strftime('%Y', 'now', 'localtime') || substr(date(r.Birthday), 5)) >= julianday(date('now', 'localtime'))
                 THEN CAST(julianday(strftime('%Y', 'now', 'localtime') || substr(date(r.Birthday), 5)) - julianday(date('now', 'localtime')) AS int)
                 ELSE CAST(julianday(CAST(strftime('%Y', 'now', 'localtime') + 1 AS text) || substr(date(r.Birthday), 5)) - julianday(date('now', 'localtime')) AS int)
            END AS Exp01
FROM Rydan r;
