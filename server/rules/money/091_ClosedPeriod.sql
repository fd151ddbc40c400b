-- Written by tools/billschema/gen_bills.py; change it there.
-- StockFlow: every bill of every family by date, for the checks of the
-- closing (drafts before the closing date, the latest bill date).
CREATE VIEW StockFlow AS
SELECT 'XS' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM XS
UNION ALL
SELECT 'XSTH' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM XSTH
UNION ALL
SELECT 'XSOrder' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM XSOrder
UNION ALL
SELECT 'XSQuote' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM XSQuote
UNION ALL
SELECT 'JhQuote' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM JhQuote
UNION ALL
SELECT 'XSPick' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM XSPick
UNION ALL
SELECT 'JHOrder' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM JHOrder
UNION ALL
SELECT 'JH' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM JH
UNION ALL
SELECT 'JHTH' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM JHTH
UNION ALL
SELECT 'ZC' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM ZC
UNION ALL
SELECT 'XSSK' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM XSSK
UNION ALL
SELECT 'JHFK' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM JHFK
UNION ALL
SELECT 'EarnOther' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM EarnOther
UNION ALL
SELECT 'PayOther' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM PayOther
UNION ALL
SELECT 'MoveMoney' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM MoveMoney
UNION ALL
SELECT 'AcBorrowPay' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM AcBorrowPay
UNION ALL
SELECT 'XSAdj' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM XSAdj
UNION ALL
SELECT 'JHAdj' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM JHAdj
UNION ALL
SELECT 'XSDeliver' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM XSDeliver
UNION ALL
SELECT 'XSTcRate' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM XSTcRate
UNION ALL
SELECT 'PS' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM PS
UNION ALL
SELECT 'PSPromotion' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM PSPromotion
UNION ALL
SELECT 'WasteBook' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM WasteBook
UNION ALL
SELECT 'WasteBookGys' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM WasteBookGys
UNION ALL
SELECT 'HPPriceADJ' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM HPPriceADJ
UNION ALL
SELECT 'ZZ' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM ZZ
UNION ALL
SELECT 'CF' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM CF
UNION ALL
SELECT 'DisCard' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM DisCard
UNION ALL
SELECT 'IvBorrowIn' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM IvBorrowIn
UNION ALL
SELECT 'PdAdjustPrice' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM PdAdjustPrice
UNION ALL
SELECT 'JHPrint' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM JHPrint
UNION ALL
SELECT 'PDBill' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM PDBill
UNION ALL
SELECT 'DrawHp' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM DrawHp
UNION ALL
SELECT 'DrawReHp' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM DrawReHp
UNION ALL
SELECT 'PDMachStock' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM PDMachStock
UNION ALL
SELECT 'CsMachining' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM CsMachining
UNION ALL
SELECT 'CsMachStock' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM CsMachStock
UNION ALL
SELECT 'PEMachining' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM PEMachining
UNION ALL
SELECT 'PEMachStock' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM PEMachStock;

