#include "core/QmAnswersAhead.h"

namespace {

// Scopes live on the GUI thread's stack, where every read is made.
TQmAnswersAhead *g_current = nullptr;

}  // namespace

TQmAnswersAhead::TQmAnswersAhead() : m_outer(g_current)
{
    g_current = this;
}

TQmAnswersAhead::~TQmAnswersAhead()
{
    g_current = m_outer;
    // A step that ended before the row's own write (refused, or left) leaves
    // no trace of what was written for it ahead; the scope may be closing on
    // an error, so a failure here is not another one.
    for (Write &w : m_writes)
        if (w.undo) {
            try {
                w.undo();
            } catch (...) {
            }
        }
}

QString TQmAnswersAhead::keyOf(const QString &command, const std::vector<db::Variant> &values)
{
    QString key = command;
    for (const db::Variant &v : values)
        key += QChar(0x1F) + v.toString();
    return key;
}

void TQmAnswersAhead::Add(const QString &command, const std::vector<db::Variant> &values, QByteArray packet)
{
    if (g_current && !packet.isEmpty())
        g_current->m_answers.insert(keyOf(command, values), std::move(packet));
}

bool TQmAnswersAhead::Holding()
{
    return g_current && !g_current->m_answers.isEmpty();
}

std::optional<QByteArray> TQmAnswersAhead::Take(const QString &command, const std::vector<db::Variant> &values)
{
    if (!Holding())
        return std::nullopt;
    const auto it = g_current->m_answers.find(keyOf(command, values));
    if (it == g_current->m_answers.end())
        return std::nullopt;
    QByteArray packet = std::move(*it);
    g_current->m_answers.erase(it);
    return packet;
}

void TQmAnswersAhead::AddWrite(const QString &row, const QString &command, const std::vector<db::Variant> &values,
                               std::function<void()> undo)
{
    if (g_current)
        g_current->m_writes.insert(row, {keyOf(command, values), std::move(undo)});
}

bool TQmAnswersAhead::TakeWrite(const QString &row, const QString &command, const std::vector<db::Variant> &values)
{
    if (!g_current || g_current->m_writes.isEmpty())
        return false;
    const auto it = g_current->m_writes.find(row);
    if (it == g_current->m_writes.end())
        return false;
    const bool same = it->key == keyOf(command, values);
    g_current->m_writes.erase(it);
    return same;
}
