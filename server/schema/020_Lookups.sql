-- The shared lookup lists every session loads at login.
CREATE TABLE Item_HpBrand (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(100) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- Remark phrases: ObjectName ties a phrase to one column (form.dataset.field,
-- or alias.field), '' to the bills' remark box; ISMX marks the phrases of
-- bill lines. Phrases typed in the phrase dialog get a generated code.
CREATE TABLE Item_Memo (
    ItemBh nvarchar(40) NOT NULL DEFAULT (newid()) PRIMARY KEY,
    ItemName nvarchar(200) NOT NULL DEFAULT '',
    MemoType nvarchar(50) NOT NULL DEFAULT '',
    ObjectName nvarchar(100) NOT NULL DEFAULT '',
    MemoText nvarchar(200) NOT NULL DEFAULT '',
    ISMX bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE PosBillPages (
    PageName nvarchar(50) NOT NULL PRIMARY KEY,
    PageWidth int NOT NULL DEFAULT 0,
    PageHeight int NOT NULL DEFAULT 0,
    BillPageType int NOT NULL DEFAULT 0,
    LineCharNum int NOT NULL DEFAULT 32,
    PageHeader1 nvarchar(200) NOT NULL DEFAULT '',
    PageHeader2 nvarchar(200) NOT NULL DEFAULT '',
    PageHeader3 nvarchar(200) NOT NULL DEFAULT '',
    DataBand1 nvarchar(200) NOT NULL DEFAULT '',
    DataBand2 nvarchar(200) NOT NULL DEFAULT '',
    DataBand3 nvarchar(200) NOT NULL DEFAULT '',
    DataBandColor nvarchar(200) NOT NULL DEFAULT '',
    DataSum1 nvarchar(200) NOT NULL DEFAULT '',
    DataSum2 nvarchar(200) NOT NULL DEFAULT '',
    DataSum3 nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE CkType (
    Key_ nvarchar(20) NOT NULL PRIMARY KEY,
    Text nvarchar(100) NOT NULL DEFAULT '',
    Parent nvarchar(20) NOT NULL DEFAULT 'O_',
    CkType int NOT NULL DEFAULT 0,
    BillNoType nvarchar(10) NOT NULL DEFAULT '',
    DefaID int NOT NULL DEFAULT 0,
    DefaPOSID int NOT NULL DEFAULT 0,
    DefaSPay nvarchar(50) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    TypeTxt nvarchar(100) NOT NULL DEFAULT '',
    DefaPrice nvarchar(10) NOT NULL DEFAULT '0',
    DefaZk numeric(18,2) NOT NULL DEFAULT 0,
    CkCostType bit NOT NULL DEFAULT 0,
    IsPriAccount bit NOT NULL DEFAULT 0,
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    ProfitRate numeric(18,4) NOT NULL DEFAULT 0,
    ClientageType int NOT NULL DEFAULT 0,
    CheckReceive bit NOT NULL DEFAULT 0,
    IsSend bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE RydanMx (
    Rybh nvarchar(20) NOT NULL PRIMARY KEY,
    Rymc nvarchar(50) NOT NULL DEFAULT '',
    Dept nvarchar(20) NOT NULL DEFAULT '',
    IsSales int NOT NULL DEFAULT 0,
    Job nvarchar(50) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    RyDept nvarchar(50) NOT NULL DEFAULT '',
    RyDeptText nvarchar(100) NOT NULL DEFAULT '',
    BasicWage numeric(18,2) NOT NULL DEFAULT 0,
    BasicWorkTime numeric(18,4) NOT NULL DEFAULT 0,
    StopDate datetime,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE Item_Size (
    SizeBh nvarchar(20) NOT NULL PRIMARY KEY,
    SizeName nvarchar(50) NOT NULL DEFAULT '',
    SizeOrder int NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE Item_HpSex (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE Item_HpRange (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- Sale types: ZK is the discount a bill of the type takes; DefaID marks
-- the type new bills start with; BackHint shows its sales when goods come back.
CREATE TABLE Item_XSType (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    DefaID bit NOT NULL DEFAULT 0,
    BackHint bit NOT NULL DEFAULT 0,
    UID nvarchar(50) NOT NULL DEFAULT '',
    pp_spid nvarchar(50) NOT NULL DEFAULT '',
    pp_SECKEY nvarchar(500) NOT NULL DEFAULT '',
    pp_token nvarchar(500) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- The marketplace key and token of a sale type are kept scrambled under the
-- type's code, as a settlement account's token is under its merchant number;
-- only the marketplace client unscrambles them, to sign its calls. A folder
-- that kept them in clear has them scrambled once, when it gains this table.
CREATE TABLE lark_marketplace_keys_scrambled (
    Done int NOT NULL DEFAULT 1
);
-- once lark_marketplace_keys_scrambled is new:
UPDATE Item_XSType
SET pp_SECKEY = CASE WHEN pp_SECKEY <> '' THEN lark_scramble(pp_SECKEY, ItemBh) ELSE pp_SECKEY END,
    pp_token = CASE WHEN pp_token <> '' THEN lark_scramble(pp_token, ItemBh) ELSE pp_token END
WHERE ItemBh <> '';

CREATE TABLE PosPC (
    PsName nvarchar(50) NOT NULL PRIMARY KEY,
    IsUseBalance bit NOT NULL DEFAULT 0,
    BalanceLeft2 nvarchar(10) NOT NULL DEFAULT '',
    BalanceBarcodeLength int NOT NULL DEFAULT 0,
    BalanceFType int NOT NULL DEFAULT 0,
    PSMachName nvarchar(50) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    PSUniPayID nvarchar(50) NOT NULL DEFAULT '',
    PrintCount int NOT NULL DEFAULT 1,
    PrintNeed bit NOT NULL DEFAULT 0,
    FkLosType int NOT NULL DEFAULT 0,
    fkMaxSing numeric(18,2) NOT NULL DEFAULT 0,
    IsNotJhUnXs bit NOT NULL DEFAULT 0,
    ThIsAllow bit NOT NULL DEFAULT 0,
    ThIsAutoLos bit NOT NULL DEFAULT 0,
    ThIsDetail bit NOT NULL DEFAULT 0,
    IsDnsjMsg bit NOT NULL DEFAULT 0,
    IsPrintRagDetail bit NOT NULL DEFAULT 0,
    IsNeedSales bit NOT NULL DEFAULT 0,
    IsMinusStockHint bit NOT NULL DEFAULT 0,
    IsCheckPassword bit NOT NULL DEFAULT 0,
    CheckOutButton int NOT NULL DEFAULT 0,
    DePosFkfs nvarchar(50) NOT NULL DEFAULT '',
    FkfsNeed bit NOT NULL DEFAULT 0,
    IsShopDisFirst bit NOT NULL DEFAULT 0,
    IsVipCardNeedRegi bit NOT NULL DEFAULT 0,
    StopJf1 bit NOT NULL DEFAULT 0,
    offlineDownDay int NOT NULL DEFAULT 0,
    offlineIsNeedDown bit NOT NULL DEFAULT 0,
    offlineIsStarDown bit NOT NULL DEFAULT 0,
    offlineUpdateConnMax int NOT NULL DEFAULT 0,
    PsMainTitle nvarchar(100) NOT NULL DEFAULT '',
    IsBlackMon bit NOT NULL DEFAULT 0,
    PrintType int NOT NULL DEFAULT 0,
    IsPrintNow bit NOT NULL DEFAULT 0,
    isknife bit NOT NULL DEFAULT 0,
    PrintPort nvarchar(10) NOT NULL DEFAULT '',
    IsPrintTitleFirst bit NOT NULL DEFAULT 0,
    ClientDispType int NOT NULL DEFAULT 0,
    ClientDispPort int NOT NULL DEFAULT 0,
    CashBoxType int NOT NULL DEFAULT 0,
    CashBoxCommand nvarchar(100) NOT NULL DEFAULT '',
    ScreenExt bit NOT NULL DEFAULT 0,
    PicturePath nvarchar(260) NOT NULL DEFAULT '',
    PictureShowTime int NOT NULL DEFAULT 5,
    PicturePay nvarchar(260) NOT NULL DEFAULT '',
    BillPageType int NOT NULL DEFAULT 58,
    BillTitle1 nvarchar(100) NOT NULL DEFAULT '',
    BillTitle2 nvarchar(100) NOT NULL DEFAULT '',
    BillTitle3 nvarchar(100) NOT NULL DEFAULT '',
    IsZoomTitle bit NOT NULL DEFAULT 0,
    BillFoot1 nvarchar(100) NOT NULL DEFAULT '',
    BillFoot2 nvarchar(100) NOT NULL DEFAULT '',
    BillFoot3 nvarchar(100) NOT NULL DEFAULT '',
    BillFoot4 nvarchar(100) NOT NULL DEFAULT '',
    PrintBlankBrow int NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE Item_TelType (
    Itembh nvarchar(50) NOT NULL PRIMARY KEY,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE QmSMSTmp (
    FormName nvarchar(100) NOT NULL DEFAULT '',
    ActionType nvarchar(50) NOT NULL DEFAULT '',
    MsgText nvarchar(500) NOT NULL DEFAULT '',
    ActionMobile nvarchar(200) NOT NULL DEFAULT '',
    ActionTask nvarchar(100) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE TABLE Item_Color (
    ColorBh nvarchar(20) NOT NULL PRIMARY KEY,
    ColorName nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE Item_ColorGroup (
    GroupBh nvarchar(20) NOT NULL PRIMARY KEY,
    GroupName nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE Item_ColorGroupMx (
    GroupBh nvarchar(20) NOT NULL,
    ColorBh nvarchar(20) NOT NULL,
    ColorOrder int NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()),
    PRIMARY KEY (GroupBh, ColorBh)
);

CREATE TABLE Item_SizeGroup (
    GroupBh nvarchar(20) NOT NULL PRIMARY KEY,
    GroupName nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- S_Qty: the share of a size when a colour is filled at once, 0 for one
-- share; BZ_Size: a note shown under the name of the size in the matrix.
CREATE TABLE Item_SizeGroupMx (
    GroupBh nvarchar(20) NOT NULL,
    SizeBh nvarchar(20) NOT NULL,
    SizeOrder int NOT NULL DEFAULT 0,
    S_Qty numeric(18,4) NOT NULL DEFAULT 0,
    BZ_Size nvarchar(100) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()),
    PRIMARY KEY (GroupBh, SizeBh)
);

CREATE TABLE Item_Dept (
    Key_ nvarchar(20) NOT NULL PRIMARY KEY,
    Text nvarchar(100) NOT NULL DEFAULT '',
    Parent nvarchar(20) NOT NULL DEFAULT '',
    TypeTxt nvarchar(100) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    DeptType int NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE Item_FkFs (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    AccName nvarchar(50) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- Settlement and payment accounts.
CREATE TABLE Item_Account (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    AccType int NOT NULL DEFAULT 0,
    Getback bit NOT NULL DEFAULT 0,
    Merchant_No nvarchar(50) NOT NULL DEFAULT '',
    Terminal_ID nvarchar(50) NOT NULL DEFAULT '',
    Access_token nvarchar(500) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    AccCreateTime datetime,
    J_QCJE numeric(18,2) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE Item_bzdw (
    ItemName nvarchar(20) NOT NULL DEFAULT '' PRIMARY KEY,
    DefaId int NOT NULL DEFAULT 0,
    dwtxt nvarchar(20) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);
-- The goods windows read a unit as dwtxt, the unit list edits ItemName: the
-- two stay one name, whichever is written (ItemName when both are).
CREATE TRIGGER Item_bzdw_dwtxt_add AFTER INSERT ON Item_bzdw
WHEN new.dwtxt <> new.ItemName
BEGIN
    UPDATE Item_bzdw SET ItemName = CASE WHEN new.ItemName = '' THEN new.dwtxt ELSE new.ItemName END,
                         dwtxt = CASE WHEN new.ItemName = '' THEN new.dwtxt ELSE new.ItemName END
    WHERE ItemName = new.ItemName;
END;
CREATE TRIGGER Item_bzdw_name_set AFTER UPDATE OF ItemName ON Item_bzdw
WHEN new.dwtxt <> new.ItemName
BEGIN
    UPDATE Item_bzdw SET dwtxt = new.ItemName WHERE ItemName = new.ItemName;
END;
CREATE TRIGGER Item_bzdw_dwtxt_set AFTER UPDATE OF dwtxt ON Item_bzdw
WHEN new.dwtxt <> new.ItemName AND old.ItemName = new.ItemName
BEGIN
    UPDATE Item_bzdw SET ItemName = new.dwtxt WHERE ItemName = new.ItemName;
END;
-- once Item_bzdw.dwtxt is new:
UPDATE Item_bzdw SET dwtxt = ItemName;

CREATE VIEW vItem_ColorGroupMx AS
SELECT m.GroupBh, g.GroupName AS ColorGroupName, m.ColorBh, c.ColorName, m.ColorOrder, m.IdenCol, m.IdenGuid
FROM Item_ColorGroupMx m
JOIN Item_ColorGroup g ON g.GroupBh = m.GroupBh
JOIN Item_Color c ON c.ColorBh = m.ColorBh;

CREATE VIEW vItem_SizeGroupMx AS
SELECT m.GroupBh, g.GroupName AS SizeGroupName, m.SizeBh, s.SizeName, m.SizeOrder, m.S_Qty, m.BZ_Size, m.IdenCol, m.IdenGuid
FROM Item_SizeGroupMx m
JOIN Item_SizeGroup g ON g.GroupBh = m.GroupBh
JOIN Item_Size s ON s.SizeBh = m.SizeBh;

-- The colours and sizes of each group with their column in the colour/size
-- matrix (ColID, from 1), as the client's label and matrix SQL joins them.
-- A colour has no second code of its own: ColorBh2 is read as empty.
CREATE VIEW HPColorGroupEx AS
SELECT m.GroupBh, g.GroupName AS ColorGroupName, m.ColorBh, c.ColorName, m.ColorOrder AS ColID, '' AS ColorBh2
FROM Item_ColorGroupMx m
JOIN Item_ColorGroup g ON g.GroupBh = m.GroupBh
JOIN Item_Color c ON c.ColorBh = m.ColorBh;

CREATE VIEW HPSizeGroupEx AS
SELECT m.GroupBh, g.GroupName AS SizeGroupName, m.SizeBh, s.SizeName, '' AS BZ_Size, m.SizeOrder AS ColID
FROM Item_SizeGroupMx m
JOIN Item_SizeGroup g ON g.GroupBh = m.GroupBh
JOIN Item_Size s ON s.SizeBh = m.SizeBh;

-- The shape of the colour-by-size matrix of a bill line (size captions and one
-- row per colour). The client fills the matrix in memory; the table stays empty.
CREATE TABLE RagEditC (
    RowType int NOT NULL DEFAULT 0,
    BillMxGuid nvarchar(100) NOT NULL DEFAULT '',
    BillGuid nvarchar(100) NOT NULL DEFAULT '',
    ColID nvarchar(10) NOT NULL DEFAULT '',
    ColName nvarchar(50) NOT NULL DEFAULT '',
    ColId2 nvarchar(10) NOT NULL DEFAULT '',
    c_Col1 nvarchar(20) NOT NULL DEFAULT '',
    c_Col2 nvarchar(20) NOT NULL DEFAULT '',
    c_Col3 nvarchar(20) NOT NULL DEFAULT '',
    c_Col4 nvarchar(20) NOT NULL DEFAULT '',
    c_Col5 nvarchar(20) NOT NULL DEFAULT '',
    c_Col6 nvarchar(20) NOT NULL DEFAULT '',
    c_Col7 nvarchar(20) NOT NULL DEFAULT '',
    c_Col8 nvarchar(20) NOT NULL DEFAULT '',
    c_Col9 nvarchar(20) NOT NULL DEFAULT '',
    c_Col10 nvarchar(20) NOT NULL DEFAULT '',
    c_Col11 nvarchar(20) NOT NULL DEFAULT '',
    c_Col12 nvarchar(20) NOT NULL DEFAULT '',
    c_Col13 nvarchar(20) NOT NULL DEFAULT '',
    c_Col14 nvarchar(20) NOT NULL DEFAULT '',
    c_Col15 nvarchar(20) NOT NULL DEFAULT '',
    c_Col16 nvarchar(20) NOT NULL DEFAULT '',
    c_Col17 nvarchar(20) NOT NULL DEFAULT '',
    c_Col18 nvarchar(20) NOT NULL DEFAULT '',
    c_Col19 nvarchar(20) NOT NULL DEFAULT '',
    c_Col20 nvarchar(20) NOT NULL DEFAULT '',
    s_ColSum numeric(13,2) NOT NULL DEFAULT 0
);

-- Ways goods travel to the customer (truck, courier, ...), offered on deliveries.
CREATE TABLE Item_TransportType (
    Itembh nvarchar(50) NOT NULL PRIMARY KEY,
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- The firm's vehicles, by plate number. Account sets made before the list
-- had its table get its data set and columns with it.
CREATE TABLE Item_Car (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(100) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);
-- once Item_Car is new:
INSERT INTO QmDBSetInfo (DbName, DBCaption, DBCaption1028, DBCaption1033, DBCaption1036, DBSQL)
SELECT 'Item_Car', '车辆资料', '車輛資料', 'Vehicles', 'Véhicules', 'Select * from Item_Car'
WHERE NOT EXISTS (SELECT 1 FROM QmDBSetInfo WHERE DbName = 'Item_Car');
-- once Item_Car is new:
INSERT INTO QmDBSetStru (DBName, Col_ID, Col_Name, Col_Caption, Col_Caption1028, Col_Caption1033, Col_Caption1036, Col_Width)
SELECT * FROM (SELECT 'Item_Car', 1, 'ItemBh', '车牌号', '車牌號', 'Plate number', 'Immatriculation', 100
               UNION ALL SELECT 'Item_Car', 2, 'ItemName', '车辆说明', '車輛說明', 'Description', 'Description', 160
               UNION ALL SELECT 'Item_Car', 3, 'StopUse', '停用', '停用', 'Stopped', 'Arrêté', 50)
WHERE NOT EXISTS (SELECT 1 FROM QmDBSetStru WHERE DBName = 'Item_Car');

-- Storage places of goods and the names offered when goods are named.
CREATE TABLE Item_CkStation (
    ItemBh nvarchar(50) NOT NULL PRIMARY KEY,
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE Item_Hpmc (
    ItemBh nvarchar(100) NOT NULL PRIMARY KEY,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);
