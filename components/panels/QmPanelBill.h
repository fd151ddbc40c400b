#pragma once

#include <QFrame>

class TImageQm;

// The white header panel of document forms, with a drop shadow along its
// right and bottom edges.
class TQmPanelBill : public QFrame
{
    Q_OBJECT
public:
    explicit TQmPanelBill(QWidget *parent = nullptr);

    TImageQm *FImageQmShadowr;
    TImageQm *FImageQmShadowBr;
    TImageQm *FImageQmShadowb;

    // The shadow strips drawn in code: a 6-pixel fade from grey to white.
    static QImage ShadowImage(Qt::Orientation along, bool corner);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
