#!/usr/bin/env python3
"""The one description of every bill family: its tables and how it posts.
Writes server/rules/trade/070_Bills.sql (header A, lines A+"Mx", colour/size
rows A+"Rag", serial rows A+"Sil", and the triggers that note which bills an
apply touched), server/rules/trade/BillFamilies.inc (what a posted bill does
to stock, linked lines and open items) and server/rules/money/MoneyRules.inc
(what it moves on settlement accounts) and documents/BillTables.h (each
table's columns as field handles for the client's code). Run it after
changing the families below; the outputs are committed, and a test fails
when they differ from what it writes (--out DIR writes them under DIR
instead of the tree)."""
import argparse
import os

Q = 'numeric(18,4)'      # quantities, in the line unit or the base unit
P = 'numeric(18,4)'      # prices
M = 'numeric(18,2)'      # amounts
R = 'numeric(18,2)'      # rates and discounts in percent
def col(name, typ, default=None):
    return (name, typ, default)

def txt(name, n=20):
    return col(name, 'nvarchar(%d)' % n, "''")

def num(name, typ=M):
    return col(name, typ, '0')

def bit(name, d=0):
    return col(name, 'bit', str(d))

def date(name, default=None):
    return col(name, 'datetime', default)

def guid(name):
    return col(name, 'uniqueidentifier', None)

# Every header.
HEADER = [
    txt('BillNo', 30), date('NDate', '(getdate())'), txt('UseNo', 30), col('BillNaID', 'smallint', '0'),
    txt('zdrbh'), txt('zdrmc', 50), txt('Ywbh'), txt('DeptBh', 50), txt('Ckbh'), bit('ISOK'),
    bit('IsAuditing'), txt('AssessorBh'), date('AuditingTime', "'1900-01-01'"), txt('AssessorBh2'),
    date('AuditingTime2', "'1900-01-01'"), txt('UserVoid'), date('TimeVoid'), col('PrintCount', 'int', '0'),
    txt('UserInsert'), date('TimeInsert', '(getdate())'), txt('UserUpdate'), date('TimeUpdate', '(getdate())'),
]
PARTNER = [txt('ItemBh', 30), txt('Lxr', 50), txt('Tel', 50), txt('Fax', 50), txt('SJ', 50), txt('Address', 200)]
TAX = [col('TaxType', 'int', '0'), num('TaxRate', R)]
STOCK_TOTALS = [num('S_SLSUM', Q), num('J_JESUM'), num('J_JEZKSUM'), num('J_JEZKESUM'), num('J_SESUM'),
                num('J_JEHSSUM'), num('J_JECostSUM'), num('J_JEFee01SUM'), num('J_JEFee02SUM'), num('J_RebaSUM'),
                num('J_CalcLos')]
SETTLE = [txt('Fkfs', 50), txt('AccName', 50), txt('NoteCode', 50), num('ZK', R), date('FkDay'),
          num('J_JEFK'), num('J_JEWF'), num('J_JELosSUM'), num('J_JETH'), num('J_FkJEPay'), num('J_FkAdvance'),
          num('J_FkAdvanceDec'), num('J_FkSubDec'), num('J_FkLos'), num('J_FkVIP')]
ORDER_HEAD = [bit('runcancel'), bit('RunEnd'), date('EndDate')]
SHIP = [col('SaleType', 'nvarchar(20)', "''"), txt('TransportType', 50), txt('TransportItembh', 30), txt('addrBh', 20)]

# Every line.
LINE = [guid('BillGuid'), txt('Hpbh', 30), txt('HpUnitName'), num('HpUnitRate', Q), txt('Ckbh'), txt('ItemBh', 30),
        date('NDate'), bit('ISOK'), guid('RootGuid'), guid('LastGuid'), txt('Ywbh'), date('TimeUpdate', '(getdate())')]
QTY = [num('S_SLUnit', Q), num('S_SL', Q)]
PRICED = [num('D_DJ', P), num('ZK', R), num('D_DJZK', P), num('D_DJTax', P), num('TaxRate', R), num('J_JE'),
          num('J_JEZK'), num('J_JEZKE'), num('J_SE'), num('J_JEHS')]
COST = [num('D_COST_PRICE', P), num('J_JECost'), num('J_JEML')]
BATCH = [txt('Scpc', 50), txt('Scpc2', 50), date('SCDate'), date('BZDate')]
GOODS = [col('BarcodeType', 'int', '9'), bit('Gifts')]
# A package member's quantity per package and its share of the package's amount.
PACKAGE = [num('S_Module', Q), num('HpModuRate', Q)]
ORDER_LINE = [num('S_JHSL', Q), num('S_JHSLUnit', Q), num('S_JHNotSL', Q), num('S_JHNotSLUnit', Q), bit('MxRunEnd'),
              bit('MxRunCancel'), date('Enddate'), bit('StopZK'), num('D_SJDN', P)]
MEASURE = [num('S_SLEx', Q), txt('S_SLText', 50), num('HpLen', Q), num('HpWidth', Q), num('HpHeight', Q),
           num('HpDensity', Q), num('HpArea', Q), num('HpVolume', Q), num('HpWeight', Q), num('R_SLArea', Q),
           num('R_SLVolume', Q), num('R_SLWeight', Q)]
CHECK = [num('S_CheckQty', Q), num('S_CheckDif', Q)]

RAG = [guid('BillGuid'), guid('BillMxGuid'), txt('Hpbh', 30), txt('Ckbh'), txt('ColorBh'), txt('SizeBh'),
       num('S_SL', Q), bit('ISOK'), guid('LinkGuid'), txt('LinkBillNo', 30)]
SIL = [guid('BillGuid'), guid('BillMxGuid'), txt('Hpbh', 30), txt('Ckbh'), txt('Barcode1', 50),
       txt('Barcode2', 50), txt('Barcode3', 50), num('S_SL', Q), txt('ColorBh'), txt('SizeBh'), bit('ISOK'),
       guid('LinkGuid'), txt('BZ_Sil', 100)]

def after(cols, name, *extra):
    """cols with extra inserted after the column name."""
    at = [c[0] for c in cols].index(name) + 1
    return cols[:at] + list(extra) + cols[at:]


STOCK_LINE = LINE + QTY + PRICED + COST + BATCH + GOODS + PACKAGE


def posting(bill_name, stock='None', ledger='None', item_sign=0, item_bill_type=0, settle='None', links=(),
            money=None):
    """How a posted bill of the family moves things. bill_name: its row of
    No_BillID (BillOkLevel decides when it posts); stock: None, In, Out,
    Transfer, Assembly (lines out, the header's product in at their cost),
    Split (the header's article out, lines in), Revalue (the lines' new
    amount replaces the stock's value, no quantity) or Count (the lines'
    gain or loss, once their count is ended); ledger: the partner's open items it writes (None, Receivable,
    Payable), with item_sign +1 (the partner owes more) or -1 (less) and the
    open item's BillType (the kinds are listed with the open items' tables;
    advances take theirs from the ledger); settle: None, Receipt or Payment (its lines settle
    open items); links: (line column, linked line table, executed quantity)
    of the earlier bills its lines execute (see link() for the longer form);
    money: (sign, source, settled
    column of BillAcc) for the settlement accounts, source one of Settlement,
    Receipt, Refund, Lines, Transfer, Loan."""
    return dict(bill_name=bill_name, stock=stock, ledger=ledger, item_sign=item_sign,
                item_bill_type=item_bill_type, settle=settle, links=list(links), money=money)


def link(column, tables, quantity, cap=None, exempt=None, over=None, under=None):
    """A line column naming a line of one of the tables ('A|B': the first that
    has it) whose executed quantity the line adds to. With cap the executed
    quantity stays between 0 and the cap: a column of the linked line, or
    'column+Option', the column with the account option's percent on top;
    a line whose exempt column is set is not held to it. over and under are
    the refusals (%1 the goods, %2 what was left)."""
    return (column, tables, quantity, None, cap, exempt, over, under)


def family(alias, title, header, lines=None, rag=False, sil=False, post=None, sil_extra=(), rag_extra=(), extra=()):
    """extra: further line tables (suffix, columns) kept by BillGuid, like the
    outsourcing order's materials under its product lines."""
    return dict(alias=alias, title=title, header=header, lines=lines, rag=rag, sil=sil, post=post,
                sil_extra=list(sil_extra), rag_extra=list(rag_extra), extra=list(extra))


