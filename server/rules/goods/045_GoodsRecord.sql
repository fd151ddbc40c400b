-- A goods record takes its further barcodes with it when it goes (the server
-- refuses that while stock or bill lines name it); its unit rows and package
-- members go in the same apply, as rows of the list's own detail datasets.
CREATE TRIGGER Hpdan_barcodes_delete AFTER DELETE ON Hpdan
BEGIN
    DELETE FROM HpdanBarcode WHERE HPIdenGuid = old.IdenGuid;
END;
