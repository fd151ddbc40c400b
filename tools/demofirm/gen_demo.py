#!/usr/bin/env python3
"""Writes the demo firm of the account set "LarkData" into server/seed/demo (the
bill kinds, which every account set has, into server/seed/account):
a small trading firm in Hangzhou (goods, partners, staff, warehouses,
accounts, opening stock, agreed prices and a few bills of every kind). The
rows are deterministic (fixed random seed, name-based GUIDs); run it after
changing the lists below and commit its output."""
import os
import random
import subprocess
import sys
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
# --out writes the files elsewhere (the check that the committed ones are the generator's).
ROOT = (sys.argv[sys.argv.index('--out') + 1] if '--out' in sys.argv
        else os.path.join(HERE, '..', '..', 'server', 'seed'))
SEED = os.path.join(ROOT, 'demo')
COMMON = os.path.join(ROOT, 'account')
os.makedirs(SEED, exist_ok=True)
os.makedirs(COMMON, exist_ok=True)
COMMON_TABLES = {'No_BillID'}
NS = uuid.UUID('6f1c2a52-93a4-4c1e-8f7e-5b1d0c2e7a10')
rnd = random.Random(20261214)


def gid(*parts):
    return '{' + str(uuid.uuid5(NS, '/'.join(str(p) for p in parts))).upper() + '}'


def ean13(body12):
    digits = [int(c) for c in body12]
    s = sum(d * (3 if i % 2 else 1) for i, d in enumerate(digits))
    return body12 + str((10 - s % 10) % 10)


# The search codes (py) come from the program's own pinyin initials, through
# the pinyin_codes tool of the build (LARK_BUILD, default build/ at the top).
BUILD = os.environ.get('LARK_BUILD', os.path.join(HERE, '..', '..', 'build'))
PINYIN_CODES = os.path.join(BUILD, 'core', 'pinyin_codes')
PY = {}


def py(text):
    if text not in PY:
        if not os.path.exists(PINYIN_CODES):
            sys.exit('build pinyin_codes first: ' + PINYIN_CODES)
        out = subprocess.run([PINYIN_CODES], input=text + '\n', capture_output=True, text=True, check=True)
        PY[text] = out.stdout.rstrip('\n')[:50]
    return PY[text]


def esc(v):
    if v is None:
        return '\\N'
    if isinstance(v, bool):
        return '1' if v else '0'
    if isinstance(v, float):
        s = ('%.4f' % v).rstrip('0').rstrip('.')
        return s if s not in ('', '-0') else '0'
    return str(v).replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')


def tables_with_column(column):
    """The tables of the server's rules that declare the column, lower-cased."""
    found = set()
    rules = os.path.join(HERE, '..', '..', 'server', 'rules')
    for folder, _, files in os.walk(rules):
        for name in files:
            if not name.endswith('.sql'):
                continue
            table = None
            for line in open(os.path.join(folder, name), encoding='utf-8'):
                words = line.split()
                if len(words) >= 3 and words[0].upper() == 'CREATE' and words[1].upper() == 'TABLE':
                    table = words[2].rstrip('(').lower()
                elif line.startswith(')'):
                    table = None
                elif table and words and words[0] == column:
                    found.add(table)
    return found


def write(table, comment, columns, rows):
    folder = COMMON if table in COMMON_TABLES else SEED
    with open(os.path.join(folder, table + '.txt'), 'w', encoding='utf-8', newline='\n') as f:
        for c in comment.strip().split('\n'):
            f.write('# ' + c + '\n')
        f.write('\t'.join(columns) + '\n')
        for r in rows:
            f.write('\t'.join(esc(r.get(c)) for c in columns) + '\n')


def r2(x):
    return float('%.2f' % (x + (1e-9 if x >= 0 else -1e-9)))


# --- organisation ---------------------------------------------------------
WAREHOUSES = [
    dict(Key_='CK01', Text='总仓', Parent='O_', CkType=0, DefaID=1, DefaPOSID=0, BillNoType='Z'),
    dict(Key_='CK02', Text='原料仓', Parent='O_', CkType=0, DefaID=0, DefaPOSID=0, BillNoType='Y'),
    dict(Key_='CK03', Text='西湖门市部', Parent='O_', CkType=11, DefaID=0, DefaPOSID=1, BillNoType='M'),
    dict(Key_='FG01', Text='宁波分公司', Parent='O_', CkType=20, DefaID=0, DefaPOSID=0, BillNoType='N'),
]
DEPTS = [('001-', '总经办'), ('002-', '销售部'), ('003-', '采购部'), ('004-', '仓储部'), ('005-', '财务部'),
         ('006-', '木工车间'), ('007-', '装配车间'), ('002-001-', '批发组'), ('002-002-', '门店组')]
