#pragma once

#include "components/QmBtn.h"

#include <QBoxLayout>
#include <QTabWidget>

// A button of a master-data window's bar, named for the handlers and the
// main window's command forwarding.
inline TQmBtn *AddBarButton(QWidget *parent, QBoxLayout *layout, const char *name, const QString &caption)
{
    auto *b = new TQmBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->SetCaption(caption);
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

// A page of a master-data window's page control, named for its handlers.
inline QWidget *AddTabPage(QTabWidget *pages, const char *name, const QString &caption)
{
    auto *w = new QWidget(pages);
    w->setObjectName(QLatin1String(name));
    pages->addTab(w, caption);
    return w;
}
