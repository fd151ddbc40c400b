-- The sales prices a customer was given (steps of kind P), latest last: the
-- latest is one step back from the end of its customer, goods and unit,
-- however many deliveries priced them before. Posting dates each step by its
-- delivery (in its stored form, ordered as the delivery's date column orders);
-- a delivery moved to another day posts again.
CREATE INDEX lark_posting_LastPrice ON lark_posting (Target, Hpbh, Scpc, SaleDate COLLATE LARKDATE) WHERE Kind = 'P';

-- once lark_posting.SaleDate is new:
UPDATE lark_posting SET SaleDate = (SELECT NDate FROM XS WHERE XS.IdenGuid = lark_posting.BillGuid) WHERE Kind = 'P';
-- once lark_posting.SaleDate is new:
DROP INDEX IF EXISTS lark_posting_Price;