# (code, name, department, salesperson, job)
STAFF = [('Y001', '王建国', '001-', 0, '经理'), ('Y002', '李晓红', '002-001-', 1, '业务员'),
         ('Y003', '张伟', '002-001-', 1, '业务员'), ('Y004', '刘芳', '002-002-', 1, '业务员'),
         ('Y005', '陈磊', '003-', 0, '采购员'), ('Y006', '杨静', '004-', 0, '送货员'), ('Y007', '赵敏', '005-', 0, '仓管员'),
         ('Y008', '孙浩', '002-002-', 1, '业务员')]
# The workshop's workers: (code, name, department, work group, monthly basic
# wage, pay per hour, joined).
WORKERS = [('W001', '周强', '006-', 'WG01', 3000, 20, '2024-03-01'), ('W002', '吴海涛', '006-', 'WG01', 2800, 18, '2025-06-10'),
           ('W003', '郑丽', '006-', 'WG03', 2800, 18, '2023-09-01'), ('W004', '冯志刚', '006-', 'WG03', 2600, 0, '2026-12-16'),
           ('W005', '蒋文', '007-', 'WG02', 3200, 22, '2022-01-05'), ('W006', '韩雪', '007-', 'WG02', 3000, 20, '2024-11-20'),
           ('W007', '曹斌', '007-', 'WG02', 2900, 19, '2025-02-18'), ('W008', '许晓燕', '007-', 'WG02', 2700, 0, '2026-04-01')]
# The values of the staff attributes, by kind: job, education, title,
# technical grade, speciality.
STAFF_ATTRS = [('01-', ['经理', '业务员', '采购员', '送货员', '仓管员', '木工', '装配工', '油漆工']),
               ('02-', ['初中', '高中', '中专', '大专', '本科']),
               ('03-', ['助理工程师', '工程师', '会计师']),
               ('04-', ['初级工', '中级工', '高级工', '技师']),
               ('05-', ['木工', '油漆', '装配', '电焊'])]
# (code, name, AccType, change given from it, opening balance)
ACCOUNTS = [('01', '现金', 0, 1, 20000), ('02', '工商银行基本户', 1, 0, 300000), ('03', '建设银行一般户', 1, 0, 100000),
            ('04', '微信收款', 8, 0, 0), ('05', '支付宝收款', 8, 0, 0), ('11', '结算优惠', 11, 0, 0),
            ('21', '预收款冲减', 21, 0, 0), ('23', '储值卡', 23, 0, 0)]
COLORS = [('01', '黑色'), ('02', '白色'), ('03', '红色'), ('04', '藏青'), ('05', '灰色')]
SIZES = [('S', 'S', 1), ('M', 'M', 2), ('L', 'L', 3), ('XL', 'XL', 4), ('XXL', 'XXL', 5),
         ('36', '36码', 11), ('37', '37码', 12), ('38', '38码', 13), ('39', '39码', 14), ('40', '40码', 15),
         ('41', '41码', 16), ('42', '42码', 17)]
COLOR_GROUPS = [('C01', '基本色', ['01', '02', '05']), ('C02', '全色', ['01', '02', '03', '04', '05'])]
SIZE_GROUPS = [('S01', '服装码', ['S', 'M', 'L', 'XL', 'XXL']), ('S02', '鞋码', ['38', '39', '40', '41', '42'])]

# --- goods ----------------------------------------------------------------
CATEGORIES = [('001-', 'O_', '食品饮料'), ('001-001-', '001-', '饮料'), ('001-002-', '001-', '休闲零食'),
              ('001-003-', '001-', '粮油调味'), ('002-', 'O_', '日用百货'), ('002-001-', '002-', '洗护用品'),
              ('002-002-', '002-', '厨房用品'), ('003-', 'O_', '服装鞋帽'), ('004-', 'O_', '数码电器'),
              ('005-', 'O_', '礼盒套装'), ('006-', 'O_', '保健食品'), ('007-', 'O_', '五金工具'),
              ('008-', 'O_', '办公文具'), ('009-', 'O_', '自产家具'), ('010-', 'O_', '生产物料')]

