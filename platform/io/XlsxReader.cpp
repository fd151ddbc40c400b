/*
 * Serves the sheets of an .xlsx workbook, a zip archive of XML parts, as tables. Opening reads
 * just the list of sheets and the parts they live in; styles and shared texts wait for the first
 * readTable and are then kept for later sheets. A sheet is parsed by expat into rows while a
 * second thread reads the shared texts, and cells that refer to those texts are filled in after
 * both have finished. The small parts go through QXmlStreamReader, the large ones through parseXml
 * and its callbacks. Failures are thrown as TableError.
 */
#include "platform/io/TableSource.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QXmlStreamReader>

#include <expat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace io {

namespace {

// Tells from a custom number format whether its numbers are dates or times. An m counts on its own
// just when the code has no digit placeholder: "[h]:mm" is reduced to ":mm" and passes, while
// "0.00" has none of the letters and fails.
bool isDateFormatCode(QString code)
{
    // Quoted literals and [colour]/[locale] parts say nothing about dates.
    code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.")));
    code = code.toLower();
    return code.contains(u'y') || code.contains(u'd') || code.contains(u'h') || code.contains(u's')
           || (code.contains(u'm') && !code.contains(u'0') && !code.contains(u'#'));
}

// Built-in formats are referred to by id, normally without a numFmt element to inspect, so they
// are recognised by range: 14 is a date, 23 is not.
bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

class XlsxBook : public TableSource {
public:
    XlsxBook(const QString &path, SourceOptions options) : m_path(path), m_options(options)
    {
        int err = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        if (!m_zip) {
            // When the file does not open as a zip, its first eight bytes decide which message the
            // user sees. A shorter or unreadable file fails the comparison and is reported as
            // damaged.
            QFile f(path);
            if (f.open(QIODevice::ReadOnly) && f.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
                throw TableError(
                    QStringLiteral("The workbook %1 is protected by a password; save it without one and import again")
                        .arg(path));
            throw TableError(QStringLiteral("The file %1 is not a workbook or is damaged").arg(path));
        }
        readWorkbook();
    }
    ~XlsxBook() override { zip_discard(m_zip); }

    QStringList tableNames() override
    {
        QStringList names;
        for (const auto &s : m_sheets)
            names << s.first;
        return names;
    }

    db::DataPacket readTable(const QString &name) override
    {
        // The first match wins, ignoring case and allowing a trailing $. The message label uses
        // the sheet's own spelling, not the caller's.
        for (const auto &s : m_sheets)
            if (s.first.compare(name, Qt::CaseInsensitive) == 0 || (s.first + u'$').compare(name, Qt::CaseInsensitive) == 0) {
                return shapeRows(readSheet(s.second), m_options, QStringLiteral("The sheet %1 of %2").arg(s.first, m_path));
            }
        throw TableError(QStringLiteral("The workbook %1 has no sheet %2").arg(m_path, name));
    }

private:
    QByteArray entry(const QString &name, bool required) { return entry(m_zip, name, required); }

    // A part of the archive through the given handle: libzip's handles are
    // not shared between threads.
    QByteArray entry(zip_t *zip, const QString &name, bool required) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        const QByteArray n = name.toUtf8();
        zip_file_t *f = nullptr;
        if (zip_stat(zip, n.constData(), 0, &st) == 0)
            f = zip_fopen(zip, n.constData(), 0);
        if (!f) {
            if (required)
                throw TableError(QStringLiteral("The file %1 is not a workbook or is damaged: %2 is missing").arg(m_path, name));
            return {};
        }
        QByteArray data;
        data.resize(qsizetype(st.size));
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        // A short read, or the negative result of a failed one, counts as damage, so a caller
        // never parses half a part.
        if (got != zip_int64_t(st.size))
            throw TableError(QStringLiteral("The workbook %1 is damaged: %2 cannot be read").arg(m_path, name));
        return data;
    }

    // atEnd() turns true on a parse error as well as at the end of the document, so this has to be
    // called after the loop to tell the two apart.
    void fail(const QXmlStreamReader &xml, const QString &part)
    {
        if (xml.hasError())
            throw TableError(QStringLiteral("The workbook %1 is damaged: %2 (%3)").arg(m_path, part, xml.errorString()));
    }

