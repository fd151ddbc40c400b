#pragma once

#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A freshly seeded data folder with the demo account set open.
class SqlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
        account = sql::AccountSet::open(dir.path(), QStringLiteral("LarkData"), sql::standardProcedures());
    }

    db::DataPacket rows(const QString &tsql, const std::vector<db::Variant> &params = {})
    {
        return account->getRecords(tsql, params);
    }

    QTemporaryDir dir;
    std::unique_ptr<sql::AccountSet> account;
};
