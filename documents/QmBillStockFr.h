#pragma once

#include "documents/QmBillDataFx.h"

#include <functional>
#include <initializer_list>
#include <memory>

#include <QVariant>

class QLabel;
class TDBComboBoxQm;
class TDBEditQm;
class TDBGridQm;
class TDBLookupComboboxQm;
class TDataSourceQm;

// The bill with a partner, a warehouse and a tax type: the direct base of
// the document forms. It adds their header editors and browse filters,
// restricts the partner lookup, and keeps the lines' tax rate and tax
// columns in step with the header's tax type.
class TQmBillStock : public TQmBillData
{
    Q_OBJECT
public:
    explicit TQmBillStock(QWidget *owner = nullptr);
    ~TQmBillStock() override;

    QLabel *QmLabelItembh = nullptr;
    TDBEditQm *DBEditItembh = nullptr;
    TDBEditQm *DBEditItemmc = nullptr;
    QLabel *QmLabelCkmc = nullptr;
    TDBEditQm *DBEditCkbh = nullptr;
    QLabel *QmLabelTaxRate = nullptr;
    TDBEditQm *DBEditTaxRate = nullptr;
    TDBComboBoxQm *DBComboBoxTaxType = nullptr;
    QLabel *QmLabelQryItemBh = nullptr;
    TDBEditQm *DBEditQmQryItemBh = nullptr;
    QLabel *QmLabelQryCkbh = nullptr;
    TDBEditQm *DBEditQmQryCkbh = nullptr;
    // The colour/size matrix of the current line, under the lines, on bills
    // that enter colour/size rows (UseRagMatrix).
    TDBGridQm *DBGridRag = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void SqlDetailAfterPost(db::DataSet &DataSet) override;
    TDBEditQm *PartnerEditor() override;
    virtual void DBComboBoxTaxTypeChange(QObject *Sender);
    virtual void DBEditTaxRateUpdateData(QObject *Sender);
    virtual void DBEditCkbhEditButtons0Click(QObject *Sender);
    virtual void DBEditQmQryCkbhEditButtons0Click(QObject *Sender);
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;
    // Whether the partner is one of the firm's own branches and shops (the
    // requisitions built on the sales order) rather than a customer: a plain
    // document leaves members out of its customers, a requisition offers the
    // branches alone to a head-office user.
    virtual bool PartnersAreBranches() const { return false; }
    QString QmSelectBoxDetailGetWhereEx(QObject *Sender) override;

    // The OK path of the warehouse tree: the header's warehouse, and every
    // line's and serial row's with it; an empty key changes nothing.
    void SetHeaderWarehouse(const QString &key);
    // The tax-type combo's choice as the user makes it.
    void ChooseTaxType(int taxType);
    // The text of the header's tax rate (its OnGetText).
    QString TaxRateText(const db::Field &field) const;

protected:
    void SetupUi() override;

