-- The balance of a settlement account is its opening balance plus what the
-- posted bills moved (J_JE, written by the posting only).
CREATE TRIGGER Item_Account_balance_insert AFTER INSERT ON Item_Account
WHEN new.J_JESUM <> round(new.J_QCJE + new.J_JE, 2)
BEGIN
    UPDATE Item_Account SET J_JESUM = round(new.J_QCJE + new.J_JE, 2) WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER Item_Account_balance_update AFTER UPDATE OF J_QCJE, J_JE, J_JESUM ON Item_Account
WHEN new.J_JESUM <> round(new.J_QCJE + new.J_JE, 2)
BEGIN
    UPDATE Item_Account SET J_JESUM = round(new.J_QCJE + new.J_JE, 2) WHERE IdenGuid = new.IdenGuid;
END;

-- What each posted bill moved on which account (the account's ItemBh, the
-- signed amount), so that un-posting takes back exactly that.
CREATE TABLE lark_account_posting (
    BillGuid nvarchar(38) NOT NULL,
    ItemBh nvarchar(20) NOT NULL,
    Amount numeric(18,2) NOT NULL DEFAULT 0
);
CREATE INDEX lark_account_posting_Bill ON lark_account_posting (BillGuid);