# The colour/size rows of an order (or a picking) keep, like its lines, what
# later bills executed of them and what is left open.
RAG_OPEN = [num('S_JHSL', Q), num('S_JHNotSL', Q)]
# The line columns a bill taken from an order keeps of it: the customer's
# order number, the file it came with and its measures.
ORDER_LINK_LINE = [txt('KhOrderBillNo', 50), txt('LinkFileName', 260)]


# The sales delivery keeps a second note number.
XS_SETTLE = after(SETTLE, 'NoteCode', txt('NoteCode2', 50))

FAMILIES = [
    family('XS', '销售出货单', HEADER + PARTNER + TAX + STOCK_TOTALS + XS_SETTLE + SHIP + [
        txt('BZ_XS', 200), num('j_duesum'), col('BillState', 'int', '0'), bit('Shipped'), date('ShipTime'),
        txt('Shipper'), txt('DeliverMan'), date('DeliverTime'), col('PriceTypeXS', 'int', '0'), col('PriceTrace', 'int', '0'),
        col('IsDepute', 'int', '0'),
        txt('BillHpType', 50), txt('LastSaleBillNo', 30), txt('VIPType'), num('JFAdd'), num('S_DepuFinSUM', Q),
        num('S_DepuUnfSUM', Q), txt('ExpNo', 50), col('CheckOutType', 'int', '0'), col('CheckOutDay', 'int', '0'),
        col('CheckOutDate', 'int', '0'), txt('TransportItemmc', 100), bit('StopProm'), bit('Rebate'),
        txt('ShipperName', 50), bit('IsReceive')],
        STOCK_LINE + CHECK + [
        txt('JHOrderID', 38), txt('JHOrderNo', 30), txt('JHOrderUseno', 30), txt('LinkPickGuid', 38),
        txt('LinkPickNo', 30), txt('LinkXSBillGuid', 38), txt('LinkXSBillNo', 30), num('S_THSL', Q),
        num('S_DepuFin', Q), num('S_DepuUnf', Q), num('J_DepuFin'), num('J_DepuUnf'), num('D_Reba', P), num('J_Reba'),
        num('J_JEFee01'), num('J_JEFee02'), txt('BZ_XSMX', 200), txt('ShopDisID', 30), bit('IsSpecial'), bit('IsPromote'),
        bit('IsDepute'), num('D_DJEx', P), num('J_JEEx'), txt('BZ_XSMX2', 200), txt('BZ_XSMX5', 50)] + ORDER_LINK_LINE + MEASURE + [
        num('S_OrderSL', Q), date('OrderEndDate')], rag=True, sil=True, sil_extra=[txt('BZ_XSSil', 200)],
        rag_extra=[txt('LinkOrderMxID', 38)],
           # A line delivered from a picking bill executes the picking line; the
           # order line it names was executed by the picking already.
           post=posting('BillXS', 'Out', 'Receivable', 1, 1, links=[
               ('JHOrderID', 'XSOrderMx', 'S_JHSL', 'LinkPickGuid'), ('LinkPickGuid', 'XSPickMx', 'S_JHSL'),
               ('LinkXSBillGuid', 'XSMx', 'S_DepuFin')], money=(1, 'Settlement', 'J_Pay'))),
    family('XSTH', '销售退货单', HEADER + PARTNER + TAX + STOCK_TOTALS + SETTLE + SHIP + [
        txt('BZ_XSth', 200), num('j_duesum'), col('NoType', 'int', '0'), date('NDateInv'), bit('IsWaster'),
        txt('LastSaleBillNo', 30), bit('StopProm')],
        STOCK_LINE + [txt('JHGuid', 38), txt('JHNO', 30), txt('JHUseNo', 30), col('NoType', 'int', '0'),
                      bit('IsSpecial'), bit('IsPromote'), txt('BZ_XSTHMX', 200)], rag=True, sil=True,
           post=posting('BillXSTH', 'In', 'Receivable', -1, 2, links=[('JHGuid', 'XSMx', 'S_THSL')],
                                   money=(-1, 'Refund', None))),
    family('XSOrder', '销售订单', HEADER + PARTNER + TAX + STOCK_TOTALS + SETTLE + SHIP + ORDER_HEAD + [
        txt('BZ_xsorder', 200), txt('BZ_XSOrder02', 200), txt('BZ_XSOrder03', 200), num('j_duesum'),
        col('PriceTypeXS', 'int', '0'), txt('Ckbhto')],
        STOCK_LINE + ORDER_LINE + MEASURE + ORDER_LINK_LINE + [
            num('S_MachPlanned', Q), num('S_MachPlanNot', Q), num('S_PDMachSL', Q), num('S_PDMachFin', Q),
            num('S_CSMachSL', Q), txt('JHID', 38), txt('JHNO', 30), txt('Ckbhto'),
            txt('BZ_XSOrderMx', 200)], rag=True, rag_extra=RAG_OPEN + [txt('Ckbhto')],
           post=posting('BillXSOrder', links=[('JHID', 'XSQuoteMx', 'S_OrderSL')],
                                   money=(1, 'Settlement', 'J_Pay'))),
    family('XSQuote', '销售报价单', HEADER + PARTNER + TAX + STOCK_TOTALS + ORDER_HEAD + [
        txt('Fkfs', 50), num('ZK', R), txt('NoteCode', 50), num('j_duesum'), col('SaleType', 'nvarchar(20)', "''"),
        txt('BZ_XsQuote', 200)],
        STOCK_LINE + [num('S_OrderSL', Q), num('S_OrderSLUnit', Q), num('S_UnFinSl', Q), num('S_UnFinSlUnit', Q),
                      bit('MxRunCancel'), bit('MxRunEnd'), bit('StopZK'), num('D_SJDN', P), num('Cost_Price', P),
                      date('EndDate'), txt('BZ_XSQuoteMx', 200)] + MEASURE + ORDER_LINK_LINE, rag=True,
           post=posting('BillXsQuote')),
    family('JhQuote', '采购询价单', HEADER + PARTNER + TAX + STOCK_TOTALS + ORDER_HEAD + [
        txt('Fkfs', 50), num('ZK', R), txt('NoteCode', 50), num('j_duesum'), col('PriceTypeJH', 'int', '21'),
        txt('BZ_jhQuote', 200)],
        STOCK_LINE + [num('S_OrderSL', Q), num('S_OrderSLUnit', Q), num('S_UnFinSl', Q), num('S_UnFinSlUnit', Q),
                      bit('MxRunCancel'), bit('MxRunEnd'), bit('StopZK'), num('Cost_Price', P),
                      date('EndDate'), txt('BZ_JhQuoteMx', 200)], rag=True,
           post=posting('BillJHQuote')),
    family('XSPick', '销售备货单', HEADER + PARTNER + TAX + STOCK_TOTALS + SHIP + ORDER_HEAD + [
        num('ZK', R), txt('NoteCode', 50), num('j_duesum'), txt('BZ_XSPick', 200)],
        STOCK_LINE + ORDER_LINE + MEASURE + [txt('LinkOrderGuid', 38), txt('LinkOrderNo', 30),
                                             txt('LinkOrderUseno', 30), txt('KhOrderBillNO', 50),
                                             num('S_OrderSL', Q), txt('LinkFileName', 260),
                                             txt('BZ_XSPickMx', 200)], rag=True,
           rag_extra=RAG_OPEN + [num('S_OrderSL', Q)],
           post=posting('BillXSPick', links=[('LinkOrderGuid', 'XSOrderMx', 'S_JHSL')])),
    family('JHOrder', '采购订单', HEADER + PARTNER + TAX + STOCK_TOTALS + SETTLE + ORDER_HEAD + [
        txt('JhType', 20), txt('BZ_jhorder', 200), txt('BZ_JHOrder02', 200), txt('BZ_JHOrder03', 200),
        txt('LinkXSOrderNo', 30), txt('LinkXSOrderUseNo', 30), txt('KhItembh', 30), txt('KhItemmc', 100),
        col('PriceTypeJH', 'int', '21'), num('j_duesum')],
        STOCK_LINE + ORDER_LINE + [txt('JHID', 38), txt('JHNO', 30), txt('LinkXSOrderID', 38), txt('BZ_JHOrderMx', 200),
                                   txt('BZ_JHOrderMx2', 200), txt('BZ_JHOrderMx3', 200), txt('BZ_JHOrderMx4', 200),
                                   txt('BZ_JHOrderMx5', 200)], rag=True,
           post=posting('BillJHOrder', money=(-1, 'Settlement', 'J_Acc'))),
    family('JH', '采购入库单', HEADER + PARTNER + TAX + STOCK_TOTALS + SETTLE + [
        txt('JhType', 20), txt('BZ_jh', 200), col('PriceTypeJH', 'int', '21'), col('PriceTrace', 'int', '0'),
        col('CheckOutType', 'int', '0'), col('CheckOutDay', 'int', '0'), col('CheckOutDate', 'int', '0'), txt('BillHpType', 50),
        num('j_duesum')],
        STOCK_LINE + [txt('JHOrderID', 38), txt('JHOrderNo', 30), txt('JHOrderUseno', 30), num('S_THSL', Q),
                      num('D_DJLast', P), txt('BZ_JHMX', 200)] + CHECK, rag=True, sil=True,
           post=posting('BillJH', 'In', 'Payable', 1, 1, links=[('JHOrderID', 'JHOrderMx', 'S_JHSL')],
                                   money=(-1, 'Settlement', 'J_Acc'))),
    family('JHTH', '采购退货单', HEADER + PARTNER + TAX + STOCK_TOTALS + SETTLE + [
        col('NoType', 'int', '0'), txt('TransportType', 50), txt('TransportItembh', 30), txt('BZ_jhth', 200),
        num('j_duesum')],
        STOCK_LINE + [txt('LinkGuid', 38), txt('LinkBillNo', 30), txt('LinkUseNo', 30), col('NoType', 'int', '0'),
                      txt('BZ_JHTHMX', 200)], rag=True, sil=True,
           post=posting('BillJHTH', 'Out', 'Payable', -1, 2, links=[('LinkGuid', 'JHMx', 'S_THSL')],
                                   money=(1, 'Refund', None))),
    family('ZC', '仓库调拨单', HEADER + TAX + STOCK_TOTALS + [
        txt('Ckbhto'), bit('IsReceive'), num('zk', R), txt('BZ_ZC', 200)],
        STOCK_LINE + [txt('Ckbhto'), bit('IsReceive'), num('S_SLEx', Q), txt('S_SLText', 50),
                      txt('BZ_ZCMX', 200)], rag=True, sil=True,
           rag_extra=[txt('Ckbhto'), bit('IsReceive')], sil_extra=[txt('Ckbhto'), bit('IsReceive')],
           post=posting('BillZC', 'Transfer')),
    family('XSSK', '销售收款单', HEADER + [txt('ItemBh', 30)] + SETTLE + [
        col('NoType', 'int', '0'), num('J_Advance'), num('J_Sub'), num('J_DueSUM'), num('J_FkJEPaySum'),
        num('J_FkLosSum'), num('J_FkJEPaySum2'), num('J_FkJESUM'), txt('BillHPType', 50), txt('BZ_XSSK', 200)],
        LINE + [txt('JHNO', 30), txt('JHNOID', 38), date('LinkNDate'), num('J_JESUM'), num('J_SESUM'),
                num('J_JEHSSUM'), num('J_JEFK'), num('J_JETH'), num('J_FkAdvanceDec'), num('J_JELosSUM'),
                num('J_JEWF'), num('J_FKJE'), num('J_FkLos'), col('NoType', 'int', '0'), txt('BZ_XSSKMX', 200)],
           post=posting('BillXsPay', ledger='Receivable', settle='Receipt', money=(1, 'Receipt', None))),
    family('JHFK', '采购付款单', HEADER + [txt('ItemBh', 30)] + SETTLE + [
        col('NoType', 'int', '0'), num('J_Advance'), num('J_DueSUM'), num('J_FkJEPaySum'), num('J_FkLosSum'),
        num('J_FkJEPaySum2'), num('J_FkJESUM'), txt('BillHPType', 50), txt('BZ_JHFK', 200)],
        LINE + [txt('JHNO', 30), txt('JHNOID', 38), date('LinkNDate'), num('J_JESUM'), num('J_SESUM'),
                num('J_JEHSSUM'), num('J_JEFK'), num('J_JETH'), num('J_FkAdvanceDec'), num('J_JELosSUM'),
                num('J_JEWF'), num('J_FKJE'), num('J_FkLos'), col('NoType', 'int', '0'), txt('BZ_JHFKMX', 200)],
           post=posting('BillJHPay', ledger='Payable', settle='Payment', money=(-1, 'Receipt', None))),
    family('EarnOther', '其它收入单', HEADER + [txt('Fkfs', 50), txt('AccName', 50), num('J_JESUM'),
                                           txt('bz_EarnOther', 200)],
           LINE + [txt('ItemName', 50), num('J_JE'), txt('BZ_EarnOtherMx', 200)],
           post=posting('BillEarnOther', money=(1, 'Lines', None))),
    family('PayOther', '其它支出单', HEADER + [txt('Fkfs', 50), txt('AccName', 50), num('J_JESUM'),
                                          txt('bz_PayOther', 200)],
           LINE + [txt('ItemName', 50), num('J_JE'), txt('BZ_PayOtherMx', 200)],
           post=posting('BillPayOther', money=(-1, 'Lines', None))),
    family('MoveMoney', '资金转帐单', HEADER + [txt('AccName', 50), txt('accnameto', 50), num('j_jefk'),
                                           txt('notecode', 50), txt('BZ_MoveMoney', 200)],
           post=posting('BillMoveMoney', money=(-1, 'Transfer', None))),
    family('AcBorrowPay', '内部借款单', HEADER + [txt('Fkfs', 50), txt('AccName', 50), num('j_jefk'),
                                            txt('notecode', 50), num('J_JESUM'), txt('bz_AcBorrowPay', 200)],
           LINE + [txt('ItemName', 50), num('J_JE'), txt('BZ_AcBorrowPayMx', 200)],
           post=posting('BillAcBorrowPay', money=(-1, 'Loan', None))),
    # J_JEAdj is the line amount as the adjustment summaries name it (072_AdjustLines.sql).
    family('XSAdj', '应收调帐单', HEADER + [txt('ItemBh', 30), num('J_JESUM'), num('J_JEFK'), num('J_JELosSUM'),
                                           num('J_JEWF'), num('j_duesum'), txt('bz_XSADJ', 200)],
           LINE + [txt('ItemName', 50), num('J_JE'), num('J_JEAdj'), txt('BZ_XSAdjMx', 200)],
           post=posting('BillXSAdj', ledger='Receivable', item_sign=1, item_bill_type=3)),
    family('JHAdj', '应付调帐单', HEADER + [txt('ItemBh', 30), num('J_JESUM'), num('J_JEFK'), num('J_JELosSUM'),
                                           num('J_JEWF'), num('j_duesum'), txt('bz_jhadj', 200)],
           LINE + [txt('ItemName', 50), num('J_JE'), num('J_JEAdj'), txt('BZ_JHAdjMx', 200)],
           post=posting('BillJHAdj', ledger='Payable', item_sign=1, item_bill_type=4)),
    # The dispatch sheet of deliveries and installations: who goes, freight and fees.
    family('XSDeliver', '送货派工单', HEADER + PARTNER + TAX + [
        txt('TransportType', 50), txt('TransportItembh', 30), num('J_FreightSum'), num('J_FeeSUM'),
        txt('bz_XSDeliver', 200)],
        LINE + QTY + [txt('WorkerBh', 20), num('J_Freight'), num('J_Fee'), txt('BZ_XSDeliverMx', 200)]),
    # The sales commission rates per goods category, twenty discount tiers a line.
    family('XSTcRate', '提成比例设置', HEADER + PARTNER + TAX + [txt('bz_XSTcRate', 200)],
        LINE + [txt('LbType_hp', 50)] + [num('fZk%d' % i, R) for i in range(1, 21)]
        + [num('fRateA%d' % i, R) for i in range(1, 21)] + [num('fRateB%d' % i, R) for i in range(1, 21)]),
    # The till's receipt: goods out of the register's warehouse, paid at once
    # (cash, cards, the member's stored value) through its settlement lines;
    # the customer is the member, when there is one. item_sign gives the sale
    # its sign on the member's card, as it has no open item.
    family('PS', 'POS小票', HEADER + PARTNER + TAX + STOCK_TOTALS + SETTLE + [
        num('j_Card'), num('j_Cash'), num('J_FreightSum'), num('J_FeeSum'), txt('VIPType'), num('JFAdd'),
        num('JFDec'), bit('StopProm'), txt('PSName', 50), txt('DaySumGuid', 38), txt('BZ_PS', 200)],
        STOCK_LINE + [bit('IsSpecial'), bit('IsPromote'), bit('StopZK'), bit('StopJF'), txt('ShopDisID', 30),
                      txt('BZ_PSMX', 200)],
        post=posting('BillPOSPS', 'Out', 'None', 1, 0, money=(1, 'Settlement', 'J_Pay'))),
    # Time-window promotions and special prices of goods, for the tills and the sales deliveries.
    family('PSPromotion', '促销－时段促销单', HEADER + [
        date('NDateBegin'), date('NDateEnd'), date('NTimeBegin', "'1900-01-01 00:00:00'"),
        date('NTimeEnd', "'1900-01-01 23:59:59'"), bit('IsActive', 1)] + [bit('WeekDay%d' % i, 1) for i in range(1, 8)] + [
        col('FRange', 'int', '9'), txt('BZ_PsPromotion', 200)],
        LINE + [num('D_DJ', P), num('D_Promote', P), num('HpDiscount', R), bit('IsSpecial'), bit('StopSales'),
                num('S_SLSUMMax', Q), num('s_promote', Q), num('JFDec')]),
    family('WasteBook', '客户往来帐', HEADER + [txt('ItemBh', 30), num('j_je1Sum'), num('j_je2Sum'),
                                           num('j_je3Sum'), num('J_JESUM'), txt('BZ_WasteBook', 200)],
           LINE + [num('J_JE1'), num('J_JE2'), num('J_JE3'), num('J_JE'), num('S_SL', Q), date('EndDate'),
                   num('S_jHSL', Q), txt('LinkPic', 260), txt('BZ_WasteBookMx', 200)]),
    family('WasteBookGys', '供应商往来帐', HEADER + [txt('ItemBh', 30), num('j_je1Sum'), num('j_je2Sum'),
                                               num('j_je3Sum'), num('J_JESUM'), txt('BZ_WasteBookGys', 200)],
           LINE + [num('J_JE1'), num('J_JE2'), num('J_JE3'), num('J_JE'), num('S_SL', Q), date('EndDate'),
                   num('S_jHSL', Q), txt('BZ_WasteBookGysMx', 200)]),
]

