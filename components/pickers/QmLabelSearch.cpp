/*
 * Turns the text typed in an edit into a search over a data set, with the label as its controller.
 * setFocusControl ties the edit to the label, and eventFilter then handles its keys: Enter
 * searches or takes a row, the arrows and page keys move through the rows while the focus stays in
 * the edit. DoExecute takes one of two ways: with a DataQueryExp it writes the text into the
 * dictionary's condition rows for the length of one query, without one it builds a where clause
 * from SelectFields and reloads the data set.
 */
#include "components/pickers/QmLabelSearch.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/QmSQLParser.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>


namespace {

// Kept in lower case, because field names are lowered before they are compared.
const char *const kSearchNames[] = {"hpbh", "hpmc", "itembh", "itemmc", "address", "tel", "sj", "py", "billno", "useno"};
const char *const kGoodsChoice[] = {"Hpbh", "Hpmc", "py", "Ggxh", "HpBrandName", "UnitBarcode"};

bool namesWord(const QString &upperText, const QString &table)
{
    // The name must stand between blanks, so "Hpdan" is not found inside "HpdanEx". The caller
    // upper-cases the text and turns line breaks and tabs into blanks.
    return upperText.contains(QLatin1Char(' ') + table.toUpper() + QLatin1Char(' '));
}

// The table a search column is read from, or '' when the SQL has none of its names.
QString searchedTable(const QString &table, const QString &upperText)
{
    if (namesWord(upperText, table))
        return table;
    // The goods tables may be read through a wider one: HpdanMx is tried before HpdanEx, and with
    // neither in the SQL the table keeps its own name. Khdan and Gysdan below give '' in that
    // case, which drops the column.
    if (SameText(table, QStringLiteral("Hpdan")) || SameText(table, QStringLiteral("HpdanUnit")) ||
        SameText(table, QStringLiteral("HpType"))) {
        if (namesWord(upperText, QStringLiteral("HpdanMx")))
            return QStringLiteral("HpdanMx");
        if (namesWord(upperText, QStringLiteral("HpdanEx")))
            return QStringLiteral("HpdanEx");
        return table;
    }
    if (SameText(table, QStringLiteral("Khdan")))
        return namesWord(upperText, QStringLiteral("KhdanEx")) ? QStringLiteral("KhdanEx") : QString();
    if (SameText(table, QStringLiteral("Gysdan")))
        return namesWord(upperText, QStringLiteral("GysdanEx")) ? QStringLiteral("GysdanEx") : QString();
    return {};
}

// The operator a quick search uses on the current condition row: its own
// quick operator, or, where the dictionary keeps only a quick-search flag,
// the row's operator; '' for a row the quick search leaves alone.
QString quickOperator(const TDataSetQm &conditions)
{
    const db::Field *quick = conditions.FindField(QStringLiteral("Col_Quick"));
    if (!quick || quick->isNull())
        return {};
    // Col_Quick holds either a flag or an operator. A boolean field or a text such as "0" or
    // "False" is a flag, and when set it hands over to Col_QryType; other text is itself the
    // operator.
    if (quick->dataType() == db::FieldType::Boolean || IsTrueText(quick->asString()) ||
        quick->asString() == QLatin1String("0") || SameText(quick->asString(), QStringLiteral("False")))
        return quick->asBoolean() ? conditions.GetFieldValue(QStringLiteral("Col_QryType")).toString() : QString();
    return quick->asString();
}

}  // namespace

