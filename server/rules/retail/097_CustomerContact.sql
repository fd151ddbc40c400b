-- Messages between operators: one row per message, one per recipient with
-- whether that recipient has read it.
CREATE TABLE Item_Msg (
    MsgContext nvarchar(2000) NOT NULL DEFAULT '',
    MsgDate datetime DEFAULT (getdate()),
    UserId nvarchar(20) NOT NULL DEFAULT '',
    linkbilltype nvarchar(50) NOT NULL DEFAULT '',
    linkbillguid nvarchar(38) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

CREATE TABLE Item_msgMx (
    MsgGuid uniqueidentifier NOT NULL,
    UserId nvarchar(20) NOT NULL DEFAULT '',
    IsRead bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX Item_msgMx_User ON Item_msgMx (UserId, IsRead);
CREATE INDEX Item_msgMx_Msg ON Item_msgMx (MsgGuid);

CREATE TRIGGER Item_Msg_delete AFTER DELETE ON Item_Msg
BEGIN
    DELETE FROM Item_msgMx WHERE MsgGuid = old.IdenGuid;
END;

-- The common phrases offered when writing a message (Itembh is the text).
CREATE TABLE Item_MsgTemplet (
    Itembh nvarchar(200) NOT NULL PRIMARY KEY,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- Registered incoming calls. ItemType 5 customer, 0 supplier, 9 unknown.
CREATE TABLE Item_TelIncoming (
    NDate datetime DEFAULT (getdate()),
    MsgContext nvarchar(1000) NOT NULL DEFAULT '',
    tel nvarchar(50) NOT NULL DEFAULT '',
    ItemType int NOT NULL DEFAULT 9,
    Itembh nvarchar(30) NOT NULL DEFAULT '',
    fType nvarchar(50) NOT NULL DEFAULT '',
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX Item_TelIncoming_Date ON Item_TelIncoming (ItemType, NDate);

-- After-sales service of sold goods. State and Satisfy are small numbers
-- whose names come from the dictionary's key lists.
CREATE TABLE KhdanWarr (
    ItemBh nvarchar(30) NOT NULL DEFAULT '',
    Hpbh nvarchar(50) NOT NULL DEFAULT '',
    NDateBuy datetime,
    NDateSetup datetime,
    NoteCode nvarchar(100) NOT NULL DEFAULT '',
    Lxr nvarchar(50) NOT NULL DEFAULT '',
    Address nvarchar(200) NOT NULL DEFAULT '',
    SJ nvarchar(50) NOT NULL DEFAULT '',
    Tel nvarchar(50) NOT NULL DEFAULT '',
    Fax nvarchar(50) NOT NULL DEFAULT '',
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    LinkBillNo nvarchar(30) NOT NULL DEFAULT '',
    LinkGuid nvarchar(38) NOT NULL DEFAULT '',
    BZ_KhdanWarr nvarchar(500) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    State int NOT NULL DEFAULT 0,
    Satisfy int NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX KhdanWarr_Customer ON KhdanWarr (ItemBh, NDateBuy);
