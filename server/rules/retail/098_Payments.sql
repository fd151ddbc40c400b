-- The journal of mobile payments: one row per attempt, written before the
-- payment service is asked, so that a payment it accepted is found again
-- after the till stops (LinkGuid: the settlement line or top-up it pays;
-- BillNo: the merchant's order number of every call about the attempt).
-- No card password or token is ever kept here.
CREATE TABLE QmPayment (
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY,
    LinkGuid nvarchar(38) NOT NULL DEFAULT '',
    BillNo nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime NOT NULL DEFAULT (getdate()),
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    PayType nvarchar(10) NOT NULL DEFAULT '',
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    Merchant_No nvarchar(50) NOT NULL DEFAULT '',
    Terminal_ID nvarchar(50) NOT NULL DEFAULT '',
    out_trade_no nvarchar(64) NOT NULL DEFAULT '',
    PayState nvarchar(10) NOT NULL DEFAULT '',
    PayMsg nvarchar(200) NOT NULL DEFAULT '',
    PayCancel bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1)
);
CREATE INDEX QmPayment_Link ON QmPayment (LinkGuid);
CREATE INDEX QmPayment_Open ON QmPayment (zdrbh, PayCancel);