# The stock bills of subsystem 7: their tables go to its own schema file.
STOCK_PRODUCT = [txt('Hpbh', 30), txt('Hpmc', 100), txt('HpUnitName'), num('UnitRate', Q), num('S_SLUnit', Q), num('S_SL', Q)]
STOCK7 = [
    family('ZZ', '组装单', HEADER + TAX + STOCK_TOTALS + STOCK_PRODUCT + BATCH + [
        num('D_DJ', P), num('J_JE'), txt('Ckbhto'), txt('Ckmcto', 50), num('RateOut', R), num('S_ZZSL', Q),
        num('S_ZZSing', Q), txt('LinkBomBillNo', 30), txt('LinkBomGuid', 38), num('S_Pie', Q), txt('BZ_ZZ', 200)],
        STOCK_LINE + [txt('Ckbhto'), num('S_SLSing', Q), num('UnitRate', Q), txt('BZ_ZZMX', 200)], rag=True,
        rag_extra=[txt('Ckbhto'), num('S_SLSing', Q)], post=posting('BillZZ', 'Assembly')),
    family('CF', '拆分单', HEADER + TAX + STOCK_TOTALS + STOCK_PRODUCT + BATCH + [
        num('D_Cost_Price', P), num('J_JECost'), txt('Ckbhto'), txt('Ckmcto', 50), col('PayType', 'int', '2'),
        num('D_DJPay', P), num('j_jePay'), num('j_jePaySum'), txt('BZ_CF', 200)],
        STOCK_LINE + [txt('Ckbhto'), num('S_SLSing', Q), num('D_DJPay', P), num('J_JEPay'), num('R_SLArea', Q),
                      txt('BZ_CFMX', 200)], rag=True,
        rag_extra=[txt('Ckbhto'), num('S_SLSing', Q)], post=posting('BillCf', 'Split')),
    family('DisCard', '报损单', HEADER + TAX + STOCK_TOTALS + [col('nType', 'int', '0'), txt('BZ_DisCard', 200)],
        STOCK_LINE + [txt('BZ_DisCardMx', 200)], rag=True, post=posting('BillDisCard', 'Out')),
    family('IvBorrowIn', '借进单', HEADER + PARTNER + TAX + STOCK_TOTALS + [
        date('EndDate'), bit('runcancel'), txt('BZ_IvBorrowIn', 200)],
        STOCK_LINE + [date('Enddate'), bit('MxRuncancel'), num('S_ReSL', Q), num('S_ReSLUnit', Q), num('S_ReNotSL', Q),
                      num('S_ReNotSLUnit', Q), txt('BZ_IvBorrowInMx', 200)], rag=True,
        rag_extra=[num('S_JHSL', Q), num('S_ReNotSL', Q)], post=posting('BillIvBorrowIn', 'In')),
    family('PdAdjustPrice', '成本调价单', HEADER + TAX + STOCK_TOTALS + [txt('BZ_PdAdjustPrice', 200)],
        STOCK_LINE + [num('J_JELost'), num('RatejeLost', R), txt('BZ_PdAdjustPriceMx', 200)], rag=True,
        post=posting('BillPdAdjustPrice', 'Revalue')),
    # Barcode labels: goods and how many labels of each; nothing posts.
    family('JHPrint', '条码打印', HEADER + TAX + STOCK_TOTALS + [num('ZK', R), txt('bz_jhPrint', 200)],
        STOCK_LINE + [txt('UnitBarcode', 50), txt('BZ_JHPrintMx', 200)], rag=True),
    family('PDBill', '库存盘点单', HEADER + TAX + STOCK_TOTALS + [
        txt('PDIdenGuid', 38), txt('PdBillNo', 30), txt('BZ_PdBill', 200)],
        STOCK_LINE + [num('S_Pie', Q), num('S_KCSL', Q), num('S_KCPie', Q), num('J_KCJE'), num('S_SLLoss', Q),
                      num('S_PieLoss', Q), num('J_JEPD'), num('J_JELoss')], rag=True,
        rag_extra=[num('S_KCSL', Q), num('S_SLLoss', Q)], post=posting('BillPDBILL', 'Count')),
]
# The goods' price columns a price adjustment line carries: the current
# price P, the new price P+"NEW" and the new price in percent of the current
# one "ZK"+P.
ADJ_PRICES = ['D_JH', 'D_SJ0', 'D_SJ1', 'D_SJ2', 'D_SJ3', 'D_SJ4', 'D_SJMember', 'D_SJDN', 'D_SJUP']
FAMILIES.append(family('HPPriceADJ', '货品价格调整单', HEADER + [txt('ItemBh', 30)] + TAX + [
    txt('BZ_HPPriceADJ', 200)],
    LINE + [num('HpUnitRate', Q)] + [c for p in ADJ_PRICES for c in (num(p, P), num(p + 'NEW', P), num('ZK' + p, R))]
    + [txt('BZ_HPPriceADJMx', 200)],
    post=posting('BillHPPriceADJ')))
