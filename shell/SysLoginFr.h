#pragma once

#include "core/QmFormFx.h"
#include "platform/db/DataPacket.h"
#include "shell/QmServerFile.h"

#include <QDate>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTimer;

// The date of this program's version: account sets are checked against it.
inline const QDate ProgramVersionDate{2019, 12, 10};

// The parent organisation's key of the user's first warehouse, a text such
// as "O_" or "CK01" (the application object keeps it as a number).
struct TLoginRgTexts
{
    QString RgCkParent;
};
extern TLoginRgTexts LoginRgTexts;

// What identifies this computer to the server beside its name (vHostID).
QString LoginHostID();

// The login wizard: server page, account page, server initialisation page.
class TSysLogin : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysLogin(QWidget *owner = nullptr);
    ~TSysLogin() override;

    int LoginErrorCount = 0;
    QString HideAccName;
    bool IsServer = false;

    struct TServerRow
    {
        QString FileName;
        QString LinkFileName;
    };
    QList<TServerRow> SQLServer;
    // The listed account sets (the filter applied) and the users of the chosen one.
    db::DataPacket SQLAccount;
    bool SQLAccountActive = false;
    db::DataPacket SqlUserInfo;

    QStackedWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheetServerInit = nullptr;
    QLabel *ImageTitle = nullptr;

    QComboBox *DBLookupServer = nullptr;
    QComboBox *DBComboBoxLanguage = nullptr;
    QLabel *LabelLanguage = nullptr;
    QCheckBox *DBCheckBoxQmSaveLastServer = nullptr;
    QPushButton *QmBtnConnect = nullptr;
    QPushButton *QmBtnClose1 = nullptr;
    QPushButton *QmBtnAdvance = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *NItemAdd = nullptr;
    QAction *NItemEdit = nullptr;
    QAction *NItemImport = nullptr;
    QAction *NItemExport = nullptr;
    QAction *NItemDele = nullptr;
    QPushButton *ImageBtnQQHelp = nullptr;
    QTimer *TimerAsync = nullptr;

    QComboBox *DBLookupAccount = nullptr;
    QComboBox *DBLookupUserID = nullptr;
    QLineEdit *DBEditKey = nullptr;
    QPushButton *QmBtnLogin = nullptr;
    QPushButton *QmBtnLink = nullptr;
    QPushButton *QmBtnClose2 = nullptr;
    QPushButton *QmBtnManager = nullptr;
    QPushButton *QmBtnBackup = nullptr;

    QComboBox *DBEditDataPath = nullptr;
    QPushButton *QmBtnSearch = nullptr;
    QPushButton *QmBtnInitServer = nullptr;
    QPushButton *QmBtn6 = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;

    // Server page
    virtual void QmBtnConnectClick(QObject *Sender);
    virtual void QmBtnClose1Click(QObject *Sender);
    virtual void TimerAsyncTimer(QObject *Sender);
    virtual void NItemAddClick(QObject *Sender);
    virtual void NItemDeleClick(QObject *Sender);
    virtual void NItemImportClick(QObject *Sender);
    virtual void NItemExportClick(QObject *Sender);
    virtual void DBComboBoxLanguageChange(QObject *Sender);
    virtual void TabSheet1Show(QObject *Sender);
    virtual void TabSheet2Show(QObject *Sender);
    virtual void TabSheetServerInitShow(QObject *Sender);
    virtual void QmBtnSearchClick(QObject *Sender);
    virtual void QmBtnInitServerClick(QObject *Sender);
    virtual void QmBtn6Click(QObject *Sender);
    void LoadServerList();
    void FillDataPathList();
    // The file the server box's value names, empty for a typed host.
    QString SelectedServerFile() const;
    void ShowPage(QWidget *page);

    // Account page
    void LoadAccountList(const QString &preferred);
    virtual void DBLookupAccountChange(QObject *Sender);
    virtual void QmBtnLoginClick(QObject *Sender);
    virtual void QmBtnLinkClick(QObject *Sender);
    virtual void QmBtnClose2Click(QObject *Sender);
    // The account row of the box's value, -1 when none.
    int AccountRow(const QString &dataName) const;
    // The chosen account set as the user knows it: its name, not its database.
    QString AccountDisplayText() const;

    // Where the export and import dialogs of the server list get their file
    // names; tests answer them without a dialog.
    std::function<QString(const QString &proposed)> AskExportFile;
    std::function<QString()> AskImportFile;
    // Where the server settings dialog is shown; tests fill it in.
    std::function<int(class TQmClientSet *dialog)> ShowClientSet;

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void FormKeyUp(int key, Qt::KeyboardModifiers shift);
    void SetServerBoxValue(const QString &linkFileName);
    bool m_guestLogin = false;
    bool m_welcomeShown = false;
    // A change of user starts at the server of the session it replaces, by
    // the name the box showed for it, wherever its connection came from.
    QString m_sessionAlias;
    std::optional<TServerTarget> m_sessionServer;
};

extern TSysLogin *SysLogin;
