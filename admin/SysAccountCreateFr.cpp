/*
 * Runs a three-page wizard that creates an account set through LoginSrvProxy. FormCreate loads the
 * existing account sets and proposes names and a date, and showPage then keeps the title, hint and
 * buttons in step with the current page. Leaving the second page forward runs checkNames, which
 * refuses bad input by raising, so the page does not change. The last page sends the contents of
 * the edits to the server, which makes the cleaned texts written back by checkNames the values
 * that are used.
 */
#include "admin/SysAccountCreateFr.h"

#include "core/LarkSrvLibrary_Intf.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/SysDataFx.h"
#include "platform/remote/LarkSrvTypes.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Holds UTF-8 literals as plain pointers, hence the fromUtf8 wherever they are shown.
struct PageText
{
    const char *caption;
    const char *hint;
};

// Indexed by page number, so the entries must keep the order in which SetupUi adds the pages. A
// new page needs an entry here, because showPage reads the array without a range check.
const PageText kPages[] = {
    {"选择要创建帐套的类型", "您要创一个什么样的帐套?"},
    {"配置帐套与企业的相关信息", "根据您企业的实际情况和需要来设置帐套的相关参数，更利于您的管理。"},
    {"开始创建帐套", "注意，重新安装Windows系统或更换硬盘备份好此目录所有的文件！"},
};

// The result is a first of January, so it also meets the rule in checkNames that the start date is
// the first day of a month.
QDate firstOfYear()
{
    return QDate(QDate::currentDate().year(), 1, 1);
}

}  // namespace

TSysAccountCreate::TSysAccountCreate(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsNormal;
    BorderStyle = bsDialog;
    Position = poMainFormCenter;
    setWindowTitle(QStringLiteral("新建帐套向导"));
}

