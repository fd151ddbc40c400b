#pragma once

#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A freshly seeded data folder in dir. The seeding runs once per test
// program; later folders are copies of that first one, which hold the same
// bytes a seeding would write and take a fraction of its time.
inline bool initFreshDataFolder(const QString &dir, QString *error)
{
    static QTemporaryDir seeded;
    static bool ready = false;
    if (!ready) {
        if (!seeded.isValid() || !sql::initDataFolder(seeded.path(), error))
            return false;
        ready = true;
    }
    const QDir from(seeded.path());
    for (const QString &name : from.entryList(QDir::Files)) {
        const QString to = QDir(dir).filePath(name);
        QFile::remove(to);
        if (!QFile::copy(from.filePath(name), to)) {
            if (error)
                *error = QStringLiteral("could not copy %1 into %2").arg(name, dir);
            return false;
        }
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

// A freshly seeded data folder with the demo account set open.
class SqlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(initFreshDataFolder(dir.path(), &error)) << error.toStdString();
        account = sql::AccountSet::open(dir.path(), QStringLiteral("LarkData"), sql::standardProcedures());
    }

    db::DataPacket rows(const QString &tsql, const std::vector<db::Variant> &params = {})
    {
        return account->getRecords(tsql, params);
    }

    QTemporaryDir dir;
    std::unique_ptr<sql::AccountSet> account;
};
