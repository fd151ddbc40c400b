-- Staff and wages: the staff list and its attribute values, the process
-- list the process report picks from, what the reports tell the processes
-- of production tasks, and the checks that keep a report's figures sound.

-- The staff as the staff list keeps them. The documents read the staff
-- through RydanMx, which follows this table row for row (triggers below).
CREATE TABLE Rydan (
    Rybh nvarchar(20) NOT NULL PRIMARY KEY,
    Rymc nvarchar(50) NOT NULL DEFAULT '',
    py nvarchar(50) NOT NULL DEFAULT '',
    LbType_Ry nvarchar(50) NOT NULL DEFAULT '',
    Sex nvarchar(10) NOT NULL DEFAULT '',
    Birthday datetime,
    RyDept nvarchar(50) NOT NULL DEFAULT '',
    RyDeptmc nvarchar(100) NOT NULL DEFAULT '',
    Ckbh nvarchar(20) NOT NULL DEFAULT '',
    IsSales bit NOT NULL DEFAULT 0,
    IsSalesShop bit NOT NULL DEFAULT 0,
    Job nvarchar(50) NOT NULL DEFAULT '',
    xl nvarchar(50) NOT NULL DEFAULT '',
    JobTitle nvarchar(200) NOT NULL DEFAULT '',
    JobTech nvarchar(200) NOT NULL DEFAULT '',
    JobSpec nvarchar(200) NOT NULL DEFAULT '',
    WorkGroupBh nvarchar(20) NOT NULL DEFAULT '',
    BasicWage numeric(18,2) NOT NULL DEFAULT 0,
    BasicWorkTime numeric(18,4) NOT NULL DEFAULT 0,
    JoinDate datetime,
    Tel nvarchar(50) NOT NULL DEFAULT '',
    SJ nvarchar(50) NOT NULL DEFAULT '',
    IdCard nvarchar(30) NOT NULL DEFAULT '',
    Address nvarchar(200) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    StopDate datetime,
    bz_rydan nvarchar(200) NOT NULL DEFAULT '',
    RyResume nvarchar(4000) NOT NULL DEFAULT '',
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);
CREATE INDEX Rydan_RyDept ON Rydan (RyDept);

CREATE TRIGGER Rydan_staff_insert AFTER INSERT ON Rydan
BEGIN
    INSERT OR REPLACE INTO RydanMx (Rybh, Rymc, Dept, IsSales, Job, StopUse, RyDept, RyDeptText, BasicWage,
                                    BasicWorkTime, StopDate)
    VALUES (new.Rybh, new.Rymc, new.RyDept, new.IsSales, new.Job, new.StopUse, new.RyDept,
            coalesce((SELECT Text FROM Item_Dept WHERE Key_ = new.RyDept), new.RyDeptmc), new.BasicWage,
            new.BasicWorkTime, new.StopDate);
END;

CREATE TRIGGER Rydan_staff_update AFTER UPDATE ON Rydan
BEGIN
    DELETE FROM RydanMx WHERE Rybh = old.Rybh AND old.Rybh <> new.Rybh;
    INSERT OR REPLACE INTO RydanMx (Rybh, Rymc, Dept, IsSales, Job, StopUse, RyDept, RyDeptText, BasicWage,
                                    BasicWorkTime, StopDate)
    VALUES (new.Rybh, new.Rymc, new.RyDept, new.IsSales, new.Job, new.StopUse, new.RyDept,
            coalesce((SELECT Text FROM Item_Dept WHERE Key_ = new.RyDept), new.RyDeptmc), new.BasicWage,
            new.BasicWorkTime, new.StopDate);
END;

CREATE TRIGGER Rydan_staff_delete AFTER DELETE ON Rydan
BEGIN
    DELETE FROM RydanMx WHERE Rybh = old.Rybh;
END;

-- A folder from before the staff list kept its staff in RydanMx alone: they
-- join the staff list as they stood, department and all (the list's triggers
-- then write them back to RydanMx unchanged).
-- once Rydan is new:
INSERT INTO Rydan (Rybh, Rymc, RyDept, RyDeptmc, IsSales, IsSalesShop, Job, StopUse, StopDate, BasicWage, BasicWorkTime)
SELECT m.Rybh, m.Rymc, CASE WHEN m.RyDept <> '' THEN m.RyDept ELSE m.Dept END,
       coalesce((SELECT d.Text FROM Item_Dept d WHERE d.Key_ = CASE WHEN m.RyDept <> '' THEN m.RyDept ELSE m.Dept END),
                m.RyDeptText),
       m.IsSales <> 0, m.IsSales <> 0, m.Job, m.StopUse, m.StopDate, m.BasicWage, m.BasicWorkTime