CREATE TRIGGER XS_closed_move BEFORE UPDATE OF NDate ON XS
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XS_closed_delete BEFORE DELETE ON XS
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSTH_closed_move BEFORE UPDATE OF NDate ON XSTH
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSTH_closed_delete BEFORE DELETE ON XSTH
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSOrder_closed_move BEFORE UPDATE OF NDate ON XSOrder
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSOrder_closed_delete BEFORE DELETE ON XSOrder
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSQuote_closed_move BEFORE UPDATE OF NDate ON XSQuote
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSQuote_closed_delete BEFORE DELETE ON XSQuote
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JhQuote_closed_move BEFORE UPDATE OF NDate ON JhQuote
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JhQuote_closed_delete BEFORE DELETE ON JhQuote
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSPick_closed_move BEFORE UPDATE OF NDate ON XSPick
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSPick_closed_delete BEFORE DELETE ON XSPick
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JHOrder_closed_move BEFORE UPDATE OF NDate ON JHOrder
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JHOrder_closed_delete BEFORE DELETE ON JHOrder
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JH_closed_move BEFORE UPDATE OF NDate ON JH
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JH_closed_delete BEFORE DELETE ON JH
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JHTH_closed_move BEFORE UPDATE OF NDate ON JHTH
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JHTH_closed_delete BEFORE DELETE ON JHTH
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER ZC_closed_move BEFORE UPDATE OF NDate ON ZC
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER ZC_closed_delete BEFORE DELETE ON ZC
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSSK_closed_move BEFORE UPDATE OF NDate ON XSSK
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSSK_closed_delete BEFORE DELETE ON XSSK
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JHFK_closed_move BEFORE UPDATE OF NDate ON JHFK
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JHFK_closed_delete BEFORE DELETE ON JHFK
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER EarnOther_closed_move BEFORE UPDATE OF NDate ON EarnOther
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER EarnOther_closed_delete BEFORE DELETE ON EarnOther
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PayOther_closed_move BEFORE UPDATE OF NDate ON PayOther
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PayOther_closed_delete BEFORE DELETE ON PayOther
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER MoveMoney_closed_move BEFORE UPDATE OF NDate ON MoveMoney
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER MoveMoney_closed_delete BEFORE DELETE ON MoveMoney
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER AcBorrowPay_closed_move BEFORE UPDATE OF NDate ON AcBorrowPay
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER AcBorrowPay_closed_delete BEFORE DELETE ON AcBorrowPay
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSAdj_closed_move BEFORE UPDATE OF NDate ON XSAdj
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSAdj_closed_delete BEFORE DELETE ON XSAdj
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JHAdj_closed_move BEFORE UPDATE OF NDate ON JHAdj
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JHAdj_closed_delete BEFORE DELETE ON JHAdj
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSDeliver_closed_move BEFORE UPDATE OF NDate ON XSDeliver
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSDeliver_closed_delete BEFORE DELETE ON XSDeliver
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSTcRate_closed_move BEFORE UPDATE OF NDate ON XSTcRate
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER XSTcRate_closed_delete BEFORE DELETE ON XSTcRate
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PS_closed_move BEFORE UPDATE OF NDate ON PS
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PS_closed_delete BEFORE DELETE ON PS
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PSPromotion_closed_move BEFORE UPDATE OF NDate ON PSPromotion
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PSPromotion_closed_delete BEFORE DELETE ON PSPromotion
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER WasteBook_closed_move BEFORE UPDATE OF NDate ON WasteBook
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER WasteBook_closed_delete BEFORE DELETE ON WasteBook
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER WasteBookGys_closed_move BEFORE UPDATE OF NDate ON WasteBookGys
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER WasteBookGys_closed_delete BEFORE DELETE ON WasteBookGys
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER HPPriceADJ_closed_move BEFORE UPDATE OF NDate ON HPPriceADJ
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER HPPriceADJ_closed_delete BEFORE DELETE ON HPPriceADJ
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER ZZ_closed_move BEFORE UPDATE OF NDate ON ZZ
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER ZZ_closed_delete BEFORE DELETE ON ZZ
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER CF_closed_move BEFORE UPDATE OF NDate ON CF
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER CF_closed_delete BEFORE DELETE ON CF
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER DisCard_closed_move BEFORE UPDATE OF NDate ON DisCard
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER DisCard_closed_delete BEFORE DELETE ON DisCard
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER IvBorrowIn_closed_move BEFORE UPDATE OF NDate ON IvBorrowIn
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER IvBorrowIn_closed_delete BEFORE DELETE ON IvBorrowIn
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PdAdjustPrice_closed_move BEFORE UPDATE OF NDate ON PdAdjustPrice
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PdAdjustPrice_closed_delete BEFORE DELETE ON PdAdjustPrice
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JHPrint_closed_move BEFORE UPDATE OF NDate ON JHPrint
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER JHPrint_closed_delete BEFORE DELETE ON JHPrint
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PDBill_closed_move BEFORE UPDATE OF NDate ON PDBill
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PDBill_closed_delete BEFORE DELETE ON PDBill
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER DrawHp_closed_move BEFORE UPDATE OF NDate ON DrawHp
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER DrawHp_closed_delete BEFORE DELETE ON DrawHp
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER DrawReHp_closed_move BEFORE UPDATE OF NDate ON DrawReHp
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER DrawReHp_closed_delete BEFORE DELETE ON DrawReHp
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PDMachStock_closed_move BEFORE UPDATE OF NDate ON PDMachStock
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PDMachStock_closed_delete BEFORE DELETE ON PDMachStock
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER CsMachining_closed_move BEFORE UPDATE OF NDate ON CsMachining
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER CsMachining_closed_delete BEFORE DELETE ON CsMachining
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER CsMachStock_closed_move BEFORE UPDATE OF NDate ON CsMachStock
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER CsMachStock_closed_delete BEFORE DELETE ON CsMachStock
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PEMachining_closed_move BEFORE UPDATE OF NDate ON PEMachining
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PEMachining_closed_delete BEFORE DELETE ON PEMachining
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PEMachStock_closed_move BEFORE UPDATE OF NDate ON PEMachStock
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;

CREATE TRIGGER PEMachStock_closed_delete BEFORE DELETE ON PEMachStock
WHEN julianday(old.NDate) < (SELECT julianday(max(NDate)) FROM QmBalance)
BEGIN
    SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改');
END;
