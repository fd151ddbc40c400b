#pragma once

#include "core/QmDialogFormFx.h"

#include <memory>

class QPushButton;
class TDataSetQm;
class TDataSourceQm;
class TDBGridQm;
class TDBNumberEditQm;
namespace db {
class Field;
}

// The content window of a package article ("套餐内容"): the operator sets
// how many of each choosable member one package holds; the rows of a choice
// group add up to the group's quantity. It edits the data module's SQLModule
// in place, so that the member lines are generated from what it shows.
class TSelectHpModule : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TSelectHpModule(QWidget *owner = nullptr);
    ~TSelectHpModule() override;

    TDBGridQm *DBGridQm1 = nullptr;
    QPushButton *QmBtnAdd = nullptr;
    QPushButton *QmBtnDec = nullptr;
    TDBNumberEditQm *EditBar = nullptr;
    std::unique_ptr<TDataSourceQm> DataSourceModule;
    // The choice group of the current row.
    QString CurrentModuGroup;

    // The content rows the window works on (the data module's SQLModule).
    TDataSetQm *Module() const;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    virtual void DBGridQm1QmSetColumnEvent(QObject *Sender);
    virtual void QmDataSetAfterScroll();
    // Enter with a number sets the current row's quantity; an empty bar goes to OK.
    virtual void EditBarKeyPress(QChar &Key);
    virtual void QmBtnAddClick(QObject *Sender);
    virtual void QmBtnDecClick(QObject *Sender);
    virtual void QmDataSetFieldChange(db::Field &Sender);
    // Every other row of the current row's group gives way to its quantity.
    void BalanceModuleGroup();
    // The checks of OK (errors raised); closes the window with OK when they pass.
    virtual void QmBtnOkClick(QObject *Sender);

    // The single instance, created on first use.
    static TSelectHpModule *Instance();

protected:
    void SetupUi() override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCurrentQty(double qty);
    void unbind();
    bool m_busy = false;
    bool m_okChecked = false;
};

// Loads the content of the package article HPGuid into SQLModule and, when it
// has choosable rows, lets the operator choose; false only when the window
// was cancelled.
bool SelectHpModuleExecute(const QString &HPGuid);
