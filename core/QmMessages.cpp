/*
 * Gives the program its texts in the session's language and shows or throws them as messages. The
 * shared MyLocale and MessageDataSet decide the result: SetLanguageID fills the first, and while
 * the second is closed GetLangText hands back the key. The box functions return after showing a
 * text, whereas the RaiseMsg and QmMsgAbort functions end in an exception. LoadMessageList copies
 * the rows with # keys into MessageList in the language of the moment, so it has to run again
 * after a change of language or table.
 */
#include "core/QmMessages.h"

#include "core/QmFormat.h"
#include "core/QmMsgFr.h"
#include "core/QmPubUtils.h"
#include "platform/io/ChineseConvert.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QHash>
#include <QScopeGuard>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <memory>

TMessageTable MessageDataSet;
TMessageList MessageList;
QString MsgBoxDetailText;

void TMessageTable::Open(QList<TMessageRow> rows, bool has1033, bool has1036)
{
    m_rows = std::move(rows);
    m_has1033 = has1033;
    m_has1036 = has1036;
    m_index.clear();
    m_index.reserve(m_rows.size());
    // The first row of a key wins, as a search from the top would find it.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
        m_index.insert(m_rows[i].ObjID, i);
    m_active = true;
}

void TMessageTable::Close()
{
    m_active = false;
    m_rows.clear();
    m_index.clear();
}

// The pointer leads into m_rows and ends with the next Open() or Close(). A key without a row
// gives null.
const TMessageRow *TMessageTable::Find(const QString &key) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? nullptr : &m_rows[*it];
}

bool TMessageTable::HasColumn(int langId) const
{
    return langId == 2052 || (langId == 1033 && m_has1033) || (langId == 1036 && m_has1036);
}

void TMessageList::SetValue(const QString &name, const QString &value)
{
    // An empty value takes the name out. Names are kept in upper case.
    if (value.isEmpty())
        m_values.remove(name.toUpper());
    else
        m_values.insert(name.toUpper(), value);
}

namespace {

const QString &textOf(const TMessageRow &row, int langId)
{
    switch (langId) {
    case 1033: return row.ObjC1033;
    case 1036: return row.ObjC1036;
    default: return row.ObjC2052;
    }
}

// A simplified-Chinese text in traditional characters: the row's own
// traditional text when it has one, else the mapping.
QString traditionalOf(const TMessageRow *row, const QString &simplified)
{
    return row && !row->ObjC1028.isEmpty() ? row->ObjC1028 : ToTraditional(simplified);
}

// Literal "@text" or a lookup; the key itself when the lookup gives nothing.
QString messageText(const QString &msg)
{
    if (msg.startsWith(u'@'))
        return msg.mid(1);
    QString text = GetLangText(msg);
    return text.isEmpty() ? msg : text;
}

} // namespace

