#!/usr/bin/env python3
"""Writes the demo firm of the account set "LarkData" into server/seed/demo (the
bill kinds, which every account set has, into server/seed/account):
a small trading firm in Hangzhou (goods, partners, staff, warehouses,
accounts, opening stock, agreed prices and a few bills of every kind). The
rows are deterministic (fixed random seed, name-based GUIDs); run it after
changing the lists below and commit its output."""
import os
import sys

from demo_core import *  # noqa: F401,F403
from demo_lists import *  # noqa: F401,F403
from demo_goods import *  # noqa: F401,F403


# --- bills ----------------------------------------------------------------
class Bills:
    def __init__(self):
        self.tables = {}

    def rows(self, table):
        return self.tables.setdefault(table, [])


BILLS = Bills()
NUMBERS = {}


def bill_no(prefix, date):
    day = date[:10].replace('-', '')
    NUMBERS[(prefix, day)] = NUMBERS.get((prefix, day), 0) + 1
    return '%s%s%04d' % (prefix, day, NUMBERS[(prefix, day)])


def unit_of(g, unit):
    for u in UNITS:
        if u['HPIdenGuid'] == g['IdenGuid'] and u['UnitName'] == unit:
            return u
    raise KeyError(unit)


def stock_bill(alias, prefix, date, header, lines, price_col='D_SJ0', posted=True, audited=False, who='Y002',
               guid=None):
    """lines: (Hpbh, unit, qty in unit, extra line fields, colour/size rows [(c, s, qty)], serials [..])"""
    guid = guid or gid(alias, prefix, date, len(BILLS.rows(alias)))
    no = bill_no(prefix, date)
    h = dict(BillNo=no, NDate=date, zdrbh='SYSTEM', zdrmc='系统管理员', Ywbh=who, Ckbh='CK01', ISOK=int(posted),
             IsAuditing=int(audited), AssessorBh='SYSTEM' if audited else '',
             AuditingTime=date if audited else '1900-01-01', TaxType=0, TaxRate=0, IdenGuid=guid, UserInsert='SYSTEM',
             TimeInsert=date, TimeUpdate=date)
    h.update(header)
    tot = dict(S_SLSUM=0.0, J_JESUM=0.0, J_JEZKSUM=0.0, J_JEHSSUM=0.0)
    for i, (hp, unit, qty, extra, rag, sil) in enumerate(lines):
        g = BY_CODE[hp]
        u = unit_of(g, unit)
        price = extra.pop('price', u[price_col])
        amount = r2(price * qty)
        line_guid = gid(alias, guid, i)
        line = dict(BillGuid=guid, Hpbh=hp, HpUnitName=unit, HpUnitRate=u['UnitRate'], Ckbh=h['Ckbh'],
                    ItemBh=h.get('ItemBh', ''), NDate=date, ISOK=h['ISOK'], S_SLUnit=qty, S_SL=qty * u['UnitRate'],
                    D_DJ=price, D_DJZK=price, D_DJTax=price, J_JE=amount, J_JEZK=amount, J_JEHS=amount,
                    D_COST_PRICE=g['Cost_Price'], J_JECost=r2(g['Cost_Price'] * qty * u['UnitRate']),
                    BarcodeType=g['BarcodeType'], IdenGuid=line_guid, TimeUpdate=date)
        line['J_JEML'] = r2(amount - line['J_JECost'])
        line.update(extra)
        BILLS.rows(alias + 'Mx').append(line)
        for c, s, q in rag:
            BILLS.rows(alias + 'Rag').append(dict(BillGuid=guid, BillMxGuid=line_guid, Hpbh=hp, Ckbh=line['Ckbh'],
                                                  ColorBh=c, SizeBh=s, S_SL=q, ISOK=h['ISOK'],
                                                  IdenGuid=gid(alias, 'Rag', line_guid, c, s)))
        for b in sil:
            BILLS.rows(alias + 'Sil').append(dict(BillGuid=guid, BillMxGuid=line_guid, Hpbh=hp, Ckbh=line['Ckbh'],
                                                  Barcode1=b, S_SL=1, ISOK=h['ISOK'],
                                                  IdenGuid=gid(alias, 'Sil', line_guid, b)))
        tot['S_SLSUM'] += line['S_SL']
        tot['J_JESUM'] += amount
        tot['J_JEZKSUM'] += amount
        tot['J_JEHSSUM'] += amount
    h.update({k: r2(v) for k, v in tot.items()})
    BILLS.rows(alias).append(h)
    return h


def money_bill(alias, prefix, date, header, lines=()):
    guid = gid(alias, prefix, date, len(BILLS.rows(alias)))
    h = dict(BillNo=bill_no(prefix, date), NDate=date, zdrbh='SYSTEM', zdrmc='系统管理员', Ywbh='Y007', Ckbh='CK01',
             ISOK=1, IdenGuid=guid, UserInsert='SYSTEM', TimeInsert=date, TimeUpdate=date)
    h.update(header)
    for i, extra in enumerate(lines):
        line = dict(BillGuid=guid, NDate=date, ISOK=1, IdenGuid=gid(alias, guid, i))
        line.update(extra)
        BILLS.rows(alias + 'Mx').append(line)
    BILLS.rows(alias).append(h)
    return h


