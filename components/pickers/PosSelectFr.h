#pragma once

#include "core/QmFormFx.h"

#include <functional>

namespace db {
class DataSet;
}

class QLabel;
class QLineEdit;
class TDataSetQm;
class TDataSourceQm;
class TDBGridQm;
class TQmBtn;

// The row chooser ("选择") for a goods code that matches several goods rows:
// the rows in a grid and a row-number edit. One instance, named
// "PosSelectHpdanEx", serves the lookups and the barcode windows.
class TPosSelect : public TQmForm
{
    Q_OBJECT
public:
    explicit TPosSelect(QWidget *owner = nullptr);

    TDBGridQm *DBGridQm1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *DBEditRow = nullptr;
    TQmBtn *QmBtnCancel = nullptr;
    TDataSetQm *SqlSelect = nullptr;
    TDataSourceQm *DataSourceQm1 = nullptr;

    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    // The row edit's exit check: empty goes back to the current row; a
    // number names the row to go to.
    void DBEditRowExit();
    // Shows Rows (filtered by Filter) modally; true when closed with OK, the
    // chosen row then current and the filter gone.
    bool Choose(TDataSetQm *Rows, const QString &Filter);

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitWidth();
    TDataSetQm *m_shown = nullptr;
    std::function<void(db::DataSet &)> m_otherScroll;
    bool m_scrollHooked = false;
};

// The chooser over the shared goods rows GlobalSQLHP.
bool PosSelectHpdanEx(const QString &Filter);
// The chooser over a lookup's own rows, with the filter of usable units.
bool PosSelectChoose(TDataSetQm *Rows);
