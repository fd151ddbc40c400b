#include "server/sql/SqlFlow.h"

#include "server/sql/SqlError.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace sql {

namespace {
std::atomic<int> g_loopLimit{1000000};
}  // namespace

void setLoopLimit(int rounds)
{
    g_loopLimit = std::max(0, rounds);
}

int loopLimit()
{
    return g_loopLimit;
}

BatchFlow::BatchFlow(const Batch &batch, int loopLimit) : m_batch(batch), m_loopLimit(loopLimit) {}

bool BatchFlow::holds(const QStringList &conditions) const
{
    return std::all_of(conditions.begin(), conditions.end(), [&](const QString &v) { return variables.value(v).toBool(); });
}

const Statement *BatchFlow::next()
{
    const std::vector<Statement> &all = m_batch.statements;
    while (m_next < all.size()) {
        const size_t at = m_next++;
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
            if (size_t(st.target) <= at && m_loopLimit > 0 && ++m_rounds > m_loopLimit)
                throw SqlError(QStringLiteral("WHILE stopped after %1 rounds, the server's limit for a batch (statement at position %2)")
                                   .arg(m_loopLimit)
                                   .arg(st.position));
            m_next = size_t(st.target);
            break;
        case Statement::Kind::Raise: raise(st); break;
        case Statement::Kind::Return: m_next = all.size(); break;
        default: return &st;
        }
    }
    return nullptr;
}

// Severity 10 and less is a message for the log; 11 and more an error that
// fails the call with its text, as a business rule's does.
void BatchFlow::raise(const Statement &st) const
{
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
        if (i + 1 < n && format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        qsizetype k = i + 1;
        QString flags;
        while (k < n && QStringView(u"-+0# ").contains(format[k]))
            flags += format[k++];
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
        const int width = std::min(number(), 400);
        int precision = -1;
        if (k < n && format[k] == u'.') {
            ++k;
            precision = std::min(std::max(number(), 0), 400);
        }
        while (k < n && (format[k] == u'h' || format[k] == u'l'))
            ++k;
        const QChar type = k < n ? format[k] : QChar();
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
            out += QString::fromLatin1(buffer);
            continue;
        }
        if (width > piece.size())
            piece = flags.contains(u'-') ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}

}  // namespace sql
