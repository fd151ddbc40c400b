-- The bill families: header A, lines A+"Mx" (BillGuid = header IdenGuid),
-- colour/size rows A+"Rag" and serial rows A+"Sil" (BillMxGuid = line
-- IdenGuid). Written by tools/billschema/gen_bills.py; change it there.
-- The *_touch_* triggers note the bills an apply changes, so that the
-- posting at the end of the apply can post them again.

-- 工序汇报单: header
CREATE TABLE PePiecerate (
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
    WorkCenterBh nvarchar(20) NOT NULL DEFAULT '',
    WorkProcBh nvarchar(20) NOT NULL DEFAULT '',
    BeginDate datetime,
    EndDate datetime,
    LinkPDMachBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkPDMachUseNo nvarchar(30) NOT NULL DEFAULT '',
    LinkPDProcGuid uniqueidentifier,
    LinkProjectBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkProjectUseNO nvarchar(30) NOT NULL DEFAULT '',
    LinkProjectGuid uniqueidentifier,
    D_WorkPiece numeric(18,4) NOT NULL DEFAULT 0,
    D_WorkTime numeric(18,4) NOT NULL DEFAULT 0,
    S_SLReceive numeric(18,4) NOT NULL DEFAULT 0,
    S_Procing numeric(18,4) NOT NULL DEFAULT 0,
    S_ProcNot numeric(18,4) NOT NULL DEFAULT 0,
    IsRunend bit NOT NULL DEFAULT 0,
    S_SLPassSum numeric(18,4) NOT NULL DEFAULT 0,
    S_SLLosesum numeric(18,4) NOT NULL DEFAULT 0,
    S_SLreject1Sum numeric(18,4) NOT NULL DEFAULT 0,
    S_SLreject2sum numeric(18,4) NOT NULL DEFAULT 0,
    J_JETimeSum numeric(18,2) NOT NULL DEFAULT 0,
    J_JEPieceSum numeric(18,2) NOT NULL DEFAULT 0,
    J_jePaySum numeric(18,2) NOT NULL DEFAULT 0,
    Bz_PePiecerate nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PePiecerate_BillNo ON PePiecerate (BillNo);

CREATE INDEX PePiecerate_NDate ON PePiecerate (NDate);

CREATE INDEX PePiecerate_Open ON PePiecerate (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER PePiecerate_touch_insert AFTER INSERT ON PePiecerate
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PePiecerate', new.IdenGuid);
END;

CREATE TRIGGER PePiecerate_touch_update AFTER UPDATE ON PePiecerate
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PePiecerate', new.IdenGuid);
END;

CREATE TRIGGER PePiecerate_touch_delete AFTER DELETE ON PePiecerate
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PePiecerate', old.IdenGuid);
END;

CREATE TABLE PePiecerateMx (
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
    WorkerBh nvarchar(20) NOT NULL DEFAULT '',
    WorkerName nvarchar(50) NOT NULL DEFAULT '',
    WorkGroupBh nvarchar(20) NOT NULL DEFAULT '',
    WorkGroupName nvarchar(50) NOT NULL DEFAULT '',
    S_SLPass numeric(18,4) NOT NULL DEFAULT 0,
    S_SLLose numeric(18,4) NOT NULL DEFAULT 0,
    S_SLReject1 numeric(18,4) NOT NULL DEFAULT 0,
    S_SLReject2 numeric(18,4) NOT NULL DEFAULT 0,
    D_WorkPiece numeric(18,4) NOT NULL DEFAULT 0,
    J_JEPiece numeric(18,2) NOT NULL DEFAULT 0,
    D_WorkTime numeric(18,4) NOT NULL DEFAULT 0,
    S_SLTime numeric(18,4) NOT NULL DEFAULT 0,
    J_JETime numeric(18,2) NOT NULL DEFAULT 0,
    J_CallbackPay numeric(18,2) NOT NULL DEFAULT 0,
    J_JEPay numeric(18,2) NOT NULL DEFAULT 0,
    BZ_PieceRateMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PePiecerateMx_BillGuid ON PePiecerateMx (BillGuid);

CREATE INDEX PePiecerateMx_Hpbh ON PePiecerateMx (Hpbh, Ckbh);

CREATE TRIGGER PePiecerateMx_touch_insert AFTER INSERT ON PePiecerateMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PePiecerate', new.BillGuid);
END;

CREATE TRIGGER PePiecerateMx_touch_update AFTER UPDATE ON PePiecerateMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PePiecerate', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PePiecerate', old.BillGuid);
END;

CREATE TRIGGER PePiecerateMx_touch_delete AFTER DELETE ON PePiecerateMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PePiecerate', old.BillGuid);
END;

-- 工资数据录入单: header
CREATE TABLE PeWage (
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
    DeptText nvarchar(100) NOT NULL DEFAULT '',
    FOnDuty numeric(18,2) NOT NULL DEFAULT 0,
    FAllDayBonus numeric(18,2) NOT NULL DEFAULT 0,
    FSubsidy numeric(18,2) NOT NULL DEFAULT 0,
    YfPaySumSUM numeric(18,2) NOT NULL DEFAULT 0,
    DeductSumSUM numeric(18,2) NOT NULL DEFAULT 0,
    SfPaySumSUM numeric(18,2) NOT NULL DEFAULT 0,
    Bz_PeWage nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PeWage_BillNo ON PeWage (BillNo);

CREATE INDEX PeWage_NDate ON PeWage (NDate);

CREATE INDEX PeWage_Open ON PeWage (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER PeWage_touch_insert AFTER INSERT ON PeWage
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeWage', new.IdenGuid);
END;

CREATE TRIGGER PeWage_touch_update AFTER UPDATE ON PeWage
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeWage', new.IdenGuid);
END;

CREATE TRIGGER PeWage_touch_delete AFTER DELETE ON PeWage
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeWage', old.IdenGuid);
END;

CREATE TABLE PeWageMx (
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
    Rybh nvarchar(20) NOT NULL DEFAULT '',
    Rymc nvarchar(50) NOT NULL DEFAULT '',
    RyDept nvarchar(50) NOT NULL DEFAULT '',
    RyDeptText nvarchar(100) NOT NULL DEFAULT '',
    BasicWage numeric(18,2) NOT NULL DEFAULT 0,
    OnDuty numeric(18,2) NOT NULL DEFAULT 0,
    fSubsidy numeric(18,2) NOT NULL DEFAULT 0,
    addBasicWage numeric(18,2) NOT NULL DEFAULT 0,
    addAllDayBonus numeric(18,2) NOT NULL DEFAULT 0,
    addSubsidy numeric(18,2) NOT NULL DEFAULT 0,
    ADDS_SL numeric(18,4) NOT NULL DEFAULT 0,
    ADDPieceRate numeric(18,2) NOT NULL DEFAULT 0,
    AddS_SLTime numeric(18,4) NOT NULL DEFAULT 0,
    AddJ_JETime numeric(18,2) NOT NULL DEFAULT 0,
    AddField01 numeric(18,2) NOT NULL DEFAULT 0,
    AddField02 numeric(18,2) NOT NULL DEFAULT 0,
    AddField03 numeric(18,2) NOT NULL DEFAULT 0,
    AddField04 numeric(18,2) NOT NULL DEFAULT 0,
    AddField05 numeric(18,2) NOT NULL DEFAULT 0,
    AddField06 numeric(18,2) NOT NULL DEFAULT 0,
    AddField07 numeric(18,2) NOT NULL DEFAULT 0,
    AddField08 numeric(18,2) NOT NULL DEFAULT 0,
    AddField09 numeric(18,2) NOT NULL DEFAULT 0,
    AddField10 numeric(18,2) NOT NULL DEFAULT 0,
    DecField01 numeric(18,2) NOT NULL DEFAULT 0,
    DecField02 numeric(18,2) NOT NULL DEFAULT 0,
    DecField03 numeric(18,2) NOT NULL DEFAULT 0,
    DecField04 numeric(18,2) NOT NULL DEFAULT 0,
    DecField05 numeric(18,2) NOT NULL DEFAULT 0,
    DecField06 numeric(18,2) NOT NULL DEFAULT 0,
    DecField07 numeric(18,2) NOT NULL DEFAULT 0,
    DecField08 numeric(18,2) NOT NULL DEFAULT 0,
    DecField09 numeric(18,2) NOT NULL DEFAULT 0,
    DecField10 numeric(18,2) NOT NULL DEFAULT 0,
    DecAbsence numeric(18,2) NOT NULL DEFAULT 0,
    YfPaySum numeric(18,2) NOT NULL DEFAULT 0,
    DeductSum numeric(18,2) NOT NULL DEFAULT 0,
    SfPaySum numeric(18,2) NOT NULL DEFAULT 0,
    BZ_PeWageMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PeWageMx_BillGuid ON PeWageMx (BillGuid);

CREATE INDEX PeWageMx_Hpbh ON PeWageMx (Hpbh, Ckbh);

CREATE TRIGGER PeWageMx_touch_insert AFTER INSERT ON PeWageMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeWage', new.BillGuid);
END;

CREATE TRIGGER PeWageMx_touch_update AFTER UPDATE ON PeWageMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeWage', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeWage', old.BillGuid);
END;

CREATE TRIGGER PeWageMx_touch_delete AFTER DELETE ON PeWageMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeWage', old.BillGuid);
END;

-- 奖罚数据录入单: header
CREATE TABLE PeReward (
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
    Bz_PeReward nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PeReward_BillNo ON PeReward (BillNo);

CREATE INDEX PeReward_NDate ON PeReward (NDate);

CREATE INDEX PeReward_Open ON PeReward (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER PeReward_touch_insert AFTER INSERT ON PeReward
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeReward', new.IdenGuid);
END;

CREATE TRIGGER PeReward_touch_update AFTER UPDATE ON PeReward
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeReward', new.IdenGuid);
END;

CREATE TRIGGER PeReward_touch_delete AFTER DELETE ON PeReward
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeReward', old.IdenGuid);
END;

CREATE TABLE PeRewardMx (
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
    Rybh nvarchar(20) NOT NULL DEFAULT '',
    Rymc nvarchar(50) NOT NULL DEFAULT '',
    RyDept nvarchar(50) NOT NULL DEFAULT '',
    RyDeptText nvarchar(100) NOT NULL DEFAULT '',
    RewardType nvarchar(50) NOT NULL DEFAULT '',
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    BZ_PeRewardMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PeRewardMx_BillGuid ON PeRewardMx (BillGuid);

CREATE INDEX PeRewardMx_Hpbh ON PeRewardMx (Hpbh, Ckbh);

CREATE TRIGGER PeRewardMx_touch_insert AFTER INSERT ON PeRewardMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeReward', new.BillGuid);
END;

CREATE TRIGGER PeRewardMx_touch_update AFTER UPDATE ON PeRewardMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeReward', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeReward', old.BillGuid);
END;

CREATE TRIGGER PeRewardMx_touch_delete AFTER DELETE ON PeRewardMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PeReward', old.BillGuid);
END;
