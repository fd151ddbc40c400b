/*
 * Runs storedFilePath over a table of client names against one fixed root, expecting for each
 * either the exact path below that root or no path.
 */
#include "server/FileStore.h"

#include <gtest/gtest.h>

// Which client names stay inside the file folder, and where they land.
TEST(FileStore, NamesStayInsideTheFolder)
{
    const QString root = QStringLiteral("/data/Files/LarkData");
    struct Case
    {
        const char *name;
        const char *path;  // nullptr: refused
    };
    // Backslashes separate folders as slashes do, and a doubled slash counts as one. A name with a
    // ".." part is refused even where it would end inside the root, as a/../b would.
    const Case cases[] = {
        {"Product Files\\2026\\{G1}a.jpg", "/data/Files/LarkData/Product Files/2026/{G1}a.jpg"},
        {"a//b/c.txt", "/data/Files/LarkData/a/b/c.txt"},
        {"..\\x", nullptr},
        {"a/../../x", nullptr},
        {"a/../b", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\share\\x", nullptr},
        {"C:\\x", nullptr},
        {"./x", nullptr},
        {"", nullptr},
        {"/", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> path = larksrv::storedFilePath(root, QString::fromUtf8(c.name));
        if (c.path) {
            // Stops the test here, since the next line dereferences the optional.
            ASSERT_TRUE(path.has_value());
            EXPECT_EQ(path->toStdString(), std::string(c.path));
        } else {
            EXPECT_FALSE(path.has_value()) << path.value_or(QString()).toStdString();
        }
    }
}
