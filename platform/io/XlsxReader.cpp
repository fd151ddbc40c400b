#include "platform/io/TableSource.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <unordered_map>
#include <unordered_set>

namespace io {

namespace {

bool isDateFormatCode(QString code)
{
    // Quoted literals and [colour]/[locale] parts say nothing about dates.
    code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.")));
    code = code.toLower();
    return code.contains(u'y') || code.contains(u'd') || code.contains(u'h') || code.contains(u's')
           || (code.contains(u'm') && !code.contains(u'0') && !code.contains(u'#'));
}

bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Column number (0-based) of a cell reference such as "AB12".
int columnOf(QStringView ref)
{
    int col = 0;
    for (QChar c : ref) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            col = col * 26 + (u - u'A' + 1);
        else
            break;
    }
    return col - 1;
}

class XlsxBook : public TableSource {
public:
    XlsxBook(const QString &path, SourceOptions options) : m_path(path), m_options(options)
    {
        int err = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        if (!m_zip) {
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
        for (const auto &s : m_sheets)
            if (s.first.compare(name, Qt::CaseInsensitive) == 0 || (s.first + u'$').compare(name, Qt::CaseInsensitive) == 0) {
                if (!m_stylesRead)
                    readStylesAndStrings();
                return shapeRows(readSheet(s.second), m_options, QStringLiteral("The sheet %1 of %2").arg(s.first, m_path));
            }
        throw TableError(QStringLiteral("The workbook %1 has no sheet %2").arg(m_path, name));
    }

private:
    QByteArray entry(const QString &name, bool required)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        const QByteArray n = name.toUtf8();
        zip_file_t *f = nullptr;
        if (zip_stat(m_zip, n.constData(), 0, &st) == 0)
            f = zip_fopen(m_zip, n.constData(), 0);
        if (!f) {
            if (required)
                throw TableError(QStringLiteral("The file %1 is not a workbook or is damaged: %2 is missing").arg(m_path, name));
            return {};
        }
        QByteArray data;
        data.resize(qsizetype(st.size));
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got != zip_int64_t(st.size))
            throw TableError(QStringLiteral("The workbook %1 is damaged: %2 cannot be read").arg(m_path, name));
        return data;
    }

    void fail(const QXmlStreamReader &xml, const QString &part)
    {
        if (xml.hasError())
            throw TableError(QStringLiteral("The workbook %1 is damaged: %2 (%3)").arg(m_path, part, xml.errorString()));
    }

    void readWorkbook()
    {
        std::unordered_map<QString, QString> targets;
        {
            QXmlStreamReader xml(entry(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"Relationship") {
                    QString t = xml.attributes().value(QLatin1StringView("Target")).toString();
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
                for (const auto &a : xml.attributes())
                    if (a.name() == u"id")
                        id = a.value().toString();
                const auto it = targets.find(id);
                if (it != targets.end())
                    m_sheets.emplace_back(xml.attributes().value(QLatin1StringView("name")).toString(), it->second);
            }
        }
        fail(xml, QStringLiteral("workbook"));
        if (m_sheets.empty())
            throw TableError(QStringLiteral("The workbook %1 has no sheet").arg(m_path));
    }

    void readStylesAndStrings()
    {
        m_stylesRead = true;
        std::unordered_set<int> dateFormats;
        if (const QByteArray styles = entry(QStringLiteral("xl/styles.xml"), false); !styles.isEmpty()) {
            QXmlStreamReader xml(styles);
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
                    m_dateStyles.push_back(isBuiltinDateFormat(id) || dateFormats.count(id));
                }
            }
        }
        const QByteArray strings = entry(QStringLiteral("xl/sharedStrings.xml"), false);
        if (strings.isEmpty())
            return;
        QXmlStreamReader xml(strings);
        QString current;
        int depthPhonetic = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"si")
                    current.clear();
                else if (xml.name() == u"rPh")
                    ++depthPhonetic;
                else if (xml.name() == u"t" && !depthPhonetic)
                    current += xml.readElementText();
            } else if (xml.isEndElement()) {
                if (xml.name() == u"si")
                    m_strings.push_back(current);
                else if (xml.name() == u"rPh")
                    --depthPhonetic;
            }
        }
        fail(xml, QStringLiteral("shared strings"));
    }

    std::vector<std::vector<db::Variant>> readSheet(const QString &part)
    {
        const QByteArray data = entry(part, true);
        QXmlStreamReader xml(data);
        std::vector<std::vector<db::Variant>> rows;
        std::vector<db::Variant> *row = nullptr;
        int nextCol = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.name();
            if (name == u"row") {
                const int r = xml.attributes().value(QLatin1StringView("r")).toInt();
                const size_t index = r > 0 ? size_t(r - 1) : rows.size();
                if (index >= rows.size())
                    rows.resize(index + 1);
                row = &rows[index];
                nextCol = 0;
            } else if (name == u"c" && row) {
                const QXmlStreamAttributes attrs = xml.attributes();
                const QStringView ref = attrs.value(QLatin1StringView("r"));
                const int col = ref.isEmpty() ? nextCol : columnOf(ref);
                nextCol = col + 1;
                const QStringView type = attrs.value(QLatin1StringView("t"));
                const int style = attrs.value(QLatin1StringView("s")).toInt();
                db::Variant value = cellValue(xml, type, style);
                if (!value.isNull()) {
                    if (row->size() <= size_t(col))
                        row->resize(size_t(col) + 1);
                    (*row)[size_t(col)] = std::move(value);
                }
            }
        }
        fail(xml, part);
        // Rows after the last one with a value are formatting only.
        while (!rows.empty() && rows.back().empty())
            rows.pop_back();
        return rows;
    }

    // Reads up to the end of the <c> element.
    db::Variant cellValue(QXmlStreamReader &xml, QStringView type, int style)
    {
        const QStringView t = type;
        QString text;
        bool have = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == u"c")
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"v") {
                text = xml.readElementText();
                have = true;
            } else if (xml.name() == u"t") {  // inline string, possibly in runs
                text += xml.readElementText();
                have = true;
            }
        }
        if (!have)
            return {};
        if (t == u"s") {
            const int i = text.toInt();
            return i >= 0 && size_t(i) < m_strings.size() ? db::Variant(m_strings[size_t(i)]) : db::Variant();
        }
        if (t == u"str" || t == u"inlineStr")
            return text;
        if (t == u"b")
            return db::Variant(text == u"1");
        if (t == u"e")
            return {};
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            return text;
        if (style >= 0 && size_t(style) < m_dateStyles.size() && m_dateStyles[size_t(style)])
            return db::Variant(db::DateTime{m_date1904 ? d + 1462 : d});
        return db::Variant(d);
    }

    QString m_path;
    SourceOptions m_options;
    zip_t *m_zip = nullptr;
    bool m_date1904 = false;
    bool m_stylesRead = false;
    std::vector<std::pair<QString, QString>> m_sheets;
    std::vector<QString> m_strings;
    std::vector<bool> m_dateStyles;
};

}  // namespace

std::unique_ptr<TableSource> openXlsx(const QString &path, const SourceOptions &options)
{
    return std::make_unique<XlsxBook>(path, options);
}

}  // namespace io
