-- A price adjustment bill sets the goods' prices to its new prices once it
-- posts (saved, or audited where its kind asks for that): the unit row of
-- each line, and the goods record when the line's unit is its base unit. A
-- line changed on a posted bill sets them again. Taking a bill back does not
-- restore the old prices: they may have been changed since.
CREATE TRIGGER HPPriceADJMx_prices_insert AFTER INSERT ON HPPriceADJMx
WHEN EXISTS (SELECT 1 FROM HPPriceADJ h WHERE h.IdenGuid = new.BillGuid AND h.ISOK <> 0 AND coalesce(h.UserVoid, '') = ''
     AND coalesce((SELECT BillOkLevel FROM No_BillID WHERE BillName = 'BillHPPriceADJ' AND BillNoCkbh = '' AND NoState = 0), 0)
         <= CASE WHEN h.IsAuditing = 0 THEN 0 WHEN coalesce(h.AssessorBh2, '') = '' THEN 1 ELSE 2 END)
BEGIN
    UPDATE HpdanUnit SET D_JH = new.D_JHNEW, D_SJ0 = new.D_SJ0NEW, D_SJ1 = new.D_SJ1NEW, D_SJ2 = new.D_SJ2NEW, D_SJ3 = new.D_SJ3NEW, D_SJ4 = new.D_SJ4NEW, D_SJMember = new.D_SJMemberNEW, D_SJDN = new.D_SJDNNEW, D_SJUP = new.D_SJUPNEW
    WHERE HPIdenGuid = (SELECT IdenGuid FROM Hpdan WHERE Hpbh = new.Hpbh) AND UnitName = new.HpUnitName;
    UPDATE Hpdan SET D_JH = new.D_JHNEW, D_SJ0 = new.D_SJ0NEW, D_SJ1 = new.D_SJ1NEW, D_SJ2 = new.D_SJ2NEW, D_SJ3 = new.D_SJ3NEW, D_SJ4 = new.D_SJ4NEW, D_SJMember = new.D_SJMemberNEW, D_SJDN = new.D_SJDNNEW, D_SJUP = new.D_SJUPNEW
    WHERE Hpbh = new.Hpbh AND HpUnit = new.HpUnitName;
END;
CREATE TRIGGER HPPriceADJMx_prices_update AFTER UPDATE ON HPPriceADJMx
WHEN EXISTS (SELECT 1 FROM HPPriceADJ h WHERE h.IdenGuid = new.BillGuid AND h.ISOK <> 0 AND coalesce(h.UserVoid, '') = ''
     AND coalesce((SELECT BillOkLevel FROM No_BillID WHERE BillName = 'BillHPPriceADJ' AND BillNoCkbh = '' AND NoState = 0), 0)
         <= CASE WHEN h.IsAuditing = 0 THEN 0 WHEN coalesce(h.AssessorBh2, '') = '' THEN 1 ELSE 2 END)
BEGIN
    UPDATE HpdanUnit SET D_JH = new.D_JHNEW, D_SJ0 = new.D_SJ0NEW, D_SJ1 = new.D_SJ1NEW, D_SJ2 = new.D_SJ2NEW, D_SJ3 = new.D_SJ3NEW, D_SJ4 = new.D_SJ4NEW, D_SJMember = new.D_SJMemberNEW, D_SJDN = new.D_SJDNNEW, D_SJUP = new.D_SJUPNEW
    WHERE HPIdenGuid = (SELECT IdenGuid FROM Hpdan WHERE Hpbh = new.Hpbh) AND UnitName = new.HpUnitName;
    UPDATE Hpdan SET D_JH = new.D_JHNEW, D_SJ0 = new.D_SJ0NEW, D_SJ1 = new.D_SJ1NEW, D_SJ2 = new.D_SJ2NEW, D_SJ3 = new.D_SJ3NEW, D_SJ4 = new.D_SJ4NEW, D_SJMember = new.D_SJMemberNEW, D_SJDN = new.D_SJDNNEW, D_SJUP = new.D_SJUPNEW
    WHERE Hpbh = new.Hpbh AND HpUnit = new.HpUnitName;
END;
CREATE TRIGGER HPPriceADJ_prices_post AFTER UPDATE OF ISOK, IsAuditing, AssessorBh2, UserVoid ON HPPriceADJ
WHEN (new.ISOK <> 0 AND coalesce(new.UserVoid, '') = ''
     AND coalesce((SELECT BillOkLevel FROM No_BillID WHERE BillName = 'BillHPPriceADJ' AND BillNoCkbh = '' AND NoState = 0), 0)
         <= CASE WHEN new.IsAuditing = 0 THEN 0 WHEN coalesce(new.AssessorBh2, '') = '' THEN 1 ELSE 2 END)
     AND NOT (old.ISOK <> 0 AND coalesce(old.UserVoid, '') = ''
     AND coalesce((SELECT BillOkLevel FROM No_BillID WHERE BillName = 'BillHPPriceADJ' AND BillNoCkbh = '' AND NoState = 0), 0)
         <= CASE WHEN old.IsAuditing = 0 THEN 0 WHEN coalesce(old.AssessorBh2, '') = '' THEN 1 ELSE 2 END)
