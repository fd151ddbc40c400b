#pragma once

#include "components/QmBtn.h"

#include <QBoxLayout>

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