QString QuickSearchWhere(const QString &text, const std::vector<TSearchColumn> &columns, const QString &commandText)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    QStringList words;
    // Full-width blanks separate words like ordinary ones, and any one word is enough for a match.
    // Typed "ab cd" on Hpdan.Hpmc becomes (Hpdan.Hpmc like '%ab%' or Hpdan.Hpmc like '%cd%').
    for (const QString &w : QString(typed).replace(QStringLiteral("　"), QStringLiteral(" ")).split(QLatin1Char(' ')))
        if (!w.isEmpty())
            words << QStringLiteral("%s  like ") + SQLQuote(QLatin1Char('%') + QString(w).replace(QStringLiteral("%"), QStringLiteral("%%")) + QLatin1Char('%'));
    QString pattern = words.join(QStringLiteral(" or "));
    if (words.size() > 1)
        pattern = QLatin1Char('(') + pattern + QLatin1Char(')');

    QString upper = commandText.toUpper();
    for (QChar &c : upper)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    // Without the closing blank a table name at the very end of the SQL would not be found.
    upper += QLatin1Char(' ');
    QStringList conditions;
    auto add = [&](const QString &target) {
        // The pattern has two blanks after "%s" and only one is replaced, so the other still parts
        // the column from "like". A typed word holds no blank and cannot contain the placeholder
        // itself.
        conditions << QString(pattern).replace(QStringLiteral("%s "), target, Qt::CaseInsensitive);
    };
    for (const TSearchColumn &c : columns) {
        // GetWhere passes an empty entry for a field whose table it could not find.
        if (c.table.isEmpty() || c.column.isEmpty())
            continue;
        const QString table = searchedTable(c.table, upper);
        if (table.isEmpty())
            continue;
        add(table + QLatin1Char('.') + c.column);
        // Names are searched by their pinyin initials too.
        const bool named = SameText(c.column, QStringLiteral("Hpmc")) || SameText(c.column, QStringLiteral("Itemmc")) ||
                           SameText(c.column, QStringLiteral("Rybh"));
        if (named && (table.startsWith(QLatin1String("Hpdan"), Qt::CaseInsensitive) ||
                      table.startsWith(QLatin1String("Khdan"), Qt::CaseInsensitive) ||
                      table.startsWith(QLatin1String("Gysdan"), Qt::CaseInsensitive) ||
                      table.startsWith(QLatin1String("Rydan"), Qt::CaseInsensitive)))
            add(table + QStringLiteral(".py"));
    }
    const QString where = conditions.join(QStringLiteral(" or "));
    return where.isEmpty() ? where : QLatin1Char('(') + where + QLatin1Char(')');
}

std::pair<QString, QString> QuickSearchFieldChoice(const QString &alias, const QString &text)
{
    // For HpdanSelect a leading slash or backslash with a digit from 1 to 6 limits the search to
    // one field: "/2abc" takes index 1 and gives Hpmc with the text "abc". "/7abc" is searched
    // whole, in all quick fields.
    if (SameText(alias, QStringLiteral("HpdanSelect")) && text.size() >= 2 &&
        (text[0] == QLatin1Char('/') || text[0] == QLatin1Char('\\')) && text[1] >= QLatin1Char('1') &&
        text[1] <= QLatin1Char('6'))
        return {QString::fromLatin1(kGoodsChoice[text[1].unicode() - '1']), text.mid(2)};
    return {QString(), text};
}

TQmLabelSearch::TQmLabelSearch(QWidget *parent) : TQmLabel(parent) {}

TDataSetQm *TQmLabelSearch::dataSet() const
{
    return DataSource ? dynamic_cast<TDataSetQm *>(DataSource->dataSet()) : nullptr;
}

TDBEditQm *TQmLabelSearch::edit() const
{
    return qobject_cast<TDBEditQm *>(FocusControl());
}

void TQmLabelSearch::setFocusControl(QWidget *control)
{
    TQmLabel::setFocusControl(control);
    auto *e = qobject_cast<TDBEditQm *>(control);
    if (!e)
        return;
    // An edit that already has buttons keeps them and gets no search button.
    if (e->EditButtons.empty())
        e->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this, e](QObject *) {
            remember(e->text().trimmed());
            DoExecute(this);
        });
    // A double click must not press the button.
    if (!e->OnDblClick)
        e->OnDblClick = [](QObject *) {};
    e->installEventFilter(this);
    // QLineEdit clears its modified flag when code sets the text; setting it here makes such text
    // count as a new search on the next Enter.
    connect(e, &QLineEdit::textChanged, e, [e] { e->setModified(true); });
}

void TQmLabelSearch::remember(const QString &text)
{
    if (text.isEmpty())
        return;
    // The newest entry comes first and none appears twice: with A, B, C stored, searching C again
    // gives C, A, B.
    RecentEntries.removeAll(text);
    RecentEntries.prepend(text);
}

void TQmLabelSearch::toggleRowMark()
{
    if (!FocusDBGrid || !FocusDBGrid->dataSet())
        return;
    const db::Bookmark current = FocusDBGrid->dataSet()->GetBookmark();
    const std::vector<db::Bookmark> marks = FocusDBGrid->marks();
    const bool marked = std::find(marks.begin(), marks.end(), current) != marks.end();
    FocusDBGrid->setMarked(FocusDBGrid->currentIndex().row(), !marked);
}

