-- The adjustment summaries read a line's amount as J_JEAdj; the windows and
-- the posting write J_JE, which decides it.
CREATE TRIGGER XSAdjMx_JEAdj_add AFTER INSERT ON XSAdjMx
WHEN new.J_JEAdj IS NOT new.J_JE
BEGIN
    UPDATE XSAdjMx SET J_JEAdj = J_JE WHERE IdenGuid = new.IdenGuid;
END;
CREATE TRIGGER XSAdjMx_JEAdj_set AFTER UPDATE OF J_JE, J_JEAdj ON XSAdjMx
WHEN new.J_JEAdj IS NOT new.J_JE
BEGIN
    UPDATE XSAdjMx SET J_JEAdj = J_JE WHERE IdenGuid = new.IdenGuid;
END;
CREATE TRIGGER JHAdjMx_JEAdj_add AFTER INSERT ON JHAdjMx
WHEN new.J_JEAdj IS NOT new.J_JE
BEGIN
    UPDATE JHAdjMx SET J_JEAdj = J_JE WHERE IdenGuid = new.IdenGuid;
END;
CREATE TRIGGER JHAdjMx_JEAdj_set AFTER UPDATE OF J_JE, J_JEAdj ON JHAdjMx
WHEN new.J_JEAdj IS NOT new.J_JE
BEGIN
    UPDATE JHAdjMx SET J_JEAdj = J_JE WHERE IdenGuid = new.IdenGuid;
END;
-- once XSAdjMx.J_JEAdj is new:
UPDATE XSAdjMx SET J_JEAdj = J_JE;
-- once JHAdjMx.J_JEAdj is new:
UPDATE JHAdjMx SET J_JEAdj = J_JE;
