#pragma once
// Where the checkout, the build and the server program are. Kept out of the
// test units' compile lines so that a fresh clone in another folder builds
// every test from the compiler cache: only TestPaths.cpp knows the folders.

#include <QString>

namespace larktest {

QString sourceDir();
QString binaryDir();
QString serverPath();

}  // namespace larktest
