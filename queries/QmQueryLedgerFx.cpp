/*
 * Supplies a ledger's own conditions for its query and shows its balances from the rows that come
 * back. The derived window's Rules() steers both halves: SetupUi hooks the row conditions into
 * QmQueryExp and adds three edits when the balance needs them, and showBalances fills either those
 * edits or grid footers. It runs after an open and again after a refresh, and it walks the data
 * set's own cursor to read the values.
 */
#include "queries/QmQueryLedgerFx.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/FormBuilder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>

// The date row is answered just at a line holding the date field followed by .begin; its other
// markers get no answer from that branch. With accountMarker M and the text 101;;102, the account
// branch skips the empty part and joins two M= terms with or, each value passed through SQLQuote.
QString LedgerRowExp(const TLedgerRules &rules, const QString &colField, const QString &colText, const QString &markerLine)
{
    const QString date = QLatin1String(rules.dateField);
    if (colField.compare(date, Qt::CaseInsensitive) == 0 && markerLine.contains(date + QStringLiteral(".begin"), Qt::CaseInsensitive))
        return date + QStringLiteral(">=") + SQLQuote(DateTimeToStrStd(ParseRangeBegin(colText)));
    if (rules.accountField && colField.compare(QLatin1String(rules.accountField), Qt::CaseInsensitive) == 0
        && markerLine.contains(QLatin1String(rules.accountMarker), Qt::CaseInsensitive)) {
        QStringList terms;
        for (const QString &item : colText.split(u';', Qt::SkipEmptyParts))
            terms << QLatin1String(rules.accountMarker) + u'=' + SQLQuote(item);
        return terms.join(QStringLiteral(" or "));
    }
    return {};
}

void TQmQueryLedger::SetupUi()
{
    TQmQuery::SetupUi();
    QmQueryExp->OnGetRowExp = [this](TDataSetQm *filter, const QString &exp) { return QmQueryExpGetRowExp(filter, exp); };
    const TLedgerRules &r = Rules();
    // LastRow windows stop here with the three edits still null, so showBalances must return
    // before it reaches them in that mode.
    if (r.balance != TLedgerBalance::OpeningRows)
        return;
    auto *top = qobject_cast<QHBoxLayout *>(QMPanel1->layout());
    TDBEditQm **edits[] = {&DBEditQm1, &DBEditQm2, &DBEditQm3};
    for (int i = 0; i < 3; ++i) {
        auto *label = ui::CreateNamed<QLabel>(QMPanel1, r.labelNames[i], QString::fromUtf8(r.labels[i]));
        *edits[i] = ui::CreateNamed<TDBEditQm>(QMPanel1, (QStringLiteral("DBEditQm") + QString::number(i + 1)).toLatin1().constData());
        (*edits[i])->setReadOnly(true);
        (*edits[i])->setMaximumWidth(110);
        // The pairs take positions 1 and 2, 3 and 4, 5 and 6, so the item at position 0 stays in
        // front.
        top->insertWidget(1 + 2 * i, label);
        top->insertWidget(2 + 2 * i, *edits[i]);
    }
}

QString TQmQueryLedger::QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &vExp)
{
    return LedgerRowExp(Rules(), fields::text(StruFilter, "Col_Field"), fields::text(StruFilter, "Col_Text"), vExp);
}

void TQmQueryLedger::SqlQmQueryAfterOpen(TDataSetQm &DataSet)
{
    TQmQuery::SqlQmQueryAfterOpen(DataSet);
    showBalances();
}

void TQmQueryLedger::QmBtnRefreshClick(QObject *Sender)
{
    TQmQuery::QmBtnRefreshClick(Sender);
    if (SqlQmQuery->Active())
        showBalances();
}

void TQmQueryLedger::showBalances()
{
    TDataSetQm &q = *SqlQmQuery;
    const TLedgerRules &r = Rules();
    db::ControlsDisabler still(q);
    if (r.balance == TLedgerBalance::LastRow) {
        // The closing stock is the running balance of the chronologically
        // last row, whatever the user sorted by.
        const QString sort = q.Sort();
        if (!sort.isEmpty())
            q.setSort(QString());
        // Declared after the disabler, this guard runs before it on return, so sort and cursor are
        // put back while the disabler is still alive.
        const auto back = qScopeGuard([&q, sort] {
            if (!sort.isEmpty())
                q.setSort(sort);
            q.First();
        });
        q.Last();
        for (const char *name : {"S_KCSL", "J_KCJE"}) {
            const int c = DBGridQm1->columnOfField(QLatin1String(name));
            const db::Field *f = q.FindField(QLatin1String(name));
            if (c < 0 || !f)
                continue;
            grid::GridColumn &col = DBGridQm1->column(c);
            col.footerKind = grid::FooterKind::Value;
            col.footerValue = q.IsEmpty() ? QString() : f->displayText();
            col.footerBold = true;
            DBGridQm1->columnChanged(c);
        }
        return;
    }
    const QString amount = QLatin1String(r.amount);
    const db::Field *field = q.FindField(amount);
    if (!field)
        return;
    double opening = 0, total = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const double v = q.FieldByName(amount).asFloat();
        total += v;
        if (fields::num(q, "BillType") == 0)
            opening += v;
    }
    q.First();
    const QString format = field->displayFormat().isEmpty() ? QStringLiteral("#,##0.00") : field->displayFormat();
    // An opening row of 100 with movements of 30 and -20 gives opening 100, movement 10 and total
    // 110. An empty result shows zero in all three.
    DBEditQm1->setText(db::formatFloat(format, opening));
    DBEditQm2->setText(db::formatFloat(format, total - opening));
    DBEditQm3->setText(db::formatFloat(format, total));
}