# (category, name, base unit, ggxh, pack unit, pack rate, buy price of the base unit)
PLAIN = [
    ('001-001-', '农夫山泉饮用天然水550ml', '瓶', '550ml', '箱', 24, 1.2),
    ('001-001-', '康师傅冰红茶500ml', '瓶', '500ml', '箱', 15, 2.1),
    ('001-001-', '可口可乐330ml', '听', '330ml', '箱', 24, 1.9),
    ('001-001-', '百事可乐500ml', '瓶', '500ml', '箱', 24, 2.2),
    ('001-001-', '王老吉凉茶310ml', '罐', '310ml', '箱', 24, 2.8),
    ('001-001-', '加多宝凉茶310ml', '罐', '310ml', '箱', 24, 2.7),
    ('001-001-', '统一鲜橙多450ml', '瓶', '450ml', '箱', 15, 2.3),
    ('001-001-', '伊利纯牛奶250ml', '盒', '250ml', '箱', 24, 2.4),
    ('001-001-', '蒙牛特仑苏250ml', '盒', '250ml', '箱', 12, 4.6),
    ('001-001-', '旺仔牛奶245ml', '罐', '245ml', '箱', 24, 3.1),
    ('001-001-', '红牛维生素功能饮料250ml', '罐', '250ml', '箱', 24, 4.2),
    ('001-001-', '雪碧330ml', '听', '330ml', '箱', 24, 1.9),
    ('001-001-', '脉动维生素饮料600ml', '瓶', '600ml', '箱', 15, 3.0),
    ('001-001-', '怡宝纯净水555ml', '瓶', '555ml', '箱', 24, 1.1),
    ('001-001-', '青岛啤酒经典500ml', '听', '500ml', '箱', 12, 3.8),
    ('001-001-', '雪花啤酒勇闯天涯500ml', '听', '500ml', '箱', 12, 3.2),
    ('001-002-', '乐事原味薯片70g', '袋', '70g', '箱', 22, 4.5),
    ('001-002-', '奥利奥夹心饼干97g', '盒', '97g', '箱', 24, 4.8),
    ('001-002-', '德芙丝滑牛奶巧克力43g', '条', '43g', '盒', 12, 5.2),
    ('001-002-', '三只松鼠每日坚果25g', '包', '25g', '箱', 30, 3.6),
    ('001-002-', '旺旺雪饼84g', '袋', '84g', '箱', 24, 3.3),
    ('001-002-', '良品铺子猪肉脯100g', '袋', '100g', '箱', 40, 12.5),
    ('001-002-', '卫龙大面筋106g', '袋', '106g', '箱', 40, 2.6),
    ('001-002-', '好丽友派6枚装', '盒', '6枚', '箱', 16, 7.9),
    ('001-002-', '康师傅红烧牛肉面', '袋', '105g', '箱', 24, 2.3),
    ('001-002-', '统一老坛酸菜牛肉面', '袋', '121g', '箱', 24, 2.4),
    ('001-002-', '达利园法式软面包', '袋', '200g', '箱', 20, 6.2),
    ('001-002-', '上好佳鲜虾片40g', '袋', '40g', '箱', 40, 1.8),
    ('001-003-', '金龙鱼大豆油5L', '桶', '5L', '箱', 4, 52.0),
    ('001-003-', '福临门花生油5L', '桶', '5L', '箱', 4, 88.0),
    ('001-003-', '五常大米10kg', '袋', '10kg', None, 0, 56.0),
    ('001-003-', '海天金标生抽500ml', '瓶', '500ml', '箱', 12, 6.8),
    ('001-003-', '海天老抽王500ml', '瓶', '500ml', '箱', 12, 7.2),
    ('001-003-', '李锦记蚝油510g', '瓶', '510g', '箱', 12, 9.5),
    ('001-003-', '太太乐鸡精200g', '袋', '200g', '箱', 40, 8.2),
    ('001-003-', '中盐精制食用盐400g', '袋', '400g', '箱', 50, 1.5),
    ('001-003-', '恒顺香醋500ml', '瓶', '500ml', '箱', 12, 5.6),
    ('001-003-', '老干妈风味豆豉280g', '瓶', '280g', '箱', 24, 8.9),
    ('001-003-', '鲁花自然鲜酱油1L', '瓶', '1L', '箱', 12, 12.6),
    ('001-003-', '想念挂面1kg', '袋', '1kg', '箱', 10, 7.5),
    ('002-001-', '海飞丝去屑洗发露400ml', '瓶', '400ml', '箱', 12, 32.0),
    ('002-001-', '飘柔家庭护理洗发露750ml', '瓶', '750ml', '箱', 12, 29.0),
    ('002-001-', '舒肤佳香皂纯白115g', '块', '115g', '箱', 72, 3.9),
    ('002-001-', '高露洁冰爽牙膏180g', '支', '180g', '箱', 48, 8.6),
    ('002-001-', '佳洁士防蛀牙膏140g', '支', '140g', '箱', 48, 7.8),
    ('002-001-', '蓝月亮洗衣液3kg', '瓶', '3kg', '箱', 4, 39.0),
    ('002-001-', '立白洗洁精1.5kg', '瓶', '1.5kg', '箱', 8, 11.5),
    ('002-001-', '维达超韧抽纸3层130抽', '包', '130抽', '提', 6, 3.2),
    ('002-001-', '清风原木纯品卷纸10卷', '提', '10卷', '箱', 6, 18.0),
    ('002-001-', '心相印湿巾80片', '包', '80片', '箱', 24, 8.5),
    ('002-001-', '六神花露水195ml', '瓶', '195ml', '箱', 30, 9.8),
    ('002-001-', '大宝SOD蜜200ml', '瓶', '200ml', '箱', 24, 13.5),
    ('002-002-', '苏泊尔不粘炒锅30cm', '个', '30cm', '箱', 6, 118.0),
    ('002-002-', '双立人不锈钢刀具五件套', '套', '五件套', None, 0, 268.0),
    ('002-002-', '乐扣乐扣保鲜盒1L', '个', '1L', '箱', 24, 22.0),
    ('002-002-', '美的电饭煲4L', '台', '4L', None, 0, 199.0),
    ('002-002-', '九阳豆浆机1.2L', '台', '1.2L', None, 0, 239.0),
    ('002-002-', '妙洁一次性保鲜袋中号', '卷', '中号', '箱', 50, 6.5),
    ('002-002-', '天堂晴雨伞三折', '把', '三折', '箱', 40, 28.0),
    ('002-002-', '茶花塑料收纳箱60L', '个', '60L', None, 0, 45.0),
    ('006-', '汤臣倍健维生素C片100片', '瓶', '100片', '箱', 24, 42.0),
    ('006-', '同仁堂枸杞子250g', '袋', '250g', '箱', 40, 26.0),
    ('006-', '东阿阿胶阿胶块250g', '盒', '250g', '箱', 20, 480.0),
    ('007-', '得力钢卷尺5米', '把', '5m', '盒', 12, 9.5),
    ('007-', '史丹利十字螺丝刀6x150', '把', '6x150', '盒', 12, 12.0),
    ('007-', '世达活动扳手10寸', '把', '10寸', '盒', 10, 38.0),
    ('007-', '公牛插线板五孔3米', '个', '3m', '箱', 20, 39.0),
    ('007-', '飞利浦LED灯泡9W', '只', '9W', '箱', 50, 11.0),
    ('007-', '3M防护口罩10只装', '包', '10只', '箱', 40, 25.0),
    ('007-', '远东电线BV2.5平方100米', '卷', '100m', None, 0, 198.0),
    ('008-', '晨光中性笔0.5mm黑', '支', '0.5mm', '盒', 12, 1.1),
    ('008-', '得力订书机12号', '个', '12号', '盒', 12, 11.0),
    ('008-', '齐心A4复印纸70g', '包', '500张', '箱', 5, 19.5),
    ('008-', '得力长尾夹32mm', '盒', '12只', '箱', 100, 4.2),
    ('008-', '晨光修正带5m', '个', '5m', '盒', 12, 2.8),
    ('008-', '得力计算器12位', '个', '12位', '箱', 40, 24.0),
    ('008-', '齐心文件夹A4双夹', '个', 'A4', '箱', 48, 6.3),
    ('008-', '三菱铅笔2B', '支', '2B', '盒', 12, 1.6),
    ('008-', '晨光笔记本B5', '本', 'B5', '箱', 60, 5.5),
    ('008-', '得力白板笔蓝色', '支', '蓝色', '盒', 10, 1.9),
]
# Batch goods with a shelf life: (category, name, unit, ggxh, pack, rate, price, days)
BATCH = [
    ('006-', '汤臣倍健蛋白粉450g', '罐', '450g', '箱', 6, 168.0, 730),
    ('006-', '善存多维元素片60片', '瓶', '60片', '箱', 24, 76.0, 730),
    ('001-001-', '光明鲜牛奶950ml', '瓶', '950ml', '箱', 12, 11.0, 7),
    ('001-002-', '桃李醇熟面包', '袋', '150g', '箱', 20, 4.2, 5),
    ('001-001-', '安慕希酸奶205g', '盒', '205g', '箱', 12, 4.5, 150),
    ('006-', '云南白药创可贴100片', '盒', '100片', '箱', 50, 19.0, 1095),
    ('006-', '999感冒灵颗粒9袋', '盒', '9袋', '箱', 60, 11.5, 730),
    ('001-003-', '金龙鱼面粉5kg', '袋', '5kg', None, 0, 22.0, 365),
]
# Colour/size goods: (name, unit, price, colour group, size group)
RAG = [
    ('纯棉圆领T恤', '件', 29.0, 'C02', 'S01'),
    ('休闲牛仔裤', '条', 79.0, 'C01', 'S01'),
    ('连帽卫衣', '件', 69.0, 'C02', 'S01'),
    ('运动短裤', '条', 35.0, 'C01', 'S01'),
    ('商务衬衫长袖', '件', 89.0, 'C01', 'S01'),
    ('轻薄羽绒服', '件', 199.0, 'C02', 'S01'),
    ('跑步鞋', '双', 159.0, 'C01', 'S02'),
    ('帆布鞋', '双', 49.0, 'C02', 'S02'),
    ('商务皮鞋', '双', 239.0, 'C01', 'S02'),
    ('棉袜五双装', '包', 15.0, 'C01', 'S01'),
]
# Serial goods: (name, unit, price)
SERIAL = [
    ('小米手机14 12+256G', '台', 3299.0), ('华为MatePad 11平板', '台', 1899.0), ('联想小新笔记本16寸', '台', 4299.0),
    ('美的变频空调1.5匹', '台', 2199.0), ('海尔冰箱双开门500L', '台', 2899.0), ('索尼降噪耳机WH-1000XM5', '副', 1899.0),
    ('佳能单反相机EOS 200D', '台', 3599.0), ('小米电视65寸', '台', 2699.0), ('戴森吹风机HD08', '台', 2199.0),
    ('格力电暖器', '台', 399.0),
]
# Serial numbers registered ahead of their receipt (InvState 2): three of each of
# the first serial goods, with the keys they were first given by hand.
SERIALS_AHEAD = [
    ('HP099', ['{FC4F0E06-EBD1-5761-8937-907C42CDA250}', '{22233F58-8DC8-5A9A-8DEE-A1683678B7F8}',
               '{16523E4C-E550-5798-B560-7BBBA175777F}']),
    ('HP100', ['{0387E65D-C9C0-5C46-92FA-6EB864C26E7C}', '{EED7159E-B4DA-564F-A10F-F621F7F638AD}',
               '{44455DC5-AA98-523B-BC69-B32A7BACC3A4}']),
    ('HP101', ['{39EFF544-A0C2-5A4D-BD2E-CD670E32AFDF}', '{9E3427DD-5921-5835-8C88-20623C857A71}',
               '{25E1D174-7CF8-526D-92E5-3D57A295ECCA}']),
]
# Packages: (name, unit, members [(index into PLAIN, qty)])
PACKAGES = [
    ('中秋饮料礼盒', '盒', [(0, 6), (4, 6), (9, 6)]),
    ('厨房调味套装', '套', [(31, 1), (32, 1), (33, 1), (36, 1)]),
    ('洗护家庭装', '套', [(40, 1), (42, 2), (43, 2)]),
    ('零食大礼包', '包', [(16, 2), (17, 2), (19, 5), (20, 2)]),
    ('办公文具套装', '套', [(70, 10), (71, 1), (77, 10), (76, 2)]),
    ('春节年货礼盒', '盒', [(28, 1), (30, 1), (38, 2)]),
]

