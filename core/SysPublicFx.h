#pragma once

#include "core/LarkSrvLibrary_Invk.h"
#include "core/QmFormClasses.h"
#include "core/QmSMSApi.h"

#include <QStringList>
#include <vector>

class QAction;
class QComboBox;
class TDataSetQm;

namespace db {
class ClientDataSet;
class Field;
}


// The colour/size matrix texts, refilled with the other message texts.
struct TMyMsgRag
{
    QString msg1;
    QString msg2;
    QString msg3;
    QString msg4;
};
extern TMyMsgRag MyMsgRag;

// Session switches loaded with the options and read by the report, the
// colour/size matrix and the date fields of bills and queries.
extern bool RptRowPrintSize;
extern bool BillRowSizeDesc;
extern bool BillNDateTime;
extern bool QueryNDateTime;

// The shared services form: never shown, created once after the first
// login and kept until the program ends. It holds the components other
// windows borrow, the server-event handlers, the bill-number and master-list
// openers and the session loaders.
class TSysPublic : public TQmForm, public IAppEvent
{
    Q_OBJECT
public:
    explicit TSysPublic(QWidget *owner = nullptr);
    ~TSysPublic() override;

    QAction *EditCut1 = nullptr;
    QAction *EditCopy1 = nullptr;
    QAction *EditPaste1 = nullptr;
    QAction *EditSelectAll1 = nullptr;
    QAction *EditUndo1 = nullptr;
    QAction *EditDelete1 = nullptr;
    QAction *WindowClose1 = nullptr;
    QAction *WindowCascade1 = nullptr;
    QAction *WindowTileHorizontal1 = nullptr;
    QAction *WindowTileVertical1 = nullptr;
    QAction *WindowMinimizeAll1 = nullptr;
    QAction *WindowArrange1 = nullptr;
    QAction *USESETGRIDFACE = nullptr;
    QAction *USESAVEGRIDFACE = nullptr;
    QAction *CleaGridSsortMark = nullptr;
    QAction *UserGridSearch = nullptr;
    QAction *UseEditLang = nullptr;
    QAction *ACADDNEW = nullptr;
    QAction *AcDeleRECORD = nullptr;
    QAction *AcCOPYrecord = nullptr;

    // Hidden type boxes whose lists documents copy: Items shown, KeyItems stored.
    QComboBox *DBComboBoxXSType = nullptr;
    QComboBox *DBComboBoxJHType = nullptr;
    QStringList XSTypeKeyItems;
    QStringList JHTypeKeyItems;

    TDataSetQm *SqlSelect = nullptr;
    TDataSetQm *SqlSelectMx = nullptr;
    TDataSetQm *SqlSelectUnit = nullptr;
    TDataSetQm *PuSqlUnitBill = nullptr;
    TDataSetQm *SQLRagBill = nullptr;
    TDataSetQm *SQLDBBarcode = nullptr;
    TDataSetQm *SqlDBSizePrint = nullptr;
    TDataSetQm *SqlQmModule = nullptr;
    TDataSetQm *SqlRptDesi = nullptr;

    // The five export types of the print menu, in the order it relies on.
    static const QString SaveDialog1Filter;

    bool DeCloseAppAsk = false;
    QString RMReportPageNumId;
    QString RMReportPageNum;

    // IAppEvent
    void ServerMessage(const QString &vUserFrom, const QString &vMsg, const QString &vIdenGuid) override;
    void UserLogin(const QString &vUserID) override;
    void UserLogout(const QString &vUserID) override;

    // Opens the document window of a bill number; nullptr for an empty or
    // unknown number, or a bill kind without a window (told in the status bar).
    const TFormClass *QmBillNo2Class(const QString &SBillNo);
    // The master list of that name (class TQmItemData).
    TQmForm *QmItemByName(const QString &vFormName, quint8 vPowerType);

    void InitDBComboBoxXSType();
    void InitDBComboBoxJHType();
    void WindowClose1Execute();

    // The session loaders, run after each login in this order.
    void QmOpenDefaultData();
    void QmGetItemDefaultOption();
    // Marks a bill and all its rows as posted on the client; the caller saves.
    void QmBillAuditing(TDataSetQm *SQLMaster, TDataSetQm *SQLDetail, const std::vector<db::ClientDataSet *> &DataSets);

    // The module caption in the session language.
    static QString ModuleText(const db::ClientDataSet &module);
    void SqlQmModuleAfterOpen();
    // The application's setting-change handler: the program's own date and
    // number formats again.
    void AppSettingChange(const QString &Section);

    void FormCreate(QObject *Sender) override;

protected:
    void SetupUi() override;

private:
    void fillTypeBox(QComboBox *box, QStringList &keys, const QStringList &values);
};

extern TSysPublic *SysPublic;

// Creates the one instance (owner: the application's main widget or none)
// and returns it; a second call returns the first.
TSysPublic *CreateSysPublic(QWidget *owner = nullptr);

// Unit start: installs the apply callback, so datasets apply before
// SysPublic exists. Unit end: frees the instance.
void SysPublicInitialize();
void SysPublicFinalize();

// Opens the query window registered under DBName in QmDBSetInfo, with the
// query set's caption; nullptr when the name is unknown.
TQmForm *QmQueryByName(const QString &DBName, QObject *QueryExp = nullptr, int PowerType = 6,
                       const QString &WhereEx = {}, const QString &SearchText = {});
// A window it returns that is not an MDI child runs modally.
TQmForm *QmQueryByNameModal(const QString &DBName, const QString &WhereEx = {}, const QString &SearchText = {});
// The query library's opener (it installs it at start); unset, the generic
// query window stands in.
inline std::function<TQmForm *(const QString &DBName, QObject *QueryExp, int PowerType, const QString &WhereEx,
                               const QString &SearchText)>
    QmQueryOpener;

// Openers of windows that live above this library and that windows of a
// sibling library call: the member card window's three modes (0 member
// data, 1 top-up, 2 points; the retail library) and the card password dialog
// (the administration library). Each library installs its own at start;
// unset, the caller says that it is missing.
inline std::function<void(int Mode)> ShowKhVipCardsOutHook;
inline std::function<bool(const QString &CardNo, const QString &MemberName, bool AskOld)> ChangeVipPasswordHook;
// The customer contact's windows (the retail library): the care visit of a
// sales bill (its header dataset) and the caller window of an incoming call.
inline std::function<void(QWidget *Owner, TDataSetQm *BillHeader)> ShowKhdanCareHook;
inline std::function<void(QWidget *Owner, const QString &CallerNumber)> ShowCallerHook;
// The message-task dialog (the retail library) over the current record of a
// window's dataset, with that window's rules (EditDataSet, or its own).
inline std::function<void(TDataSetQm *DataSet, TDataSetQm *EditDataSet, bool ShowOK)> ShowSMSSendHook;
