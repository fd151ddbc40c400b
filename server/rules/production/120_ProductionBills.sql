-- The bill families: header A, lines A+"Mx" (BillGuid = header IdenGuid),
-- colour/size rows A+"Rag" and serial rows A+"Sil" (BillMxGuid = line
-- IdenGuid). Written by tools/billschema/gen_bills.py; change it there.
-- The *_touch_* triggers note the bills an apply changes, so that the
-- posting at the end of the apply can post them again.

-- BOM物料清单: header
CREATE TABLE HpListStru (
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
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    UnitRate numeric(18,4) NOT NULL DEFAULT 0,
    S_SLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    LinkOrderUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderGuid uniqueidentifier,
    KhOrderBillNo nvarchar(50) NOT NULL DEFAULT '',
    HpIdenGuid uniqueidentifier,
    DefaId bit NOT NULL DEFAULT 0,
    IsZZBom bit NOT NULL DEFAULT 0,
    FVersion nvarchar(50) NOT NULL DEFAULT '',
    EligibleRate numeric(18,2) NOT NULL DEFAULT 0,
    Manhour numeric(18,4) NOT NULL DEFAULT 0,
    RateOut numeric(18,2) NOT NULL DEFAULT 0,
    S_SlBtc numeric(18,4) NOT NULL DEFAULT 0,
    CostRate1 numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostAdjust1Add numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostWorker numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostOther numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostOther2 numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostOther3 numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostOther4 numeric(18,2) NOT NULL DEFAULT 0,
    J_JECostSUM2 numeric(18,2) NOT NULL DEFAULT 0,
    WorkLineBh nvarchar(30) NOT NULL DEFAULT '',
    WorkLineGuid uniqueidentifier,
    LinkOrderBillNo nvarchar(30) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    bz_HpListStru nvarchar(200) NOT NULL DEFAULT '',
    bz_HpListStru2 nvarchar(500) NOT NULL DEFAULT '',
    bz_HpListStru3 nvarchar(500) NOT NULL DEFAULT '',
    bz_HpListStru4 nvarchar(500) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX HpListStru_BillNo ON HpListStru (BillNo);

CREATE INDEX HpListStru_NDate ON HpListStru (NDate);

CREATE INDEX HpListStru_Open ON HpListStru (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER HpListStru_touch_insert AFTER INSERT ON HpListStru
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpListStru', new.IdenGuid);
END;

CREATE TRIGGER HpListStru_touch_update AFTER UPDATE ON HpListStru
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpListStru', new.IdenGuid);
END;

CREATE TRIGGER HpListStru_touch_delete AFTER DELETE ON HpListStru
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpListStru', old.IdenGuid);
END;

CREATE TABLE HpListStruMx (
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
    S_SLSing numeric(18,4) NOT NULL DEFAULT 0,
    WastageRate numeric(18,2) NOT NULL DEFAULT 0,
    ParentColorBh nvarchar(20) NOT NULL DEFAULT '',
    BZ_HpListStruMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX HpListStruMx_BillGuid ON HpListStruMx (BillGuid);

CREATE INDEX HpListStruMx_Hpbh ON HpListStruMx (Hpbh, Ckbh);

CREATE TRIGGER HpListStruMx_touch_insert AFTER INSERT ON HpListStruMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpListStru', new.BillGuid);
END;

CREATE TRIGGER HpListStruMx_touch_update AFTER UPDATE ON HpListStruMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpListStru', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpListStru', old.BillGuid);
END;

CREATE TRIGGER HpListStruMx_touch_delete AFTER DELETE ON HpListStruMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpListStru', old.BillGuid);
END;

-- 工艺路线: header
CREATE TABLE HpWorkLine (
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
    WorkLineName nvarchar(100) NOT NULL DEFAULT '',
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    DefaId bit NOT NULL DEFAULT 0,
    StopUse bit NOT NULL DEFAULT 0,
    BZ_HpWorkLine nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX HpWorkLine_BillNo ON HpWorkLine (BillNo);

CREATE INDEX HpWorkLine_NDate ON HpWorkLine (NDate);

CREATE INDEX HpWorkLine_Open ON HpWorkLine (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER HpWorkLine_touch_insert AFTER INSERT ON HpWorkLine
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpWorkLine', new.IdenGuid);
END;

CREATE TRIGGER HpWorkLine_touch_update AFTER UPDATE ON HpWorkLine
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpWorkLine', new.IdenGuid);
END;

CREATE TRIGGER HpWorkLine_touch_delete AFTER DELETE ON HpWorkLine
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpWorkLine', old.IdenGuid);
END;

CREATE TABLE HpWorkLineMx (
    BillGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    IdCol int NOT NULL DEFAULT 0,
    WorkProcBh nvarchar(20) NOT NULL DEFAULT '',
    IsOutProc int NOT NULL DEFAULT 0,
    CostPrice numeric(18,4) NOT NULL DEFAULT 0,
    D_WorkPiece numeric(18,4) NOT NULL DEFAULT 0,
    D_WorkTime numeric(18,4) NOT NULL DEFAULT 0,
    WorkCenterBh nvarchar(20) NOT NULL DEFAULT '',
    WorkGroupBh nvarchar(20) NOT NULL DEFAULT '',
    OutSupplier nvarchar(30) NOT NULL DEFAULT '',
    OutSuppName nvarchar(100) NOT NULL DEFAULT '',
    OutSuppTel nvarchar(50) NOT NULL DEFAULT '',
    OutSuppSJ nvarchar(50) NOT NULL DEFAULT '',
    OutSuppFax nvarchar(50) NOT NULL DEFAULT '',
    WorkerBh nvarchar(20) NOT NULL DEFAULT '',
    WorkerName nvarchar(50) NOT NULL DEFAULT '',
    RyDept nvarchar(50) NOT NULL DEFAULT '',
    RyDeptText nvarchar(50) NOT NULL DEFAULT '',
    TimeQueue numeric(18,4) NOT NULL DEFAULT 0,
    TimeSetup numeric(18,4) NOT NULL DEFAULT 0,
    TimeWait numeric(18,4) NOT NULL DEFAULT 0,
    TimeMove numeric(18,4) NOT NULL DEFAULT 0,
    Timeoffset numeric(18,4) NOT NULL DEFAULT 0,
    bz_HpWorkLineMx nvarchar(200) NOT NULL DEFAULT '',
    bz_HpWorkLineMx2 nvarchar(200) NOT NULL DEFAULT '',
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX HpWorkLineMx_BillGuid ON HpWorkLineMx (BillGuid);

CREATE TRIGGER HpWorkLineMx_touch_insert AFTER INSERT ON HpWorkLineMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpWorkLine', new.BillGuid);
END;

CREATE TRIGGER HpWorkLineMx_touch_update AFTER UPDATE ON HpWorkLineMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpWorkLine', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpWorkLine', old.BillGuid);
END;

CREATE TRIGGER HpWorkLineMx_touch_delete AFTER DELETE ON HpWorkLineMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HpWorkLine', old.BillGuid);
END;

-- 生产计划单: header
CREATE TABLE CsMachProject (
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
    Begindate datetime,
    EndDate datetime,
    IsPlanEnd bit NOT NULL DEFAULT 0,
    RunEnd bit NOT NULL DEFAULT 0,
    runcancel bit NOT NULL DEFAULT 0,
    IsSendout bit NOT NULL DEFAULT 0,
    BZ_CsMachProject nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX CsMachProject_BillNo ON CsMachProject (BillNo);

CREATE INDEX CsMachProject_NDate ON CsMachProject (NDate);

CREATE INDEX CsMachProject_Open ON CsMachProject (IdenGuid) WHERE ISOK = 0;

CREATE INDEX CsMachProject_Running ON CsMachProject (IdenGuid) WHERE RunEnd = 0;

CREATE TRIGGER CsMachProject_touch_insert AFTER INSERT ON CsMachProject
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachProject', new.IdenGuid);
END;

CREATE TRIGGER CsMachProject_touch_update AFTER UPDATE ON CsMachProject
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachProject', new.IdenGuid);
END;

CREATE TRIGGER CsMachProject_touch_delete AFTER DELETE ON CsMachProject
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachProject', old.IdenGuid);
END;

CREATE TABLE CsMachProjectMx (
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
    Scpc nvarchar(50) NOT NULL DEFAULT '',
    Scpc2 nvarchar(50) NOT NULL DEFAULT '',
    SCDate datetime,
    BZDate datetime,
    EndDate datetime,
    MxRuncancel bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkUseNo nvarchar(30) NOT NULL DEFAULT '',
    KhOrderBillno nvarchar(50) NOT NULL DEFAULT '',
    S_PDMachSL numeric(18,4) NOT NULL DEFAULT 0,
    S_CSMachSL numeric(18,4) NOT NULL DEFAULT 0,
    S_ZZFin numeric(18,4) NOT NULL DEFAULT 0,
    S_PDMachFin numeric(18,4) NOT NULL DEFAULT 0,
    S_CSMachFin numeric(18,4) NOT NULL DEFAULT 0,
    MergeType int NOT NULL DEFAULT 0,
    LinkMergeGuid uniqueidentifier,
    BZ_CsMachProjectMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX CsMachProjectMx_BillGuid ON CsMachProjectMx (BillGuid);

CREATE INDEX CsMachProjectMx_Hpbh ON CsMachProjectMx (Hpbh, Ckbh);

CREATE TRIGGER CsMachProjectMx_touch_insert AFTER INSERT ON CsMachProjectMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachProject', new.BillGuid);
END;

CREATE TRIGGER CsMachProjectMx_touch_update AFTER UPDATE ON CsMachProjectMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachProject', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachProject', old.BillGuid);
END;

CREATE TRIGGER CsMachProjectMx_touch_delete AFTER DELETE ON CsMachProjectMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachProject', old.BillGuid);
END;

CREATE TABLE CsMachProjectRag (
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

CREATE INDEX CsMachProjectRag_Line ON CsMachProjectRag (BillMxGuid);

CREATE INDEX CsMachProjectRag_Bill ON CsMachProjectRag (BillGuid);

CREATE TRIGGER CsMachProjectRag_touch_insert AFTER INSERT ON CsMachProjectRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachProject', new.BillGuid);
END;

CREATE TRIGGER CsMachProjectRag_touch_update AFTER UPDATE ON CsMachProjectRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachProject', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachProject', old.BillGuid);
END;

CREATE TRIGGER CsMachProjectRag_touch_delete AFTER DELETE ON CsMachProjectRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('CsMachProject', old.BillGuid);
END;

-- 生产任务单: header
CREATE TABLE PDMachining (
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
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    UnitRate numeric(18,4) NOT NULL DEFAULT 0,
    S_SLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    LinkOrderUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderGuid uniqueidentifier,
    KhOrderBillNo nvarchar(50) NOT NULL DEFAULT '',
    S_SLFin numeric(18,4) NOT NULL DEFAULT 0,
    S_SLUnf numeric(18,4) NOT NULL DEFAULT 0,
    Begindate datetime,
    EndDate datetime,
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkGuid uniqueidentifier,
    LinkOrderNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderNDate datetime,
    LinkOrderEndDate datetime,
    LinkBomBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkBomGuid uniqueidentifier,
    WorkLineBh nvarchar(30) NOT NULL DEFAULT '',
    WorkLineGuid uniqueidentifier,
    WorkGroupBh nvarchar(20) NOT NULL DEFAULT '',
    MateType nvarchar(50) NOT NULL DEFAULT '',
    D_DJMach numeric(18,4) NOT NULL DEFAULT 0,
    MateIng nvarchar(100) NOT NULL DEFAULT '',
    Cost_Price numeric(18,4) NOT NULL DEFAULT 0,
    RunEnd bit NOT NULL DEFAULT 0,
    IsEndDraw bit NOT NULL DEFAULT 0,
    runcancel bit NOT NULL DEFAULT 0,
    bz_PdMachining nvarchar(200) NOT NULL DEFAULT '',
    BZ_PDMachining2 nvarchar(500) NOT NULL DEFAULT '',
    BZ_PDMachining3 nvarchar(500) NOT NULL DEFAULT '',
    BZ_PDMachining4 nvarchar(500) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PDMachining_BillNo ON PDMachining (BillNo);

CREATE INDEX PDMachining_NDate ON PDMachining (NDate);

CREATE INDEX PDMachining_Open ON PDMachining (IdenGuid) WHERE ISOK = 0;

CREATE INDEX PDMachining_Running ON PDMachining (IdenGuid) WHERE RunEnd = 0;

CREATE TRIGGER PDMachining_touch_insert AFTER INSERT ON PDMachining
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', new.IdenGuid);
END;

CREATE TRIGGER PDMachining_touch_update AFTER UPDATE ON PDMachining
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', new.IdenGuid);
END;

CREATE TRIGGER PDMachining_touch_delete AFTER DELETE ON PDMachining
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', old.IdenGuid);
END;

CREATE TABLE PDMachiningMx (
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
    S_SLMach numeric(18,4) NOT NULL DEFAULT 0,
    S_SLSing numeric(18,4) NOT NULL DEFAULT 0,
    WastageRate numeric(18,2) NOT NULL DEFAULT 0,
    ParentColorBh nvarchar(20) NOT NULL DEFAULT '',
    S_SLDraw numeric(18,4) NOT NULL DEFAULT 0,
    S_SLDrawRe numeric(18,4) NOT NULL DEFAULT 0,
    S_SLDrawEff numeric(18,4) NOT NULL DEFAULT 0,
    S_SLDrawDiff numeric(18,4) NOT NULL DEFAULT 0,
    BZ_PDMachiningMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PDMachiningMx_BillGuid ON PDMachiningMx (BillGuid);

CREATE INDEX PDMachiningMx_Hpbh ON PDMachiningMx (Hpbh, Ckbh);

CREATE TRIGGER PDMachiningMx_touch_insert AFTER INSERT ON PDMachiningMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', new.BillGuid);
END;

CREATE TRIGGER PDMachiningMx_touch_update AFTER UPDATE ON PDMachiningMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', old.BillGuid);
END;

CREATE TRIGGER PDMachiningMx_touch_delete AFTER DELETE ON PDMachiningMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', old.BillGuid);
END;

CREATE TABLE PDMachiningRag (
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
    s_slFin numeric(18,4) NOT NULL DEFAULT 0,
    S_SLUnf numeric(18,4) NOT NULL DEFAULT 0,
    LinkOrderNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderGuid uniqueidentifier,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PDMachiningRag_Line ON PDMachiningRag (BillMxGuid);

CREATE INDEX PDMachiningRag_Bill ON PDMachiningRag (BillGuid);

CREATE TRIGGER PDMachiningRag_touch_insert AFTER INSERT ON PDMachiningRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', new.BillGuid);
END;

CREATE TRIGGER PDMachiningRag_touch_update AFTER UPDATE ON PDMachiningRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', old.BillGuid);
END;

CREATE TRIGGER PDMachiningRag_touch_delete AFTER DELETE ON PDMachiningRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', old.BillGuid);
END;

CREATE TABLE PDMachiningProc (
    BillGuid uniqueidentifier,
    IdCol int NOT NULL DEFAULT 0,
    WorkProcBh nvarchar(20) NOT NULL DEFAULT '',
    WorkCenterBh nvarchar(20) NOT NULL DEFAULT '',
    WorkGroupBh nvarchar(20) NOT NULL DEFAULT '',
    WorkerBh nvarchar(20) NOT NULL DEFAULT '',
    WorkerName nvarchar(50) NOT NULL DEFAULT '',
    RyDept nvarchar(50) NOT NULL DEFAULT '',
    RyDeptText nvarchar(50) NOT NULL DEFAULT '',
    TimeQueue numeric(18,4) NOT NULL DEFAULT 0,
    TimeSetup numeric(18,4) NOT NULL DEFAULT 0,
    TimeWait numeric(18,4) NOT NULL DEFAULT 0,
    TimeMove numeric(18,4) NOT NULL DEFAULT 0,
    TimeOffset numeric(18,4) NOT NULL DEFAULT 0,
    IsOutProc int NOT NULL DEFAULT 0,
    OutSupplier nvarchar(30) NOT NULL DEFAULT '',
    CostPrice numeric(18,4) NOT NULL DEFAULT 0,
    D_WorkPiece numeric(18,4) NOT NULL DEFAULT 0,
    D_WorkTime numeric(18,4) NOT NULL DEFAULT 0,
    BZ_PdMachiningProc nvarchar(200) NOT NULL DEFAULT '',
    BZ_PdMachiningProc2 nvarchar(200) NOT NULL DEFAULT '',
    BeginDatePlan datetime,
    EndDatePlan datetime,
    BeginDate datetime,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    S_SLReceive numeric(18,4) NOT NULL DEFAULT 0,
    S_Procing numeric(18,4) NOT NULL DEFAULT 0,
    S_ProcNot numeric(18,4) NOT NULL DEFAULT 0,
    S_SLPass numeric(18,4) NOT NULL DEFAULT 0,
    S_SLLose numeric(18,4) NOT NULL DEFAULT 0,
    S_SLReject1 numeric(18,4) NOT NULL DEFAULT 0,
    S_SLReject2 numeric(18,4) NOT NULL DEFAULT 0,
    S_ProcUnf numeric(18,4) NOT NULL DEFAULT 0,
    S_SLTime numeric(18,4) NOT NULL DEFAULT 0,
    J_JEPiece numeric(18,2) NOT NULL DEFAULT 0,
    J_JETime numeric(18,2) NOT NULL DEFAULT 0,
    IsRunEnd bit NOT NULL DEFAULT 0,
    s_slTrans numeric(18,4) NOT NULL DEFAULT 0,
    s_slTransNot numeric(18,4) NOT NULL DEFAULT 0,
    IsAutoTrans int NOT NULL DEFAULT 1,
    TimeUpdate datetime NOT NULL DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PDMachiningProc_BillGuid ON PDMachiningProc (BillGuid);

CREATE TRIGGER PDMachiningProc_touch_insert AFTER INSERT ON PDMachiningProc
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', new.BillGuid);
END;

CREATE TRIGGER PDMachiningProc_touch_update AFTER UPDATE ON PDMachiningProc
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', old.BillGuid);
END;

CREATE TRIGGER PDMachiningProc_touch_delete AFTER DELETE ON PDMachiningProc
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PDMachining', old.BillGuid);
END;
