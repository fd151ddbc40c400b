/*
 * Keeps a list of fixed-width text panels beside the status bar's own layout, so callers can
 * address them by index. AddPanel appends, so the order of its calls sets the indexes; the text
 * methods go through Panel, which checks the range.
 */
#include "components/panels/QmStatusBar.h"

TStatusPanel::TStatusPanel(QWidget *parent)
    : QLabel(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setTextFormat(Qt::PlainText);
}

TQmStatusBar::TQmStatusBar(QWidget *owner)
    : QStatusBar(owner)
{
    setObjectName(QStringLiteral("QmStatusBar"));
    setSizeGripEnabled(false);
}

TStatusPanel *TQmStatusBar::AddPanel(const QString &text, int width, Qt::Alignment alignment)
{
    auto *panel = new TStatusPanel(this);
    // Named before it joins the list, so the number equals its index: the first is Panel0.
    panel->setObjectName(QStringLiteral("Panel%1").arg(m_panels.size()));
    panel->setText(text);
    panel->setAlignment(alignment);
    panel->SetWidth(width);
    addWidget(panel);
    m_panels.append(panel);
    return panel;
}

TStatusPanel *TQmStatusBar::Panel(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels.at(index) : nullptr;
}

QString TQmStatusBar::PanelText(int index) const
{
    const TStatusPanel *panel = Panel(index);
    return panel ? panel->text() : QString();
}

void TQmStatusBar::setPanelText(int index, const QString &text)
{
    if (TStatusPanel *panel = Panel(index))
        panel->setText(text);
}
