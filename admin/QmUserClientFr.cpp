/*
 * Shows the application server's sessions in a list and sends chat messages to them. A refresh
 * fetches a packet through DBSrvProxy, decodes it into Sessions and rebuilds the list from there
 * by way of kColumns, so the order of that table fixes which list column holds what. The message
 * buttons read the ClientID back from the list and end in SendMessage, which calls ChatSrvProxy.
 */
#include "admin/QmUserClientFr.h"

#include "core/LarkSrvLibrary_Intf.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "platform/ui/FormBuilder.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The list's columns and the session field each shows.
const char *const kColumns[][2] = {
    {"IP地址", "ClientAddress"}, {"计算机名称", "HostName"}, {"帐套", "AccName"},      {"用户", "UserID"},
    {"登陆时间", "LoginTime"},   {"上次响应", "LastAccessed"}, {"ClientID", "ClientID"},
};

}  // namespace

QString UserClientCaption(const QString &caption, int rows, const QString &loginUser)
{
    // With 5 rows and the caption "在线用户:7", the user "Console" gets "在线用户:4" and any other user
    // "在线用户:5". Cutting at the first colon keeps repeated refreshes from piling up counts.
    const int count = loginUser.compare(QLatin1String("console"), Qt::CaseInsensitive) == 0 ? rows - 1 : rows;
    return caption.section(u':', 0, 0) + u':' + QString::number(count);
}

TQmUserClient::TQmUserClient(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsMDIChild;
    setWindowTitle(QStringLiteral("在线用户"));
}

void TQmUserClient::SetupUi()
{
    auto *layout = new QVBoxLayout(this);
    ListView1 = ui::CreateNamed<QTreeWidget>(this, "ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles;
    for (const auto &c : kColumns)
        titles << QString::fromUtf8(c[0]);
    ListView1->setHeaderLabels(titles);
    layout->addWidget(ListView1, 1);
    auto *bar = new QHBoxLayout;
    QmBtnRefresh = ui::CreateNamed<QPushButton>(this, "QmBtnRefresh", QStringLiteral("&R刷新"));
    QmBtnMsg = ui::CreateNamed<QPushButton>(this, "QmBtnMsg", QStringLiteral("&M发送消息"));
    QmBtnMsgAll = ui::CreateNamed<QPushButton>(this, "QmBtnMsgAll", QStringLiteral("&A广播"));
    QmBtnKill = ui::CreateNamed<QPushButton>(this, "QmBtnKill", QStringLiteral("&K强制结束"));
    QmBtnExit = ui::CreateNamed<QPushButton>(this, "QmBtnExit", QStringLiteral("&X返回"));
    for (QPushButton *b : {QmBtnRefresh, QmBtnMsg, QmBtnMsgAll, QmBtnKill, QmBtnExit})
        bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);
    connect(QmBtnRefresh, &QPushButton::clicked, this, [this] { QmBtnRefreshClick(); });
    connect(QmBtnMsg, &QPushButton::clicked, this, [this] { QmBtnMsgClick(); });
    connect(QmBtnMsgAll, &QPushButton::clicked, this, [this] { QmBtnMsgAllClick(); });
    connect(QmBtnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TQmUserClient::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    QmBtnRefreshClick();
}

void TQmUserClient::QmBtnRefreshClick()
{
    // 2
    const QByteArray packet = DBSrvProxy->GetUserClient(MyLocale.Company);
    // An empty packet leaves Sessions as it was, so the list is rebuilt from the rows of the last
    // refresh.
    if (!packet.isEmpty())
        Sessions = db::decodePacket(packet);
    ListView1->clear();
    auto value = [this](const std::vector<db::Variant> &row, const char *field) {
        // A field the packet does not carry gives an empty Variant, so its column stays blank
        // instead of indexing the row with -1.
        const int i = Sessions.fieldIndex(QLatin1String(field));
        return i < 0 ? db::Variant() : row[size_t(i)];
    };
    for (const auto &row : Sessions.rows) {
        QStringList texts;
        for (const auto &c : kColumns) {
            const db::Variant v = value(row, c[1]);
            if (v.type() == db::VarType::DateTime)
                texts << v.toQDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            else
                texts << v.toString();
        }
        // Index 2 is the AccName column of kColumns: account "A" with DataName "D" shows as
        // "A[D]". A session without an account stays blank.
        if (const QString data = value(row, "DataName").toString(); !texts[2].isEmpty())
            texts[2] += u'[' + data + u']';
        ListView1->addTopLevelItem(new QTreeWidgetItem(texts));
    }
    // 3
    setWindowTitle(UserClientCaption(windowTitle(), int(Sessions.rows.size()), MyLocale.LoginUserID));
}

void TQmUserClient::QmBtnMsgClick()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item)
        return;
    // Column 6 is ClientID in kColumns; moving that entry means changing this index too. A
    // cancelled or empty input ends in SendMessage, which then sends nothing.
    SendMessage(item->text(6), InputBoxEx(QmBtnMsg->text(), QString(), QString()));
}

void TQmUserClient::QmBtnMsgAllClick()
{
    // The empty ClientID addresses every session.
    SendMessage(QString(), InputBoxEx(QmBtnMsgAll->text(), QString(), QString()));
}

void TQmUserClient::SendMessage(const QString &ClientID, const QString &Text)
{
    if (Text.isEmpty())
        return;
    ChatSrvProxy->Talk(ClientID, Text);
}