def build_bills():
    # Purchases first: an order, its receipt, a return.
    jo = stock_bill('JHOrder', 'CD', '2026-11-02 10:00:00', dict(ItemBh='G001', PriceTypeJH=21, EndDate='2026-11-20'),
                    [('HP001', '箱', 50, {}, [], []), ('HP005', '箱', 30, {}, [], []), ('HP010', '箱', 20, {}, [], [])],
                    price_col='D_JH', who='Y005')
    order_lines = [l for l in BILLS.rows('JHOrderMx') if l['BillGuid'] == jo['IdenGuid']]
    for l in order_lines:
        l['S_JHNotSL'] = l['S_SL']
        l['S_JHNotSLUnit'] = l['S_SLUnit']
    # A second open order, at the supplier's agreed prices, that the receipt's order link lists.
    stock_bill('JHOrder', 'CD', '2026-12-01 09:00:00', dict(ItemBh='G001', PriceTypeJH=21, EndDate='2026-12-20'),
               [(hp, '箱', n, dict(price=price, D_COST_PRICE=0, J_JECost=0, J_JEML=0, S_JHNotSL=n * rate,
                                   S_JHNotSLUnit=n, IdenGuid=line), [], [])
                for hp, n, rate, price, line in (('HP002', 10, 15, 54, '{7A2E4B1C-9D3F-5A60-B1C2-4E5F6A7B8C90}'),
                                                 ('HP005', 5, 24, 65.86, '{8B3F5C2D-AE40-5B71-C2D3-5F6A7B8C9DA1}'))],
               who='Y005', guid='{6F1D3C0A-2B47-5E19-8A5D-3C7E9B1F2A40}')
    jh = stock_bill('JH', 'JH', '2026-11-05 09:30:00', dict(ItemBh='G001', PriceTypeJH=21),
                    [(l['Hpbh'], l['HpUnitName'], l['S_SLUnit'] - (10 if i == 0 else 0),
                      dict(JHOrderID=l['IdenGuid'], JHOrderNo=jo['BillNo']), [], [])
                     for i, l in enumerate(order_lines)], price_col='D_JH', who='Y005')
    stock_bill('JH', 'JH', '2026-11-08 14:00:00', dict(ItemBh='G007', BZ_jh='秋冬款到货'),
               [('HP089', '件', 30, {}, [('01', 'M', 10), ('02', 'L', 10), ('05', 'XL', 10)], []),
                ('HP095', '双', 10, {}, [('01', '40', 5), ('01', '41', 5)], [])], price_col='D_JH', who='Y005')
    stock_bill('JH', 'JH', '2026-11-09 15:00:00', dict(ItemBh='G009'),
               [('HP099', '台', 3, {}, [], ['SN869001230045', 'SN869001230046', 'SN869001230047'])],
               price_col='D_JH', who='Y005')
    stock_bill('JH', 'JH', '2026-12-10 11:00:00', dict(ItemBh='G013'),
               [('HP081', '罐', 12, dict(Scpc='B20261201', SCDate='2026-12-01', BZDate='2028-12-01'), [], [])],
               price_col='D_JH', posted=False, who='Y005')
    jl = [l for l in BILLS.rows('JHMx') if l['BillGuid'] == jh['IdenGuid']]
    stock_bill('JHTH', 'JT', '2026-11-12 10:00:00', dict(ItemBh='G001', NoType=2, BZ_jhth='包装破损退货'),
               [(jl[1]['Hpbh'], '箱', 2, dict(LinkGuid=jl[1]['IdenGuid'], LinkBillNo=jh['BillNo'], NoType=2), [], [])],
               price_col='D_JH', who='Y005')
    # Returns of the other refund kinds: refunded in cash, and refunded later against what is owed.
    stock_bill('JHTH', 'JT', '2026-11-13 10:00:00', dict(ItemBh='G001', NoType=0, Fkfs='现金', AccName='现金', BZ_jhth='退货收现'),
               [(jl[0]['Hpbh'], jl[0]['HpUnitName'], 1, dict(LinkGuid=jl[0]['IdenGuid'], LinkBillNo=jh['BillNo'], NoType=0), [], [])],
               price_col='D_JH', who='Y005')
    stock_bill('JHTH', 'JT', '2026-11-14 10:00:00', dict(ItemBh='G001', NoType=1, BZ_jhth='退款待冲应付'),
               [(jl[0]['Hpbh'], jl[0]['HpUnitName'], 1, dict(LinkGuid=jl[0]['IdenGuid'], LinkBillNo=jh['BillNo'], NoType=1), [], [])],
               price_col='D_JH', who='Y005')
    # Sales: quotation, order, picking, delivery, return.
    stock_bill('XSQuote', 'BJ', '2026-11-15 09:00:00', dict(ItemBh='K001', EndDate='2026-12-15', BZ_XsQuote='年货报价'),
               [('HP001', '箱', 100, {}, [], []), ('HP029', '桶', 40, {}, [], []), ('HP041', '瓶', 60, {}, [], [])])
    stock_bill('JhQuote', 'XJ', '2026-11-15 10:00:00', dict(ItemBh='G004', EndDate='2026-11-30'),
               [('HP029', '箱', 20, {}, [], []), ('HP030', '箱', 20, {}, [], [])], price_col='D_JH', who='Y005')
    so = stock_bill('XSOrder', 'XD', '2026-11-18 10:30:00', dict(ItemBh='K001', EndDate='2026-12-05', SaleType='02'),
                    [('HP001', '箱', 20, {}, [], []), ('HP002', '箱', 10, {}, [], []), ('HP017', '箱', 5, {}, [], [])],
                    price_col='D_SJ1')
    sol = [l for l in BILLS.rows('XSOrderMx') if l['BillGuid'] == so['IdenGuid']]
    for l in sol:
        l['S_JHNotSL'] = l['S_SL']
        l['S_JHNotSLUnit'] = l['S_SLUnit']
    stock_bill('XSOrder', 'XD', '2026-12-08 16:00:00', dict(ItemBh='K012', EndDate='2026-12-20', SaleType='02'),
               [('HP041', '箱', 5, {}, [], []), ('HP043', '箱', 3, {}, [], [])], price_col='D_SJ1', who='Y003')
    for l in [l for l in BILLS.rows('XSOrderMx') if l['BillGuid'] != so['IdenGuid']]:
        l['S_JHNotSL'] = l['S_SL']
        l['S_JHNotSLUnit'] = l['S_SLUnit']
    # A second open quotation, a third of whose first line an open order took.
    qt = stock_bill('XSQuote', 'BJ', '2026-12-09 10:00:00', dict(ItemBh='K003', EndDate='2026-12-19', BZ_XsQuote='元旦备货报价'),
                    [('HP029', '桶', 30, {}, [], []), ('HP010', '箱', 8, {}, [], [])], who='Y003')
    ql = [l for l in BILLS.rows('XSQuoteMx') if l['BillGuid'] == qt['IdenGuid']]
    stock_bill('XSOrder', 'XD', '2026-12-10 14:00:00', dict(ItemBh='K003', EndDate='2026-12-18', SaleType='02'),
               [('HP029', '桶', 10, dict(JHID=ql[0]['IdenGuid'], JHNO=qt['BillNo'], S_JHNotSL=10, S_JHNotSLUnit=10), [], [])],
               price_col='D_SJ1', who='Y003')
    stock_bill('XSPick', 'BH', '2026-11-19 09:00:00', dict(ItemBh='K001', EndDate='2026-11-22'),
               [(sol[2]['Hpbh'], '箱', 5, dict(LinkOrderGuid=sol[2]['IdenGuid'], LinkOrderNo=so['BillNo'],
                                              S_JHNotSL=5 * sol[2]['HpUnitRate'], S_JHNotSLUnit=5), [], [])],
               price_col='D_SJ1')
    xs = stock_bill('XS', 'XS', '2026-11-20 11:00:00',
                    dict(ItemBh='K001', SaleType='02', Fkfs='银行卡', AccName='工商银行基本户', BillState=3,
                         IsAuditing=1, AssessorBh='SYSTEM', AuditingTime='2026-11-20 17:00:00'),
                    [(l['Hpbh'], l['HpUnitName'], l['S_SLUnit'] - (5 if i == 0 else 0),
                      dict(JHOrderID=l['IdenGuid'], JHOrderNo=so['BillNo']), [], []) for i, l in enumerate(sol[:2])],
                    price_col='D_SJ1')
    stock_bill('XS', 'XS', '2026-11-25 15:20:00', dict(ItemBh='V0001', SaleType='01', Ckbh='CK01'),
               [('HP089', '件', 2, {}, [('01', 'M', 1), ('05', 'XL', 1)], []),
                ('HP099', '台', 1, {}, [], ['SN869001230045'])])
    cash = stock_bill('XS', 'XS', '2026-12-01 10:10:00', dict(ItemBh='K004', SaleType='01', Fkfs='现金', AccName='现金'),
                      [('HP017', '袋', 12, {}, [], []), ('HP018', '盒', 6, {}, [], []), ('HP025', '袋', 24, {}, [], [])],
                      who='Y004')
    cash['J_FkJEPay'] = cash['J_JEHSSUM']
    cash['J_JEFK'] = cash['J_JEHSSUM']
    stock_bill('XS', 'XS', '2026-12-12 09:40:00', dict(ItemBh='K009', SaleType='02', BZ_XS='行政部办公用品'),
               [('HP071', '盒', 5, {}, [], []), ('HP073', '箱', 2, {}, [], [])], price_col='D_SJ2', posted=False, who='Y003')
    xl = [l for l in BILLS.rows('XSMx') if l['BillGuid'] == xs['IdenGuid']]
    stock_bill('XSTH', 'XT', '2026-11-26 10:00:00', dict(ItemBh='K001', NoType=2, BZ_XSth='临期退货'),
               [(xl[1]['Hpbh'], '箱', 1, dict(JHGuid=xl[1]['IdenGuid'], JHNO=xs['BillNo'], NoType=2), [], [])],
               price_col='D_SJ1')
    stock_bill('XSTH', 'XT', '2026-11-27 10:00:00', dict(ItemBh='K001', NoType=0, Fkfs='现金', AccName='现金', BZ_XSth='退货退现金'),
               [(xl[0]['Hpbh'], xl[0]['HpUnitName'], 1, dict(JHGuid=xl[0]['IdenGuid'], JHNO=xs['BillNo'], NoType=0), [], [])],
               price_col='D_SJ1')
    stock_bill('XSTH', 'XT', '2026-11-28 10:00:00', dict(ItemBh='K001', NoType=1, BZ_XSth='退款待冲应收'),
               [(xl[0]['Hpbh'], xl[0]['HpUnitName'], 1, dict(JHGuid=xl[0]['IdenGuid'], JHNO=xs['BillNo'], NoType=1), [], [])],
               price_col='D_SJ1')
    # A consignment delivery to the counter in the department store, not yet settled.
    dep = stock_bill('XS', 'XS', '2026-12-02 14:00:00', dict(ItemBh='K023', SaleType='02', BillNaID=2021, IsDepute=1,
                                                           BZ_XS='专柜铺货'),
                     [('HP041', '瓶', 24, {}, [], []), ('HP043', '块', 12, {}, [], [])], price_col='D_SJ1')
    for l in [l for l in BILLS.rows('XSMx') if l['BillGuid'] == dep['IdenGuid']]:
        l['S_DepuUnf'] = l['S_SL']
        l['J_DepuUnf'] = l['J_JEHS']
    dep['S_DepuUnfSUM'] = dep['S_SLSUM']
    # A dispatch sheet for the deliveries of a morning.
    money_bill('XSDeliver', 'PG', '2026-12-03 08:00:00',
                   dict(TransportType='送货上门', TransportItembh='W002', J_FreightSum=25, J_FeeSUM=30,
                        bz_XSDeliver='城西片区送货'),
                   [dict(Hpbh='HP011', HpUnitName='箱', HpUnitRate=1, S_SLUnit=5, S_SL=5, WorkerBh='Y006',
                         J_Freight=10, J_Fee=0),
                    dict(Hpbh='HP005', HpUnitName='箱', HpUnitRate=1, S_SLUnit=1, S_SL=1, WorkerBh='Y006',
                         J_Freight=15, J_Fee=30, BZ_XSDeliverMx='上门安装')])
    # The commission rates: food sells at three tiers, household goods at two.
    def tiers(*rows):
        t = {}
        for i, (zk, a, b) in enumerate(rows, 1):
            t.update({'fZk%d' % i: zk, 'fRateA%d' % i: a, 'fRateB%d' % i: b})
        return t
    money_bill('XSTcRate', 'TC', '2026-11-01 09:00:00', dict(bz_XSTcRate='2026年度提成比例'),
               [dict(LbType_hp='001-', **tiers((80, 1, 0.5), (90, 2, 1), (95, 3, 1.5))),
                dict(LbType_hp='002-', **tiers((85, 1.5, 0.5), (95, 2.5, 1)))])
    # A special price in the day's business hours and a promotion discount all day.
    promo = money_bill('PSPromotion', 'CX', '2026-11-30 18:00:00',
                       dict(NDateBegin='2026-12-01', NDateEnd='2030-12-31', NTimeBegin='1900-01-01 08:00:00',
                            NTimeEnd='1900-01-01 20:00:00', IsActive=1, FRange=9, BZ_PsPromotion='营业时段特价'),
                       [dict(Hpbh='HP011', HpUnitName='箱', D_DJ=unit_of(BY_CODE['HP011'], '箱')['D_SJ1'],
                             D_Promote=r2(unit_of(BY_CODE['HP011'], '箱')['D_SJ1'] * 0.85), IsSpecial=1)])
    promo2 = money_bill('PSPromotion', 'CX', '2026-11-30 18:30:00',
                        dict(NDateBegin='2026-12-01', NDateEnd='2030-12-31', NTimeBegin='1900-01-01 00:00:00',
                             NTimeEnd='1900-01-01 23:59:59', IsActive=1, FRange=9, BZ_PsPromotion='全天九五折'),
                        [dict(Hpbh='HP013', HpUnitName='箱', D_DJ=unit_of(BY_CODE['HP013'], '箱')['D_SJ1'],
                              D_Promote=r2(unit_of(BY_CODE['HP013'], '箱')['D_SJ1'] * 0.95), HpDiscount=95)])
    for p in (promo, promo2):
        for ck in ('CK01', 'CK03'):
            PROMOTION_SHOPS.append(dict(BillGuid=p['IdenGuid'], Ckbh=ck, IdenGuid=gid('PSPromotionCk', p['IdenGuid'], ck)))
    # The shop's water on weekdays, for its tills only.
    promo3 = money_bill('PSPromotion', 'CX', '2026-11-30 19:00:00',
                        dict(Ckbh='CK03', NDateBegin='2026-12-01', NDateEnd='2030-12-31', NTimeBegin='1900-01-01 00:00:00',
                             NTimeEnd='1900-01-01 23:59:59', IsActive=1, FRange=0, WeekDay6=0, WeekDay7=0,
                             BZ_PsPromotion='工作日水价'),
                        [dict(Hpbh='HP001', HpUnitName='瓶', D_DJ=unit_of(BY_CODE['HP001'], '瓶')['D_SJ0'], D_Promote=1.5,
                              HpDiscount=r2(1.5 / unit_of(BY_CODE['HP001'], '瓶')['D_SJ0'] * 100))])
    PROMOTION_SHOPS.append(dict(BillGuid=promo3['IdenGuid'], Ckbh='CK03', IdenGuid=gid('PSPromotionCk', promo3['IdenGuid'], 'CK03')))
    for p in (promo, promo2):
        p.update(WeekDay6=1, WeekDay7=1)
    # A transfer to the shop.
    stock_bill('ZC', 'DB', '2026-11-28 08:30:00', dict(Ckbh='CK01', Ckbhto='CK03', BZ_ZC='门市补货'),
               [('HP001', '箱', 5, dict(Ckbhto='CK03'), [], []), ('HP017', '箱', 2, dict(Ckbhto='CK03'), [], []),
                ('HP041', '瓶', 12, dict(Ckbhto='CK03'), [], [])], price_col='D_JH', who='Y006')
    # Money: a receipt against the delivery, a payment against the receipt,
    # other income and expense, a transfer between accounts, adjustments.
    money_bill('XSSK', 'SK', '2026-11-30 16:00:00',
               dict(ItemBh='K001', Fkfs='银行卡', AccName='工商银行基本户', NoType=0, J_FkJEPay=1000, J_FkJEPaySum=1000,
                    J_FkJEPaySum2=1000, J_FkJESUM=1000, BZ_XSSK='11月货款'),
               [dict(JHNO=xs['BillNo'], JHNOID=xs['IdenGuid'], LinkNDate=xs['NDate'], J_JEHSSUM=xs['J_JEHSSUM'],
                     J_FKJE=1000, NoType=0, ItemBh='K001')])
    # Most of what the supermarket owed from the year before, received by
    # transfer: it settles the opening item, which stays open for the rest.
    money_bill('XSSK', 'SK', '2026-11-10 10:00:00',
               dict(ItemBh='K001', Fkfs='银行卡', AccName='工商银行基本户', NoType=0, J_FkJEPay=10000, J_FkJEPaySum=10000,
                    J_FkJEPaySum2=10000, J_FkJESUM=10000, BZ_XSSK='收回年初欠款'),
               [dict(JHNO='*期初', JHNOID=gid('khdanQc', 'K001', 0), LinkNDate='2026-01-01 00:00:00', J_JEHSSUM=12800.0,
                     J_FKJE=10000, NoType=0, ItemBh='K001')])
    money_bill('JHFK', 'FK', '2026-11-30 16:30:00',
               dict(ItemBh='G001', Fkfs='银行卡', AccName='工商银行基本户', NoType=0, J_FkJEPay=500, J_FkJEPaySum=500,
                    J_FkJEPaySum2=500, J_FkJESUM=500, BZ_JHFK='预付部分货款'),
               [dict(JHNO=jh['BillNo'], JHNOID=jh['IdenGuid'], LinkNDate=jh['NDate'], J_JEHSSUM=jh['J_JEHSSUM'],
                     J_FKJE=500, NoType=0, ItemBh='G001')])
    money_bill('EarnOther', 'QT', '2026-12-02 10:00:00', dict(Fkfs='现金', AccName='现金', J_JESUM=300,
                                                              bz_EarnOther='纸箱废品回收'),
               [dict(ItemName='废品收入', J_JE=300)])
    money_bill('PayOther', 'ZC', '2026-12-03 10:00:00', dict(Fkfs='银行卡', AccName='工商银行基本户', J_JESUM=4600,
                                                             bz_PayOther='12月房租水电'),
               [dict(ItemName='房租', J_JE=4000), dict(ItemName='水电费', J_JE=600)])
    money_bill('MoveMoney', 'ZH', '2026-12-04 09:00:00', dict(AccName='现金', accnameto='工商银行基本户', j_jefk=2000,
                                                              BZ_MoveMoney='现金存行'))
    money_bill('XSAdj', 'YS', '2026-12-05 11:00:00', dict(ItemBh='K010', J_JESUM=-50, J_JEWF=-50, bz_XSADJ='尾差调整'),
               [dict(ItemName='尾差', J_JE=-50, ItemBh='K010')])
    money_bill('JHAdj', 'YF', '2026-12-05 11:30:00', dict(ItemBh='G012', J_JESUM=120, J_JEWF=120, bz_jhadj='运费补差'),
               [dict(ItemName='运费', J_JE=120, ItemBh='G012')])
    # A price adjustment that confirms the cola's prices as they stand: the
    # demo's goods keep the prices the other bills were priced at.
    cola = unit_of(BY_CODE['HP001'], '瓶')
    check = dict(Hpbh='HP001', HpUnitName='瓶', HpUnitRate=1, Ckbh='CK01')
    for p in ('D_JH', 'D_SJ0', 'D_SJ1'):
        check.update({p: cola[p], p + 'NEW': cola[p], 'ZK' + p: 0})
    money_bill('HPPriceADJ', 'JG', '2026-12-06 09:00:00', dict(BZ_HPPriceADJ='价格核对'), [check])


