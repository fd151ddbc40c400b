-- The catalogue of account sets, attached to every account set as AccMaster.
CREATE TABLE AccountInfo (
    DataName nvarchar(50) NOT NULL PRIMARY KEY,
    AcName nvarchar(100) NOT NULL DEFAULT '',
    Acremark nvarchar(200) NOT NULL DEFAULT '',
    UserCheck int NOT NULL DEFAULT 0,
    AcServer nvarchar(100) NOT NULL DEFAULT '',
    VerName nvarchar(50) NOT NULL DEFAULT '',
    Company nvarchar(100) NOT NULL DEFAULT '',
    CompanyID nvarchar(50) NOT NULL DEFAULT '',
    BuildTime datetime DEFAULT (getdate()),
    SyncMyShop bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- What the client reads as Master.dbo.SysDataBases: one row per database file
-- of the data folder, the file name relative to that folder.
CREATE TABLE SysDataBases (
    Name nvarchar(128) NOT NULL PRIMARY KEY,
    FileName nvarchar(260) NOT NULL
);

-- Report templates shared by every account set that does not keep its own.
CREATE TABLE QmSysReport (
    RptType nvarchar(100) NOT NULL,
    RptName nvarchar(100) NOT NULL,
    RptOrder nvarchar(200) NOT NULL DEFAULT '',
    RptDefa bit NOT NULL DEFAULT 0,
    RptLangId int NOT NULL DEFAULT 0,
    RptVerName nvarchar(50) NOT NULL DEFAULT '',
    RptBuildName nvarchar(20) NOT NULL DEFAULT '',
    RptBuildTime datetime,
    RptEditName nvarchar(20) NOT NULL DEFAULT '',
    RptEditTime datetime,
    RptMemo2 image,
    sysrpt bit NOT NULL DEFAULT 0,
    RptCustom bit NOT NULL DEFAULT 0,
    RptUser nvarchar(20) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

-- Stored print templates once added the lines' quantities into one total
-- whatever their units; they print the bill's own quantity total instead,
-- rewritten once when a folder gains this table (the production bills'
-- templates count in one unit and keep theirs).
CREATE TABLE lark_report_qty_totals (
    Done int NOT NULL DEFAULT 1
);
-- once lark_report_qty_totals is new:
UPDATE QmSysReport SET RptMemo2 = lark_bill_qty_total(RptMemo2)
WHERE RptMemo2 IS NOT NULL AND RptType NOT LIKE 'BillPe%';

-- The goods and customer lists' templates once took their rows from the
-- bills' line set, which a list window does not print: their preview
-- stopped. Rewritten to the list's rows once when a folder gains this table.
CREATE TABLE lark_report_list_rows (
    Done int NOT NULL DEFAULT 1
);
-- once lark_report_list_rows is new:
UPDATE QmSysReport SET RptMemo2 = lark_list_rows(RptMemo2)
WHERE RptMemo2 IS NOT NULL AND RptType LIKE 'Item%';

-- Templates the account sets copy from: the goods categories of a trade,
-- offered to a goods category tree that lacks them, and the barcode library
-- a new goods record fills its name, model and unit from.
CREATE TABLE HpTypeTemp (
    Key_ nvarchar(50) NOT NULL PRIMARY KEY,
    Parent nvarchar(50) NOT NULL DEFAULT 'O_',
    Text nvarchar(100) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1)
);

CREATE TABLE HpdanTemp (
    UnitBarcode nvarchar(30) NOT NULL PRIMARY KEY,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Hpmc nvarchar(100) NOT NULL DEFAULT '',
    Ggxh nvarchar(100) NOT NULL DEFAULT '',
    HpUnit nvarchar(20) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1)
);
