#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QVBoxLayout;

// The captioned field panel of document headers: a steel-blue title strip
// that mirrors the panel's caption above whatever the panel holds.
class TPanelItem : public QFrame
{
    Q_OBJECT
public:
    explicit TPanelItem(QWidget *parent = nullptr);

    QLabel *QmTitle = nullptr;
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The layout under the title; hosts add their editors to it.
    QVBoxLayout *Body() const { return m_body; }

    std::function<void(QObject *Sender)> OnDblClick;

    static constexpr int kTitleColor = 10841658;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_caption;
    QVBoxLayout *m_body;
};
