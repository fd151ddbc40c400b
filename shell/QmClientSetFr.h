#pragma once

#include "core/QmDialogFormFx.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

// "连接到服务器": edits one server-connection file.
class TQmClientSet : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TQmClientSet(QWidget *owner = nullptr);

    QString FileName;
    bool AutoFileName = false;
    // Where new files go: the program folder.
    QString Folder;

    QComboBox *DBComboBoxHostName = nullptr;
    QComboBox *DBComboBoxChannel = nullptr;
    QSpinBox *DBNUmberEditPort = nullptr;
    QLineEdit *DBEditQmCode = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void DBComboBoxChannelCloseUp(QObject *Sender);
    virtual void DBComboBoxHostNameChange(QObject *Sender);
    virtual void QmBtnOkClick(QObject *Sender);

    // Selects the channel of that key (the first one for an unknown key).
    void SetChannelKey(const QString &key);
    QString ChannelKey() const;

protected:
    void SetupUi() override;
};

// The address of the hosted application server behind the choice "IDC云服务器".
inline const QString HostedServerAddress = QStringLiteral("idc.larkerp.cn");
