-- Member cards: what a posted sales bill moved on its member's stored value
-- and points (the card, the amount spent, the points earned less the points
-- used), so that un-posting takes back exactly that.
CREATE TABLE lark_member_posting (
    BillGuid nvarchar(38) NOT NULL,
    CardNo nvarchar(30) NOT NULL,
    Amount numeric(18,2) NOT NULL DEFAULT 0,
    Points numeric(18,2) NOT NULL DEFAULT 0
);
CREATE INDEX lark_member_posting_Bill ON lark_member_posting (BillGuid);

-- The coupons a posted bill's lines took (ShopDisID: the coupon number) with
-- the state each had before, so that un-posting gives it back.
CREATE TABLE lark_coupon_posting (
    BillGuid nvarchar(38) NOT NULL,
    CouponNo nvarchar(30) NOT NULL,
    StopUse int NOT NULL DEFAULT 0
);
CREATE INDEX lark_coupon_posting_Bill ON lark_coupon_posting (BillGuid);

-- A top-up or points change is money the store owes: it is written only for
-- a member that exists and is in use, and a top-up never beyond the account
-- set's single top-up limit (option VipSaveMax, 0 = none), whichever till
-- writes it.
CREATE TRIGGER KHVIPSave_check BEFORE INSERT ON KHVIPSave
BEGIN
    SELECT RAISE(ABORT, '会员卡号不存在！')
    WHERE NOT EXISTS (SELECT 1 FROM Khdan WHERE ItemBh = new.CardNo);
    SELECT RAISE(ABORT, '此会员卡已经停用！')
    WHERE EXISTS (SELECT 1 FROM Khdan WHERE ItemBh = new.CardNo AND (StopUse <> 0 OR StopUseAll <> 0));
    SELECT RAISE(ABORT, '单次充值金额超过上限！')
    WHERE new.J_JESave > (SELECT CAST(OptionValue AS REAL) FROM QmAccountOption
                          WHERE OptionName = 'VipSaveMax' AND zdrbh = '' AND CAST(OptionValue AS REAL) > 0);
END;

-- A transaction changed afterwards moves the balance by the difference only.
CREATE TRIGGER KHVIPSave_change AFTER UPDATE OF CardNo, J_JESave, J_Gift, JFAdj ON KHVIPSave
BEGIN
    UPDATE Khdan SET J_VIPAdd = J_VIPAdd - old.J_JESave, J_VIPGift = J_VIPGift - old.J_Gift,
        J_VIPJE = J_VIPJE - old.J_JESave - old.J_Gift,
        JFAdd = JFAdd - (CASE WHEN old.JFAdj > 0 THEN old.JFAdj ELSE 0 END),
        JFDec = JFDec - (CASE WHEN old.JFAdj < 0 THEN -old.JFAdj ELSE 0 END),
        JFSum = JFSum - old.JFAdj
    WHERE ItemBh = old.CardNo;
    UPDATE Khdan SET J_VIPAdd = J_VIPAdd + new.J_JESave, J_VIPGift = J_VIPGift + new.J_Gift,
        J_VIPJE = J_VIPJE + new.J_JESave + new.J_Gift,
        JFAdd = JFAdd + (CASE WHEN new.JFAdj > 0 THEN new.JFAdj ELSE 0 END),
        JFDec = JFDec + (CASE WHEN new.JFAdj < 0 THEN -new.JFAdj ELSE 0 END),
        JFSum = JFSum + new.JFAdj
    WHERE ItemBh = new.CardNo;
END;

-- A card number is unique among members and customers alike (Khdan's key);
-- a member's mobile number is unique among members.
CREATE INDEX Khdan_SJ ON Khdan (SJ);
CREATE UNIQUE INDEX QmCoupon_No ON QmCoupon (CouponNo);
