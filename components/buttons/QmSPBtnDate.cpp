/*
 * Ties a drop-down button to a begin and an end editor and carries their values as one "begin=end"
 * text. A click records the button in PopupDateButton before the base class handles it, so code
 * behind a shared menu can find the editors to fill. Values go through an editor's bound field
 * where it has one, and through its text otherwise.
 */
#include "components/buttons/QmSPBtnDate.h"

#include "components/MenuProvider.h"
#include "components/edits/DBEditQm.h"
#include "core/QmPubUtilsDate.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

QPointer<TQmSPBtnDate> PopupDateButton;

TQmSPBtnDate::TQmSPBtnDate(QWidget *owner) : TQmBtn(owner)
{
    if (!QmPopupMenu())
        if (QMenu *menu = ProvidedMenu(QStringLiteral("PopupMenuSelectDate")))
            SetQmPopupMenu(menu);
    SetStyleEx(stFlat);
}

void TQmSPBtnDate::Click()
{
    PopupDateButton = this;
    // A menu that was not to be had at construction is asked for again here.
    if (!QmPopupMenu())
        if (QMenu *menu = ProvidedMenu(QStringLiteral("PopupMenuSelectDate")))
            SetQmPopupMenu(menu);
    TQmBtn::Click();
}

bool TQmSPBtnDate::ShowsTime(const TDBDateTimeEditQm *edit)
{
    if (!edit)
        return false;
    // The search is case-sensitive and falls back to the field's own format.
    if (edit->property("DisplayFormat").toString().contains(QLatin1String("HH")))
        return true;
    const db::Field *f = edit->Field();
    return f && f->displayFormat().contains(QLatin1String("HH"));
}

QDateTime TQmSPBtnDate::EditValue(const TDBDateTimeEditQm *edit)
{
    if (!edit)
        return {};
    // A bound field decides alone: when it is null the result is invalid, whatever text the editor
    // holds.
    if (const db::Field *f = edit->Field())
        return f->isNull() ? QDateTime() : f->value().toQDateTime();
    return StrToDateTimeStd(edit->text().trimmed());
}

void TQmSPBtnDate::SetEditValue(TDBDateTimeEditQm *edit, const QDateTime &value)
{
    if (!edit)
        return;
    if (db::Field *f = edit->Field()) {
        db::DataSet &ds = f->dataSet();
        if (ds.State() != db::DataSetState::Edit && ds.State() != db::DataSetState::Insert)
            ds.Edit();
        f->setValue(value.isValid() ? db::Variant::fromDateTime(value) : db::Variant());
        edit->display(*f);
        return;
    }
    const QString format = ShowsTime(edit) ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd");
    edit->setText(value.isValid() ? value.toString(format) : QString());
}

QString TQmSPBtnDate::GetValue() const
{
    const QDateTime b = EditValue(QmDateBegin);
    const QDateTime e = EditValue(QmDateEnd);
    // One missing end keeps the sign: "begin=" or "=end".
    if (!b.isValid() && !e.isValid())
        return QString();
    return (b.isValid() ? DateTimeToStrStd(b) : QString()) + QLatin1Char('=') + (e.isValid() ? DateTimeToStrStd(e) : QString());
}

void TQmSPBtnDate::SetValue(const QString &S)
{
    SetEditValue(QmDateBegin, ParseRangeBegin(S));
    QDateTime end = ParseRangeEnd(S);
    // An end of 1 March 00:00:00 becomes the last day of February, at 23:59:59 where the editor
    // shows time.
    if (end.isValid())
        end = ShowsTime(QmDateEnd) ? end.addSecs(-1) : end.addSecs(-24 * 3600);
    SetEditValue(QmDateEnd, end);
}