FROM RydanMx m
WHERE NOT EXISTS (SELECT 1 FROM Rydan r WHERE r.Rybh = m.Rybh);

-- The values offered for the staff's job, education, title, technical grade
-- and speciality, one kind (ItemType "01-" … "05-") at a time.
CREATE TABLE RyAttr (
    ItemBh nvarchar(50) NOT NULL,
    ItemType nvarchar(20) NOT NULL DEFAULT '01-',
    StopUse bit NOT NULL DEFAULT 0,
    FD1 nvarchar(50) NOT NULL DEFAULT '',
    FD2 nvarchar(50) NOT NULL DEFAULT '',
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()),
    PRIMARY KEY (ItemType, ItemBh)
);

CREATE TABLE PeWorkType (
    ItemBh nvarchar(20) NOT NULL PRIMARY KEY,
    ItemName nvarchar(50) NOT NULL DEFAULT '',
    StopUse bit NOT NULL DEFAULT 0,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

-- The processes a report is paid by: the workshop's process list with its rates.
CREATE VIEW PeWorkProcedure AS
SELECT ItemBh AS WorkProcBh, ItemName AS WorkProcName, D_WorkPiece, D_WorkTime, IsOutProc, StopUse, IdenGuid
FROM Item_WorkProc;

CREATE INDEX PePiecerate_Proc ON PePiecerate (LinkPDProcGuid);
CREATE INDEX PePiecerateMx_Worker ON PePiecerateMx (WorkerBh);
CREATE INDEX PeWage_NDate_Dept ON PeWage (NDate, DeptBh);

-- ---- A report's figures ----------------------------------------------------
-- Pieces and hours are counted, never negative; a worker reports only while
-- in service on the report's date.

CREATE TRIGGER PePiecerateMx_check_insert BEFORE INSERT ON PePiecerateMx
BEGIN
    SELECT RAISE(ABORT, '工序汇报的数量和工时不能为负数！')
    WHERE new.S_SLPass < 0 OR new.S_SLLose < 0 OR new.S_SLReject1 < 0 OR new.S_SLReject2 < 0 OR new.S_SLTime < 0;
    SELECT RAISE(ABORT, '员工已经离职，不能录入工序汇报！')
    WHERE EXISTS (SELECT 1 FROM Rydan r, PePiecerate h WHERE r.Rybh = new.WorkerBh AND h.IdenGuid = new.BillGuid
                  AND r.StopUse <> 0 AND (r.StopDate IS NULL OR julianday(r.StopDate) <= julianday(h.NDate)));
END;

CREATE TRIGGER PePiecerateMx_check_update BEFORE UPDATE ON PePiecerateMx
BEGIN
    SELECT RAISE(ABORT, '工序汇报的数量和工时不能为负数！')
    WHERE new.S_SLPass < 0 OR new.S_SLLose < 0 OR new.S_SLReject1 < 0 OR new.S_SLReject2 < 0 OR new.S_SLTime < 0;
    SELECT RAISE(ABORT, '员工已经离职，不能录入工序汇报！')
    WHERE new.WorkerBh <> old.WorkerBh
      AND EXISTS (SELECT 1 FROM Rydan r, PePiecerate h WHERE r.Rybh = new.WorkerBh AND h.IdenGuid = new.BillGuid
                  AND r.StopUse <> 0 AND (r.StopDate IS NULL OR julianday(r.StopDate) <= julianday(h.NDate)));
END;

-- ---- What the reports tell the task's processes ------------------------------
-- A process row of a production task holds the good, lost, rejected and
-- time quantities of the posted reports filed against it (drafts and voided
-- reports apart), and the pay and open quantities that follow from them.

CREATE VIEW lark_proc_reported AS
SELECT h.LinkPDProcGuid AS ProcGuid,
       coalesce(sum(m.S_SLPass), 0) AS Pass, coalesce(sum(m.S_SLLose), 0) AS Lose,
       coalesce(sum(m.S_SLReject1), 0) AS Reject1, coalesce(sum(m.S_SLReject2), 0) AS Reject2,
       coalesce(sum(m.S_SLTime), 0) AS Hours
FROM PePiecerate h JOIN PePiecerateMx m ON m.BillGuid = h.IdenGuid
WHERE h.ISOK <> 0 AND h.UserVoid = '' AND h.LinkPDProcGuid IS NOT NULL
GROUP BY h.LinkPDProcGuid;

CREATE TABLE lark_proc_touched (ProcGuid uniqueidentifier PRIMARY KEY);

CREATE TRIGGER lark_proc_touched_insert AFTER INSERT ON lark_proc_touched
BEGIN
    UPDATE PDMachiningProc SET
        S_SLPass = coalesce((SELECT Pass FROM lark_proc_reported WHERE ProcGuid = new.ProcGuid), 0),
        S_SLLose = coalesce((SELECT Lose FROM lark_proc_reported WHERE ProcGuid = new.ProcGuid), 0),
        S_SLReject1 = coalesce((SELECT Reject1 FROM lark_proc_reported WHERE ProcGuid = new.ProcGuid), 0),
        S_SLReject2 = coalesce((SELECT Reject2 FROM lark_proc_reported WHERE ProcGuid = new.ProcGuid), 0),
        S_SLTime = coalesce((SELECT Hours FROM lark_proc_reported WHERE ProcGuid = new.ProcGuid), 0)
    WHERE IdenGuid = new.ProcGuid;
    UPDATE PDMachiningProc SET
        J_JEPiece = round(S_SLPass * D_WorkPiece, 2),
        J_JETime = round(S_SLTime * D_WorkTime, 2),
        IsRunEnd = (S_SLPass + S_SLLose + S_SLReject1 + S_SLReject2 > 0),
        S_ProcUnf = max(round(S_Procing - S_SLPass - S_SLReject1 - S_SLReject2, 4), 0),
        s_slTransNot = round(S_SLPass - s_slTrans, 4)
    WHERE IdenGuid = new.ProcGuid;
    DELETE FROM lark_proc_touched WHERE ProcGuid = new.ProcGuid;
END;

CREATE TRIGGER PePiecerate_proc_update AFTER UPDATE OF LinkPDProcGuid, UserVoid ON PePiecerate
BEGIN
    INSERT OR IGNORE INTO lark_proc_touched (ProcGuid) SELECT new.LinkPDProcGuid WHERE new.LinkPDProcGuid IS NOT NULL;
    INSERT OR IGNORE INTO lark_proc_touched (ProcGuid) SELECT old.LinkPDProcGuid WHERE old.LinkPDProcGuid IS NOT NULL;
END;

-- A report saved from its draft, or taken back to one, counts again or no
-- longer.
CREATE TRIGGER PePiecerate_proc_posted AFTER UPDATE OF ISOK ON PePiecerate
BEGIN
    INSERT OR IGNORE INTO lark_proc_touched (ProcGuid) SELECT new.LinkPDProcGuid WHERE new.LinkPDProcGuid IS NOT NULL;
END;
-- once PePiecerate_proc_posted is new:
INSERT OR IGNORE INTO lark_proc_touched (ProcGuid)
SELECT DISTINCT LinkPDProcGuid FROM PePiecerate WHERE LinkPDProcGuid IS NOT NULL;

CREATE TRIGGER PePiecerate_proc_delete AFTER DELETE ON PePiecerate
BEGIN
    DELETE FROM PePiecerateMx WHERE BillGuid = old.IdenGuid;
    INSERT OR IGNORE INTO lark_proc_touched (ProcGuid) SELECT old.LinkPDProcGuid WHERE old.LinkPDProcGuid IS NOT NULL;
END;

CREATE TRIGGER PePiecerateMx_proc_insert AFTER INSERT ON PePiecerateMx
BEGIN
    INSERT OR IGNORE INTO lark_proc_touched (ProcGuid)
    SELECT LinkPDProcGuid FROM PePiecerate WHERE IdenGuid = new.BillGuid AND LinkPDProcGuid IS NOT NULL;
END;

CREATE TRIGGER PePiecerateMx_proc_update AFTER UPDATE ON PePiecerateMx
BEGIN
    INSERT OR IGNORE INTO lark_proc_touched (ProcGuid)
    SELECT LinkPDProcGuid FROM PePiecerate WHERE IdenGuid IN (new.BillGuid, old.BillGuid) AND LinkPDProcGuid IS NOT NULL;
END;

CREATE TRIGGER PePiecerateMx_proc_delete AFTER DELETE ON PePiecerateMx
BEGIN
    INSERT OR IGNORE INTO lark_proc_touched (ProcGuid)
    SELECT LinkPDProcGuid FROM PePiecerate WHERE IdenGuid = old.BillGuid AND LinkPDProcGuid IS NOT NULL;
END;