PROMOTION_SHOPS = []


def build_stock_bills(qc):
    """The stock bills of the stock side: a recipe and an assembly by it, a
    split, a loss, goods borrowed in, a cost adjustment, and a running count
    of the shop with part of its goods counted. They follow the opening
    stock (qc), which the count's record of the book stock is read from."""
    def base(hp, qty, **extra):
        g = BY_CODE[hp]
        return (hp, g['HpUnit'], qty, dict(dict(price=g['Cost_Price']), **extra), [], [])
    product = BY_CODE['HP054']
    materials = (('HP064', 1), ('HP065', 2), ('HP066', 1))
    # The gift set's recipe, kept by the production side; the assembly and the split follow it.
    bom = bill_of_materials('HP054', [(hp, n, 0) for hp, n in materials], '2026-11-10 09:00:00',
                            gid('HpListStru', 'HP054'), ISOK=1, IsZZBom=1, RateOut=100, bz_HpListStru='工具礼盒配方')
    cost = 0.0
    zz = stock_bill('ZZ', 'ZP', '2026-12-06 10:00:00',
                    dict(Hpbh='HP054', Hpmc=product['Hpmc'], HpUnitName=product['HpUnit'], UnitRate=1, S_SLUnit=3, S_SL=3,
                         S_ZZSL=3, S_ZZSing=1, RateOut=100, Ckbhto='CK01', Ckmcto='总仓', LinkBomBillNo=bom['BillNo'],
                         LinkBomGuid=bom['IdenGuid'], BZ_ZZ='组装工具礼盒'),
                    [base(hp, 3 * n, S_SLSing=n, Ckbhto='CK01') for hp, n in materials], who='Y006')
    for l in BILLS.rows('ZZMx'):
        if l['BillGuid'] == zz['IdenGuid']:
            cost += l['J_JE']
    zz['D_DJ'] = r2(cost / 3)
    zz['J_JE'] = r2(cost)
    stock_bill('CF', 'CF', '2026-12-07 10:00:00',
               dict(Hpbh='HP054', Hpmc=product['Hpmc'], HpUnitName=product['HpUnit'], UnitRate=1, S_SLUnit=1, S_SL=1,
                    Ckbhto='CK01', Ckmcto='总仓', D_Cost_Price=zz['D_DJ'], J_JECost=zz['D_DJ'], BZ_CF='拆开一套补零售'),
               [base(hp, n, S_SLSing=n, Ckbhto='CK01') for hp, n in materials], who='Y006')
    stock_bill('DisCard', 'BS', '2026-12-09 17:00:00', dict(BZ_DisCard='过期报损'), [base('HP043', 2)], who='Y006')
    # Shelf labels for three drinks, not posted: a label bill moves no stock.
    stock_bill('JHPrint', 'TM', '2026-12-10 09:30:00', dict(bz_jhPrint='新品上架标签'),
               [base('HP001', 40), base('HP002', 35), base('HP003', 25)], posted=False)
    stock_bill('IvBorrowIn', 'JJ', '2026-12-11 10:00:00',
               dict(ItemBh='G005', EndDate='2026-12-31', BZ_IvBorrowIn='展会借用'),
               [('HP059', '把', 2, dict(Enddate='2026-12-31', S_ReNotSL=2, S_ReNotSLUnit=2), [], [])], price_col='D_JH',
               who='Y005')
    # The rice's stock in the main warehouse at a new cost.
    rice = next(r for r in qc if r['Ckbh'] == 'CK01' and r['Hpbh'] == 'HP031')
    new_cost = r2(BY_CODE['HP031']['Cost_Price'] * 1.05)
    stock_bill('PdAdjustPrice', 'TJ', '2026-12-12 16:00:00', dict(BZ_PdAdjustPrice='新米到货调价'),
               [('HP031', BY_CODE['HP031']['HpUnit'], rice['S_KCQC'],
                 dict(price=new_cost, J_JECost=rice['J_JE'], J_JELost=r2(new_cost * rice['S_KCQC'] - rice['J_JE']),
                      RatejeLost=r2(new_cost * rice['S_KCQC'] / rice['J_JE'] * 100)), [], [])], who='Y006')
    # The shop's running count: its book stock recorded at the count's time.
    when = '2026-12-14 08:00:00'
    count = gid('PD', 'CK03', when)
    book = {}
    for r in qc:
        if r['Ckbh'] == 'CK03':
            book[r['Hpbh']] = [r['S_KCQC'], r['J_JE']]
    for l in BILLS.rows('ZCMx'):
        if l.get('Ckbhto') == 'CK03':
            b = book.setdefault(l['Hpbh'], [0.0, 0.0])
            b[0] += l['S_SL']
            b[1] = r2(b[1] + l['S_SL'] * BY_CODE[l['Hpbh']]['Cost_Price'])
    BILLS.rows('PD').append(dict(BillNo='NEW', Ckbh='CK03', NDate=when, EndDate='1900-01-01', IsPdEnd=0, zdrbh='SYSTEM',
                                 IdenGuid=count))
    for hp, (q, v) in sorted(book.items()):
        BILLS.rows('PDInvenMx').append(dict(BillGuid=count, Ckbh='CK03', Hpbh=hp, Scpc='', Scpc2='', S_KCSL=q, S_KCPie=0,
                                            D_Cost_Price=round(v / q, 4) if q else 0, J_KCJE=v))
    counted = [hp for hp in sorted(book) if hp.startswith('HP')][:2]
    lines = []
    for i, hp in enumerate(counted):
        q, v = book[hp]
        c = round(v / q, 4) if q else 0
        got = q - 1 if i == 0 else q
        lines.append((hp, BY_CODE[hp]['HpUnit'], got,
                      dict(price=c, Ckbh='CK03', S_KCSL=q, D_COST_PRICE=c, J_KCJE=v, S_SLLoss=got - q, J_JEPD=r2(got * c),
                           J_JELoss=r2((got - q) * c)), [], []))
    stock_bill('PDBill', 'PD', when, dict(Ckbh='CK03', PDIdenGuid=count, PdBillNo='NEW', BZ_PdBill='门市部月末盘点'),
               lines, who='Y004')


build_bills()

