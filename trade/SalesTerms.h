#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a sales bill takes from text without a window: the contact a
// clipboard address holds, the padded columns of the address list, the
// express numbers of a batch, the carton numbers of the lines and the
// one-line text of a bill's goods.
namespace salesterms {

// A contact pasted from a shop's order text: "收货人：张三，13800000000，
// 0571-1234567，杭州市..." (full-width or plain commas).
struct Contact {
    QString lxr;
    QString sj;
    QString tel;
    QString address;
};
Contact ParseContact(const QString &clipboard);

// The text followed by blanks, cut to Size characters.
QString PadFieldText(const QString &text, int size);

// An express number as prefix, digit run and suffix: "SF0099A" counts from
// 99 in four digits between "SF" and "A".
struct ExpressNumber {
    QString prefix;
    QString suffix;
    qint64 counter = 0;
    int width = 0;
    static ExpressNumber Parse(const QString &start);
    // The number of Counter: exactly Width digits (zeros before, or its last
    // Width digits).
    QString Format(qint64 counter) const;
};

// The marketplace's name of a transport type.
QString LogisticsName(const QString &transportType);

// Carton numbers from the line started on: each line's number given whether
// it counts (its category and remark decide) and the first number; every 8
// counted lines the number goes up. From the first line the run goes to the
// end; from another line it stops after 8 counted lines. The result holds one
// number per line from the start on (fewer when the run stopped).
std::vector<QString> CartonNumbers(const std::vector<bool> &counts, const QString &first, bool fromFirstLine);
// Whether a line counts for the carton numbers.
bool CartonCounts(const QString &lbTypeHp, const QString &remark);

// One line of a bill in the text of its goods.
struct GoodsLine {
    QString hpbh;
    double qtyUnit = 0;   // S_SLUnit: 0 leaves the line out
    double qty = 0;       // S_SL
    struct Cell {
        QString color, size;
        double qty = 0;
    };
    std::vector<Cell> cells;
};
QString MemoBillDetail(const std::vector<GoodsLine> &lines);

// The date text of the overdue refusal: the latest due date plus the grace days.
QString OverdueDate(const QDateTime &latestDue, int graceDays);

}  // namespace salesterms