# Packages with a choice, added after all other goods so that their codes stay:
# (name, unit, members [(goods code, qty, HpModuType, HpModuGroup, HpModuQty)]).
# Type 1 is a member that may not be left out, type 2 one the seller chooses;
# the rows of a group add up to the group's quantity. A package may hold a
# package that itself holds plain goods only.
CHOICE_PACKAGES = [
    ('自选饮料套餐', '套', [('HP122', 1, 1, '', 0), ('HP003', 1, 2, '01饮料', 2), ('HP012', 1, 2, '01饮料', 2),
                        ('HP005', 0, 2, '01饮料', 2), ('HP017', 1, 2, '02零食', 1), ('HP018', 0, 2, '02零食', 1)]),
    ('节日双拼礼盒', '盒', [('HP109', 1, 0, '', 0), ('HP123', 2, 0, '', 0)]),
    ('办公自选文具包', '套', [('HP073', 1, 1, '', 0), ('HP071', 2, 2, '01笔', 3), ('HP078', 1, 2, '01笔', 3)]),
]


# More everyday goods, added after the special kinds so that their codes stay.
EXTRA = [
    ('001-001-', '娃哈哈AD钙奶220g', '瓶', '220g', '提', 4, 1.6),
    ('001-001-', '农夫果园混合果汁500ml', '瓶', '500ml', '箱', 15, 3.4),
    ('001-001-', '东方树叶茉莉花茶500ml', '瓶', '500ml', '箱', 15, 3.5),
    ('001-001-', '元气森林苏打气泡水480ml', '瓶', '480ml', '箱', 15, 3.9),
    ('001-001-', '六个核桃240ml', '罐', '240ml', '箱', 20, 3.3),
    ('001-001-', '雀巢咖啡1+2原味15条', '盒', '15条', '箱', 12, 19.5),
    ('001-001-', '立顿红茶包100包', '盒', '100包', '箱', 12, 32.0),
    ('001-002-', '洽洽香瓜子260g', '袋', '260g', '箱', 20, 8.6),
    ('001-002-', '徐福记酥心糖500g', '袋', '500g', '箱', 20, 18.0),
    ('001-002-', '大白兔奶糖227g', '袋', '227g', '箱', 30, 11.2),
    ('001-002-', '炫迈无糖口香糖', '盒', '50g', '箱', 48, 8.9),
    ('001-002-', '白象大骨面五连包', '提', '5袋', '箱', 6, 9.8),
    ('001-002-', '知味观猫耳朵200g', '袋', '200g', '箱', 30, 9.0),
    ('001-003-', '丸庄黑豆酱油', '瓶', '500ml', '箱', 12, 9.9),
    ('001-003-', '王守义十三香40g', '盒', '40g', '箱', 100, 2.6),
    ('001-003-', '太太乐鸡精454g', '袋', '454g', '箱', 20, 16.0),
    ('001-003-', '西湖龙井明前茶250g', '罐', '250g', '箱', 12, 320.0),
    ('002-001-', '云南白药牙膏120g', '支', '120g', '箱', 48, 19.0),
    ('002-001-', '奥妙洗衣粉2kg', '袋', '2kg', '箱', 6, 21.0),
    ('002-001-', '威露士消毒液1L', '瓶', '1L', '箱', 12, 23.0),
    ('002-001-', '护舒宝卫生巾日用10片', '包', '10片', '箱', 48, 9.5),
    ('002-001-', '强生婴儿润肤露200ml', '瓶', '200ml', '箱', 24, 22.0),
    ('002-002-', '富光保温杯500ml', '个', '500ml', '箱', 24, 48.0),
    ('002-002-', '双枪竹筷子10双', '包', '10双', '箱', 50, 8.5),
    ('002-002-', '美丽雅垃圾袋中号', '卷', '中号', '箱', 60, 3.9),
    ('002-002-', '爱仕达蒸锅28cm', '个', '28cm', None, 0, 139.0),
    ('007-', '公牛转换插头', '个', '二转三', '盒', 20, 9.0),
    ('007-', '南孚5号电池4粒', '板', '4粒', '盒', 10, 7.2),
    ('007-', '得力美工刀大号', '把', '大号', '盒', 12, 3.8),
    ('007-', '东成电钻10mm', '台', '10mm', None, 0, 168.0),
    ('007-', '3M透明胶带48mm', '卷', '48mm', '箱', 72, 4.5),
    ('008-', '得力便利贴76x76', '本', '100张', '盒', 12, 2.9),
    ('008-', '晨光荧光笔6色', '套', '6色', '盒', 12, 9.9),
    ('008-', '齐心档案盒A4', '个', 'A4', '箱', 60, 5.2),
    ('008-', '得力打印机墨粉盒', '个', '通用', '箱', 10, 88.0),
    ('008-', '齐心装订机', '台', '手动', None, 0, 265.0),
    ('008-', '晨光水彩笔24色', '盒', '24色', '箱', 40, 16.0),
]


