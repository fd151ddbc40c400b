#include "server/sql/SqlSyntax.h"

#include "server/sql/SqlError.h"

#include <algorithm>
#include <cstring>

// The batch's control of flow (IF/ELSE, WHILE, BEGIN…END, RAISERROR): SQLite
// runs single statements, so the batch becomes flags and jumps between them.
namespace sql::syntax {

size_t translateUnit(const std::vector<Token> &toks, size_t i, size_t to, Context &cx, Batch &batch,
                     const QStringList &conditions);

// Translates the statements of [from, to) one by one, each of them run only
// where all the conditions hold.
void translateBlock(const std::vector<Token> &toks, size_t from, size_t to, Context &cx, Batch &batch,
                    const QStringList &conditions)
{
    size_t i = from;
    while (i < to)
        i = translateUnit(toks, i, to, cx, batch, conditions);
}

// The statements from `first` on run where the conditions hold; a variable
// is declared for the whole batch all the same, as T-SQL scopes it.
void conditionAll(Batch &batch, size_t first, const QStringList &conditions)
{
    for (size_t k = first; k < batch.statements.size(); ++k)
        if (batch.statements[k].kind != Statement::Kind::Declare)
            batch.statements[k].conditions = conditions;
}

// The END of the BEGIN before `from`: BEGIN ... END blocks and CASE ... END
// nest inside it.
size_t blockEnd(const std::vector<Token> &toks, size_t from, size_t to)
{
    int blocks = 0, cases = 0;
    for (size_t i = from; i < to; ++i) {
        if (isWord(toks[i], "case")) {
            ++cases;
        } else if (isWord(toks[i], "begin")
                   && !(i + 1 < to && (isWord(toks[i + 1], "tran") || isWord(toks[i + 1], "transaction")))) {
            ++blocks;
        } else if (isWord(toks[i], "end")) {
            if (cases > 0)
                --cases;
            else if (blocks-- == 0)
                return i;
        }
    }
    fail(QStringLiteral("BEGIN without END"), toks[from - 1].pos);
}

// A flag of the batch (a hidden variable) set to `value` where the
// conditions hold; its name.
QString setFlag(const char *kind, std::vector<Token> value, int pos, Context &cx, Batch &batch,
                const QStringList &conditions)
{
    const QString flag = QStringLiteral("lark_%1%2").arg(QLatin1String(kind)).arg(++cx.hiddenVariables);
    std::vector<Token> assign = {tokenAt(Tk::Ident, QStringLiteral("SET"), pos), tokenAt(Tk::Variable, flag, pos),
                                 tokenAt(Tk::Op, QStringLiteral("="), pos)};
    assign.insert(assign.end(), std::make_move_iterator(value.begin()), std::make_move_iterator(value.end()));
    const size_t before = batch.statements.size();
    translateStatement({tokenAt(Tk::Ident, QStringLiteral("DECLARE"), pos), tokenAt(Tk::Variable, flag, pos),
                        tokenAt(Tk::Ident, QStringLiteral("int"), pos)},
                       cx, batch);
    translateStatement(std::move(assign), cx, batch);
    conditionAll(batch, before, conditions);
    return flag;
}

// CASE WHEN condition THEN yes ELSE no END, for the condition [from, to).
std::vector<Token> caseOf(const std::vector<Token> &toks, size_t from, size_t to, const char *yes, const char *no)
{
    const int pos = toks[from].pos;
    std::vector<Token> out = {tokenAt(Tk::Ident, QStringLiteral("CASE"), pos), tokenAt(Tk::Ident, QStringLiteral("WHEN"), pos)};
    out.insert(out.end(), toks.begin() + long(from), toks.begin() + long(to));
    out.push_back(tokenAt(Tk::Ident, QStringLiteral("THEN"), pos));
    out.push_back(tokenAt(Tk::Number, QString::fromLatin1(yes), pos));
    out.push_back(tokenAt(Tk::Ident, QStringLiteral("ELSE"), pos));
    out.push_back(tokenAt(Tk::Number, QString::fromLatin1(no), pos));
    out.push_back(tokenAt(Tk::Ident, QStringLiteral("END"), pos));
    return out;
}

// The end of the condition of the IF or WHILE at i: the statement it
// governs begins there.
size_t conditionEnd(const std::vector<Token> &toks, size_t i, size_t to)
{
    size_t end = i + 1;
    int depth = 0;
    while (end < to) {
        const Token &k = toks[end];
        depth += k.kind == Tk::LParen ? 1 : k.kind == Tk::RParen ? -1 : 0;
        if (depth == 0 && end > i + 1 && (startsStatementAt(toks, end, to) || isControlWord(k)) && !isWord(k, "end"))
            break;
        ++end;
    }
    if (end == i + 1 || end >= to)
        fail(toks[i].text.toUpper() + QStringLiteral(" without a statement"), toks[i].pos);
    return end;
}

// A statement that steers the batch: a jump (target -1 until it is known),
// RETURN or a raised error.
size_t addFlow(Statement::Kind kind, int target, int pos, Batch &batch, const QStringList &conditions)
{
    Statement st;
    st.kind = kind;
    st.target = target;
    st.position = pos;
    st.conditions = conditions;
    batch.statements.push_back(std::move(st));
    return batch.statements.size() - 1;
}

// RAISERROR's and THROW's values, each into a hidden variable of its own
// (one DECLARE, one SELECT), which the raise reads when it runs.
void raiseWithValues(Statement raise, const std::vector<std::vector<Token>> &values, Context &cx, Batch &batch,
                     const QStringList &conditions)
{
    const int pos = raise.position;
    const int first = cx.hiddenVariables + 1;
    cx.hiddenVariables += int(values.size());
    std::vector<Token> declare = {tokenAt(Tk::Ident, QStringLiteral("DECLARE"), pos)};
    std::vector<Token> assign = {tokenAt(Tk::Ident, QStringLiteral("SELECT"), pos)};
    for (size_t a = 0; a < values.size(); ++a) {
        const QString name = QStringLiteral("lark_raise%1").arg(first + int(a));
        raise.variables << name;
        if (a) {
            declare.push_back(tokenAt(Tk::Comma, QStringLiteral(","), pos));
            assign.push_back(tokenAt(Tk::Comma, QStringLiteral(","), pos));
        }
        declare.push_back(tokenAt(Tk::Variable, name, pos));
        declare.push_back(tokenAt(Tk::Ident, QStringLiteral("sql_variant"), pos));
        assign.push_back(tokenAt(Tk::Variable, name, pos));
        assign.push_back(tokenAt(Tk::Op, QStringLiteral("="), pos));
        assign.insert(assign.end(), values[a].begin(), values[a].end());
    }
    const size_t before = batch.statements.size();
    translateStatement(std::move(declare), cx, batch);
    translateStatement(std::move(assign), cx, batch);
    batch.statements.push_back(std::move(raise));
    conditionAll(batch, before, conditions);
}

// RAISERROR (message, severity, state [, argument ...]) [WITH option, ...]:
// its values go into flags of the batch, which the raise reads.
void translateRaise(const std::vector<Token> &t, Context &cx, Batch &batch, const QStringList &conditions)
{
    const int pos = t[0].pos;
    if (t.size() < 2 || t[1].kind != Tk::LParen)
        fail(QStringLiteral("RAISERROR without (message, severity, state)"), pos);
    std::vector<std::vector<Token>> args(1);
    size_t close = 2;
    for (int depth = 1; close < t.size(); ++close) {
        depth += t[close].kind == Tk::LParen ? 1 : t[close].kind == Tk::RParen ? -1 : 0;
        if (depth == 0)
            break;
        if (depth == 1 && t[close].kind == Tk::Comma)
            args.emplace_back();
        else
            args.back().push_back(t[close]);
    }
    if (close >= t.size() || args.size() < 3
        || std::any_of(args.begin(), args.end(), [](const std::vector<Token> &a) { return a.empty(); }))
        fail(QStringLiteral("RAISERROR without (message, severity, state)"), pos);
    if (args[0].size() == 1 && args[0][0].kind == Tk::Number)
        fail(QStringLiteral("RAISERROR with a message number"), args[0][0].pos);
    // WITH NOWAIT, LOG or SETERROR change nothing the client sees.
    for (size_t k = close + 1; k < t.size(); ++k) {
        const bool option = k == close + 1 ? isWord(t[k], "with")
                                           : (t[k].kind == Tk::Comma || isWord(t[k], "nowait") || isWord(t[k], "log")
                                              || isWord(t[k], "seterror"));
        if (!option)
            fail(QStringLiteral("RAISERROR option '%1'").arg(t[k].text), t[k].pos);
    }
    Statement raise;
    raise.kind = Statement::Kind::Raise;
    raise.position = pos;
    raiseWithValues(std::move(raise), args, cx, batch, conditions);
}

// THROW number, message, state: its values go into flags of the batch, as
// RAISERROR's do; THROW alone, in a CATCH block, raises the error it handles
// again.
void translateThrow(const std::vector<Token> &t, Context &cx, Batch &batch, const QStringList &conditions)
{
    const int pos = t[0].pos;
    Statement raise;
    raise.kind = Statement::Kind::Raise;
    raise.position = pos;
    raise.procedure = QStringLiteral("THROW");
    if (t.size() == 1) {
        batch.statements.push_back(std::move(raise));
        conditionAll(batch, batch.statements.size() - 1, conditions);
        return;
    }
    const auto args = splitAtCommas(t, 1, t.size());
    if (args.size() != 3 || std::any_of(args.begin(), args.end(), [](const auto &a) { return a.first == a.second; }))
        fail(QStringLiteral("THROW without number, message, state"), pos);
    std::vector<std::vector<Token>> values;
    for (const auto &[from, to] : args)
        values.emplace_back(t.begin() + long(from), t.begin() + long(to));
    raiseWithValues(std::move(raise), values, cx, batch, conditions);
}

// WHILE condition statement: the test at the top (a flag "done" and a jump
// past the loop where it is set), the statement, a jump back to the test.
size_t translateWhile(const std::vector<Token> &toks, size_t i, size_t to, Context &cx, Batch &batch,
                      const QStringList &conditions)
{
    const int pos = toks[i].pos;
    const size_t end = conditionEnd(toks, i, to);
    const QString done = setFlag("while", caseOf(toks, i + 1, end, "0", "1"), pos, cx, batch, conditions);
    const int top = int(batch.statements.size()) - 1;  // the test, run again each round
    cx.loops.push_back({top, {addFlow(Statement::Kind::Jump, -1, pos, batch, conditions + QStringList{done})}});
    const size_t next = translateUnit(toks, end, to, cx, batch, conditions);
    addFlow(Statement::Kind::Jump, top, pos, batch, conditions);
    for (size_t exit : cx.loops.back().exits)
        batch.statements[exit].target = int(batch.statements.size());
    cx.loops.pop_back();
    return next;
}

// Translates one statement, BEGIN ... END block, IF or WHILE; answers where
// the next one starts.
size_t translateUnit(const std::vector<Token> &toks, size_t i, size_t to, Context &cx, Batch &batch,
                     const QStringList &conditions)
{
    const Token &t = toks[i];
    if (t.kind == Tk::Semicolon)
        return i + 1;
    auto skipWords = [&](size_t k, std::initializer_list<const char *> words) {
        while (k < to && std::any_of(words.begin(), words.end(), [&](const char *w) { return isWord(toks[k], w); }))
            ++k;
        // A transaction's name.
        if (k < to && (toks[k].kind == Tk::Ident || toks[k].kind == Tk::Variable) && !startsStatementAt(toks, k, to)
            && !isControlWord(toks[k]))
            ++k;
        return k;
    };
    // The batch runs in a transaction of its own: one the client opens and
    // commits around its statements changes nothing but @@TRANCOUNT.
    auto count = [&](const char *change) {
        const int p = t.pos;
        const Token v = tokenAt(Tk::Variable, QString::fromLatin1(kTranCountVariable), p);
        std::vector<Token> set = {tokenAt(Tk::Ident, QStringLiteral("SET"), p), v, tokenAt(Tk::Op, QStringLiteral("="), p)};
        if (std::strcmp(change, "begin") == 0)
            set.insert(set.end(), {v, tokenAt(Tk::Op, QStringLiteral("+"), p), tokenAt(Tk::Number, QStringLiteral("1"), p)});
        else if (std::strcmp(change, "commit") == 0)
            set.insert(set.end(), {tokenAt(Tk::Ident, QStringLiteral("CASE"), p), tokenAt(Tk::Ident, QStringLiteral("WHEN"), p), v,
                                   tokenAt(Tk::Op, QStringLiteral(">"), p), tokenAt(Tk::Number, QStringLiteral("0"), p),
                                   tokenAt(Tk::Ident, QStringLiteral("THEN"), p), v, tokenAt(Tk::Op, QStringLiteral("-"), p),
                                   tokenAt(Tk::Number, QStringLiteral("1"), p), tokenAt(Tk::Ident, QStringLiteral("ELSE"), p),
                                   tokenAt(Tk::Number, QStringLiteral("0"), p), tokenAt(Tk::Ident, QStringLiteral("END"), p)});
        else
            set.push_back(tokenAt(Tk::Number, QStringLiteral("0"), p));
        const size_t before = batch.statements.size();
        translateStatement(std::move(set), cx, batch);
        conditionAll(batch, before, conditions);
    };
    if (isWord(t, "begin") && i + 1 < to && (isWord(toks[i + 1], "tran") || isWord(toks[i + 1], "transaction"))) {
        count("begin");
        return skipWords(i + 2, {});
    }
    if (isWord(t, "commit")) {
        count("commit");
        return skipWords(i + 1, {"tran", "transaction", "work"});
    }
    if (isWord(t, "rollback")) {
        addFlow(Statement::Kind::Rollback, -1, t.pos, batch, conditions);
        count("rollback");
        return skipWords(i + 1, {"tran", "transaction", "work"});
    }
    if (isWord(t, "print"))
        return statementEnd(toks, i, to);
    // "name:" marks the statement after it; GOTO name jumps there, to a
    // label before or after it.
    if (isLabelAt(toks, i, to)) {
        if (cx.labels.contains(t.text.toLower()))
            throw SqlError(QStringLiteral("The label '%1' has already been declared. Label names must be unique within a query batch or stored procedure.")
                               .arg(t.text));
        cx.labels.insert(t.text.toLower(), int(batch.statements.size()));
        return i + 2;
    }
    if (isWord(t, "goto")) {
        if (i + 1 >= to || toks[i + 1].kind != Tk::Ident || isKeyword(toks[i + 1]))
            fail(QStringLiteral("GOTO without a label"), t.pos);
        cx.gotos.emplace_back(addFlow(Statement::Kind::Jump, -1, t.pos, batch, conditions), toks[i + 1]);
        return i + 2;
    }
    // BEGIN TRY ... END TRY BEGIN CATCH ... END CATCH: a statement of the
    // TRY block that fails goes on with the CATCH block.
    if (isWord(t, "begin") && i + 1 < to && isWord(toks[i + 1], "try")) {
        const size_t tryEnd = blockEnd(toks, i + 2, to);
        if (tryEnd + 1 >= to || !isWord(toks[tryEnd + 1], "try"))
            fail(QStringLiteral("BEGIN TRY without END TRY"), t.pos);
        if (tryEnd + 3 >= to || !isWord(toks[tryEnd + 2], "begin") || !isWord(toks[tryEnd + 3], "catch"))
            throw SqlError(QStringLiteral("Incorrect syntax near 'END TRY': a TRY block must be followed by a CATCH block."));
        const size_t catchEnd = blockEnd(toks, tryEnd + 4, to);
        if (catchEnd + 1 >= to || !isWord(toks[catchEnd + 1], "catch"))
            fail(QStringLiteral("BEGIN CATCH without END CATCH"), toks[tryEnd + 2].pos);
        const size_t opened = addFlow(Statement::Kind::Try, -1, t.pos, batch, conditions);
        translateBlock(toks, i + 2, tryEnd, cx, batch, conditions);
        const size_t closed = addFlow(Statement::Kind::TryEnd, -1, toks[tryEnd].pos, batch, conditions);
        batch.statements[opened].target = int(batch.statements.size());
        translateBlock(toks, tryEnd + 4, catchEnd, cx, batch, conditions);
        addFlow(Statement::Kind::CatchEnd, -1, toks[catchEnd].pos, batch, conditions);
        batch.statements[closed].target = int(batch.statements.size());
        return catchEnd + 2;
    }
    if (isWord(t, "begin")) {
        const size_t end = blockEnd(toks, i + 1, to);
        translateBlock(toks, i + 1, end, cx, batch, conditions);
        return end + 1;
    }
    if (isWord(t, "else") || isWord(t, "end"))
        fail(t.text.toUpper() + QStringLiteral(" without IF or BEGIN"), t.pos);
    if (isWord(t, "while"))
        return translateWhile(toks, i, to, cx, batch, conditions);
    if (isWord(t, "break") || isWord(t, "continue")) {
        if (cx.loops.empty())
            fail(t.text.toUpper() + QStringLiteral(" outside WHILE"), t.pos);
        if (isWord(t, "break"))
            cx.loops.back().exits.push_back(addFlow(Statement::Kind::Jump, -1, t.pos, batch, conditions));
        else
            addFlow(Statement::Kind::Jump, cx.loops.back().top, t.pos, batch, conditions);
        return i + 1;
    }
    // RETURN [value]: the batch ends here; a batch has no caller for the value.
    if (isWord(t, "return")) {
        addFlow(Statement::Kind::Return, -1, t.pos, batch, conditions);
        return statementEnd(toks, i, to);
    }
    if (isWord(t, "throw")) {
        const size_t end = statementEnd(toks, i, to);
        translateThrow(std::vector<Token>(toks.begin() + long(i), toks.begin() + long(end)), cx, batch, conditions);
        return end;
    }
    if (isWord(t, "raiserror")) {
        const size_t end = statementEnd(toks, i, to);
        translateRaise(std::vector<Token>(toks.begin() + long(i), toks.begin() + long(end)), cx, batch, conditions);
        return end;
    }
    if (isWord(t, "if")) {
        const size_t end = conditionEnd(toks, i, to);
        // The condition is read once, into a flag of the batch.
        const QString holds = setFlag("if", caseOf(toks, i + 1, end, "1", "0"), t.pos, cx, batch, conditions);
        size_t next = translateUnit(toks, end, to, cx, batch, conditions + QStringList{holds});
        while (next < to && toks[next].kind == Tk::Semicolon)
            ++next;
        if (next < to && isWord(toks[next], "else")) {
            const int p = toks[next].pos;
            const QString otherwise = setFlag("if",
                                              {tokenAt(Tk::Number, QStringLiteral("1"), p), tokenAt(Tk::Op, QStringLiteral("-"), p),
                                               tokenAt(Tk::Variable, holds, p)},
                                              p, cx, batch, conditions);
            next = translateUnit(toks, next + 1, to, cx, batch, conditions + QStringList{otherwise});
        }
        return next;
    }
    const size_t end = statementEnd(toks, i, to);
    const size_t before = batch.statements.size();
    translateStatement(std::vector<Token>(toks.begin() + long(i), toks.begin() + long(end)), cx, batch);
    conditionAll(batch, before, conditions);
    return end;
}

}  // namespace sql::syntax