# The workshop: its work centres, groups and processes, the bills of materials
# of the desk (two levels: the desk top is made in turn) and of the shelf, the
# desk's routing of three steps, a sales order for both and one open task.
WORK_CENTERS = [('WC01', '木工车间'), ('WC02', '装配车间'), ('WC03', '涂装车间')]
WORK_GROUPS = [('WG01', '下料班', 'WC01'), ('WG02', '装配班', 'WC02'), ('WG03', '喷漆班', 'WC03')]
WORK_PROCS = [('P01', '下料', 0, 3.0, 3.5, 25.0), ('P02', '组装', 0, 4.0, 5.0, 28.0), ('P03', '喷漆', 0, 3.5, 4.0, 26.0)]
# Product, then (material, quantity for one product, wastage %).
BOMS = [
    ('实木书桌', [('书桌桌面组件', 1, 0), ('不锈钢桌腿', 4, 0), ('螺丝配件包', 1, 0)]),
    ('书桌桌面组件', [('松木板材', 2, 5), ('木器清漆', 0.2, 0)]),
    ('实木书架', [('松木板材', 3, 5), ('木器清漆', 0.3, 0), ('螺丝配件包', 2, 0)]),
]
ROUTING = [('P01', 'WC01', 'WG01'), ('P02', 'WC02', 'WG02'), ('P03', 'WC03', 'WG03')]


def production_bill(alias, prefix, date, header, guid):
    h = dict(BillNo=bill_no(prefix, date), NDate=date, zdrbh='SYSTEM', zdrmc='系统管理员', Ywbh='Y001', Ckbh='CK01',
             ISOK=0, IdenGuid=guid, UserInsert='SYSTEM', TimeInsert=date, TimeUpdate=date)
    h.update(header)
    BILLS.rows(alias).append(h)
    return h


def bill_of_materials(product, materials, date, guid, worker=0, **header):
    """materials: (Hpbh, quantity for one product, wastage %); header: further header fields."""
    g = BY_CODE[product]
    total = 0.0
    for i, (code, qty, waste) in enumerate(materials):
        m = BY_CODE[code]
        amount = r2(qty * m['Cost_Price'] * (1 + waste / 100))
        total += amount
        BILLS.rows('HpListStruMx').append(dict(
            BillGuid=guid, Hpbh=m['Hpbh'], HpUnitName=m['HpUnit'], HpUnitRate=1, Ckbh='CK01', S_SLUnit=qty,
            S_SL=qty, S_SLSing=round(qty * (1 + waste / 100), 4), WastageRate=waste, D_DJ=m['Cost_Price'],
            J_JE=amount, IdenGuid=gid('HpListStruMx', guid, i)))
    return production_bill('HpListStru', 'BM', date, dict(
        Hpbh=g['Hpbh'], HpIdenGuid=g['IdenGuid'], HpUnitName=g['HpUnit'], UnitRate=1, S_SLUnit=1, S_SL=1,
        DefaId=1, FVersion='V1', J_JECostSUM=r2(total), J_JECostWorker=worker, J_JECostSUM2=r2(total + worker),
        **header), guid)


def build_production():
    procs = {p[0]: p for p in WORK_PROCS}
    routing_guid = gid('HpWorkLine', 'desk')
    desk = MADE_CODE['实木书桌']
    production_bill('HpWorkLine', 'GY', '2026-12-01 09:00:00',
                    dict(WorkLineName='书桌标准工艺', Hpbh=desk, HpUnitName='张', DefaId=1), routing_guid)
    for i, (proc, center, group) in enumerate(ROUTING, 1):
        p = procs[proc]
        BILLS.rows('HpWorkLineMx').append(dict(BillGuid=routing_guid, IdCol=i, WorkProcBh=proc, IsOutProc=p[2],
                                               CostPrice=p[5], D_WorkPiece=p[4], D_WorkTime=p[3],
                                               WorkCenterBh=center, WorkGroupBh=group,
                                               IdenGuid=gid('HpWorkLineMx', routing_guid, i)))
    boms = {}
    for n, (product, materials) in enumerate(BOMS):
        g = BY_CODE[MADE_CODE[product]]
        worker = 40 if g['Hpbh'] == desk else 0
        extra = dict(WorkLineBh=BILLS.rows('HpWorkLine')[0]['BillNo'], WorkLineGuid=routing_guid) if g['Hpbh'] == desk else {}
        boms[product] = bill_of_materials(g['Hpbh'], [(MADE_CODE[m], q, w) for m, q, w in materials],
                                          '2026-12-01 10:%02d:00' % n, gid('HpListStru', product), worker, **extra)
    # The customer orders ten desks and ten shelves; ten desks are in the workshop.
    order = stock_bill('XSOrder', 'XD', '2026-12-10 09:30:00', dict(ItemBh='K001', EndDate='2026-12-28', SaleType='02'),
                       [(desk, '张', 20, {}, [], []), (MADE_CODE['实木书架'], '个', 10, {}, [], [])],
                       price_col='D_SJ1')
    lines = [l for l in BILLS.rows('XSOrderMx') if l['BillGuid'] == order['IdenGuid']]
    for l in lines:
        l['S_JHNotSL'] = l['S_SL']
        l['S_JHNotSLUnit'] = l['S_SLUnit']
        l['S_MachPlanNot'] = l['S_SL']
    # The shelves are planned, not yet given to the workshop.
    plan_guid = gid('CsMachProject', 'shelf')
    plan = production_bill('CsMachProject', 'JP', '2026-12-10 15:00:00', dict(
        ISOK=1, Begindate='2026-12-14 00:00:00', EndDate='2026-12-24 00:00:00', BZ_CsMachProject='书架订单排产'), plan_guid)
    shelf = BY_CODE[MADE_CODE['实木书架']]
    BILLS.rows('CsMachProjectMx').append(dict(
        BillGuid=plan_guid, Hpbh=shelf['Hpbh'], HpUnitName=shelf['HpUnit'], HpUnitRate=1, Ckbh='CK01', S_SLUnit=10,
        S_SL=10, D_DJ=lines[1]['D_DJ'], J_JE=r2(10 * lines[1]['D_DJ']), EndDate=plan['EndDate'], LinkGuid=lines[1]['IdenGuid'],
        LinkBillNo=order['BillNo'], IdenGuid=gid('CsMachProjectMx', plan_guid, 0)))
    lines[1]['S_MachPlanned'] = 10
    lines[1]['S_MachPlanNot'] = 0
    task_qty = 10
    lines[0]['S_PDMachSL'] = task_qty
    task_guid = gid('PDMachining', 'desk')
    bom = boms['实木书桌']
    production_bill('PDMachining', 'RW', '2026-12-11 08:30:00', dict(
        ISOK=1, ItemBh='K001', Hpbh=desk, HpUnitName='张', UnitRate=1, S_SLUnit=task_qty, S_SL=task_qty, S_SLUnf=task_qty,
        Begindate='2026-12-12 00:00:00', EndDate='2026-12-20 00:00:00', LinkOrderNo=order['BillNo'], WorkGroupBh='WG01',
        LinkOrderGuid=lines[0]['IdenGuid'], LinkOrderNDate=order['NDate'], LinkOrderEndDate='2026-12-28 00:00:00',
        LinkBomBillNo=bom['BillNo'], LinkBomGuid=bom['IdenGuid'], WorkLineBh=BILLS.rows('HpWorkLine')[0]['BillNo'],
        WorkLineGuid=routing_guid, Cost_Price=BY_CODE[desk]['Cost_Price']), task_guid)
    for i, (name, qty, waste) in enumerate(BOMS[0][1]):
        m = BY_CODE[MADE_CODE[name]]
        BILLS.rows('PDMachiningMx').append(dict(
            BillGuid=task_guid, Hpbh=m['Hpbh'], HpUnitName=m['HpUnit'], HpUnitRate=1, Ckbh='CK01', S_SLMach=task_qty,
            S_SLSing=qty, S_SLUnit=qty * task_qty, S_SL=qty * task_qty, WastageRate=waste, D_DJ=m['D_JH'],
            J_JE=r2(qty * task_qty * m['D_JH']), IdenGuid=gid('PDMachiningMx', task_guid, i)))
    for i, (proc, center, group) in enumerate(ROUTING, 1):
        p = procs[proc]
        BILLS.rows('PDMachiningProc').append(dict(
            BillGuid=task_guid, IdCol=i, WorkProcBh=proc, WorkCenterBh=center, WorkGroupBh=group, IsOutProc=p[2],
            CostPrice=p[5], D_WorkPiece=p[4], D_WorkTime=p[3], BeginDatePlan='2026-12-12 00:00:00',
            EndDatePlan='2026-12-20 00:00:00', S_SL=task_qty, S_SLReceive=task_qty if i == 1 else 0,
            S_ProcNot=task_qty if i == 1 else 0, IsAutoTrans=1, IdenGuid=gid('PDMachiningProc', task_guid, i)))

    # Five shelves ordered from the outside workshop, its materials issued
    # from the main warehouse; nothing drawn or received yet.
    cs_guid = gid('CsMachining', 'shelf')
    production_bill('CsMachining', 'WW', '2026-12-12 10:00:00', dict(
        ISOK=1, ItemBh='G021', Ckbhto='CK01', EndDate='2026-12-22 00:00:00', BZ_CsMachining='书架委外加工'), cs_guid)
    cs_line = gid('CsMachiningMx', cs_guid, 0)
    price = 60.0
    BILLS.rows('CsMachiningMx').append(dict(
        BillGuid=cs_guid, Hpbh=shelf['Hpbh'], HpUnitName=shelf['HpUnit'], HpUnitRate=1, Ckbh='CK01', S_SLUnit=5, S_SL=5,
        S_JHNotSL=5, S_JHNotSLUnit=5, D_DJ=price, J_JE=r2(5 * price), J_JEHS=r2(5 * price), EndDate='2026-12-22 00:00:00',
        IdenGuid=cs_line))
    for i, (name, qty, waste) in enumerate(dict(BOMS)['实木书架']):
        m = BY_CODE[MADE_CODE[name]]
        sing = round(qty * (1 + waste / 100), 4)
        BILLS.rows('CsMachiningMx2').append(dict(
            BillGuid=cs_guid, BillMxGuid=cs_line, Ckbh='CK01', Hpbh=m['Hpbh'], HpUnitName=m['HpUnit'], HpUnitRate=1,
            S_SLSing=sing, S_SL=round(5 * sing, 4), S_SLUnit=round(5 * sing, 4), D_DJ=m['Cost_Price'],
            J_JE=r2(5 * sing * m['Cost_Price']), Cost_Price=m['Cost_Price'], IdenGuid=gid('CsMachiningMx2', cs_guid, i)))

    # Drafts of the other material documents, waiting for the clerk to
    # confirm them: the legs for the desks, two legs back, two desks in,
    # two shelves from the workshop, the varnishing received; the order
    # that sent the varnishing out is saved, as the plan, the task and the
    # outsourcing order are, so that the documents after them can take
    # their lines.
    leg = BY_CODE[MADE_CODE['不锈钢桌腿']]
    task_leg = gid('PDMachiningMx', task_guid, 1)
    task_no = BILLS.rows('PDMachining')[0]['BillNo']
    drafts = [
        ('DrawHp', 'LL', '2026-12-12 08:00:00', dict(WorkGroupBh='WG01', WorkGroupName='下料班'),
         dict(Hpbh=leg['Hpbh'], HpUnitName=leg['HpUnit'], S_SLUnit=40, S_SL=40, LinkHpGuid=task_leg, LinkBillNo=task_no,
              LinkGuid=task_guid)),
        ('DrawReHp', 'TL', '2026-12-13 17:00:00', dict(WorkGroupBh='WG01', WorkGroupName='下料班'),
         dict(Hpbh=leg['Hpbh'], HpUnitName=leg['HpUnit'], S_SLUnit=2, S_SL=2, LinkHpGuid=task_leg, LinkBillNo=task_no,
              LinkGuid=task_guid)),
        ('PDMachStock', 'RC', '2026-12-14 16:00:00', dict(WorkGroupBh='WG02', ItemBh='K001'),
         dict(Hpbh=desk, HpUnitName='张', S_SLUnit=2, S_SL=2, LinkGuid=task_guid, LinkBillNo=task_no)),
        ('CsMachStock', 'WR', '2026-12-14 10:00:00', dict(ItemBh='G021'),
         dict(Hpbh=shelf['Hpbh'], HpUnitName=shelf['HpUnit'], S_SLUnit=2, S_SL=2, D_DJ=price, LinkGuid=cs_line,
              LinkBillNo=BILLS.rows('CsMachining')[0]['BillNo'], S_MachSL=5, S_MachUnf=5)),
        ('PEMachining', 'GW', '2026-12-13 09:00:00', dict(ISOK=1, ItemBh='G021', EndDate='2026-12-18 00:00:00'),
         dict(Hpbh=desk, HpUnitName='张', S_SLUnit=4, S_SL=4, S_SLUnf=4, WorkProcBh='P03', WorkProcName='喷漆', D_DJ=4,
              S_RejectRate=2, S_UnFinRate=5, D_RejectDedu=4, D_UnFinDedu=8, LinkPDMachBillNo=task_no)),
        ('PEMachStock', 'GS', '2026-12-14 15:00:00', dict(ItemBh='G021'),
         dict(Hpbh=desk, HpUnitName='张', S_SLUnit=4, S_SL=4, S_SLPass=4, WorkProcBh='P03', WorkProcName='喷漆', D_DJ=4,
              S_MachSL=4, S_MachSLUnf=4)),
    ]
    for alias, prefix, date, header, line in drafts:
        guid = gid(alias, 'draft')
        production_bill(alias, prefix, date, header, guid)
        BILLS.rows(alias + 'Mx').append(dict(dict(BillGuid=guid, HpUnitRate=1, Ckbh='CK01', IdenGuid=gid(alias + 'Mx', guid, 0)),
                                             **line))