bool TQmLabelSearch::eventFilter(QObject *watched, QEvent *event)
{
    TDBEditQm *e = edit();
    if (watched != e || event->type() != QEvent::KeyPress)
        return TQmLabel::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    db::DataSet *ds = FocusDBGrid ? FocusDBGrid->dataSet() : (DataSource ? DataSource->dataSet() : nullptr);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if ((key->modifiers() & Qt::ControlModifier) && FocusDBGrid && FocusDBGrid->multiSelect()) {
            toggleRowMark();
            return true;
        }
        // Changed text is searched and the flag cleared, so a second Enter on a row-select grid
        // acts on the current row: with Shift it marks the row where several may be chosen,
        // otherwise it does what a double click does. The flag is cleared last, so a search that
        // throws can be repeated with Enter.
        if (e->isModified() || !FocusDBGrid || !FocusDBGrid->rowSelect()) {
            remember(e->text().trimmed());
            DoExecute(this);
            e->setModified(false);
        } else if (FocusDBGrid->multiSelect() && (key->modifiers() & Qt::ShiftModifier)) {
            toggleRowMark();
        } else if (FocusDBGrid->OnDblClick) {
            FocusDBGrid->OnDblClick(FocusDBGrid);
        }
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (FocusDBGrid) {
            // The grid gets its own copy of the key, which pages it without moving the focus out
            // of the edit.
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
            QApplication::sendEvent(FocusDBGrid, &copy);
        }
        return true;
    case Qt::Key_Up:
        if (ds)
            ds->Prior();
        return true;
    case Qt::Key_Down:
        if (ds)
            ds->Next();
        return true;
    case Qt::Key_Delete:
        // Delete has nothing to remove at the end of the text, so there it empties the edit;
        // elsewhere it keeps its usual effect.
        if (!e->hasSelectedText() && e->cursorPosition() == e->text().size()) {
            e->clear();
            return true;
        }
        break;
    default:
        break;
    }
    return TQmLabel::eventFilter(watched, event);
}

void TQmLabelSearch::mouseReleaseEvent(QMouseEvent *event)
{
    TQmLabel::mouseReleaseEvent(event);
    if (TDataSetQm *ds = dataSet(); ds && ShowQuickSearchSet)
        ShowQuickSearchSet(ds->StruFilter());
}

void TQmLabelSearch::computeSelectFields()
{
    // Fields set beforehand or found by an earlier search are kept, so the list is not worked out
    // again when the data set's fields change.
    if (!SelectFields.isEmpty())
        return;
    TDataSetQm *ds = dataSet();
    if (!ds)
        return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const QString name = ds->fieldAt(i).fieldName();
        const QString lower = name.toLower();
        bool take = lower.startsWith(QLatin1String("bz_"));
        for (const char *n : kSearchNames)
            take = take || lower == QLatin1String(n);
        if (take)
            SelectFields += name + QLatin1Char(';');
    }
    // With no known name among the fields, the first two visible grid columns are searched.
    if (SelectFields.isEmpty() && FocusDBGrid) {
        int taken = 0;
        for (int c = 0; c < FocusDBGrid->columnCountEx() && taken < 2; ++c)
            if (FocusDBGrid->columnVisible(c)) {
                SelectFields += FocusDBGrid->column(c).fieldName + QLatin1Char(';');
                ++taken;
            }
    }
}

QString TQmLabelSearch::GetWhere()
{
    TDataSetQm *ds = dataSet();
    const QWidget *control = FocusControl();
    if (!ds || !control)
        return {};
    const QString text = qobject_cast<const QLineEdit *>(control) ? qobject_cast<const QLineEdit *>(control)->text()
                                                                   : QString();
    computeSelectFields();
    std::vector<TSearchColumn> columns;
    TDataSetQm *stru = nullptr;
    for (const QString &name : SelectFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        TSearchColumn c;
        const db::Field *f = ds->Active() ? ds->FindField(name) : nullptr;
        const QString origin = f ? f->origin() : QString();
        // An origin such as "Hpdan.Hpmc" names table and column directly. A missing origin, or one
        // without a table before the dot, is looked up by field name in the dictionary's StruField
        // rows, which are fetched only when first needed.
        if (!origin.isEmpty() && !origin.startsWith(QLatin1Char('.'))) {
            c.table = StrBeforeDot(origin);
            c.column = StrAfterDot(origin);
        } else {
            if (!stru)
                stru = ds->StruField();
            db::LocateOptions exact;
            const db::Bookmark bm = stru->FindRecord(QStringLiteral("Col_Name"), {db::Variant(name)}, exact);
            const db::Field *table = stru->FindField(QStringLiteral("Col_TableName"));
            const db::Field *column = stru->FindField(QStringLiteral("Col_FieldName"));
            if (!bm.isNull() && table && column) {
                c.table = stru->valueAt(bm, table->index()).toString();
                c.column = stru->valueAt(bm, column->index()).toString();
            }
        }
        columns.push_back(c);
    }
    return QuickSearchWhere(text, columns, ds->CommandText);
}

