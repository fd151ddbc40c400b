-- The latest purchase of each goods: the supplier, date and price of the last
-- line of the latest posted purchase receipt (ISOK set, not void) that has it,
-- kept by posting so that the price pop-up reads one row however many
-- receipts the goods has had. BillCol and LineCol: the receipt's and the
-- line's IdenCol, which order receipts of one day and lines of one receipt.
CREATE TABLE lark_last_purchase (
    Hpbh nvarchar(30) NOT NULL PRIMARY KEY,
    BillGuid uniqueidentifier NOT NULL,
    NDate datetime NOT NULL,
    BillCol int NOT NULL,
    LineCol int NOT NULL,
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    D_DJ numeric(18,4) NOT NULL DEFAULT 0
);
CREATE INDEX lark_last_purchase_Bill ON lark_last_purchase (BillGuid);
-- once lark_last_purchase is new:
INSERT OR REPLACE INTO lark_last_purchase (Hpbh, BillGuid, NDate, BillCol, LineCol, ItemBh, D_DJ)
SELECT Hpbh, BillGuid, NDate, BillCol, LineCol, ItemBh, D_DJ FROM (
    SELECT m.Hpbh, j.IdenGuid AS BillGuid, j.NDate, j.IdenCol AS BillCol, m.IdenCol AS LineCol, j.ItemBh, m.D_DJ,
           row_number() OVER (PARTITION BY m.Hpbh ORDER BY j.NDate DESC, j.IdenCol DESC, m.IdenCol DESC) AS n
    FROM JHMx m JOIN JH j ON j.IdenGuid = m.BillGuid
    WHERE j.ISOK = 1 AND j.UserVoid = '' AND m.Hpbh <> '')
WHERE n = 1;
