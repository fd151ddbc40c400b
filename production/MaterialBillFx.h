#pragma once

#include "documents/QmBillStockFr.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class TDBEditQm;
class TQmSelectBox;
class TSelectForm;

// What the material and outsourcing documents share: lines taken over from
// the open lines of earlier documents, each keeping the keys of the line it
// came from. A command picks rows in the selection dialog of its alias, skips
// those its rules leave out, finds or appends the line, copies the link
// columns and sets the article as if the user had picked it.
class TMaterialBill : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TMaterialBill(QWidget *owner = nullptr);

    using Chosen = std::vector<db::Bookmark>;
    using Take = std::function<void(TDataSetQm &dialogRows, const Chosen &chosen)>;
    using FieldPairs = std::initializer_list<std::pair<const char *, const char *>>;

    // The dialog of Alias under Condition (several rows at once); Take runs on
    // the marked rows, the current one when none is marked.
    void ChooseRows(QObject *button, const QString &alias, const QString &condition, const Take &take);
    // Runs Row on each chosen row of Rows, in the order chosen.
    static void EachChosen(db::DataSet &rows, const Chosen &chosen, const std::function<void(db::DataSet &row)> &row);
    // Every row of Rows, as a dialog's marks (for a caller that takes them all).
    static Chosen AllRows(db::DataSet &rows);

    // Makes the line whose Field holds Value (any case) current; false when
    // the bill has none.
    bool FindLine(const char *field, const QString &value);
    // Whether any line's Field holds Value (any case); the current line stays.
    bool HasLine(const char *field, const QString &value) const;
    // Line field ← row field for each pair the row has; with OnlyWhenDifferent
    // a field already holding the value is left alone.
    void CopyFromRow(const db::DataSet &row, FieldPairs pairs, bool onlyWhenDifferent = false);
    // The current line's article, filled from the goods as if the user had picked it.
    void SetArticle(const QString &hpbh, const QString &unit);
    void SetArticleFrom(const db::DataSet &row);
    // Puts the current line into edit and posts it, so that its calculation runs.
    void PostCurrentLine();
    // Production-plan lines copied as new lines: what each plan line has not
    // yet given to outsourcing nor taken; a line already copied, a finished
    // plan line or one wholly taken is left out.
    void CopyPlanLines(TDataSetQm &rows, const Chosen &chosen);
    // The picked bill of materials times a typed quantity ("导入BOM").
    void ImportBom(QObject *button);
    // The lines of the bill of materials Bom times Qty: an article already on
    // the bill gets the quantity instead of what it had.
    void TakeBom(const QString &bom, double qty);
    // The work-group lookup of Edit: the group's name goes into the header's
    // WorkGroupName with the code.
    void UseWorkGroupLookup(TQmSelectBox *lookup, TDBEditQm *edit);
    // The process and work-centre lookups of the line grid (the process one
    // takes several rows; AllowEmpty lets it clear a line's process): each
    // writes its name beside the code.
    TQmSelectBox *QmSelectWorkProc = nullptr;
    TQmSelectBox *QmSelectWorkCenter = nullptr;
    void UseProcessLookups(bool allowEmpty);
    // A new colour/size row of a taken line keeps the line's source bill, not
    // yet a row of it (its key is found when the row is posted).
    void LinkRagToLine();
    // Before a colour/size row is posted (nothing here); the bills that keep
    // their rows linked to a source's rows find the source row here.
    virtual void SqlRagBeforePost(db::DataSet &DataSet);
    // The colours and sizes the matrix offers for the current line (no
    // groups of its own here: the matrix takes the goods' groups).
    virtual void SqlRagCrossQmRagEditGetColorSize(const QString &ColorGroup, const QString &SizeGroup);
    // The sizes (unless every size is wanted) and the colours of ColorGroup
    // that the source line Key has colour/size rows of in Table, into
    // SourceSizes and SourceColours.
    void RagListsOfSource(const QString &table, const QString &key, const QString &colorGroup);
    TDataSetQm *SourceSizes = nullptr;
    TDataSetQm *SourceColours = nullptr;
    // The Field of the current colour/size row, set when it differs.
    void SetRag(const char *field, const db::Variant &value);
    // Whether the current line's or colour/size row's Field is empty.
    static bool Blank(const db::DataSet &rows, const char *field);
    // Puts a row into edit unless it is being edited or inserted already.
    static void EditRow(TDataSetQm &rows);
    // Edits read-only while the bill has lines, editable again without any.
    void LockWhileLines(std::initializer_list<QWidget *> edits);

protected:
    // A condition value as an SQL literal.
    static QString Quoted(const db::Variant &value);
    double Line(const char *field) const;
    static double Row(const db::DataSet &row, const char *field);
    static QString RowText(const db::DataSet &row, const char *field);
    void SetLine(const char *field, const db::Variant &value);
};