# The furniture the firm makes in its workshop: (category, name, unit, ggxh,
# cost, HpCalcTypeBase: 6 semi-finished with a bill of its own, 7 auxiliary,
# code). Goods of another calculation type have codes of their own: a new
# article is numbered from the highest code of its own type.
MADE = [
    ('009-', '实木书桌', '张', '1200*600', 460.0, 0, None),
    ('009-', '实木书架', '个', '五层', 320.0, 0, None),
    ('009-', '书桌桌面组件', '件', '1200*600', 180.0, 6, 'BC001'),
    ('010-', '松木板材', '块', '2000*300*25', 45.0, 0, None),
    ('010-', '不锈钢桌腿', '根', '720mm', 22.0, 0, None),
    ('010-', '木器清漆', '升', '环保型', 38.0, 0, None),
    ('010-', '螺丝配件包', '包', '通用', 3.5, 7, 'FL001'),
]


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

# --- partners ---------------------------------------------------------------
KH_TYPES = [('001-', 'O_', '批发客户'), ('002-', 'O_', '零售客户'), ('003-', 'O_', '会员'), ('001-001-', '001-', '超市'),
            ('001-002-', '001-', '便利店'), ('001-003-', '001-', '企事业单位')]
CUSTOMERS = [
    ('K001', '杭州联华超市有限公司', '001-001-', '周经理', '0571-87012345', '杭州市拱墅区莫干山路100号'),
    ('K002', '浙江物美超市西湖店', '001-001-', '钱主管', '0571-86523311', '杭州市西湖区文三路259号'),
    ('K003', '世纪联华滨江店', '001-001-', '孙店长', '0571-87789900', '杭州市滨江区江南大道588号'),
    ('K004', '好又多便利店(城西店)', '001-002-', '吴老板', '13805712345', '杭州市西湖区古墩路12号'),
    ('K005', '十足便利店文一路店', '001-002-', '郑店长', '13906541122', '杭州市西湖区文一路77号'),
    ('K006', '快客便利店', '001-002-', '王女士', '13757123456', '杭州市上城区解放路23号'),
    ('K007', '杭州市第一人民医院后勤处', '001-003-', '冯科长', '0571-56005600', '杭州市上城区浣纱路261号'),
    ('K008', '浙江大学玉泉校区后勤', '001-003-', '陈老师', '0571-87951111', '杭州市西湖区浙大路38号'),
    ('K009', '阿里巴巴园区行政部', '001-003-', '褚经理', '0571-85022088', '杭州市余杭区文一西路969号'),
    ('K010', '萧山农贸批发部', '001-', '卫老板', '13588776655', '杭州市萧山区市心路301号'),
    ('K011', '余杭百货批发中心', '001-', '蒋总', '13656789012', '杭州市余杭区临平大道88号'),
    ('K012', '绍兴华联商厦', '001-001-', '沈经理', '0575-85123456', '绍兴市越城区解放北路1号'),
    ('K013', '嘉兴乐购超市', '001-001-', '韩主管', '0573-82076543', '嘉兴市南湖区中山东路66号'),
    ('K014', '湖州百大便利', '001-002-', '杨店长', '13967231234', '湖州市吴兴区人民路45号'),
    ('K015', '宁波三江购物', '001-001-', '朱经理', '0574-87334567', '宁波市海曙区中山西路138号'),
    ('K016', '义乌小商品城商户李氏', '001-', '李先生', '13735791234', '义乌市福田路105号'),
    ('K017', '温州家乐福', '001-001-', '秦主管', '0577-88012345', '温州市鹿城区车站大道2号'),
    ('K018', '金华万达便利', '001-002-', '许店长', '13857912345', '金华市婺城区李渔路1066号'),
    ('K019', '杭州电子科技大学食堂', '001-003-', '何师傅', '0571-86915000', '杭州市钱塘区白杨街道2号大街'),
    ('K020', '西湖区机关事务管理中心', '001-003-', '吕科长', '0571-87976000', '杭州市西湖区保俶路98号'),
    ('K021', '临安山核桃土特产店', '002-', '施老板', '13505718888', '杭州市临安区钱王街36号'),
    ('K022', '散客零售', '002-', '', '', ''),
    ('K023', '杭州大厦食品专柜', '001-001-', '葛柜长', '0571-85158888', '杭州市下城区武林广场1号'),
    # Counters that order by one sheet: their codes head its columns.
    ('A01', '武林门店专柜', '001-002-', '方柜长', '13805710001', '杭州市下城区武林路1号'),
    ('A02', '湖滨门店专柜', '001-002-', '任柜长', '13805710002', '杭州市上城区湖滨路2号'),
    ('A03', '黄龙门店专柜', '001-002-', '袁柜长', '13805710003', '杭州市西湖区黄龙路3号'),
]
# The customer a new sales bill starts with.
DEFAULT_CUSTOMER = 'K022'
MEMBERS = [('V0001', '张小雨', '金卡', '13800001111', '女'), ('V0002', '李明', '银卡', '13800002222', '男'),
           ('V0003', '王丽', '普通卡', '13800003333', '女'), ('V0004', '赵强', '金卡', '13800004444', '男'),
           ('V0005', '刘洋', '普通卡', '13800005555', '男'), ('V0006', '陈佳', '银卡', '13800006666', '女'),
           ('V0007', '周婷', '普通卡', '13800007777', '女'), ('V0008', '吴昊', '银卡', '13800008888', '男')]