void TQmLabelSearch::DoExecute(QObject *Sender)
{
    if (DataQueryExp)
        executeByQuery(Sender);
    else
        executeByWhere(Sender);
}

void TQmLabelSearch::executeByWhere(QObject *Sender)
{
    // Done before OnExecute, so a handler that takes over the search finds SelectFields filled.
    computeSelectFields();
    if (OnExecute) {
        OnExecute(Sender);
        return;
    }
    TDataSetQm *ds = dataSet();
    if (!ds)
        return;
    TQmSQLParser parser(ds->CommandText);
    // Starting again from DefaultWhere drops the conditions of the previous search, which would
    // otherwise pile up in CommandText.
    parser.setSQLWhere(ds->DefaultWhere);
    if (OnGetWhereEx)
        parser.SQLWhereAdd(OnGetWhereEx(this));
    parser.SQLWhereAdd(GetWhere());
    ds->SetCommandText(parser.SQLText());
    if (ds->Active()) {
        ds->CancelUpdatesEx(false);
        ds->RefreshEx(true);
    } else {
        ds->Open();
    }
}

void TQmLabelSearch::executeByQuery(QObject *Sender)
{
    TDataSetQm *ds = dataSet();
    if (!ds)
        return;
    // Open edits are posted and pending changes saved before the query replaces the rows.
    if (ds->QmAutoApplyUpdates) {
        ds->CheckBrowseMode();
        if (ds->ChangeCount() > 0)
            ds->ApplyUpdatesEx();
    }
    const QLineEdit *line = qobject_cast<const QLineEdit *>(FocusControl());
    const auto [chosen, text] = QuickSearchFieldChoice(ds->QmAlias(), line ? line->text().trimmed() : QString());
    TDataSetQm *conditions = ds->StruFilter();
    // A sort or filter could move or hide a row while the loop below is writing to it, and rows
    // would be skipped.
    conditions->setSort(QString());
    conditions->CancelUpdates();
    conditions->setFiltered(false);
    // Runs on return and on an exception alike, so DataQueryExp still works with the temporary
    // rows. A row left in edit is cancelled first, then the posted changes are undone.
    const auto restore = qScopeGuard([conditions] {
        // The stored conditions stay as they were.
        if (conditions->State() == db::DataSetState::Edit)
            conditions->Cancel();
        conditions->CancelUpdates();
        conditions->setFiltered(true);
    });
    for (conditions->First(); !conditions->Eof(); conditions->Next()) {
        QString field = conditions->GetFieldValue(QStringLiteral("Col_Field")).toString();
        // A field such as "h.Hpmc" is cut to "Hpmc", since the chosen name carries no table.
        if (const qsizetype dot = field.indexOf(QLatin1Char('.')); dot >= 0)
            field = field.mid(dot + 1);
        const QString quick = quickOperator(*conditions);
        // Without a chosen field each row with a quick operator gets the same text and is flagged
        // Col_ISOR; with one, only that field's row does.
        if ((chosen.isEmpty() || SameText(field, chosen)) && !quick.isEmpty()) {
            conditions->Edit();
            conditions->SetFieldValue(QStringLiteral("Col_QryType"), db::Variant(quick));
            conditions->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(text));
            conditions->SetFieldValue(QStringLiteral("Col_Value"), db::Variant(QString()));
            conditions->SetFieldValue(QStringLiteral("Col_ISOR"), db::Variant(true));
            conditions->Post();
        } else if (!conditions->GetFieldValue(QStringLiteral("Col_Text")).toString().isEmpty()) {
            // A row outside this search loses its stored text for this run, so an old condition
            // does not narrow the result.
            conditions->Edit();
            conditions->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(QString()));
            conditions->SetFieldValue(QStringLiteral("Col_Value"), db::Variant(QString()));
            conditions->Post();
        }
    }
    if (OnGetWhereEx)
        OnGetWhereEx(Sender);
    DataQueryExp->DoExecute(Sender);
}
