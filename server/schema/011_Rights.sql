-- The powers the program knows and the powers each module offers. The rights
-- rows of the users (UserPower) are made here, never by the client: a new
-- user gets one unticked row per power of every module, a module that gains
-- a power gives every user its row, and a right stored for a module power
-- not yet listed lists it. The triggers use nothing but SQLite's own
-- functions: they run on any connection to the file.
CREATE TABLE QmPower (
    PowerID nvarchar(50) NOT NULL PRIMARY KEY,
    PowerName nvarchar(50) NOT NULL DEFAULT '',
    PowerName1028 nvarchar(50) NOT NULL DEFAULT '',
    PowerName1033 nvarchar(50) NOT NULL DEFAULT '',
    PowerName1036 nvarchar(50) NOT NULL DEFAULT '',
    PowerIndex int NOT NULL DEFAULT 99,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid())
);

CREATE TABLE QmModulePower (
    ModuleKey_ nvarchar(50) NOT NULL,
    PowerID nvarchar(50) NOT NULL,
    PowerName nvarchar(50) NOT NULL DEFAULT '',
    PowerName1028 nvarchar(50) NOT NULL DEFAULT '',
    PowerIsUse bit NOT NULL DEFAULT 1,
    TimeUpdate datetime,
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()),
    PRIMARY KEY (ModuleKey_, PowerID)
);

CREATE TRIGGER QmModulePower_rights AFTER INSERT ON QmModulePower
WHEN new.PowerIsUse <> 0
BEGIN
    INSERT OR IGNORE INTO UserPower (UserID, ModuleKey_, PowerID, PowerName, PowerName1028, IsChecked, IdenGuid)
    SELECT UserID, new.ModuleKey_, new.PowerID, new.PowerName, new.PowerName1028, 0,
        '{' || hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(6)) || '}'
    FROM UserInfo;
END;

CREATE TRIGGER QmModulePower_inuse AFTER UPDATE OF PowerIsUse ON QmModulePower
WHEN new.PowerIsUse <> 0
BEGIN
    INSERT OR IGNORE INTO UserPower (UserID, ModuleKey_, PowerID, PowerName, PowerName1028, IsChecked, IdenGuid)
    SELECT UserID, new.ModuleKey_, new.PowerID, new.PowerName, new.PowerName1028, 0,
        '{' || hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(6)) || '}'
    FROM UserInfo;
END;

CREATE TRIGGER QmModulePower_name AFTER UPDATE OF PowerName, PowerName1028 ON QmModulePower
BEGIN
    UPDATE UserPower SET PowerName = new.PowerName, PowerName1028 = new.PowerName1028
    WHERE ModuleKey_ = new.ModuleKey_ AND PowerID = new.PowerID;
END;

CREATE TRIGGER QmModulePower_delete AFTER DELETE ON QmModulePower
BEGIN
    DELETE FROM UserPower WHERE ModuleKey_ = old.ModuleKey_ AND PowerID = old.PowerID;
END;

CREATE TRIGGER UserInfo_rights AFTER INSERT ON UserInfo
BEGIN
    INSERT OR IGNORE INTO UserPower (UserID, ModuleKey_, PowerID, PowerName, PowerName1028, IsChecked, IdenGuid)
    SELECT new.UserID, ModuleKey_, PowerID, PowerName, PowerName1028, 0,
        '{' || hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(6)) || '}'
    FROM QmModulePower WHERE PowerIsUse <> 0;
END;

CREATE TRIGGER UserInfo_rights_delete AFTER DELETE ON UserInfo
BEGIN
    DELETE FROM UserPower WHERE UserID = old.UserID;
END;

