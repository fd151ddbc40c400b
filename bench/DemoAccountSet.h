#pragma once

#include "server/sql/Procedures.h"
#include "server/store/AccountSet.h"
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>

// The demo account set in a fresh data folder, opened in this process: the
// benches that measure the server's own steps without a socket start here.
// Null (with the reason written to out) when the folder cannot be prepared.
inline std::unique_ptr<sql::AccountSet> OpenDemoAccountSet(const QTemporaryDir &dir, QTextStream &out)
{
    QString error;
    if (!dir.isValid() || !sql::initDataFolder(dir.path(), &error)) {
        out << "cannot prepare the data folder: " << error << Qt::endl;
        return nullptr;
    }
    return sql::AccountSet::open(dir.path(), QStringLiteral("LarkData"), sql::standardProcedures());
}
