/*
 * Builds and runs a small modal notice of fixed size with red bold text. Escape, "+" and the
 * button all end in reject(). ShowQmMsg makes the window on the stack, fills its label and blocks
 * in exec() until it is closed; nothing is returned, so the caller cannot tell how that happened.
 */
#include "core/QmMsgFr.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

TQmMsg::TQmMsg(QWidget *owner) : QDialog(owner, Qt::Tool)
{
    setupUi();
}

void TQmMsg::setupUi()
{
    setObjectName(QStringLiteral("QmMsg"));
    setWindowTitle(QStringLiteral("提示"));
    setFixedSize(554, 99);
    QFont f(QStringLiteral("宋体"));
    setFont(f);

    QmLabelMsg = new QLabel(this);
    QmLabelMsg->setObjectName(QStringLiteral("QmLabelMsg"));
    QmLabelMsg->move(16, 20);
    QmLabelMsg->resize(530, 40);
    QmLabelMsg->setWordWrap(true);
    QFont bold(QStringLiteral("宋体"));
    bold.setPixelSize(21);
    bold.setBold(true);
    // Just the family comes from the owner's window; the 21 pixel bold face stays. Without an
    // owner the label keeps 宋体.
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        bold.setFamily(main->font().family());
    QmLabelMsg->setFont(bold);
    QmLabelMsg->setStyleSheet(QStringLiteral("color: red;"));

    QmLabelHint = new QLabel(QStringLiteral("按ESC或+关闭窗口..."), this);
    QmLabelHint->setObjectName(QStringLiteral("QmLabelHint"));
    QmLabelHint->move(16, 68);
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        QmLabelHint->setFont(main->font());

    QmSpButton1 = new QToolButton(this);
    QmSpButton1->setObjectName(QStringLiteral("QmSpButton1"));
    QmSpButton1->setText(QStringLiteral("关闭"));
    QmSpButton1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    QmSpButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QmSpButton1->setAutoRaise(true);
    QmSpButton1->setGeometry(456, 59, 87, 32);
    connect(QmSpButton1, &QToolButton::clicked, this, &QDialog::reject);
}

void TQmMsg::keyPressEvent(QKeyEvent *event)
{
    // The plus sign is matched by the typed text, so the main keys and the numeric pad both work.
    if (event->key() == Qt::Key_Escape || event->text() == QStringLiteral("+")) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowQmMsg(const QString &text)
{
    // With no active window the owner is null and the default fonts remain.
    TQmMsg msg(QApplication::activeWindow());
    msg.QmLabelMsg->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    msg.exec();
}
