"""What every part of the demo firm's generator shares: where the rows go, their
GUIDs, search codes and the text form of a seed row."""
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
