-- The bill families: header A, lines A+"Mx" (BillGuid = header IdenGuid),
-- colour/size rows A+"Rag" and serial rows A+"Sil" (BillMxGuid = line
-- IdenGuid). Written by tools/billschema/gen_bills.py; change it there.
-- The *_touch_* triggers note the bills an apply changes, so that the
-- posting at the end of the apply can post them again.

-- 领料单: header
CREATE TABLE DrawHp (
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
    WorkGroupBh nvarchar(20) NOT NULL DEFAULT '',
    WorkGroupName nvarchar(50) NOT NULL DEFAULT '',
    IsAddition bit NOT NULL DEFAULT 0,
    BZ_DrawHp nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX DrawHp_BillNo ON DrawHp (BillNo);

CREATE INDEX DrawHp_NDate ON DrawHp (NDate);

CREATE INDEX DrawHp_Open ON DrawHp (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER DrawHp_touch_insert AFTER INSERT ON DrawHp
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawHp', new.IdenGuid);
END;

CREATE TRIGGER DrawHp_touch_update AFTER UPDATE ON DrawHp
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawHp', new.IdenGuid);
END;

CREATE TRIGGER DrawHp_touch_delete AFTER DELETE ON DrawHp
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawHp', old.IdenGuid);
END;

CREATE TABLE DrawHpMx (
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
    IsAddition bit NOT NULL DEFAULT 0,
    LinkHpGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkOrderNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkProjectNo nvarchar(30) NOT NULL DEFAULT '',
    LinkProjectUseNo nvarchar(30) NOT NULL DEFAULT '',
    KhOrderBillNo nvarchar(50) NOT NULL DEFAULT '',
    Cost_Price numeric(18,4) NOT NULL DEFAULT 0,
    IsScpc bit NOT NULL DEFAULT 0,
    BZ_DrawHpMx nvarchar(200) NOT NULL DEFAULT '',
    BZ_DrawHpMx2 nvarchar(200) NOT NULL DEFAULT '',
    BZ_DrawHpMx3 nvarchar(200) NOT NULL DEFAULT '',
    BZ_DrawHpMx4 nvarchar(200) NOT NULL DEFAULT '',
    BZ_DrawHpMx5 nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX DrawHpMx_BillGuid ON DrawHpMx (BillGuid);

CREATE INDEX DrawHpMx_Hpbh ON DrawHpMx (Hpbh, Ckbh);

CREATE TRIGGER DrawHpMx_touch_insert AFTER INSERT ON DrawHpMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawHp', new.BillGuid);
END;

CREATE TRIGGER DrawHpMx_touch_update AFTER UPDATE ON DrawHpMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawHp', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawHp', old.BillGuid);
END;

CREATE TRIGGER DrawHpMx_touch_delete AFTER DELETE ON DrawHpMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawHp', old.BillGuid);
END;

CREATE TABLE DrawHpRag (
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
    IsAddition bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX DrawHpRag_Line ON DrawHpRag (BillMxGuid);

CREATE INDEX DrawHpRag_Bill ON DrawHpRag (BillGuid);

CREATE TRIGGER DrawHpRag_touch_insert AFTER INSERT ON DrawHpRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawHp', new.BillGuid);
END;

CREATE TRIGGER DrawHpRag_touch_update AFTER UPDATE ON DrawHpRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawHp', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawHp', old.BillGuid);
END;

CREATE TRIGGER DrawHpRag_touch_delete AFTER DELETE ON DrawHpRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawHp', old.BillGuid);
END;

CREATE TRIGGER DrawHp_line_insert AFTER INSERT ON DrawHp
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
END;

CREATE TRIGGER DrawHp_line_update AFTER UPDATE ON DrawHp
WHEN old.IdenGuid IS NOT new.IdenGuid OR old.ISOK IS NOT new.ISOK OR old.UserVoid IS NOT new.UserVoid OR old.IsAuditing IS NOT new.IsAuditing OR old.AssessorBh2 IS NOT new.AssessorBh2 OR old.Ckbh IS NOT new.Ckbh OR old.ItemBh IS NOT new.ItemBh OR old.NDate IS NOT new.NDate
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER DrawHp_line_delete AFTER DELETE ON DrawHp
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER DrawHpMx_line_insert AFTER INSERT ON DrawHpMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
END;

CREATE TRIGGER DrawHpMx_line_update AFTER UPDATE ON DrawHpMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER DrawHpMx_line_delete AFTER DELETE ON DrawHpMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER DrawHpRag_line_insert AFTER INSERT ON DrawHpRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER DrawHpRag_line_update AFTER UPDATE ON DrawHpRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER DrawHpRag_line_delete AFTER DELETE ON DrawHpRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

-- 退料单: header
CREATE TABLE DrawReHp (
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
    WorkGroupBh nvarchar(20) NOT NULL DEFAULT '',
    WorkGroupName nvarchar(50) NOT NULL DEFAULT '',
    BZ_DrawReHp nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX DrawReHp_BillNo ON DrawReHp (BillNo);

CREATE INDEX DrawReHp_NDate ON DrawReHp (NDate);

CREATE INDEX DrawReHp_Open ON DrawReHp (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER DrawReHp_touch_insert AFTER INSERT ON DrawReHp
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawReHp', new.IdenGuid);
END;

CREATE TRIGGER DrawReHp_touch_update AFTER UPDATE ON DrawReHp
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawReHp', new.IdenGuid);
END;

CREATE TRIGGER DrawReHp_touch_delete AFTER DELETE ON DrawReHp
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawReHp', old.IdenGuid);
END;

CREATE TABLE DrawReHpMx (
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
    LinkHpGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkOrderNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkProjectNo nvarchar(30) NOT NULL DEFAULT '',
    LinkProjectUseNo nvarchar(30) NOT NULL DEFAULT '',
    KhOrderBillNo nvarchar(50) NOT NULL DEFAULT '',
    Cost_Price numeric(18,4) NOT NULL DEFAULT 0,
    IsScpc bit NOT NULL DEFAULT 0,
    BZ_DrawReHpMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX DrawReHpMx_BillGuid ON DrawReHpMx (BillGuid);

CREATE INDEX DrawReHpMx_Hpbh ON DrawReHpMx (Hpbh, Ckbh);

CREATE TRIGGER DrawReHpMx_touch_insert AFTER INSERT ON DrawReHpMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawReHp', new.BillGuid);
END;

CREATE TRIGGER DrawReHpMx_touch_update AFTER UPDATE ON DrawReHpMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawReHp', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawReHp', old.BillGuid);
END;

CREATE TRIGGER DrawReHpMx_touch_delete AFTER DELETE ON DrawReHpMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawReHp', old.BillGuid);
END;

CREATE TABLE DrawReHpRag (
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

CREATE INDEX DrawReHpRag_Line ON DrawReHpRag (BillMxGuid);

CREATE INDEX DrawReHpRag_Bill ON DrawReHpRag (BillGuid);

CREATE TRIGGER DrawReHpRag_touch_insert AFTER INSERT ON DrawReHpRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawReHp', new.BillGuid);
END;

CREATE TRIGGER DrawReHpRag_touch_update AFTER UPDATE ON DrawReHpRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawReHp', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawReHp', old.BillGuid);
END;

CREATE TRIGGER DrawReHpRag_touch_delete AFTER DELETE ON DrawReHpRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('DrawReHp', old.BillGuid);
END;

CREATE TRIGGER DrawReHp_line_insert AFTER INSERT ON DrawReHp
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
END;

CREATE TRIGGER DrawReHp_line_update AFTER UPDATE ON DrawReHp
WHEN old.IdenGuid IS NOT new.IdenGuid OR old.ISOK IS NOT new.ISOK OR old.UserVoid IS NOT new.UserVoid OR old.IsAuditing IS NOT new.IsAuditing OR old.AssessorBh2 IS NOT new.AssessorBh2 OR old.Ckbh IS NOT new.Ckbh OR old.ItemBh IS NOT new.ItemBh OR old.NDate IS NOT new.NDate
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER DrawReHp_line_delete AFTER DELETE ON DrawReHp
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER DrawReHpMx_line_insert AFTER INSERT ON DrawReHpMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
END;

CREATE TRIGGER DrawReHpMx_line_update AFTER UPDATE ON DrawReHpMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER DrawReHpMx_line_delete AFTER DELETE ON DrawReHpMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER DrawReHpRag_line_insert AFTER INSERT ON DrawReHpRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER DrawReHpRag_line_update AFTER UPDATE ON DrawReHpRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER DrawReHpRag_line_delete AFTER DELETE ON DrawReHpRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

-- 生产入仓单: header
CREATE TABLE PDMachStock (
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
    WorkGroupBh nvarchar(20) NOT NULL DEFAULT '',
    Itemmc nvarchar(100) NOT NULL DEFAULT '',
    FKorType int NOT NULL DEFAULT 0,
    sccd nvarchar(50) NOT NULL DEFAULT '',
    UnitRate numeric(18,4) NOT NULL DEFAULT 0,
    LbType_Hp nvarchar(50) NOT NULL DEFAULT '',
    LbType_HpText nvarchar(100) NOT NULL DEFAULT '',
    s_slUnitSum numeric(18,4) NOT NULL DEFAULT 0,
    BZ_PdMachStock nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PDMachStock_BillNo ON PDMachStock (BillNo);

CREATE INDEX PDMachStock_NDate ON PDMachStock (NDate);

CREATE INDEX PDMachStock_Open ON PDMachStock (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER PDMachStock_touch_insert AFTER INSERT ON PDMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachStock', new.IdenGuid);
END;

CREATE TRIGGER PDMachStock_touch_update AFTER UPDATE ON PDMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachStock', new.IdenGuid);
END;

CREATE TRIGGER PDMachStock_touch_delete AFTER DELETE ON PDMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachStock', old.IdenGuid);
END;

CREATE TABLE PDMachStockMx (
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
    S_SLEx numeric(18,4) NOT NULL DEFAULT 0,
    S_SLText nvarchar(50) NOT NULL DEFAULT '',
    HpLen numeric(18,4) NOT NULL DEFAULT 0,
    HpWidth numeric(18,4) NOT NULL DEFAULT 0,
    HpHeight numeric(18,4) NOT NULL DEFAULT 0,
    HpDensity numeric(18,4) NOT NULL DEFAULT 0,
    HpArea numeric(18,4) NOT NULL DEFAULT 0,
    HpVolume numeric(18,4) NOT NULL DEFAULT 0,
    HpWeight numeric(18,4) NOT NULL DEFAULT 0,
    R_SLArea numeric(18,4) NOT NULL DEFAULT 0,
    R_SLVolume numeric(18,4) NOT NULL DEFAULT 0,
    R_SLWeight numeric(18,4) NOT NULL DEFAULT 0,
    LinkGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkProjectNo nvarchar(30) NOT NULL DEFAULT '',
    LinkProjectUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkProjectGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkOrderNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderGuid nvarchar(38) NOT NULL DEFAULT '',
    KhOrderBillNo nvarchar(50) NOT NULL DEFAULT '',
    Itemmc nvarchar(100) NOT NULL DEFAULT '',
    ISSil bit NOT NULL DEFAULT 0,
    BZ_PDMachStockMx nvarchar(200) NOT NULL DEFAULT '',
    BZ_PDMachStockMx2 nvarchar(200) NOT NULL DEFAULT '',
    BZ_PDMachStockMx3 nvarchar(200) NOT NULL DEFAULT '',
    BZ_PDMachStockMx4 nvarchar(200) NOT NULL DEFAULT '',
    BZ_PDMachStockMx5 nvarchar(200) NOT NULL DEFAULT '',
    BZ_PDMachStockMx6 nvarchar(200) NOT NULL DEFAULT '',
    BZ_PDMachStockMx7 nvarchar(200) NOT NULL DEFAULT '',
    BZ_PDMachStockMx8 nvarchar(200) NOT NULL DEFAULT '',
    BZ_PDMachStockMx9 nvarchar(200) NOT NULL DEFAULT '',
    BZ_PDMachStockMx10 nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PDMachStockMx_BillGuid ON PDMachStockMx (BillGuid);

CREATE INDEX PDMachStockMx_Hpbh ON PDMachStockMx (Hpbh, Ckbh);

CREATE TRIGGER PDMachStockMx_touch_insert AFTER INSERT ON PDMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachStock', new.BillGuid);
END;

CREATE TRIGGER PDMachStockMx_touch_update AFTER UPDATE ON PDMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachStock', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachStock', old.BillGuid);
END;

CREATE TRIGGER PDMachStockMx_touch_delete AFTER DELETE ON PDMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachStock', old.BillGuid);
END;

CREATE TABLE PDMachStockRag (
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
    LinkOrderNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderID nvarchar(38) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PDMachStockRag_Line ON PDMachStockRag (BillMxGuid);

CREATE INDEX PDMachStockRag_Bill ON PDMachStockRag (BillGuid);

CREATE TRIGGER PDMachStockRag_touch_insert AFTER INSERT ON PDMachStockRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachStock', new.BillGuid);
END;

CREATE TRIGGER PDMachStockRag_touch_update AFTER UPDATE ON PDMachStockRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachStock', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachStock', old.BillGuid);
END;

CREATE TRIGGER PDMachStockRag_touch_delete AFTER DELETE ON PDMachStockRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachStock', old.BillGuid);
END;

CREATE TRIGGER PDMachStock_line_insert AFTER INSERT ON PDMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
END;

CREATE TRIGGER PDMachStock_line_update AFTER UPDATE ON PDMachStock
WHEN old.IdenGuid IS NOT new.IdenGuid OR old.ISOK IS NOT new.ISOK OR old.UserVoid IS NOT new.UserVoid OR old.IsAuditing IS NOT new.IsAuditing OR old.AssessorBh2 IS NOT new.AssessorBh2 OR old.Ckbh IS NOT new.Ckbh OR old.ItemBh IS NOT new.ItemBh OR old.NDate IS NOT new.NDate
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER PDMachStock_line_delete AFTER DELETE ON PDMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER PDMachStockMx_line_insert AFTER INSERT ON PDMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
END;

CREATE TRIGGER PDMachStockMx_line_update AFTER UPDATE ON PDMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER PDMachStockMx_line_delete AFTER DELETE ON PDMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER PDMachStockRag_line_insert AFTER INSERT ON PDMachStockRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER PDMachStockRag_line_update AFTER UPDATE ON PDMachStockRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER PDMachStockRag_line_delete AFTER DELETE ON PDMachStockRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

-- 委外加工单: header
CREATE TABLE CsMachining (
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
    runcancel bit NOT NULL DEFAULT 0,
    RunEnd bit NOT NULL DEFAULT 0,
    EndDate datetime,
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    j_JEFK numeric(18,2) NOT NULL DEFAULT 0,
    IsEndDraw bit NOT NULL DEFAULT 0,
    IsSendOut bit NOT NULL DEFAULT 0,
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    BZ_CsMachining nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX CsMachining_BillNo ON CsMachining (BillNo);

CREATE INDEX CsMachining_NDate ON CsMachining (NDate);

CREATE INDEX CsMachining_Open ON CsMachining (IdenGuid) WHERE ISOK = 0;

CREATE INDEX CsMachining_Running ON CsMachining (IdenGuid) WHERE RunEnd = 0;

CREATE TRIGGER CsMachining_touch_insert AFTER INSERT ON CsMachining
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', new.IdenGuid);
END;

CREATE TRIGGER CsMachining_touch_update AFTER UPDATE ON CsMachining
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', new.IdenGuid);
END;

CREATE TRIGGER CsMachining_touch_delete AFTER DELETE ON CsMachining
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', old.IdenGuid);
END;

CREATE TABLE CsMachiningMx (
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
    S_JHSL numeric(18,4) NOT NULL DEFAULT 0,
    S_JHSLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_JHNotSL numeric(18,4) NOT NULL DEFAULT 0,
    S_JHNotSLUnit numeric(18,4) NOT NULL DEFAULT 0,
    MxRunEnd bit NOT NULL DEFAULT 0,
    MxRunCancel bit NOT NULL DEFAULT 0,
    Enddate datetime,
    StopZK bit NOT NULL DEFAULT 0,
    D_SJDN numeric(18,4) NOT NULL DEFAULT 0,
    IsRework bit NOT NULL DEFAULT 0,
    LinkGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderGuid nvarchar(38) NOT NULL DEFAULT '',
    KhOrderBillNo nvarchar(50) NOT NULL DEFAULT '',
    LinkPDMachGuid nvarchar(38) NOT NULL DEFAULT '',
    BZ_CsMachiningMx nvarchar(200) NOT NULL DEFAULT '',
    BZ_CsMachiningMx2 nvarchar(200) NOT NULL DEFAULT '',
    BZ_CsMachiningMx3 nvarchar(200) NOT NULL DEFAULT '',
    BZ_CsMachiningMx4 nvarchar(200) NOT NULL DEFAULT '',
    BZ_CsMachiningMx5 nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX CsMachiningMx_BillGuid ON CsMachiningMx (BillGuid);

CREATE INDEX CsMachiningMx_Hpbh ON CsMachiningMx (Hpbh, Ckbh);

CREATE TRIGGER CsMachiningMx_touch_insert AFTER INSERT ON CsMachiningMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', new.BillGuid);
END;

CREATE TRIGGER CsMachiningMx_touch_update AFTER UPDATE ON CsMachiningMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', old.BillGuid);
END;

CREATE TRIGGER CsMachiningMx_touch_delete AFTER DELETE ON CsMachiningMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', old.BillGuid);
END;

CREATE TABLE CsMachiningRag (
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
    S_JHNotSL numeric(18,4) NOT NULL DEFAULT 0,
    LinkOrderBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderGuid nvarchar(38) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX CsMachiningRag_Line ON CsMachiningRag (BillMxGuid);

CREATE INDEX CsMachiningRag_Bill ON CsMachiningRag (BillGuid);

CREATE TRIGGER CsMachiningRag_touch_insert AFTER INSERT ON CsMachiningRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', new.BillGuid);
END;

CREATE TRIGGER CsMachiningRag_touch_update AFTER UPDATE ON CsMachiningRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', old.BillGuid);
END;

CREATE TRIGGER CsMachiningRag_touch_delete AFTER DELETE ON CsMachiningRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', old.BillGuid);
END;

CREATE TABLE CsMachiningMx2 (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    HpUnitRate numeric(18,4) NOT NULL DEFAULT 0,
    S_SLSing numeric(18,4) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    S_SLUnit numeric(18,4) NOT NULL DEFAULT 0,
    D_DJ numeric(18,4) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    D_JH numeric(18,4) NOT NULL DEFAULT 0,
    Cost_Price numeric(18,4) NOT NULL DEFAULT 0,
    S_SLDraw numeric(18,4) NOT NULL DEFAULT 0,
    S_SLDrawRe numeric(18,4) NOT NULL DEFAULT 0,
    s_SLDrawEff numeric(18,4) NOT NULL DEFAULT 0,
    S_SLDrawDiff numeric(18,4) NOT NULL DEFAULT 0,
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX CsMachiningMx2_BillGuid ON CsMachiningMx2 (BillGuid);

CREATE TRIGGER CsMachiningMx2_touch_insert AFTER INSERT ON CsMachiningMx2
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', new.BillGuid);
END;

CREATE TRIGGER CsMachiningMx2_touch_update AFTER UPDATE ON CsMachiningMx2
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', old.BillGuid);
END;

CREATE TRIGGER CsMachiningMx2_touch_delete AFTER DELETE ON CsMachiningMx2
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachining', old.BillGuid);
END;

-- 委外入仓单: header
CREATE TABLE CsMachStock (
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
    Fkfs nvarchar(50) NOT NULL DEFAULT '',
    AccName nvarchar(50) NOT NULL DEFAULT '',
    NoteCode nvarchar(50) NOT NULL DEFAULT '',
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    FkDay datetime,
    J_JEFK numeric(18,2) NOT NULL DEFAULT 0,
    J_JEWF numeric(18,2) NOT NULL DEFAULT 0,
    J_JELosSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JETH numeric(18,2) NOT NULL DEFAULT 0,
    J_FkJEPay numeric(18,2) NOT NULL DEFAULT 0,
    J_FkAdvance numeric(18,2) NOT NULL DEFAULT 0,
    J_FkAdvanceDec numeric(18,2) NOT NULL DEFAULT 0,
    J_FkSubDec numeric(18,2) NOT NULL DEFAULT 0,
    J_FkLos numeric(18,2) NOT NULL DEFAULT 0,
    J_FkVIP numeric(18,2) NOT NULL DEFAULT 0,
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    BZ_CsMachStock nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX CsMachStock_BillNo ON CsMachStock (BillNo);

CREATE INDEX CsMachStock_NDate ON CsMachStock (NDate);

CREATE INDEX CsMachStock_Open ON CsMachStock (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER CsMachStock_touch_insert AFTER INSERT ON CsMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachStock', new.IdenGuid);
END;

CREATE TRIGGER CsMachStock_touch_update AFTER UPDATE ON CsMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachStock', new.IdenGuid);
END;

CREATE TRIGGER CsMachStock_touch_delete AFTER DELETE ON CsMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachStock', old.IdenGuid);
END;

CREATE TABLE CsMachStockMx (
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
    LinkGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderBillID nvarchar(38) NOT NULL DEFAULT '',
    LinkProjectBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkProjectUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkProjectBillID nvarchar(38) NOT NULL DEFAULT '',
    KHOrderBillNo nvarchar(30) NOT NULL DEFAULT '',
    S_MachUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_MachSL numeric(18,4) NOT NULL DEFAULT 0,
    S_MachFin numeric(18,4) NOT NULL DEFAULT 0,
    S_MachUnf numeric(18,4) NOT NULL DEFAULT 0,
    D_Inven numeric(18,4) NOT NULL DEFAULT 0,
    J_Inven numeric(18,2) NOT NULL DEFAULT 0,
    BZ_CsMachStockMx nvarchar(200) NOT NULL DEFAULT '',
    BZ_CsMachStockMx2 nvarchar(200) NOT NULL DEFAULT '',
    BZ_CsMachStockMx3 nvarchar(200) NOT NULL DEFAULT '',
    BZ_CsMachStockMx4 nvarchar(200) NOT NULL DEFAULT '',
    BZ_CsMachStockMx5 nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX CsMachStockMx_BillGuid ON CsMachStockMx (BillGuid);

CREATE INDEX CsMachStockMx_Hpbh ON CsMachStockMx (Hpbh, Ckbh);

CREATE TRIGGER CsMachStockMx_touch_insert AFTER INSERT ON CsMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachStock', new.BillGuid);
END;

CREATE TRIGGER CsMachStockMx_touch_update AFTER UPDATE ON CsMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachStock', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachStock', old.BillGuid);
END;

CREATE TRIGGER CsMachStockMx_touch_delete AFTER DELETE ON CsMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachStock', old.BillGuid);
END;

CREATE TABLE CsMachStockRag (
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
    S_MachSL numeric(18,4) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX CsMachStockRag_Line ON CsMachStockRag (BillMxGuid);

CREATE INDEX CsMachStockRag_Bill ON CsMachStockRag (BillGuid);

CREATE TRIGGER CsMachStockRag_touch_insert AFTER INSERT ON CsMachStockRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachStock', new.BillGuid);
END;

CREATE TRIGGER CsMachStockRag_touch_update AFTER UPDATE ON CsMachStockRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachStock', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachStock', old.BillGuid);
END;

CREATE TRIGGER CsMachStockRag_touch_delete AFTER DELETE ON CsMachStockRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachStock', old.BillGuid);
END;

CREATE TRIGGER CsMachStock_line_insert AFTER INSERT ON CsMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
END;

CREATE TRIGGER CsMachStock_line_update AFTER UPDATE ON CsMachStock
WHEN old.IdenGuid IS NOT new.IdenGuid OR old.ISOK IS NOT new.ISOK OR old.UserVoid IS NOT new.UserVoid OR old.IsAuditing IS NOT new.IsAuditing OR old.AssessorBh2 IS NOT new.AssessorBh2 OR old.Ckbh IS NOT new.Ckbh OR old.ItemBh IS NOT new.ItemBh OR old.NDate IS NOT new.NDate
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER CsMachStock_line_delete AFTER DELETE ON CsMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER CsMachStockMx_line_insert AFTER INSERT ON CsMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
END;

CREATE TRIGGER CsMachStockMx_line_update AFTER UPDATE ON CsMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER CsMachStockMx_line_delete AFTER DELETE ON CsMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER CsMachStockRag_line_insert AFTER INSERT ON CsMachStockRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER CsMachStockRag_line_update AFTER UPDATE ON CsMachStockRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER CsMachStockRag_line_delete AFTER DELETE ON CsMachStockRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

-- 工序外发加工单: header
CREATE TABLE PEMachining (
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
    runcancel bit NOT NULL DEFAULT 0,
    RunEnd bit NOT NULL DEFAULT 0,
    EndDate datetime,
    BZ_PEMachining nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PEMachining_BillNo ON PEMachining (BillNo);

CREATE INDEX PEMachining_NDate ON PEMachining (NDate);

CREATE INDEX PEMachining_Open ON PEMachining (IdenGuid) WHERE ISOK = 0;

CREATE INDEX PEMachining_Running ON PEMachining (IdenGuid) WHERE RunEnd = 0;

CREATE TRIGGER PEMachining_touch_insert AFTER INSERT ON PEMachining
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachining', new.IdenGuid);
END;

CREATE TRIGGER PEMachining_touch_update AFTER UPDATE ON PEMachining
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachining', new.IdenGuid);
END;

CREATE TRIGGER PEMachining_touch_delete AFTER DELETE ON PEMachining
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachining', old.IdenGuid);
END;

CREATE TABLE PEMachiningMx (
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
    WorkProcBh nvarchar(20) NOT NULL DEFAULT '',
    WorkProcName nvarchar(50) NOT NULL DEFAULT '',
    WorkCenterBh nvarchar(20) NOT NULL DEFAULT '',
    WorkCenterName nvarchar(50) NOT NULL DEFAULT '',
    EndDate datetime,
    MxRuncancel bit NOT NULL DEFAULT 0,
    S_SLPass numeric(18,4) NOT NULL DEFAULT 0,
    S_SLFin numeric(18,4) NOT NULL DEFAULT 0,
    S_SLUnf numeric(18,4) NOT NULL DEFAULT 0,
    S_SLReject1 numeric(18,4) NOT NULL DEFAULT 0,
    S_RejectRate numeric(18,2) NOT NULL DEFAULT 0,
    S_RejectQty numeric(18,4) NOT NULL DEFAULT 0,
    S_RejectAct int NOT NULL DEFAULT 0,
    D_RejectDedu numeric(18,4) NOT NULL DEFAULT 0,
    J_RejectDedu numeric(18,2) NOT NULL DEFAULT 0,
    S_UnFinRate numeric(18,2) NOT NULL DEFAULT 0,
    S_UnFunQty numeric(18,4) NOT NULL DEFAULT 0,
    S_UnFinAct int NOT NULL DEFAULT 0,
    D_UnFinDedu numeric(18,4) NOT NULL DEFAULT 0,
    J_UnFinDedu numeric(18,2) NOT NULL DEFAULT 0,
    J_JEPass numeric(18,2) NOT NULL DEFAULT 0,
    J_JEAct numeric(18,2) NOT NULL DEFAULT 0,
    LinkPDMachBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkPDMachUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkPDProcGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkOrderBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderGuid nvarchar(38) NOT NULL DEFAULT '',
    KhOrderBillNo nvarchar(50) NOT NULL DEFAULT '',
    BZ_PEMachiningMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PEMachiningMx_BillGuid ON PEMachiningMx (BillGuid);

CREATE INDEX PEMachiningMx_Hpbh ON PEMachiningMx (Hpbh, Ckbh);

CREATE TRIGGER PEMachiningMx_touch_insert AFTER INSERT ON PEMachiningMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachining', new.BillGuid);
END;

CREATE TRIGGER PEMachiningMx_touch_update AFTER UPDATE ON PEMachiningMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachining', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachining', old.BillGuid);
END;

CREATE TRIGGER PEMachiningMx_touch_delete AFTER DELETE ON PEMachiningMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachining', old.BillGuid);
END;

-- 工序外发收货单: header
CREATE TABLE PEMachStock (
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
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    BZ_PEMachStock nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PEMachStock_BillNo ON PEMachStock (BillNo);

CREATE INDEX PEMachStock_NDate ON PEMachStock (NDate);

CREATE INDEX PEMachStock_Open ON PEMachStock (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER PEMachStock_touch_insert AFTER INSERT ON PEMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachStock', new.IdenGuid);
END;

CREATE TRIGGER PEMachStock_touch_update AFTER UPDATE ON PEMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachStock', new.IdenGuid);
END;

CREATE TRIGGER PEMachStock_touch_delete AFTER DELETE ON PEMachStock
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachStock', old.IdenGuid);
END;

CREATE TABLE PEMachStockMx (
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
    WorkProcBh nvarchar(20) NOT NULL DEFAULT '',
    WorkProcName nvarchar(50) NOT NULL DEFAULT '',
    WorkCenterBh nvarchar(20) NOT NULL DEFAULT '',
    WorkCenterName nvarchar(50) NOT NULL DEFAULT '',
    S_MachSL numeric(18,4) NOT NULL DEFAULT 0,
    S_MachSLFin numeric(18,4) NOT NULL DEFAULT 0,
    S_MachSLUnf numeric(18,4) NOT NULL DEFAULT 0,
    S_MachSLPass numeric(18,4) NOT NULL DEFAULT 0,
    s_MachSLReject1 numeric(18,4) NOT NULL DEFAULT 0,
    S_SLPass numeric(18,4) NOT NULL DEFAULT 0,
    s_slReject1 numeric(18,4) NOT NULL DEFAULT 0,
    LinkPEMachBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkPEMachUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkPEMachGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkPDMachBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkPDMachUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkPDProcGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkOrderBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderUseNO nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderGuid nvarchar(38) NOT NULL DEFAULT '',
    KhOrderBillNo nvarchar(50) NOT NULL DEFAULT '',
    BZ_PEMachStockMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PEMachStockMx_BillGuid ON PEMachStockMx (BillGuid);

CREATE INDEX PEMachStockMx_Hpbh ON PEMachStockMx (Hpbh, Ckbh);

CREATE TRIGGER PEMachStockMx_touch_insert AFTER INSERT ON PEMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachStock', new.BillGuid);
END;

CREATE TRIGGER PEMachStockMx_touch_update AFTER UPDATE ON PEMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachStock', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachStock', old.BillGuid);
END;

CREATE TRIGGER PEMachStockMx_touch_delete AFTER DELETE ON PEMachStockMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PEMachStock', old.BillGuid);
END;
