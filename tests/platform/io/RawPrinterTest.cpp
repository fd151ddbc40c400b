#include "platform/io/RawPrinter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file stands for the receipt printer: each job is appended as its bytes;
// a file that cannot be written is a refusal the clerk can read.
TEST(RawPrinter, AFileTargetTakesEachJobAndRefusesInChinese)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.prn"));
    for (const char *bytes : {"ONE\r\n", "TWO\r\n"}) {
        io::RawPrintJob job(QStringLiteral("file:") + path, QStringLiteral("POS"));
        job.write(bytes);
        job.finish();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ONE\r\nTWO\r\n"));

    io::RawPrintJob refused(QStringLiteral("file:") + dir.filePath(QStringLiteral("no/such/folder/receipt.prn")), QStringLiteral("POS"));
    refused.write("X");
    try {
        refused.finish();
        ADD_FAILURE() << "written into a folder that is not there";
    } catch (const io::RawPrintError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法写入打印文件"))) << e.what();
    }
}

}  // namespace
