-- The bill families: header A, lines A+"Mx" (BillGuid = header IdenGuid),
-- colour/size rows A+"Rag" and serial rows A+"Sil" (BillMxGuid = line
-- IdenGuid). Written by tools/billschema/gen_bills.py; change it there.
-- The *_touch_* triggers note the bills an apply changes, so that the
-- posting at the end of the apply can post them again.

-- 销售出货单: header
CREATE TABLE XS (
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
    NoteCode2 nvarchar(50) NOT NULL DEFAULT '',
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
    SaleType nvarchar(20) NOT NULL DEFAULT '',
    TransportType nvarchar(50) NOT NULL DEFAULT '',
    TransportItembh nvarchar(30) NOT NULL DEFAULT '',
    addrBh nvarchar(20) NOT NULL DEFAULT '',
    BZ_XS nvarchar(200) NOT NULL DEFAULT '',
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    BillState int NOT NULL DEFAULT 0,
    Shipped bit NOT NULL DEFAULT 0,
    ShipTime datetime,
    Shipper nvarchar(20) NOT NULL DEFAULT '',
    DeliverMan nvarchar(20) NOT NULL DEFAULT '',
    DeliverTime datetime,
    PriceTypeXS int NOT NULL DEFAULT 0,
    PriceTrace int NOT NULL DEFAULT 0,
    IsDepute int NOT NULL DEFAULT 0,
    BillHpType nvarchar(50) NOT NULL DEFAULT '',
    LastSaleBillNo nvarchar(30) NOT NULL DEFAULT '',
    VIPType nvarchar(20) NOT NULL DEFAULT '',
    JFAdd numeric(18,2) NOT NULL DEFAULT 0,
    S_DepuFinSUM numeric(18,4) NOT NULL DEFAULT 0,
    S_DepuUnfSUM numeric(18,4) NOT NULL DEFAULT 0,
    ExpNo nvarchar(50) NOT NULL DEFAULT '',
    CheckOutType int NOT NULL DEFAULT 0,
    CheckOutDay int NOT NULL DEFAULT 0,
    CheckOutDate int NOT NULL DEFAULT 0,
    TransportItemmc nvarchar(100) NOT NULL DEFAULT '',
    StopProm bit NOT NULL DEFAULT 0,
    Rebate bit NOT NULL DEFAULT 0,
    ShipperName nvarchar(50) NOT NULL DEFAULT '',
    IsReceive bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XS_BillNo ON XS (BillNo);

CREATE INDEX XS_NDate ON XS (NDate);

CREATE INDEX XS_Open ON XS (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER XS_touch_insert AFTER INSERT ON XS
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', new.IdenGuid);
END;

CREATE TRIGGER XS_touch_update AFTER UPDATE ON XS
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', new.IdenGuid);
END;

CREATE TRIGGER XS_touch_delete AFTER DELETE ON XS
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', old.IdenGuid);
END;

CREATE TABLE XSMx (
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
    S_CheckQty numeric(18,4) NOT NULL DEFAULT 0,
    S_CheckDif numeric(18,4) NOT NULL DEFAULT 0,
    JHOrderID nvarchar(38) NOT NULL DEFAULT '',
    JHOrderNo nvarchar(30) NOT NULL DEFAULT '',
    JHOrderUseno nvarchar(30) NOT NULL DEFAULT '',
    LinkPickGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkPickNo nvarchar(30) NOT NULL DEFAULT '',
    LinkXSBillGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkXSBillNo nvarchar(30) NOT NULL DEFAULT '',
    S_THSL numeric(18,4) NOT NULL DEFAULT 0,
    S_DepuFin numeric(18,4) NOT NULL DEFAULT 0,
    S_DepuUnf numeric(18,4) NOT NULL DEFAULT 0,
    J_DepuFin numeric(18,2) NOT NULL DEFAULT 0,
    J_DepuUnf numeric(18,2) NOT NULL DEFAULT 0,
    D_Reba numeric(18,4) NOT NULL DEFAULT 0,
    J_Reba numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee01 numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFee02 numeric(18,2) NOT NULL DEFAULT 0,
    BZ_XSMX nvarchar(200) NOT NULL DEFAULT '',
    ShopDisID nvarchar(30) NOT NULL DEFAULT '',
    IsSpecial bit NOT NULL DEFAULT 0,
    IsPromote bit NOT NULL DEFAULT 0,
    IsDepute bit NOT NULL DEFAULT 0,
    D_DJEx numeric(18,4) NOT NULL DEFAULT 0,
    J_JEEx numeric(18,2) NOT NULL DEFAULT 0,
    BZ_XSMX2 nvarchar(200) NOT NULL DEFAULT '',
    BZ_XSMX5 nvarchar(50) NOT NULL DEFAULT '',
    KhOrderBillNo nvarchar(50) NOT NULL DEFAULT '',
    LinkFileName nvarchar(260) NOT NULL DEFAULT '',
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
    S_OrderSL numeric(18,4) NOT NULL DEFAULT 0,
    OrderEndDate datetime,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSMx_BillGuid ON XSMx (BillGuid);

CREATE INDEX XSMx_Hpbh ON XSMx (Hpbh, Ckbh);

CREATE TRIGGER XSMx_touch_insert AFTER INSERT ON XSMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', new.BillGuid);
END;

CREATE TRIGGER XSMx_touch_update AFTER UPDATE ON XSMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', old.BillGuid);
END;

CREATE TRIGGER XSMx_touch_delete AFTER DELETE ON XSMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', old.BillGuid);
END;

CREATE TABLE XSRag (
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
    LinkOrderMxID nvarchar(38) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSRag_Line ON XSRag (BillMxGuid);

CREATE INDEX XSRag_Bill ON XSRag (BillGuid);

CREATE TRIGGER XSRag_touch_insert AFTER INSERT ON XSRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', new.BillGuid);
END;

CREATE TRIGGER XSRag_touch_update AFTER UPDATE ON XSRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', old.BillGuid);
END;

CREATE TRIGGER XSRag_touch_delete AFTER DELETE ON XSRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', old.BillGuid);
END;

CREATE TABLE XSSil (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Barcode1 nvarchar(50) NOT NULL DEFAULT '',
    Barcode2 nvarchar(50) NOT NULL DEFAULT '',
    Barcode3 nvarchar(50) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    ISOK bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    BZ_XSSil nvarchar(200) NOT NULL DEFAULT '',
    BZ_Sil nvarchar(100) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSSil_Line ON XSSil (BillMxGuid);

CREATE INDEX XSSil_Bill ON XSSil (BillGuid);

CREATE TRIGGER XSSil_touch_insert AFTER INSERT ON XSSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', new.BillGuid);
END;

CREATE TRIGGER XSSil_touch_update AFTER UPDATE ON XSSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', old.BillGuid);
END;

CREATE TRIGGER XSSil_touch_delete AFTER DELETE ON XSSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XS', old.BillGuid);
END;

CREATE TRIGGER XS_line_insert AFTER INSERT ON XS
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
END;

CREATE TRIGGER XS_line_update AFTER UPDATE ON XS
WHEN old.IdenGuid IS NOT new.IdenGuid OR old.ISOK IS NOT new.ISOK OR old.UserVoid IS NOT new.UserVoid OR old.IsAuditing IS NOT new.IsAuditing OR old.AssessorBh2 IS NOT new.AssessorBh2 OR old.Ckbh IS NOT new.Ckbh OR old.ItemBh IS NOT new.ItemBh OR old.NDate IS NOT new.NDate OR old.IsDepute IS NOT new.IsDepute
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER XS_line_delete AFTER DELETE ON XS
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER XSMx_line_insert AFTER INSERT ON XSMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
END;

CREATE TRIGGER XSMx_line_update AFTER UPDATE ON XSMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER XSMx_line_delete AFTER DELETE ON XSMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER XSRag_line_insert AFTER INSERT ON XSRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER XSRag_line_update AFTER UPDATE ON XSRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER XSRag_line_delete AFTER DELETE ON XSRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER XSSil_line_insert AFTER INSERT ON XSSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER XSSil_line_update AFTER UPDATE ON XSSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER XSSil_line_delete AFTER DELETE ON XSSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

-- 销售退货单: header
CREATE TABLE XSTH (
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
    SaleType nvarchar(20) NOT NULL DEFAULT '',
    TransportType nvarchar(50) NOT NULL DEFAULT '',
    TransportItembh nvarchar(30) NOT NULL DEFAULT '',
    addrBh nvarchar(20) NOT NULL DEFAULT '',
    BZ_XSth nvarchar(200) NOT NULL DEFAULT '',
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    NoType int NOT NULL DEFAULT 0,
    NDateInv datetime,
    IsWaster bit NOT NULL DEFAULT 0,
    LastSaleBillNo nvarchar(30) NOT NULL DEFAULT '',
    StopProm bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSTH_BillNo ON XSTH (BillNo);

CREATE INDEX XSTH_NDate ON XSTH (NDate);

CREATE INDEX XSTH_Open ON XSTH (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER XSTH_touch_insert AFTER INSERT ON XSTH
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', new.IdenGuid);
END;

CREATE TRIGGER XSTH_touch_update AFTER UPDATE ON XSTH
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', new.IdenGuid);
END;

CREATE TRIGGER XSTH_touch_delete AFTER DELETE ON XSTH
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', old.IdenGuid);
END;

CREATE TABLE XSTHMx (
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
    JHGuid nvarchar(38) NOT NULL DEFAULT '',
    JHNO nvarchar(30) NOT NULL DEFAULT '',
    JHUseNo nvarchar(30) NOT NULL DEFAULT '',
    NoType int NOT NULL DEFAULT 0,
    IsSpecial bit NOT NULL DEFAULT 0,
    IsPromote bit NOT NULL DEFAULT 0,
    BZ_XSTHMX nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSTHMx_BillGuid ON XSTHMx (BillGuid);

CREATE INDEX XSTHMx_Hpbh ON XSTHMx (Hpbh, Ckbh);

CREATE TRIGGER XSTHMx_touch_insert AFTER INSERT ON XSTHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', new.BillGuid);
END;

CREATE TRIGGER XSTHMx_touch_update AFTER UPDATE ON XSTHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', old.BillGuid);
END;

CREATE TRIGGER XSTHMx_touch_delete AFTER DELETE ON XSTHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', old.BillGuid);
END;

CREATE TABLE XSTHRag (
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

CREATE INDEX XSTHRag_Line ON XSTHRag (BillMxGuid);

CREATE INDEX XSTHRag_Bill ON XSTHRag (BillGuid);

CREATE TRIGGER XSTHRag_touch_insert AFTER INSERT ON XSTHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', new.BillGuid);
END;

CREATE TRIGGER XSTHRag_touch_update AFTER UPDATE ON XSTHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', old.BillGuid);
END;

CREATE TRIGGER XSTHRag_touch_delete AFTER DELETE ON XSTHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', old.BillGuid);
END;

CREATE TABLE XSTHSil (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Barcode1 nvarchar(50) NOT NULL DEFAULT '',
    Barcode2 nvarchar(50) NOT NULL DEFAULT '',
    Barcode3 nvarchar(50) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    ISOK bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    BZ_Sil nvarchar(100) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSTHSil_Line ON XSTHSil (BillMxGuid);

CREATE INDEX XSTHSil_Bill ON XSTHSil (BillGuid);

CREATE TRIGGER XSTHSil_touch_insert AFTER INSERT ON XSTHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', new.BillGuid);
END;

CREATE TRIGGER XSTHSil_touch_update AFTER UPDATE ON XSTHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', old.BillGuid);
END;

CREATE TRIGGER XSTHSil_touch_delete AFTER DELETE ON XSTHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTH', old.BillGuid);
END;

CREATE TRIGGER XSTH_line_insert AFTER INSERT ON XSTH
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
END;

CREATE TRIGGER XSTH_line_update AFTER UPDATE ON XSTH
WHEN old.IdenGuid IS NOT new.IdenGuid OR old.ISOK IS NOT new.ISOK OR old.UserVoid IS NOT new.UserVoid OR old.IsAuditing IS NOT new.IsAuditing OR old.AssessorBh2 IS NOT new.AssessorBh2 OR old.Ckbh IS NOT new.Ckbh OR old.ItemBh IS NOT new.ItemBh OR old.NDate IS NOT new.NDate OR old.NoType IS NOT new.NoType
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER XSTH_line_delete AFTER DELETE ON XSTH
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER XSTHMx_line_insert AFTER INSERT ON XSTHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
END;

CREATE TRIGGER XSTHMx_line_update AFTER UPDATE ON XSTHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER XSTHMx_line_delete AFTER DELETE ON XSTHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER XSTHRag_line_insert AFTER INSERT ON XSTHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER XSTHRag_line_update AFTER UPDATE ON XSTHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER XSTHRag_line_delete AFTER DELETE ON XSTHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER XSTHSil_line_insert AFTER INSERT ON XSTHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER XSTHSil_line_update AFTER UPDATE ON XSTHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER XSTHSil_line_delete AFTER DELETE ON XSTHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

-- 销售订单: header
CREATE TABLE XSOrder (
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
    SaleType nvarchar(20) NOT NULL DEFAULT '',
    TransportType nvarchar(50) NOT NULL DEFAULT '',
    TransportItembh nvarchar(30) NOT NULL DEFAULT '',
    addrBh nvarchar(20) NOT NULL DEFAULT '',
    runcancel bit NOT NULL DEFAULT 0,
    RunEnd bit NOT NULL DEFAULT 0,
    EndDate datetime,
    BZ_xsorder nvarchar(200) NOT NULL DEFAULT '',
    BZ_XSOrder02 nvarchar(200) NOT NULL DEFAULT '',
    BZ_XSOrder03 nvarchar(200) NOT NULL DEFAULT '',
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    PriceTypeXS int NOT NULL DEFAULT 0,
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSOrder_BillNo ON XSOrder (BillNo);

CREATE INDEX XSOrder_NDate ON XSOrder (NDate);

CREATE INDEX XSOrder_Open ON XSOrder (IdenGuid) WHERE ISOK = 0;

CREATE INDEX XSOrder_Running ON XSOrder (IdenGuid) WHERE RunEnd = 0;

CREATE TRIGGER XSOrder_touch_insert AFTER INSERT ON XSOrder
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSOrder', new.IdenGuid);
END;

CREATE TRIGGER XSOrder_touch_update AFTER UPDATE ON XSOrder
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSOrder', new.IdenGuid);
END;

CREATE TRIGGER XSOrder_touch_delete AFTER DELETE ON XSOrder
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSOrder', old.IdenGuid);
END;

CREATE TABLE XSOrderMx (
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
    KhOrderBillNo nvarchar(50) NOT NULL DEFAULT '',
    LinkFileName nvarchar(260) NOT NULL DEFAULT '',
    S_MachPlanned numeric(18,4) NOT NULL DEFAULT 0,
    S_MachPlanNot numeric(18,4) NOT NULL DEFAULT 0,
    S_PDMachSL numeric(18,4) NOT NULL DEFAULT 0,
    S_PDMachFin numeric(18,4) NOT NULL DEFAULT 0,
    S_CSMachSL numeric(18,4) NOT NULL DEFAULT 0,
    JHID nvarchar(38) NOT NULL DEFAULT '',
    JHNO nvarchar(30) NOT NULL DEFAULT '',
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    BZ_XSOrderMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSOrderMx_BillGuid ON XSOrderMx (BillGuid);

CREATE INDEX XSOrderMx_Hpbh ON XSOrderMx (Hpbh, Ckbh);

CREATE TRIGGER XSOrderMx_touch_insert AFTER INSERT ON XSOrderMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSOrder', new.BillGuid);
END;

CREATE TRIGGER XSOrderMx_touch_update AFTER UPDATE ON XSOrderMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSOrder', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSOrder', old.BillGuid);
END;

CREATE TRIGGER XSOrderMx_touch_delete AFTER DELETE ON XSOrderMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSOrder', old.BillGuid);
END;

CREATE TABLE XSOrderRag (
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
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSOrderRag_Line ON XSOrderRag (BillMxGuid);

CREATE INDEX XSOrderRag_Bill ON XSOrderRag (BillGuid);

CREATE TRIGGER XSOrderRag_touch_insert AFTER INSERT ON XSOrderRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSOrder', new.BillGuid);
END;

CREATE TRIGGER XSOrderRag_touch_update AFTER UPDATE ON XSOrderRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSOrder', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSOrder', old.BillGuid);
END;

CREATE TRIGGER XSOrderRag_touch_delete AFTER DELETE ON XSOrderRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSOrder', old.BillGuid);
END;

-- 销售报价单: header
CREATE TABLE XSQuote (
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
    Fkfs nvarchar(50) NOT NULL DEFAULT '',
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    NoteCode nvarchar(50) NOT NULL DEFAULT '',
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    SaleType nvarchar(20) NOT NULL DEFAULT '',
    BZ_XsQuote nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSQuote_BillNo ON XSQuote (BillNo);

CREATE INDEX XSQuote_NDate ON XSQuote (NDate);

CREATE INDEX XSQuote_Open ON XSQuote (IdenGuid) WHERE ISOK = 0;

CREATE INDEX XSQuote_Running ON XSQuote (IdenGuid) WHERE RunEnd = 0;

CREATE TRIGGER XSQuote_touch_insert AFTER INSERT ON XSQuote
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSQuote', new.IdenGuid);
END;

CREATE TRIGGER XSQuote_touch_update AFTER UPDATE ON XSQuote
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSQuote', new.IdenGuid);
END;

CREATE TRIGGER XSQuote_touch_delete AFTER DELETE ON XSQuote
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSQuote', old.IdenGuid);
END;

CREATE TABLE XSQuoteMx (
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
    S_OrderSL numeric(18,4) NOT NULL DEFAULT 0,
    S_OrderSLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_UnFinSl numeric(18,4) NOT NULL DEFAULT 0,
    S_UnFinSlUnit numeric(18,4) NOT NULL DEFAULT 0,
    MxRunCancel bit NOT NULL DEFAULT 0,
    MxRunEnd bit NOT NULL DEFAULT 0,
    StopZK bit NOT NULL DEFAULT 0,
    D_SJDN numeric(18,4) NOT NULL DEFAULT 0,
    Cost_Price numeric(18,4) NOT NULL DEFAULT 0,
    EndDate datetime,
    BZ_XSQuoteMx nvarchar(200) NOT NULL DEFAULT '',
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
    KhOrderBillNo nvarchar(50) NOT NULL DEFAULT '',
    LinkFileName nvarchar(260) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSQuoteMx_BillGuid ON XSQuoteMx (BillGuid);

CREATE INDEX XSQuoteMx_Hpbh ON XSQuoteMx (Hpbh, Ckbh);

CREATE TRIGGER XSQuoteMx_touch_insert AFTER INSERT ON XSQuoteMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSQuote', new.BillGuid);
END;

CREATE TRIGGER XSQuoteMx_touch_update AFTER UPDATE ON XSQuoteMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSQuote', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSQuote', old.BillGuid);
END;

CREATE TRIGGER XSQuoteMx_touch_delete AFTER DELETE ON XSQuoteMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSQuote', old.BillGuid);
END;

CREATE TABLE XSQuoteRag (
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

CREATE INDEX XSQuoteRag_Line ON XSQuoteRag (BillMxGuid);

CREATE INDEX XSQuoteRag_Bill ON XSQuoteRag (BillGuid);

CREATE TRIGGER XSQuoteRag_touch_insert AFTER INSERT ON XSQuoteRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSQuote', new.BillGuid);
END;

CREATE TRIGGER XSQuoteRag_touch_update AFTER UPDATE ON XSQuoteRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSQuote', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSQuote', old.BillGuid);
END;

CREATE TRIGGER XSQuoteRag_touch_delete AFTER DELETE ON XSQuoteRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSQuote', old.BillGuid);
END;

-- 采购询价单: header
CREATE TABLE JhQuote (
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
    Fkfs nvarchar(50) NOT NULL DEFAULT '',
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    NoteCode nvarchar(50) NOT NULL DEFAULT '',
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    PriceTypeJH int NOT NULL DEFAULT 21,
    BZ_jhQuote nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JhQuote_BillNo ON JhQuote (BillNo);

CREATE INDEX JhQuote_NDate ON JhQuote (NDate);

CREATE INDEX JhQuote_Open ON JhQuote (IdenGuid) WHERE ISOK = 0;

CREATE INDEX JhQuote_Running ON JhQuote (IdenGuid) WHERE RunEnd = 0;

CREATE TRIGGER JhQuote_touch_insert AFTER INSERT ON JhQuote
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JhQuote', new.IdenGuid);
END;

CREATE TRIGGER JhQuote_touch_update AFTER UPDATE ON JhQuote
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JhQuote', new.IdenGuid);
END;

CREATE TRIGGER JhQuote_touch_delete AFTER DELETE ON JhQuote
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JhQuote', old.IdenGuid);
END;

CREATE TABLE JhQuoteMx (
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
    S_OrderSL numeric(18,4) NOT NULL DEFAULT 0,
    S_OrderSLUnit numeric(18,4) NOT NULL DEFAULT 0,
    S_UnFinSl numeric(18,4) NOT NULL DEFAULT 0,
    S_UnFinSlUnit numeric(18,4) NOT NULL DEFAULT 0,
    MxRunCancel bit NOT NULL DEFAULT 0,
    MxRunEnd bit NOT NULL DEFAULT 0,
    StopZK bit NOT NULL DEFAULT 0,
    Cost_Price numeric(18,4) NOT NULL DEFAULT 0,
    EndDate datetime,
    BZ_JhQuoteMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JhQuoteMx_BillGuid ON JhQuoteMx (BillGuid);

CREATE INDEX JhQuoteMx_Hpbh ON JhQuoteMx (Hpbh, Ckbh);

CREATE TRIGGER JhQuoteMx_touch_insert AFTER INSERT ON JhQuoteMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JhQuote', new.BillGuid);
END;

CREATE TRIGGER JhQuoteMx_touch_update AFTER UPDATE ON JhQuoteMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JhQuote', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JhQuote', old.BillGuid);
END;

CREATE TRIGGER JhQuoteMx_touch_delete AFTER DELETE ON JhQuoteMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JhQuote', old.BillGuid);
END;

CREATE TABLE JhQuoteRag (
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

CREATE INDEX JhQuoteRag_Line ON JhQuoteRag (BillMxGuid);

CREATE INDEX JhQuoteRag_Bill ON JhQuoteRag (BillGuid);

CREATE TRIGGER JhQuoteRag_touch_insert AFTER INSERT ON JhQuoteRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JhQuote', new.BillGuid);
END;

CREATE TRIGGER JhQuoteRag_touch_update AFTER UPDATE ON JhQuoteRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JhQuote', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JhQuote', old.BillGuid);
END;

CREATE TRIGGER JhQuoteRag_touch_delete AFTER DELETE ON JhQuoteRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JhQuote', old.BillGuid);
END;

-- 销售备货单: header
CREATE TABLE XSPick (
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
    SaleType nvarchar(20) NOT NULL DEFAULT '',
    TransportType nvarchar(50) NOT NULL DEFAULT '',
    TransportItembh nvarchar(30) NOT NULL DEFAULT '',
    addrBh nvarchar(20) NOT NULL DEFAULT '',
    runcancel bit NOT NULL DEFAULT 0,
    RunEnd bit NOT NULL DEFAULT 0,
    EndDate datetime,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    NoteCode nvarchar(50) NOT NULL DEFAULT '',
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    BZ_XSPick nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSPick_BillNo ON XSPick (BillNo);

CREATE INDEX XSPick_NDate ON XSPick (NDate);

CREATE INDEX XSPick_Open ON XSPick (IdenGuid) WHERE ISOK = 0;

CREATE INDEX XSPick_Running ON XSPick (IdenGuid) WHERE RunEnd = 0;

CREATE TRIGGER XSPick_touch_insert AFTER INSERT ON XSPick
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSPick', new.IdenGuid);
END;

CREATE TRIGGER XSPick_touch_update AFTER UPDATE ON XSPick
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSPick', new.IdenGuid);
END;

CREATE TRIGGER XSPick_touch_delete AFTER DELETE ON XSPick
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSPick', old.IdenGuid);
END;

CREATE TABLE XSPickMx (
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
    LinkOrderGuid nvarchar(38) NOT NULL DEFAULT '',
    LinkOrderNo nvarchar(30) NOT NULL DEFAULT '',
    LinkOrderUseno nvarchar(30) NOT NULL DEFAULT '',
    KhOrderBillNO nvarchar(50) NOT NULL DEFAULT '',
    S_OrderSL numeric(18,4) NOT NULL DEFAULT 0,
    LinkFileName nvarchar(260) NOT NULL DEFAULT '',
    BZ_XSPickMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSPickMx_BillGuid ON XSPickMx (BillGuid);

CREATE INDEX XSPickMx_Hpbh ON XSPickMx (Hpbh, Ckbh);

CREATE TRIGGER XSPickMx_touch_insert AFTER INSERT ON XSPickMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSPick', new.BillGuid);
END;

CREATE TRIGGER XSPickMx_touch_update AFTER UPDATE ON XSPickMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSPick', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSPick', old.BillGuid);
END;

CREATE TRIGGER XSPickMx_touch_delete AFTER DELETE ON XSPickMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSPick', old.BillGuid);
END;

CREATE TABLE XSPickRag (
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
    S_OrderSL numeric(18,4) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSPickRag_Line ON XSPickRag (BillMxGuid);

CREATE INDEX XSPickRag_Bill ON XSPickRag (BillGuid);

CREATE TRIGGER XSPickRag_touch_insert AFTER INSERT ON XSPickRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSPick', new.BillGuid);
END;

CREATE TRIGGER XSPickRag_touch_update AFTER UPDATE ON XSPickRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSPick', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSPick', old.BillGuid);
END;

CREATE TRIGGER XSPickRag_touch_delete AFTER DELETE ON XSPickRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSPick', old.BillGuid);
END;

-- 采购订单: header
CREATE TABLE JHOrder (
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
    runcancel bit NOT NULL DEFAULT 0,
    RunEnd bit NOT NULL DEFAULT 0,
    EndDate datetime,
    JhType nvarchar(20) NOT NULL DEFAULT '',
    BZ_jhorder nvarchar(200) NOT NULL DEFAULT '',
    BZ_JHOrder02 nvarchar(200) NOT NULL DEFAULT '',
    BZ_JHOrder03 nvarchar(200) NOT NULL DEFAULT '',
    LinkXSOrderNo nvarchar(30) NOT NULL DEFAULT '',
    LinkXSOrderUseNo nvarchar(30) NOT NULL DEFAULT '',
    KhItembh nvarchar(30) NOT NULL DEFAULT '',
    KhItemmc nvarchar(100) NOT NULL DEFAULT '',
    PriceTypeJH int NOT NULL DEFAULT 21,
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHOrder_BillNo ON JHOrder (BillNo);

CREATE INDEX JHOrder_NDate ON JHOrder (NDate);

CREATE INDEX JHOrder_Open ON JHOrder (IdenGuid) WHERE ISOK = 0;

CREATE INDEX JHOrder_Running ON JHOrder (IdenGuid) WHERE RunEnd = 0;

CREATE TRIGGER JHOrder_touch_insert AFTER INSERT ON JHOrder
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHOrder', new.IdenGuid);
END;

CREATE TRIGGER JHOrder_touch_update AFTER UPDATE ON JHOrder
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHOrder', new.IdenGuid);
END;

CREATE TRIGGER JHOrder_touch_delete AFTER DELETE ON JHOrder
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHOrder', old.IdenGuid);
END;

CREATE TABLE JHOrderMx (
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
    JHID nvarchar(38) NOT NULL DEFAULT '',
    JHNO nvarchar(30) NOT NULL DEFAULT '',
    LinkXSOrderID nvarchar(38) NOT NULL DEFAULT '',
    BZ_JHOrderMx nvarchar(200) NOT NULL DEFAULT '',
    BZ_JHOrderMx2 nvarchar(200) NOT NULL DEFAULT '',
    BZ_JHOrderMx3 nvarchar(200) NOT NULL DEFAULT '',
    BZ_JHOrderMx4 nvarchar(200) NOT NULL DEFAULT '',
    BZ_JHOrderMx5 nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHOrderMx_BillGuid ON JHOrderMx (BillGuid);

CREATE INDEX JHOrderMx_Hpbh ON JHOrderMx (Hpbh, Ckbh);

CREATE TRIGGER JHOrderMx_touch_insert AFTER INSERT ON JHOrderMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHOrder', new.BillGuid);
END;

CREATE TRIGGER JHOrderMx_touch_update AFTER UPDATE ON JHOrderMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHOrder', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHOrder', old.BillGuid);
END;

CREATE TRIGGER JHOrderMx_touch_delete AFTER DELETE ON JHOrderMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHOrder', old.BillGuid);
END;

CREATE TABLE JHOrderRag (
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

CREATE INDEX JHOrderRag_Line ON JHOrderRag (BillMxGuid);

CREATE INDEX JHOrderRag_Bill ON JHOrderRag (BillGuid);

CREATE TRIGGER JHOrderRag_touch_insert AFTER INSERT ON JHOrderRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHOrder', new.BillGuid);
END;

CREATE TRIGGER JHOrderRag_touch_update AFTER UPDATE ON JHOrderRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHOrder', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHOrder', old.BillGuid);
END;

CREATE TRIGGER JHOrderRag_touch_delete AFTER DELETE ON JHOrderRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHOrder', old.BillGuid);
END;

-- 采购入库单: header
CREATE TABLE JH (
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
    JhType nvarchar(20) NOT NULL DEFAULT '',
    BZ_jh nvarchar(200) NOT NULL DEFAULT '',
    PriceTypeJH int NOT NULL DEFAULT 21,
    PriceTrace int NOT NULL DEFAULT 0,
    CheckOutType int NOT NULL DEFAULT 0,
    CheckOutDay int NOT NULL DEFAULT 0,
    CheckOutDate int NOT NULL DEFAULT 0,
    BillHpType nvarchar(50) NOT NULL DEFAULT '',
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JH_BillNo ON JH (BillNo);

CREATE INDEX JH_NDate ON JH (NDate);

CREATE INDEX JH_Open ON JH (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER JH_touch_insert AFTER INSERT ON JH
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', new.IdenGuid);
END;

CREATE TRIGGER JH_touch_update AFTER UPDATE ON JH
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', new.IdenGuid);
END;

CREATE TRIGGER JH_touch_delete AFTER DELETE ON JH
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', old.IdenGuid);
END;

CREATE TABLE JHMx (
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
    JHOrderID nvarchar(38) NOT NULL DEFAULT '',
    JHOrderNo nvarchar(30) NOT NULL DEFAULT '',
    JHOrderUseno nvarchar(30) NOT NULL DEFAULT '',
    S_THSL numeric(18,4) NOT NULL DEFAULT 0,
    D_DJLast numeric(18,4) NOT NULL DEFAULT 0,
    BZ_JHMX nvarchar(200) NOT NULL DEFAULT '',
    S_CheckQty numeric(18,4) NOT NULL DEFAULT 0,
    S_CheckDif numeric(18,4) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHMx_BillGuid ON JHMx (BillGuid);

CREATE INDEX JHMx_Hpbh ON JHMx (Hpbh, Ckbh);

CREATE TRIGGER JHMx_touch_insert AFTER INSERT ON JHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', new.BillGuid);
END;

CREATE TRIGGER JHMx_touch_update AFTER UPDATE ON JHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', old.BillGuid);
END;

CREATE TRIGGER JHMx_touch_delete AFTER DELETE ON JHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', old.BillGuid);
END;

CREATE TABLE JHRag (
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

CREATE INDEX JHRag_Line ON JHRag (BillMxGuid);

CREATE INDEX JHRag_Bill ON JHRag (BillGuid);

CREATE TRIGGER JHRag_touch_insert AFTER INSERT ON JHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', new.BillGuid);
END;

CREATE TRIGGER JHRag_touch_update AFTER UPDATE ON JHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', old.BillGuid);
END;

CREATE TRIGGER JHRag_touch_delete AFTER DELETE ON JHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', old.BillGuid);
END;

CREATE TABLE JHSil (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Barcode1 nvarchar(50) NOT NULL DEFAULT '',
    Barcode2 nvarchar(50) NOT NULL DEFAULT '',
    Barcode3 nvarchar(50) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    ISOK bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    BZ_Sil nvarchar(100) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHSil_Line ON JHSil (BillMxGuid);

CREATE INDEX JHSil_Bill ON JHSil (BillGuid);

CREATE TRIGGER JHSil_touch_insert AFTER INSERT ON JHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', new.BillGuid);
END;

CREATE TRIGGER JHSil_touch_update AFTER UPDATE ON JHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', old.BillGuid);
END;

CREATE TRIGGER JHSil_touch_delete AFTER DELETE ON JHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JH', old.BillGuid);
END;

CREATE TRIGGER JH_line_insert AFTER INSERT ON JH
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
END;

CREATE TRIGGER JH_line_update AFTER UPDATE ON JH
WHEN old.IdenGuid IS NOT new.IdenGuid OR old.ISOK IS NOT new.ISOK OR old.UserVoid IS NOT new.UserVoid OR old.IsAuditing IS NOT new.IsAuditing OR old.AssessorBh2 IS NOT new.AssessorBh2 OR old.Ckbh IS NOT new.Ckbh OR old.ItemBh IS NOT new.ItemBh OR old.NDate IS NOT new.NDate
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER JH_line_delete AFTER DELETE ON JH
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER JHMx_line_insert AFTER INSERT ON JHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
END;

CREATE TRIGGER JHMx_line_update AFTER UPDATE ON JHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER JHMx_line_delete AFTER DELETE ON JHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER JHRag_line_insert AFTER INSERT ON JHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER JHRag_line_update AFTER UPDATE ON JHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER JHRag_line_delete AFTER DELETE ON JHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER JHSil_line_insert AFTER INSERT ON JHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER JHSil_line_update AFTER UPDATE ON JHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER JHSil_line_delete AFTER DELETE ON JHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

-- 采购退货单: header
CREATE TABLE JHTH (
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
    NoType int NOT NULL DEFAULT 0,
    TransportType nvarchar(50) NOT NULL DEFAULT '',
    TransportItembh nvarchar(30) NOT NULL DEFAULT '',
    BZ_jhth nvarchar(200) NOT NULL DEFAULT '',
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHTH_BillNo ON JHTH (BillNo);

CREATE INDEX JHTH_NDate ON JHTH (NDate);

CREATE INDEX JHTH_Open ON JHTH (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER JHTH_touch_insert AFTER INSERT ON JHTH
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', new.IdenGuid);
END;

CREATE TRIGGER JHTH_touch_update AFTER UPDATE ON JHTH
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', new.IdenGuid);
END;

CREATE TRIGGER JHTH_touch_delete AFTER DELETE ON JHTH
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', old.IdenGuid);
END;

CREATE TABLE JHTHMx (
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
    LinkUseNo nvarchar(30) NOT NULL DEFAULT '',
    NoType int NOT NULL DEFAULT 0,
    BZ_JHTHMX nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHTHMx_BillGuid ON JHTHMx (BillGuid);

CREATE INDEX JHTHMx_Hpbh ON JHTHMx (Hpbh, Ckbh);

CREATE TRIGGER JHTHMx_touch_insert AFTER INSERT ON JHTHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', new.BillGuid);
END;

CREATE TRIGGER JHTHMx_touch_update AFTER UPDATE ON JHTHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', old.BillGuid);
END;

CREATE TRIGGER JHTHMx_touch_delete AFTER DELETE ON JHTHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', old.BillGuid);
END;

CREATE TABLE JHTHRag (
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

CREATE INDEX JHTHRag_Line ON JHTHRag (BillMxGuid);

CREATE INDEX JHTHRag_Bill ON JHTHRag (BillGuid);

CREATE TRIGGER JHTHRag_touch_insert AFTER INSERT ON JHTHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', new.BillGuid);
END;

CREATE TRIGGER JHTHRag_touch_update AFTER UPDATE ON JHTHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', old.BillGuid);
END;

CREATE TRIGGER JHTHRag_touch_delete AFTER DELETE ON JHTHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', old.BillGuid);
END;

CREATE TABLE JHTHSil (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Barcode1 nvarchar(50) NOT NULL DEFAULT '',
    Barcode2 nvarchar(50) NOT NULL DEFAULT '',
    Barcode3 nvarchar(50) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    ISOK bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    BZ_Sil nvarchar(100) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHTHSil_Line ON JHTHSil (BillMxGuid);

CREATE INDEX JHTHSil_Bill ON JHTHSil (BillGuid);

CREATE TRIGGER JHTHSil_touch_insert AFTER INSERT ON JHTHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', new.BillGuid);
END;

CREATE TRIGGER JHTHSil_touch_update AFTER UPDATE ON JHTHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', old.BillGuid);
END;

CREATE TRIGGER JHTHSil_touch_delete AFTER DELETE ON JHTHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHTH', old.BillGuid);
END;

CREATE TRIGGER JHTH_line_insert AFTER INSERT ON JHTH
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
END;

CREATE TRIGGER JHTH_line_update AFTER UPDATE ON JHTH
WHEN old.IdenGuid IS NOT new.IdenGuid OR old.ISOK IS NOT new.ISOK OR old.UserVoid IS NOT new.UserVoid OR old.IsAuditing IS NOT new.IsAuditing OR old.AssessorBh2 IS NOT new.AssessorBh2 OR old.Ckbh IS NOT new.Ckbh OR old.ItemBh IS NOT new.ItemBh OR old.NDate IS NOT new.NDate OR old.NoType IS NOT new.NoType
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER JHTH_line_delete AFTER DELETE ON JHTH
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER JHTHMx_line_insert AFTER INSERT ON JHTHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
END;

CREATE TRIGGER JHTHMx_line_update AFTER UPDATE ON JHTHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER JHTHMx_line_delete AFTER DELETE ON JHTHMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER JHTHRag_line_insert AFTER INSERT ON JHTHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER JHTHRag_line_update AFTER UPDATE ON JHTHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER JHTHRag_line_delete AFTER DELETE ON JHTHRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER JHTHSil_line_insert AFTER INSERT ON JHTHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
END;

CREATE TRIGGER JHTHSil_line_update AFTER UPDATE ON JHTHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.BillMxGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

CREATE TRIGGER JHTHSil_line_delete AFTER DELETE ON JHTHSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.BillMxGuid);
END;

-- 仓库调拨单: header
CREATE TABLE ZC (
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
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    IsReceive bit NOT NULL DEFAULT 0,
    zk numeric(18,2) NOT NULL DEFAULT 0,
    BZ_ZC nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX ZC_BillNo ON ZC (BillNo);

CREATE INDEX ZC_NDate ON ZC (NDate);

CREATE INDEX ZC_Open ON ZC (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER ZC_touch_insert AFTER INSERT ON ZC
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', new.IdenGuid);
END;

CREATE TRIGGER ZC_touch_update AFTER UPDATE ON ZC
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', new.IdenGuid);
END;

CREATE TRIGGER ZC_touch_delete AFTER DELETE ON ZC
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', old.IdenGuid);
END;

CREATE TABLE ZCMx (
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
    IsReceive bit NOT NULL DEFAULT 0,
    S_SLEx numeric(18,4) NOT NULL DEFAULT 0,
    S_SLText nvarchar(50) NOT NULL DEFAULT '',
    BZ_ZCMX nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX ZCMx_BillGuid ON ZCMx (BillGuid);

CREATE INDEX ZCMx_Hpbh ON ZCMx (Hpbh, Ckbh);

CREATE TRIGGER ZCMx_touch_insert AFTER INSERT ON ZCMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', new.BillGuid);
END;

CREATE TRIGGER ZCMx_touch_update AFTER UPDATE ON ZCMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', old.BillGuid);
END;

CREATE TRIGGER ZCMx_touch_delete AFTER DELETE ON ZCMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', old.BillGuid);
END;

CREATE TABLE ZCRag (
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
    IsReceive bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX ZCRag_Line ON ZCRag (BillMxGuid);

CREATE INDEX ZCRag_Bill ON ZCRag (BillGuid);

CREATE TRIGGER ZCRag_touch_insert AFTER INSERT ON ZCRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', new.BillGuid);
END;

CREATE TRIGGER ZCRag_touch_update AFTER UPDATE ON ZCRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', old.BillGuid);
END;

CREATE TRIGGER ZCRag_touch_delete AFTER DELETE ON ZCRag
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', old.BillGuid);
END;

CREATE TABLE ZCSil (
    BillGuid uniqueidentifier,
    BillMxGuid uniqueidentifier,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    Barcode1 nvarchar(50) NOT NULL DEFAULT '',
    Barcode2 nvarchar(50) NOT NULL DEFAULT '',
    Barcode3 nvarchar(50) NOT NULL DEFAULT '',
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    ColorBh nvarchar(20) NOT NULL DEFAULT '',
    SizeBh nvarchar(20) NOT NULL DEFAULT '',
    ISOK bit NOT NULL DEFAULT 0,
    LinkGuid uniqueidentifier,
    Ckbhto nvarchar(20) NOT NULL DEFAULT '',
    IsReceive bit NOT NULL DEFAULT 0,
    BZ_Sil nvarchar(100) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX ZCSil_Line ON ZCSil (BillMxGuid);

CREATE INDEX ZCSil_Bill ON ZCSil (BillGuid);

CREATE TRIGGER ZCSil_touch_insert AFTER INSERT ON ZCSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', new.BillGuid);
END;

CREATE TRIGGER ZCSil_touch_update AFTER UPDATE ON ZCSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', old.BillGuid);
END;

CREATE TRIGGER ZCSil_touch_delete AFTER DELETE ON ZCSil
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('ZC', old.BillGuid);
END;

-- 销售收款单: header
CREATE TABLE XSSK (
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
    NoType int NOT NULL DEFAULT 0,
    J_Advance numeric(18,2) NOT NULL DEFAULT 0,
    J_Sub numeric(18,2) NOT NULL DEFAULT 0,
    J_DueSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_FkJEPaySum numeric(18,2) NOT NULL DEFAULT 0,
    J_FkLosSum numeric(18,2) NOT NULL DEFAULT 0,
    J_FkJEPaySum2 numeric(18,2) NOT NULL DEFAULT 0,
    J_FkJESUM numeric(18,2) NOT NULL DEFAULT 0,
    BillHPType nvarchar(50) NOT NULL DEFAULT '',
    BZ_XSSK nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSSK_BillNo ON XSSK (BillNo);

CREATE INDEX XSSK_NDate ON XSSK (NDate);

CREATE INDEX XSSK_Open ON XSSK (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER XSSK_touch_insert AFTER INSERT ON XSSK
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSSK', new.IdenGuid);
END;

CREATE TRIGGER XSSK_touch_update AFTER UPDATE ON XSSK
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSSK', new.IdenGuid);
END;

CREATE TRIGGER XSSK_touch_delete AFTER DELETE ON XSSK
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSSK', old.IdenGuid);
END;

CREATE TABLE XSSKMx (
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
    JHNO nvarchar(30) NOT NULL DEFAULT '',
    JHNOID nvarchar(38) NOT NULL DEFAULT '',
    LinkNDate datetime,
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_SESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHSSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFK numeric(18,2) NOT NULL DEFAULT 0,
    J_JETH numeric(18,2) NOT NULL DEFAULT 0,
    J_FkAdvanceDec numeric(18,2) NOT NULL DEFAULT 0,
    J_JELosSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEWF numeric(18,2) NOT NULL DEFAULT 0,
    J_FKJE numeric(18,2) NOT NULL DEFAULT 0,
    J_FkLos numeric(18,2) NOT NULL DEFAULT 0,
    NoType int NOT NULL DEFAULT 0,
    BZ_XSSKMX nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSSKMx_BillGuid ON XSSKMx (BillGuid);

CREATE INDEX XSSKMx_Hpbh ON XSSKMx (Hpbh, Ckbh);

CREATE TRIGGER XSSKMx_touch_insert AFTER INSERT ON XSSKMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSSK', new.BillGuid);
END;

CREATE TRIGGER XSSKMx_touch_update AFTER UPDATE ON XSSKMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSSK', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSSK', old.BillGuid);
END;

CREATE TRIGGER XSSKMx_touch_delete AFTER DELETE ON XSSKMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSSK', old.BillGuid);
END;

-- 采购付款单: header
CREATE TABLE JHFK (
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
    NoType int NOT NULL DEFAULT 0,
    J_Advance numeric(18,2) NOT NULL DEFAULT 0,
    J_DueSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_FkJEPaySum numeric(18,2) NOT NULL DEFAULT 0,
    J_FkLosSum numeric(18,2) NOT NULL DEFAULT 0,
    J_FkJEPaySum2 numeric(18,2) NOT NULL DEFAULT 0,
    J_FkJESUM numeric(18,2) NOT NULL DEFAULT 0,
    BillHPType nvarchar(50) NOT NULL DEFAULT '',
    BZ_JHFK nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHFK_BillNo ON JHFK (BillNo);

CREATE INDEX JHFK_NDate ON JHFK (NDate);

CREATE INDEX JHFK_Open ON JHFK (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER JHFK_touch_insert AFTER INSERT ON JHFK
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHFK', new.IdenGuid);
END;

CREATE TRIGGER JHFK_touch_update AFTER UPDATE ON JHFK
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHFK', new.IdenGuid);
END;

CREATE TRIGGER JHFK_touch_delete AFTER DELETE ON JHFK
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHFK', old.IdenGuid);
END;

CREATE TABLE JHFKMx (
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
    JHNO nvarchar(30) NOT NULL DEFAULT '',
    JHNOID nvarchar(38) NOT NULL DEFAULT '',
    LinkNDate datetime,
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_SESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHSSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFK numeric(18,2) NOT NULL DEFAULT 0,
    J_JETH numeric(18,2) NOT NULL DEFAULT 0,
    J_FkAdvanceDec numeric(18,2) NOT NULL DEFAULT 0,
    J_JELosSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEWF numeric(18,2) NOT NULL DEFAULT 0,
    J_FKJE numeric(18,2) NOT NULL DEFAULT 0,
    J_FkLos numeric(18,2) NOT NULL DEFAULT 0,
    NoType int NOT NULL DEFAULT 0,
    BZ_JHFKMX nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHFKMx_BillGuid ON JHFKMx (BillGuid);

CREATE INDEX JHFKMx_Hpbh ON JHFKMx (Hpbh, Ckbh);

CREATE TRIGGER JHFKMx_touch_insert AFTER INSERT ON JHFKMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHFK', new.BillGuid);
END;

CREATE TRIGGER JHFKMx_touch_update AFTER UPDATE ON JHFKMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHFK', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHFK', old.BillGuid);
END;

CREATE TRIGGER JHFKMx_touch_delete AFTER DELETE ON JHFKMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHFK', old.BillGuid);
END;

-- 其它收入单: header
CREATE TABLE EarnOther (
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
    Fkfs nvarchar(50) NOT NULL DEFAULT '',
    AccName nvarchar(50) NOT NULL DEFAULT '',
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    bz_EarnOther nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX EarnOther_BillNo ON EarnOther (BillNo);

CREATE INDEX EarnOther_NDate ON EarnOther (NDate);

CREATE INDEX EarnOther_Open ON EarnOther (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER EarnOther_touch_insert AFTER INSERT ON EarnOther
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('EarnOther', new.IdenGuid);
END;

CREATE TRIGGER EarnOther_touch_update AFTER UPDATE ON EarnOther
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('EarnOther', new.IdenGuid);
END;

CREATE TRIGGER EarnOther_touch_delete AFTER DELETE ON EarnOther
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('EarnOther', old.IdenGuid);
END;

CREATE TABLE EarnOtherMx (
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
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    BZ_EarnOtherMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX EarnOtherMx_BillGuid ON EarnOtherMx (BillGuid);

CREATE INDEX EarnOtherMx_Hpbh ON EarnOtherMx (Hpbh, Ckbh);

CREATE TRIGGER EarnOtherMx_touch_insert AFTER INSERT ON EarnOtherMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('EarnOther', new.BillGuid);
END;

CREATE TRIGGER EarnOtherMx_touch_update AFTER UPDATE ON EarnOtherMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('EarnOther', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('EarnOther', old.BillGuid);
END;

CREATE TRIGGER EarnOtherMx_touch_delete AFTER DELETE ON EarnOtherMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('EarnOther', old.BillGuid);
END;

-- 其它支出单: header
CREATE TABLE PayOther (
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
    Fkfs nvarchar(50) NOT NULL DEFAULT '',
    AccName nvarchar(50) NOT NULL DEFAULT '',
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    bz_PayOther nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PayOther_BillNo ON PayOther (BillNo);

CREATE INDEX PayOther_NDate ON PayOther (NDate);

CREATE INDEX PayOther_Open ON PayOther (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER PayOther_touch_insert AFTER INSERT ON PayOther
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PayOther', new.IdenGuid);
END;

CREATE TRIGGER PayOther_touch_update AFTER UPDATE ON PayOther
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PayOther', new.IdenGuid);
END;

CREATE TRIGGER PayOther_touch_delete AFTER DELETE ON PayOther
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PayOther', old.IdenGuid);
END;

CREATE TABLE PayOtherMx (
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
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    BZ_PayOtherMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PayOtherMx_BillGuid ON PayOtherMx (BillGuid);

CREATE INDEX PayOtherMx_Hpbh ON PayOtherMx (Hpbh, Ckbh);

CREATE TRIGGER PayOtherMx_touch_insert AFTER INSERT ON PayOtherMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PayOther', new.BillGuid);
END;

CREATE TRIGGER PayOtherMx_touch_update AFTER UPDATE ON PayOtherMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PayOther', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PayOther', old.BillGuid);
END;

CREATE TRIGGER PayOtherMx_touch_delete AFTER DELETE ON PayOtherMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PayOther', old.BillGuid);
END;

-- 资金转帐单: header
CREATE TABLE MoveMoney (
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
    AccName nvarchar(50) NOT NULL DEFAULT '',
    accnameto nvarchar(50) NOT NULL DEFAULT '',
    j_jefk numeric(18,2) NOT NULL DEFAULT 0,
    notecode nvarchar(50) NOT NULL DEFAULT '',
    BZ_MoveMoney nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX MoveMoney_BillNo ON MoveMoney (BillNo);

CREATE INDEX MoveMoney_NDate ON MoveMoney (NDate);

CREATE INDEX MoveMoney_Open ON MoveMoney (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER MoveMoney_touch_insert AFTER INSERT ON MoveMoney
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('MoveMoney', new.IdenGuid);
END;

CREATE TRIGGER MoveMoney_touch_update AFTER UPDATE ON MoveMoney
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('MoveMoney', new.IdenGuid);
END;

CREATE TRIGGER MoveMoney_touch_delete AFTER DELETE ON MoveMoney
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('MoveMoney', old.IdenGuid);
END;

-- 内部借款单: header
CREATE TABLE AcBorrowPay (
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
    Fkfs nvarchar(50) NOT NULL DEFAULT '',
    AccName nvarchar(50) NOT NULL DEFAULT '',
    j_jefk numeric(18,2) NOT NULL DEFAULT 0,
    notecode nvarchar(50) NOT NULL DEFAULT '',
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    bz_AcBorrowPay nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX AcBorrowPay_BillNo ON AcBorrowPay (BillNo);

CREATE INDEX AcBorrowPay_NDate ON AcBorrowPay (NDate);

CREATE INDEX AcBorrowPay_Open ON AcBorrowPay (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER AcBorrowPay_touch_insert AFTER INSERT ON AcBorrowPay
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('AcBorrowPay', new.IdenGuid);
END;

CREATE TRIGGER AcBorrowPay_touch_update AFTER UPDATE ON AcBorrowPay
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('AcBorrowPay', new.IdenGuid);
END;

CREATE TRIGGER AcBorrowPay_touch_delete AFTER DELETE ON AcBorrowPay
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('AcBorrowPay', old.IdenGuid);
END;

CREATE TABLE AcBorrowPayMx (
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
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    BZ_AcBorrowPayMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX AcBorrowPayMx_BillGuid ON AcBorrowPayMx (BillGuid);

CREATE INDEX AcBorrowPayMx_Hpbh ON AcBorrowPayMx (Hpbh, Ckbh);

CREATE TRIGGER AcBorrowPayMx_touch_insert AFTER INSERT ON AcBorrowPayMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('AcBorrowPay', new.BillGuid);
END;

CREATE TRIGGER AcBorrowPayMx_touch_update AFTER UPDATE ON AcBorrowPayMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('AcBorrowPay', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('AcBorrowPay', old.BillGuid);
END;

CREATE TRIGGER AcBorrowPayMx_touch_delete AFTER DELETE ON AcBorrowPayMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('AcBorrowPay', old.BillGuid);
END;

-- 应收调帐单: header
CREATE TABLE XSAdj (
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
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFK numeric(18,2) NOT NULL DEFAULT 0,
    J_JELosSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEWF numeric(18,2) NOT NULL DEFAULT 0,
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    bz_XSADJ nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSAdj_BillNo ON XSAdj (BillNo);

CREATE INDEX XSAdj_NDate ON XSAdj (NDate);

CREATE INDEX XSAdj_Open ON XSAdj (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER XSAdj_touch_insert AFTER INSERT ON XSAdj
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSAdj', new.IdenGuid);
END;

CREATE TRIGGER XSAdj_touch_update AFTER UPDATE ON XSAdj
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSAdj', new.IdenGuid);
END;

CREATE TRIGGER XSAdj_touch_delete AFTER DELETE ON XSAdj
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSAdj', old.IdenGuid);
END;

CREATE TABLE XSAdjMx (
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
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEAdj numeric(18,2) NOT NULL DEFAULT 0,
    BZ_XSAdjMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSAdjMx_BillGuid ON XSAdjMx (BillGuid);

CREATE INDEX XSAdjMx_Hpbh ON XSAdjMx (Hpbh, Ckbh);

CREATE TRIGGER XSAdjMx_touch_insert AFTER INSERT ON XSAdjMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSAdj', new.BillGuid);
END;

CREATE TRIGGER XSAdjMx_touch_update AFTER UPDATE ON XSAdjMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSAdj', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSAdj', old.BillGuid);
END;

CREATE TRIGGER XSAdjMx_touch_delete AFTER DELETE ON XSAdjMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSAdj', old.BillGuid);
END;

-- 应付调帐单: header
CREATE TABLE JHAdj (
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
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFK numeric(18,2) NOT NULL DEFAULT 0,
    J_JELosSUM numeric(18,2) NOT NULL DEFAULT 0,
    J_JEWF numeric(18,2) NOT NULL DEFAULT 0,
    j_duesum numeric(18,2) NOT NULL DEFAULT 0,
    bz_jhadj nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHAdj_BillNo ON JHAdj (BillNo);

CREATE INDEX JHAdj_NDate ON JHAdj (NDate);

CREATE INDEX JHAdj_Open ON JHAdj (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER JHAdj_touch_insert AFTER INSERT ON JHAdj
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHAdj', new.IdenGuid);
END;

CREATE TRIGGER JHAdj_touch_update AFTER UPDATE ON JHAdj
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHAdj', new.IdenGuid);
END;

CREATE TRIGGER JHAdj_touch_delete AFTER DELETE ON JHAdj
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHAdj', old.IdenGuid);
END;

CREATE TABLE JHAdjMx (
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
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEAdj numeric(18,2) NOT NULL DEFAULT 0,
    BZ_JHAdjMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX JHAdjMx_BillGuid ON JHAdjMx (BillGuid);

CREATE INDEX JHAdjMx_Hpbh ON JHAdjMx (Hpbh, Ckbh);

CREATE TRIGGER JHAdjMx_touch_insert AFTER INSERT ON JHAdjMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHAdj', new.BillGuid);
END;

CREATE TRIGGER JHAdjMx_touch_update AFTER UPDATE ON JHAdjMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHAdj', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHAdj', old.BillGuid);
END;

CREATE TRIGGER JHAdjMx_touch_delete AFTER DELETE ON JHAdjMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('JHAdj', old.BillGuid);
END;

-- 送货派工单: header
CREATE TABLE XSDeliver (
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
    TransportType nvarchar(50) NOT NULL DEFAULT '',
    TransportItembh nvarchar(30) NOT NULL DEFAULT '',
    J_FreightSum numeric(18,2) NOT NULL DEFAULT 0,
    J_FeeSUM numeric(18,2) NOT NULL DEFAULT 0,
    bz_XSDeliver nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSDeliver_BillNo ON XSDeliver (BillNo);

CREATE INDEX XSDeliver_NDate ON XSDeliver (NDate);

CREATE INDEX XSDeliver_Open ON XSDeliver (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER XSDeliver_touch_insert AFTER INSERT ON XSDeliver
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSDeliver', new.IdenGuid);
END;

CREATE TRIGGER XSDeliver_touch_update AFTER UPDATE ON XSDeliver
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSDeliver', new.IdenGuid);
END;

CREATE TRIGGER XSDeliver_touch_delete AFTER DELETE ON XSDeliver
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSDeliver', old.IdenGuid);
END;

CREATE TABLE XSDeliverMx (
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
    WorkerBh nvarchar(20) NOT NULL DEFAULT '',
    J_Freight numeric(18,2) NOT NULL DEFAULT 0,
    J_Fee numeric(18,2) NOT NULL DEFAULT 0,
    BZ_XSDeliverMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSDeliverMx_BillGuid ON XSDeliverMx (BillGuid);

CREATE INDEX XSDeliverMx_Hpbh ON XSDeliverMx (Hpbh, Ckbh);

CREATE TRIGGER XSDeliverMx_touch_insert AFTER INSERT ON XSDeliverMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSDeliver', new.BillGuid);
END;

CREATE TRIGGER XSDeliverMx_touch_update AFTER UPDATE ON XSDeliverMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSDeliver', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSDeliver', old.BillGuid);
END;

CREATE TRIGGER XSDeliverMx_touch_delete AFTER DELETE ON XSDeliverMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSDeliver', old.BillGuid);
END;

-- 提成比例设置: header
CREATE TABLE XSTcRate (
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
    bz_XSTcRate nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSTcRate_BillNo ON XSTcRate (BillNo);

CREATE INDEX XSTcRate_NDate ON XSTcRate (NDate);

CREATE INDEX XSTcRate_Open ON XSTcRate (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER XSTcRate_touch_insert AFTER INSERT ON XSTcRate
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTcRate', new.IdenGuid);
END;

CREATE TRIGGER XSTcRate_touch_update AFTER UPDATE ON XSTcRate
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTcRate', new.IdenGuid);
END;

CREATE TRIGGER XSTcRate_touch_delete AFTER DELETE ON XSTcRate
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTcRate', old.IdenGuid);
END;

CREATE TABLE XSTcRateMx (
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
    LbType_hp nvarchar(50) NOT NULL DEFAULT '',
    fZk1 numeric(18,2) NOT NULL DEFAULT 0,
    fZk2 numeric(18,2) NOT NULL DEFAULT 0,
    fZk3 numeric(18,2) NOT NULL DEFAULT 0,
    fZk4 numeric(18,2) NOT NULL DEFAULT 0,
    fZk5 numeric(18,2) NOT NULL DEFAULT 0,
    fZk6 numeric(18,2) NOT NULL DEFAULT 0,
    fZk7 numeric(18,2) NOT NULL DEFAULT 0,
    fZk8 numeric(18,2) NOT NULL DEFAULT 0,
    fZk9 numeric(18,2) NOT NULL DEFAULT 0,
    fZk10 numeric(18,2) NOT NULL DEFAULT 0,
    fZk11 numeric(18,2) NOT NULL DEFAULT 0,
    fZk12 numeric(18,2) NOT NULL DEFAULT 0,
    fZk13 numeric(18,2) NOT NULL DEFAULT 0,
    fZk14 numeric(18,2) NOT NULL DEFAULT 0,
    fZk15 numeric(18,2) NOT NULL DEFAULT 0,
    fZk16 numeric(18,2) NOT NULL DEFAULT 0,
    fZk17 numeric(18,2) NOT NULL DEFAULT 0,
    fZk18 numeric(18,2) NOT NULL DEFAULT 0,
    fZk19 numeric(18,2) NOT NULL DEFAULT 0,
    fZk20 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA1 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA2 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA3 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA4 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA5 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA6 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA7 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA8 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA9 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA10 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA11 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA12 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA13 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA14 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA15 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA16 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA17 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA18 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA19 numeric(18,2) NOT NULL DEFAULT 0,
    fRateA20 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB1 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB2 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB3 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB4 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB5 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB6 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB7 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB8 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB9 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB10 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB11 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB12 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB13 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB14 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB15 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB16 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB17 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB18 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB19 numeric(18,2) NOT NULL DEFAULT 0,
    fRateB20 numeric(18,2) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX XSTcRateMx_BillGuid ON XSTcRateMx (BillGuid);

CREATE INDEX XSTcRateMx_Hpbh ON XSTcRateMx (Hpbh, Ckbh);

CREATE TRIGGER XSTcRateMx_touch_insert AFTER INSERT ON XSTcRateMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTcRate', new.BillGuid);
END;

CREATE TRIGGER XSTcRateMx_touch_update AFTER UPDATE ON XSTcRateMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTcRate', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTcRate', old.BillGuid);
END;

CREATE TRIGGER XSTcRateMx_touch_delete AFTER DELETE ON XSTcRateMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('XSTcRate', old.BillGuid);
END;

-- POS小票: header
CREATE TABLE PS (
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
    j_Card numeric(18,2) NOT NULL DEFAULT 0,
    j_Cash numeric(18,2) NOT NULL DEFAULT 0,
    J_FreightSum numeric(18,2) NOT NULL DEFAULT 0,
    J_FeeSum numeric(18,2) NOT NULL DEFAULT 0,
    VIPType nvarchar(20) NOT NULL DEFAULT '',
    JFAdd numeric(18,2) NOT NULL DEFAULT 0,
    JFDec numeric(18,2) NOT NULL DEFAULT 0,
    StopProm bit NOT NULL DEFAULT 0,
    PSName nvarchar(50) NOT NULL DEFAULT '',
    DaySumGuid nvarchar(38) NOT NULL DEFAULT '',
    BZ_PS nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PS_BillNo ON PS (BillNo);

CREATE INDEX PS_NDate ON PS (NDate);

CREATE INDEX PS_Open ON PS (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER PS_touch_insert AFTER INSERT ON PS
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PS', new.IdenGuid);
END;

CREATE TRIGGER PS_touch_update AFTER UPDATE ON PS
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PS', new.IdenGuid);
END;

CREATE TRIGGER PS_touch_delete AFTER DELETE ON PS
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PS', old.IdenGuid);
END;

CREATE TABLE PSMx (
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
    IsSpecial bit NOT NULL DEFAULT 0,
    IsPromote bit NOT NULL DEFAULT 0,
    StopZK bit NOT NULL DEFAULT 0,
    StopJF bit NOT NULL DEFAULT 0,
    ShopDisID nvarchar(30) NOT NULL DEFAULT '',
    BZ_PSMX nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PSMx_BillGuid ON PSMx (BillGuid);

CREATE INDEX PSMx_Hpbh ON PSMx (Hpbh, Ckbh);

CREATE TRIGGER PSMx_touch_insert AFTER INSERT ON PSMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PS', new.BillGuid);
END;

CREATE TRIGGER PSMx_touch_update AFTER UPDATE ON PSMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PS', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PS', old.BillGuid);
END;

CREATE TRIGGER PSMx_touch_delete AFTER DELETE ON PSMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PS', old.BillGuid);
END;

CREATE TRIGGER PS_line_insert AFTER INSERT ON PS
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
END;

CREATE TRIGGER PS_line_update AFTER UPDATE ON PS
WHEN old.IdenGuid IS NOT new.IdenGuid OR old.ISOK IS NOT new.ISOK OR old.UserVoid IS NOT new.UserVoid OR old.IsAuditing IS NOT new.IsAuditing OR old.AssessorBh2 IS NOT new.AssessorBh2 OR old.Ckbh IS NOT new.Ckbh OR old.ItemBh IS NOT new.ItemBh OR old.NDate IS NOT new.NDate
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.IdenGuid, '');
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER PS_line_delete AFTER DELETE ON PS
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.IdenGuid, '');
END;

CREATE TRIGGER PSMx_line_insert AFTER INSERT ON PSMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
END;

CREATE TRIGGER PSMx_line_update AFTER UPDATE ON PSMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.IdenGuid);
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

CREATE TRIGGER PSMx_line_delete AFTER DELETE ON PSMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (old.BillGuid, old.IdenGuid);
END;

-- 促销－时段促销单: header
CREATE TABLE PSPromotion (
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
    NDateBegin datetime,
    NDateEnd datetime,
    NTimeBegin datetime NOT NULL DEFAULT '1900-01-01 00:00:00',
    NTimeEnd datetime NOT NULL DEFAULT '1900-01-01 23:59:59',
    IsActive bit NOT NULL DEFAULT 1,
    WeekDay1 bit NOT NULL DEFAULT 1,
    WeekDay2 bit NOT NULL DEFAULT 1,
    WeekDay3 bit NOT NULL DEFAULT 1,
    WeekDay4 bit NOT NULL DEFAULT 1,
    WeekDay5 bit NOT NULL DEFAULT 1,
    WeekDay6 bit NOT NULL DEFAULT 1,
    WeekDay7 bit NOT NULL DEFAULT 1,
    FRange int NOT NULL DEFAULT 9,
    BZ_PsPromotion nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PSPromotion_BillNo ON PSPromotion (BillNo);

CREATE INDEX PSPromotion_NDate ON PSPromotion (NDate);

CREATE INDEX PSPromotion_Open ON PSPromotion (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER PSPromotion_touch_insert AFTER INSERT ON PSPromotion
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PSPromotion', new.IdenGuid);
END;

CREATE TRIGGER PSPromotion_touch_update AFTER UPDATE ON PSPromotion
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PSPromotion', new.IdenGuid);
END;

CREATE TRIGGER PSPromotion_touch_delete AFTER DELETE ON PSPromotion
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PSPromotion', old.IdenGuid);
END;

CREATE TABLE PSPromotionMx (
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
    D_DJ numeric(18,4) NOT NULL DEFAULT 0,
    D_Promote numeric(18,4) NOT NULL DEFAULT 0,
    HpDiscount numeric(18,2) NOT NULL DEFAULT 0,
    IsSpecial bit NOT NULL DEFAULT 0,
    StopSales bit NOT NULL DEFAULT 0,
    S_SLSUMMax numeric(18,4) NOT NULL DEFAULT 0,
    s_promote numeric(18,4) NOT NULL DEFAULT 0,
    JFDec numeric(18,2) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX PSPromotionMx_BillGuid ON PSPromotionMx (BillGuid);

CREATE INDEX PSPromotionMx_Hpbh ON PSPromotionMx (Hpbh, Ckbh);

CREATE TRIGGER PSPromotionMx_touch_insert AFTER INSERT ON PSPromotionMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PSPromotion', new.BillGuid);
END;

CREATE TRIGGER PSPromotionMx_touch_update AFTER UPDATE ON PSPromotionMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PSPromotion', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PSPromotion', old.BillGuid);
END;

CREATE TRIGGER PSPromotionMx_touch_delete AFTER DELETE ON PSPromotionMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('PSPromotion', old.BillGuid);
END;

-- 客户往来帐: header
CREATE TABLE WasteBook (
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
    j_je1Sum numeric(18,2) NOT NULL DEFAULT 0,
    j_je2Sum numeric(18,2) NOT NULL DEFAULT 0,
    j_je3Sum numeric(18,2) NOT NULL DEFAULT 0,
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    BZ_WasteBook nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX WasteBook_BillNo ON WasteBook (BillNo);

CREATE INDEX WasteBook_NDate ON WasteBook (NDate);

CREATE INDEX WasteBook_Open ON WasteBook (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER WasteBook_touch_insert AFTER INSERT ON WasteBook
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBook', new.IdenGuid);
END;

CREATE TRIGGER WasteBook_touch_update AFTER UPDATE ON WasteBook
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBook', new.IdenGuid);
END;

CREATE TRIGGER WasteBook_touch_delete AFTER DELETE ON WasteBook
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBook', old.IdenGuid);
END;

CREATE TABLE WasteBookMx (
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
    J_JE1 numeric(18,2) NOT NULL DEFAULT 0,
    J_JE2 numeric(18,2) NOT NULL DEFAULT 0,
    J_JE3 numeric(18,2) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    EndDate datetime,
    S_jHSL numeric(18,4) NOT NULL DEFAULT 0,
    LinkPic nvarchar(260) NOT NULL DEFAULT '',
    BZ_WasteBookMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX WasteBookMx_BillGuid ON WasteBookMx (BillGuid);

CREATE INDEX WasteBookMx_Hpbh ON WasteBookMx (Hpbh, Ckbh);

CREATE TRIGGER WasteBookMx_touch_insert AFTER INSERT ON WasteBookMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBook', new.BillGuid);
END;

CREATE TRIGGER WasteBookMx_touch_update AFTER UPDATE ON WasteBookMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBook', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBook', old.BillGuid);
END;

CREATE TRIGGER WasteBookMx_touch_delete AFTER DELETE ON WasteBookMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBook', old.BillGuid);
END;

-- 供应商往来帐: header
CREATE TABLE WasteBookGys (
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
    j_je1Sum numeric(18,2) NOT NULL DEFAULT 0,
    j_je2Sum numeric(18,2) NOT NULL DEFAULT 0,
    j_je3Sum numeric(18,2) NOT NULL DEFAULT 0,
    J_JESUM numeric(18,2) NOT NULL DEFAULT 0,
    BZ_WasteBookGys nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX WasteBookGys_BillNo ON WasteBookGys (BillNo);

CREATE INDEX WasteBookGys_NDate ON WasteBookGys (NDate);

CREATE INDEX WasteBookGys_Open ON WasteBookGys (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER WasteBookGys_touch_insert AFTER INSERT ON WasteBookGys
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBookGys', new.IdenGuid);
END;

CREATE TRIGGER WasteBookGys_touch_update AFTER UPDATE ON WasteBookGys
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBookGys', new.IdenGuid);
END;

CREATE TRIGGER WasteBookGys_touch_delete AFTER DELETE ON WasteBookGys
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBookGys', old.IdenGuid);
END;

CREATE TABLE WasteBookGysMx (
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
    J_JE1 numeric(18,2) NOT NULL DEFAULT 0,
    J_JE2 numeric(18,2) NOT NULL DEFAULT 0,
    J_JE3 numeric(18,2) NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    S_SL numeric(18,4) NOT NULL DEFAULT 0,
    EndDate datetime,
    S_jHSL numeric(18,4) NOT NULL DEFAULT 0,
    BZ_WasteBookGysMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX WasteBookGysMx_BillGuid ON WasteBookGysMx (BillGuid);

CREATE INDEX WasteBookGysMx_Hpbh ON WasteBookGysMx (Hpbh, Ckbh);

CREATE TRIGGER WasteBookGysMx_touch_insert AFTER INSERT ON WasteBookGysMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBookGys', new.BillGuid);
END;

CREATE TRIGGER WasteBookGysMx_touch_update AFTER UPDATE ON WasteBookGysMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBookGys', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBookGys', old.BillGuid);
END;

CREATE TRIGGER WasteBookGysMx_touch_delete AFTER DELETE ON WasteBookGysMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('WasteBookGys', old.BillGuid);
END;

-- 货品价格调整单: header
CREATE TABLE HPPriceADJ (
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
    TaxType int NOT NULL DEFAULT 0,
    TaxRate numeric(18,2) NOT NULL DEFAULT 0,
    BZ_HPPriceADJ nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX HPPriceADJ_BillNo ON HPPriceADJ (BillNo);

CREATE INDEX HPPriceADJ_NDate ON HPPriceADJ (NDate);

CREATE INDEX HPPriceADJ_Open ON HPPriceADJ (IdenGuid) WHERE ISOK = 0;

CREATE TRIGGER HPPriceADJ_touch_insert AFTER INSERT ON HPPriceADJ
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HPPriceADJ', new.IdenGuid);
END;

CREATE TRIGGER HPPriceADJ_touch_update AFTER UPDATE ON HPPriceADJ
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HPPriceADJ', new.IdenGuid);
END;

CREATE TRIGGER HPPriceADJ_touch_delete AFTER DELETE ON HPPriceADJ
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HPPriceADJ', old.IdenGuid);
END;

CREATE TABLE HPPriceADJMx (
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
    D_JH numeric(18,4) NOT NULL DEFAULT 0,
    D_JHNEW numeric(18,4) NOT NULL DEFAULT 0,
    ZKD_JH numeric(18,2) NOT NULL DEFAULT 0,
    D_SJ0 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ0NEW numeric(18,4) NOT NULL DEFAULT 0,
    ZKD_SJ0 numeric(18,2) NOT NULL DEFAULT 0,
    D_SJ1 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ1NEW numeric(18,4) NOT NULL DEFAULT 0,
    ZKD_SJ1 numeric(18,2) NOT NULL DEFAULT 0,
    D_SJ2 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ2NEW numeric(18,4) NOT NULL DEFAULT 0,
    ZKD_SJ2 numeric(18,2) NOT NULL DEFAULT 0,
    D_SJ3 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ3NEW numeric(18,4) NOT NULL DEFAULT 0,
    ZKD_SJ3 numeric(18,2) NOT NULL DEFAULT 0,
    D_SJ4 numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ4NEW numeric(18,4) NOT NULL DEFAULT 0,
    ZKD_SJ4 numeric(18,2) NOT NULL DEFAULT 0,
    D_SJMember numeric(18,4) NOT NULL DEFAULT 0,
    D_SJMemberNEW numeric(18,4) NOT NULL DEFAULT 0,
    ZKD_SJMember numeric(18,2) NOT NULL DEFAULT 0,
    D_SJDN numeric(18,4) NOT NULL DEFAULT 0,
    D_SJDNNEW numeric(18,4) NOT NULL DEFAULT 0,
    ZKD_SJDN numeric(18,2) NOT NULL DEFAULT 0,
    D_SJUP numeric(18,4) NOT NULL DEFAULT 0,
    D_SJUPNEW numeric(18,4) NOT NULL DEFAULT 0,
    ZKD_SJUP numeric(18,2) NOT NULL DEFAULT 0,
    BZ_HPPriceADJMx nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE INDEX HPPriceADJMx_BillGuid ON HPPriceADJMx (BillGuid);

CREATE INDEX HPPriceADJMx_Hpbh ON HPPriceADJMx (Hpbh, Ckbh);

CREATE TRIGGER HPPriceADJMx_touch_insert AFTER INSERT ON HPPriceADJMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HPPriceADJ', new.BillGuid);
END;

CREATE TRIGGER HPPriceADJMx_touch_update AFTER UPDATE ON HPPriceADJMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HPPriceADJ', new.BillGuid);
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HPPriceADJ', old.BillGuid);
END;

CREATE TRIGGER HPPriceADJMx_touch_delete AFTER DELETE ON HPPriceADJMx
BEGIN
    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES ('HPPriceADJ', old.BillGuid);
END;
