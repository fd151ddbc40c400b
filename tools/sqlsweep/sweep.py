#!/usr/bin/env python3
"""Lists the SQL texts quoted in Markdown notes (double-quoted texts that
begin like a statement) and which of them the server's SQL corpus does not
run yet.

    python3 tools/sqlsweep/sweep.py DOC.md... [--corpus tests/server/corpus]
        [--missing] [--kind whole|built|format] [--tsv]

A text is "whole" when it is quoted on its own, "built" when it is joined with
"+" to other parts (a fragment the window completes), "format" when it carries
%s/%d markers filled in at run time. A text counts as covered when its
normalised form (case, blanks, square brackets) appears in some corpus case;
a format text when some case fills its markers.
"""
import argparse
import pathlib
import re
import sys

SQL_START = re.compile(
    r"^\s*(select\b|insert\s+into\b|update\s+\w+\s+set\b|delete\s+from\b|exec\s|execute\s|truncate\s|declare\s|if\s+(not\s+)?exists|with\s+\w+\s+as)",
    re.I)
HEADING = re.compile(r"^#\s+([^:]+)")


def quoted(line):
    """Yields (start, end, text) of the double-quoted strings of a line."""
    i = 0
    n = len(line)
    while i < n:
        if line[i] != '"':
            i += 1
            continue
        j = i + 1
        buf = []
        while j < n and line[j] != '"':
            if line[j] == '\\' and j + 1 < n and line[j + 1] == '"':
                buf.append('"')
                j += 2
                continue
            buf.append(line[j])
            j += 1
        if j >= n:
            return
        yield i, j + 1, "".join(buf)
        i = j + 1


def norm(text):
    t = text.replace("\\r\\n", " ").lower().replace("[", "").replace("]", "")
    return re.sub(r"\s+", " ", t).strip()


def load_corpus(folder):
    texts = []
    for path in sorted(pathlib.Path(folder).glob("*.txt")):
        sql = []
        inside = False
        for line in path.read_text(encoding="utf-8").splitlines():
            if line.startswith("== "):
                if sql:
                    texts.append(norm("\n".join(sql)))
                sql, inside = [], True
                continue
            if line.startswith(">>"):
                if sql:
                    texts.append(norm("\n".join(sql)))
                sql, inside = [], False
                continue
            if inside:
                sql.append(line)
        if sql:
            texts.append(norm("\n".join(sql)))
    return texts


def sweep(paths):
    found = []
    for path in paths:
        section = "?"
        for no, line in enumerate(pathlib.Path(path).read_text(encoding="utf-8").splitlines(), 1):
            m = HEADING.match(line)
            if m:
                section = m.group(1).strip()
                continue
            for start, end, text in quoted(line):
                if not SQL_START.match(text):
                    continue
                before = line[:start].rstrip()
                after = line[end:].lstrip()
                if before.endswith("+") or after.startswith("+"):
                    kind = "built"
                elif re.search(r"%[sdf]|%\d", text):
                    kind = "format"
                else:
                    kind = "whole"
                found.append({"doc": pathlib.Path(path).name, "line": no, "section": section,
                              "kind": kind, "text": text})
    return found


def placeholder(name):
    n = name.lower()
    if "guid" in n or "keyfield" in n:
        return "{00000000-0000-0000-0000-000000000000}"
    if "date" in n:
        return "2026-12-01"
    return ""


def write_cases(path, texts):
    """Corpus cases of the texts: markers bound by occurrence to placeholder
    values, anything but a SELECT run as a command. For a first run: the real
    cases get values that find rows and the columns the window reads."""
    with open(path, "w", encoding="utf-8") as out:
        for t in texts:
            sql = t["text"].replace("\\r\\n", "\n")
            names = re.findall(r"(?<![:\w]):([A-Za-z_]\w*)", re.sub(r"'[^']*'", "''", sql))
            out.write(f'== {t["doc"]}:{t["line"]}\n{sql.rstrip()}\n')
            if names:
                out.write(">> params: " + "|".join(placeholder(n) for n in names) + "\n")
            if not re.match(r"\s*select\b", sql, re.I):
                out.write(">> exec\n")
            out.write("\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("docs", nargs="+")
    ap.add_argument("--corpus", default=str(pathlib.Path(__file__).resolve().parents[2] / "tests/server/corpus"))
    ap.add_argument("--missing", action="store_true", help="only texts no corpus case covers")
    ap.add_argument("--kind", choices=["whole", "built", "format"])
    ap.add_argument("--tsv", action="store_true")
    ap.add_argument("--cases", metavar="FILE",
                    help="also write the chosen texts as corpus cases with placeholder parameters")
    args = ap.parse_args()

    cases = []
    corpus = load_corpus(args.corpus)
    blob = "\n".join(corpus)
    seen = set()
    counts = {}
    for t in sweep(args.docs):
        key = norm(t["text"])
        if key in seen:
            continue
        seen.add(key)
        if t["kind"] == "format":
            pattern = re.escape(key).replace("%s", ".*?").replace("%d", "[0-9]+")
            covered = re.search(pattern, blob) is not None
        else:
            covered = key in blob
        c = counts.setdefault(t["kind"], [0, 0])
        c[0] += 1
        c[1] += covered
        if args.kind and t["kind"] != args.kind:
            continue
        if args.missing and covered:
            continue
        cases.append(t)
        if args.tsv:
            print("\t".join([t["doc"], str(t["line"]), t["section"], t["kind"], "yes" if covered else "no", t["text"]]))
        else:
            print(f'{t["doc"]}:{t["line"]} [{t["section"]}] {t["kind"]} {"covered" if covered else "MISSING"}\n    {t["text"]}')
    if args.cases:
        write_cases(args.cases, cases)
    for kind, (total, covered) in sorted(counts.items()):
        print(f"{kind}: {total} distinct texts, {covered} in the corpus", file=sys.stderr)


if __name__ == "__main__":
    main()
