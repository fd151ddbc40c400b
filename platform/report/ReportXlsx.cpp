#include "platform/report/ReportRenderer.h"
#include "platform/report/XlsxBook.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace report {

// The texts of the pages go into cells: each distinct text top (to half a
// millimetre) is a row, each distinct left edge a column; pages follow one
// another down the sheet.
void exportXlsx(const PreparedReport &report, const QString &fileName)
{
    auto key = [](double mm) { return qint64(std::llround(mm * 2)); };
    std::set<qint64> lefts;
    for (const LaidPage &page : report.pages)
        for (const Primitive &p : page.items)
            if (p.kind == Primitive::Text && !p.text.isEmpty())
                lefts.insert(key(p.rect.left()));
    const std::vector<qint64> columns(lefts.begin(), lefts.end());
    XlsxBook book(fileName, report.title.isEmpty() ? QStringLiteral("Sheet1") : report.title);
    int rowBase = 0;
    for (const LaidPage &page : report.pages) {
        std::set<qint64> tops;
        for (const Primitive &p : page.items)
            if (p.kind == Primitive::Text && !p.text.isEmpty())
                tops.insert(key(p.rect.top()));
        const std::vector<qint64> rows(tops.begin(), tops.end());
        for (const Primitive &p : page.items) {
            if (p.kind != Primitive::Text || p.text.isEmpty())
                continue;
            const int r = int(std::lower_bound(rows.begin(), rows.end(), key(p.rect.top())) - rows.begin());
            const int c = int(std::lower_bound(columns.begin(), columns.end(), key(p.rect.left())) - columns.begin());
            book.writeText(rowBase + r, c, p.text);
        }
        rowBase += int(rows.size()) + 1;
    }
    book.close();
}

}  // namespace report
