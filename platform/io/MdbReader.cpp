/*
 * Reads the tables of an Access database through mdbtools and returns each one as a typed packet.
 * openMdb builds an MdbFile, whose constructor opens the file and reads the catalog once;
 * tableNames and readTable then work from that handle until the destructor closes it. To read a
 * table, each column gets a text buffer that every fetch refills, and the text is converted by the
 * field type chosen from the column type. A file that does not open or a table that is not found
 * raises TableError.
 */
#include "platform/io/TableSource.h"

#include <QFile>

#include <mdbtools.h>

namespace io {

namespace {

// Access files through mdbtools, which reads Jet 3/4 and ACE files.
class MdbFile : public TableSource {
public:
    MdbFile(const QString &path, SourceOptions options) : m_path(path), m_options(options)
    {
        m_mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        if (!m_mdb || !mdb_read_catalog(m_mdb, MDB_TABLE)) {
            // The destructor does not run when a constructor throws, so a handle whose catalog
            // could not be read is closed here.
            if (m_mdb)
                mdb_close(m_mdb);
            throw TableError(QStringLiteral("The file %1 is not an Access database or is damaged").arg(path));
        }
        // readTable parses dates with the same pattern; change both together, or date values no
        // longer parse.
        mdb_set_date_fmt(m_mdb, "%Y-%m-%d %H:%M:%S");
        for (guint i = 0; i < m_mdb->num_catalog; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            const QString name = QString::fromUtf8(e->object_name);
            // System tables are left out of the list only; readTable searches the whole catalog
            // and does not apply this filter.
            if (e->object_type == MDB_TABLE && !name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive))
                m_tables << name;
        }
    }
    ~MdbFile() override { mdb_close(m_mdb); }

    QStringList tableNames() override { return m_tables; }

    db::DataPacket readTable(const QString &name) override
    {
        MdbCatalogEntry *entry = nullptr;
        for (guint i = 0; i < m_mdb->num_catalog && !entry; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type == MDB_TABLE && QString::fromUtf8(e->object_name).compare(name, Qt::CaseInsensitive) == 0)
                entry = e;
        }
        MdbTableDef *table = entry ? mdb_read_table(entry) : nullptr;
        if (!table)
            throw TableError(QStringLiteral("The database %1 has no table %2").arg(m_path, name));
        // Frees the table definition on each way out, including an exception while rows are
        // converted.
        struct Free {
            MdbTableDef *t;
            ~Free() { mdb_free_tabledef(t); }
        } guard{table};
        mdb_read_columns(table);
        mdb_rewind_table(table);
        const int n = int(table->num_cols);
        // The copies share one block until data() detaches them below, which gives each column its
        // own memory. mdbtools keeps these addresses, so neither vector may be resized once the
        // columns are bound.
        std::vector<QByteArray> buffers(size_t(n), QByteArray(MDB_BIND_SIZE, '\0'));
        std::vector<int> lengths(size_t(n), 0);
        db::DataPacket packet;
        for (int c = 0; c < n; ++c) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, guint(c)));
            // mdbtools counts columns from 1 here, while the packet and the buffers count from 0.
            mdb_bind_column(table, c + 1, buffers[size_t(c)].data(), &lengths[size_t(c)]);
            db::FieldDef f;
            f.name = QString::fromUtf8(col->name);
            switch (col->col_type) {
            case MDB_BOOL:
                f.type = db::FieldType::Boolean;
                break;
            case MDB_BYTE:
            case MDB_INT:
            case MDB_LONGINT:
            case MDB_FLOAT:
            case MDB_DOUBLE:
            case MDB_MONEY:
            case MDB_NUMERIC:
                f.type = db::FieldType::Float;
                break;
            case MDB_DATETIME:
                f.type = db::FieldType::DateTime;
                break;
            default:
                f.type = db::FieldType::WideString;
                f.size = std::max(1, int(col->col_size));
            }
            packet.fields.append(f);
        }
        while (mdb_fetch_row(table)) {
            std::vector<db::Variant> row(static_cast<size_t>(n));
            for (int c = 0; c < n; ++c) {
                // A length of 0 leaves the value NULL, so an empty text reads as NULL too.
                // Booleans go on, so that they come out as true or false.
                if (lengths[size_t(c)] <= 0 && packet.fields[c].type != db::FieldType::Boolean)
                    continue;
                const QString text = QString::fromUtf8(buffers[size_t(c)].constData(), lengths[size_t(c)]);
                switch (packet.fields[c].type) {
                case db::FieldType::Boolean:
                    row[size_t(c)] = db::Variant(text == u"1");
                    break;
                case db::FieldType::Float:
                    row[size_t(c)] = db::Variant(text.toDouble());
                    break;
                case db::FieldType::DateTime:
                    row[size_t(c)] = db::Variant::fromDateTime(QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                    break;
                default:
                    row[size_t(c)] = db::Variant(text);
                    // The declared size is only the starting point; a longer text widens the
                    // field.
                    packet.fields[c].size = std::max(packet.fields[c].size, int(text.size()));
                }
            }
            packet.rows.push_back(std::move(row));
        }
        return packet;
    }

private:
    QString m_path;
    SourceOptions m_options;
    MdbHandle *m_mdb = nullptr;
    QStringList m_tables;
};

}  // namespace

std::unique_ptr<TableSource> openMdb(const QString &path, const SourceOptions &options)
{
    return std::make_unique<MdbFile>(path, options);
}

}  // namespace io
