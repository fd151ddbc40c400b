-- Opening items are the account set's start: once a period has been closed
-- after it, they are no longer entered, changed or removed, from the opening
-- windows or by SQL. What posting settles on them (J_JEFK) is not an entry.
-- The partners' totals need no such care: the open items' own triggers add
-- each change to lark_partner_due inside the writing transaction, so two
-- clients entering openings of one partner cannot overwrite each other's total.

CREATE TRIGGER khdanQc_locked_insert BEFORE INSERT ON khdanQc
WHEN (SELECT max(NDate) FROM QmBalance) > (SELECT min(NDate) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '数据已经结转,不能再更改期初数据!');
END;

CREATE TRIGGER khdanQc_locked_update BEFORE UPDATE OF GysIdenGuid, NDate, NType, NType2, J_JE ON khdanQc
WHEN (SELECT max(NDate) FROM QmBalance) > (SELECT min(NDate) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '数据已经结转,不能再更改期初数据!');
END;

CREATE TRIGGER khdanQc_locked_delete BEFORE DELETE ON khdanQc
WHEN (SELECT max(NDate) FROM QmBalance) > (SELECT min(NDate) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '数据已经结转,不能再更改期初数据!');
END;

CREATE TRIGGER GysdanQc_locked_insert BEFORE INSERT ON GysdanQc
WHEN (SELECT max(NDate) FROM QmBalance) > (SELECT min(NDate) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '数据已经结转,不能再更改期初数据!');
END;

CREATE TRIGGER GysdanQc_locked_update BEFORE UPDATE OF GysIdenGuid, NDate, NType, NType2, J_JE ON GysdanQc
WHEN (SELECT max(NDate) FROM QmBalance) > (SELECT min(NDate) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '数据已经结转,不能再更改期初数据!');
END;

CREATE TRIGGER GysdanQc_locked_delete BEFORE DELETE ON GysdanQc
WHEN (SELECT max(NDate) FROM QmBalance) > (SELECT min(NDate) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '数据已经结转,不能再更改期初数据!');
END;
