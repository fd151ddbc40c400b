-- Staff welfare points as the import wizard brings them from the point
-- sheets: a request or record per sheet row (numbered as the kind
-- "RyFDNote"), its lines the points of each member of staff (FD1 and FD2 the
-- two kinds of points a record gives).
CREATE TABLE RyFDNote (
    BillNo nvarchar(30) NOT NULL DEFAULT 'NEW',
    UseNo nvarchar(50) NOT NULL DEFAULT '',
    NDate datetime,
    Ywbh nvarchar(20) NOT NULL DEFAULT '',
    Ywmc nvarchar(50) NOT NULL DEFAULT '',
    AssessorBh nvarchar(20) NOT NULL DEFAULT '',
    AssessorMc nvarchar(50) NOT NULL DEFAULT '',
    IsAuditing bit NOT NULL DEFAULT 0,
    AuditingTime datetime,
    ISOK bit NOT NULL DEFAULT 1,
    zdrbh nvarchar(20) NOT NULL DEFAULT '',
    BZ_RyFDNote nvarchar(200) NOT NULL DEFAULT '',
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    TimeUpdate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX RyFDNote_UseNo ON RyFDNote (UseNo);

CREATE TABLE RyFDNoteMx (
    BillGuid uniqueidentifier NOT NULL,
    Rybh nvarchar(20) NOT NULL DEFAULT '',
    BZ_RyFDNoteMx nvarchar(200) NOT NULL DEFAULT '',
    FD1 numeric(18,2) NOT NULL DEFAULT 0,
    FD2 numeric(18,2) NOT NULL DEFAULT 0,
    ISOK bit NOT NULL DEFAULT 1,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX RyFDNoteMx_Bill ON RyFDNoteMx (BillGuid);
