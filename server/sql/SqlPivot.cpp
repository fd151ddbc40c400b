#include "server/sql/SqlSyntax.h"

// PIVOT and UNPIVOT of a derived table, which SQLite lacks, as the grouped
// query and the union SQL Server reads them as:
//
//   FROM (SELECT g, c, v FROM t) s PIVOT (SUM(v) FOR c IN ([a], [b])) p
//   FROM (SELECT g, SUM(CASE WHEN c = 'a' THEN v END) AS "a", SUM(CASE WHEN
//         c = 'b' THEN v END) AS "b" FROM (SELECT g, c, v FROM t) s GROUP BY g) p
//
//   FROM (SELECT g, a, b FROM t) s UNPIVOT (v FOR c IN (a, b)) u
//   FROM (SELECT g, 'a' AS c, a AS v FROM (...) s WHERE a IS NOT NULL
//         UNION ALL SELECT g, 'b', b FROM (...) s WHERE b IS NOT NULL) u
//
// The columns the rows are grouped by (or carried) are the derived table's
// others, so its select list must name each of them.
namespace sql::syntax {

namespace {

bool isName(const Node &n) { return !n.group && (n.tok.kind == Tk::Ident || n.tok.kind == Tk::Quoted) && !isKeyword(n.tok); }

Node comma() { return synth(Tk::Comma, QStringLiteral(",")); }

// A value of the IN list as the pivoted column holds it: a number, or a text.
Node pivotValue(const QString &name)
{
    bool number = false;
    name.toDouble(&number);
    return synth(number ? Tk::Number : Tk::String, name);
}

}  // namespace

void rewritePivots(std::vector<Node> &nodes)
{
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        const bool pivot = !nodes[i].group && isWord(nodes[i].tok, "pivot");
        const bool unpivot = !nodes[i].group && isWord(nodes[i].tok, "unpivot");
        if ((!pivot && !unpivot) || !nodes[i + 1].group || nodes[i + 1].caseBlock)
            continue;
        const Token at = nodes[i].tok;
        const QString what = at.text.toUpper();
        // The source: (SELECT ...) [AS] s before the operator.
        size_t source = i;
        if (source > 0 && isName(nodes[source - 1]))
            --source;
        if (source > 0 && !nodes[source - 1].group && isWord(nodes[source - 1].tok, "as"))
            --source;
        if (source == 0 || source == i || !nodes[source - 1].group || nodes[source - 1].kids.empty()
            || !isWord(nodes[source - 1].kids[0].tok, "select"))
            fail(what + QStringLiteral(" of other than a derived table (SELECT ...) alias"), at.pos);
        --source;
        const std::vector<Node> &query = nodes[source].kids;
        const QStringList columns = selectListNames(query);
        if (columns.isEmpty())
            fail(what + QStringLiteral(" of a derived table whose columns are not all named"), at.pos);
        // The operator's own alias after it.
        size_t alias = i + 2;
        if (alias < nodes.size() && !nodes[alias].group && isWord(nodes[alias].tok, "as"))
            ++alias;
        if (alias >= nodes.size() || !isName(nodes[alias]))
            fail(what + QStringLiteral(" without an alias"), at.pos);
        // (agg(v) | v) FOR c IN (values)
        const auto &clause = nodes[i + 1].kids;
        size_t forAt = 0;
        while (forAt < clause.size() && !(!clause[forAt].group && isWord(clause[forAt].tok, "for")))
            ++forAt;
        if (forAt + 4 != clause.size() || !isName(clause[forAt + 1]) || clause[forAt + 2].group
            || !isWord(clause[forAt + 2].tok, "in") || !clause[forAt + 3].group)
            fail(what + QStringLiteral(" other than (... FOR column IN (values))"), at.pos);
        const QString forColumn = clause[forAt + 1].tok.text;
        QStringList values;
        for (const auto &v : splitArgs(clause[forAt + 3].kids)) {
            if (v.size() != 1 || v[0].group || (v[0].tok.kind != Tk::Ident && v[0].tok.kind != Tk::Quoted))
                fail(what + QStringLiteral(" IN list of other than names"), at.pos);
            values << v[0].tok.text;
        }
        if (values.isEmpty())
            fail(what + QStringLiteral(" IN list without names"), at.pos);
        const Node sourceGroup = nodes[source];
        const std::vector<Node> sourceAlias(nodes.begin() + long(source) + 1, nodes.begin() + long(i));
        auto fromSource = [&](std::vector<Node> &out) {
            out.push_back(word(QStringLiteral("FROM")));
            out.push_back(sourceGroup);
            out.insert(out.end(), sourceAlias.begin(), sourceAlias.end());
        };
        std::vector<Node> body;
        if (pivot) {
            // agg ( value )
            if (forAt != 2 || clause[0].group || clause[0].tok.kind != Tk::Ident || !clause[1].group || clause[1].caseBlock)
                fail(QStringLiteral("PIVOT other than (aggregate(column) FOR ...)"), at.pos);
            const Node aggregate = clause[0];
            const std::vector<Node> value = clause[1].kids;
            if (value.size() != 1 || !isName(value[0]))
                fail(QStringLiteral("PIVOT of other than a column"), at.pos);
            QStringList groups;
            for (const QString &c : columns)
                if (c.compare(forColumn, Qt::CaseInsensitive) != 0 && c.compare(value[0].tok.text, Qt::CaseInsensitive) != 0)
                    groups << c;
            body.push_back(word(QStringLiteral("SELECT")));
            for (const QString &g : groups) {
                body.push_back(synth(Tk::Quoted, g));
                body.push_back(comma());
            }
            for (qsizetype v = 0; v < values.size(); ++v) {
                if (v)
                    body.push_back(comma());
                std::vector<Node> when = {word(QStringLiteral("WHEN")), synth(Tk::Quoted, forColumn), synth(Tk::Op, QStringLiteral("=")),
                                          pivotValue(values[v]), word(QStringLiteral("THEN")), value[0]};
                Node caseNode = groupOf({}, std::move(when));
                caseNode.caseBlock = true;
                caseNode.tok = tokenAt(Tk::Ident, QStringLiteral("CASE"), at.pos);
                body.push_back(aggregate);
                body.push_back(groupOf({}, {caseNode}));
                body.push_back(word(QStringLiteral("AS")));
                body.push_back(synth(Tk::Quoted, values[v]));
            }
            fromSource(body);
            if (!groups.isEmpty()) {
                body.push_back(word(QStringLiteral("GROUP")));
                body.push_back(word(QStringLiteral("BY")));
                for (qsizetype g = 0; g < groups.size(); ++g) {
                    if (g)
                        body.push_back(comma());
                    body.push_back(synth(Tk::Quoted, groups[g]));
                }
            }
        } else {
            if (forAt != 1 || !isName(clause[0]))
                fail(QStringLiteral("UNPIVOT other than (column FOR column IN (...))"), at.pos);
            const QString valueColumn = clause[0].tok.text;
            QStringList carried;
            for (const QString &c : columns)
                if (!values.contains(c, Qt::CaseInsensitive))
                    carried << c;
            for (qsizetype v = 0; v < values.size(); ++v) {
                if (v) {
                    body.push_back(word(QStringLiteral("UNION")));
                    body.push_back(word(QStringLiteral("ALL")));
                }
                body.push_back(word(QStringLiteral("SELECT")));
                for (const QString &c : carried) {
                    body.push_back(synth(Tk::Quoted, c));
                    body.push_back(comma());
                }
                body.push_back(synth(Tk::String, values[v]));
                if (!v) {
                    body.push_back(word(QStringLiteral("AS")));
                    body.push_back(synth(Tk::Quoted, forColumn));
                }
                body.push_back(comma());
                body.push_back(synth(Tk::Quoted, values[v]));
                if (!v) {
                    body.push_back(word(QStringLiteral("AS")));
                    body.push_back(synth(Tk::Quoted, valueColumn));
                }
                fromSource(body);
                body.push_back(word(QStringLiteral("WHERE")));
                body.push_back(synth(Tk::Quoted, values[v]));
                body.push_back(word(QStringLiteral("IS")));
                body.push_back(word(QStringLiteral("NOT")));
                body.push_back(word(QStringLiteral("NULL")));
            }
        }
        nodes.erase(nodes.begin() + long(source), nodes.begin() + long(i) + 2);
        nodes.insert(nodes.begin() + long(source), groupOf({}, std::move(body)));
        i = source;
    }
}

}  // namespace sql::syntax
