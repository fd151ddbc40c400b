/*
 * Builds the dialog for one server connection and writes it to a file. FormShow compares the
 * fields with FileName to decide whether the file name follows the contents, so both have to be
 * filled before the form is shown. Choosing a channel proposes its port. OK checks host and port,
 * saves the four values through SaveServerFile and only then accepts, leaving the written path in
 * FileName.
 */
#include "shell/QmClientSetFr.h"

#include "core/QmPubUtils.h"
#include "platform/ui/FormBuilder.h"
#include "shell/QmServerFile.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TQmClientSet::TQmClientSet(QWidget *owner) : TQmDialogForm(owner)
{
    FormStyle = fsStayOnTop;
    BorderStyle = bsDialog;
    Position = poOwnerFormCenter;
    setWindowTitle(QStringLiteral("连接到服务器"));
    resize(420, 260);
}

void TQmClientSet::SetupUi()
{
    TQmDialogForm::SetupUi();
    auto *panel = ui::CreateNamed<QWidget>(this, "Panel1");
    panel->setGeometry(10, 10, 400, 190);
    ui::GridBuilder b(panel);
    DBComboBoxHostName = b.labelled<QComboBox>(QStringLiteral("服务器地址:"), "DBComboBoxHostName", {0, 0});
    DBComboBoxHostName->setEditable(true);
    DBComboBoxHostName->addItems({QStringLiteral("127.0.0.1"), QStringLiteral("IDC云服务器")});
    // Adding items to an empty box selects the first one; -1 undoes that, so the host starts
    // blank.
    DBComboBoxHostName->setCurrentIndex(-1);
    DBComboBoxChannel = b.labelled<QComboBox>(QStringLiteral("连接协议:"), "DBComboBoxChannel", {1, 0});
    for (const TServerChannel &c : ServerChannels)
        DBComboBoxChannel->addItem(QString::fromUtf8(c.item), QString::fromLatin1(c.key));
    DBNUmberEditPort = b.labelled<QSpinBox>(QStringLiteral("端口:"), "DBNUmberEditPort", {2, 0});
    DBNUmberEditPort->setRange(0, 65535);
    DBEditQmCode = b.labelled<QLineEdit>(QStringLiteral("IDC帐号:"), "DBEditQmCode", {3, 0});
    b.add<QLabel>("QmLabel1", QStringLiteral("服务器地址可以填入多个,用分号;隔开,\n当有地址访问失败时,会自动寻找可用的地址."),
                  {4, 0, 1, 2});
    b.add<QLabel>("QmLabelInfo", QStringLiteral("推荐使用IDC云服务器托管服务,随时随地访问您的数据."), {5, 0, 1, 2});

    // activated fires only for a user's choice, so SetChannelKey can select a channel without
    // replacing the port.
    connect(DBComboBoxChannel, QOverload<int>::of(&QComboBox::activated), this,
            [this] { DBComboBoxChannelCloseUp(DBComboBoxChannel); });
    connect(DBComboBoxHostName, &QComboBox::currentTextChanged, this,
            [this] { DBComboBoxHostNameChange(DBComboBoxHostName); });
}

void TQmClientSet::FormCreate(QObject *Sender)
{
    TQmDialogForm::FormCreate(Sender);
    RouteOkTo([this] { QmBtnOkClick(QmBtnOk); });
}

void TQmClientSet::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    // Only the last suffix is cut: "my.host.cfg" gives "my.host". A host text of "my.host;other"
    // begins with that, so AutoFileName becomes true and OK derives the name anew.
    const QString base = QFileInfo(FileName).completeBaseName();
    AutoFileName = base.isEmpty() || DBComboBoxHostName->currentText().startsWith(base, Qt::CaseInsensitive)
                   || DBEditQmCode->text().compare(base, Qt::CaseInsensitive) == 0;
}

void TQmClientSet::SetChannelKey(const QString &key)
{
    const int i = DBComboBoxChannel->findData(key);
    DBComboBoxChannel->setCurrentIndex(i < 0 ? 0 : i);
}

QString TQmClientSet::ChannelKey() const
{
    return DBComboBoxChannel->currentData().toString();
}

void TQmClientSet::DBComboBoxChannelCloseUp(QObject *)
{
    if (DBComboBoxChannel->currentIndex() >= 0)
        DBNUmberEditPort->setValue(ServerChannelPort(ChannelKey()));
}

void TQmClientSet::DBComboBoxHostNameChange(QObject *)
{
    // The second entry is a caption, not an address, so it is replaced as soon as it appears.
    // setEditText raises the change signal again; that nested call does nothing, because the
    // address differs from the caption.
    if (DBComboBoxHostName->currentText().compare(DBComboBoxHostName->itemText(1), Qt::CaseInsensitive) == 0)
        DBComboBoxHostName->setEditText(HostedServerAddress);
}

void TQmClientSet::QmBtnOkClick(QObject *)
{
    const QString host = DBComboBoxHostName->currentText().trimmed();
    if (host.isEmpty()) {
        DBComboBoxHostName->setFocus();
        return;
    }
    // The box's range admits 0, which is also what ServerChannelPort gives for an unknown key, so
    // it is refused here.
    if (DBNUmberEditPort->value() <= 0) {
        DBNUmberEditPort->setFocus();
        return;
    }
    const QString code = DBEditQmCode->text().trimmed();
    // Whatever the name, the file stays in the program folder; an edited file
    // is replaced in one step so a failed write keeps the old one.
    QString target = FileName;
    if (AutoFileName || target.isEmpty())
        target = ServerFileNameFor(Folder.isEmpty() ? MyLocale.AppPath : Folder, code.isEmpty() ? host : code);
    // ServerTargetFromLines reads the lines by position, so this order is fixed. If saving throws,
    // FileName keeps its old value and the dialog is not accepted.
    SaveServerFile(target, {host, ChannelKey(), QString::number(DBNUmberEditPort->value()), code});
    FileName = target;
    SetModalResult(QDialog::Accepted);
}
