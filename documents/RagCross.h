#pragma once

#include "core/QmDataSetFx.h"
#include "platform/db/FieldHandle.h"

#include <QStringList>
#include <functional>

class TDBComboBoxQm;
class TDBGridQm;

// The colour/size matrix of one bill line: a title row with the size names
// of the line's size group and one row per colour of its colour group, the
// cells holding the quantities of the line's colour/size rows. Typing a cell
// writes the row back and the line's quantity becomes the rows' total.
class TRagCross : public TDataSetQm
{
    Q_OBJECT
public:
    explicit TRagCross(QObject *owner = nullptr, const QString &name = QStringLiteral("SqlRagCross"));
    ~TRagCross() override;

    TDataSetQm *SqlDetail = nullptr;
    TDataSetQm *SqlRag = nullptr;
    TDBGridQm *DBGrid = nullptr;
    TDBComboBoxQm *QmDBComboBoxHpColor = nullptr;
    QString QmRagField;
    std::function<void(const QString &vColorGroup, const QString &vSizeGroup)> QmRagEditGetColorSize;
    // A row whose quantity becomes 0 stays, unless it was never saved.
    bool QmKeepZero = false;
    // Quantity fields of the colour/size rows shown as blocks; the first is the line's.
    QStringList QmRagList;
    std::function<void(TRagCross &)> QmAfterGenCross;

    // Builds (or refreshes) the matrix of the current line and shows it.
    // While a typed cell writes its row and line back, the matrix of that
    // line stands already: a refresh then would end the row's edit under the
    // next cell the user or a program writes, so only a rebuild goes through.
    void QmGenCross(bool Rebuild, bool FShowSize);
    // Writes the held-stock change of the current colour/size row.
    void QmCalcInvenCur();
    // The size codes of the shown line's size group, in column order.
    const QStringList &SizeColumns() const { return FCol; }

    // The cell name of block i (0: "C") and size column k (0-based).
    static QString CellName(int block, int k);
    static QString SumName(int block);

protected:
    void DoAfterOpen() override;
    void DoOnNewRecord() override;
    void DoAfterScroll() override;

private:
    void ensureStructure();
    void ragCellSetText(db::Field &Sender, const QString &Text);
    void ragCellChange(db::Field &Sender);
    void ragQtyChange(db::Field &Sender);
    void calcRowSums();

    // The matrix's own columns.
    struct CrossRow
    {
        fields::Int RowType{"RowType"};
        fields::Guid BillMxGuid{"BillMxGuid"};
        fields::Guid BillGuid{"BillGuid"};
        fields::Text ColID{"ColID"};
        fields::Text ColId2{"ColId2"};
        fields::Text ColName{"ColName"};
        fields::Int RowIndex{"RowIndex"};
        void Bind(const db::DataSet &ds) { fields::bindAll(ds, std::tie(RowType, BillMxGuid, BillGuid, ColID, ColId2, ColName, RowIndex)); }
    } m_row;
    // The columns of the line and of its colour/size rows the matrix keys and
    // fills; bound at each use, as the window may reopen either data set.
    struct LineKeys
    {
        fields::Guid IdenGuid{"IdenGuid"};
        fields::Guid BillGuid{"BillGuid"};
        fields::Text Hpbh{"Hpbh"};
        fields::Text Ckbh{"Ckbh"};
        void Bind(const db::DataSet &ds) { fields::bindAll(ds, std::tie(IdenGuid, BillGuid, Hpbh, Ckbh)); }
    };
    struct RagRow
    {
        fields::Text Hpbh{"Hpbh"};
        fields::Text Ckbh{"Ckbh"};
        fields::Guid BillMxGuid{"BillMxGuid"};
        fields::Guid BillGuid{"BillGuid"};
        fields::Text SizeBh{"SizeBh"};
        fields::Text ColorBh{"ColorBh"};
        fields::Num S_SL{"S_SL"};
        void Bind(const db::DataSet &ds) { fields::bindAll(ds, std::tie(Hpbh, Ckbh, BillMxGuid, BillGuid, SizeBh, ColorBh, S_SL)); }
    };
    QStringList FCol;
    QString m_sizeGroup;
    bool m_cellChanging = false;
};