CARD_TYPES = [('普通卡', 0, 98, 0), ('银卡', 0, 95, 0), ('金卡', 1, 90, 1)]
GYS_TYPES = [('001-', 'O_', '食品供应商'), ('002-', 'O_', '日化供应商'), ('003-', 'O_', '服装鞋帽厂家'),
             ('004-', 'O_', '电器数码代理'), ('005-', 'O_', '其它供应商')]
SUPPLIERS = [
    ('G001', '杭州娃哈哈食品销售有限公司', '001-', '郑经理', '0571-86032866', '杭州市上城区清泰街160号'),
    ('G002', '康师傅饮品浙江分公司', '001-', '黄主管', '0571-88765432', '杭州市钱塘区12号大街'),
    ('G003', '浙江伊利乳业经销部', '001-', '林经理', '0571-85432198', '杭州市拱墅区湖墅南路'),
    ('G004', '益海嘉里粮油杭州经销处', '001-', '高经理', '0571-89012345', '杭州市余杭区星桥街道'),
    ('G005', '宝洁日化华东代理', '002-', '罗经理', '021-62341234', '上海市静安区南京西路1266号'),
    ('G006', '纳爱斯日化浙江经销', '002-', '梁主管', '0573-84123456', '嘉兴市秀洲区洪兴西路'),
    ('G007', '杭州西子服饰厂', '003-', '宋厂长', '0571-86543210', '杭州市临平区乔司街道'),
    ('G008', '温州鹿城鞋业有限公司', '003-', '唐经理', '0577-86789012', '温州市鹿城区双屿鞋都'),
    ('G009', '浙江数码通讯器材有限公司', '004-', '韩经理', '0571-87239876', '杭州市滨江区长河路'),
    ('G010', '苏宁电器批发杭州公司', '004-', '冯经理', '0571-85178888', '杭州市上城区延安路'),
    ('G011', '得力文具浙江总代理', '005-', '董经理', '0574-63112233', '宁波市宁海县得力工业园'),
    ('G012', '杭州五金机电市场张记', '005-', '张老板', '13957112345', '杭州市上城区机场路'),
    ('G013', '汤臣倍健浙江经销商', '001-', '萧经理', '0571-86601234', '杭州市西湖区天目山路'),
    ('G014', '苏泊尔厨具杭州销售公司', '002-', '曹经理', '0571-86987654', '杭州市滨江区江晖路'),
    ('G015', '杭州顺达物流有限公司', '005-', '邓调度', '0571-86112211', '杭州市萧山区萧山经济开发区'),
    ('G020', '德清林海木业有限公司', '005-', '沈经理', '0572-84456789', '湖州市德清县武康镇'),
    # The outside workshop the shelves are partly made by.
    ('G021', '嘉善宏达家具加工厂', '005-', '陆厂长', '0573-84778899', '嘉兴市嘉善县魏塘街道'),
]
# Carriers (ItemType 4) stand among the suppliers; the delivery's carrier lookup
# offers them. Their keys were given by hand before the generator knew them.
# Settlement terms and transport of some customers: the supermarket pays 30 days
# after a bill and ships by express; the wholesaler in Xiaoshan gets 30 days'
# grace on overdue receivables before new bills are refused.
CUSTOMER_TERMS = {'K001': dict(CheckOutType=1, TransportType='快递', TransportItemBh='W001'),
                  'K010': dict(CheckoutOver=30)}
