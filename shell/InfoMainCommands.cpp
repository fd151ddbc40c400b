/*
 * Holds the main window's menus and commands as tables and turns a command into a call of one of
 * three replaceable openers, chosen by its kind. A caption for a window not built yet travels
 * through the global PendingFormCaption, which is set only for the length of that call. The same
 * command table tells which form classes still need a placeholder.
 */
#include "shell/InfoMainCommands.h"

#include "core/QmApplicationFx.h"
#include "core/QmFormClasses.h"
#include "core/SysPublicFx.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// A parent must stand before its sub-menus: the main window creates the menus in this order and
// looks the parent up by name as it goes.
const std::vector<TMainMenu> kMenus = {
    {"NMenuSystem", "系统(&F)", ""},
    {"NMenuLanguage", "Language", "NMenuSystem"},
    {"NMenuEdit", "编辑(&M)", ""},
    {"NMenuBase", "基本资料(&I)", ""},
    {"NMenuHp", "货品相关", "NMenuBase"},
    {"NMenuJXC", "进销存(&J)", ""},
    {"NMenuFinance", "财务(&U)", ""},
    {"NMenuWage", "工资管理", ""},
    {"NMenuProduce", "生产管理", ""},
    {"NMenuProduceBase", "生产基础资料", "NMenuProduce"},
    {"NMenuPos", "POS管理", ""},
    {"NMenuPosBase", "相关资料", "NMenuPos"},
    {"NReport", "报表(&R)", ""},
    {"NWindow", "窗口(&W)", ""},
    {"NMenuHelp", "帮助(&H)", ""},
};

// Menu, item, caption, opener, target, form name, right type[, shortcut].
const std::vector<TMainCommand> kCommands = {
#include "shell/InfoMainCommands.inc"
};

// Windows a command shows modally; they are plain windows, not MDI children.
const char *const kModalClasses[] = {"TQmToolsCfg", "TDistriSend", "TItem_MsgSend", "TSysSetWageItem",
                                     "TSysCustomNaviRpt", "TSysChangePassword", "TItem_KhVipCardsOut",
                                     "TQmAccountClosing"};

// The class a command's window is of, empty for commands without one.
QString windowClassOf(const TMainCommand &command)
{
    switch (command.Kind) {
    case TOpenerKind::Form: return QString::fromLatin1(command.Target);
    case TOpenerKind::Item: return QStringLiteral("TQmItemData");
    case TOpenerKind::Query: return QStringLiteral("TQmQuery");
    default: return QString();
    }
}

void defaultOpenForm(const QString &formClass, const QString &formName, int rightType)
{
    QmApplication->OpenForm(formClass, formName, rightType);
}

// Lists open through the shared services once a login made them; until
// then, and for a data set without a query set while the query windows are
// not built, the generic window stands in.
void defaultItemByName(const QString &listName, int rightType)
{
    if (SysPublic)
        SysPublic->QmItemByName(listName, quint8(rightType));
    else
        defaultOpenForm(QStringLiteral("TQmItemData"), listName, rightType);
}

void defaultQueryByName(const QString &dataSetName, int rightType)
{
    const TFormClass *query = FindFormClass(QStringLiteral("TQmQuery"));
    // The query service is tried first. The generic window opens only when that returned false and
    // TQmQuery is registered without Meta, that is, as a placeholder.
    if (!QmQueryByName(dataSetName, nullptr, rightType) && query && !query->Meta)
        QmApplication->OpenForm(*query, dataSetName, rightType);
}

TMainOpeners defaultOpeners()
{
    return {defaultOpenForm, defaultItemByName, defaultQueryByName};
}

} // namespace

const std::vector<TMainMenu> &MainMenus()
{
    return kMenus;
}

const std::vector<TMainCommand> &MainCommands()
{
    return kCommands;
}

const TMainCommand *FindMainCommand(const QString &item)
{
    // The first match wins if two entries share a name. The pointer leads into the constant table
    // and stays valid while the program runs.
    for (const TMainCommand &c : kCommands)
        if (item.compare(QLatin1String(c.Item), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

TMainOpeners &MainOpeners()
{
    // Made at the first call and shared by all callers, so an opener assigned through the
    // reference holds for every later command until ResetMainOpeners.
    static TMainOpeners openers = defaultOpeners();
    return openers;
}

void ResetMainOpeners()
{
    MainOpeners() = defaultOpeners();
}

TPlaceholderCaption::TPlaceholderCaption(const QString &formClass, const QString &caption)
{
    const TFormClass *cls = FindFormClass(formClass);
    // A caption already waiting is kept. m_set then stays false, so this object's destructor does
    // not clear what another one set.
    if (!cls || cls->Meta || !PendingFormCaption.isEmpty())
        return;
    // "&1.销售明细表" and "货品资料(&G)" show as "销售明细表" and "货品资料".
    QString text = caption;
    // This has to run before the loose "&" are removed: "(&G)" would become "(G)" and no longer
    // match.
    text.remove(QRegularExpression(QStringLiteral(R"(\(&\w\)|^\s*&?\d+\.)")));
    text.remove(u'&');
    PendingFormCaption = text.trimmed();
    m_set = true;
}

TPlaceholderCaption::~TPlaceholderCaption()
{
    // A window already open takes no caption: nothing is left for the next one.
    if (m_set)
        PendingFormCaption.clear();
}

bool OpenMainCommand(const TMainCommand &command, const QString &caption)
{
    // The object needs a name to live until the opener has returned; an unnamed one would clear
    // the caption before the window is made.
    const TPlaceholderCaption placeholder(windowClassOf(command), caption);
    return OpenMainCommand(command);
}

// True means that the command was handed to an opener, not that a window came up.
bool OpenMainCommand(const TMainCommand &command)
{
    const QString target = QString::fromUtf8(command.Target);
    switch (command.Kind) {
    case TOpenerKind::Form:
        MainOpeners().OpenForm(target, QString::fromUtf8(command.FormName), command.RightType);
        return true;
    case TOpenerKind::Item:
        MainOpeners().QmItemByName(target, command.RightType);
        return true;
    case TOpenerKind::Query:
        MainOpeners().QmQueryByName(target, command.RightType);
        return true;
    default:
        return false;
    }
}

void RegisterMainCommandPlaceholders()
{
    QSet<QString> modal;
    for (const char *c : kModalClasses)
        modal.insert(QString::fromLatin1(c));
    auto ensure = [&](const QString &cls) {
        // A class that is already registered keeps its entry, so a placeholder never takes the
        // place of a real form.
        if (!cls.isEmpty() && !FindFormClass(cls))
            RegisterPlaceholderFormClass(cls, modal.contains(cls) ? fsNormal : fsMDIChild);
    };
    // Only a Form command's Target is a class; for the other kinds it names a list, a data set or
    // an item. The classes behind lists and queries are therefore named below.
    for (const TMainCommand &c : kCommands)
        if (c.Kind == TOpenerKind::Form)
            ensure(QString::fromUtf8(c.Target));
    // These follow the same rule for their style: TSysChangePassword is in kModalClasses and
    // becomes fsNormal, while TQmQuery is not and becomes fsMDIChild.
    for (const char *cls : {"TQmItemData", "TQmQuery", "TItem_TelAngel", "TSysAboutBox", "TSysChangePassword",
                            "TItem_KhVipCardsOut"})
        ensure(QString::fromLatin1(cls));
}