CREATE TRIGGER UserPower_module AFTER INSERT ON UserPower
BEGIN
    INSERT OR IGNORE INTO QmModulePower (ModuleKey_, PowerID, PowerName, PowerName1028, IdenGuid)
    SELECT new.ModuleKey_, new.PowerID, IFNULL(p.PowerName, ''), IFNULL(p.PowerName1028, ''),
        '{' || hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(6)) || '}'
    FROM (SELECT 1) LEFT JOIN QmPower p ON p.PowerID = new.PowerID;
    UPDATE UserPower
    SET PowerName = (SELECT m.PowerName FROM QmModulePower m WHERE m.ModuleKey_ = new.ModuleKey_ AND m.PowerID = new.PowerID),
        PowerName1028 = (SELECT m.PowerName1028 FROM QmModulePower m WHERE m.ModuleKey_ = new.ModuleKey_ AND m.PowerID = new.PowerID)
    WHERE rowid = new.rowid AND new.PowerName = '';
END;

-- The account set always keeps a user who may manage users: an active
-- administrator or an active holder of the user manager's open right.
CREATE VIEW lark_managers AS
SELECT u.UserID FROM UserInfo u
WHERE u.IsStop = 0
  AND (u.IsAdmin <> 0
       OR EXISTS (SELECT 1 FROM UserPower p WHERE p.UserID = u.UserID AND p.PowerID = 'acOpen'
                  AND p.ModuleKey_ LIKE '%SysUserManger-' AND p.IsChecked <> 0));

CREATE TRIGGER UserInfo_last_manager_delete AFTER DELETE ON UserInfo
WHEN NOT EXISTS (SELECT 1 FROM lark_managers)
BEGIN
    SELECT RAISE(ABORT, '至少要保留一个可以管理操作员的用户！');
END;

CREATE TRIGGER UserInfo_last_manager_update AFTER UPDATE OF IsAdmin, IsStop, UserID ON UserInfo
WHEN NOT EXISTS (SELECT 1 FROM lark_managers)
BEGIN
    SELECT RAISE(ABORT, '至少要保留一个可以管理操作员的用户！');
END;

CREATE TRIGGER UserPower_last_manager_update AFTER UPDATE OF IsChecked, PowerID, ModuleKey_, UserID ON UserPower
WHEN old.PowerID = 'acOpen' AND old.ModuleKey_ LIKE '%SysUserManger-' AND NOT EXISTS (SELECT 1 FROM lark_managers)
BEGIN
    SELECT RAISE(ABORT, '至少要保留一个可以管理操作员的用户！');
END;

CREATE TRIGGER UserPower_last_manager_delete AFTER DELETE ON UserPower
WHEN old.PowerID = 'acOpen' AND old.ModuleKey_ LIKE '%SysUserManger-' AND NOT EXISTS (SELECT 1 FROM lark_managers)
BEGIN
    SELECT RAISE(ABORT, '至少要保留一个可以管理操作员的用户！');
END;

-- The data warnings window opens on a right of its own. Account sets made
-- before it had one get its module once, and its open right goes to the
-- users who manage users and to those who may open a quick-warning list.
CREATE TABLE lark_warning_hint_right (
    Done int NOT NULL DEFAULT 1
);
-- once lark_warning_hint_right is new:
INSERT OR IGNORE INTO QmModule (Key_, Parent, Text, Text1033) VALUES ('003NJXC-168MQmWarningHint-', '003NJXC-', '数据报警', 'Data warnings');
-- once lark_warning_hint_right is new:
INSERT OR IGNORE INTO UserPower (UserID, ModuleKey_, PowerID, IsChecked)
SELECT UserID, '003NJXC-168MQmWarningHint-', 'acOpen', 1 FROM lark_managers
UNION
SELECT UserID, '003NJXC-168MQmWarningHint-', 'acOpen', 1 FROM UserPower
WHERE PowerID = 'acOpen' AND IsChecked <> 0
  AND ModuleKey_ IN ('003NJXC-170MQYXSORDERMX-', '003NJXC-172MQyJHOrderMx-', '003NJXC-174MQYXSYSKMX-',
                     '003NJXC-176MQYJHFKMX-', '003NJXC-178MQYRYDANMX-', '003NJXC-180MQyKhdanCareMx-');
-- once lark_warning_hint_right is new:
UPDATE UserPower SET IsChecked = 1
WHERE ModuleKey_ = '003NJXC-168MQmWarningHint-' AND PowerID = 'acOpen'
  AND UserID IN (SELECT UserID FROM lark_managers);
