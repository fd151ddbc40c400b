#pragma once

#include "core/QmPopupFormFx.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TDataSetQm;
class TDataSourceQm;
class TDBGridQm;

// The batch chooser ("选择批号") of an article in a warehouse: its batches
// with stock, those held by open bills in red. One window serves the run.
// A batch number typed over the list (or in its search box, F3) narrows the
// list to the batches the dictionary's text conditions of the list find.
class TPopSelectScpc : public TQmPopupForm
{
    Q_OBJECT
public:
    explicit TPopSelectScpc(QWidget *owner = nullptr);

    QLabel *QmLabelSearch = nullptr;
    QLineEdit *DBEditSearch = nullptr;
    TDBGridQm *DBGridQM1 = nullptr;
    TDataSetQm *SqlScpc = nullptr;
    TDataSourceQm *DataSourceScpc = nullptr;
    QPushButton *QmBtnOk = nullptr;
    QPushButton *QmBtnCancel = nullptr;
    bool UseScpcStockZero = false;
    bool UseColorToScpc = false;
    bool UseSizeToScpc2 = false;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;

    // The list narrowed to the rows the search text finds; all rows for
    // an empty text.
    void Narrow();

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The text fields the search looks in, and whether each matches from
    // its start: from the list's search conditions.
    QList<QPair<QString, bool>> searchFields();
    QList<QPair<QString, bool>> m_searchFields;
    bool m_searchFieldsRead = false;
};

// The batch query of a warehouse and article for the form named FormName.
QString PopSelectScpcSQL(const QString &FormName, bool UseScpcStockZero);

// Control is a grid (its selected field, its cell editor the anchor) or a
// data-aware edit. True on OK; the chosen batch is SqlScpc's current row.
bool PopSelectScpcExecute(QWidget *Control, const QString &Ckbh, const QString &Hpbh, const QString &Scpc,
                          const QString &Scpc2);
TPopSelectScpc *PopSelectScpcForm();
