#pragma once

#include "server/sql/SqlTranslator.h"

namespace sql {
class SqlError;
}

#include <QHash>

#include <vector>

namespace sql {

// How many rounds the loops of one batch may go in all before the call fails
// (0: no limit): a loop that never ends would otherwise hold its connection,
// and the account set's writers, until the call's time limit.
void setLoopLimit(int rounds);
int loopLimit();

// Walks a batch's statements in the order its IF, WHILE, BREAK, CONTINUE and
// RETURN give, and keeps its variables. What only steers the batch (the
// jumps, DECLARE, RAISERROR, RETURN) it runs itself: next() answers the
// statements that read or write the account set.
class BatchFlow {
public:
    explicit BatchFlow(const Batch &batch, int loopLimit = sql::loopLimit());

    // The next statement to run; nullptr when the batch is over. Throws
    // SqlError for a RAISERROR of severity 11 or more and for a loop past the
    // limit.
    const Statement *next();

    // The batch's variables by lower-case name without '@'.
    QHash<QString, db::Variant> variables;

    // OPEN, as next() answers it: the query of the cursor it names, which the
    // caller runs, handing the rows to open().
    const Statement &cursorQuery(const Statement &open) const;
    void open(const Statement &open, std::vector<std::vector<db::Variant>> rows, int columns);

    // Whether the statement next() answered last stands in a TRY block.
    bool inTry() const;
    // An error of the statement next() answered last: where a TRY block holds
    // it, the batch goes on with its CATCH block, which reads the error, and
    // the answer is true; false where none does.
    bool catchError(const SqlError &error);
    // After a statement that ran: @@ERROR is 0.
    void ran();

private:
    // A cursor of the batch. Its rows are those of its query when it was
    // opened: a change made after OPEN, even to a row not yet fetched, is not
    // seen (a STATIC cursor's behaviour, whatever the declaration asked for).
    struct Cursor {
        const Statement *declared = nullptr;
        bool open = false;
        std::vector<std::vector<db::Variant>> rows;
        int columns = 0;
        qint64 at = -1;  // the row fetched last: -1 before the first, rows.size() past the last
    };

    bool holds(const QStringList &conditions) const;
    void raise(const Statement &st) const;
    Cursor &cursorOf(const Statement &st);
    const Cursor &cursorOf(const Statement &st) const;
    void fetch(const Statement &st);

    const Batch &m_batch;
    size_t m_next = 0;
    qint64 m_rounds = 0;
    int m_loopLimit;
    QHash<QString, Cursor> m_cursors;
    // The TRY blocks the batch is in, the innermost last: the first and the
    // past-the-end statement of each, and its CATCH block.
    struct TryBlock {
        size_t first = 0;
        size_t end = 0;
        size_t handler = 0;
    };
    std::vector<TryBlock> m_tries;
    size_t m_current = 0;  // the statement answered or run last
};

// RAISERROR's message: the format with its arguments in place of %d, %i,
// %u, %o, %x, %X and %s (flags, width, precision, '*' as printf has them;
// h and l are read and ignored), "%%" a '%'. A missing or NULL argument
// shows as "(null)".
QString raisedMessage(const QString &format, const std::vector<db::Variant> &args);

}  // namespace sql
