#include "core/QmMessages.h"

#include <QFile>

bool LoadMessageCache(const QString &fileName, QString *error)
{
    MessageDataSet.Close();
    if (error)
        *error = QFile::exists(fileName) ? QStringLiteral("%1: message cache format not supported yet").arg(fileName)
                                         : QStringLiteral("%1: file not found").arg(fileName);
    return false;
}
