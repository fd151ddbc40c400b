-- The commission rates in force: of each goods category the line of its
-- latest confirmed rate sheet, and of each goods the line of its most
-- particular category (the longest key its own category begins with). nType
-- is the kind of term the due day is counted by (dbo.QmGetFkDay); every line
-- counts from the sale's due day so far.
CREATE VIEW vXstcRateSheet AS
SELECT m.* FROM XSTcRateMx m JOIN XSTcRate h ON h.IdenGuid = m.BillGuid
WHERE h.ISOK = 1 AND h.UserVoid = ''
  AND NOT EXISTS (SELECT 1 FROM XSTcRateMx m2 JOIN XSTcRate h2 ON h2.IdenGuid = m2.BillGuid
                  WHERE h2.ISOK = 1 AND h2.UserVoid = '' AND m2.LbType_hp = m.LbType_hp
                    AND (h2.NDate > h.NDate OR (h2.NDate = h.NDate AND h2.IdenCol > h.IdenCol)));

CREATE VIEW vXstcRateMx AS
SELECT g.Hpbh, 0 AS nType, s.LbType_hp, s.fZk1, s.fZk2, s.fZk3, s.fZk4, s.fZk5, s.fZk6, s.fZk7, s.fZk8, s.fZk9, s.fZk10, s.fZk11, s.fZk12, s.fZk13, s.fZk14, s.fZk15, s.fZk16, s.fZk17, s.fZk18, s.fZk19, s.fZk20, s.fRateA1, s.fRateA2, s.fRateA3, s.fRateA4, s.fRateA5, s.fRateA6, s.fRateA7, s.fRateA8, s.fRateA9, s.fRateA10, s.fRateA11, s.fRateA12, s.fRateA13, s.fRateA14, s.fRateA15, s.fRateA16, s.fRateA17, s.fRateA18, s.fRateA19, s.fRateA20, s.fRateB1, s.fRateB2, s.fRateB3, s.fRateB4, s.fRateB5, s.fRateB6, s.fRateB7, s.fRateB8, s.fRateB9, s.fRateB10, s.fRateB11, s.fRateB12, s.fRateB13, s.fRateB14, s.fRateB15, s.fRateB16, s.fRateB17, s.fRateB18, s.fRateB19, s.fRateB20
FROM Hpdan g JOIN vXstcRateSheet s
  ON s.IdenGuid = (SELECT r.IdenGuid FROM vXstcRateSheet r WHERE g.LbType_Hp LIKE r.LbType_hp || '%'
                   ORDER BY length(r.LbType_hp) DESC LIMIT 1);
