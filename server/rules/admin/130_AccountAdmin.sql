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

-- Updating the row asks for the emptying; the server does it at the end of
-- the same transaction (AccountEmptying.cpp), so a failure leaves the
-- account set as it was. The row must exist for the update to reach it.
CREATE TABLE lark_empty_request (
    RowGuid nvarchar(38) NOT NULL
);

DROP TRIGGER IF EXISTS QmTriCleaData_empty;

CREATE TRIGGER QmTriCleaData_request AFTER UPDATE OF CleaType ON QmTriCleaData
BEGIN
    INSERT INTO lark_empty_request (RowGuid) VALUES (new.IdenGuid);
END;

INSERT INTO QmTriCleaData (CleaType) SELECT '' WHERE NOT EXISTS (SELECT 1 FROM QmTriCleaData);