TRADE = list(FAMILIES)
FAMILIES += STOCK7

# The production side: bills of materials, routings, production plans and
# tasks. They move no stock themselves; what later bills take of them is kept
# by the production rules (server/rules/production), so they have no posting.
PRODUCT = [txt('Hpbh', 30), txt('HpUnitName'), num('UnitRate', Q), num('S_SLUnit', Q), num('S_SL', Q)]
LINKED_ORDER = [txt('LinkOrderUseNo', 30), guid('LinkOrderGuid'), txt('KhOrderBillNo', 50)]
PRODUCTION = [
    family('HpListStru', 'BOM物料清单', HEADER + PARTNER + TAX + STOCK_TOTALS + PRODUCT + LINKED_ORDER + [
        guid('HpIdenGuid'), bit('DefaId'), bit('IsZZBom'), txt('FVersion', 50), num('EligibleRate', R),
        num('Manhour', Q), num('RateOut', R), num('S_SlBtc', Q), num('CostRate1', R), num('J_JECostAdjust1Add'),
        num('J_JECostWorker'), num('J_JECostOther'), num('J_JECostOther2'), num('J_JECostOther3'),
        num('J_JECostOther4'), num('J_JECostSUM2'), txt('WorkLineBh', 30), guid('WorkLineGuid'),
        txt('LinkOrderBillNo', 30), bit('StopUse'), txt('bz_HpListStru', 200), txt('bz_HpListStru2', 500),
        txt('bz_HpListStru3', 500), txt('bz_HpListStru4', 500)],
        LINE + QTY + PRICED + [num('S_SLSing', Q), num('WastageRate', R), txt('ParentColorBh'),
                               txt('BZ_HpListStruMx', 200)]),
    family('HpWorkLine', '工艺路线', HEADER + PARTNER + TAX + [
        txt('WorkLineName', 100), txt('Hpbh', 30), txt('HpUnitName'), bit('DefaId'), bit('StopUse'),
        txt('BZ_HpWorkLine', 200)],
        [guid('BillGuid'), txt('Hpbh', 30), col('IdCol', 'int', '0'), txt('WorkProcBh'), col('IsOutProc', 'int', '0'),
         num('CostPrice', P), num('D_WorkPiece', P), num('D_WorkTime', P), txt('WorkCenterBh'), txt('WorkGroupBh'),
         txt('OutSupplier', 30), txt('OutSuppName', 100), txt('OutSuppTel', 50), txt('OutSuppSJ', 50),
         txt('OutSuppFax', 50), txt('WorkerBh'), txt('WorkerName', 50), txt('RyDept', 50), txt('RyDeptText', 50),
         num('TimeQueue', Q), num('TimeSetup', Q), num('TimeWait', Q), num('TimeMove', Q), num('Timeoffset', Q),
         txt('bz_HpWorkLineMx', 200), txt('bz_HpWorkLineMx2', 200), date('TimeUpdate', '(getdate())')]),
    family('CsMachProject', '生产计划单', HEADER + PARTNER + TAX + STOCK_TOTALS + [
        date('Begindate'), date('EndDate'), bit('IsPlanEnd'), bit('RunEnd'), bit('runcancel'), bit('IsSendout'),
        txt('BZ_CsMachProject', 200)],
        LINE + QTY + PRICED + BATCH + [date('EndDate'), bit('MxRuncancel'), guid('LinkGuid'), txt('LinkBillNo', 30),
                                       txt('LinkUseNo', 30), txt('KhOrderBillno', 50), num('S_PDMachSL', Q),
                                       num('S_CSMachSL', Q), num('S_ZZFin', Q), num('S_PDMachFin', Q),
                                       num('S_CSMachFin', Q), col('MergeType', 'int', '0'), guid('LinkMergeGuid'),
                                       txt('BZ_CsMachProjectMx', 200)], rag=True),
    family('PDMachining', '生产任务单', HEADER + PARTNER + TAX + STOCK_TOTALS + PRODUCT + LINKED_ORDER + [
        num('S_SLFin', Q), num('S_SLUnf', Q), date('Begindate'), date('EndDate'), txt('LinkBillNo', 30),
        txt('LinkUseNo', 30), guid('LinkGuid'), txt('LinkOrderNo', 30), date('LinkOrderNDate'),
        date('LinkOrderEndDate'), txt('LinkBomBillNo', 30), guid('LinkBomGuid'), txt('WorkLineBh', 30),
        guid('WorkLineGuid'), txt('WorkGroupBh'), txt('MateType', 50), num('D_DJMach', P), txt('MateIng', 100),
        num('Cost_Price', P), bit('RunEnd'), bit('IsEndDraw'), bit('runcancel'), txt('bz_PdMachining', 200),
        txt('BZ_PDMachining2', 500), txt('BZ_PDMachining3', 500), txt('BZ_PDMachining4', 500)],
        LINE + QTY + PRICED + [num('S_SLMach', Q), num('S_SLSing', Q), num('WastageRate', R), txt('ParentColorBh'),
                               num('S_SLDraw', Q), num('S_SLDrawRe', Q), num('S_SLDrawEff', Q),
                               num('S_SLDrawDiff', Q), txt('BZ_PDMachiningMx', 200)], rag=True,
        rag_extra=[num('s_slFin', Q), num('S_SLUnf', Q), txt('LinkOrderNo', 30), guid('LinkOrderGuid')],
        # The processes of the task, copied from its routing: what each
        # received, dispatched, reported and transferred on.
        extra=[('Proc', [guid('BillGuid'), col('IdCol', 'int', '0'), txt('WorkProcBh'), txt('WorkCenterBh'),
                         txt('WorkGroupBh'), txt('WorkerBh'), txt('WorkerName', 50), txt('RyDept', 50),
                         txt('RyDeptText', 50), num('TimeQueue', Q), num('TimeSetup', Q), num('TimeWait', Q),
                         num('TimeMove', Q), num('TimeOffset', Q), col('IsOutProc', 'int', '0'),
                         txt('OutSupplier', 30), num('CostPrice', P), num('D_WorkPiece', P), num('D_WorkTime', P),
                         txt('BZ_PdMachiningProc', 200), txt('BZ_PdMachiningProc2', 200), date('BeginDatePlan'),
                         date('EndDatePlan'), date('BeginDate'), num('S_SL', Q), num('S_SLReceive', Q),
                         num('S_Procing', Q), num('S_ProcNot', Q), num('S_SLPass', Q), num('S_SLLose', Q),
                         num('S_SLReject1', Q), num('S_SLReject2', Q), num('S_ProcUnf', Q), num('S_SLTime', Q),
                         num('J_JEPiece'), num('J_JETime'), bit('IsRunEnd'), num('s_slTrans', Q),
                         num('s_slTransNot', Q), col('IsAutoTrans', 'int', '1'), date('TimeUpdate', '(getdate())')])]),
]


