#pragma once

#include "components/views/QmImageViewFramFr.h"
#include "core/QmFormFx.h"

class QLineEdit;
class QPushButton;
class QScrollArea;

// The shared picture preview: a browsing strip on the left and one large
// picture that grows with a left click and shrinks with a right click.
class TQmImageView : public TQmForm
{
    Q_OBJECT
public:
    explicit TQmImageView(QWidget *owner = nullptr);
    ~TQmImageView() override;

    TQmImageViewFram *ImageFram = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    TImageQm *ImageView1 = nullptr;
    QFrame *QmPanel1 = nullptr;
    QLineEdit *DBEditD_SJ0 = nullptr;
    QPushButton *QmBtn1 = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void QmBtn1Click();
    void ImageFramImagePanelClick(TImageQm &Sender);

protected:
    void SetupUi() override;
};

// The one preview window, nullptr while none is open.
extern TQmImageView *QmImageView;
// The preview window, made when there is none (owner: SysPublic).
TQmImageView *CreateQmImageView();