build_production()


# --- piece rates and wages ------------------------------------------------
# November is paid: the assembly shop's process report, its rewards and
# penalties and its wage sheet. December has its own report and rewards of
# the assembly shop so far, its sheet still to make.
def piece_report(month, date, begin, reported):
    """reported: (worker, good, lost, rejected, hours) on the desk's assembly (P02)."""
    workers = {w[0]: w for w in WORKERS}
    proc = {p[0]: p for p in WORK_PROCS}['P02']
    piece_rate, time_rate = proc[4], proc[3]
    report_guid = gid('PePiecerate', month)
    lines = []
    for i, (w, good, lost, rejected, hours) in enumerate(reported):
        pieces = good + lost + rejected
        piece, time = r2(good * piece_rate), r2(hours * time_rate)
        lines.append(dict(BillGuid=report_guid, WorkerBh=w, WorkerName=workers[w][1], WorkGroupBh=workers[w][3],
                          WorkGroupName=dict((g[0], g[1]) for g in WORK_GROUPS)[workers[w][3]], S_SLPass=good,
                          S_SLLose=lost, S_SLReject1=rejected, S_SLUnit=pieces, S_SL=pieces, D_WorkPiece=piece_rate,
                          J_JEPiece=piece, D_WorkTime=time_rate, S_SLTime=hours, J_JETime=time, J_JEPay=r2(piece + time),
                          IdenGuid=gid('PePiecerateMx', report_guid, i)))
    BILLS.rows('PePiecerateMx').extend(lines)
    total = lambda f: r2(sum(l[f] for l in lines))
    # Saved, so that the month's wage sheet pays what it reports.
    production_bill('PePiecerate', 'GX', date, dict(
        ISOK=1, Hpbh=MADE_CODE['实木书桌'], HpUnitName='张', WorkCenterBh='WC02', WorkProcBh='P02', D_WorkPiece=piece_rate,
        D_WorkTime=time_rate, BeginDate=begin, EndDate=date[:10] + ' 00:00:00', S_SLSUM=total('S_SL'),
        S_SLPassSum=total('S_SLPass'), S_SLLosesum=total('S_SLLose'), S_SLreject1Sum=total('S_SLReject1'),
        J_JEPieceSum=total('J_JEPiece'), J_JETimeSum=total('J_JETime'), J_jePaySum=total('J_JEPay')), report_guid)
    return piece_rate, time_rate


def reward_bill(month, date, remark, rewards):
    """rewards: (worker, wage item, amount)."""
    workers = {w[0]: w for w in WORKERS}
    reward_guid = gid('PeReward', month)
    production_bill('PeReward', 'JF', date, dict(ISOK=1, Bz_PeReward=remark), reward_guid)
    for i, (w, item, amount) in enumerate(rewards):
        BILLS.rows('PeRewardMx').append(dict(BillGuid=reward_guid, Rybh=w, Rymc=workers[w][1], RyDept=workers[w][2],
                                             RyDeptText=dict(DEPTS)[workers[w][2]], RewardType=item, J_JE=amount,
                                             IdenGuid=gid('PeRewardMx', reward_guid, i)))


def build_wages():
    # (worker, good, lost, rejected, hours)
    reported = [('W005', 20, 1, 0, 0), ('W006', 18, 0, 2, 3)]
    piece_rate, time_rate = piece_report('2026-11', '2026-11-28 17:00:00', '2026-11-20 00:00:00', reported)
    # A bonus for one, a fine for the other, on the items "奖金*" and "罚款*".
    rewards = [('W005', 'AddField02', 150), ('W006', 'DecField02', 30)]
    reward_bill('2026-11', '2026-11-27 10:00:00', '十一月奖罚', rewards)
    # The sheet: thirty days all attended, 200 for full attendance, 15 a day for meals.
    days, bonus, meal = 30, 200, 15
    wage_guid = gid('PeWage', '2026-11')
    pay = {w: (good * piece_rate, hours, r2(hours * time_rate), good) for w, good, _, _, hours in reported}
    sheet = []
    for i, (w, name, dept, group, basic, _, _) in enumerate(WORKERS):
        if dept != '007-':
            continue
        line = dict(BillGuid=wage_guid, Rybh=w, Rymc=name, RyDept=dept, RyDeptText=dict(DEPTS)[dept], BasicWage=basic,
                    OnDuty=days, fSubsidy=meal, addBasicWage=basic, addAllDayBonus=bonus, addSubsidy=days * meal,
                    IdenGuid=gid('PeWageMx', wage_guid, i))
        if w in pay:
            line.update(ADDS_SL=pay[w][3], ADDPieceRate=r2(pay[w][0]), AddS_SLTime=pay[w][1], AddJ_JETime=pay[w][2])
        for rw, item, amount in rewards:
            if rw == w:
                line[item] = amount
        gross = r2(sum(v for k, v in line.items() if k.lower().startswith('add') and k.lower() not in ('adds_sl', 'adds_sltime')))
        deducted = r2(sum(v for k, v in line.items() if k.lower().startswith('dec')))
        line.update(YfPaySum=gross, DeductSum=deducted, SfPaySum=r2(gross - deducted))
        sheet.append(line)
    BILLS.rows('PeWageMx').extend(sheet)
    production_bill('PeWage', 'GZ', '2026-11-30 18:00:00', dict(
        DeptBh='007-', DeptText=dict(DEPTS)['007-'], FOnDuty=days, FAllDayBonus=bonus, FSubsidy=meal,
        YfPaySumSUM=r2(sum(l['YfPaySum'] for l in sheet)), DeductSumSUM=r2(sum(l['DeductSum'] for l in sheet)),
        SfPaySumSUM=r2(sum(l['SfPaySum'] for l in sheet)), Bz_PeWage='装配车间十一月工资'), wage_guid)
    # December so far: two fitters' pieces and hours, a bonus and a fine.
    piece_report('2026-12', '2026-12-15 17:00:00', '2026-12-01 00:00:00', [('W005', 12, 0, 1, 2), ('W007', 9, 1, 0, 0)])
    reward_bill('2026-12', '2026-12-15 10:00:00', '十二月奖罚', [('W005', 'AddField02', 80), ('W007', 'DecField02', 20)])


build_wages()

NULLABLE = {'EndDate', 'Enddate', 'PDIdenGuid', 'SCDate', 'BZDate', 'FkDay', 'TimeVoid', 'ShipTime', 'DeliverTime',
            'LinkNDate', 'RootGuid', 'LastGuid', 'LinkGuid', 'Begindate', 'BeginDatePlan', 'EndDatePlan', 'BeginDate',
            'LinkOrderNDate', 'LinkOrderEndDate', 'LinkOrderGuid', 'LinkBomGuid', 'WorkLineGuid', 'HpIdenGuid'}

