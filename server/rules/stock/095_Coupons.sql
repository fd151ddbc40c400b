-- Coupons scanned at the counter: CouponType 1 is a goods coupon (an article
-- and unit with an amount off); StopUse 0 open, 5 usable, 6 used, 7 void, 9 stopped.
CREATE TABLE QmCoupon (
    CouponNo nvarchar(30) NOT NULL DEFAULT '',
    CouponCode nvarchar(50) NOT NULL DEFAULT '',
    CouponType int NOT NULL DEFAULT 1,
    Hpbh nvarchar(30) NOT NULL DEFAULT '',
    HpUnitName nvarchar(20) NOT NULL DEFAULT '',
    CouponAmt numeric(18,2) NOT NULL DEFAULT 0,
    NDateBegin datetime,
    NDateEnd datetime,
    StopUse int NOT NULL DEFAULT 0,
    UserInsert nvarchar(20) NOT NULL DEFAULT '',
    TimeInsert datetime DEFAULT (getdate()),
    UserUpdate nvarchar(20) NOT NULL DEFAULT '',
    TimeUpdate datetime DEFAULT (getdate()),
    IdenCol int IDENTITY(1,1),
    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY
);
CREATE INDEX QmCoupon_Code ON QmCoupon (CouponCode);
