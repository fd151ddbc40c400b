#pragma once

#include "components/buttons/QmBtn.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class TDBDateTimeEditQm;

using TQmLoadGetExWhere = std::function<QString(QObject *Sender)>;

// The date-range button of query and selection windows: tied to a start and
// an end editor, it drops the shared period menu down.
class TQmSPBtnDate : public TQmBtn
{
    Q_OBJECT
public:
    explicit TQmSPBtnDate(QWidget *owner = nullptr);

    QPointer<TDBDateTimeEditQm> QmDateBegin;
    QPointer<TDBDateTimeEditQm> QmDateEnd;
    int QmExecMaxDay = 0;
    // After a period was chosen or cleared (Sender = the menu item).
    std::function<void(QObject *Sender)> OnExecute;

    // "begin=end" in the program's date-and-time text; '' when both are empty.
    QString GetValue() const;
    void SetValue(const QString &S);
    void Click() override;

    // The value an editor holds (invalid when empty) and writes it (an
    // invalid value empties it); a bound editor writes its field.
    static QDateTime EditValue(const TDBDateTimeEditQm *edit);
    static void SetEditValue(TDBDateTimeEditQm *edit, const QDateTime &value);
    // A date-and-time editor, as opposed to a date-only one.
    static bool ShowsTime(const TDBDateTimeEditQm *edit);
};

// The button whose editors the period menu fills; set by its click.
extern QPointer<TQmSPBtnDate> PopupDateButton;
