-- Framework tables of an account set: users, rights, modules, messages,
-- captions, the data dictionary, options, numbering, reports, files, log.
CREATE TABLE QmAccountinfo (
    CorpName nvarchar(100) NOT NULL DEFAULT '',
    MainTitle nvarchar(100) NOT NULL DEFAULT '',
    CorpAddress nvarchar(200) NOT NULL DEFAULT '',
    CorpTel nvarchar(50) NOT NULL DEFAULT '',
    Address nvarchar(200) NOT NULL DEFAULT '',
    LawPerson nvarchar(50) NOT NULL DEFAULT '',
    TaxNo nvarchar(50) NOT NULL DEFAULT '',
    Bank nvarchar(100) NOT NULL DEFAULT '',
    BankID nvarchar(50) NOT NULL DEFAULT '',
    Tel nvarchar(50) NOT NULL DEFAULT '',
    Fax nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE TABLE UserInfo (
    UserID nvarchar(20) NOT NULL PRIMARY KEY,
    UserName nvarchar(50) NOT NULL DEFAULT '',
    PassWord nvarchar(50) NOT NULL DEFAULT '',
    IsStop bit NOT NULL DEFAULT 0,
    IsAdmin bit NOT NULL DEFAULT 0,
    J_FkLos float NOT NULL DEFAULT 0,
    RgCkbh1 nvarchar(200) NOT NULL DEFAULT '',
    RgCkbh2 nvarchar(200) NOT NULL DEFAULT '',
    RgViewAllInven bit NOT NULL DEFAULT 1,
    RgViewAllXSOrder bit NOT NULL DEFAULT 1,
    RgViewAllKhdan bit NOT NULL DEFAULT 1,
    RgAreaType_Kh nvarchar(200) NOT NULL DEFAULT '',
    RgAreaType_Gys nvarchar(200) NOT NULL DEFAULT '',
    RgLbtype_Kh nvarchar(200) NOT NULL DEFAULT '',
    RgLbtype_Gys nvarchar(200) NOT NULL DEFAULT '',
    RgTaxType int NOT NULL DEFAULT 0,
    RgDiscountMin int NOT NULL DEFAULT 0,
    RgCkbh3 nvarchar(200) NOT NULL DEFAULT '',
    RgLbType_HpEdit nvarchar(200) NOT NULL DEFAULT '',
    RgHpcalctype nvarchar(20) NOT NULL DEFAULT '0',
    RgLbType_KhLimit nvarchar(200) NOT NULL DEFAULT '',
    RgViewAllKHVIP bit NOT NULL DEFAULT 1,
    RgUseAllKHVIP bit NOT NULL DEFAULT 1,
    RgDistTheLevel bit NOT NULL DEFAULT 0,
    RgAccName nvarchar(500) NOT NULL DEFAULT '',
    RgBillPrintQty int NOT NULL DEFAULT 0,
    RgViewBillDays int NOT NULL DEFAULT 0,
    RgViewBillAuditing int NOT NULL DEFAULT 0,
    RgViewPayBillXs bit NOT NULL DEFAULT 0,
    RgViewOtherBill bit NOT NULL DEFAULT 0,
    RgEditPayBillXs bit NOT NULL DEFAULT 0,
    RgAuditReSelf bit NOT NULL DEFAULT 0,
    BillXSPayEditDays int NOT NULL DEFAULT 0,
    TimeInsert datetime DEFAULT (getdate()),
    TimeUpdate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE UserPower (
    UserID nvarchar(20) NOT NULL,
    ModuleKey_ nvarchar(50) NOT NULL,
    PowerID nvarchar(50) NOT NULL,
    PowerName nvarchar(50) NOT NULL DEFAULT '',
    PowerName1028 nvarchar(50) NOT NULL DEFAULT '',
    PowerName1033 nvarchar(50) NOT NULL DEFAULT '',
    PowerName1036 nvarchar(50) NOT NULL DEFAULT '',
    PowerReadOnlyMx nvarchar(1000) NOT NULL DEFAULT '',
    IsChecked bit NOT NULL DEFAULT 0,
    IsNaviShow1 bit NOT NULL DEFAULT 0,
    TimeUpdate datetime,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()),
    PRIMARY KEY (UserID, ModuleKey_, PowerID)
);

CREATE TABLE QmModule (
    Key_ nvarchar(50) NOT NULL PRIMARY KEY,
    Parent nvarchar(50) NOT NULL DEFAULT '',
    Text nvarchar(100) NOT NULL DEFAULT '',
    Text1028 nvarchar(100) NOT NULL DEFAULT '',
    Text1033 nvarchar(100) NOT NULL DEFAULT '',
    Text1036 nvarchar(100) NOT NULL DEFAULT '',
    TypeTxt nvarchar(100) NOT NULL DEFAULT '',
    FormName nvarchar(100) NOT NULL DEFAULT '',
    RightType int NOT NULL DEFAULT 0,
    ModuleGroup int NOT NULL DEFAULT 0,
    StopUse bit NOT NULL DEFAULT 0,
    IsStaple bit NOT NULL DEFAULT 0,
    IsNaviRptShow bit NOT NULL DEFAULT 0,
    OrderNo int NOT NULL DEFAULT 0,
    verName nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE QmMessages (
    ObjID nvarchar(100) NOT NULL PRIMARY KEY,
    ObjC2052 nvarchar(1000) NOT NULL DEFAULT '',
    ObjC1028 nvarchar(1000) NOT NULL DEFAULT '',
    ObjC1033 nvarchar(1000) NOT NULL DEFAULT '',
    ObjC1036 nvarchar(1000) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE QmFormData (
    FormClass nvarchar(100) NOT NULL,
    ObjName nvarchar(100) NOT NULL,
    ObjClass nvarchar(100) NOT NULL DEFAULT '',
    ObjC2052 nvarchar(500) NOT NULL DEFAULT '',
    ObjH2052 nvarchar(500) NOT NULL DEFAULT '',
    ObjC1028 nvarchar(500) NOT NULL DEFAULT '',
    ObjC1033 nvarchar(500) NOT NULL DEFAULT '',
    ObjC1036 nvarchar(500) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()),
    PRIMARY KEY (FormClass, ObjName)
);

-- The data dictionary's catalogue: one row per table or view (QmDBInfo) and
-- one per column (QmDBStruInfo, DbSetIdenGuid = the table row's IdenGuid),
-- with captions; Col_FromDB names the catalogue column whose captions a
-- column shares.
CREATE TABLE QmDBInfo (
    DBNAME nvarchar(100) NOT NULL PRIMARY KEY,
    DBCAPTION nvarchar(100) NOT NULL DEFAULT '',
    DBCAPTION1028 nvarchar(100) NOT NULL DEFAULT '',
    DBCAPTION1033 nvarchar(100) NOT NULL DEFAULT '',
    DBTYPE nvarchar(50) NOT NULL DEFAULT '',
    DBMEMO nvarchar(500) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE QmDBStruInfo (
    DBName nvarchar(100) NOT NULL,
    Col_Name nvarchar(100) NOT NULL,
    Col_TypeName nvarchar(50) NOT NULL DEFAULT '',
    Col_Caption nvarchar(100) NOT NULL DEFAULT '',
    Col_Caption1028 nvarchar(100) NOT NULL DEFAULT '',
    Col_Caption1033 nvarchar(100) NOT NULL DEFAULT '',
    Col_Caption1036 nvarchar(100) NOT NULL DEFAULT '',
    DbSetIdenGuid uniqueidentifier,
    Col_ID int NOT NULL DEFAULT 0,
    Col_len int NOT NULL DEFAULT 0,
    Col_Prec int NOT NULL DEFAULT 0,
    Col_Scale int NOT NULL DEFAULT 0,
    Col_fromdb nvarchar(200) NOT NULL DEFAULT '',
    col_fromdbguid uniqueidentifier,
    Col_Fix bit NOT NULL DEFAULT 0,
    Col_Brow bit NOT NULL DEFAULT 0,
    Col_BrowSimp bit NOT NULL DEFAULT 0,
    Col_NotQuery bit NOT NULL DEFAULT 0,
    Col_VerName nvarchar(50) NOT NULL DEFAULT '',
    col_vclDatatype nvarchar(50) NOT NULL DEFAULT '',
    col_defname nvarchar(200) NOT NULL DEFAULT '',
    col_null bit NOT NULL DEFAULT 1,
    col_index int NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()),
    PRIMARY KEY (DBName, Col_Name)
);

-- Made with the catalogue above: an account set that gains it has its
-- catalogue filled from its data sets (server/store/DictionaryCatalogue.cpp),
-- a new one and, once, one made before.
CREATE TABLE lark_dictionary_catalogue (
    Done int NOT NULL DEFAULT 1
);

-- DBFormClass: the query window's class (empty: the base query window);
-- LinkRpt, LinkRptKeys: its linked queries and their key fields.
CREATE TABLE QmDBSetInfo (
    DbName nvarchar(100) NOT NULL PRIMARY KEY,
    DBCaption nvarchar(100) NOT NULL DEFAULT '',
    DBCaption1028 nvarchar(100) NOT NULL DEFAULT '',
    DBCaption1033 nvarchar(100) NOT NULL DEFAULT '',
    DBCaption1036 nvarchar(100) NOT NULL DEFAULT '',
    DBSQL ntext,
    VerName nvarchar(50) NOT NULL DEFAULT '',
    DBFormClass nvarchar(100) NOT NULL DEFAULT '',
    DBTYPE nvarchar(50) NOT NULL DEFAULT '',
    UserNotCanChang bit NOT NULL DEFAULT 0,
    LinkRpt nvarchar(500) NOT NULL DEFAULT '',
    LinkRptKeys nvarchar(500) NOT NULL DEFAULT '',
    LinkRagObject nvarchar(100) NOT NULL DEFAULT '',
    DispRagField nvarchar(100) NOT NULL DEFAULT '',
    FROMDB nvarchar(500) NOT NULL DEFAULT '',
    DBMEMO ntext,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE QmDBSetStru (
    DBName nvarchar(100) NOT NULL,
    Col_ID int NOT NULL DEFAULT 0,
    Col_Type nvarchar(20) NOT NULL DEFAULT '',
    Col_Name nvarchar(100) NOT NULL,
    Col_TypeName nvarchar(50) NOT NULL DEFAULT '',
    Col_TableName nvarchar(100) NOT NULL DEFAULT '',
    Col_FieldName nvarchar(100) NOT NULL DEFAULT '',
    Col_Caption nvarchar(100) NOT NULL DEFAULT '',
    Col_Caption1028 nvarchar(100) NOT NULL DEFAULT '',
    Col_Caption1033 nvarchar(100) NOT NULL DEFAULT '',
    Col_Caption1036 nvarchar(100) NOT NULL DEFAULT '',
    Col_CaptionUser nvarchar(100) NOT NULL DEFAULT '',
    Col_Fix bit NOT NULL DEFAULT 0,
    Col_VisibleInGrid bit NOT NULL DEFAULT 1,
    Col_VisibleInEdit bit NOT NULL DEFAULT 1,
    Col_VisibleSys bit NOT NULL DEFAULT 1,
    Col_IsHideDup bit NOT NULL DEFAULT 0,
    Col_IsHideDupKeys nvarchar(200) NOT NULL DEFAULT '',
    Col_CalcPack bit NOT NULL DEFAULT 0,
    Col_Readonly bit NOT NULL DEFAULT 0,
    Col_Width int NOT NULL DEFAULT 80,
    Col_CalcType nvarchar(20) NOT NULL DEFAULT '',
    Col_PickList nvarchar(1000) NOT NULL DEFAULT '',
    Col_Picklist1028 nvarchar(1000) NOT NULL DEFAULT '',
    Col_Picklist1033 nvarchar(1000) NOT NULL DEFAULT '',
    Col_Picklist1036 nvarchar(1000) NOT NULL DEFAULT '',
    Col_KeyList nvarchar(1000) NOT NULL DEFAULT '',
    Col_LinkField nvarchar(200) NOT NULL DEFAULT '',
    Col_MoveWay nvarchar(60) NOT NULL DEFAULT '',
    VerName nvarchar(50) NOT NULL DEFAULT '',
    DbSetIdenGuid uniqueidentifier,
    Col_Complex bit NOT NULL DEFAULT 0,
    Col_SysCol bit NOT NULL DEFAULT 0,
    Col_VerName nvarchar(50) NOT NULL DEFAULT '',
    col_fromdb nvarchar(200) NOT NULL DEFAULT '',
    lookupdataset nvarchar(100) NOT NULL DEFAULT '',
    lookupkeyfield nvarchar(100) NOT NULL DEFAULT '',
    lookupkeys nvarchar(100) NOT NULL DEFAULT '',
    lookupresultfield nvarchar(100) NOT NULL DEFAULT '',
    col_userevent nvarchar(100) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()),
    PRIMARY KEY (DBName, Col_Name)
);

-- Col_GroupCase: the fields a "分类汇总" choice of the condition sums per category.
CREATE TABLE QmDBSetQuery (
    DBNAME nvarchar(100) NOT NULL,
    Col_Index int NOT NULL DEFAULT 0,
    Col_ProjectName nvarchar(50) NOT NULL DEFAULT 'Default',
    Col_Caption nvarchar(100) NOT NULL DEFAULT '',
    Col_Caption1028 nvarchar(100) NOT NULL DEFAULT '',
    Col_Caption1033 nvarchar(100) NOT NULL DEFAULT '',
    Col_Caption1036 nvarchar(100) NOT NULL DEFAULT '',
    Col_CaptionUser nvarchar(100) NOT NULL DEFAULT '',
    Col_Field nvarchar(100) NOT NULL,
    Col_FieldType nvarchar(50) NOT NULL DEFAULT '',
    Col_QryType nvarchar(20) NOT NULL DEFAULT '',
    Col_Quick bit NOT NULL DEFAULT 0,
    Col_Level smallint NOT NULL DEFAULT 0,
    Col_ISOR bit NOT NULL DEFAULT 0,
    Col_PickList nvarchar(1000) NOT NULL DEFAULT '',
    Col_PickList1028 nvarchar(1000) NOT NULL DEFAULT '',
    Col_PickList1033 nvarchar(1000) NOT NULL DEFAULT '',
    Col_PickList1036 nvarchar(1000) NOT NULL DEFAULT '',
    Col_KeyList nvarchar(1000) NOT NULL DEFAULT '',
    Col_ControlType nvarchar(50) NOT NULL DEFAULT '',
    Col_VisibleSys bit NOT NULL DEFAULT 1,
    Col_Visible bit NOT NULL DEFAULT 1,
    Col_Text nvarchar(200) NOT NULL DEFAULT '',
    Col_Value nvarchar(200) NOT NULL DEFAULT '',
    UserNotCanChang bit NOT NULL DEFAULT 0,
    UserNotCanChang2 bit NOT NULL DEFAULT 0,
    Col_GroupCase nvarchar(200) NOT NULL DEFAULT '',
    VerName nvarchar(50) NOT NULL DEFAULT '',
    DbSetIdenGuid uniqueidentifier,
    Col_Fromdbguid uniqueidentifier,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

-- A dictionary row written without its owner's key (the starting rows a new folder gets, a script)
-- takes the key of the definition of its name; rows of folders made before
-- the key existed take it here too.
CREATE TRIGGER QmDBSetStru_owner AFTER INSERT ON QmDBSetStru WHEN new.DbSetIdenGuid IS NULL
BEGIN
    UPDATE QmDBSetStru SET DbSetIdenGuid = (SELECT i.IdenGuid FROM QmDBSetInfo i WHERE i.DbName = new.DBName)
    WHERE rowid = new.rowid;
END;

CREATE TRIGGER QmDBSetQuery_owner AFTER INSERT ON QmDBSetQuery WHEN new.DbSetIdenGuid IS NULL
BEGIN
    UPDATE QmDBSetQuery SET DbSetIdenGuid = (SELECT i.IdenGuid FROM QmDBSetInfo i WHERE i.DbName = new.DBNAME)
    WHERE rowid = new.rowid;
END;

CREATE TRIGGER QmDBStruInfo_owner AFTER INSERT ON QmDBStruInfo WHEN new.DbSetIdenGuid IS NULL
BEGIN
    UPDATE QmDBStruInfo SET DbSetIdenGuid = (SELECT i.IdenGuid FROM QmDBInfo i WHERE i.DBNAME = new.DBName)
    WHERE rowid = new.rowid;
END;

UPDATE QmDBSetStru SET DbSetIdenGuid = (SELECT i.IdenGuid FROM QmDBSetInfo i WHERE i.DbName = QmDBSetStru.DBName)
WHERE DbSetIdenGuid IS NULL;
UPDATE QmDBSetQuery SET DbSetIdenGuid = (SELECT i.IdenGuid FROM QmDBSetInfo i WHERE i.DbName = QmDBSetQuery.DBNAME)
WHERE DbSetIdenGuid IS NULL;

CREATE TABLE QmAccountOption (
    OptionName nvarchar(200) NOT NULL,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    OptionValue nvarchar(4000),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()),
    PRIMARY KEY (OptionName, zdrbh)
);

CREATE TABLE No_BillID (
    BillName nvarchar(100) NOT NULL DEFAULT '',
    BillNaID smallint NOT NULL,
    BillTable nvarchar(100) NOT NULL DEFAULT '',
    BZTXT nvarchar(100) NOT NULL DEFAULT '',
    BZTXT1028 nvarchar(100) NOT NULL DEFAULT '',
    BZTXT1033 nvarchar(100) NOT NULL DEFAULT '',
    BZTXT1036 nvarchar(100) NOT NULL DEFAULT '',
    BillOkLevel int NOT NULL DEFAULT 0,
    JeLosType int NOT NULL DEFAULT 0,
    NoState int NOT NULL DEFAULT 0,
    BillNoCkbh nvarchar(20) NOT NULL DEFAULT '',
    BillNoLeft2 nvarchar(10) NOT NULL DEFAULT '',
    BillNoLinkCkbh bit NOT NULL DEFAULT 0,
    BillNoItembh bit NOT NULL DEFAULT 0,
    BillNoTaxType bit NOT NULL DEFAULT 0,
    DateMode nvarchar(20) NOT NULL DEFAULT 'yyyyMMdd',
    DateSepa nvarchar(5) NOT NULL DEFAULT '',
    BillNoSepa nvarchar(5) NOT NULL DEFAULT '',
    BillNoLen nvarchar(10) NOT NULL DEFAULT '0001',
    BillNoSample nvarchar(50) NOT NULL DEFAULT '',
    BillScpc bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()),
    PRIMARY KEY (BillNaID, BillNoCkbh)
);
-- Every new bill looks up its kind's numbering by its name.
CREATE INDEX No_BillID_BillName ON No_BillID (BillName, BillNoCkbh);

-- The server's own: the last number given to each prefix of a bill table's
-- numbers, taken in the transaction that saves the bill.
CREATE TABLE lark_bill_numbers (
    BillTable nvarchar(100) NOT NULL,
    Prefix nvarchar(100) NOT NULL,
    LastNo bigint NOT NULL DEFAULT 0,
    PRIMARY KEY (BillTable, Prefix)
);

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

-- A list window's templates once took their rows from the bills' line set,
-- which a list does not print: rewritten to the list's rows once.
CREATE TABLE lark_report_list_rows (
    Done int NOT NULL DEFAULT 1
);
-- once lark_report_list_rows is new:
UPDATE QmSysReport SET RptMemo2 = lark_list_rows(RptMemo2)
WHERE RptMemo2 IS NOT NULL AND RptType LIKE 'Item%';

CREATE TABLE QmFiles (
    LinkModule nvarchar(100) NOT NULL DEFAULT '',
    LinkGuid uniqueidentifier NOT NULL,
    FileIndex int NOT NULL DEFAULT 0,
    FileName nvarchar(260) NOT NULL DEFAULT '',
    FilePath nvarchar(260) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    UserID nvarchar(20) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

-- The pictures of a record (goods, staff) are its linked files.
CREATE VIEW HpdanPic AS
SELECT LinkGuid AS HPGUID, LinkModule, FileIndex, FileName, FilePath, TimeInsert, UserID, IdenCol, IdenGuid
FROM QmFiles;

-- The operation log written by the log service and by bill saves.
CREATE TABLE QmSysLog (
    LogTime datetime NOT NULL DEFAULT (getdate()),
    LogDesc nvarchar(1000) NOT NULL DEFAULT '',
    LogType nvarchar(50) NOT NULL DEFAULT '',
    LogModule nvarchar(100) NOT NULL DEFAULT '',
    BillNo nvarchar(50) NOT NULL DEFAULT '',
    LinkGuid nvarchar(38) NOT NULL DEFAULT '',
    ActionTask nvarchar(100) NOT NULL DEFAULT '',
    UserID nvarchar(20) NOT NULL DEFAULT '',
    HostName nvarchar(100) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE TABLE QmBalance (
    NDate datetime NOT NULL,
    Remark nvarchar(200) NOT NULL DEFAULT '',
    UserID nvarchar(20) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

-- The programs of the main window's tools menu; an empty WorkingDir starts
-- the program in its own folder.
CREATE TABLE QmTools (
    ProgramFile nvarchar(260) NOT NULL DEFAULT '',
    ProgramName nvarchar(100) NOT NULL DEFAULT '',
    WorkingDir nvarchar(260) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

-- once QmTools.ProgramFile is new:
UPDATE QmTools SET ProgramFile = ToolPath, ProgramName = ToolName WHERE ProgramFile = '';

-- Days: how far ahead of the working date a warning kind (DBType, the tag of
-- its quick-warning item) looks.
CREATE TABLE QmWarnSet (
    DBType nvarchar(50) NOT NULL DEFAULT '',
    Days int NOT NULL DEFAULT 0,
    WarnName nvarchar(100) NOT NULL DEFAULT '',
    WarnSQL ntext,
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
