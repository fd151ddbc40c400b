#pragma once

#include <QBoxLayout>
#include <QTabWidget>

// A page of a master-data window's page control, named for its handlers.
inline QWidget *AddTabPage(QTabWidget *pages, const char *name, const QString &caption)
{
    auto *w = new QWidget(pages);
    w->setObjectName(QLatin1String(name));
    pages->addTab(w, caption);
    return w;
}