# Piece rates and wages: the process report pays the workers of one process
# of a production task; the wage sheet pays the month; the reward bill holds
# rewards and penalties by wage item. They move no stock; what the reports
# tell the task's process rows and the month's totals are kept by the wage
# rules (server/rules/wages), so they have no posting. Wage and reward lines
# are people, not goods: they carry no quantity for the goods checks to read.
def wage_items(prefix, n=10):
    return [num('%s%02d' % (prefix, i)) for i in range(1, n + 1)]


WAGES = [
    family('PePiecerate', '工序汇报单', HEADER + PARTNER + TAX + STOCK_TOTALS + [
        txt('Hpbh', 30), txt('HpUnitName'), txt('WorkCenterBh'), txt('WorkProcBh'), date('BeginDate'), date('EndDate'),
        txt('LinkPDMachBillNo', 30), txt('LinkPDMachUseNo', 30), guid('LinkPDProcGuid'), txt('LinkProjectBillNo', 30),
        txt('LinkProjectUseNO', 30), guid('LinkProjectGuid'), num('D_WorkPiece', P), num('D_WorkTime', P),
        num('S_SLReceive', Q), num('S_Procing', Q), num('S_ProcNot', Q), bit('IsRunend'), num('S_SLPassSum', Q),
        num('S_SLLosesum', Q), num('S_SLreject1Sum', Q), num('S_SLreject2sum', Q), num('J_JETimeSum'),
        num('J_JEPieceSum'), num('J_jePaySum'), txt('Bz_PePiecerate', 200)],
        LINE + QTY + PRICED + [txt('WorkerBh'), txt('WorkerName', 50), txt('WorkGroupBh'), txt('WorkGroupName', 50),
                               num('S_SLPass', Q), num('S_SLLose', Q), num('S_SLReject1', Q), num('S_SLReject2', Q),
                               num('D_WorkPiece', P), num('J_JEPiece'), num('D_WorkTime', P), num('S_SLTime', Q),
                               num('J_JETime'), num('J_CallbackPay'), num('J_JEPay'), txt('BZ_PieceRateMx', 200)]),
    # Every wage-line column whose name begins with "Add" is paid and every
    # one beginning with "Dec" deducted (the quantities AddS_SL and
    # AddS_SLTime apart): no other line column may begin so.
    family('PeWage', '工资数据录入单', HEADER + PARTNER + TAX + STOCK_TOTALS + [
        txt('DeptText', 100), num('FOnDuty', R), num('FAllDayBonus'), num('FSubsidy'), num('YfPaySumSUM'),
        num('DeductSumSUM'), num('SfPaySumSUM'), txt('Bz_PeWage', 200)],
        LINE + [txt('Rybh'), txt('Rymc', 50), txt('RyDept', 50), txt('RyDeptText', 100),
                               num('BasicWage'), num('OnDuty', R), num('fSubsidy'), num('addBasicWage'),
                               num('addAllDayBonus'), num('addSubsidy'), num('ADDS_SL', Q), num('ADDPieceRate'),
                               num('AddS_SLTime', Q), num('AddJ_JETime')] + wage_items('AddField')
        + wage_items('DecField') + [num('DecAbsence'), num('YfPaySum'), num('DeductSum'), num('SfPaySum'),
                                    txt('BZ_PeWageMx', 200)]),
    family('PeReward', '奖罚数据录入单', HEADER + PARTNER + TAX + STOCK_TOTALS + [txt('Bz_PeReward', 200)],
        LINE + [txt('Rybh'), txt('Rymc', 50), txt('RyDept', 50), txt('RyDeptText', 100),
                               txt('RewardType', 50), num('J_JE'), txt('BZ_PeRewardMx', 200)]),
]
# Material flow and outsourcing: requisitions and returns against the
# material lines of production tasks and outsourcing orders, finished goods
# received from tasks, products ordered from and received back from outside
# processors, single processes sent out and received back. Their lines keep
# the keys of the lines they were taken from (link columns, all text).
def links_text(*names):
    return [txt(n, 38 if n.endswith(('Guid', 'ID')) else 50 if n.startswith('KhOrder') else 30) for n in names]


