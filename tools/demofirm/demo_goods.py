"""The demo firm's goods with their units, barcodes and modules, built from the
lists; suppliers by category."""
from demo_core import *  # noqa: F401,F403
from demo_lists import *  # noqa: F401,F403


def build_goods():
    goods, units, barcodes, modules = [], [], [], []
    serial_no = [0]

    def code(n):
        return 'HP%03d' % n

    def barcode():
        serial_no[0] += 1
        return ean13('6923456' + '%05d' % serial_no[0])

    # The keys (GUIDs) follow the running number, also for goods given a code
    # of their own, so that renumbering an article keeps its rows' keys.
    def add(cat, name, unit, ggxh, pack, rate, buy, hp=None, **extra):
        n = len(goods) + 1
        key = code(n)
        hp = hp or key
        hguid = gid('Hpdan', key)
        sale = r2(buy * 1.35 + 0.4)
        base_bar = barcode()
        g = dict(Hpbh=hp, Hpmc=name, py=py(name), LbType_Hp=cat, HpUnit=unit, UnitBarcode=base_bar, Ggxh=ggxh,
                 UnitPack='', BarcodeType=9, D_JH=buy, Cost_Price=buy, D_SJ0=sale, D_SJ1=r2(sale * 0.95),
                 D_SJ2=r2(sale * 0.9), D_SJ3=r2(sale * 0.85), D_SJ4=r2(buy * 1.1), D_SJ5=r2(buy * 1.05),
                 D_SJMember=r2(sale * 0.92), D_CXDJ=r2(sale * 0.88), D_SJDN=r2(buy * 1.05), D_SJUP=r2(sale * 1.2),
                 KCXX=0, KCSX=0, GysMaster='', HpCalcTypeBase=0, StopUse=0, IsGift=0, IsSil=0, IsScpc=0, BzDays=0,
                 ColorGroup='', SizeGroup='', HpBrandName='', HpYear='', BZ_Hpdan='', IdenGuid=hguid, AssessorBh='SYSTEM', TimeInsert='2026-01-05 09:00:00')
        g.update(extra)
        goods.append(g)
        u = dict(HPIdenGuid=hguid, UnitName=unit, UnitRate=1, UnitBasic=1, UnitStaple=0, UnitBarcode=base_bar,
                 IdenGuid=gid('HpdanUnit', key, unit))
        u.update({c: g[c] for c in price_cols})
        units.append(u)
        barcodes.append(dict(HPIdenGuid=hguid, Hpbh=hp, Hpmc=name, HpUnitName=unit, Ggxh=ggxh, Barcode=base_bar,
                             IdenGuid=u['IdenGuid']))
        if pack:
            g['UnitPack'] = pack + '*' + unit
            g['Ggxh'] = '1*%d' % rate
            pb = barcode()
            pu = dict(HPIdenGuid=hguid, UnitName=pack, UnitRate=rate, UnitBasic=0, UnitStaple=1, UnitBarcode=pb,
                      IdenGuid=gid('HpdanUnit', key, pack))
            pu.update({c: r2(g[c] * rate * 0.98) for c in price_cols})
            units.append(pu)
            barcodes.append(dict(HPIdenGuid=hguid, Hpbh=hp, Hpmc=name, HpUnitName=pack, Ggxh=g['Ggxh'], Barcode=pb,
                                 IdenGuid=pu['IdenGuid']))
        return g

    price_cols = ['D_JH', 'D_SJ0', 'D_SJ1', 'D_SJ2', 'D_SJ3', 'D_SJ4', 'D_SJ5', 'D_SJMember', 'D_CXDJ', 'D_SJDN', 'D_SJUP']
    for cat, name, unit, ggxh, pack, rate, buy in PLAIN:
        g = add(cat, name, unit, ggxh, pack, rate, buy)
        if g['Hpbh'] == 'HP003':
            # The cola also comes in six-packs, priced by hand, and its cans carry two more barcodes:
            # a goods record of several units and barcodes for the goods windows to show.
            six = dict(HPIdenGuid=g['IdenGuid'], UnitName='包', UnitRate=6, UnitBasic=0, UnitStaple=0,
                       UnitBarcode='6923456090019', IdenGuid='{7A0C3D51-6B2E-5F10-9C4D-3E1B2A0C9001}')
            six.update(zip(price_cols, (11.4, 17.5, 16.6, 15.7, 14.8, 12.3, 11.8, 16.1, 15.4, 11.8, 21.3)))
            units.append(six)
            for n, (u, gg, bar) in enumerate((('包', '1*6', '6923456090019'), (unit, ggxh, '6923456090026'),
                                              (unit, ggxh, '6923456090033')), 1):
                barcodes.append(dict(HPIdenGuid=g['IdenGuid'], Hpbh='HP003', Hpmc=name, HpUnitName=u, Ggxh=gg,
                                     Barcode=bar, IdenGuid='{7A0C3D51-6B2E-5F10-9C4D-3E1B2A0C900%d}' % n))
    for cat, name, unit, ggxh, pack, rate, buy, days in BATCH:
        add(cat, name, unit, ggxh, pack, rate, buy, IsScpc=1, BzDays=days)
    color_groups = {c[0]: c[2] for c in COLOR_GROUPS}
    size_groups = {s[0]: s[2] for s in SIZE_GROUPS}
    colors = dict(COLORS)
    sizes = {s[0]: s[1] for s in SIZES}
    for name, unit, buy, cg, sg in RAG:
        g = add('003-', name, unit, '', None, 0, buy, BarcodeType=1, ColorGroup=cg, SizeGroup=sg, HpBrandName='西子',
                HpYear='2026')
        for c in color_groups[cg]:
            for s in size_groups[sg]:
                barcodes.append(dict(HPIdenGuid=g['IdenGuid'], Hpbh=g['Hpbh'], Hpmc=name, HpUnitName=unit, Ggxh='',
                                     Barcode=barcode(), ColorBh=c, ColorName=colors[c], SizeBh=s, SizeName=sizes[s],
                                     IdenGuid=gid('HpdanBarcode', g['Hpbh'], c, s)))
    for name, unit, buy in SERIAL:
        add('004-', name, unit, '', None, 0, buy, IsSil=1)
    for name, unit, members in PACKAGES:
        mem = [(goods[i], q) for i, q in members]
        buy = r2(sum(m['D_JH'] * q for m, q in mem))
        g = add('005-', name, unit, '', None, 0, buy, HpCalcTypeBase=3)
        total = sum(m['D_SJ0'] * q for m, q in mem)
        for m, q in mem:
            modules.append(dict(ParentGuid=g['IdenGuid'], Hpbh=m['Hpbh'], HpUnitName=m['HpUnit'], HpUnitRate=1,
                                S_Module=q, D_JH=m['D_JH'], D_SJ0=m['D_SJ0'], J_JH=r2(m['D_JH'] * q),
                                J_SJ0=r2(m['D_SJ0'] * q), HpModuRate=r2(m['D_SJ0'] * q / total * 100),
                                IdenGuid=gid('HPModule', g['Hpbh'], m['Hpbh'])))
    for cat, name, unit, ggxh, pack, rate, buy in EXTRA:
        add(cat, name, unit, ggxh, pack, rate, buy)
    # Some goods without stock keeping and a few stopped ones, as firms have.
    goods[-1]['BZ_Hpdan'] = '节日促销款'
    goods[56]['StopUse'] = 9
    goods[57]['IsGift'] = 1
    for g in goods[:20]:
        g['KCXX'] = 48
        g['KCSX'] = 2000
    by_code = {g['Hpbh']: g for g in goods}
    # Their codes run apart from the plain goods' HP numbers: a new plain
    # article is numbered from the highest code of its own kind, and would
    # otherwise be given a package's code.
    for i, (name, unit, members) in enumerate(CHOICE_PACKAGES, 1):
        mem = [(by_code[c],) + tuple(rest) for c, *rest in members]
        buy = r2(sum(m['D_JH'] * q for m, q, *_ in mem))
        g = add('005-', name, unit, '', None, 0, buy, hp='TC%03d' % i, HpCalcTypeBase=3)
        key = code(len(goods))
        total = sum(m['D_SJ0'] * q for m, q, *_ in mem)
        for m, q, kind, group, group_qty in mem:
            modules.append(dict(ParentGuid=g['IdenGuid'], Hpbh=m['Hpbh'], HpUnitName=m['HpUnit'], HpUnitRate=1,
                                S_Module=q, D_JH=m['D_JH'], D_SJ0=m['D_SJ0'], J_JH=r2(m['D_JH'] * q),
                                J_SJ0=r2(m['D_SJ0'] * q), HpModuRate=r2(m['D_SJ0'] * q / total * 100),
                                HpModuType=kind, HpModuGroup=group, HpModuQty=group_qty,
                                IdenGuid=gid('HPModule', key, m['Hpbh'])))
    # The workshop's own furniture and what it is made of (see PRODUCTION).
    for cat, name, unit, ggxh, buy, kind, hp in MADE:
        add(cat, name, unit, ggxh, None, 0, buy, hp=hp, HpCalcTypeBase=kind)
    return goods, units, barcodes, modules


GOODS, UNITS, BARCODES, MODULES = build_goods()
BY_CODE = {g['Hpbh']: g for g in GOODS}

for g in GOODS:
    g['GysMaster'] = SUPPLIER_OF_CAT[g['LbType_Hp'][:3]]
MADE_CODE = {g['Hpmc']: g['Hpbh'] for g in GOODS if g['LbType_Hp'] in ('009-', '010-')}
# The legs and the screws come from the hardware shop, not the timber yard.
for g in GOODS:
    if g['Hpmc'] in ('不锈钢桌腿', '螺丝配件包'):
        g['GysMaster'] = 'G012'
