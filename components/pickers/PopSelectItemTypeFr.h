#pragma once

#include "core/QmPopupFormFx.h"

class QLineEdit;
class QPushButton;
class TDataSetQm;
class TDataSourceQm;
class TQmApplication;
class TQmTreeView;

// The category tree dropped down under an edit or a grid cell: one window
// per category table, named "PO" + the table, its rows limited by the
// user's restrictions when it is made.
class TPopSelectItemType : public TQmPopupForm
{
    Q_OBJECT
public:
    explicit TPopSelectItemType(QWidget *owner = nullptr);

    QPushButton *QmBtnRefresh = nullptr;
    QPushButton *QmBtnOk = nullptr;
    QPushButton *QmBtnAll = nullptr;
    QPushButton *QmBtnClose = nullptr;
    TQmTreeView *QmTree = nullptr;
    QLineEdit *DBEditKey_ = nullptr;
    QLineEdit *DBEditText = nullptr;
    QLineEdit *DBEditSearch = nullptr;
    TDataSetQm *SqlItem = nullptr;
    TDataSourceQm *DataSourceItem = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void QmTreeChange();
    void DBEditSearchChange();
    void QmBtnRefreshClick();
    void QmBtnAllClick();

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The query of a category window for Table (the form name without "PO"),
// with the WHERE text of the user's restrictions.
QString PopSelectItemTypeSQL(const QString &Table, const TQmApplication &App);

bool PopSelectItemTypeExecute(QWidget *HostControl, const QString &TableAlias, const QString &CurrentKey);
TPopSelectItemType *PopSelectItemTypeFind(const QString &TableAlias);
QString PopSelectItemTypeGetKey(const QString &TableAlias);
QString PopSelectItemTypeGetText(const QString &TableAlias);

// The category table of a master table (Kind 1: the partner's own
// categories, else its areas); of a category key column; the key column of
// a master table prefix. '' when none applies.
QString GetItemTypeTable(const QString &TableAlias, int Kind);
QString GetLbTypeTable(const QString &CategoryKey);
QString GetLbTypeKey(const QString &TablePrefix, int Kind);
// FieldName Like 'item%' for each non-blank item of the ";"-list Values,
// joined by " or ", in "( " and " )" when the list has several items.
QString BuildPrefixFilter(const QString &Values, const QString &FieldName);
