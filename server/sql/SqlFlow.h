#pragma once

#include "server/sql/SqlTranslator.h"

#include <QHash>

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

private:
    bool holds(const QStringList &conditions) const;
    void raise(const Statement &st) const;

    const Batch &m_batch;
    size_t m_next = 0;
    qint64 m_rounds = 0;
    int m_loopLimit;
};

// RAISERROR's message: the format with its arguments in place of %d, %i,
// %u, %o, %x, %X and %s (flags, width, precision, '*' as printf has them;
// h and l are read and ignored), "%%" a '%'. A missing or NULL argument
// shows as "(null)".
QString raisedMessage(const QString &format, const std::vector<db::Variant> &args);

}  // namespace sql
