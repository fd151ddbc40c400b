-- The open quantity of an order (quotation, picking) line is what its
-- quantity leaves after what later bills executed of it; it is right from
-- the line's first save on, not only once a later bill links to it.

CREATE TRIGGER XSOrderMx_open_insert AFTER INSERT ON XSOrderMx
WHEN new.S_JHNotSL <> max(0, round(new.S_SL - new.S_JHSL, 4))
  OR new.S_JHNotSLUnit <> max(0, round(new.S_SLUnit - new.S_JHSLUnit, 4))
BEGIN
    UPDATE XSOrderMx SET S_JHNotSL = max(0, round(new.S_SL - new.S_JHSL, 4)),
        S_JHNotSLUnit = max(0, round(new.S_SLUnit - new.S_JHSLUnit, 4))
    WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER XSOrderMx_open_update AFTER UPDATE OF S_SL, S_SLUnit ON XSOrderMx
WHEN new.S_JHNotSL <> max(0, round(new.S_SL - new.S_JHSL, 4))
  OR new.S_JHNotSLUnit <> max(0, round(new.S_SLUnit - new.S_JHSLUnit, 4))
BEGIN
    UPDATE XSOrderMx SET S_JHNotSL = max(0, round(new.S_SL - new.S_JHSL, 4)),
        S_JHNotSLUnit = max(0, round(new.S_SLUnit - new.S_JHSLUnit, 4))
    WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER JHOrderMx_open_insert AFTER INSERT ON JHOrderMx
WHEN new.S_JHNotSL <> max(0, round(new.S_SL - new.S_JHSL, 4))
  OR new.S_JHNotSLUnit <> max(0, round(new.S_SLUnit - new.S_JHSLUnit, 4))
BEGIN
    UPDATE JHOrderMx SET S_JHNotSL = max(0, round(new.S_SL - new.S_JHSL, 4)),
        S_JHNotSLUnit = max(0, round(new.S_SLUnit - new.S_JHSLUnit, 4))
    WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER JHOrderMx_open_update AFTER UPDATE OF S_SL, S_SLUnit ON JHOrderMx
WHEN new.S_JHNotSL <> max(0, round(new.S_SL - new.S_JHSL, 4))
  OR new.S_JHNotSLUnit <> max(0, round(new.S_SLUnit - new.S_JHSLUnit, 4))
BEGIN
    UPDATE JHOrderMx SET S_JHNotSL = max(0, round(new.S_SL - new.S_JHSL, 4)),
        S_JHNotSLUnit = max(0, round(new.S_SLUnit - new.S_JHSLUnit, 4))
    WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER XSPickMx_open_insert AFTER INSERT ON XSPickMx
WHEN new.S_JHNotSL <> max(0, round(new.S_SL - new.S_JHSL, 4))
  OR new.S_JHNotSLUnit <> max(0, round(new.S_SLUnit - new.S_JHSLUnit, 4))
BEGIN
    UPDATE XSPickMx SET S_JHNotSL = max(0, round(new.S_SL - new.S_JHSL, 4)),
        S_JHNotSLUnit = max(0, round(new.S_SLUnit - new.S_JHSLUnit, 4))
    WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER XSPickMx_open_update AFTER UPDATE OF S_SL, S_SLUnit ON XSPickMx
WHEN new.S_JHNotSL <> max(0, round(new.S_SL - new.S_JHSL, 4))
  OR new.S_JHNotSLUnit <> max(0, round(new.S_SLUnit - new.S_JHSLUnit, 4))
BEGIN
    UPDATE XSPickMx SET S_JHNotSL = max(0, round(new.S_SL - new.S_JHSL, 4)),
        S_JHNotSLUnit = max(0, round(new.S_SLUnit - new.S_JHSLUnit, 4))
    WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER XSQuoteMx_open_insert AFTER INSERT ON XSQuoteMx
