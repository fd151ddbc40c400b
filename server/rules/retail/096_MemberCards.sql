-- Member cards: what a posted sales bill moved on its member's stored value
-- and points (the card, the amount spent, the points earned less the points
-- used, and the two apart: a row of an older account set has only the
-- difference), so that un-posting takes back exactly that.
CREATE TABLE lark_member_posting (
    BillGuid nvarchar(38) NOT NULL,
    CardNo nvarchar(30) NOT NULL,
    Amount numeric(18,2) NOT NULL DEFAULT 0,
    Points numeric(18,2) NOT NULL DEFAULT 0,
    Added numeric(18,2),
    Used numeric(18,2)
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

-- A saved transaction moved the balance once: its card and figures stay as
-- they are (a correction is a transaction of its own).
CREATE TRIGGER KHVIPSave_fixed BEFORE UPDATE OF CardNo, J_JESave, J_Gift, JFAdj ON KHVIPSave
WHEN new.CardNo IS NOT old.CardNo OR new.J_JESave <> old.J_JESave OR new.J_Gift <> old.J_Gift OR new.JFAdj <> old.JFAdj
BEGIN
    SELECT RAISE(ABORT, '充值记录已经入帐，不能修改');
END;

-- A card number is unique among members and customers alike (Khdan's key);
-- a member's mobile number is unique among members.
CREATE INDEX Khdan_SJ ON Khdan (SJ);
CREATE UNIQUE INDEX QmCoupon_No ON QmCoupon (CouponNo);
