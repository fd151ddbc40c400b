-- The bill families: header A, lines A+"Mx" (BillGuid = header IdenGuid),
-- colour/size rows A+"Rag" and serial rows A+"Sil" (BillMxGuid = line
-- IdenGuid). Written by tools/billschema/gen_bills.py; change it there.
-- The *_touch_* triggers note the bills an apply changes, so that the
-- posting at the end of the apply can post them again.

-- 组装单: header
CREATE TABLE ZZ (
    BillNo nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime NOT NULL DEFAULT (getdate()),
    UseNo nvarchar(30) NOT NULL DEFAULT '',
    BillNaID smallint NOT NULL DEFAULT 0,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    zdrmc nvarchar(50) NOT NULL DEFAULT '',
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    DeptBh nvarchar(50) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ISOK bit NOT NULL DEFAULT 0,
    IsAuditing bit NOT NULL DEFAULT 0,
    AssessorBh nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime datetime NOT NULL DEFAULT '1900-01-01',
    AssessorBh2 nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime2 datetime NOT NULL DEFAULT '1900-01-01',
    UserVoid nvarchar(20) NOT NULL DEFAULT '',
    TimeVoid datetime,
    PrintCount int NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime NOT NULL DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    TaxType int NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    S_SLSUM numeric(18,4) NOT NULL DEFAULT 0,
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_SESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHSSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee01SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee02SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_RebaSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_CalcLos numeric(18,2) NOT NULL DEFAULT 0,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Hpmc nvarchar(100) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    UnitRate numeric(18,4) NOT NULL DEFAULT 0,
    S_SLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    D_DJ numeric(18,4) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    Ckmcto nvarchar(50) NOT NULL DEFAULT '',
    RateOut numeric(18,2) NOT NULL DEFAULT 0,
    S_ZZSL numeric(18,4) NOT NULL DEFAULT 0,
    S_ZZSing numeric(18,4) NOT NULL DEFAULT 0,
    LinkBomBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkBomGuid nvarchar(38) NOT NULL DEFAULT '',
    S_Pie numeric(18,4) NOT NULL DEFAULT 0,
    BZ_ZZ nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX ZZ_BillNo ON ZZ (BillNo);

CREATE INDEX ZZ_NDate ON ZZ (NDate);

CREATE INDEX ZZ_Open ON ZZ (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER ZZ_touch_insert AFTER INSERT ON ZZ
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZZ', new.IdenGuid);
END;

CREATE TRIGGER ZZ_touch_update AFTER UPDATE ON ZZ
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZZ', new.IdenGuid);
END;

CREATE TRIGGER ZZ_touch_delete AFTER DELETE ON ZZ
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZZ', old.IdenGuid);
END;

CREATE TABLE ZZMx (
    BillGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    HpUnitRate numeric(18,4) NOT NULL DEFAULT 0,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime,
    ISOK bit NOT NULL DEFAULT 0,
    RootGuid uniqueidentifier,
    LastGuid uniqueidentifier,
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    S_SLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    D_DJ numeric(18,4) NOT NULL DEFAULT 0,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    D_DJZK numeric(18,4) NOT NULL DEFAULT 0,
    D_DJTax numeric(18,4) NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZK numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKE numeric(18,2) NOT NULL DEFAULT 0,
    J_SE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHS numeric(18,2) NOT NULL DEFAULT 0,
    D_COST_PRICE numeric(18,4) NOT NULL DEFAULT 0,
    J_JECost numeric(18,2) NOT NULL DEFAULT 0,
    J_JEML numeric(18,2) NOT NULL DEFAULT 0,
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    BarcodeType int NOT NULL DEFAULT 9,
    Gifts bit NOT NULL DEFAULT 0,
    S_Module numeric(18,4) NOT NULL DEFAULT 0,
    HpModuRate numeric(18,4) NOT NULL DEFAULT 0,
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    S_SLSing numeric(18,4) NOT NULL DEFAULT 0,
    UnitRate numeric(18,4) NOT NULL DEFAULT 0,
    BZ_ZZMX nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX ZZMx_BillGuid ON ZZMx (BillGuid);

CREATE INDEX ZZMx_Hpbh ON ZZMx (Hpbh, Ckbh);

CREATE TRIGGER ZZMx_touch_insert AFTER INSERT ON ZZMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZZ', new.BillGuid);
END;

CREATE TRIGGER ZZMx_touch_update AFTER UPDATE ON ZZMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZZ', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZZ', old.BillGuid);
END;

CREATE TRIGGER ZZMx_touch_delete AFTER DELETE ON ZZMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZZ', old.BillGuid);
END;

CREATE TABLE ZZRag (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    ISOK bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    S_SLSing numeric(18,4) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX ZZRag_Line ON ZZRag (BillMxGuid);

CREATE INDEX ZZRag_Bill ON ZZRag (BillGuid);

CREATE TRIGGER ZZRag_touch_insert AFTER INSERT ON ZZRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZZ', new.BillGuid);
END;

CREATE TRIGGER ZZRag_touch_update AFTER UPDATE ON ZZRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZZ', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZZ', old.BillGuid);
END;

CREATE TRIGGER ZZRag_touch_delete AFTER DELETE ON ZZRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZZ', old.BillGuid);
END;

-- 拆分单: header
CREATE TABLE CF (
    BillNo nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime NOT NULL DEFAULT (getdate()),
    UseNo nvarchar(30) NOT NULL DEFAULT '',
    BillNaID smallint NOT NULL DEFAULT 0,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    zdrmc nvarchar(50) NOT NULL DEFAULT '',
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    DeptBh nvarchar(50) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ISOK bit NOT NULL DEFAULT 0,
    IsAuditing bit NOT NULL DEFAULT 0,
    AssessorBh nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime datetime NOT NULL DEFAULT '1900-01-01',
    AssessorBh2 nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime2 datetime NOT NULL DEFAULT '1900-01-01',
    UserVoid nvarchar(20) NOT NULL DEFAULT '',
    TimeVoid datetime,
    PrintCount int NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime NOT NULL DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    TaxType int NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    S_SLSUM numeric(18,4) NOT NULL DEFAULT 0,
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_SESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHSSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee01SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee02SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_RebaSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_CalcLos numeric(18,2) NOT NULL DEFAULT 0,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Hpmc nvarchar(100) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    UnitRate numeric(18,4) NOT NULL DEFAULT 0,
    S_SLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    D_Cost_Price numeric(18,4) NOT NULL DEFAULT 0,
    J_JECost numeric(18,2) NOT NULL DEFAULT 0,
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    Ckmcto nvarchar(50) NOT NULL DEFAULT '',
    PayType int NOT NULL DEFAULT 2,
    D_DJPay numeric(18,4) NOT NULL DEFAULT 0,
    j_jePay numeric(18,2) NOT NULL DEFAULT 0,
    j_jePaySum numeric(18,2) NOT NULL DEFAULT 0,
    BZ_CF nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX CF_BillNo ON CF (BillNo);

CREATE INDEX CF_NDate ON CF (NDate);

CREATE INDEX CF_Open ON CF (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER CF_touch_insert AFTER INSERT ON CF
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CF', new.IdenGuid);
END;

CREATE TRIGGER CF_touch_update AFTER UPDATE ON CF
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CF', new.IdenGuid);
END;

CREATE TRIGGER CF_touch_delete AFTER DELETE ON CF
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CF', old.IdenGuid);
END;

CREATE TABLE CFMx (
    BillGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    HpUnitRate numeric(18,4) NOT NULL DEFAULT 0,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime,
    ISOK bit NOT NULL DEFAULT 0,
    RootGuid uniqueidentifier,
    LastGuid uniqueidentifier,
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    S_SLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    D_DJ numeric(18,4) NOT NULL DEFAULT 0,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    D_DJZK numeric(18,4) NOT NULL DEFAULT 0,
    D_DJTax numeric(18,4) NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZK numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKE numeric(18,2) NOT NULL DEFAULT 0,
    J_SE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHS numeric(18,2) NOT NULL DEFAULT 0,
    D_COST_PRICE numeric(18,4) NOT NULL DEFAULT 0,
    J_JECost numeric(18,2) NOT NULL DEFAULT 0,
    J_JEML numeric(18,2) NOT NULL DEFAULT 0,
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    BarcodeType int NOT NULL DEFAULT 9,
    Gifts bit NOT NULL DEFAULT 0,
    S_Module numeric(18,4) NOT NULL DEFAULT 0,
    HpModuRate numeric(18,4) NOT NULL DEFAULT 0,
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    S_SLSing numeric(18,4) NOT NULL DEFAULT 0,
    D_DJPay numeric(18,4) NOT NULL DEFAULT 0,
    J_JEPay numeric(18,2) NOT NULL DEFAULT 0,
    R_SLArea numeric(18,4) NOT NULL DEFAULT 0,
    BZ_CFMX nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX CFMx_BillGuid ON CFMx (BillGuid);

CREATE INDEX CFMx_Hpbh ON CFMx (Hpbh, Ckbh);

CREATE TRIGGER CFMx_touch_insert AFTER INSERT ON CFMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CF', new.BillGuid);
END;

CREATE TRIGGER CFMx_touch_update AFTER UPDATE ON CFMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CF', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CF', old.BillGuid);
END;

CREATE TRIGGER CFMx_touch_delete AFTER DELETE ON CFMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CF', old.BillGuid);
END;

CREATE TABLE CFRag (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    ISOK bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    S_SLSing numeric(18,4) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX CFRag_Line ON CFRag (BillMxGuid);

CREATE INDEX CFRag_Bill ON CFRag (BillGuid);

CREATE TRIGGER CFRag_touch_insert AFTER INSERT ON CFRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CF', new.BillGuid);
END;

CREATE TRIGGER CFRag_touch_update AFTER UPDATE ON CFRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CF', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CF', old.BillGuid);
END;

CREATE TRIGGER CFRag_touch_delete AFTER DELETE ON CFRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CF', old.BillGuid);
END;

-- 报损单: header
CREATE TABLE DisCard (
    BillNo nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime NOT NULL DEFAULT (getdate()),
    UseNo nvarchar(30) NOT NULL DEFAULT '',
    BillNaID smallint NOT NULL DEFAULT 0,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    zdrmc nvarchar(50) NOT NULL DEFAULT '',
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    DeptBh nvarchar(50) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ISOK bit NOT NULL DEFAULT 0,
    IsAuditing bit NOT NULL DEFAULT 0,
    AssessorBh nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime datetime NOT NULL DEFAULT '1900-01-01',
    AssessorBh2 nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime2 datetime NOT NULL DEFAULT '1900-01-01',
    UserVoid nvarchar(20) NOT NULL DEFAULT '',
    TimeVoid datetime,
    PrintCount int NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime NOT NULL DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    TaxType int NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    S_SLSUM numeric(18,4) NOT NULL DEFAULT 0,
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_SESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHSSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee01SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee02SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_RebaSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_CalcLos numeric(18,2) NOT NULL DEFAULT 0,
    nType int NOT NULL DEFAULT 0,
    BZ_DisCard nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX DisCard_BillNo ON DisCard (BillNo);

CREATE INDEX DisCard_NDate ON DisCard (NDate);

CREATE INDEX DisCard_Open ON DisCard (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER DisCard_touch_insert AFTER INSERT ON DisCard
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DisCard', new.IdenGuid);
END;

CREATE TRIGGER DisCard_touch_update AFTER UPDATE ON DisCard
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DisCard', new.IdenGuid);
END;

CREATE TRIGGER DisCard_touch_delete AFTER DELETE ON DisCard
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DisCard', old.IdenGuid);
END;

CREATE TABLE DisCardMx (
    BillGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    HpUnitRate numeric(18,4) NOT NULL DEFAULT 0,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime,
    ISOK bit NOT NULL DEFAULT 0,
    RootGuid uniqueidentifier,
    LastGuid uniqueidentifier,
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    S_SLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    D_DJ numeric(18,4) NOT NULL DEFAULT 0,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    D_DJZK numeric(18,4) NOT NULL DEFAULT 0,
    D_DJTax numeric(18,4) NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZK numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKE numeric(18,2) NOT NULL DEFAULT 0,
    J_SE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHS numeric(18,2) NOT NULL DEFAULT 0,
    D_COST_PRICE numeric(18,4) NOT NULL DEFAULT 0,
    J_JECost numeric(18,2) NOT NULL DEFAULT 0,
    J_JEML numeric(18,2) NOT NULL DEFAULT 0,
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    BarcodeType int NOT NULL DEFAULT 9,
    Gifts bit NOT NULL DEFAULT 0,
    S_Module numeric(18,4) NOT NULL DEFAULT 0,
    HpModuRate numeric(18,4) NOT NULL DEFAULT 0,
    BZ_DisCardMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX DisCardMx_BillGuid ON DisCardMx (BillGuid);

CREATE INDEX DisCardMx_Hpbh ON DisCardMx (Hpbh, Ckbh);

CREATE TRIGGER DisCardMx_touch_insert AFTER INSERT ON DisCardMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DisCard', new.BillGuid);
END;

CREATE TRIGGER DisCardMx_touch_update AFTER UPDATE ON DisCardMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DisCard', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DisCard', old.BillGuid);
END;

CREATE TRIGGER DisCardMx_touch_delete AFTER DELETE ON DisCardMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DisCard', old.BillGuid);
END;

CREATE TABLE DisCardRag (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    ISOK bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX DisCardRag_Line ON DisCardRag (BillMxGuid);

CREATE INDEX DisCardRag_Bill ON DisCardRag (BillGuid);

CREATE TRIGGER DisCardRag_touch_insert AFTER INSERT ON DisCardRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DisCard', new.BillGuid);
END;

CREATE TRIGGER DisCardRag_touch_update AFTER UPDATE ON DisCardRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DisCard', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DisCard', old.BillGuid);
END;

CREATE TRIGGER DisCardRag_touch_delete AFTER DELETE ON DisCardRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DisCard', old.BillGuid);
END;

CREATE TRIGGER DisCard_line_insert AFTER INSERT ON DisCard
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
END;

CREATE TRIGGER DisCard_line_update AFTER UPDATE ON DisCard
WHEN old.IdenGuid IS NOT new.IdenGuid OR old.ISOK IS NOT new.ISOK OR old.UserVoid IS NOT new.UserVoid OR old.IsAuditing IS NOT new.IsAuditing OR old.AssessorBh2 IS NOT new.AssessorBh2 OR old.Ckbh IS NOT new.Ckbh OR old.NDate IS NOT new.NDate
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER DisCard_line_delete AFTER DELETE ON DisCard
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER DisCardMx_line_insert AFTER INSERT ON DisCardMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
END;

CREATE TRIGGER DisCardMx_line_update AFTER UPDATE ON DisCardMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER DisCardMx_line_delete AFTER DELETE ON DisCardMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER DisCardRag_line_insert AFTER INSERT ON DisCardRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER DisCardRag_line_update AFTER UPDATE ON DisCardRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER DisCardRag_line_delete AFTER DELETE ON DisCardRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

-- 借进单: header
CREATE TABLE IvBorrowIn (
    BillNo nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime NOT NULL DEFAULT (getdate()),
    UseNo nvarchar(30) NOT NULL DEFAULT '',
    BillNaID smallint NOT NULL DEFAULT 0,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    zdrmc nvarchar(50) NOT NULL DEFAULT '',
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    DeptBh nvarchar(50) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ISOK bit NOT NULL DEFAULT 0,
    IsAuditing bit NOT NULL DEFAULT 0,
    AssessorBh nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime datetime NOT NULL DEFAULT '1900-01-01',
    AssessorBh2 nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime2 datetime NOT NULL DEFAULT '1900-01-01',
    UserVoid nvarchar(20) NOT NULL DEFAULT '',
    TimeVoid datetime,
    PrintCount int NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime NOT NULL DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    Lxr nvarchar(50) NOT NULL DEFAULT '',
    Tel nvarchar(50) NOT NULL DEFAULT '',
    Fax nvarchar(50) NOT NULL DEFAULT '',
    SJ nvarchar(50) NOT NULL DEFAULT '',
    Address nvarchar(200) NOT NULL DEFAULT '',
    TaxType int NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    S_SLSUM numeric(18,4) NOT NULL DEFAULT 0,
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_SESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHSSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee01SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee02SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_RebaSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_CalcLos numeric(18,2) NOT NULL DEFAULT 0,
    EndDate datetime,
    runcancel bit NOT NULL DEFAULT 0,
    BZ_IvBorrowIn nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX IvBorrowIn_BillNo ON IvBorrowIn (BillNo);

CREATE INDEX IvBorrowIn_NDate ON IvBorrowIn (NDate);

CREATE INDEX IvBorrowIn_Open ON IvBorrowIn (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER IvBorrowIn_touch_insert AFTER INSERT ON IvBorrowIn
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('IvBorrowIn', new.IdenGuid);
END;

CREATE TRIGGER IvBorrowIn_touch_update AFTER UPDATE ON IvBorrowIn
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('IvBorrowIn', new.IdenGuid);
END;

CREATE TRIGGER IvBorrowIn_touch_delete AFTER DELETE ON IvBorrowIn
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('IvBorrowIn', old.IdenGuid);
END;

CREATE TABLE IvBorrowInMx (
    BillGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    HpUnitRate numeric(18,4) NOT NULL DEFAULT 0,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime,
    ISOK bit NOT NULL DEFAULT 0,
    RootGuid uniqueidentifier,
    LastGuid uniqueidentifier,
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    S_SLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    D_DJ numeric(18,4) NOT NULL DEFAULT 0,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    D_DJZK numeric(18,4) NOT NULL DEFAULT 0,
    D_DJTax numeric(18,4) NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZK numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKE numeric(18,2) NOT NULL DEFAULT 0,
    J_SE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHS numeric(18,2) NOT NULL DEFAULT 0,
    D_COST_PRICE numeric(18,4) NOT NULL DEFAULT 0,
    J_JECost numeric(18,2) NOT NULL DEFAULT 0,
    J_JEML numeric(18,2) NOT NULL DEFAULT 0,
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    BarcodeType int NOT NULL DEFAULT 9,
    Gifts bit NOT NULL DEFAULT 0,
    S_Module numeric(18,4) NOT NULL DEFAULT 0,
    HpModuRate numeric(18,4) NOT NULL DEFAULT 0,
    Enddate datetime,
    MxRuncancel bit NOT NULL DEFAULT 0,
    S_ReSL numeric(18,4) NOT NULL DEFAULT 0,
    S_ReSLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_ReNotSL numeric(18,4) NOT NULL DEFAULT 0,
    S_ReNotSLUnit numeric(18,4) NOT NULL DEFAULT 0,
    BZ_IvBorrowInMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX IvBorrowInMx_BillGuid ON IvBorrowInMx (BillGuid);

CREATE INDEX IvBorrowInMx_Hpbh ON IvBorrowInMx (Hpbh, Ckbh);

CREATE TRIGGER IvBorrowInMx_touch_insert AFTER INSERT ON IvBorrowInMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('IvBorrowIn', new.BillGuid);
END;

CREATE TRIGGER IvBorrowInMx_touch_update AFTER UPDATE ON IvBorrowInMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('IvBorrowIn', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('IvBorrowIn', old.BillGuid);
END;

CREATE TRIGGER IvBorrowInMx_touch_delete AFTER DELETE ON IvBorrowInMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('IvBorrowIn', old.BillGuid);
END;

CREATE TABLE IvBorrowInRag (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    ISOK bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    S_JHSL numeric(18,4) NOT NULL DEFAULT 0,
    S_ReNotSL numeric(18,4) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX IvBorrowInRag_Line ON IvBorrowInRag (BillMxGuid);

CREATE INDEX IvBorrowInRag_Bill ON IvBorrowInRag (BillGuid);

CREATE TRIGGER IvBorrowInRag_touch_insert AFTER INSERT ON IvBorrowInRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('IvBorrowIn', new.BillGuid);
END;

CREATE TRIGGER IvBorrowInRag_touch_update AFTER UPDATE ON IvBorrowInRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('IvBorrowIn', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('IvBorrowIn', old.BillGuid);
END;

CREATE TRIGGER IvBorrowInRag_touch_delete AFTER DELETE ON IvBorrowInRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('IvBorrowIn', old.BillGuid);
END;

CREATE TRIGGER IvBorrowIn_line_insert AFTER INSERT ON IvBorrowIn
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
END;

CREATE TRIGGER IvBorrowIn_line_update AFTER UPDATE ON IvBorrowIn
WHEN old.IdenGuid IS NOT new.IdenGuid OR old.ISOK IS NOT new.ISOK OR old.UserVoid IS NOT new.UserVoid OR old.IsAuditing IS NOT new.IsAuditing OR old.AssessorBh2 IS NOT new.AssessorBh2 OR old.Ckbh IS NOT new.Ckbh OR old.ItemBh IS NOT new.ItemBh OR old.NDate IS NOT new.NDate
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER IvBorrowIn_line_delete AFTER DELETE ON IvBorrowIn
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER IvBorrowInMx_line_insert AFTER INSERT ON IvBorrowInMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
END;

CREATE TRIGGER IvBorrowInMx_line_update AFTER UPDATE ON IvBorrowInMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER IvBorrowInMx_line_delete AFTER DELETE ON IvBorrowInMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER IvBorrowInRag_line_insert AFTER INSERT ON IvBorrowInRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER IvBorrowInRag_line_update AFTER UPDATE ON IvBorrowInRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER IvBorrowInRag_line_delete AFTER DELETE ON IvBorrowInRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

-- 成本调价单: header
CREATE TABLE PdAdjustPrice (
    BillNo nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime NOT NULL DEFAULT (getdate()),
    UseNo nvarchar(30) NOT NULL DEFAULT '',
    BillNaID smallint NOT NULL DEFAULT 0,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    zdrmc nvarchar(50) NOT NULL DEFAULT '',
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    DeptBh nvarchar(50) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ISOK bit NOT NULL DEFAULT 0,
    IsAuditing bit NOT NULL DEFAULT 0,
    AssessorBh nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime datetime NOT NULL DEFAULT '1900-01-01',
    AssessorBh2 nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime2 datetime NOT NULL DEFAULT '1900-01-01',
    UserVoid nvarchar(20) NOT NULL DEFAULT '',
    TimeVoid datetime,
    PrintCount int NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime NOT NULL DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    TaxType int NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    S_SLSUM numeric(18,4) NOT NULL DEFAULT 0,
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_SESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHSSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee01SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee02SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_RebaSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_CalcLos numeric(18,2) NOT NULL DEFAULT 0,
    BZ_PdAdjustPrice nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PdAdjustPrice_BillNo ON PdAdjustPrice (BillNo);

CREATE INDEX PdAdjustPrice_NDate ON PdAdjustPrice (NDate);

CREATE INDEX PdAdjustPrice_Open ON PdAdjustPrice (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER PdAdjustPrice_touch_insert AFTER INSERT ON PdAdjustPrice
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PdAdjustPrice', new.IdenGuid);
END;

CREATE TRIGGER PdAdjustPrice_touch_update AFTER UPDATE ON PdAdjustPrice
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PdAdjustPrice', new.IdenGuid);
END;

CREATE TRIGGER PdAdjustPrice_touch_delete AFTER DELETE ON PdAdjustPrice
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PdAdjustPrice', old.IdenGuid);
END;

CREATE TABLE PdAdjustPriceMx (
    BillGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    HpUnitRate numeric(18,4) NOT NULL DEFAULT 0,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime,
    ISOK bit NOT NULL DEFAULT 0,
    RootGuid uniqueidentifier,
    LastGuid uniqueidentifier,
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    S_SLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    D_DJ numeric(18,4) NOT NULL DEFAULT 0,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    D_DJZK numeric(18,4) NOT NULL DEFAULT 0,
    D_DJTax numeric(18,4) NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZK numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKE numeric(18,2) NOT NULL DEFAULT 0,
    J_SE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHS numeric(18,2) NOT NULL DEFAULT 0,
    D_COST_PRICE numeric(18,4) NOT NULL DEFAULT 0,
    J_JECost numeric(18,2) NOT NULL DEFAULT 0,
    J_JEML numeric(18,2) NOT NULL DEFAULT 0,
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    BarcodeType int NOT NULL DEFAULT 9,
    Gifts bit NOT NULL DEFAULT 0,
    S_Module numeric(18,4) NOT NULL DEFAULT 0,
    HpModuRate numeric(18,4) NOT NULL DEFAULT 0,
    J_JELost numeric(18,2) NOT NULL DEFAULT 0,
    RatejeLost numeric(18,2) NOT NULL DEFAULT 0,
    BZ_PdAdjustPriceMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PdAdjustPriceMx_BillGuid ON PdAdjustPriceMx (BillGuid);

CREATE INDEX PdAdjustPriceMx_Hpbh ON PdAdjustPriceMx (Hpbh, Ckbh);

CREATE TRIGGER PdAdjustPriceMx_touch_insert AFTER INSERT ON PdAdjustPriceMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PdAdjustPrice', new.BillGuid);
END;

CREATE TRIGGER PdAdjustPriceMx_touch_update AFTER UPDATE ON PdAdjustPriceMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PdAdjustPrice', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PdAdjustPrice', old.BillGuid);
END;

CREATE TRIGGER PdAdjustPriceMx_touch_delete AFTER DELETE ON PdAdjustPriceMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PdAdjustPrice', old.BillGuid);
END;

CREATE TABLE PdAdjustPriceRag (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    ISOK bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PdAdjustPriceRag_Line ON PdAdjustPriceRag (BillMxGuid);

CREATE INDEX PdAdjustPriceRag_Bill ON PdAdjustPriceRag (BillGuid);

CREATE TRIGGER PdAdjustPriceRag_touch_insert AFTER INSERT ON PdAdjustPriceRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PdAdjustPrice', new.BillGuid);
END;

CREATE TRIGGER PdAdjustPriceRag_touch_update AFTER UPDATE ON PdAdjustPriceRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PdAdjustPrice', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PdAdjustPrice', old.BillGuid);
END;

CREATE TRIGGER PdAdjustPriceRag_touch_delete AFTER DELETE ON PdAdjustPriceRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PdAdjustPrice', old.BillGuid);
END;

-- 条码打印: header
CREATE TABLE JHPrint (
    BillNo nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime NOT NULL DEFAULT (getdate()),
    UseNo nvarchar(30) NOT NULL DEFAULT '',
    BillNaID smallint NOT NULL DEFAULT 0,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    zdrmc nvarchar(50) NOT NULL DEFAULT '',
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    DeptBh nvarchar(50) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ISOK bit NOT NULL DEFAULT 0,
    IsAuditing bit NOT NULL DEFAULT 0,
    AssessorBh nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime datetime NOT NULL DEFAULT '1900-01-01',
    AssessorBh2 nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime2 datetime NOT NULL DEFAULT '1900-01-01',
    UserVoid nvarchar(20) NOT NULL DEFAULT '',
    TimeVoid datetime,
    PrintCount int NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime NOT NULL DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    TaxType int NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    S_SLSUM numeric(18,4) NOT NULL DEFAULT 0,
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_SESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHSSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee01SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee02SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_RebaSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_CalcLos numeric(18,2) NOT NULL DEFAULT 0,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    bz_jhPrint nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHPrint_BillNo ON JHPrint (BillNo);

CREATE INDEX JHPrint_NDate ON JHPrint (NDate);

CREATE INDEX JHPrint_Open ON JHPrint (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER JHPrint_touch_insert AFTER INSERT ON JHPrint
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHPrint', new.IdenGuid);
END;

CREATE TRIGGER JHPrint_touch_update AFTER UPDATE ON JHPrint
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHPrint', new.IdenGuid);
END;

CREATE TRIGGER JHPrint_touch_delete AFTER DELETE ON JHPrint
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHPrint', old.IdenGuid);
END;

CREATE TABLE JHPrintMx (
    BillGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    HpUnitRate numeric(18,4) NOT NULL DEFAULT 0,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime,
    ISOK bit NOT NULL DEFAULT 0,
    RootGuid uniqueidentifier,
    LastGuid uniqueidentifier,
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    S_SLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    D_DJ numeric(18,4) NOT NULL DEFAULT 0,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    D_DJZK numeric(18,4) NOT NULL DEFAULT 0,
    D_DJTax numeric(18,4) NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZK numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKE numeric(18,2) NOT NULL DEFAULT 0,
    J_SE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHS numeric(18,2) NOT NULL DEFAULT 0,
    D_COST_PRICE numeric(18,4) NOT NULL DEFAULT 0,
    J_JECost numeric(18,2) NOT NULL DEFAULT 0,
    J_JEML numeric(18,2) NOT NULL DEFAULT 0,
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    BarcodeType int NOT NULL DEFAULT 9,
    Gifts bit NOT NULL DEFAULT 0,
    S_Module numeric(18,4) NOT NULL DEFAULT 0,
    HpModuRate numeric(18,4) NOT NULL DEFAULT 0,
    UnitBarcode nvarchar(50) NOT NULL DEFAULT '',
    BZ_JHPrintMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHPrintMx_BillGuid ON JHPrintMx (BillGuid);

CREATE INDEX JHPrintMx_Hpbh ON JHPrintMx (Hpbh, Ckbh);

CREATE TRIGGER JHPrintMx_touch_insert AFTER INSERT ON JHPrintMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHPrint', new.BillGuid);
END;

CREATE TRIGGER JHPrintMx_touch_update AFTER UPDATE ON JHPrintMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHPrint', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHPrint', old.BillGuid);
END;

CREATE TRIGGER JHPrintMx_touch_delete AFTER DELETE ON JHPrintMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHPrint', old.BillGuid);
END;

CREATE TABLE JHPrintRag (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    ISOK bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHPrintRag_Line ON JHPrintRag (BillMxGuid);

CREATE INDEX JHPrintRag_Bill ON JHPrintRag (BillGuid);

CREATE TRIGGER JHPrintRag_touch_insert AFTER INSERT ON JHPrintRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHPrint', new.BillGuid);
END;

CREATE TRIGGER JHPrintRag_touch_update AFTER UPDATE ON JHPrintRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHPrint', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHPrint', old.BillGuid);
END;

CREATE TRIGGER JHPrintRag_touch_delete AFTER DELETE ON JHPrintRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHPrint', old.BillGuid);
END;

-- 库存盘点单: header
CREATE TABLE PDBill (
    BillNo nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime NOT NULL DEFAULT (getdate()),
    UseNo nvarchar(30) NOT NULL DEFAULT '',
    BillNaID smallint NOT NULL DEFAULT 0,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    zdrmc nvarchar(50) NOT NULL DEFAULT '',
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    DeptBh nvarchar(50) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ISOK bit NOT NULL DEFAULT 0,
    IsAuditing bit NOT NULL DEFAULT 0,
    AssessorBh nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime datetime NOT NULL DEFAULT '1900-01-01',
    AssessorBh2 nvarchar(20) NOT NULL DEFAULT '',
    AuditingTime2 datetime NOT NULL DEFAULT '1900-01-01',
    UserVoid nvarchar(20) NOT NULL DEFAULT '',
    TimeVoid datetime,
    PrintCount int NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime NOT NULL DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    TaxType int NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    S_SLSUM numeric(18,4) NOT NULL DEFAULT 0,
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_SESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHSSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee01SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee02SUM numeric(18,2) NOT NULL DEFAULT 0,
    J_RebaSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_CalcLos numeric(18,2) NOT NULL DEFAULT 0,
    PDIdenGuid nvarchar(38) NOT NULL DEFAULT '',
    PdBillNo nvarchar(30) NOT NULL DEFAULT '',
    BZ_PdBill nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PDBill_BillNo ON PDBill (BillNo);

CREATE INDEX PDBill_NDate ON PDBill (NDate);

CREATE INDEX PDBill_Open ON PDBill (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER PDBill_touch_insert AFTER INSERT ON PDBill
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDBill', new.IdenGuid);
END;

CREATE TRIGGER PDBill_touch_update AFTER UPDATE ON PDBill
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDBill', new.IdenGuid);
END;

CREATE TRIGGER PDBill_touch_delete AFTER DELETE ON PDBill
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDBill', old.IdenGuid);
END;

CREATE TABLE PDBillMx (
    BillGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    HpUnitRate numeric(18,4) NOT NULL DEFAULT 0,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    NDate datetime,
    ISOK bit NOT NULL DEFAULT 0,
    RootGuid uniqueidentifier,
    LastGuid uniqueidentifier,
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    S_SLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    D_DJ numeric(18,4) NOT NULL DEFAULT 0,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    D_DJZK numeric(18,4) NOT NULL DEFAULT 0,
    D_DJTax numeric(18,4) NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZK numeric(18,2) NOT NULL DEFAULT 0,
    J_JEZKE numeric(18,2) NOT NULL DEFAULT 0,
    J_SE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHS numeric(18,2) NOT NULL DEFAULT 0,
    D_COST_PRICE numeric(18,4) NOT NULL DEFAULT 0,
    J_JECost numeric(18,2) NOT NULL DEFAULT 0,
    J_JEML numeric(18,2) NOT NULL DEFAULT 0,
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    BarcodeType int NOT NULL DEFAULT 9,
    Gifts bit NOT NULL DEFAULT 0,
    S_Module numeric(18,4) NOT NULL DEFAULT 0,
    HpModuRate numeric(18,4) NOT NULL DEFAULT 0,
    S_Pie numeric(18,4) NOT NULL DEFAULT 0,
    S_KCSL numeric(18,4) NOT NULL DEFAULT 0,
    S_KCPie numeric(18,4) NOT NULL DEFAULT 0,
    J_KCJE numeric(18,2) NOT NULL DEFAULT 0,
    S_SLLoss numeric(18,4) NOT NULL DEFAULT 0,
    S_PieLoss numeric(18,4) NOT NULL DEFAULT 0,
    J_JEPD numeric(18,2) NOT NULL DEFAULT 0,
    J_JELoss numeric(18,2) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PDBillMx_BillGuid ON PDBillMx (BillGuid);

CREATE INDEX PDBillMx_Hpbh ON PDBillMx (Hpbh, Ckbh);

CREATE TRIGGER PDBillMx_touch_insert AFTER INSERT ON PDBillMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDBill', new.BillGuid);
END;

CREATE TRIGGER PDBillMx_touch_update AFTER UPDATE ON PDBillMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDBill', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDBill', old.BillGuid);
END;

CREATE TRIGGER PDBillMx_touch_delete AFTER DELETE ON PDBillMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDBill', old.BillGuid);
END;

CREATE TABLE PDBillRag (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    ISOK bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    S_KCSL numeric(18,4) NOT NULL DEFAULT 0,
    S_SLLoss numeric(18,4) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PDBillRag_Line ON PDBillRag (BillMxGuid);

CREATE INDEX PDBillRag_Bill ON PDBillRag (BillGuid);

CREATE TRIGGER PDBillRag_touch_insert AFTER INSERT ON PDBillRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDBill', new.BillGuid);
END;

CREATE TRIGGER PDBillRag_touch_update AFTER UPDATE ON PDBillRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDBill', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDBill', old.BillGuid);
END;

CREATE TRIGGER PDBillRag_touch_delete AFTER DELETE ON PDBillRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDBill', old.BillGuid);
END;
