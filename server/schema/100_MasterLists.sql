-- Category trees and attached files of the master-data lists.
CREATE TABLE AreaType (
    Key_ nvarchar(50) NOT NULL PRIMARY KEY,
    Parent nvarchar(50) NOT NULL DEFAULT 'O_',
    Text nvarchar(100) NOT NULL DEFAULT '',
    TypeTxt nvarchar(100) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE RyType (
    Key_ nvarchar(50) NOT NULL PRIMARY KEY,
    Parent nvarchar(50) NOT NULL DEFAULT 'O_',
    Text nvarchar(100) NOT NULL DEFAULT '',
    TypeTxt nvarchar(100) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE QmFileType (
    Key_ nvarchar(50) NOT NULL PRIMARY KEY,
    Parent nvarchar(50) NOT NULL DEFAULT 'O_',
    Text nvarchar(100) NOT NULL DEFAULT '',
    TypeTxt nvarchar(100) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- Files attached to a record (LinkGuid is the record's IdenGuid; NULL for
-- the files of the file list); the server file is FilePath + IdenGuid +
-- FileName, an empty FilePath meaning "Other Files\".
CREATE TABLE QmFileEx (
    LinkGuid uniqueidentifier,
    FileType nvarchar(50) NOT NULL DEFAULT '',
    FileTypeName nvarchar(100) NOT NULL DEFAULT '',
    FileName nvarchar(260) NOT NULL DEFAULT '',
    FileTitle nvarchar(260) NOT NULL DEFAULT '',
    FilePath nvarchar(260) NOT NULL DEFAULT '',
    Remark nvarchar(200) NOT NULL DEFAULT '',
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    UserInsertName nvarchar(50) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
