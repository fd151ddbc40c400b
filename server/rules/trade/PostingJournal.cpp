#include "server/rules/trade/Poster.h"

// The journal of a bill's steps (lark_posting): written once a bill has posted.
namespace sql::posting {

namespace {

// A step's kind, shared by every step of the kind rather than made for each.
QString kindText(const char *kind)
{
    switch (kind[0] && !kind[1] ? kind[0] : 0) {
    case 'I': return QStringLiteral("I");
    case 'P': return QStringLiteral("P");
    case 'R': return QStringLiteral("R");
    case 'S': return QStringLiteral("S");
    case 'O': return QStringLiteral("O");
    case 'A': return QStringLiteral("A");
    case 'K': return QStringLiteral("K");
    case 'H': return QStringLiteral("H");
    default: return QString::fromLatin1(kind);
    }
}

}  // namespace

void Poster::journal(const QString &bill, const char *kind, const QString &target, const QString &ckbh,
                     const QString &hpbh, const QString &scpc, const QString &scpc2, const QString &color,
                     const QString &size, const QString &link, double qty, double amount, double amount2, int flag)
{
    m_journals[bill].now.push_back(
        {kindText(kind), target, ckbh, hpbh, scpc, scpc2, color, size, link, qty, amount, amount2, flag, m_line});
}

// The steps go to lark_posting in the order they were taken. Re-posted, a
// bill keeps its rows where its steps are the same and rewrites the others
// in place, so that its rows read in rowid order are still its steps in
// order, as if all had been written again.
void Poster::writeJournal(const QString &bill, const Journal &j)
{
    static const QString update = QStringLiteral("UPDATE lark_posting SET (%1) = (%2) WHERE rowid = ?")
                                      .arg(QLatin1String(kJournalColumns),
                                           QStringList(kJournalWidth, QStringLiteral("?")).join(QStringLiteral(", ")));
    const size_t same = std::min(j.before.size(), j.now.size());
    for (size_t i = 0; i < same; ++i) {
        if (j.before[i].second == j.now[i])
            continue;
        sqlite3_stmt *s = m_db.prepare(update, {});
        bindEntry(s, 1, j.now[i]);
        sqlite3_bind_int64(s, kJournalWidth + 1, j.before[i].first);
        m_db.step(s);
    }
    if (j.before.size() > same)
        m_db.exec(QStringLiteral("DELETE FROM lark_posting WHERE BillGuid = ? AND rowid >= ?"),
                  {text(bill), db::Variant(j.before[same].first)});
    // New steps go in rows of many at a time, in their order.
    constexpr size_t kRowsPerInsert = 32;
    for (size_t i = same; i < j.now.size(); i += kRowsPerInsert) {
        const size_t n = std::min(kRowsPerInsert, j.now.size() - i);
        QString &sql = m_insertSql[n];
        if (sql.isEmpty()) {
            QStringList rows;
            const QString row = u'(' + QStringList(kJournalWidth + 1, QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
            for (size_t k = 0; k < n; ++k)
                rows << row;
            sql = QStringLiteral("INSERT INTO lark_posting (BillGuid, %1) VALUES %2")
                      .arg(QLatin1String(kJournalColumns), rows.join(QStringLiteral(", ")));
        }
        sqlite3_stmt *s = m_db.prepare(sql, {});
        const QByteArray guid = bill.toUtf8();
        for (size_t k = 0; k < n; ++k) {
            sqlite3_bind_text(s, int(k) * (kJournalWidth + 1) + 1, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
            bindEntry(s, int(k) * (kJournalWidth + 1) + 2, j.now[i + k]);
        }
        m_db.step(s);
    }
}

void Poster::finish()
{
    for (auto it = m_leaving.cbegin(); it != m_leaving.cend(); ++it)
        m_db.exec(QStringLiteral("DELETE FROM InvenSil WHERE IdenGuid = ?"), {text(it.key())});
    m_leaving.clear();
    m_books->flush();
    for (auto it = m_journals.cbegin(); it != m_journals.cend(); ++it)
        writeJournal(it.key(), *it);
    m_journals.clear();
    settlePrices();
}

}  // namespace sql::posting