BEGIN
    UPDATE HpdanUnit SET
        D_JH = (SELECT m.D_JHNEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh IN (SELECT g.Hpbh FROM Hpdan g WHERE g.IdenGuid = HpdanUnit.HPIdenGuid) AND m.HpUnitName = HpdanUnit.UnitName ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJ0 = (SELECT m.D_SJ0NEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh IN (SELECT g.Hpbh FROM Hpdan g WHERE g.IdenGuid = HpdanUnit.HPIdenGuid) AND m.HpUnitName = HpdanUnit.UnitName ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJ1 = (SELECT m.D_SJ1NEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh IN (SELECT g.Hpbh FROM Hpdan g WHERE g.IdenGuid = HpdanUnit.HPIdenGuid) AND m.HpUnitName = HpdanUnit.UnitName ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJ2 = (SELECT m.D_SJ2NEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh IN (SELECT g.Hpbh FROM Hpdan g WHERE g.IdenGuid = HpdanUnit.HPIdenGuid) AND m.HpUnitName = HpdanUnit.UnitName ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJ3 = (SELECT m.D_SJ3NEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh IN (SELECT g.Hpbh FROM Hpdan g WHERE g.IdenGuid = HpdanUnit.HPIdenGuid) AND m.HpUnitName = HpdanUnit.UnitName ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJ4 = (SELECT m.D_SJ4NEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh IN (SELECT g.Hpbh FROM Hpdan g WHERE g.IdenGuid = HpdanUnit.HPIdenGuid) AND m.HpUnitName = HpdanUnit.UnitName ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJMember = (SELECT m.D_SJMemberNEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh IN (SELECT g.Hpbh FROM Hpdan g WHERE g.IdenGuid = HpdanUnit.HPIdenGuid) AND m.HpUnitName = HpdanUnit.UnitName ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJDN = (SELECT m.D_SJDNNEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh IN (SELECT g.Hpbh FROM Hpdan g WHERE g.IdenGuid = HpdanUnit.HPIdenGuid) AND m.HpUnitName = HpdanUnit.UnitName ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJUP = (SELECT m.D_SJUPNEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh IN (SELECT g.Hpbh FROM Hpdan g WHERE g.IdenGuid = HpdanUnit.HPIdenGuid) AND m.HpUnitName = HpdanUnit.UnitName ORDER BY m.IdenCol DESC LIMIT 1)
    WHERE EXISTS (SELECT 1 FROM HPPriceADJMx m JOIN Hpdan g ON g.Hpbh = m.Hpbh
                  WHERE m.BillGuid = new.IdenGuid AND g.IdenGuid = HpdanUnit.HPIdenGuid AND m.HpUnitName = HpdanUnit.UnitName);
    UPDATE Hpdan SET
        D_JH = (SELECT m.D_JHNEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh = Hpdan.Hpbh AND m.HpUnitName = Hpdan.HpUnit ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJ0 = (SELECT m.D_SJ0NEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh = Hpdan.Hpbh AND m.HpUnitName = Hpdan.HpUnit ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJ1 = (SELECT m.D_SJ1NEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh = Hpdan.Hpbh AND m.HpUnitName = Hpdan.HpUnit ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJ2 = (SELECT m.D_SJ2NEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh = Hpdan.Hpbh AND m.HpUnitName = Hpdan.HpUnit ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJ3 = (SELECT m.D_SJ3NEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh = Hpdan.Hpbh AND m.HpUnitName = Hpdan.HpUnit ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJ4 = (SELECT m.D_SJ4NEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh = Hpdan.Hpbh AND m.HpUnitName = Hpdan.HpUnit ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJMember = (SELECT m.D_SJMemberNEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh = Hpdan.Hpbh AND m.HpUnitName = Hpdan.HpUnit ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJDN = (SELECT m.D_SJDNNEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh = Hpdan.Hpbh AND m.HpUnitName = Hpdan.HpUnit ORDER BY m.IdenCol DESC LIMIT 1),
        D_SJUP = (SELECT m.D_SJUPNEW FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh = Hpdan.Hpbh AND m.HpUnitName = Hpdan.HpUnit ORDER BY m.IdenCol DESC LIMIT 1)
    WHERE EXISTS (SELECT 1 FROM HPPriceADJMx m WHERE m.BillGuid = new.IdenGuid AND m.Hpbh = Hpdan.Hpbh AND m.HpUnitName = Hpdan.HpUnit);
END;
