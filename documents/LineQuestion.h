#pragma once

#include <QString>
#include <QVariantList>

namespace db {
class DataSet;
}

// Asks about a line during a walk over the lines, with the lines' controls
// on, so the operator sees the line asked about; the answer of the box.
int AskWithLinesShown(db::DataSet &lines, const QString &key, const QVariantList &args, unsigned flags);
