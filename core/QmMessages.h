#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

namespace db {
struct DataPacket;
}

// One row of the message table: a key and its text per language.
struct TMessageRow
{
    QString ObjID;
    QString ObjC2052;
    QString ObjC1033;
    QString ObjC1036;
    // Traditional Chinese; empty: the mapping of ObjC2052.
    QString ObjC1028;
};

// The message table in memory. It is either closed (no table: every key is
// shown as it is) or open with the rows of the cached file or the server.
class TMessageTable
{
public:
    bool Active() const { return m_active; }
    void Open(QList<TMessageRow> rows, bool has1033 = true, bool has1036 = true);
    void Close();

    // The row whose ObjID is exactly Key, or nullptr.
    const TMessageRow *Find(const QString &key) const;
    bool HasColumn(int langId) const;
    const QList<TMessageRow> &Rows() const { return m_rows; }

private:
    bool m_active = false;
    bool m_has1033 = false;
    bool m_has1036 = false;
    QList<TMessageRow> m_rows;
    QHash<QString, qsizetype> m_index;
};

// The "#" caption texts in the current language, by name without regard to case.
class TMessageList
{
public:
    QString Value(const QString &name) const { return m_values.value(name.toUpper()); }
    void SetValue(const QString &name, const QString &value);
    void Clear() { m_values.clear(); }
    qsizetype Count() const { return m_values.size(); }

private:
    QHash<QString, QString> m_values;
};

extern TMessageTable MessageDataSet;
extern TMessageList MessageList;
extern QString MsgBoxDetailText;

// Opens MessageDataSet on the rows of a packet (the cached file or the
// server's "SELECT * FROM QmMessages"); false when it lacks the key columns.
bool MessageTableFromPacket(const db::DataPacket &packet, QString *error = nullptr);

// Reads the cached message table file into MessageDataSet; false (and the
// table closed) when the file is missing, truncated or not a message table.
bool LoadMessageCache(const QString &fileName, QString *error = nullptr);

QString GetLangText(const QString &key);
QString GetLangTextFmt(const QString &key, const QVariantList &args);

// The program's title: the caption of message boxes. Qt's display name is
// left empty, or the platform would repeat it in every window's title.
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);

int MsgBoxFmt(const QString &msg, const QVariantList &args, unsigned flags);
int MsgBox(const QString &msg, unsigned flags = 0);
int MsgError(const QVariant &value);
[[noreturn]] void RaiseMsgFmt(const QString &msg, const QVariantList &args);
[[noreturn]] void RaiseMsg(const QString &msg);
[[noreturn]] void QmMsgAbortFmt(const QString &msg, const QVariantList &args);
[[noreturn]] void QmMsgAbort(const QString &msg);

int GetUILanguage();
// The Windows language id of a locale name such as "zh_CN", 0 when unknown.
int LanguageIdOfLocale(const QString &localeName);
void SetLanguageID(int langId);
void LoadMessageList();

QString LangStr(const QString &chineseText, const QString &englishText);
QString ToTraditional(const QString &text);
// A grid's column title in the user's language: grid titles come from the
// dictionary, the window and the code alike, and under traditional Chinese
// all of them show mapped, as captions do.
QString GridTitle(const QString &title);
QString ToSimplified(const QString &text);
