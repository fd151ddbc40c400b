/*
 * Runs a batch as a small interpreter: an index walks the flat statement list, jumps rewrite that
 * index, and statements that need the caller are handed out one at a time. The caller loops on
 * next(), runs what it gets and reports back through ran() or catchError(). For an OPEN it runs
 * the query from cursorQuery() and gives the rows to open() before it calls next() again, as a
 * later FETCH reads only those stored rows. Conditions, @@ values, error values and the batch's
 * own variables all live in one hash, so steering and data share the same names.
 */
#include "server/sql/SqlFlow.h"

#include "server/sql/SqlError.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <utility>
#include <cstdio>

namespace sql {

namespace {
// Read once for each BatchFlow, as the constructor's default argument, so a change reaches only
// batches begun later.
std::atomic<int> g_loopLimit{1000000};
}  // namespace

void setLoopLimit(int rounds)
{
    // A negative limit becomes 0, which switches the check in next() off.
    g_loopLimit = std::max(0, rounds);
}

int loopLimit()
{
    return g_loopLimit;
}

// Only a reference to the batch is kept: it must outlive this object, since next() answers
// pointers into it and cursors point at their declaring statements.
BatchFlow::BatchFlow(const Batch &batch, int loopLimit) : m_batch(batch), m_loopLimit(loopLimit)
{
    // No FETCH has found a row yet.
    variables.insert(QString::fromLatin1(kFetchStatusVariable), db::Variant(-1));
    variables.insert(QString::fromLatin1(kDateFirstVariable), db::Variant(7));
    variables.insert(QString::fromLatin1(kTranCountVariable), db::Variant(0));
    variables.insert(QString::fromLatin1(kRowsVariable), db::Variant(0));
    variables.insert(QString::fromLatin1(kLastErrorVariable), db::Variant(0));
    // Null means that no error is being handled; raise() relies on it to refuse a THROW without
    // parameters outside a CATCH block.
    for (const char *v : {kErrorMessageVariable, kErrorNumberVariable, kErrorSeverityVariable, kErrorStateVariable, kErrorLineVariable})
        variables.insert(QString::fromLatin1(v), db::Variant());
}

bool BatchFlow::holds(const QStringList &conditions) const
{
    // A condition is the name of a variable that holds its result. An empty list holds, so a
    // statement without conditions always runs.
    return std::all_of(conditions.begin(), conditions.end(), [&](const QString &v) { return variables.value(v).toBool(); });
}

const Statement *BatchFlow::next()
{
    const std::vector<Statement> &all = m_batch.statements;
    while (m_next < all.size()) {
        // The index moves on before the statement runs, so the cases below can overwrite it to
        // jump. m_current stays on this statement, which lets catchError() place an error thrown
        // from here as well as one from the caller.
        const size_t at = m_next++;
        m_current = at;
        const Statement &st = all[at];
        // A statement of an IF runs where its conditions hold.
        if (!holds(st.conditions))
            continue;
        switch (st.kind) {
        case Statement::Kind::NoOp: break;
        case Statement::Kind::Declare:
            // A variable keeps its value through the rounds of a loop that
            // declares it, as T-SQL declares it once for the batch.
            for (const QString &v : st.variables)
                if (!variables.contains(v))
                    variables.insert(v, db::Variant());
            break;
        case Statement::Kind::Jump:
            // Only a jump backwards or to itself counts as a round, and the count is never reset:
            // two loops of 600000 rounds each exceed a limit of 1000000 together. catchError()
            // knows this error by the first words of its text, so the two must change together.
            if (size_t(st.target) <= at && m_loopLimit > 0 && ++m_rounds > m_loopLimit)
                throw SqlError(QStringLiteral("WHILE stopped after %1 rounds, the server's limit for a batch (statement at position %2)")
                                   .arg(m_loopLimit)
                                   .arg(st.position));
            m_next = size_t(st.target);
            break;
        case Statement::Kind::Raise: raise(st); break;
        case Statement::Kind::Try: {
            // The TRY block ends at its TryEnd, the statement before its CATCH block.
            TryBlock block;
            // A Try at 4 with target 9 covers statements 5 to 8: 8 is its TryEnd and 9 starts the
            // handler. Both ends are compared strictly, so neither the Try nor the handler counts
            // as inside.
            block.first = at;
            block.handler = size_t(st.target);
            block.end = block.handler;
            m_tries.push_back(block);
            break;
        }
        case Statement::Kind::TryEnd:
            // A block left by a jump may still be on top. It does not hold this TryEnd, so it is
            // not popped here; catchError() drops such entries by position.
            if (!m_tries.empty() && m_tries.back().first < at && at < m_tries.back().end)
                m_tries.pop_back();
            // Reached without an error, so control jumps instead of falling into the CATCH block
            // that follows.
            m_next = size_t(st.target);
            break;
        case Statement::Kind::CatchEnd:
            for (const char *v : {kErrorMessageVariable, kErrorNumberVariable, kErrorSeverityVariable, kErrorStateVariable, kErrorLineVariable})
                variables.insert(QString::fromLatin1(v), db::Variant());
            break;
        case Statement::Kind::Return: m_next = all.size(); break;
        case Statement::Kind::Cursor: {
            // DECLARE CURSOR runs where it stands, so a second one of the
            // same name before DEALLOCATE fails; SET @c = CURSOR gives the
            // variable a new cursor in place of the one it had.
            const QString key = st.cursor.toLower();
            if (!key.startsWith(u'@') && m_cursors.contains(key))
                throw SqlError(QStringLiteral("A cursor with the name '%1' already exists.").arg(st.cursor));
            Cursor c;
            c.declared = &st;
            // Inserting under an existing key replaces that cursor along with its rows, which is
            // what SET on a cursor variable needs.
            m_cursors.insert(key, std::move(c));
            break;
        }
        case Statement::Kind::Open:
            if (cursorOf(st).open)
                throw SqlError(QStringLiteral("The cursor is already open."));
            // The cursor is not marked open yet: open() does that once the caller has the rows, so
            // a query that fails leaves it closed.
            return &st;
        case Statement::Kind::Fetch: fetch(st); break;
        case Statement::Kind::Close: {
            Cursor &c = cursorOf(st);
            if (!c.open)
                throw SqlError(QStringLiteral("Cursor is not open."));
            // The declaration stays, so the cursor can be opened again and its query run anew.
            c.open = false;
            c.rows.clear();
            c.at = -1;
            break;
        }
        case Statement::Kind::Deallocate:
            // Called for its error alone: removing an unknown name from the hash would pass
            // unnoticed.
            cursorOf(st);
            m_cursors.remove(st.cursor.toLower());
            break;
        default: return &st;
        }
    }
    return nullptr;
}

bool BatchFlow::inTry() const
{
    // Checked by position, not by whether the list is empty, because blocks left by a jump can
    // linger in it.
    return std::any_of(m_tries.begin(), m_tries.end(), [&](const TryBlock &b) { return b.first < m_current && m_current < b.end; });
}

void BatchFlow::ran()
{
    // Statements that next() runs itself leave this value as it was.
    variables.insert(QString::fromLatin1(kLastErrorVariable), db::Variant(0));
}

// SQL Server's number of the errors the server raises in its words.
static int errorNumber(const SqlError &error)
{
    if (error.code() != SqlError::General)
        return int(error.code());
    // The first match wins, so longer texts stand before their shorter beginnings: a failed date
    // conversion must give 241, not the 245 of plain "Conversion failed". Rewording an error where
    // it is raised changes the number found here.
    static const std::pair<const char *, int> known[] = {
        {"Conversion failed when converting date", 241}, {"Conversion failed when converting from a character string", 8169},
        {"Error converting data type", 8114}, {"Cannot convert a char value to money", 235},
        {"Conversion failed", 245}, {"Divide by zero", 8134}, {"Subquery returned more than 1 value", 512},
        {"Arithmetic overflow", 8115}, {"Invalid length parameter", 537}, {"String or binary data would be truncated", 8152}};
    for (const auto &[text, number] : known)
        if (error.message().startsWith(QLatin1String(text)))
            return number;
    return 50000;
}

// Turns an error into a jump to the innermost CATCH block around m_current. On false the variables
// and the next index are untouched, and the error remains the caller's to report.
bool BatchFlow::catchError(const SqlError &error)
{
    // A TRY block left by a jump (BREAK, GOTO) holds no more.
    while (!m_tries.empty() && !(m_tries.back().first < m_current && m_current < m_tries.back().end))
        m_tries.pop_back();
    if (m_tries.empty())
        return false;
    // The loop limit guards the server: no CATCH block turns it aside.
    if (error.message().startsWith(QLatin1String("WHILE stopped after")))
        return false;
    QString message = error.message();
    // Wrapping an empty text gives the length of the user-message mark, which is then cut from the
    // front.
    if (SqlError::isUserMessageText(message))
        message = message.mid(SqlError::userMessageText(QString()).size());
    // ERROR_MESSAGE() shows the bare text: "Divide by zero error encountered. (statement at
    // position 42)" loses its bracketed end.
    message.remove(QRegularExpression(QStringLiteral("\\s*(SQL Error Code: \\d+\\s*)?(\\(statement at position \\d+\\))?\\s*$")));
    const int number = errorNumber(error);
    variables.insert(QString::fromLatin1(kErrorMessageVariable), db::Variant(message));
    variables.insert(QString::fromLatin1(kErrorNumberVariable), db::Variant(number));
    // Severity and state are the same for every caught error, as raise() passes neither on.
    variables.insert(QString::fromLatin1(kErrorSeverityVariable), db::Variant(16));
    variables.insert(QString::fromLatin1(kErrorStateVariable), db::Variant(1));
    variables.insert(QString::fromLatin1(kErrorLineVariable), db::Variant(m_batch.statements[m_current].line));
    variables.insert(QString::fromLatin1(kLastErrorVariable), db::Variant(number));
    // The block is removed before its handler runs, so an error inside the CATCH goes to the next
    // TRY block outside it.
    m_next = m_tries.back().handler;
    m_tries.pop_back();
    return true;
}

const BatchFlow::Cursor &BatchFlow::cursorOf(const Statement &st) const
{
    const auto it = m_cursors.constFind(st.cursor.toLower());
    if (it != m_cursors.constEnd())
        return *it;
    if (st.cursor.startsWith(u'@'))
        throw SqlError(QStringLiteral("The variable '%1' does not currently have a cursor allocated to it.").arg(st.cursor));
    throw SqlError(QStringLiteral("A cursor with the name '%1' does not exist.").arg(st.cursor));
}

BatchFlow::Cursor &BatchFlow::cursorOf(const Statement &st)
{
    // Shares the lookup and its two errors with the const overload; the object itself is not const
    // here, so the cast is allowed.
    return const_cast<Cursor &>(std::as_const(*this).cursorOf(st));
}

const Statement &BatchFlow::cursorQuery(const Statement &open) const
{
    return *cursorOf(open).declared;
}

// The column count comes separately because an empty result has no row to count, yet FETCH still
// checks its INTO list. Each row must hold at least that many values, as fetch() indexes them
// unchecked.
void BatchFlow::open(const Statement &open, std::vector<std::vector<db::Variant>> rows, int columns)
{
    Cursor &c = cursorOf(open);
    c.open = true;
    c.rows = std::move(rows);
    c.columns = columns;
    c.at = -1;
}

// FETCH moves the cursor and, where it lands on a row, sets the variables of
// INTO from it; @@FETCH_STATUS tells which (0 a row, -1 none). Off either end
// the cursor waits before the first row or past the last, as SQL Server's does.
void BatchFlow::fetch(const Statement &st)
{
    Cursor &c = cursorOf(st);
    if (!c.open)
        throw SqlError(QStringLiteral("Cursor is not open."));
    if (!c.declared->scroll && st.fetch != u"NEXT")
        throw SqlError(QStringLiteral("fetch: The fetch type %1 cannot be used with forward only cursors.").arg(st.fetch));
    if (st.variables.size() != c.columns)
        throw SqlError(QStringLiteral("Cursorfetch: The number of variables declared in the INTO list must match that of selected columns."));
    auto declared = [&](const QString &v) {
        if (!variables.contains(v))
            throw SqlError(QStringLiteral("Must declare the scalar variable \"@%1\"").arg(v));
    };
    // All names are checked before the cursor moves: a failed FETCH changes nothing, and no
    // undeclared variable is created by the inserts below.
    for (const QString &v : st.variables)
        declared(v);
    qint64 count = 0;
    if (st.fetchCount.isBind) {
        declared(st.fetchCount.bind.variable);
        count = variables.value(st.fetchCount.bind.variable).toInt64();
    } else {
        count = st.fetchCount.literal.toInt64();
    }
    const qint64 n = qint64(c.rows.size());
    qint64 to = c.at + 1;
    // Positions count from 0, and NEXT is the default set above. With 5 rows, ABSOLUTE 2 goes to
    // 1, ABSOLUTE -1 to 4 and ABSOLUTE 0 to -1, before the first; RELATIVE 0 reads the same row
    // again.
    if (st.fetch == u"PRIOR")
        to = c.at - 1;
    else if (st.fetch == u"FIRST")
        to = 0;
    else if (st.fetch == u"LAST")
        to = n - 1;
    else if (st.fetch == u"ABSOLUTE")
        to = count > 0 ? count - 1 : count < 0 ? n + count : -1;
    else if (st.fetch == u"RELATIVE")
        to = c.at + count;
    const bool found = to >= 0 && to < n;
    // Clamped to one step off either end, so after running past the last row any number of times,
    // PRIOR still lands on the last row.
    c.at = found ? to : to < 0 ? -1 : n;
    variables.insert(QString::fromLatin1(kFetchStatusVariable), db::Variant(found ? 0 : -1));
    variables.insert(QString::fromLatin1(kRowsVariable), db::Variant(found ? 1 : 0));
    // The INTO variables keep their former values when there is no row.
    if (!found)
        return;
    const std::vector<db::Variant> &row = c.rows[size_t(c.at)];
    for (qsizetype i = 0; i < st.variables.size(); ++i)
        variables.insert(st.variables[i], row[size_t(i)]);
}

// Severity 10 and less is a message for the log; 11 and more an error that
// fails the call with its text, as a business rule's does.
void BatchFlow::raise(const Statement &st) const
{
    // Operands are variable names by position: THROW has number, then message; RAISERROR has text,
    // then severity, with the format's arguments from index 3 on.
    if (st.procedure == u"THROW") {
        if (st.variables.isEmpty()) {
            // THROW alone raises again the error its CATCH block handles.
            const db::Variant message = variables.value(QString::fromLatin1(kErrorMessageVariable));
            if (message.isNull())
                throw SqlError(QStringLiteral("The THROW statement without parameters is only allowed inside a CATCH block."));
            // The number travels as the error's code, so an outer CATCH block reads the same one.
            throw SqlError(message.toString(),
                           SqlError::Code(variables.value(QString::fromLatin1(kErrorNumberVariable)).toInt()));
        }
        const db::Variant number = variables.value(st.variables.value(0));
        // Compared as a double, so 2147483648 is refused instead of wrapping round in an int.
        const double n = number.toDouble();
        if (number.isNull() || n < 50000 || n > 2147483647.0)
            throw SqlError(QStringLiteral("Error number %1 in the THROW statement is outside the valid range. Specify an error "
                                          "number in the valid range of 50000 to 2147483647.")
                               .arg(number.toString()));
        throw SqlError(variables.value(st.variables.value(1)).toString(), SqlError::Code(qint64(n)));
    }
    const db::Variant severity = variables.value(st.variables.value(1));
    if (severity.toInt() < 11)
        return;
    std::vector<db::Variant> args;
    for (qsizetype i = 3; i < st.variables.size(); ++i)
        args.push_back(variables.value(st.variables[i]));
    throw SqlError::userMessage(raisedMessage(variables.value(st.variables.value(0)).toString(), args));
}

QString raisedMessage(const QString &format, const std::vector<db::Variant> &args)
{
    QString out;
    size_t nextArg = 0;
    auto take = [&]() -> db::Variant { return nextArg < args.size() ? args[nextArg++] : db::Variant(); };
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (format[i] != u'%') {
            out += format[i];
            continue;
        }
        // A plain percent sign must be doubled: in "50% off" the blank is a flag and the "o" a
        // type, so it reads as a placeholder.
        if (i + 1 < n && format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        qsizetype k = i + 1;
        QString flags;
        while (k < n && QStringView(u"-+0# ").contains(format[k]))
            flags += format[k++];
        // Answers -1 where no number is written, which differs from a written 0. A '*' uses up an
        // argument ahead of the value: "%*d" with 6 and 42 gives 42 padded to six places.
        auto number = [&]() {
            if (k < n && format[k] == u'*') {
                ++k;
                return take().toInt();
            }
            int v = -1;
            while (k < n && format[k].isDigit())
                v = std::max(v, 0) * 10 + format[k++].digitValue();
            return v;
        };
        // Width and precision stop at 400 so that a number with its sign or prefix fits the
        // 512-byte buffer below.
        const int width = std::min(number(), 400);
        int precision = -1;
        if (k < n && format[k] == u'.') {
            ++k;
            precision = std::min(std::max(number(), 0), 400);
        }
        while (k < n && (format[k] == u'h' || format[k] == u'l'))
            ++k;
        const QChar type = k < n ? format[k] : QChar();
        // Copies up to the character that did not fit and lets the main loop read that one again,
        // so a '%' there can still start a placeholder.
        if (!QStringView(u"diuoxXs").contains(type) || type.isNull()) {
            // Not a placeholder: the text stays as written.
            out += format.mid(i, k - i);
            i = k - 1;
            continue;
        }
        i = k;
        const db::Variant v = take();
        QString piece;
        if (v.isNull()) {
            piece = QStringLiteral("(null)");
        } else if (type == u's') {
            piece = v.toString();
            if (precision >= 0)
                piece.truncate(precision);
        } else {
            // The conversion is rebuilt from the parsed parts alone, "%05d" becoming "%05lld"; the
            // "ll" must match the 64-bit value passed, or snprintf would read its argument
            // wrongly.
            QByteArray conversion = "%" + flags.toLatin1();
            if (width >= 0)
                conversion += QByteArray::number(width);
            if (precision >= 0)
                conversion += "." + QByteArray::number(precision);
            conversion += "ll";
            conversion += char(type.toLatin1());
            char buffer[512];
            const qint64 value = v.toInt64();
            if (type == u'd' || type == u'i')
                std::snprintf(buffer, sizeof buffer, conversion.constData(), static_cast<long long>(value));
            else
                std::snprintf(buffer, sizeof buffer, conversion.constData(), static_cast<unsigned long long>(value));
            // snprintf has already padded the number, so it skips the padding below, which serves
            // texts and "(null)".
            out += QString::fromLatin1(buffer);
            continue;
        }
        // "%-5s" with "ab" gives "ab" and three blanks; without the '-' the blanks come first.
        if (width > piece.size())
            piece = flags.contains(u'-') ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}

}  // namespace sql