DRAW_LINKS = links_text('LinkHpGuid', 'LinkBillNo', 'LinkUseNo', 'LinkGuid', 'LinkOrderNo', 'LinkOrderUseNo',
                        'LinkOrderGuid', 'LinkProjectNo', 'LinkProjectUseNo', 'KhOrderBillNo')
DRAW_HEAD = [txt('WorkGroupBh'), txt('WorkGroupName', 50)]
# A task's or an outsourcing order's material line: what requisitions drew
# and returns brought back of it.
MATERIAL_LINES = 'PDMachiningMx|CsMachiningMx2'
PROCESS = [txt('WorkProcBh'), txt('WorkProcName', 50), txt('WorkCenterBh'), txt('WorkCenterName', 50)]
MATERIAL = [
    family('DrawHp', '领料单', HEADER + PARTNER + TAX + STOCK_TOTALS + DRAW_HEAD + [
        bit('IsAddition'), txt('BZ_DrawHp', 200)],
        STOCK_LINE + [bit('IsAddition')] + DRAW_LINKS + [num('Cost_Price', P), bit('IsScpc')]
        + [txt('BZ_DrawHpMx%s' % i, 200) for i in ('', 2, 3, 4, 5)], rag=True, rag_extra=[bit('IsAddition')],
        # A supplementary requisition draws beyond what the line needs.
        post=posting('BillDrawHp', 'Out', links=[
            link('LinkHpGuid', MATERIAL_LINES, 'S_SLDraw', 'S_SL+DeDrawHpOverMax', 'IsAddition',
                 '货品%1的领料数量超过了未领数量%2', '货品%1的领料数量不能小于0，已领%2')])),
    family('DrawReHp', '退料单', HEADER + PARTNER + TAX + STOCK_TOTALS + DRAW_HEAD + [txt('BZ_DrawReHp', 200)],
        STOCK_LINE + DRAW_LINKS + [num('Cost_Price', P), bit('IsScpc'), txt('BZ_DrawReHpMx', 200)], rag=True,
        post=posting('BillDrawReHp', 'In', links=[
            link('LinkHpGuid', MATERIAL_LINES, 'S_SLDrawRe', 'S_SLDraw', None,
                 '货品%1的退料数量超过了已领未退数量%2', '货品%1的退料数量不能小于0，已退%2')])),
    family('PDMachStock', '生产入仓单', HEADER + PARTNER + TAX + STOCK_TOTALS + [
        txt('WorkGroupBh'), txt('Itemmc', 100), col('FKorType', 'int', '0'), txt('sccd', 50), num('UnitRate', Q),
        txt('LbType_Hp', 50), txt('LbType_HpText', 100), num('s_slUnitSum', Q), txt('BZ_PdMachStock', 200)],
        STOCK_LINE + MEASURE + links_text('LinkGuid', 'LinkBillNo', 'LinkUseNo', 'LinkProjectNo', 'LinkProjectUseNo',
                                          'LinkProjectGuid', 'LinkOrderNo', 'LinkOrderUseNo', 'LinkOrderGuid',
                                          'KhOrderBillNo')
        + [txt('Itemmc', 100), bit('ISSil')] + [txt('BZ_PDMachStockMx%s' % i, 200) for i in ('',) + tuple(range(2, 11))],
        rag=True, rag_extra=links_text('LinkOrderNo', 'LinkOrderID'),
        # Finished goods count on the task, and on the order and plan behind it.
        post=posting('BillPdMachStock', 'In', links=[('LinkGuid', 'PDMachining', 'S_SLFin'),
                                                     ('LinkOrderGuid', 'XSOrderMx', 'S_PDMachFin'),
                                                     ('LinkProjectGuid', 'CsMachProjectMx', 'S_PDMachFin')])),
    family('CsMachining', '委外加工单', HEADER + PARTNER + TAX + STOCK_TOTALS + ORDER_HEAD + [
        txt('Ckbhto'), num('j_JEFK'), bit('IsEndDraw'), bit('IsSendOut'), num('j_duesum'), txt('BZ_CsMachining', 200)],
        STOCK_LINE + ORDER_LINE + [bit('IsRework')] + links_text(
            'LinkGuid', 'LinkBillNo', 'LinkUseNo', 'LinkOrderBillNo', 'LinkOrderUseNo', 'LinkOrderGuid',
            'KhOrderBillNo', 'LinkPDMachGuid') + [txt('BZ_CsMachiningMx%s' % i, 200) for i in ('', 2, 3, 4, 5)],
        rag=True, rag_extra=RAG_OPEN + links_text('LinkOrderBillNo', 'LinkOrderGuid'),
        # Each product line's planned materials, which requisitions issue.
        extra=[('Mx2', [guid('BillGuid'), guid('BillMxGuid'), txt('Ckbh'), txt('Hpbh', 30), txt('HpUnitName'),
                        num('HpUnitRate', Q), num('S_SLSing', Q), num('S_SL', Q), num('S_SLUnit', Q), num('D_DJ', P),
                        num('J_JE'), num('D_JH', P), num('Cost_Price', P), num('S_SLDraw', Q), num('S_SLDrawRe', Q),
                        num('s_SLDrawEff', Q), num('S_SLDrawDiff', Q), date('TimeUpdate', '(getdate())')])],
        post=posting('BillCsMachining', links=[('LinkGuid', 'CsMachProjectMx', 'S_CSMachSL')])),
    family('CsMachStock', '委外入仓单', HEADER + PARTNER + TAX + STOCK_TOTALS + SETTLE + [
        num('j_duesum'), txt('BZ_CsMachStock', 200)],
        STOCK_LINE + links_text('LinkGuid', 'LinkBillNo', 'LinkOrderBillNo', 'LinkOrderUseNo', 'LinkOrderBillID',
                                'LinkProjectBillNo', 'LinkProjectUseNo', 'LinkProjectBillID', 'KHOrderBillNo')
        + [num('S_MachUnit', Q), num('S_MachSL', Q), num('S_MachFin', Q), num('S_MachUnf', Q), num('D_Inven', P),
           num('J_Inven')] + [txt('BZ_CsMachStockMx%s' % i, 200) for i in ('', 2, 3, 4, 5)],
        rag=True, rag_extra=[num('S_MachSL', Q)],
        # Received products are owed to the processor; rework comes back negative.
        post=posting('BillCsMachStock', 'In', 'Payable', 1, 1, links=[
            link('LinkGuid', 'CsMachiningMx', 'S_JHSL', 'S_SL+DeCsMachiningOverMax', None,
                 '货品%1的入仓数量超过了加工单未入仓数量%2', '货品%1的返工数量超过了已入仓数量%2'),
            ('LinkProjectBillID', 'CsMachProjectMx', 'S_CSMachFin')])),
    family('PEMachining', '工序外发加工单', HEADER + PARTNER + TAX + STOCK_TOTALS + ORDER_HEAD + [
        txt('BZ_PEMachining', 200)],
        LINE + QTY + PRICED + PROCESS + [
            date('EndDate'), bit('MxRuncancel'), num('S_SLPass', Q), num('S_SLFin', Q), num('S_SLUnf', Q),
            num('S_SLReject1', Q), num('S_RejectRate', R), num('S_RejectQty', Q), col('S_RejectAct', 'int', '0'),
            num('D_RejectDedu', P), num('J_RejectDedu'), num('S_UnFinRate', R), num('S_UnFunQty', Q),
            col('S_UnFinAct', 'int', '0'), num('D_UnFinDedu', P), num('J_UnFinDedu'), num('J_JEPass'), num('J_JEAct')]
        + links_text('LinkPDMachBillNo', 'LinkPDMachUseNo', 'LinkPDProcGuid', 'LinkOrderBillNo', 'LinkOrderUseNo',
                     'LinkOrderGuid', 'KhOrderBillNo') + [txt('BZ_PEMachiningMx', 200)],
        post=posting('BillPEMachining')),
    family('PEMachStock', '工序外发收货单', HEADER + PARTNER + TAX + STOCK_TOTALS + [
        date('EndDate'), txt('Ckbhto'), txt('BZ_PEMachStock', 200)],
        LINE + QTY + PRICED + PROCESS + [
            num('S_MachSL', Q), num('S_MachSLFin', Q), num('S_MachSLUnf', Q), num('S_MachSLPass', Q),
            num('s_MachSLReject1', Q), num('S_SLPass', Q), num('s_slReject1', Q)]
        + links_text('LinkPEMachBillNo', 'LinkPEMachUseNo', 'LinkPEMachGuid', 'LinkPDMachBillNo', 'LinkPDMachUseNo',
                     'LinkPDProcGuid', 'LinkOrderBillNo', 'LinkOrderUseNO', 'LinkOrderGuid', 'KhOrderBillNo')
        + [txt('BZ_PEMachStockMx', 200)],
        # The pieces returned count as finished on the order line they answer.
        post=posting('BillPEMachStock', links=[('LinkPEMachGuid', 'PEMachiningMx', 'S_SLFin')])),
]
FAMILIES += MATERIAL


