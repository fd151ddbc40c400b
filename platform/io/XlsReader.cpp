/*
 * Serves the sheets of an .xls workbook as tables, reading it through FreeXL. The constructor
 * opens the file, turns away password-protected ones and lists the sheet names. readTable then
 * makes one sheet active, turns its cells into db::Variant values and passes the rows to shapeRows
 * with the options given at opening. One FreeXL handle is held from construction to destruction,
 * and reading a table changes the active sheet on it. Failures are thrown as TableError.
 */
#include "platform/io/TableSource.h"

#include <QDateTime>
#include <QFile>

#include <freexl.h>

namespace io {

namespace {

class XlsBook : public TableSource {
public:
    // C++ runs no destructor for an object whose constructor throws, so each failure below closes
    // the handle itself before throwing.
    XlsBook(const QString &path, SourceOptions options) : m_path(path), m_options(options)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            if (m_handle)
                freexl_close(m_handle);
            m_handle = nullptr;
            throw TableError(QStringLiteral("The file %1 is not a workbook or is damaged").arg(path));
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
            freexl_close(m_handle);
            m_handle = nullptr;
            throw TableError(
                QStringLiteral("The workbook %1 is protected by a password; save it without one and import again").arg(path));
        }
        unsigned int count = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        for (unsigned short i = 0; i < count; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(m_handle, i, &name) == FREEXL_OK && name)
                m_sheets << QString::fromUtf8(name);
        }
        if (m_sheets.isEmpty()) {
            freexl_close(m_handle);
            m_handle = nullptr;
            throw TableError(QStringLiteral("The workbook %1 has no sheet").arg(path));
        }
    }
    ~XlsBook() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    QStringList tableNames() override { return m_sheets; }

    db::DataPacket readTable(const QString &name) override
    {
        int index = -1;
        // Case is ignored and a trailing $ is accepted: a sheet named Data answers to "data" and
        // to "DATA$".
        for (int i = 0; i < m_sheets.size(); ++i)
            if (m_sheets[i].compare(name, Qt::CaseInsensitive) == 0 || (m_sheets[i] + u'$').compare(name, Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0)
            throw TableError(QStringLiteral("The workbook %1 has no sheet %2").arg(m_path, name));
        unsigned int rowCount = 0;
        unsigned short colCount = 0;
        // The sheet must be selected first, because the calls for dimensions and cell values take
        // no sheet argument and work on the active one.
        if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK
            || freexl_worksheet_dimensions(m_handle, &rowCount, &colCount) != FREEXL_OK)
            throw TableError(QStringLiteral("The sheet %1 of %2 is damaged").arg(name, m_path));
        std::vector<std::vector<db::Variant>> rows(rowCount);
        for (unsigned int r = 0; r < rowCount; ++r) {
            rows[r].resize(colCount);
            for (unsigned short c = 0; c < colCount; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK)
                    throw TableError(QStringLiteral("The sheet %1 of %2 is damaged").arg(name, m_path));
                rows[r][c] = valueOf(v);
            }
        }
        // Rows here are all colCount wide, so a blank one is recognised by its null cells, not by
        // its size. Blank rows between filled ones stay.
        while (!rows.empty() && std::all_of(rows.back().begin(), rows.back().end(), [](const db::Variant &v) { return v.isNull(); }))
            rows.pop_back();
        return shapeRows(std::move(rows), m_options, QStringLiteral("The sheet %1 of %2").arg(name, m_path));
    }

private:
    static db::Variant valueOf(const FreeXL_CellValue &v)
    {
        switch (v.type) {
        case FREEXL_CELL_INT:
            // Integers are widened to double, so 3 and 3.5 in one column come out as the same
            // type.
            return db::Variant(double(v.value.int_value));
        case FREEXL_CELL_DOUBLE:
            return db::Variant(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return db::Variant(QString::fromUtf8(v.value.text_value));
        // FreeXL hands dates over as text, so they are parsed back here; a date without a time
        // gets midnight.
        case FREEXL_CELL_DATE:
            return db::Variant::fromDateTime(
                QDateTime(QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd")), QTime(0, 0)));
        case FREEXL_CELL_DATETIME:
            return db::Variant::fromDateTime(
                QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        case FREEXL_CELL_TIME:
            return db::Variant(QString::fromLatin1(v.value.text_value));
        // Empty cells end up here and become a null Variant.
        default:
            return {};
        }
    }

    QString m_path;
    SourceOptions m_options;
    const void *m_handle = nullptr;
    QStringList m_sheets;
};

}  // namespace

std::unique_ptr<TableSource> openXls(const QString &path, const SourceOptions &options)
{
    return std::make_unique<XlsBook>(path, options);
}

}  // namespace io
