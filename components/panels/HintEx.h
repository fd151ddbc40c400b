#pragma once

#include <QWidget>

class QTimer;

// The application's hint window: the hint text on the info colour with an
// orange bar at its left edge.
class TIconHintX : public QWidget
{
    Q_OBJECT
public:
    explicit TIconHintX(QWidget *parent = nullptr);

    // The rectangle the hint needs: the standard hint rectangle (text plus a
    // small border) made 30 pixels wider and 5 pixels higher.
    QRect CalcHintRect(int maxWidth, const QString &hint) const;
    // Shows Hint in Rect (global coordinates).
    void ActivateHint(const QRect &rect, const QString &hint);

    // The hint text being shown (the application's current hint).
    QString Hint() const { return m_hint; }
    QTimer *HideTimer() const { return m_hideTimer; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hint;
    QTimer *m_hideTimer;
};

// Makes TIconHintX the hint window of the application: widget tool tips are
// shown in it instead of the platform's tool tip. Call once at start-up.
void InstallIconHintX();
// The application's hint window once installed, else nullptr.
TIconHintX *IconHintWindow();