BILL_KINDS = [
    # BillName, BillNaID, table, prefix, Chinese, English, French
    ('BillJH', 1, 'JH', 'JH', '采购入库单', 'Purchase receipt', 'Réception d\'achat'),
    ('BillJHTH', 2, 'JHTH', 'JT', '采购退货单', 'Purchase return', 'Retour d\'achat'),
    ('BillXS', 3, 'XS', 'XS', '销售出货单', 'Sales delivery', 'Livraison'),
    ('BillXSTH', 4, 'XSTH', 'XT', '销售退货单', 'Sales return', 'Retour de vente'),
    ('BillEarnOther', 5, 'EarnOther', 'QT', '其它收入单', 'Other income', 'Autres recettes'),
    ('BillPOSPS', 6, 'POSPS', 'PS', 'POS小票', 'POS receipt', 'Ticket de caisse'),
    ('BillPsPromotion', 7, 'PsPromotion', 'CX', '会员时段促销单', 'Member promotion', 'Promotion membres'),
    ('BillPeWage', 8, 'PeWage', 'GZ', '工资单', 'Wage sheet', 'Fiche de paie'),
    ('BillXSOrder', 9, 'XSOrder', 'XD', '销售订单', 'Sales order', 'Commande client'),
    ('BillXsQuote', 10, 'XSQuote', 'BJ', '销售报价单', 'Sales quotation', 'Devis'),
    ('BillJHQuote', 11, 'JhQuote', 'XJ', '采购询价单', 'Purchase inquiry', 'Demande de prix'),
    ('BillXSPick', 12, 'XSPick', 'BH', '销售备货单', 'Picking list', 'Préparation'),
    ('BillJHOrder', 13, 'JHOrder', 'CD', '采购订单', 'Purchase order', 'Commande fournisseur'),
    ('BillZC', 14, 'ZC', 'DB', '仓库调拨单', 'Warehouse transfer', 'Transfert'),
    ('BillXsPay', 15, 'XSSK', 'SK', '销售收款单', 'Customer receipt', 'Encaissement'),
    ('BillJHPay', 16, 'JHFK', 'FK', '采购付款单', 'Supplier payment', 'Paiement fournisseur'),
    ('BillPayOther', 17, 'PayOther', 'ZC', '其它支出单', 'Other expense', 'Autres dépenses'),
    ('BillMoveMoney', 18, 'MoveMoney', 'ZH', '资金转帐单', 'Money transfer', 'Virement'),
    ('BillAcBorrowPay', 19, 'AcBorrowPay', 'JK', '内部借款单', 'Internal loan', 'Prêt interne'),
    ('BillXSAdj', 20, 'XSAdj', 'YS', '应收调帐单', 'Receivable adjustment', 'Ajustement client'),
    ('BillJHAdj', 21, 'JHAdj', 'YF', '应付调帐单', 'Payable adjustment', 'Ajustement fournisseur'),
    ('BillWasteBook', 22, 'WasteBook', 'WL', '客户往来帐', 'Customer running account', 'Compte client'),
    ('BillWasteBookGys', 23, 'WasteBookGys', 'WG', '供应商往来帐', 'Supplier running account', 'Compte fournisseur'),
    ('BillXSDeliver', 24, 'XSDeliver', 'PG', '送货派工单', 'Delivery dispatch', 'Tournée de livraison'),
    ('BillXSTcRate', 25, 'XSTcRate', 'TC', '提成比例设置', 'Commission rates', 'Barème de commission'),
    ('BillZZ', 30, 'ZZ', 'ZP', '组装单', 'Assembly', 'Assemblage'),
    ('BillCf', 31, 'CF', 'CF', '拆分单', 'Split', 'Désassemblage'),
    ('BillDisCard', 26, 'DisCard', 'BS', '报损单', 'Stock loss', 'Perte de stock'),
    ('BillIvBorrowIn', 27, 'IvBorrowIn', 'JJ', '借进单', 'Borrowing in', 'Emprunt'),
    ('BillPdAdjustPrice', 28, 'PdAdjustPrice', 'TJ', '成本调价单', 'Cost adjustment', 'Ajustement du coût'),
    ('BillPDBILL', 29, 'PDBill', 'PD', '库存盘点单', 'Stock count', 'Inventaire'),
    ('BillJHPrint', 33, 'JHPrint', 'TM', '条码打印', 'Barcode labels', 'Étiquettes code-barres'),
    # The consignment variants of the sales delivery share its table and prefix.
    ('BillXSDepute', 2021, 'XS', 'XS', '委托销售单', 'Consignment delivery', 'Livraison en consignation'),
    ('BillXSDepure', 2022, 'XS', 'XS', '委托退回单', 'Consignment return', 'Retour de consignation'),
    ('BillXSDepay', 2023, 'XS', 'XS', '委托结算单', 'Consignment settlement', 'Règlement de consignation'),
    ('BillPSDepute', 2026, 'XS', 'XS', '委托配货单', 'Consignment distribution', 'Distribution en consignation'),
    ('BillPSDepure', 2027, 'XS', 'XS', '委托退回单', 'Consignment distribution return', 'Retour de distribution'),
    ('BillPSDepay', 2028, 'XS', 'XS', '委托结算单', 'Consignment distribution settlement', 'Règlement de distribution'),
    ('BillHpWorkLine', 70, 'HpWorkLine', 'GY', '工艺路线', 'Routing', 'Gamme'),
    ('BillHpListStru', 71, 'HpListStru', 'BM', 'BOM物料清单', 'Bill of materials', 'Nomenclature'),
    ('BillCsMachProject', 72, 'CsMachProject', 'JP', '生产计划单', 'Production plan', 'Plan de production'),
    ('BillPDMachining', 73, 'PDMachining', 'RW', '生产任务单', 'Production task', 'Ordre de fabrication'),
    ('BillHPPriceADJ', 32, 'HPPriceADJ', 'JG', '货品价格调整单', 'Price adjustment', 'Ajustement de prix'),
    ('BillPePiecerate', 80, 'PePiecerate', 'GX', '工序汇报单', 'Process report', 'Rapport d\'opération'),
    ('BillPeReward', 81, 'PeReward', 'JF', '奖罚数据录入单', 'Rewards and penalties', 'Primes et pénalités'),
    ('RyFDNote', 82, 'RyFDNote', 'FD', '员工福点单', 'Staff welfare points', 'Points sociaux du personnel'),
    ('BillDrawHp', 91, 'DrawHp', 'LL', '领料单', 'Material requisition', 'Bon de sortie matières'),
    ('BillDrawReHp', 92, 'DrawReHp', 'TL', '退料单', 'Material return', 'Retour de matières'),
    ('BillPdMachStock', 93, 'PDMachStock', 'RC', '生产入仓单', 'Production receipt', 'Entrée de production'),
    ('BillCsMachining', 94, 'CsMachining', 'WW', '委外加工单', 'Outsourcing order', 'Ordre de sous-traitance'),
    ('BillCsMachStock', 95, 'CsMachStock', 'WR', '委外入仓单', 'Outsourcing receipt', 'Réception de sous-traitance'),
    ('BillPEMachining', 96, 'PEMachining', 'GW', '工序外发加工单', 'Process outsourcing order', 'Sous-traitance d\'opération'),
    ('BillPEMachStock', 97, 'PEMachStock', 'GS', '工序外发收货单', 'Process outsourcing receipt', 'Réception d\'opération'),
]