QString GetLangText(const QString &key)
{
    QString result = key;
    if (!MessageDataSet.Active())
        return result;
    // Traditional Chinese starts from the simplified column and is converted further down.
    const int lang = (MyLocale.LangID == 1033 || MyLocale.LangID == 1036) ? MyLocale.LangID : 2052;

    // Class names ("TBillXS") share the row of the unit ("BillXS").
    QString lookup = key;
    // "TBillXS" is looked up as "BillXS", while keys that begin with Tx or TRI_ stay whole.
    // Without a row the answer still starts from the full key.
    if (key.startsWith(u'T', Qt::CaseInsensitive) && !key.startsWith(QStringLiteral("Tx"), Qt::CaseInsensitive)
        && !key.startsWith(QStringLiteral("TRI_"), Qt::CaseInsensitive))
        lookup = key.mid(1, 80);

    const TMessageRow *row = MessageDataSet.Find(lookup);
    if (row) {
        result = textOf(*row, lang);
        // A row without a text in this language falls back on its simplified one.
        if (result.isEmpty())
            result = row->ObjC2052;
    }
    // Traditional Chinese shows every message in traditional characters, not
    // only the captions: title, status bar, questions and errors alike.
    if (MyLocale.LangID == TraditionalLangID)
        result = traditionalOf(row, result);
    result.replace(QStringLiteral("#13"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    return result;
}

namespace {
QString &applicationTitle()
{
    static QString title;
    return title;
}
} // namespace

QString ApplicationTitle()
{
    return applicationTitle();
}

void SetApplicationTitle(const QString &title)
{
    applicationTitle() = title;
}

QString GetLangTextFmt(const QString &key, const QVariantList &args)
{
    const QString text = GetLangText(key);
    // Without arguments the text skips FormatStr, so a percent sign in it stays as it is.
    return args.isEmpty() ? text : FormatStr(text, args);
}

int MsgBoxFmt(const QString &msg, const QVariantList &args, unsigned flags)
{
    QString text = messageText(msg);
    if (!args.isEmpty())
        text = FormatStr(text, args);

    // With no active window, the first visible top-level one is brought forward before the box
    // opens.
    if (!QApplication::activeWindow()) {
        const auto tops = QApplication::topLevelWidgets();
        for (QWidget *w : tops)
            if (w->isVisible() && !w->parentWidget()) {
                w->raise();
                w->activateWindow();
                break;
            }
    }

    // The detail text serves one box: it is set before the call and cleared on return or
    // exception.
    const auto clearDetail = qScopeGuard([] { MsgBoxDetailText.clear(); });
    return ui::messageBox({text + QStringLiteral("    "), ApplicationTitle(), flags, MsgBoxDetailText});
}

int MsgBox(const QString &msg, unsigned flags)
{
    return MsgBoxFmt(msg, {}, flags);
}

int MsgError(const QVariant &value)
{
    return MsgBox(value.isNull() ? QString() : value.toString(), ui::MB_ICONERROR);
}

// Always throws, and callers such as TQmJet rely on not going on after it. "@text" is taken as it
// stands, "#key" is looked up without its mark and with at most 60 characters, other keys whole.
// An empty outcome falls back on msg before the arguments go in.
void RaiseMsgFmt(const QString &msg, const QVariantList &args)
{
    QString text;
    if (msg.startsWith(u'@'))
        text = msg.mid(1);
    else if (msg.startsWith(u'#'))
        text = GetLangText(msg.mid(1, 60));
    else
        text = GetLangText(msg);
    if (text.isEmpty())
        text = msg;
    if (!args.isEmpty())
        text = FormatStr(text, args);
    throw ui::Exception(text);
}

void RaiseMsg(const QString &msg)
{
    RaiseMsgFmt(msg, {});
}

void QmMsgAbortFmt(const QString &msg, const QVariantList &args)
{
    ShowQmMsg(GetLangTextFmt(msg, args));
    throw ui::EAbort();
}

void QmMsgAbort(const QString &msg)
{
    QmMsgAbortFmt(msg, {});
}

// Gives the Windows language number of a locale: "zh_HK" gives 3076. Chinese of a territory not
// listed is decided by its script, and a language not listed gives 0. SetLanguageID takes fewer
// numbers and puts DefaultLangID for others, such as 2057 or 0.
int LanguageIdOfLocale(const QString &localeName)
{
    const QLocale loc(localeName);
    const QLocale::Territory t = loc.territory();
    switch (loc.language()) {
    case QLocale::Chinese:
        switch (t) {
        case QLocale::China: return 2052;
        case QLocale::Taiwan: return 1028;
        case QLocale::HongKong: return 3076;
        case QLocale::Macao: return 5124;
        case QLocale::Singapore: return 4100;
        default: return loc.script() == QLocale::TraditionalChineseScript ? 1028 : 2052;
        }
    case QLocale::English:
        switch (t) {
        case QLocale::UnitedKingdom: return 2057;
        case QLocale::Australia: return 3081;
        case QLocale::Canada: return 4105;
        default: return 1033;
        }
    case QLocale::French:
        switch (t) {
        case QLocale::Belgium: return 2060;
        case QLocale::Canada: return 3084;
        case QLocale::Switzerland: return 4108;
        default: return 1036;
        }
    case QLocale::German: return 1031;
    case QLocale::Japanese: return 1041;
    case QLocale::Korean: return 1042;
    case QLocale::Spanish: return 3082;
    case QLocale::Italian: return 1040;
    case QLocale::Russian: return 1049;
    default: return 0;
    }
}

int GetUILanguage()
{
    const QStringList langs = QLocale::system().uiLanguages();
    // The first display language comes before the locale's name, as the two can differ.
    return LanguageIdOfLocale(langs.isEmpty() ? QLocale::system().name() : langs.first());
}

namespace {

// Qt's own texts (standard buttons, dialogs) in the session's language:
// its translations of Chinese, none for English.
void installQtTranslations(int langId)
{
    static QTranslator *installed = nullptr;
    // Without an application object there is nothing to install on, so Qt's texts change only when
    // SetLanguageID runs after its creation.
    if (!QCoreApplication::instance())
        return;
    // The old translator goes first, or it would still answer for texts that the new one lacks.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const char *locale = langId == 2052 || langId == 4100   ? "zh_CN"
                         : langId == 1028 || langId == 3076 ? "zh_TW"
                         : langId == 1036                   ? "fr"
                                                            : nullptr;
    if (!locale)
        return;
    auto *translator = new QTranslator;
    // Only a loaded translator is kept in installed; a file that cannot be loaded leaves Qt's
    // texts untranslated.
    if (translator->load(QStringLiteral("qtbase_") + QLatin1String(locale),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;
    }
}

} // namespace

void SetLanguageID(int langId)
{
    static const int supported[] = {1033, 1036, 1028, 2052, 3076, 4100};
    MyLocale.LangID = std::find(std::begin(supported), std::end(supported), langId) != std::end(supported)
                          ? langId
                          : DefaultLangID;
    // The low ten bits are the language, the rest its regional form: 2052 is 0x804, which gives 4
    // and 2, and 1028 is 0x404, which gives 4 and 1.
    MyLocale.PriLangID = MyLocale.LangID & 0x3FF;
    MyLocale.SubLangID = MyLocale.LangID >> 10;
    MyLocale.Chinese = MyLocale.PriLangID == 4;
    MyLocale.ChineseSimp = MyLocale.Chinese && MyLocale.SubLangID == 2;
    MyLocale.ChineseTrad = MyLocale.Chinese && MyLocale.SubLangID == 1;
    // LangStr reads MyLocale.LangID, so this must follow its setting above.
    MyLocale.CorpName = LangStr(QStringLiteral("云雀软件"), QStringLiteral("Lark Software")) + QStringLiteral("V18");
    MyLocale.CorpTel = QStringLiteral("400-000-0000");
    MyLocale.CorpHttp = QStringLiteral("https://lark.example.org");
    installQtTranslations(MyLocale.LangID);
}

void LoadMessageList()
{
    if (!MessageDataSet.Active())
        return;
    const int lang = MyLocale.LangID;
    // Without a column for the language the simplified texts are used.
    const int column = ((lang == 1033 || lang == 1036) && MessageDataSet.HasColumn(lang)) ? lang : 2052;
    MessageList.Clear();
    for (const TMessageRow &row : MessageDataSet.Rows()) {
        if (!row.ObjID.startsWith(u'#'))
            continue;
        QString text = textOf(row, column);
        if (lang == TraditionalLangID)
            text = traditionalOf(&row, text);
        MessageList.SetValue(row.ObjID, text);
    }
}

// Picks between two texts given in the code, without the message table. English needs 1033 and a
// text that is not empty; other languages, 1036 included, get the Chinese one.
QString LangStr(const QString &chineseText, const QString &englishText)
{
    if (MyLocale.LangID == TraditionalLangID)
        return ToTraditional(chineseText);
    if (MyLocale.LangID == 1033 && !englishText.isEmpty())
        return englishText;
    return chineseText;
}

QString GridTitle(const QString &title)
{
    if (!MyLocale.ChineseTrad)
        return title;
    // Headers are painted often and their texts are few.
    static QHash<QString, QString> mapped;
    // The stored pairs depend on the title alone, so they stay right through a change of language.
    auto it = mapped.constFind(title);
    if (it == mapped.constEnd())
        it = mapped.insert(title, ToTraditional(title));
    return *it;
}

QString ToTraditional(const QString &text)
{
    return io::toTraditional(text);
}

QString ToSimplified(const QString &text)
{
    return io::toSimplified(text);
}