    // What the document forms share beyond their bases' handlers.
    // A new line takes the header's discount without the line's change rules
    // running for it (they would price the line before its goods are known).
    void TakeHeaderDiscount();
    // Whether a line of the bill passes Test, walked on the lines' clone so
    // that the current line and the grid stay where they are.
    bool AnyLine(const std::function<bool(const db::DataSet &line)> &test) const;
    // The sum of a numeric field over every line of the bill (0 without it).
    double LinesSum(const QString &field) const;
    // The partner stays once lines were taken from or executed by other bills:
    // its edit read-only with the hint of why.
    void LockPartner(bool locked);
    // The bill's tables: header Alias, lines Alias + "Mx", colour/size rows
    // Alias + "Rag" and, with Serials, serial rows Alias + "Sil"; and whose
    // codes the partner lookup offers.
    enum class Partner { Customer, Supplier };
    void UseBillTables(const QString &alias, Partner partner, bool serials = true);
    // Writes what the user is typing and posts the header tree (lines and
    // colour/size rows first), before a save's own checks read it.
    void PostPendingEdits();
    // The goods category a bill keeps to, when On: the first line posted sets
    // it, deleting the last line clears it, and the goods lookup offers only
    // goods of it.
    void KeepGoodsCategory(bool on);
    QString CategoryCondition() const;
    void ShowLineColumns(std::initializer_list<const char *> fields, bool visible);
    // Purchase prices and amounts hidden from a user (PrHideJHPrice,
    // PrHideJHAmount) show only to one who may enter prices himself, and only
    // until the bill is audited.
    void HidePurchaseMoney(bool mayEnterPrices);
    // No price pick on the lines: the unit column's button does nothing and
    // the price column loses its only edit button.
    void DropPricePickers();
    // The browse page's own filters apply to a search by the Search button or
    // without a bill number.
    bool BrowseNarrowed(QObject *Sender) const;
    // A browse condition Field = Value; an empty value sets none.
    void FilterEquals(const char *field, const QString &value);
    // The browse page's handler choice ("经手人&Y") lists the data module's
    // salesmen, none chosen; FilterByHandler narrows the browse to the one
    // chosen.
    void ListHandlers(TDBLookupComboboxQm *box);
    void FilterByHandler(const TDBLookupComboboxQm *box);
    // A line taken from an earlier bill keeps its goods, unit and batch
    // columns; on other lines they follow the user's read-only line fields
    // (the batch columns only when BatchFollowsList, else they are free),
    // and the unit is fixed without multi-unit entry.
    void LockLinkedLine(bool linked, std::initializer_list<const char *> batch, bool batchFollowsList);
    // The header's delivery date (EndDate) into every line, when Editable and
    // a date is set: Question (a message key, formatted with Args and then
    // the date) is asked first, and only while the bill has lines when
    // AskOnlyWithLines; No, the default, leaves the lines as they are.
    void EndDateToLines(bool editable, const QString &question, QVariantList args, bool askOnlyWithLines);
    // The lines' quantities (S_SLUnit, S_SL) take a minus sign.
    void AcceptNegativeQuantities();
    // After a save of a bill whose batches are asked at save (FCalcScpcType
    // 2): a warning of the first batch-managed line without a batch; the
    // save stands.
    void WarnMissingBatch();
    // A label of the bill's own state on the title panel, hidden until shown;
    // hidden, it keeps its place.
    QLabel *AddTitleLabel(const char *name, const QString &text);
    // The purchase price types (message "QmBillData_PriceTypeJH") in the
    // price-type combo, after LeadItems with their LeadKeys (";"-lists), set
    // to Value; with Remembered, then to the choice the window kept in the
    // local settings ("DBComboBoxPriceType.Value"), when it is one of them.
    void UsePurchasePriceTypes(const QString &leadItems, const QString &leadKeys, const QString &value, bool remembered);
    // Keeps the price-type choice in the local settings ('' for none).
    void RememberPriceType();
    // The line of a goods' main supplier (message "BillJHOrder1": code, name,
    // telephone, fax), with four empty parts for no goods or no supplier.
    QString MainSupplierText(const QString &hpbh);
    // A new line of a bill with a delivery or return date takes the header's
    // date (EndDate) and its suspension (runcancel into MxRuncancel).
    void TakeHeaderSchedule();
    // A bill without partner and tax rate: their editors hidden, the
    // partner's unbound.
    void DropPartnerAndTaxRate();
    // Edit runs on every line in edit state, each line posted after it, the
    // grid still and the current line kept.
    void EachLine(const std::function<void()> &edit);
    // The header's Field := Key (posted), and every line's (and, with
    // Serials, every serial row's) with it; an empty key changes nothing.
    void SetHeaderAndLines(const QString &field, const QString &key, bool serials = false);
    // Every line's (and, with Serials, every serial row's) Field := Value,
    // the current line kept and the grid still meanwhile.
    void SetInAllLines(const QString &field, const db::Variant &value, bool serials = false);
    // The colour/size matrix stands under the lines while the current line
    // holds goods kept in colours and sizes, and follows the line.
    void UseRagMatrix();
    void ShowRagMatrix();
    // The line grid's goods code column picks from the goods list, which
    // also opens for a code that names no goods.
    void UseGoodsLookup();

private:
    // The warehouse tree of a category alias as a pick list, until the
    // category pop-up exists; '' when cancelled.
    QString pickWarehouse(QWidget *host, const QString &alias, const QString &current);
    bool m_taxTypeChanging = false;
    bool m_keepCategory = false;
    std::unique_ptr<TDataSourceQm> m_handlers;
    std::unique_ptr<TDataSourceQm> m_ragSource;
    // The line whose matrix stands under the lines ('' none).
    QString m_matrixLine;
};

// The goods category a bill keeps to: a category key up to and including its
// first "-" ('' without one), and the goods lookup's condition of it ('' for
// none).
QString BillCategoryPrefix(const QString &lbTypeHp);
QString BillCategoryCondition(const QString &billHpType);
// Columns a line or header query keeps whatever the dictionary shows
// (";"-separated), after those it keeps already.
void AddKeptFields(TDataSetQm &dataSet, const char *fields);
// The account's transport methods in a header combo and a browse filter
// (nullptr: none), each with an empty choice.
void LoadTransportTypes(TDBComboBoxQm *edit, TDBComboBoxQm *browse);
// Field := Value on every row of Rows, those its filter hides too.
void SetInEveryRow(TDataSetQm &rows, const QString &field, const db::Variant &value);
// Two conditions joined with " and ", either of them possibly empty.
QString JoinConditions(const QString &a, const QString &b);