    // Joins two parts: the relations map an id to a part's path, and the workbook lists sheet
    // names with such ids. The relations must be read first, since each sheet is looked up as it
    // is met.
    void readWorkbook()
    {
        std::unordered_map<QString, QString> targets;
        {
            QXmlStreamReader xml(entry(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"Relationship") {
                    QString t = xml.attributes().value(QLatin1StringView("Target")).toString();
                    // A target with a leading slash counts from the archive's root, others from
                    // xl/. Both "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" become
                    // "xl/worksheets/sheet1.xml", the form zip entries are named by.
                    t = t.startsWith(u'/') ? t.mid(1) : QStringLiteral("xl/") + t;
                    targets[xml.attributes().value(QLatin1StringView("Id")).toString()] = t;
                }
            }
            fail(xml, QStringLiteral("workbook relations"));
        }
        QXmlStreamReader xml(entry(QStringLiteral("xl/workbook.xml"), true));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"workbookPr") {
                const auto v = xml.attributes().value(QLatin1StringView("date1904"));
                m_date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                QString id;
                // The relation id carries a namespace prefix chosen by the writer, so it is found
                // by its local name. The separate sheetId attribute does not match.
                for (const auto &a : xml.attributes())
                    if (a.name() == u"id")
                        id = a.value().toString();
                const auto it = targets.find(id);
                // A sheet whose id has no relation is left out of the list, so tableNames() does
                // not offer a table that has no part to read.
                if (it != targets.end())
                    m_sheets.emplace_back(xml.attributes().value(QLatin1StringView("name")).toString(), it->second);
            }
        }
        fail(xml, QStringLiteral("workbook"));
        if (m_sheets.empty())
            throw TableError(QStringLiteral("The workbook %1 has no sheet").arg(m_path));
    }

    // Fills m_dateStyles with one flag for each xf of cellXfs, in document order, because a cell's
    // s attribute is a position in that list. Without a styles part the list stays empty and
    // numbers are read as plain numbers.
    void readStyles()
    {
        m_stylesRead = true;
        std::unordered_set<int> dateFormats;
        if (const QByteArray styles = entry(QStringLiteral("xl/styles.xml"), false); !styles.isEmpty()) {
            QXmlStreamReader xml(styles);
            // The styles part has xf elements elsewhere too, such as in cellStyleXfs. Counting
            // those would shift the positions and give cells the wrong format.
            bool inXfs = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"cellXfs")
                    inXfs = false;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"numFmt") {
                    if (isDateFormatCode(xml.attributes().value(QLatin1StringView("formatCode")).toString()))
                        dateFormats.insert(xml.attributes().value(QLatin1StringView("numFmtId")).toInt());
                } else if (xml.name() == u"cellXfs") {
                    inXfs = true;
                } else if (inXfs && xml.name() == u"xf") {
                    const int id = xml.attributes().value(QLatin1StringView("numFmtId")).toInt();
                    // This relies on the numFmt elements coming before cellXfs, as the format's
                    // schema orders them; dateFormats must be complete by now.
                    m_dateStyles.push_back(isBuiltinDateFormat(id) || dateFormats.count(id));
                }
            }
        }
    }

    // The shared texts, through a handle of the archive of their own, so
    // that they are read beside the sheet.
    std::vector<db::Variant> readStrings() const
    {
        std::vector<db::Variant> out;
        int err = 0;
        zip_t *zip = zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &err);
        if (!zip)
            throw TableError(QStringLiteral("The file %1 is not a workbook or is damaged").arg(m_path));
        const auto close = qScopeGuard([&] { zip_discard(zip); });
        const QByteArray strings = entry(zip, QStringLiteral("xl/sharedStrings.xml"), false);
        if (strings.isEmpty())
            return out;
        // The texts of <t> elements of each <si>, but for phonetic runs.
        struct Strings {
            std::vector<db::Variant> *out;
            std::string current;
            int depthPhonetic = 0;
            bool inText = false;
        } state{&out, {}, 0, false};
        parseXml(
            strings, QStringLiteral("shared strings"), &state,
            [](void *data, const char *qname, const char **) {
                auto *s = static_cast<Strings *>(data);
                const char *name = localName(qname);
                if (std::strcmp(name, "si") == 0)
                    s->current.clear();
                else if (std::strcmp(name, "rPh") == 0)
                    ++s->depthPhonetic;
                else if (std::strcmp(name, "t") == 0 && !s->depthPhonetic)
                    s->inText = true;
            },
            [](void *data, const char *qname) {
                auto *s = static_cast<Strings *>(data);
                const char *name = localName(qname);
                if (std::strcmp(name, "si") == 0)
                    s->out->push_back(db::Variant(QString::fromUtf8(s->current)));
                else if (std::strcmp(name, "rPh") == 0)
                    --s->depthPhonetic;
                else if (std::strcmp(name, "t") == 0)
                    s->inText = false;
            },
            [](void *data, const char *text, int len) {
                auto *s = static_cast<Strings *>(data);
                if (s->inText)
                    s->current.append(text, size_t(len));
            });
        return out;
    }

    // The sheet part is parsed by expat in one pass: a large sheet is
    // mostly its cells, and each one is read here without a string made of
    // its name or attributes.
    //
    // The shared texts are read on a thread of their own meanwhile, the
    // cells that name one noted by their place and filled in once both are
    // read.
    std::vector<std::vector<db::Variant>> readSheet(const QString &part)
    {
        // Styles have to be known before the parse, since cellValue consults them as soon as a
        // cell ends.
        if (!m_stylesRead)
            readStyles();
        if (!m_stringsRead) {
            // Set when reading starts, not when it is done. A second sheet finds it true, starts
            // no thread and uses the texts already in m_strings.
            m_stringsRead = true;
            m_strings.clear();
            m_stringsDue = std::async(std::launch::async, [this] { return readStrings(); });
        }
        // The texts' thread is done before the sheet's read ends, whichever
        // way; a failure of the texts' is told first, as when they were read
        // before the sheet.
        const auto stringsRead = [this] {
            try {
                // The future is valid just once per read; get() empties it, so later sheets skip
                // this and keep m_strings as it is.
                if (m_stringsDue.valid())
                    m_strings = m_stringsDue.get();
            } catch (...) {
                // Clearing the flag lets the next readTable start the texts' reading afresh
                // instead of working with an empty list.
                m_stringsRead = false;
                throw;
            }
        };
        SheetParse sheet(*this);
        try {
            const QByteArray data = entry(part, true);
            parseXml(data, part, &sheet, &SheetParse::start, &SheetParse::end, &SheetParse::chars);
        } catch (...) {
            // If the texts failed too, this throws their error in place of the sheet's; otherwise
            // the sheet's own error is passed on below.
            stringsRead();
            throw;
        }
        stringsRead();
        std::vector<std::vector<db::Variant>> rows = std::move(sheet.rows);
        for (const SharedCell &c : sheet.shared) {
            // A number beyond the end of the list gives a null value, and the cell stays empty.
            const db::Variant &value = c.index < m_strings.size() ? m_strings[c.index] : db::Variant();
            if (value.isNull())
                continue;
            std::vector<db::Variant> &row = rows[c.row];
            // The parse stored nothing for a shared cell, so its row may still be too short. With
            // a row of 2 values and a text in column 4, the row grows to 5.
            if (row.size() <= size_t(c.col))
                row.resize(size_t(c.col) + 1);
            row[size_t(c.col)] = value;
        }
        // Rows after the last one with a value are formatting only.
        while (!rows.empty() && rows.back().empty())
            rows.pop_back();
        return rows;
    }

    // Runs expat over a part; names reach the handlers without their
    // namespace, as the part's prefixes are the writer's choice.
    void parseXml(const QByteArray &data, const QString &what, void *user, XML_StartElementHandler start,
                  XML_EndElementHandler end, XML_CharacterDataHandler chars) const
    {
        // In namespace mode expat reports a name as its URI, the separator and the local name,
        // which localName() cuts apart.
        XML_Parser p = XML_ParserCreateNS("UTF-8", kNsSep);
        const auto free = qScopeGuard([&] { XML_ParserFree(p); });
        XML_SetUserData(p, user);
        XML_SetElementHandler(p, start, end);
        XML_SetCharacterDataHandler(p, chars);
        // The final 1 says that this is the whole document, so a part that breaks off in the
        // middle is an error and not a wait for more data.
        if (XML_Parse(p, data.constData(), int(data.size()), 1) != XML_STATUS_OK)
            throw TableError(QStringLiteral("The workbook %1 is damaged: %2 (%3)")
                                 .arg(m_path, what, QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(p)))));
    }

    // This character is not allowed in XML 1.0, so it cannot turn up inside a name or URI and be
    // mistaken for the separator.
    static constexpr char kNsSep = '\x01';

    static const char *localName(const char *name)
    {
        const char *sep = std::strchr(name, kNsSep);
        return sep ? sep + 1 : name;
    }

    // An attribute without a prefix (the only ones the cells use).
    static const char *attribute(const char **attrs, const char *name)
    {
        for (int i = 0; attrs[i]; i += 2)
            if (std::strcmp(attrs[i], name) == 0)
                return attrs[i + 1];
        return nullptr;
    }

    // What a cell's t attribute says of its value.
    enum class CellType { Number, Shared, Text, Bool, Error };

    static CellType cellType(const char *t)
    {
        if (!t)
            return CellType::Number;
        if (std::strcmp(t, "s") == 0)
            return CellType::Shared;
        if (std::strcmp(t, "str") == 0 || std::strcmp(t, "inlineStr") == 0)
            return CellType::Text;
        if (std::strcmp(t, "b") == 0)
            return CellType::Bool;
        if (std::strcmp(t, "e") == 0)
            return CellType::Error;
        return CellType::Number;  // "n", "d" and what no writer uses read as numbers
    }

    // The parse state of a sheet: the row and cell being read, and the text
    // of the cell's value.
    // A cell of a shared text: its row, column and text's number.
    struct SharedCell {
        size_t row;
        int col;
        size_t index;
    };

    struct SheetParse {
        explicit SheetParse(XlsxBook &book) : book(book) {}
        XlsxBook &book;
        std::vector<std::vector<db::Variant>> rows;
        // The cells of shared texts, in the order they came.
        std::vector<SharedCell> shared;
        // Points into rows. It stays valid within a row element, since rows is resized just when a
        // row starts, and the pointer is set anew right after.
        std::vector<db::Variant> *row = nullptr;
        int nextCol = 0;
        // have records that a v or t element was seen. It separates a cell with an empty value
        // from one that carries formatting alone.
        bool inCell = false, inText = false, have = false;
        int col = 0, style = 0;
        CellType type = CellType::Number;
        std::string text;

        static void start(void *data, const char *qname, const char **attrs)
        {
            auto *s = static_cast<SheetParse *>(data);
            const char *name = localName(qname);
            if (s->inCell) {
                // <v> holds the value; <t> an inline text, possibly in runs.
                if (std::strcmp(name, "v") == 0) {
                    s->text.clear();
                    s->inText = s->have = true;
                } else if (std::strcmp(name, "t") == 0) {
                    s->inText = s->have = true;
                }
                // Other elements inside a cell, such as the formula f, leave inText off, so their
                // text is not taken for the value.
                return;
            }
            if (std::strcmp(name, "row") == 0) {
                const char *r = attribute(attrs, "r");
                const int n = r ? std::atoi(r) : 0;
                // Rows without a number follow the last one known. Row 5 goes to index 4, and
                // numbers skipped before it become empty rows, so positions match the sheet.
                const size_t index = n > 0 ? size_t(n - 1) : s->rows.size();
                if (index >= s->rows.size())
                    s->rows.resize(index + 1);
                s->row = &s->rows[index];
                s->nextCol = 0;
            } else if (std::strcmp(name, "c") == 0 && s->row) {
                const char *ref = attribute(attrs, "r");
                // A cell without a reference takes the column after the previous cell: following
                // C3 (column 2) it lands in column 3.
                s->col = ref && *ref ? columnOf(ref) : s->nextCol;
                s->nextCol = s->col + 1;
                s->type = cellType(attribute(attrs, "t"));
                const char *style = attribute(attrs, "s");
                s->style = style ? std::atoi(style) : 0;
                s->inCell = true;
                s->have = false;
                s->text.clear();
            }
        }

        static void end(void *data, const char *qname)
        {
            auto *s = static_cast<SheetParse *>(data);
            if (!s->inCell)
                return;
            const char *name = localName(qname);
            if (std::strcmp(name, "v") == 0 || std::strcmp(name, "t") == 0) {
                s->inText = false;
            } else if (std::strcmp(name, "c") == 0) {
                s->inCell = s->inText = false;
                // A cell with formatting but no value stores nothing and does not lengthen its
                // row.
                if (!s->have)
                    return;
                if (s->type == CellType::Shared) {
                    const int i = QByteArrayView(s->text).toInt();
                    // Just the place and the text's number are noted, as the texts may still be
                    // loading on the other thread; readSheet fills the value in.
                    if (i >= 0)
                        s->shared.push_back({size_t(s->row - s->rows.data()), s->col, size_t(i)});
                    return;
                }
                db::Variant value = s->book.cellValue(s->text, s->type, s->style);
                if (value.isNull())
                    return;
                if (s->row->size() <= size_t(s->col))
                    s->row->resize(size_t(s->col) + 1);
                (*s->row)[size_t(s->col)] = std::move(value);
            }
        }

        static void chars(void *data, const char *text, int len)
        {
            auto *s = static_cast<SheetParse *>(data);
            if (s->inText)
                s->text.append(text, size_t(len));
        }
    };

    // Column number (0-based) of a cell reference such as "AB12".
    static int columnOf(const char *ref)
    {
        // Letters are digits of base 26 running from 1 to 26: for "AB12", A gives 1, B gives 1 *
        // 26 + 2 = 28, and the result is 27. The loop stops at the first digit of the row number.
        int col = 0;
        for (; *ref >= 'A' && *ref <= 'Z'; ++ref)
            col = col * 26 + (*ref - 'A' + 1);
        return col - 1;
    }

    db::Variant cellValue(const std::string &text, CellType type, int style) const
    {
        switch (type) {
        case CellType::Shared:  // placed once the texts are read
            return {};
        case CellType::Text:
            return db::Variant(QString::fromUtf8(text));
        case CellType::Bool:
            return db::Variant(text == "1");
        case CellType::Error:
            return {};
        case CellType::Number:
            break;
        }
        bool ok = false;
        const double d = QByteArrayView(text).toDouble(&ok);
        // Content that is not a number is kept as text instead of being lost, for example the ISO
        // date "2024-01-05" of a cell of type "d".
        if (!ok)
            return db::Variant(QString::fromUtf8(text));
        // Dates are stored as day counts. Workbooks using the 1904 system count from 1462 days
        // later, so their day 0 becomes 1462. A style outside the list means a plain number.
        if (style >= 0 && size_t(style) < m_dateStyles.size() && m_dateStyles[size_t(style)])
            return db::Variant(db::DateTime{m_date1904 ? d + 1462 : d});
        return db::Variant(d);
    }

    QString m_path;
    SourceOptions m_options;
    zip_t *m_zip = nullptr;
    bool m_date1904 = false;
    bool m_stylesRead = false;
    bool m_stringsRead = false;
    // Holds the texts' reading from its start until readSheet collects the result.
    std::future<std::vector<db::Variant>> m_stringsDue;
    // Sheet name and path of its part in the archive, in workbook order.
    std::vector<std::pair<QString, QString>> m_sheets;
    // Variants, so that every cell of a shared text shares its one copy.
    std::vector<db::Variant> m_strings;
    std::vector<bool> m_dateStyles;
};

}  // namespace

std::unique_ptr<TableSource> openXlsx(const QString &path, const SourceOptions &options)
{
    return std::make_unique<XlsxBook>(path, options);
}

}  // namespace io
