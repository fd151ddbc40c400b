#pragma once

#include "core/QmFormFx.h"

#include <QDate>
#include <QVariantMap>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about box: version, build date and file time of the program, the
// vendor's addresses, and where the account set's data lives.
class TSysAboutBox : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysAboutBox(QWidget *owner = nullptr);

    QLabel *ImageLogo = nullptr;
    QLabel *LabelVer = nullptr;
    QLabel *LabelVerDate = nullptr;
    QLabel *LabelHttp = nullptr;
    QLabel *LabelMail = nullptr;
    QLabel *QmLabelTel = nullptr;
    QLabel *QmLabelFax = nullptr;
    QLabel *LabelAddr = nullptr;
    QPlainTextEdit *MemoSupport = nullptr;
    QPushButton *QmBtnExit = nullptr;

    void FormCreate(QObject *Sender) override;

    // Shown modally with Owner, freed afterwards.
    static void Execute(QWidget *owner);

protected:
    void SetupUi() override;
};
