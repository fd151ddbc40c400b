-- The delivery addresses of a customer beyond the main one (address number
-- AddrBh per customer, LinkGuid = the customer's IdenGuid), which orders
-- offer by number.
CREATE TABLE IF NOT EXISTS KhdanAddr (
    LinkGuid uniqueidentifier,
    AddrBh nvarchar(20) NOT NULL DEFAULT '',
    Address nvarchar(200) NOT NULL DEFAULT '',
    Lxr nvarchar(50) NOT NULL DEFAULT '',
    Tel nvarchar(50) NOT NULL DEFAULT '',
    Fax nvarchar(50) NOT NULL DEFAULT '',
    SJ nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX IF NOT EXISTS KhdanAddr_Link ON KhdanAddr (LinkGuid, AddrBh);

