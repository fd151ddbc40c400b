// Auditing a 1,000-line sales delivery, which posts its stock (quantity and
// cost of each line's stock row) and its receivable in the same apply,
// against the same rows written to SQLite in one transaction by plain
// prepared statements. Both run on copies of one freshly seeded account set.
#include "platform/remote/EventLoop.h"
#include "../BenchQuick.h"
#include "../BenchStats.h"
#include "../DemoAccountSet.h"
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "support/DeltaRecords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "../RawPosting.h"

using larktest::column;
using larktest::inserted;
using larktest::modified;

namespace {

const int kLines = BenchSize(1000, 50);
const int kRuns = BenchSize(7, 1);
// One fixed key ties the whole bench together: the draft's header and lines, the audit, the
// hand-written receivable and the final count all find the bill by it, so it must stay the same
// between them.
const QString kBill = QStringLiteral("{B0570000-0000-0000-0000-000000000001}");

// The index is padded with zeros to twelve decimal digits, the last group of a GUID: 7 gives
// {B0571000-0000-0000-0000-000000000007}. Distinct indexes therefore give distinct line keys.
QString lineGuid(int i)
{
    return QStringLiteral("{B0571000-0000-0000-0000-%1}").arg(i, 12, 10, QLatin1Char('0'));
}

// The lines cycle through 80 goods: 0 gives HP001, 79 gives HP080 and 80 is HP001 again. With
// 1,000 lines each goods is sold on 12 or 13 of them, so the same stock row is moved repeatedly
// within one posting.
QString goods(int i)
{
    return QStringLiteral("HP%1").arg(1 + i % 80, 3, 10, QLatin1Char('0'));
}

// Shared by the draft's insert and the audit's update, and returned without records. Callers must
// give their values in the order of the fields here, since a record holds no names, only
// positions.
sql::DeltaToApply headerDelta()
{
    sql::DeltaToApply h;
    h.dataAlias = QStringLiteral("XS");
    h.commandText = QStringLiteral("SELECT * FROM XS WHERE IdenGuid=:P1");
    h.keyField = QStringLiteral("IdenGuid,");
    h.delta.fields = {column("BillNo", db::FieldType::WideString, "XS"), column("NDate", db::FieldType::DateTime, "XS"),
                      column("Ckbh", db::FieldType::WideString, "XS"), column("ItemBh", db::FieldType::WideString, "XS"),
                      column("ISOK", db::FieldType::Boolean, "XS"), column("IsAuditing", db::FieldType::Boolean, "XS"),
                      column("AssessorBh", db::FieldType::WideString, "XS"),
                      column("IdenGuid", db::FieldType::Guid, "XS")};
    return h;
}

// The draft delivery: saved, not yet posted.
void saveDraft(sql::AccountSet &acc)
{
    sql::DeltaToApply h = headerDelta();
    const db::Variant day = db::Variant::fromDate(QDate(2026, 12, 14));
    // Both state flags start false and the assessor empty, which is the old state the first audit
    // sends.
    h.delta.records = {inserted({"NEW", day, "CK01", "K001", false, false, "", kBill})};
    sql::DeltaToApply l;
    l.dataAlias = QStringLiteral("XSMx");
    l.commandText = QStringLiteral("SELECT * FROM XSMx WHERE BillGuid=:P1");
    l.keyField = QStringLiteral("IdenGuid,");
    l.delta.fields = {column("BillGuid", db::FieldType::Guid, "XSMx"), column("Hpbh", db::FieldType::WideString, "XSMx"),
                      column("HpUnitName", db::FieldType::WideString, "XSMx"), column("Ckbh", db::FieldType::WideString, "XSMx"),
                      column("S_SLUnit", db::FieldType::BCD, "XSMx"), column("S_SL", db::FieldType::BCD, "XSMx"),
                      column("D_DJ", db::FieldType::BCD, "XSMx"), column("J_JE", db::FieldType::BCD, "XSMx"),
                      column("J_JEZK", db::FieldType::BCD, "XSMx"), column("J_JEHS", db::FieldType::BCD, "XSMx"),
                      column("IdenGuid", db::FieldType::Guid, "XSMx")};
    for (int i = 0; i < kLines; ++i) {
        const double qty = 1 + i % 3, price = 2.5 + i % 7;
        l.delta.records.push_back(inserted({kBill, goods(i), "个", "CK01", qty, qty, price, qty * price, qty * price,
                                            qty * price, lineGuid(i)}));
    }
    // Header and lines travel in one apply, the header first.
    acc.applyUpdatesEx({h, l}, {QStringLiteral("BillXS"), kBill, QStringLiteral("NEW"), QStringLiteral("K001"),
                                QStringLiteral("CK01"), QStringLiteral("销售出货单")},
                       {QStringLiteral("SYSTEM"), QStringLiteral("bench"), QString()});
}

// The audit as the bill window sends it: the header's state fields.
void audit(sql::AccountSet &acc, bool on)
{
    sql::DeltaToApply h = headerDelta();
    // The draft was sent with "NEW" as its number, so the number is read back from the stored row.
    // This needs the draft to be there already: the first row is taken without a check.
    const QString no = acc.getRecords(QStringLiteral("SELECT BillNo FROM XS WHERE IdenGuid = :P1"), {kBill}).rows[0][0].toString();
    const db::Variant day = db::Variant::fromDate(QDate(2026, 12, 14));
    // The old values come first, then the new. Auditing sends false, false, "" turning into true,
    // true, "SYSTEM"; un-auditing sends the reverse. Calls must therefore alternate, or the old
    // values no longer match the stored row.
    h.delta.records = {modified({no, day, "CK01", "K001", !on, !on, on ? "" : "SYSTEM", kBill},
                                {no, day, "CK01", "K001", on, on, on ? "SYSTEM" : "", kBill})};
    acc.applyUpdatesEx({h}, {QStringLiteral("BillXS"), kBill, no, QStringLiteral("K001"), QStringLiteral("CK01"),
                             QStringLiteral("销售出货单")},
                       {QStringLiteral("SYSTEM"), QStringLiteral("bench"), QString()});
}

// The simplest hand-written writer of the same rows: the header's flags,
// every line's stock row (quantity, value at its cost), the receivable.
void handWritten(sqlite3 *db)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // Preparing and finalizing these statements happens inside the timed call, so their cost
    // counts towards the baseline.
    sqlite3_stmt *header = nullptr, *lines = nullptr, *cost = nullptr, *stock = nullptr, *item = nullptr;
    sqlite3_prepare_v2(db, "UPDATE XS SET ISOK = 1, IsAuditing = 1, AssessorBh = 'SYSTEM' WHERE IdenGuid = ?", -1, &header,
                       nullptr);
    sqlite3_prepare_v2(db, "SELECT Hpbh, S_SL, J_JEHS FROM XSMx WHERE BillGuid = ?", -1, &lines, nullptr);
    sqlite3_prepare_v2(db, "SELECT Cost_Price FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = ? AND Scpc = '' AND Scpc2 = ''",
                       -1, &cost, nullptr);
    sqlite3_prepare_v2(db, "UPDATE Inventory SET S_KCSL = S_KCSL - ?1, J_KCJE = J_KCJE - ?2 WHERE Ckbh = 'CK01' AND Hpbh = ?3 "
                           "AND Scpc = '' AND Scpc2 = ''",
                       -1, &stock, nullptr);
    // ?1 stands twice, so one bound total fills both amount columns. The row takes the bill's own
    // key as its IdenGuid, by which the undo finds it.
    sqlite3_prepare_v2(db, "INSERT INTO Khysmx (BillType, BillTable, BillNo, NDate, ItemBh, J_JEHSSUM, J_JEWF, IdenGuid) "
                           "VALUES (1, 'XS', 'XS1', '2026-12-14', 'K001', ?1, ?1, ?2)",
                       -1, &item, nullptr);
    const QByteArray bill = kBill.toUtf8();
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the byte array
    // must live until the statements are done with it.
    sqlite3_bind_text(header, 1, bill.constData(), -1, SQLITE_STATIC);
    sqlite3_step(header);
    // The lines go before the receivable because its amount is the total returned here.
    const double total = PostLinesRaw(lines, cost, stock, bill);
    sqlite3_bind_double(item, 1, total);
    sqlite3_bind_text(item, 2, bill.constData(), -1, SQLITE_STATIC);
    sqlite3_step(item);
    for (sqlite3_stmt *s : {header, lines, cost, stock, item})
        sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Back to the draft, so that the next run writes the same rows again.
void undoHandWritten(sqlite3 *db)
{
    // The single argument replaces both %1 marks. The three statements run in turn, and
    // lark_touched_bills is emptied whole, not just for this bill.
    const QByteArray sql = QStringLiteral("DELETE FROM Khysmx WHERE IdenGuid = '%1'; UPDATE XS SET ISOK = 0, IsAuditing = 0, "
                                          "AssessorBh = '' WHERE IdenGuid = '%1'; DELETE FROM lark_touched_bills")
                               .arg(kBill)
                               .toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(remote::withQtEventLoop(argc), argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    // Declared after the folder, the account set is destroyed before the folder is removed.
    auto acc = OpenDemoAccountSet(dir, out);
    if (!acc)
        return 1;
    saveDraft(*acc);

    std::vector<double> posting, baseline;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        audit(*acc, true);
        posting.push_back(double(t.nsecsElapsed()) / 1e6);
        // The bill must be a draft again before the other writer starts, as both work on the same
        // header row.
        audit(*acc, false);  // un-audit: un-posts, not timed

        // Restarting here keeps the un-audit out of the baseline's time.
        t.restart();
        handWritten(acc->handle());
        baseline.push_back(double(t.nsecsElapsed()) / 1e6);
        undoHandWritten(acc->handle());
    }
    // Each timed audit was undone, so one more is left standing for its postings to be counted.
    audit(*acc, true);
    const int lines = acc->getRecords(QStringLiteral("SELECT COUNT(*) FROM lark_posting WHERE Kind = 'I' AND BillGuid = :P1"), {kBill}).rows[0][0].toInt();
    // One stock posting is expected for each line, not for each goods: 1,000 lines over 80 goods
    // must give 1,000. Otherwise the run fails before printing a ratio.
    if (lines != kLines) {
        out << "the audit posted " << lines << " stock rows, not " << kLines << Qt::endl;
        return 1;
    }
    const Stats p = stats(posting), b = stats(baseline);
    out << "audit of a " << kLines << "-line sales delivery with posting: " << line(p) << Qt::endl;
    out << "hand-written stock and receivable rows:           " << line(b) << Qt::endl;
    // Medians keep one slow run from swaying the result; 2.00 means the audit took twice as long
    // as the hand-written rows.
    out << "ratio: " << QString::number(p.median / b.median, 'f', 2) << Qt::endl;
    return 0;
}
