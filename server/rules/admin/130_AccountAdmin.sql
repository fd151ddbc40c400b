-- The account options the options dialog edits and the program reads, with
-- the page, kind, caption and choices of each (server/seed/account).
CREATE TABLE QmOptionCatalogue (
    OptionName nvarchar(200) NOT NULL PRIMARY KEY,
    PageName nvarchar(50) NOT NULL DEFAULT '',
    OptionKind nvarchar(20) NOT NULL DEFAULT '',
    Caption nvarchar(200) NOT NULL DEFAULT '',
    ChoiceKeys nvarchar(1000) NOT NULL DEFAULT '',
    ChoiceTexts nvarchar(2000) NOT NULL DEFAULT '',
    IsHidden bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- One row: updating it empties the account set (the procedure of the server
-- behind the trigger table of the data management window).
CREATE TABLE QmTriCleaData (
    BeginDate datetime,
    EndDate datetime,
    CleaType nvarchar(20) NOT NULL DEFAULT '',
    IsSaveHpdan bit NOT NULL DEFAULT 1,
    IsSaveBom bit NOT NULL DEFAULT 1,
    IsSaveJHOrder bit NOT NULL DEFAULT 1,
    IsSaveXSOrder bit NOT NULL DEFAULT 1,
    IsSaveKc bit NOT NULL DEFAULT 1,
    IsSavePrice bit NOT NULL DEFAULT 1,
    IsSaveAcc1 bit NOT NULL DEFAULT 1,
    IsSaveAcc2 bit NOT NULL DEFAULT 1,
    IsSaveVipCards bit NOT NULL DEFAULT 1,
    IsSaveVipJf bit NOT NULL DEFAULT 0,
    IsSaveVipJe bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);

-- Emptying keeps what its choices keep as the new opening figures; until
-- this server carries those over, it refuses rather than lose them.
CREATE TRIGGER QmTriCleaData_empty BEFORE UPDATE OF CleaType ON QmTriCleaData
BEGIN
    SELECT RAISE(ABORT, '此服务器还不能清空帐套数据，帐套没有改变');
END;
