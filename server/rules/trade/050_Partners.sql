-- Partners: customers and members (Khdan), suppliers (Gysdan), their
-- categories, member card types, agreed prices, opening items.
CREATE TABLE KhType (
    Key_ nvarchar(50) NOT NULL PRIMARY KEY,
    Parent nvarchar(50) NOT NULL DEFAULT 'O_',
    Text nvarchar(100) NOT NULL DEFAULT '',
    TypeTxt nvarchar(100) NOT NULL DEFAULT '',
    PriceWarnLowest bit NOT NULL DEFAULT 0,
    PriceWarnCost bit NOT NULL DEFAULT 0,
    Remark nvarchar(200) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE GysType (
    Key_ nvarchar(50) NOT NULL PRIMARY KEY,
    Parent nvarchar(50) NOT NULL DEFAULT 'O_',
    Text nvarchar(100) NOT NULL DEFAULT '',
    TypeTxt nvarchar(100) NOT NULL DEFAULT '',
    Remark nvarchar(200) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE KhVipCardType (
    Itembh nvarchar(20) NOT NULL PRIMARY KEY,
    DiscountType int NOT NULL DEFAULT 0,
    DisCount numeric(18,2) NOT NULL DEFAULT 100,
    StopUse bit NOT NULL DEFAULT 0,
    IsUseJf bit NOT NULL DEFAULT 0,
    JfJeWhen numeric(18,2) NOT NULL DEFAULT 1,
    JfAddStep numeric(18,2) NOT NULL DEFAULT 0,
    JfJeBegin numeric(18,2) NOT NULL DEFAULT 0,
    NeedAuditing bit NOT NULL DEFAULT 0,
    Discount5 numeric(18,2) NOT NULL DEFAULT 100,
    Discount6 numeric(18,2) NOT NULL DEFAULT 100,
    DefaID bit NOT NULL DEFAULT 0,
    DiscountBirth numeric(18,2) NOT NULL DEFAULT 100,
    BirthdayBefore int NOT NULL DEFAULT 0,
    BirthdayAfter int NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- Customers (ItemType 5, 6) and members (ItemType 8: ItemBh is the card
-- number). Receivable balances are not kept here: the open items keep them
-- in lark_partner_due, which KhdanEx reads; J_Advance is that table's open
-- advance copied for the receipt windows, which read it here. VIPKeys: the hash of a member card's password (empty: none
-- set yet). TransportItemBh and TransportType: how the customer's goods go;
-- StopProm: the customer is left out of promotions and special prices.
CREATE TABLE Khdan (
    ItemBh nvarchar(30) NOT NULL PRIMARY KEY,
    Itemmc nvarchar(100) NOT NULL DEFAULT '',
    VIPKeys nvarchar(50) NOT NULL DEFAULT '',
    py nvarchar(50) NOT NULL DEFAULT '',
    ItemType int NOT NULL DEFAULT 5,
    StopUse bit NOT NULL DEFAULT 0,
    StopUseAll bit NOT NULL DEFAULT 0,
    DefaId bit NOT NULL DEFAULT 0,
    LbType_Kh nvarchar(50) NOT NULL DEFAULT '',
    AreaTypeKey nvarchar(50) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    PriceTypeXS int NOT NULL DEFAULT 0,
    PriceTypeJH int NOT NULL DEFAULT 21,
    -- Where a sales bill takes the price of the customer from; 200: the price
    -- level PriceTypeXS alone.
    PriceTrace int NOT NULL DEFAULT 200,
    DefaZK numeric(18,2) NOT NULL DEFAULT 0,
    J_XYED numeric(18,2) NOT NULL DEFAULT 0,
    J_JEBack numeric(18,2) NOT NULL DEFAULT 0,
    J_Advance numeric(18,4) NOT NULL DEFAULT 0,
    -- The least a customer orders at a time (0: no limit).
    MinOrderJe numeric(18,2) NOT NULL DEFAULT 0,
    LastSaleBillNo nvarchar(30) NOT NULL DEFAULT '',
    CheckOutType int NOT NULL DEFAULT 0,
    CheckOutDay int NOT NULL DEFAULT 0,
    -- Day of the month the account is settled (0 none, 32 month end).
    CheckoutDate int NOT NULL DEFAULT 0,
    CheckoutOver int NOT NULL DEFAULT 0,
    TransportItemBh nvarchar(30) NOT NULL DEFAULT '',
    TransportType nvarchar(50) NOT NULL DEFAULT '',
    StopProm bit NOT NULL DEFAULT 0,
    VIPType nvarchar(20) NOT NULL DEFAULT '',
    KhVipCardType nvarchar(20) NOT NULL DEFAULT '',
    VIPBegin datetime NOT NULL DEFAULT '1900-01-01',
    VIPEnd datetime NOT NULL DEFAULT '1900-01-01',
    VIPOut datetime NOT NULL DEFAULT '1900-01-01',
    VIPPassword nvarchar(64) NOT NULL DEFAULT '',
    JFQC numeric(18,2) NOT NULL DEFAULT 0,
    JFAdd numeric(18,2) NOT NULL DEFAULT 0,
    JFDec numeric(18,2) NOT NULL DEFAULT 0,
    JFSum numeric(18,2) NOT NULL DEFAULT 0,
    J_VIPQC numeric(18,2) NOT NULL DEFAULT 0,
    J_VIPAdd numeric(18,2) NOT NULL DEFAULT 0,
    J_VIPGift numeric(18,2) NOT NULL DEFAULT 0,
    J_VIPDec numeric(18,2) NOT NULL DEFAULT 0,
    J_VIPJE numeric(18,2) NOT NULL DEFAULT 0,
    Deywbh nvarchar(20) NOT NULL DEFAULT '',
    Lxr nvarchar(50) NOT NULL DEFAULT '',
    SJ nvarchar(50) NOT NULL DEFAULT '',
    Tel nvarchar(50) NOT NULL DEFAULT '',
    Fax nvarchar(50) NOT NULL DEFAULT '',
    Address nvarchar(200) NOT NULL DEFAULT '',
    Email nvarchar(100) NOT NULL DEFAULT '',
    Gender nvarchar(4) NOT NULL DEFAULT '',
    birthday datetime,
    IdenCard nvarchar(30) NOT NULL DEFAULT '',
    -- What the member window keeps of a member beyond the customer record.
    Height nvarchar(20) NOT NULL DEFAULT '',
    Weight nvarchar(20) NOT NULL DEFAULT '',
    job nvarchar(50) NOT NULL DEFAULT '',
    Loves nvarchar(100) NOT NULL DEFAULT '',
    ChatID nvarchar(50) NOT NULL DEFAULT '',
    LoveStyle nvarchar(50) NOT NULL DEFAULT '',
    LoveColor nvarchar(50) NOT NULL DEFAULT '',
    LoveSize nvarchar(50) NOT NULL DEFAULT '',
    BankName nvarchar(100) NOT NULL DEFAULT '',
    BankAccount nvarchar(50) NOT NULL DEFAULT '',
    TaxNo nvarchar(50) NOT NULL DEFAULT '',
    BZ_Khdan nvarchar(200) NOT NULL DEFAULT '',
    IsSend bit NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);
CREATE UNIQUE INDEX Khdan_IdenGuid ON Khdan (IdenGuid);

CREATE TABLE Gysdan (
    ItemBh nvarchar(30) NOT NULL PRIMARY KEY,
    Itemmc nvarchar(100) NOT NULL DEFAULT '',
    py nvarchar(50) NOT NULL DEFAULT '',
    ItemType int NOT NULL DEFAULT 0,
    GysType int NOT NULL DEFAULT 0,
    StopUse bit NOT NULL DEFAULT 0,
    DefaId bit NOT NULL DEFAULT 0,
    LbType_Gys nvarchar(50) NOT NULL DEFAULT '',
    AreaTypeKey nvarchar(50) NOT NULL DEFAULT '',
    PriceTypeJH int NOT NULL DEFAULT 21,
    PriceTypeXS int NOT NULL DEFAULT 0,
    PriceTrace int NOT NULL DEFAULT 0,
    CheckOutType int NOT NULL DEFAULT 0,
    CheckOutDay int NOT NULL DEFAULT 0,
    CheckOutDate int NOT NULL DEFAULT 0,
    Deywbh nvarchar(20) NOT NULL DEFAULT '',
    Lxr nvarchar(50) NOT NULL DEFAULT '',
    SJ nvarchar(50) NOT NULL DEFAULT '',
    Tel nvarchar(50) NOT NULL DEFAULT '',
    Fax nvarchar(50) NOT NULL DEFAULT '',
    Address nvarchar(200) NOT NULL DEFAULT '',
    BankName nvarchar(100) NOT NULL DEFAULT '',
    BankAccount nvarchar(50) NOT NULL DEFAULT '',
    TaxNo nvarchar(50) NOT NULL DEFAULT '',
    BZ_Gysdan nvarchar(200) NOT NULL DEFAULT '',
    IsSend bit NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);
CREATE UNIQUE INDEX Gysdan_IdenGuid ON Gysdan (IdenGuid);

-- Agreed prices per partner and goods unit, with the partner's own codes.
-- The bills read D_Price (D_PriceTax when tax-inclusive) for the agreed
-- price, D_OrderPrice for the order price and D_SJ (plus D_SJADJ) for the
-- specified price; D_PriceCurr is the level price as it stood when the
-- agreed price was set, so a bill can tell when the level moved since.
CREATE TABLE Price_Kh (
    ItemBh nvarchar(30) NOT NULL,
    Hpbh nvarchar(30) NOT NULL,
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    D_Price numeric(18,4) NOT NULL DEFAULT 0,
    D_PriceTax numeric(18,4) NOT NULL DEFAULT 0,
    D_PriceCurr numeric(18,4) NOT NULL DEFAULT 0,
    D_PriceEx numeric(18,4) NOT NULL DEFAULT 0,
    D_OrderPrice numeric(18,4) NOT NULL DEFAULT 0,
    D_OrderPriceTax numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ numeric(18,4) NOT NULL DEFAULT 0,
    D_SJADJ numeric(18,4) NOT NULL DEFAULT 0,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    D_CKSJ0 numeric(18,4) NOT NULL DEFAULT 0,
    D_CKSJMember numeric(18,4) NOT NULL DEFAULT 0,
    HpbhKh nvarchar(50) NOT NULL DEFAULT '',
    BarcodeKh nvarchar(50) NOT NULL DEFAULT '',
    NDate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE UNIQUE INDEX Price_Kh_Key ON Price_Kh (ItemBh, Hpbh, HpUnitName);

-- What a customer price was before posted deliveries began to set it (Existed
-- 0: there was no row), given back when the last of them is taken back.
CREATE TABLE lark_price_base (
    ItemBh nvarchar(30) NOT NULL,
    Hpbh nvarchar(30) NOT NULL,
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    Existed int NOT NULL DEFAULT 0,
    D_Price numeric(18,4) NOT NULL DEFAULT 0,
    D_PriceTax numeric(18,4) NOT NULL DEFAULT 0,
    D_PriceCurr numeric(18,4) NOT NULL DEFAULT 0,
    PRIMARY KEY (ItemBh, Hpbh, HpUnitName)
);

CREATE TABLE Price_Gys (
    ItemBh nvarchar(30) NOT NULL,
    Hpbh nvarchar(30) NOT NULL,
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    D_Price numeric(18,4) NOT NULL DEFAULT 0,
    D_PriceTax numeric(18,4) NOT NULL DEFAULT 0,
    D_OrderPrice numeric(18,4) NOT NULL DEFAULT 0,
    D_OrderPriceTax numeric(18,4) NOT NULL DEFAULT 0,
    D_SJ numeric(18,4) NOT NULL DEFAULT 0,
    ZK numeric(18,2) NOT NULL DEFAULT 0,
    HpbhGys nvarchar(50) NOT NULL DEFAULT '',
    NDate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE UNIQUE INDEX Price_Gys_Key ON Price_Gys (ItemBh, Hpbh, HpUnitName);

-- Opening receivables and payables: NType 0 opening balance, 1 advance,
-- 5 deposit (customers only).
CREATE TABLE khdanQc (
    GysIdenGuid uniqueidentifier NOT NULL,
    NDate datetime NOT NULL,
    NType int NOT NULL DEFAULT 0,
    NType2 int NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHS numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFK numeric(18,2) NOT NULL DEFAULT 0,
    J_JEWF numeric(18,2) NOT NULL DEFAULT 0,
    Remark nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE TABLE GysdanQc (
    GysIdenGuid uniqueidentifier NOT NULL,
    NDate datetime NOT NULL,
    NType int NOT NULL DEFAULT 0,
    NType2 int NOT NULL DEFAULT 0,
    J_JE numeric(18,2) NOT NULL DEFAULT 0,
    J_JEHS numeric(18,2) NOT NULL DEFAULT 0,
    J_JEFK numeric(18,2) NOT NULL DEFAULT 0,
    J_JEWF numeric(18,2) NOT NULL DEFAULT 0,
    Remark nvarchar(200) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

-- Member transactions: top-ups (J_JESave, J_Gift) and points changes.
CREATE TABLE KHVIPSave (
    CardNo nvarchar(30) NOT NULL,
    NDate datetime NOT NULL DEFAULT (getdate()),
    AccName nvarchar(50) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    BZ_KHVIPSave nvarchar(200) NOT NULL DEFAULT '',
    J_JESave numeric(18,2) NOT NULL DEFAULT 0,
    J_Gift numeric(18,2) NOT NULL DEFAULT 0,
    JFAdj numeric(18,2) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE TABLE KHVIPSaveGift (
    J_JE numeric(18,2) NOT NULL PRIMARY KEY,
    J_Gift numeric(18,2) NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- A member's balance and points follow its transactions.
CREATE TRIGGER KHVIPSave_balance AFTER INSERT ON KHVIPSave
BEGIN
    UPDATE Khdan SET J_VIPAdd = J_VIPAdd + new.J_JESave, J_VIPGift = J_VIPGift + new.J_Gift,
        J_VIPJE = J_VIPJE + new.J_JESave + new.J_Gift,
        JFAdd = JFAdd + (CASE WHEN new.JFAdj > 0 THEN new.JFAdj ELSE 0 END),
        JFDec = JFDec + (CASE WHEN new.JFAdj < 0 THEN -new.JFAdj ELSE 0 END),
        JFSum = JFSum + new.JFAdj
    WHERE ItemBh = new.CardNo;
END;

CREATE TRIGGER KHVIPSave_undo AFTER DELETE ON KHVIPSave
BEGIN
    UPDATE Khdan SET J_VIPAdd = J_VIPAdd - old.J_JESave, J_VIPGift = J_VIPGift - old.J_Gift,
        J_VIPJE = J_VIPJE - old.J_JESave - old.J_Gift,
        JFAdd = JFAdd - (CASE WHEN old.JFAdj > 0 THEN old.JFAdj ELSE 0 END),
        JFDec = JFDec - (CASE WHEN old.JFAdj < 0 THEN -old.JFAdj ELSE 0 END),
        JFSum = JFSum - old.JFAdj
    WHERE ItemBh = old.CardNo;
END;
