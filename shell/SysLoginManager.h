#pragma once

#include <QObject>
#include <functional>

#include "shell/SysAccountJob.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;
class TSysLogin;

// The login form's two manager pages on the server machine: the account-set
// page (create, delete, rename, default, upgrade) and the backup page. The
// long jobs run through TSysAccountJob on the form's connection.
class TSysAccountManager : public QObject
{
public:
    explicit TSysAccountManager(TSysLogin *form);

    TSysLogin *Form;
    TSysAccountJob *Job = nullptr;

    QWidget *TabSheetAccount = nullptr;
    QLabel *QmLabelHint1 = nullptr;
    QLabel *QmLabelAccUpdate = nullptr;
    QProgressBar *ProgressBarAccUpdate = nullptr;
    QPushButton *QmBtnAccCreate = nullptr;
    QPushButton *QmBtnAccDel = nullptr;
    QPushButton *QmBtnEditAccName = nullptr;
    QPushButton *QmBtnAccUpdate = nullptr;
    QPushButton *QmBtnAccDefault = nullptr;
    QPushButton *QmBtnGoTable2 = nullptr;
    QCheckBox *DBCheckBoxReIndex = nullptr;
    QCheckBox *DBCheckBoxBackup = nullptr;

    QWidget *TabSheetBackup = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *QmLabelFileName = nullptr;
    QLineEdit *DBEditFileName = nullptr;
    QPushButton *DBEditFileNameButton = nullptr;
    QRadioButton *RadioButtonBackup = nullptr;
    QRadioButton *RadioButtonRestore = nullptr;
    QCheckBox *DBCheckBoxQmBackupSys = nullptr;
    QPushButton *QmBtnBackupStra = nullptr;
    QPushButton *QmBtnExit1 = nullptr;
    QLabel *LabelWarning = nullptr;

    // Where the new name of a rename and the file of the ellipsis come from;
    // tests answer them without a dialog.
    std::function<QString(const QString &current)> AskAccountName;
    std::function<QString(const QString &proposed, bool save)> AskFileName;

    void QmBtnManagerClick(QObject *Sender);
    void QmBtnAccCreateClick();
    void QmBtnAccDelClick();
    void QmBtnEditAccNameClick();
    void QmBtnAccDefaultClick();
    void QmBtnAccUpdateClick();
    void QmBtnGoTable2Click();
    void QmBtnBackupClick();
    void RadioButtonBackupClick();
    void DBEditQm1EditButtons0Click();
    // The server's own folder for backups ("Backup" in its data folder).
    QString ServerBackupFolder() const;
    void QmBtnBackupStraClick();
    void QmBtnExit1Click();
    void SetManagerControlsEnabled(bool enabled);

private:
    void buildAccountPage();
    void buildBackupPage();
    void showHint(const QString &name);
    void jobFinished(TSysAccountJob::TKind kind, bool ok, const QString &error);
    QString accountValue(const char *column) const;
    QString m_jobFile;
};

// The manager of a login form, made on first use.
TSysAccountManager *AccountManagerOf(TSysLogin *form);
