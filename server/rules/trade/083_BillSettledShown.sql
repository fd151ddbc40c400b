-- A bill's header shows what receipts and payments settled on its open item
-- (J_JEFK, J_JELosSUM) and what returns took back of it (J_JETH), and leaves
-- them out of what is open (J_JEWF); posting keeps them. Account sets posted
-- before have them set once from what their receipts, payments and returns
-- posted.
CREATE TABLE lark_bill_settled_shown (
    Done int NOT NULL DEFAULT 1
);
-- once lark_bill_settled_shown is new:
UPDATE XS SET J_JEFK = round(J_JEFK + s.fk, 2), J_JELosSUM = round(J_JELosSUM + s.los, 2),
    J_JEWF = round(J_JEWF - (+s.fk) - (+s.los), 2)
FROM (SELECT LinkGuid, total(Amount) AS fk, total(Amount2) AS los FROM lark_posting
      WHERE Kind = 'K' AND Target = 'Khysmx' GROUP BY LinkGuid) s
WHERE XS.IdenGuid = s.LinkGuid;
-- once lark_bill_settled_shown is new:
UPDATE XSTH SET J_JEFK = round(J_JEFK - s.fk, 2), J_JELosSUM = round(J_JELosSUM - s.los, 2),
    J_JEWF = round(J_JEWF - (-s.fk) - (-s.los), 2)
FROM (SELECT LinkGuid, total(Amount) AS fk, total(Amount2) AS los FROM lark_posting
      WHERE Kind = 'K' AND Target = 'Khysmx' GROUP BY LinkGuid) s
WHERE XSTH.IdenGuid = s.LinkGuid;
-- once lark_bill_settled_shown is new:
UPDATE JH SET J_JEFK = round(J_JEFK + s.fk, 2), J_JELosSUM = round(J_JELosSUM + s.los, 2),
    J_JEWF = round(J_JEWF - (+s.fk) - (+s.los), 2)
FROM (SELECT LinkGuid, total(Amount) AS fk, total(Amount2) AS los FROM lark_posting
      WHERE Kind = 'K' AND Target = 'Gysyfmx' GROUP BY LinkGuid) s
WHERE JH.IdenGuid = s.LinkGuid;
-- once lark_bill_settled_shown is new:
UPDATE JHTH SET J_JEFK = round(J_JEFK - s.fk, 2), J_JELosSUM = round(J_JELosSUM - s.los, 2),
    J_JEWF = round(J_JEWF - (-s.fk) - (-s.los), 2)
FROM (SELECT LinkGuid, total(Amount) AS fk, total(Amount2) AS los FROM lark_posting
      WHERE Kind = 'K' AND Target = 'Gysyfmx' GROUP BY LinkGuid) s
WHERE JHTH.IdenGuid = s.LinkGuid;
-- once lark_bill_settled_shown is new:
UPDATE XSAdj SET J_JEFK = round(J_JEFK + s.fk, 2), J_JELosSUM = round(J_JELosSUM + s.los, 2),
    J_JEWF = round(J_JEWF - (+s.fk) - (+s.los), 2)
FROM (SELECT LinkGuid, total(Amount) AS fk, total(Amount2) AS los FROM lark_posting
      WHERE Kind = 'K' AND Target = 'Khysmx' GROUP BY LinkGuid) s
WHERE XSAdj.IdenGuid = s.LinkGuid;
-- once lark_bill_settled_shown is new:
UPDATE JHAdj SET J_JEFK = round(J_JEFK + s.fk, 2), J_JELosSUM = round(J_JELosSUM + s.los, 2),
    J_JEWF = round(J_JEWF - (+s.fk) - (+s.los), 2)
FROM (SELECT LinkGuid, total(Amount) AS fk, total(Amount2) AS los FROM lark_posting
      WHERE Kind = 'K' AND Target = 'Gysyfmx' GROUP BY LinkGuid) s
WHERE JHAdj.IdenGuid = s.LinkGuid;
-- once lark_bill_settled_shown is new:
UPDATE CsMachStock SET J_JEFK = round(J_JEFK + s.fk, 2), J_JELosSUM = round(J_JELosSUM + s.los, 2),
    J_JEWF = round(J_JEWF - (+s.fk) - (+s.los), 2)
FROM (SELECT LinkGuid, total(Amount) AS fk, total(Amount2) AS los FROM lark_posting
      WHERE Kind = 'K' AND Target = 'Gysyfmx' GROUP BY LinkGuid) s
WHERE CsMachStock.IdenGuid = s.LinkGuid;
-- once lark_bill_settled_shown is new:
DELETE FROM lark_touched_bills
WHERE BillTable IN ('XS', 'XSTH', 'JH', 'JHTH', 'XSAdj', 'JHAdj', 'CsMachStock')
  AND BillGuid IN (SELECT LinkGuid FROM lark_posting WHERE Kind = 'K');
-- once lark_bill_settled_shown is new:
INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid)
SELECT DISTINCT 'XSTH', BillGuid FROM lark_posting WHERE Kind = 'O' AND Target = 'XSMx.S_THSL';
-- once lark_bill_settled_shown is new:
INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid)
SELECT DISTINCT 'JHTH', BillGuid FROM lark_posting WHERE Kind = 'O' AND Target = 'JHMx.S_THSL';
-- once lark_bill_settled_shown is new:
INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid)
SELECT DISTINCT BillGuid, '' FROM lark_posting WHERE Kind = 'O' AND Target IN ('XSMx.S_THSL', 'JHMx.S_THSL');