WHEN new.S_UnFinSl <> max(0, round(new.S_SL - new.S_OrderSL, 4))
  OR new.S_UnFinSlUnit <> max(0, round(new.S_SLUnit - new.S_OrderSLUnit, 4))
BEGIN
    UPDATE XSQuoteMx SET S_UnFinSl = max(0, round(new.S_SL - new.S_OrderSL, 4)),
        S_UnFinSlUnit = max(0, round(new.S_SLUnit - new.S_OrderSLUnit, 4))
    WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER XSQuoteMx_open_update AFTER UPDATE OF S_SL, S_SLUnit ON XSQuoteMx
WHEN new.S_UnFinSl <> max(0, round(new.S_SL - new.S_OrderSL, 4))
  OR new.S_UnFinSlUnit <> max(0, round(new.S_SLUnit - new.S_OrderSLUnit, 4))
BEGIN
    UPDATE XSQuoteMx SET S_UnFinSl = max(0, round(new.S_SL - new.S_OrderSL, 4)),
        S_UnFinSlUnit = max(0, round(new.S_SLUnit - new.S_OrderSLUnit, 4))
    WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER JhQuoteMx_open_insert AFTER INSERT ON JhQuoteMx
WHEN new.S_UnFinSl <> max(0, round(new.S_SL - new.S_OrderSL, 4))
  OR new.S_UnFinSlUnit <> max(0, round(new.S_SLUnit - new.S_OrderSLUnit, 4))
BEGIN
    UPDATE JhQuoteMx SET S_UnFinSl = max(0, round(new.S_SL - new.S_OrderSL, 4)),
        S_UnFinSlUnit = max(0, round(new.S_SLUnit - new.S_OrderSLUnit, 4))
    WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER JhQuoteMx_open_update AFTER UPDATE OF S_SL, S_SLUnit ON JhQuoteMx
WHEN new.S_UnFinSl <> max(0, round(new.S_SL - new.S_OrderSL, 4))
  OR new.S_UnFinSlUnit <> max(0, round(new.S_SLUnit - new.S_OrderSLUnit, 4))
BEGIN
    UPDATE JhQuoteMx SET S_UnFinSl = max(0, round(new.S_SL - new.S_OrderSL, 4)),
        S_UnFinSlUnit = max(0, round(new.S_SLUnit - new.S_OrderSLUnit, 4))
    WHERE IdenGuid = new.IdenGuid;
END;

-- Colour/size rows of an order or picking bill keep what is open of each.
CREATE TRIGGER XSOrderRag_open_insert AFTER INSERT ON XSOrderRag
WHEN new.S_JHNotSL <> max(0, round(new.S_SL - new.S_JHSL, 4))
BEGIN
    UPDATE XSOrderRag SET S_JHNotSL = max(0, round(new.S_SL - new.S_JHSL, 4)) WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER XSOrderRag_open_update AFTER UPDATE OF S_SL ON XSOrderRag
WHEN new.S_JHNotSL <> max(0, round(new.S_SL - new.S_JHSL, 4))
BEGIN
    UPDATE XSOrderRag SET S_JHNotSL = max(0, round(new.S_SL - new.S_JHSL, 4)) WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER XSPickRag_open_insert AFTER INSERT ON XSPickRag
WHEN new.S_JHNotSL <> max(0, round(new.S_SL - new.S_JHSL, 4))
BEGIN
    UPDATE XSPickRag SET S_JHNotSL = max(0, round(new.S_SL - new.S_JHSL, 4)) WHERE IdenGuid = new.IdenGuid;
END;

CREATE TRIGGER XSPickRag_open_update AFTER UPDATE OF S_SL ON XSPickRag
WHEN new.S_JHNotSL <> max(0, round(new.S_SL - new.S_JHSL, 4))
BEGIN
    UPDATE XSPickRag SET S_JHNotSL = max(0, round(new.S_SL - new.S_JHSL, 4)) WHERE IdenGuid = new.IdenGuid;
END;
