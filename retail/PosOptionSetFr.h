#pragma once

#include "core/QmDialogFormFx.h"
#include "retail/RetailTables.h"

#include <functional>
#include <memory>
#include <vector>

namespace db {
class DataSet;
}
class QComboBox;
class QLabel;
class QTabWidget;
class TDataSetQm;
class TDataSourceQm;
class TDBComboBoxQm;
class TDBEditQm;
class TDBGridQm;
class TQmBtn;

// "POS设置": the settings every register takes by default (the POSPC row
// "ALLMACHINESET"), the receipt layouts per paper type (PosBillPages) under
// a character ruler, and the printers of this computer (QmPrinter), kept in
// step with the printers the system lists.
class TPosOptionSet : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TPosOptionSet(QWidget *owner = nullptr);
    ~TPosOptionSet() override;

    TDataSetQm *SqlPC;
    TDataSetQm *SQLPrinter;
    retailtables::Printer Printers;
    TDataSetQm *SqlFkfs;
    std::unique_ptr<TDataSourceQm> DataSourcePC, DataSourcePages, DataSourcePrinter;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheetPrinter = nullptr;
    TDBGridQm *DBGridPrinter = nullptr;
    TDBComboBoxQm *DBComboBoxBillPageType = nullptr;
    TDBComboBoxQm *DbComboCashboxType = nullptr;
    TDBComboBoxQm *DBComboBoxCashBoxCommand = nullptr;
    QComboBox *DBComboBoxQm6 = nullptr;
    TDBEditQm *DBNUmberEditQm3 = nullptr;
    QLabel *QmLabelRuler = nullptr;
    TQmBtn *QmBtnSetAll = nullptr;
    // "本机小票打印机": where this computer's receipts go, kept in the local
    // settings ([Local] ReceiptPrinter): '' the system's default printer, a
    // printer's name, or file:PATH for a file that stands for the printer.
    QComboBox *ComboReceiptPrinter = nullptr;
    TQmBtn *QmBtn3 = nullptr;
    TQmBtn *QmBtn5 = nullptr;
    std::vector<TDBEditQm *> LayoutEdits;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void QmBtnOkClick(QObject *Sender);
    virtual void QmBtnCancelClick(QObject *Sender);
    virtual void QmBtnSetAllClick(QObject *Sender);
    virtual void DbComboCashboxTypeChange(QObject *Sender);
    virtual void DBComboBoxBillPageTypeChange(QObject *Sender);
    virtual void DBComboBoxQm6Change(QObject *Sender);
    virtual void DBNUmberEditQm3Change(QObject *Sender);
    virtual void SQLPrinterAfterOpen(db::DataSet &DataSet);
    virtual void QmBtn3Click(QObject *Sender);
    virtual void QmBtn5Click(QObject *Sender);

    // The printer entries offered: "Default" for the system's default and
    // each installed printer by name, never the document writer or a fax.
    static QStringList PrinterEntries(const QStringList &installed);
    // The suggestions of "钱箱指令" for a cash drawer type.
    static QStringList CashBoxCommands(int type);
    // The layout's eight lines as exported and imported.
    static const char *const kLayoutLines[8];
    // The file an export or import uses ('' cancelled).
    static inline std::function<QString(bool save)> LayoutFileDialog;
    // The printers the system lists (CUPS by default).
    static inline std::function<QStringList()> InstalledPrinters;

protected:
    void SetupUi() override;

private:
    TDataSetQm *pages() const;
    bool m_userPaperChange = false;
};