void TSysAccountCreate::SetupUi()
{
    auto *layout = new QVBoxLayout(this);
    QmLabelTitle = ui::CreateNamed<QLabel>(this, "QmLabelTitle");
    QFont bold = QmLabelTitle->font();
    bold.setBold(true);
    QmLabelTitle->setFont(bold);
    QmLabelHint = ui::CreateNamed<QLabel>(this, "QmLabelHint");
    QmLabelHint->setWordWrap(true);
    layout->addWidget(QmLabelTitle);
    layout->addWidget(QmLabelHint);
    PageControl1 = ui::CreateNamed<QStackedWidget>(this, "PageControl1");
    layout->addWidget(PageControl1, 1);

    {
        ui::GridBuilder g(ui::AddPage(PageControl1, "TabSheet1", QString::fromUtf8(kPages[0].caption)));
        RadioButton1 = g.add<QRadioButton>("RadioButton1", QStringLiteral("创建一个标准帐套"), {0, 0});
        g.label(QStringLiteral("用于一般企业，一般建立标准帐套"), {1, 0});
        RadioButton2 = g.add<QRadioButton>("RadioButton2", QStringLiteral("创建一个分支机构的连锁帐套"), {2, 0});
        g.label(QStringLiteral("用于所属的连锁机构用户，该类型帐套只能结合总部帐套才能使用！"), {3, 0});
        RadioButton3 = g.add<QRadioButton>("RadioButton3", QStringLiteral("创建一个总部帐套"), {4, 0});
        g.label(QStringLiteral("适用于需要管理连锁机构的企业，可以对企业的分支机构进行全面的管理！"), {5, 0});
        RadioButton1->setChecked(true);
    }
    {
        ui::GridBuilder g(ui::AddPage(PageControl1, "TabSheet2", QString::fromUtf8(kPages[1].caption)));
        DBEditAccName = g.labelled<QLineEdit>(QStringLiteral("帐套名称:"), "DBEditAccName", {0, 0});
        DBEditDBName = g.labelled<QLineEdit>(QStringLiteral("数据库名:"), "DBEditDBName", {1, 0});
        g.label(QStringLiteral("*只能输入字母或数字,必须以字母开头"), {2, 1});
        DBEditCorpName = g.labelled<QLineEdit>(QStringLiteral("企业名称:"), "DBEditCorpName", {3, 0});
        DateTimePicker1 = g.labelled<QDateEdit>(QStringLiteral("启用日期:"), "DateTimePicker1", {4, 0});
        DateTimePicker1->setCalendarPopup(true);
        DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The pattern lets through an empty text and a leading digit; checkNames refuses both.
        // Chinese characters and punctuation cannot be typed at all.
        DBEditDBName->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), DBEditDBName));
    }
    {
        ui::GridBuilder g(ui::AddPage(PageControl1, "TabSheet3", QString::fromUtf8(kPages[2].caption)));
        QmLabelPath = g.add<QLabel>("QmLabelPath", {0, 0});
        QmLabelPath->setWordWrap(true);
        QmBtnCreate = g.add<QPushButton>("QmBtnCreate", QStringLiteral("开始创建帐套"), {1, 0});
        QmLabelState = g.add<QLabel>("QmLabelState", QStringLiteral("正在创建帐套, 请稍候..."), {2, 0});
        QmLabelState->setVisible(false);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QmBtnBack = ui::CreateNamed<QPushButton>(this, "QmBtnBack", QStringLiteral("上一步(&B)"));
    QmBtnNext = ui::CreateNamed<QPushButton>(this, "QmBtnNext", QStringLiteral("下一步(&N)"));
    QmBtnCancel = ui::CreateNamed<QPushButton>(this, "QmBtnCancel", QStringLiteral("取消(&C)"));
    for (QPushButton *b : {QmBtnBack, QmBtnNext, QmBtnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(QmBtnBack, &QPushButton::clicked, this, [this] { QmBtnBackClick(); });
    connect(QmBtnNext, &QPushButton::clicked, this, [this] { QmBtnNextClick(); });
    connect(QmBtnCreate, &QPushButton::clicked, this, [this] { QmBtnCreateClick(); });
    connect(QmBtnCancel, &QPushButton::clicked, this, [this] { SetModalResult(ui::mrCancel); });
    // Qt emits this signal when Enter is pressed or the edit loses the focus, not on each key.
    connect(DBEditCorpName, &QLineEdit::editingFinished, this, [this] { DBEditCorpNameExit(); });
}

void TSysAccountCreate::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    // Without a login server the list of account sets and the database path stay empty, and the
    // dialog still opens with its proposals.
    if (LoginSrvProxy) {
        const QByteArray list = LoginSrvProxy->GetAccountInfo(VerName, MyLocale.Company);
        // An empty reply leaves SQLAccount without columns, and accountListed then reports every
        // name as free.
        if (!list.isEmpty())
            SQLAccount = db::decodePacket(list);
        // Only the folder is kept: D:/Data/AccMaster.mdf gives D:/Data.
        SQLDataBasePath = QFileInfo(LoginSrvProxy->GetDataBaseFileName(QStringLiteral("AccMaster"))).path();
    }
    const QDate today = QDate::currentDate();
    const QString month = today.toString(QStringLiteral("yyyyMM"));
    // In March 2024 the proposal is NUV202403, which starts with a letter and so passes the digit
    // check.
    DBEditDBName->setText(QStringLiteral("NUV") + month);
    DBEditAccName->setText(GetLangText(QStringLiteral("AppVer_") + VerName) + month);
    DBEditCorpName->setText(DBEditAccName->text());
    DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
    QmLabelPath->setText(QStringLiteral("数据库文件位置:") + SQLDataBasePath);
    showPage(0);
}

// Expects an index from 0 to 2; the two navigation handlers clamp theirs before calling.
void TSysAccountCreate::showPage(int index)
{
    PageControl1->setCurrentIndex(index);
    QmLabelTitle->setText(QString::fromUtf8(kPages[index].caption));
    QmLabelHint->setText(QString::fromUtf8(kPages[index].hint));
    // With three pages, Back is off on page 0 and Next is off on page 2, where only the create
    // button leads on.
    QmBtnBack->setEnabled(index > 0);
    QmBtnNext->setEnabled(index < PageControl1->count() - 1);
    // Entering the second page, from either side, sets the date to 1 January of this year,
    // replacing the first of the month from FormCreate. The focus goes to the company name because
    // the account set's name is derived from it.
    if (index == 1) {
        DateTimePicker1->setDate(firstOfYear());
        DBEditCorpName->setFocus();
    }
}

void TSysAccountCreate::QmBtnBackClick()
{
    showPage(std::max(0, PageControl1->currentIndex() - 1));
}

void TSysAccountCreate::QmBtnNextClick()
{
    // As a click does: the edit left (the company name proposes the account
    // set's name) before the names are checked.
    QmBtnNext->setFocus();
    // Only the second page has input to check. A refusal leaves this method by exception, so the
    // call to showPage below is not reached.
    if (PageControl1->currentIndex() == 1)
        checkNames();
    showPage(std::min(PageControl1->count() - 1, PageControl1->currentIndex() + 1));
}

// Compares without regard to case, so nuv202403 counts as taken when NUV202403 is listed. A column
// missing from the server's list yields false.
bool TSysAccountCreate::accountListed(const char *column, const QString &value) const
{
    const int c = SQLAccount.fieldIndex(QLatin1String(column));
    if (c < 0)
        return false;
    for (const auto &row : SQLAccount.rows)
        if (row[size_t(c)].toString().compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Cleans both names, writes them back into the edits and then refuses the first rule broken, with
// the focus on the edit concerned. The order matters: emptiness is tested before the first
// character is looked at.
void TSysAccountCreate::checkNames()
{
    QString dbName = DBEditDBName->text();
    // Removes white space anywhere in the database name, including the full-width space U+3000 of
    // Chinese input. The account set's name is only trimmed, so spaces inside it remain.
    dbName.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
    DBEditDBName->setText(dbName);
    const QString accName = DBEditAccName->text().trimmed();
    DBEditAccName->setText(accName);
    // Relies on RaiseMsgFmt to throw: the checks below have no return of their own, and front()
    // must not be reached with an empty name. The focus is moved first for the same reason.
    const auto refuse = [](QWidget *control, const QString &key, const QVariantList &args = {}) {
        control->setFocus();
        RaiseMsgFmt(key, args);
    };
    if (dbName.isEmpty())
        refuse(DBEditDBName, QStringLiteral("SysAccountCreate12"));
    if (accName.isEmpty())
        refuse(DBEditAccName, QStringLiteral("SysAccountCreate12"));
    if (dbName.front().isDigit())
        refuse(DBEditDBName, QStringLiteral("SysAccountCreate13"));
    if (accountListed("AcName", accName))
        refuse(DBEditAccName, QStringLiteral("SysAccountCreate15"), {accName});
    if (accountListed("DataName", dbName))
        refuse(DBEditDBName, QStringLiteral("SysAccountCreate_DatabaseAlrea"), {accName});
    if (DBEditCorpName->text().trimmed().isEmpty())
        refuse(DBEditCorpName, QStringLiteral("SysAccountCreate16"));
    // 2024-03-01 passes and 2024-03-15 is refused.
    if (DateTimePicker1->date().day() != 1) {
        DateTimePicker1->setFocus();
        RaiseMsg(QStringLiteral("@帐套启用日期只能是1日"));
    }
}

// The company name replaces whatever the account set's name was, so a different name has to be
// entered afterwards. The text is left selected, ready to be typed over.
void TSysAccountCreate::DBEditCorpNameExit()
{
    DBEditAccName->setText(DBEditCorpName->text());
    DBEditAccName->selectAll();
}

// Uses the edits as checkNames left them, since this page is reached only through that check. The
// dialog ends with mrOk only after the server call has returned without an exception.
void TSysAccountCreate::QmBtnCreateClick()
{
    const QString dbName = DBEditDBName->text();
    // The server's folder is only there when the client runs on the server machine.
    if (!SQLDataBasePath.isEmpty() && QFileInfo(SQLDataBasePath).isDir()) {
        // Opening for writing creates the file, for instance NUV202403.key, or empties one that
        // exists. Nothing is written to it, and it is closed at the end of this block, before the
        // server is called.
        QFile key(QDir(SQLDataBasePath).filePath(dbName + QStringLiteral(".key")));
        key.open(QIODevice::WriteOnly);
    }
    QmLabelState->setVisible(true);
    try {
        LoginSrvProxy->AccountCreateEx(dbName, DBEditAccName->text(), DBEditCorpName->text().trimmed(), VerName,
                                       MyLocale.Company, remote::toDays(DateTimePicker1->date().startOfDay()));
    } catch (...) {
        QmLabelState->setVisible(false);
        throw;
    }
    QmLabelState->setVisible(false);
    // Switched off before the message appears, so the same account set cannot be requested a
    // second time from this dialog.
    QmBtnCreate->setEnabled(false);
    MsgBoxFmt(QStringLiteral("SysAccountCreate_Ok"), {SQLDataBasePath}, ui::MB_ICONINFORMATION);
    SetModalResult(ui::mrOk);
}