def table(name, cols, comment=None):
    seen, out = set(), []
    for c in cols:
        if c[0].lower() in seen:
            continue
        seen.add(c[0].lower())
        out.append(c)
    lines = []
    for n, t, d in out:
        if d is None:
            lines.append('    %s %s' % (n, t))
        else:
            lines.append('    %s %s NOT NULL DEFAULT %s' % (n, t, d))
    lines.append('    IdenCol int IDENTITY(1,1)')
    lines.append('    IdenGuid uniqueidentifier NOT NULL DEFAULT (newid()) PRIMARY KEY')
    s = ''
    if comment:
        s += '-- %s\n' % comment
    return s + 'CREATE TABLE %s (\n%s\n);\n' % (name, ',\n'.join(lines))


def touched(table_name, header_alias, key):
    out = []
    for ev, ref in (('INSERT', 'new'), ('UPDATE', 'new'), ('DELETE', 'old')):
        out.append('CREATE TRIGGER %s_touch_%s AFTER %s ON %s\nBEGIN\n'
                   '    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES (\'%s\', %s.%s);\nEND;\n'
                   % (table_name, ev.lower(), ev, table_name, header_alias, ref, key))
    # An update that moves a row to another bill touches the old one too.
    if key == 'BillGuid':
        out[1] = ('CREATE TRIGGER %s_touch_update AFTER UPDATE ON %s\nBEGIN\n'
                  '    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES (\'%s\', new.BillGuid);\n'
                  '    INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES (\'%s\', old.BillGuid);\n'
                  'END;\n' % (table_name, table_name, header_alias, header_alias))
    return out


# The header columns a goods bill's lines post from (besides the lines'
# own), and its date that orders the latest purchases: a change of one of
# them posts every line again; without one, a saved bill posts again only the
# lines whose rows changed.
LINE_POSTING_HEADER = ['ISOK', 'UserVoid', 'IsAuditing', 'AssessorBh2', 'Ckbh', 'Ckbhto', 'ItemBh', 'NDate', 'Hpbh',
                       'S_SL', 'Scpc', 'Scpc2', 'SCDate', 'BZDate', 'IsDepute', 'NoType']


def posts_by_line(f):
    return f['post'] is not None and f['post']['stock'] in ('In', 'Out') and f['post']['settle'] == 'None' \
        and bool(f['lines'])


def touched_lines(f):
    """The *_line_* triggers note which lines of a goods bill an apply
    touched ('' for the whole bill: its header's posting columns changed,
    or the header came or went)."""
    a = f['alias']
    note = '    INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (%s, %s);\n'
    out = []
    present = [c for c in LINE_POSTING_HEADER if c in {h[0] for h in f['header']}]
    when = ' OR '.join('old.%s IS NOT new.%s' % (c, c) for c in present)
    out.append('CREATE TRIGGER %s_line_insert AFTER INSERT ON %s\nBEGIN\n%sEND;\n' % (a, a, note % ('new.IdenGuid', "''")))
    out.append('CREATE TRIGGER %s_line_update AFTER UPDATE ON %s\nWHEN old.IdenGuid IS NOT new.IdenGuid OR %s\nBEGIN\n%s%sEND;\n'
               % (a, a, when, note % ('new.IdenGuid', "''"), note % ('old.IdenGuid', "''")))
    out.append('CREATE TRIGGER %s_line_delete AFTER DELETE ON %s\nBEGIN\n%sEND;\n' % (a, a, note % ('old.IdenGuid', "''")))
    tables = [(a + 'Mx', 'IdenGuid')]
    if f['rag']:
        tables.append((a + 'Rag', 'BillMxGuid'))
    if f['sil']:
        tables.append((a + 'Sil', 'BillMxGuid'))
    for t, key in tables:
        out.append('CREATE TRIGGER %s_line_insert AFTER INSERT ON %s\nBEGIN\n%sEND;\n'
                   % (t, t, note % ('new.BillGuid', 'new.' + key)))
        out.append('CREATE TRIGGER %s_line_update AFTER UPDATE ON %s\nBEGIN\n%s%sEND;\n'
                   % (t, t, note % ('new.BillGuid', 'new.' + key), note % ('old.BillGuid', 'old.' + key)))
        out.append('CREATE TRIGGER %s_line_delete AFTER DELETE ON %s\nBEGIN\n%sEND;\n'
                   % (t, t, note % ('old.BillGuid', 'old.' + key)))
    return out


def bills_sql(families=None):
    parts = ['-- The bill families: header A, lines A+"Mx" (BillGuid = header IdenGuid),\n'
             '-- colour/size rows A+"Rag" and serial rows A+"Sil" (BillMxGuid = line\n'
             '-- IdenGuid). Written by tools/billschema/gen_bills.py; change it there.\n'
             '-- The *_touch_* triggers note the bills an apply changes, so that the\n'
             '-- posting at the end of the apply can post them again.\n']
    for f in (FAMILIES if families is None else families):
        a = f['alias']
        parts.append(table(a, f['header'], '%s: header' % f['title']))
        parts.append('CREATE INDEX %s_BillNo ON %s (BillNo);\n' % (a, a))
        parts.append('CREATE INDEX %s_NDate ON %s (NDate);\n' % (a, a))
        # Bills not yet posted and orders not yet run through: the few that
        # stock look-ups add up, found without reading the posted history.
        parts.append('CREATE INDEX %s_Open ON %s (IdenGuid) WHERE ISOK = 0;\n' % (a, a))
        if any(c[0] == 'RunEnd' for c in f['header']):
            parts.append('CREATE INDEX %s_Running ON %s (IdenGuid) WHERE RunEnd = 0;\n' % (a, a))
        parts += touched(a, a, 'IdenGuid')
        if f['lines']:
            parts.append(table(a + 'Mx', f['lines']))
            parts.append('CREATE INDEX %sMx_BillGuid ON %sMx (BillGuid);\n' % (a, a))
            if {'Hpbh', 'Ckbh'} <= {c[0] for c in f['lines']}:
                parts.append('CREATE INDEX %sMx_Hpbh ON %sMx (Hpbh, Ckbh);\n' % (a, a))
            parts += touched(a + 'Mx', a, 'BillGuid')
        if f['rag']:
            parts.append(table(a + 'Rag', RAG + f['rag_extra']))
            parts.append('CREATE INDEX %sRag_Line ON %sRag (BillMxGuid);\n' % (a, a))
            parts.append('CREATE INDEX %sRag_Bill ON %sRag (BillGuid);\n' % (a, a))
            parts += touched(a + 'Rag', a, 'BillGuid')
        for suffix, cols in f.get('extra', []):
            parts.append(table(a + suffix, cols))
            parts.append('CREATE INDEX %s%s_BillGuid ON %s%s (BillGuid);\n' % (a, suffix, a, suffix))
            parts += touched(a + suffix, a, 'BillGuid')
        if f['sil']:
            parts.append(table(a + 'Sil', SIL[:-1] + f['sil_extra'] + SIL[-1:]))
            parts.append('CREATE INDEX %sSil_Line ON %sSil (BillMxGuid);\n' % (a, a))
            parts.append('CREATE INDEX %sSil_Bill ON %sSil (BillGuid);\n' % (a, a))
            parts += touched(a + 'Sil', a, 'BillGuid')
        if posts_by_line(f):
            parts += touched_lines(f)
    return '\n'.join(parts)