CARRIERS = [
    ('W001', '顺丰速运杭州转运中心', '005-', '何调度', '0571-95338001', '杭州市萧山区机场路8号',
     '{BB048F39-F80A-5E6B-8E3B-70A6A034A122}'),
    ('W002', '德邦物流杭州营业部', '005-', '罗经理', '0571-86778899', '杭州市拱墅区石祥路71号',
     '{FDB69238-B641-507C-9BFF-12F1F42B8777}'),
]
SUPPLIER_OF_CAT = {'001': 'G001', '002': 'G005', '003': 'G007', '004': 'G009', '005': 'G001', '006': 'G013',
                   '007': 'G012', '008': 'G011', '009': 'G020', '010': 'G020'}
for g in GOODS:
    g['GysMaster'] = SUPPLIER_OF_CAT[g['LbType_Hp'][:3]]
MADE_CODE = {g['Hpmc']: g['Hpbh'] for g in GOODS if g['LbType_Hp'] in ('009-', '010-')}
# The legs and the screws come from the hardware shop, not the timber yard.
for g in GOODS:
    if g['Hpmc'] in ('不锈钢桌腿', '螺丝配件包'):
        g['GysMaster'] = 'G012'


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
        Begindate='2026-12-14 00:00:00', EndDate='2026-12-24 00:00:00', BZ_CsMachProject='书架订单排产'), plan_guid)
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
        ItemBh='K001', Hpbh=desk, HpUnitName='张', UnitRate=1, S_SLUnit=task_qty, S_SL=task_qty, S_SLUnf=task_qty,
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
        ItemBh='G021', Ckbhto='CK01', EndDate='2026-12-22 00:00:00', BZ_CsMachining='书架委外加工'), cs_guid)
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
    # two shelves from the workshop, the varnishing sent out and received.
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
        ('PEMachining', 'GW', '2026-12-13 09:00:00', dict(ItemBh='G021', EndDate='2026-12-18 00:00:00'),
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
    production_bill('PePiecerate', 'GX', date, dict(
        Hpbh=MADE_CODE['实木书桌'], HpUnitName='张', WorkCenterBh='WC02', WorkProcBh='P02', D_WorkPiece=piece_rate,
        D_WorkTime=time_rate, BeginDate=begin, EndDate=date[:10] + ' 00:00:00', S_SLSUM=total('S_SL'),
        S_SLPassSum=total('S_SLPass'), S_SLLosesum=total('S_SLLose'), S_SLreject1Sum=total('S_SLReject1'),
        J_JEPieceSum=total('J_JEPiece'), J_JETimeSum=total('J_JETime'), J_jePaySum=total('J_JEPay')), report_guid)
    return piece_rate, time_rate


def reward_bill(month, date, remark, rewards):
    """rewards: (worker, wage item, amount)."""
    workers = {w[0]: w for w in WORKERS}
    reward_guid = gid('PeReward', month)
    production_bill('PeReward', 'JF', date, dict(Bz_PeReward=remark), reward_guid)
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