def main():
    write('No_BillID', 'Bill kinds: the number prefix (BillNoLeft2) and the header table of every document form.',
          ['BillName', 'BillNaID', 'BillTable', 'BillNoLeft2', 'BZTXT', 'BZTXT1033', 'BZTXT1036'],
          [dict(BillName=k[0], BillNaID=k[1], BillTable=k[2], BillNoLeft2=k[3], BZTXT=k[4], BZTXT1033=k[5],
                BZTXT1036=k[6]) for k in BILL_KINDS])
    write('CkType', 'Organisation units: three warehouses of the head office and the Ningbo branch.',
          ['Key_', 'Text', 'Parent', 'CkType', 'DefaID', 'DefaPOSID', 'BillNoType'], WAREHOUSES)
    write('Item_Dept', 'Departments (tree keys: each level\'s code followed by "-").', ['Key_', 'Text', 'Parent'],
          [dict(Key_=k, Text=t, Parent=(k[:-4] if k.count('-') > 1 else 'O_')) for k, t in DEPTS])
    dept_name = dict(DEPTS)
    jobs = {'WG01': '木工', 'WG02': '装配工', 'WG03': '油漆工'}
    write('Rydan', 'Staff (the documents read them through RydanMx); IsSales marks salespeople; the workers\n'
          'of the two workshops are paid by the month and by the piece.',
          ['Rybh', 'Rymc', 'py', 'RyDept', 'RyDeptmc', 'IsSales', 'IsSalesShop', 'Job', 'WorkGroupBh', 'BasicWage',
           'BasicWorkTime', 'JoinDate'],
          [dict(Rybh=a, Rymc=b, py=py(b), RyDept=c, RyDeptmc=dept_name[c], IsSales=d, IsSalesShop=d, Job=e,
                WorkGroupBh='', BasicWage=4000 if d else 3500, BasicWorkTime=0, JoinDate='2020-01-01')
           for a, b, c, d, e in STAFF]
          + [dict(Rybh=a, Rymc=b, py=py(b), RyDept=c, RyDeptmc=dept_name[c], IsSales=0, IsSalesShop=0, Job=jobs[g],
                  WorkGroupBh=g, BasicWage=w, BasicWorkTime=t, JoinDate=j) for a, b, c, g, w, t, j in WORKERS])
    write('RyAttr', 'Staff attribute values by kind (01- job, 02- education, 03- title, 04- grade, 05- speciality).',
          ['ItemType', 'ItemBh'], [dict(ItemType=k, ItemBh=v) for k, values in STAFF_ATTRS for v in values])
    write('Item_WorkCenter', 'Work centres of the workshop.', ['ItemBh', 'ItemName'],
          [dict(ItemBh=a, ItemName=b) for a, b in WORK_CENTERS])
    write('Item_WorkGroup', 'Work groups and the centre each works in.', ['ItemBh', 'ItemName', 'WorkCenterBh'],
          [dict(ItemBh=a, ItemName=b, WorkCenterBh=c) for a, b, c in WORK_GROUPS])
    write('Item_WorkProc', 'Processes with their pay per unit of time and per piece and their cost price.',
          ['ItemBh', 'ItemName', 'IsOutProc', 'D_WorkTime', 'D_WorkPiece', 'CostPrice'],
          [dict(ItemBh=a, ItemName=b, IsOutProc=c, D_WorkTime=d, D_WorkPiece=e, CostPrice=f)
           for a, b, c, d, e, f in WORK_PROCS])
    write('PeWorkType', 'Piece-work types: the trades the workshop pays by the piece.', ['ItemBh', 'ItemName'],
          [dict(ItemBh=a, ItemName=b) for a, b in jobs.items()])
    write('Item_Account', 'Settlement accounts; AccType below 10 are money accounts; Getback: change may be given from it.',
          ['ItemBh', 'ItemName', 'AccType', 'Getback', 'J_QCJE'],
          [dict(ItemBh=a, ItemName=b, AccType=c, Getback=d, J_QCJE=e) for a, b, c, d, e in ACCOUNTS])
    write('Item_Pack', 'Packings of goods.', ['ItemBh', 'ItemName'],
          [dict(ItemBh=a, ItemName=b) for a, b in [('01', '纸箱'), ('02', '编织袋'), ('03', '托盘')]])
    write('Item_OthChang', 'Reasons of other stock changes.', ['ItemBh', 'ItemName'],
          [dict(ItemBh=a, ItemName=b) for a, b in [('01', '报损'), ('02', '样品领用'), ('03', '赠品')]])
    write('Item_Counter', 'Counters of the shop floor.', ['ItemBh', 'ItemName'],
          [dict(ItemBh=a, ItemName=b) for a, b in [('01', '食品柜'), ('02', '日化柜')]])
    write('Item_Weather', 'Weather noted beside the takings.', ['ItemBh', 'ItemName'],
          [dict(ItemBh=a, ItemName=b) for a, b in [('01', '晴'), ('02', '阴'), ('03', '雨'), ('04', '雪')]])
    write('Item_Color', 'Colours.', ['ColorBh', 'ColorName'], [dict(ColorBh=a, ColorName=b) for a, b in COLORS])
    write('Item_Size', 'Sizes.', ['SizeBh', 'SizeName', 'SizeOrder'],
          [dict(SizeBh=a, SizeName=b, SizeOrder=c) for a, b, c in SIZES])
    write('Item_ColorGroup', 'Colour groups of colour/size goods.', ['GroupBh', 'GroupName'],
          [dict(GroupBh=a, GroupName=b) for a, b, _ in COLOR_GROUPS])
    write('Item_ColorGroupMx', 'Colours of each group.', ['GroupBh', 'ColorBh', 'ColorOrder'],
          [dict(GroupBh=g, ColorBh=c, ColorOrder=i + 1) for g, _, cs in COLOR_GROUPS for i, c in enumerate(cs)])
    write('Item_SizeGroup', 'Size groups of colour/size goods.', ['GroupBh', 'GroupName'],
          [dict(GroupBh=a, GroupName=b) for a, b, _ in SIZE_GROUPS])
    write('Item_SizeGroupMx', 'Sizes of each group.', ['GroupBh', 'SizeBh', 'SizeOrder'],
          [dict(GroupBh=g, SizeBh=s, SizeOrder=i + 1) for g, _, ss in SIZE_GROUPS for i, s in enumerate(ss)])
    write('HpType', 'Goods categories.', ['Key_', 'Parent', 'Text'],
          [dict(Key_=a, Parent=b, Text=c) for a, b, c in CATEGORIES])
    goods_cols = ['Hpbh', 'Hpmc', 'py', 'LbType_Hp', 'HpCalcTypeBase', 'HpUnit', 'UnitBarcode', 'UnitPack', 'Ggxh',
                  'BarcodeType', 'ColorGroup', 'SizeGroup', 'StopUse', 'IsGift', 'IsSil', 'IsScpc', 'BzDays',
                  'GysMaster', 'HpBrandName', 'HpYear', 'KCXX', 'KCSX', 'D_JH', 'Cost_Price', 'D_SJ0', 'D_SJ1', 'D_SJ2',
                  'D_SJ3', 'D_SJ4', 'D_SJ5', 'D_SJMember', 'D_CXDJ', 'D_SJDN', 'D_SJUP', 'AssessorBh', 'BZ_Hpdan',
                  'TimeInsert', 'IdenGuid']
    write('Hpdan', 'Goods of the demo firm: ordinary, batch (IsScpc), colour/size (BarcodeType 1), serial (IsSil)\n'
          'and package goods (HpCalcTypeBase 3). Barcodes are EAN-13 with their check digit.',
          goods_cols, [dict({'HpCalcTypeBase': 0, 'StopUse': 0, 'IsGift': 0, 'IsSil': 0, 'IsScpc': 0, 'BzDays': 0,
                             'ColorGroup': '', 'SizeGroup': '', 'HpBrandName': '', 'HpYear': '', 'BZ_Hpdan': ''}, **g)
                       for g in GOODS])
    write('HpdanUnit', 'Units of the goods: the base unit (rate 1) and the common packing unit.',
          ['HPIdenGuid', 'UnitName', 'UnitRate', 'UnitBasic', 'UnitStaple', 'UnitBarcode', 'D_JH', 'D_SJ0', 'D_SJ1',
           'D_SJ2', 'D_SJ3', 'D_SJ4', 'D_SJ5', 'D_SJMember', 'D_CXDJ', 'D_SJDN', 'D_SJUP', 'IdenGuid'], UNITS)
    write('HpdanBarcode', 'Barcodes: each unit\'s own and one per colour and size of colour/size goods.',
          ['HPIdenGuid', 'Hpbh', 'Hpmc', 'HpUnitName', 'Ggxh', 'Barcode', 'ColorBh', 'ColorName', 'SizeBh', 'SizeName',
           'IdenGuid'], [dict({'ColorBh': '', 'ColorName': '', 'SizeBh': '', 'SizeName': ''}, **b) for b in BARCODES])
    write('HPModule', 'Members of the package goods; HpModuType 1 may not be left out, 2 is chosen within its group\n'
          '(HpModuGroup), whose rows add up to HpModuQty.',
          ['ParentGuid', 'Hpbh', 'HpUnitName', 'HpUnitRate', 'S_Module', 'D_JH', 'D_SJ0', 'J_JH', 'J_SJ0', 'HpModuRate',
           'HpModuType', 'HpModuGroup', 'HpModuQty', 'IdenGuid'],
          [dict({'HpModuType': 0, 'HpModuGroup': '', 'HpModuQty': 0}, **m) for m in MODULES])
    # Opening stock: every goods kept in stock in the main warehouse, some in
    # the shop; batch goods in two batches, serial goods with their numbers.
    qc, sils = [], []
    for i, g in enumerate(GOODS):
        if g['HpCalcTypeBase'] == 3:
            continue
        rate = 24 if g['UnitPack'] else 1
        qty = float(rnd.choice([5, 8, 10, 20]) * rate) if not g['IsSil'] else 5.0
        if g['BarcodeType'] < 9:
            qty = 60.0
        if g['IsScpc']:
            for b, made in (('B20260601', '2026-06-01'), ('B20261001', '2026-10-01')):
                qc.append(dict(Ckbh='CK01', Hpbh=g['Hpbh'], HpUnitName=g['HpUnit'], Scpc=b, SCDate=made,
                               BzDays=g['BzDays'], S_KCQC=qty / 2, D_DJ=g['Cost_Price'],
                               J_JE=r2(qty / 2 * g['Cost_Price']), IdenGuid=gid('InventoryQc', g['Hpbh'], b)))
            continue
        qc.append(dict(Ckbh='CK01', Hpbh=g['Hpbh'], HpUnitName=g['HpUnit'], Scpc='', S_KCQC=qty, D_DJ=g['Cost_Price'],
                       J_JE=r2(qty * g['Cost_Price']), IdenGuid=gid('InventoryQc', g['Hpbh'])))
        if i % 4 == 0 and not g['IsSil'] and g['BarcodeType'] == 9:
            q2 = float(rate * 2)
            qc.append(dict(Ckbh='CK03', Hpbh=g['Hpbh'], HpUnitName=g['HpUnit'], Scpc='', S_KCQC=q2,
                           D_DJ=g['Cost_Price'], J_JE=r2(q2 * g['Cost_Price']), IdenGuid=gid('InventoryQc3', g['Hpbh'])))
        if g['IsSil']:
            for n in range(5):
                sils.append(dict(Ckbh='CK01', Hpbh=g['Hpbh'], Barcode1='SN%s%04d' % (g['Hpbh'][2:], n + 1), S_SL=1,
                                 InvState=0, IdenGuid=gid('InvenSil', g['Hpbh'], n)))
    write('InventoryQc', 'Opening stock (base units) at cost.',
          ['Ckbh', 'Hpbh', 'HpUnitName', 'Scpc', 'SCDate', 'BzDays', 'S_KCQC', 'D_DJ', 'J_JE', 'IdenGuid'],
          [dict({'SCDate': None, 'BzDays': 0}, **r) for r in qc])
    rag = []
    for g in GOODS:
        if g['BarcodeType'] < 9:
            cells = [(b['ColorBh'], b['SizeBh']) for b in BARCODES if b['Hpbh'] == g['Hpbh'] and b.get('ColorBh')]
            per = 60 // len(cells)
            left = 60 - per * len(cells)
            for j, (c, s) in enumerate(cells):
                rag.append(dict(Ckbh='CK01', Hpbh=g['Hpbh'], ColorBh=c, SizeBh=s, S_KCSL=per + (left if j == 0 else 0)))
    build_stock_bills(qc)
    write('InventoryRag', 'Opening stock of the colour/size goods per colour and size.',
          ['Ckbh', 'Hpbh', 'ColorBh', 'SizeBh', 'S_KCSL'], rag)
    for hp, keys in SERIALS_AHEAD:
        for n, key in enumerate(keys):
            sils.append(dict(Ckbh='CK01', Hpbh=hp, Barcode1='SN%s%04d' % (hp[2:], 101 + n), S_SL=1, InvState=2,
                             IdenGuid=key))
    write('InvenSil', 'Serial numbers in stock.', ['Ckbh', 'Hpbh', 'Barcode1', 'S_SL', 'InvState', 'IdenGuid'], sils)
    write('HpPrice', 'Stock limits of the shop.', ['Ckbh', 'Hpbh', 'HpUnitName', 'CKSX', 'CKXX'],
          [dict(Ckbh='CK03', Hpbh=g['Hpbh'], HpUnitName=g['HpUnit'], CKSX=200, CKXX=24) for g in GOODS[:12]])
    write('KhType', 'Customer categories.', ['Key_', 'Parent', 'Text'],
          [dict(Key_=a, Parent=b, Text=c) for a, b, c in KH_TYPES])
    write('KhVipCardType', 'Member card types.', ['Itembh', 'DiscountType', 'DisCount', 'IsUseJf', 'JfJeWhen',
                                                 'JfAddStep', 'DefaID'],
          [dict(Itembh=a, DiscountType=b, DisCount=c, IsUseJf=1, JfJeWhen=10, JfAddStep=1, DefaID=int(a == '普通卡'))
           for a, b, c, _ in CARD_TYPES])
    kh = []
    for i, (code, name, cat, lxr, tel, addr) in enumerate(CUSTOMERS):
        kh.append(dict(ItemBh=code, Itemmc=name, py=py(name), ItemType=5 if cat.startswith('001') else 6,
                       LbType_Kh=cat, Lxr=lxr, Tel=tel, Address=addr, Deywbh=STAFF[1 + i % 3][0],
                       PriceTypeXS=1 if cat.startswith('001') else 0, J_XYED=50000 if cat.startswith('001') else 0,
                       CheckOutDay=30 if cat.startswith('001') else 0, IdenGuid=gid('Khdan', code),
                       PriceTrace=201 if code == 'K001' else 200, **CUSTOMER_TERMS.get(code, {})))
    for code, name, card, sj, sex in MEMBERS:
        kh.append(dict(ItemBh=code, Itemmc=name, py=py(name), ItemType=8, LbType_Kh='003-', SJ=sj, Gender=sex,
                       VIPType=card, KhVipCardType=card, VIPBegin='2026-01-01', VIPEnd='2028-12-31',
                       VIPOut='2026-01-01', Ckbh='CK03', PriceTypeXS=11, J_VIPQC=550 if card == '金卡' else 210,
                       J_VIPJE=550 if card == '金卡' else 210, JFQC=100, JFSum=100, IdenGuid=gid('Khdan', code)))
    kh.append(dict(ItemBh='Pos8866', Itemmc='零售散客', py='LSSK', ItemType=11, LbType_Kh='002-', PriceTypeXS=0,
                   IdenGuid=gid('Khdan', 'Pos8866')))
    write('Khdan', 'Customers (ItemType 5 wholesale, 6 retail), members (8, code = card number) and the\n'
          'walk-in customer of the point of sale.',
          ['ItemBh', 'Itemmc', 'py', 'ItemType', 'LbType_Kh', 'Lxr', 'Tel', 'SJ', 'Address', 'Gender', 'Deywbh',
           'PriceTypeXS', 'PriceTrace', 'J_XYED', 'CheckOutDay', 'CheckOutType', 'CheckoutOver', 'TransportType', 'TransportItemBh',
           'J_VIPQC', 'J_VIPJE', 'JFQC', 'JFSum', 'VIPType', 'KhVipCardType', 'VIPBegin', 'VIPEnd', 'VIPOut', 'Ckbh',
           'IdenGuid', 'DefaId'], [dict({'Lxr': '', 'Tel': '', 'SJ': '', 'Address': '', 'Gender': '', 'Deywbh': '',
                               'J_XYED': 0, 'PriceTrace': 200, 'CheckOutDay': 0, 'CheckOutType': 0, 'CheckoutOver': 0,
                               'TransportType': '', 'TransportItemBh': '', 'J_VIPQC': 0, 'J_VIPJE': 0, 'JFQC': 0, 'JFSum': 0,
                               'VIPType': '', 'KhVipCardType': '',
                               'VIPBegin': '1900-01-01', 'VIPEnd': '1900-01-01', 'VIPOut': '1900-01-01', 'Ckbh': '',
                               'DefaId': int(k['ItemBh'] == DEFAULT_CUSTOMER)},
                              **k) for k in kh])
    write('KHVIPSaveGift', 'Top-up gifts.', ['J_JE', 'J_Gift'], [dict(J_JE=200, J_Gift=10), dict(J_JE=500, J_Gift=50),
                                                                    dict(J_JE=1000, J_Gift=120)])
    write('GysType', 'Supplier categories.', ['Key_', 'Parent', 'Text'],
          [dict(Key_=a, Parent=b, Text=c) for a, b, c in GYS_TYPES])
    write('Gysdan', 'Suppliers.', ['ItemBh', 'Itemmc', 'py', 'LbType_Gys', 'Lxr', 'Tel', 'Address', 'Deywbh',
                                   'CheckOutDay', 'IdenGuid', 'ItemType'],
          [dict(ItemBh=a, Itemmc=b, py=py(b), LbType_Gys=c, Lxr=d, Tel=e, Address=f, Deywbh='Y005', CheckOutDay=30,
                IdenGuid=gid('Gysdan', a), ItemType=0) for a, b, c, d, e, f in SUPPLIERS]
          + [dict(ItemBh=a, Itemmc=b, py=py(b), LbType_Gys=c, Lxr=d, Tel=e, Address=f, Deywbh='Y005', CheckOutDay=0,
                  IdenGuid=k, ItemType=4) for a, b, c, d, e, f, k in CARRIERS])
    pk = []
    for code in ('K001', 'K002', 'K012'):
        for j, g in enumerate(GOODS[:12]):
            pk.append(dict(ItemBh=code, Hpbh=g['Hpbh'], HpUnitName=g['HpUnit'], D_SJ=r2(g['D_SJ1'] * 0.97),
                           HpbhKh='%s-%03d' % (code, j + 1), BarcodeKh='' if j else '2000000000015',
                           NDate='2026-11-01', IdenGuid=gid('Price_Kh', code, g['Hpbh'])))
    write('Price_Kh', 'Agreed sale prices, with the customers\' own article codes.',
          ['ItemBh', 'Hpbh', 'HpUnitName', 'D_SJ', 'HpbhKh', 'BarcodeKh', 'NDate', 'IdenGuid'], pk)
    write('Price_Gys', 'Agreed purchase prices.', ['ItemBh', 'Hpbh', 'HpUnitName', 'D_SJ', 'NDate', 'IdenGuid'],
          [dict(ItemBh=g['GysMaster'], Hpbh=g['Hpbh'], HpUnitName=g['HpUnit'], D_SJ=r2(g['D_JH'] * 0.98),
                NDate='2026-11-01', IdenGuid=gid('Price_Gys', g['Hpbh'])) for g in GOODS[:40]])
    write('khdanQc', 'Opening receivables and an advance.', ['GysIdenGuid', 'NDate', 'NType', 'J_JE', 'J_JEHS',
                                                             'J_JEWF', 'IdenGuid'],
          [dict(GysIdenGuid=gid('Khdan', c), NDate='2026-01-01', NType=t, J_JE=v, J_JEHS=v, J_JEWF=v,
                IdenGuid=gid('khdanQc', c, t)) for c, t, v in (('K001', 0, 12800.0), ('K010', 0, 3560.5),
                                                               ('K012', 0, 8650.0), ('K007', 1, 2000.0))])
    write('GysdanQc', 'Opening payables.', ['GysIdenGuid', 'NDate', 'NType', 'J_JE', 'J_JEHS', 'J_JEWF', 'IdenGuid'],
          [dict(GysIdenGuid=gid('Gysdan', c), NDate='2026-01-01', NType=0, J_JE=v, J_JEHS=v, J_JEWF=v,
                IdenGuid=gid('GysdanQc', c)) for c, v in (('G001', 15600.0), ('G005', 9800.0), ('G009', 21000.0))])
    write('Item_Payout', 'Income and expense items of the other income and expense bills, with the amount a line takes.',
          ['ItemName', 'ItemType', 'J_Defaje'],
          [dict(ItemName=a, ItemType=b, J_Defaje=c) for a, b, c in (
              ('废品收入', '收入类', 0), ('租金收入', '收入类', 1500), ('利息收入', '收入类', 0),
              ('房租', '支出类', 4000), ('水电费', '支出类', 0), ('办公费', '支出类', 200), ('运杂费', '支出类', 0))])
    # The common kinds (折让, 坏帐, 其他调整) come with every account set.
    write('Item_AccAdjType', 'The demo firm\'s own adjustment kinds besides the common ones: 1 payables, 3 both.',
          ['ItemName', 'ItemType'], [dict(ItemName=a, ItemType=b) for a, b in (('尾差', 3), ('运费', 1))])
    write('Item_FcCheck', 'The cheque register: a customer\'s cheque received (fcType 0) and one given to a supplier.',
          ['CheckNo', 'NDate', 'fcType', 'ItemBh', 'BankName', 'AccName', 'J_JE', 'EndDate', 'YWBH', 'zdrbh',
           'BZ_FcCheck', 'IdenGuid'],
          [dict(CheckNo='ZP10234567', NDate='2026-11-28', fcType=0, ItemBh='K001', BankName='工商银行杭州分行',
                AccName='工商银行基本户', J_JE=5000, EndDate='2026-12-28', YWBH='Y008', zdrbh='SYSTEM',
                BZ_FcCheck='11月货款转帐支票', IdenGuid=gid('Item_FcCheck', 'ZP10234567')),
           dict(CheckNo='ZP20987654', NDate='2026-12-01', fcType=1, ItemBh='G001', BankName='建设银行杭州分行',
                AccName='建设银行一般户', J_JE=3000, EndDate='2026-12-31', YWBH='Y005', zdrbh='SYSTEM',
                BZ_FcCheck='付货款支票', IdenGuid=gid('Item_FcCheck', 'ZP20987654'))])
    # Each saved bill names its kind, by which the returns find a delivery and
    # the document centre names every bill.
    for h in BILLS.rows('XS'):
        h.setdefault('BillNaID', 3)
    kinds = {}
    for k in BILL_KINDS:
        kinds.setdefault(k[2].lower(), k[1])
    for table, rows in BILLS.tables.items():
        if table.lower() in kinds and table.lower() in tables_with_column('BillNaID'):
            for h in rows:
                h.setdefault('BillNaID', kinds[table.lower()])
    write('PSPromotionCk', 'The warehouses and shops the promotions hold in.', ['BillGuid', 'Ckbh', 'IdenGuid'],
          PROMOTION_SHOPS)
    write('PosPC', "The shop's two registers: their computer names, the warehouse they sell from and their receipt paper.",
          ['PsName', 'PSMachName', 'Ckbh', 'BillPageType', 'PrintCount', 'BillTitle1', 'BillFoot1'],
          [dict(PsName=n, PSMachName=n, Ckbh='CK03', BillPageType=58, PrintCount=1, BillTitle1='西湖门市部',
                BillFoot1='谢谢惠顾，欢迎再来') for n in ('POS01', 'POS02')])
    write('PosRuns', "The shop's shifts.", ['RunsName', 'BZ_PosRuns'],
          [dict(RunsName='早班', BZ_PosRuns='08:00-15:00'), dict(RunsName='晚班', BZ_PosRuns='15:00-22:00')])
    write('KhdanAddr', 'Delivery addresses of customers beyond the one on their record.',
          ['LinkGuid', 'Addrbh', 'Address', 'Lxr', 'Tel', 'SJ', 'IdenGuid'],
          [dict(LinkGuid=gid('Khdan', 'K001'), Addrbh=a, Address=b, Lxr=c, Tel=d, SJ=e, IdenGuid=gid('KhdanAddr', 'K001', a))
           for a, b, c, d, e in (('01', '杭州市拱墅区莫干山路100号总仓', '周经理', '0571-87012345', '13805719001'),
                                 ('02', '杭州市余杭区良渚街道物流园B区3号门', '仓库老刘', '0571-88016688', '13905719002'))])
    for table, rows in BILLS.tables.items():
        cols = []
        for r in rows:
            for c in r:
                if c not in cols:
                    cols.append(c)
        cols.sort(key=lambda c: c == 'BillNaID')  # added late: kept last, as the stored files have it
        fill = {}
        for c in cols:
            sample = next((r[c] for r in rows if c in r), None)
            fill[c] = None if c in NULLABLE else ('' if isinstance(sample, str) else 0)
        write(table, 'Saved bills of the demo firm (posted when ISOK is set).', cols,
              [dict(fill, **r) for r in rows])


if __name__ == '__main__':
    main()