GENERATED = '// Written by tools/billschema/gen_bills.py from the bill families; change it there.\n'


def c_text(v):
    return 'nullptr' if v is None else '"%s"' % v


def bill_families_inc():
    """The rows of the posting's family table (server/rules/trade/BillPosting.cpp)."""
    out = [GENERATED]
    for f in FAMILIES:
        p = f['post']
        if not p:
            continue
        # Colour/size and serial rows post only with the stock they belong to.
        moves = p['stock'] != 'None'
        links = ', '.join('{%s}' % ', '.join(c_text(x) for x in (tuple(k) + (None,) * 8)[:8])
                          for k in p['links'])
        out.append('{%s, %s, Stock::%s, Ledger::%s, %d, %d, %s, %s, Settle::%s, {%s}},\n' % (
            c_text(f['alias']), c_text(p['bill_name']), p['stock'], p['ledger'], p['item_sign'],
            p['item_bill_type'], 'true' if f['rag'] and moves else 'false',
            'true' if f['sil'] and moves else 'false', p['settle'], links))
    return ''.join(out)


def money_rules_inc():
    """The rows of the account posting's table (server/rules/money/AccountPosting.cpp)."""
    out = [GENERATED]
    for f in FAMILIES:
        m = f['post'] and f['post']['money']
        if not m:
            continue
        sign, source, settled = m
        out.append('{%s, %d, Source::%s, %s},\n' % (c_text(f['alias']), sign, source, c_text(settled)))
    return ''.join(out)


# What the closing of a period protects: a bill dated before the start of the
# current period (the latest NDate of QmBalance) is neither saved, changed,
# voided nor deleted, whoever asks. The commit hook of the money rules checks
# every bill a change touched by its date as it now stands; the triggers here
# see what it cannot: the date a bill had before an update moved it, and the
# bill a delete takes away.
CLOSED = "(SELECT julianday(max(NDate)) FROM QmBalance)"


def closed_period_sql():
    parts = ['-- Written by tools/billschema/gen_bills.py; change it there.\n'
             '-- StockFlow: every bill of every family by date, for the checks of the\n'
             '-- closing (drafts before the closing date, the latest bill date).\n'
             'CREATE VIEW StockFlow AS\n' +
             '\nUNION ALL\n'.join("SELECT '%s' AS BillTable, IdenGuid, BillNo, NDate, ISOK, UserVoid FROM %s" % (f['alias'], f['alias'])
                                  for f in FAMILIES) + ';\n']
    # A trigger's message is one text: the bill it names is the one changed.
    refuse = "SELECT RAISE(ABORT, '单据的日期已经结帐，不能再修改')"
    for f in FAMILIES:
        a = f['alias']
        parts.append('CREATE TRIGGER %s_closed_move BEFORE UPDATE OF NDate ON %s\n'
                     'WHEN julianday(old.NDate) < %s\nBEGIN\n    %s;\nEND;\n'
                     % (a, a, CLOSED, refuse))
        parts.append('CREATE TRIGGER %s_closed_delete BEFORE DELETE ON %s\n'
                     'WHEN julianday(old.NDate) < %s\nBEGIN\n    %s;\nEND;\n'
                     % (a, a, CLOSED, refuse))
    return '\n'.join(parts)


# The handle class of a column's type (platform/db/FieldHandle.h).
HANDLE_OF = [('nvarchar', 'Text'), ('numeric', 'Num'), ('bit', 'Flag'), ('datetime', 'Date'),
             ('uniqueidentifier', 'Guid'), ('int', 'Int'), ('smallint', 'Int')]


def handle_of(typ):
    for prefix, handle in HANDLE_OF:
        if typ.startswith(prefix):
            return handle
    raise ValueError('no handle for the column type ' + typ)


def unique(cols):
    """cols without the later spellings of a name, as table() keeps them."""
    seen, out = set(), []
    for c in cols:
        if c[0].lower() not in seen:
            seen.add(c[0].lower())
            out.append(c)
    return out


def handles_struct(name, title, cols):
    cols = unique(cols) + [col('IdenCol', 'int'), guid('IdenGuid')]
    assert all(c[0] != name for c in cols), name
    out = ['// %s\nstruct %s\n{\n' % (title, name)]
    for n, t, _ in cols:
        out.append('    fields::%s %s{"%s"};\n' % (handle_of(t), n, n))
    names = [c[0] for c in cols]
    rows, row = [], ''
    for n in names:
        if row and len(row) + len(n) + 2 > 96:
            rows.append(row.rstrip())
            row = ''
        row += n + ', '
    rows.append(row.rstrip(', '))
    out.append('\n    // Every column, in the table\'s order.\n    auto all()\n    {\n        return std::tie(%s);\n    }\n'
               '    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }\n};\n'
               % '\n'.join((' ' * 24 if i else '') + r for i, r in enumerate(rows)))
    return ''.join(out)


def bill_fields_h():
    """The columns of every bill table as field handles (documents/BillTables.h)."""
    out = ['#pragma once\n', GENERATED,
           '// Each bill table\'s columns as field handles: a window or rule names a\n'
           '// column through its table\'s struct and binds the struct when the data\n'
           '// set opens (Bind), so that a misspelt column fails to compile.\n\n'
           '#include "platform/db/FieldHandle.h"\n\n#include <tuple>\n\nnamespace billtables {\n']
    for f in FAMILIES + PRODUCTION + WAGES:
        a, t = f['alias'], f['title']
        out.append('\n' + handles_struct(a, '%s: header' % t, f['header']))
        if f['lines']:
            out.append('\n' + handles_struct(a + 'Mx', '%s: lines' % t, f['lines']))
        if f['rag']:
            out.append('\n' + handles_struct(a + 'Rag', '%s: colour/size rows' % t, RAG + f['rag_extra']))
        for suffix, cols in f.get('extra', []):
            out.append('\n' + handles_struct(a + suffix, '%s: %s rows' % (t, suffix), cols))
        if f['sil']:
            out.append('\n' + handles_struct(a + 'Sil', '%s: serial rows' % t, SIL[:-1] + f['sil_extra'] + SIL[-1:]))
    out.append('\n}  // namespace billtables\n')
    return ''.join(out)


OUTPUTS = [
    (('documents', 'BillTables.h'), bill_fields_h),
    (('server', 'rules', 'trade', '070_Bills.sql'), lambda: bills_sql(TRADE)),
    (('server', 'rules', 'production', '075_StockBills.sql'), lambda: bills_sql(STOCK7)),
    (('server', 'rules', 'trade', 'BillFamilies.inc'), bill_families_inc),
    (('server', 'rules', 'money', 'MoneyRules.inc'), money_rules_inc),
    (('server', 'rules', 'money', '091_ClosedPeriod.sql'), closed_period_sql),
    (('server', 'rules', 'production', '120_ProductionBills.sql'), lambda: bills_sql(PRODUCTION)),
    (('server', 'rules', 'wages', '130_WageBills.sql'), lambda: bills_sql(WAGES)),
    (('server', 'rules', 'production', '077_MaterialBills.sql'), lambda: bills_sql(MATERIAL)),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--out', help='write the files under this folder (as server/rules/...) instead of the tree')
    args = parser.parse_args()
    root = args.out or os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
    for path, make in OUTPUTS:
        target = os.path.join(root, *path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'w', encoding='utf-8', newline='\n') as out:
            out.write(make())


if __name__ == '__main__':
    main()
