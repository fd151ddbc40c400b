#pragma once

#include "platform/db/Variant.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Answers that one server call brought ahead of the reads that will ask for
// them: a till's scan asks for the goods, their stock, their promotion and
// the stock panel, and gets all four in one round trip. A scope holds them
// for one step of the operator's; each answer serves the read of the same
// command and values once, and whatever the step did not ask for goes with
// the scope, so that no answer outlives the moment it was true for.
class TQmAnswersAhead
{
public:
    TQmAnswersAhead();
    ~TQmAnswersAhead();
    TQmAnswersAhead(const TQmAnswersAhead &) = delete;
    TQmAnswersAhead &operator=(const TQmAnswersAhead &) = delete;

    // Into the innermost scope open; dropped when none is.
    static void Add(const QString &command, const std::vector<db::Variant> &values, QByteArray packet);
    // The answer the innermost scope holds for the command and values, taken
    // out of it; nothing when it holds none.
    static std::optional<QByteArray> Take(const QString &command, const std::vector<db::Variant> &values);
    // Whether a scope holds any answer: a read asks before it builds its key.
    static bool Holding();

    // A write the step's call made ahead for a row (Row names it), as the
    // row's own write of Command and Values would have made it; Undo puts
    // the row back as it was when the step ends without the row's write.
    static void AddWrite(const QString &row, const QString &command, const std::vector<db::Variant> &values,
                         std::function<void()> undo);
    // The row's own write: true when the same write was made ahead, so it
    // need not go again. Either way the row is the writer's from here on.
    static bool TakeWrite(const QString &row, const QString &command, const std::vector<db::Variant> &values);

private:
    struct Write
    {
        QString key;
        std::function<void()> undo;
    };
    static QString keyOf(const QString &command, const std::vector<db::Variant> &values);
    TQmAnswersAhead *m_outer;
    QHash<QString, QByteArray> m_answers;
    QHash<QString, Write> m_writes;
};
