#pragma once

#include <QDialog>

class QLabel;
class QToolButton;

// The notice window: a red message that the user closes with Escape, "+" or
// the close button before the action is abandoned.
class TQmMsg : public QDialog
{
    Q_OBJECT
public:
    explicit TQmMsg(QWidget *owner);

    QLabel *QmLabelMsg = nullptr;
    QLabel *QmLabelHint = nullptr;
    QToolButton *QmSpButton1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupUi();
};

// Shows Text in a TQmMsg owned by the active window and waits until it is closed.
void ShowQmMsg(const QString &text);
