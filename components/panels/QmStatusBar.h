#pragma once

#include <QLabel>
#include <QList>
#include <QStatusBar>

// One text field of the status bar, of a fixed width.
class TStatusPanel : public QLabel
{
    Q_OBJECT
public:
    explicit TStatusPanel(QWidget *parent = nullptr);
    int Width() const { return width(); }
    void SetWidth(int width) { setFixedWidth(width); }
};

// The main window's status bar ("QmStatusBar"): fixed panels addressed by
// index, and room for other controls placed on it by their owners (a child
// widget keeps the place it is given).
class TQmStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TQmStatusBar(QWidget *owner = nullptr);

    TStatusPanel *AddPanel(const QString &text, int width, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    int PanelCount() const { return int(m_panels.size()); }
    // The panel at Index, nullptr outside the panels.
    TStatusPanel *Panel(int index) const;
    QString PanelText(int index) const;
    // Writes into panel Index; an index outside the panels is ignored.
    Q_INVOKABLE void setPanelText(int index, const QString &text);

private:
    QList<TStatusPanel *> m_panels;
};
